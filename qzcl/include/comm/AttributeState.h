#pragma once

// The serving side of one attribute: its current value and the registrations signed in to it,
// in sign-in order. A controller keeps one per attribute it serves, on its own agent (no lock):
// a sign-in receives the current value at once, a sign-out is closed, and every new value goes
// to every registration. The value given at construction (the record's default when none is
// given) is a value like any set later: a sign-in before the first set receives it.

#include "comm/Interface.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace qz {
namespace comm {

template <class Record>
class AttributeState {
public:
    using Status = typename Record::status_type;
    using Registration = InterfaceBase::Registration<Record>;

    AttributeState() = default;
    explicit AttributeState(const Status& value) : m_Value(value) {}
    // Neither closes nor cancels what is still signed in.
    ~AttributeState() = default;
    AttributeState(const AttributeState&) = delete;
    AttributeState& operator=(const AttributeState&) = delete;

    // Adds the registration and pushes the current value to it (unless told not to).
    void signIn(const Registration& registration, bool pushValue = true) {
        Record* record = registration.get();
        if (!record) return;
        m_Registrations.push_back(registration);
        if (pushValue) record->push(m_Value);
    }

    // Removes the first registration of the record and closes it; false when it was not there.
    bool signOut(Record* record) {
        auto it = std::find_if(m_Registrations.begin(), m_Registrations.end(),
                               [record](const Registration& r) { return r.get() == record; });
        if (it == m_Registrations.end()) return false;
        Registration registration = *it;
        m_Registrations.erase(it);
        registration.close();
        return true;
    }

    // Stores the value; with notify, pushes it to every registration.
    void setValue(const Status& value, bool notify = true) {
        m_Value = value;
        if (notify) notifyAll();
    }

    // Pushes the current value to every registration in sign-in order.
    void notifyAll() {
        for (const Registration& registration : m_Registrations)
            if (Record* record = registration.get()) record->push(m_Value);
    }

    // Ends every subscription from the serving side (the subscribers learn it) and forgets it.
    void cancelAll() {
        std::vector<Registration> registrations;
        registrations.swap(m_Registrations);
        for (const Registration& registration : registrations)
            if (Record* record = registration.get()) record->cancel();
    }

    const Status& getValue() const { return m_Value; }
    std::size_t size() const { return m_Registrations.size(); }
    bool empty() const { return m_Registrations.empty(); }

private:
    std::vector<Registration> m_Registrations;
    Status m_Value{};
};

}  // namespace comm
}  // namespace qz
