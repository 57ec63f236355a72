#pragma once

// An attribute registration for tests: a record whose routine keeps every value pushed to it and
// counts the ends (a push without value), read from any thread.

#include "comm/Interface.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace qztest {

template <class Record>
class AttributeProbe {
public:
    using Value = typename Record::status_type;

    AttributeProbe() { record.m_Routine = &AttributeProbe::routine; }
    ~AttributeProbe() {
        std::lock_guard<std::mutex> lock(mutex());
        table().erase(&record);
    }
    AttributeProbe(const AttributeProbe&) = delete;
    AttributeProbe& operator=(const AttributeProbe&) = delete;

    qz::comm::InterfaceBase::Registration<Record> registration() {
        return qz::comm::InterfaceBase::Registration<Record>(&record);
    }
    // The values so far, as a list that stays valid and unchanged while the probe lives (later
    // pushes and clear() go to a newer list), so that a reference into it, or a loop over a
    // member of one of its values, never dangles. A new list is made only when something
    // changed since the last call.
    const std::vector<Value>& values() const {
        std::lock_guard<std::mutex> lock(mutex());
        Seen& seen = table()[&record];
        if (seen.lists.empty() || seen.listed != seen.changes) {
            seen.lists.push_back(std::make_unique<const std::vector<Value>>(seen.values));
            seen.listed = seen.changes;
        }
        return *seen.lists.back();
    }
    // Sign-in hands over the current value first; tests that look at what follows clear it.
    void clear() {
        std::lock_guard<std::mutex> lock(mutex());
        Seen& seen = table()[&record];
        seen.values.clear();
        ++seen.changes;
    }
    int ends() const {
        std::lock_guard<std::mutex> lock(mutex());
        const auto it = table().find(&record);
        return it == table().end() ? 0 : it->second.ends;
    }
    bool ended() const { return ends() > 0; }

    Record record;

private:
    struct Seen {
        std::vector<Value> values;
        int ends = 0;
        // Every list values() handed out, the newest last, and the changes it has seen.
        std::vector<std::unique_ptr<const std::vector<Value>>> lists;
        unsigned long changes = 0;
        unsigned long listed = 0;
    };
    // The routine gets the record only: what it saw is kept by record.
    static std::map<const Record*, Seen>& table() {
        static std::map<const Record*, Seen> seen;
        return seen;
    }
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static void routine(Record& record, const Value* value) {
        std::lock_guard<std::mutex> lock(mutex());
        Seen& seen = table()[&record];
        if (value != nullptr) {
            seen.values.push_back(*value);
            ++seen.changes;
        } else {
            ++seen.ends;
        }
    }
};

}  // namespace qztest
