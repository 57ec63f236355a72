/*
 * Each override turns its call into a LogRecord through make(), fills in the fields that fit the
 * call and appends it with add() under m_Mutex. Tests read copies through records() and texts(),
 * so they can inspect results while other threads still log. The two throw switches act before
 * anything is recorded, which means a failed call leaves no trace.
 */
#pragma once

// A message logger for tests: records every call it receives, in order, from any thread.

#include "DltTender.pb.h"
#include "log/Context.h"
#include "log/IMessageLogger.h"

#include <google/protobuf/message_lite.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace qztest {

// One flat type serves all kinds, so m_Kind decides which fields mean something; the others keep
// their defaults. The unnamed uint32_t argument of the calls is not kept.
struct LogRecord {
    enum Kind { REGISTER, CONTEXT, TEXT, MESSAGE, BINARY } m_Kind;
    std::string m_Name;
    std::string m_Id;
    std::string m_Text;
    std::string m_ArgumentText;
    int m_Level = 0;
    int m_TraceStatus = 0;
    uint16_t m_Mask = 0;
    uint32_t m_TypeHash = 0;
    std::string m_Bytes;
    NDltTender::DltTender m_Tender;
    // The very object passed in, not a copy, so tests can compare identity. The record keeps it
    // alive.
    std::shared_ptr<qz::base::log::Anchor> m_Anchor;
};

class RecordingLogger : public qz::base::log::IMessageLogger {
public:
    bool registerContext(const std::shared_ptr<qz::base::log::Anchor>& anchor, int level,
                         int traceStatus) override {
        if (m_ThrowOnRegister) throw std::runtime_error("back end failure");
        LogRecord record = make(LogRecord::REGISTER, anchor);
        record.m_Level = level;
        record.m_TraceStatus = traceStatus;
        add(record);
        return true;
    }
    bool contextMessage(const std::shared_ptr<qz::base::log::Anchor>& anchor, uint16_t mask,
                        const std::string& text, uint32_t, const NDltTender::DltTender& tender) override {
        // The register switch also makes translations fail, not just registrations.
        if (m_ThrowOnRegister) throw std::runtime_error("back end failure");
        LogRecord record = make(LogRecord::CONTEXT, anchor);
        record.m_Mask = mask;
        record.m_Text = text;
        record.m_Tender = tender;
        add(record);
        // Taken only after add() has returned, because add() locks the same mutex and std::mutex
        // must not be locked twice by one thread.
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_TakeTranslations;
    }
    bool logText(const std::shared_ptr<qz::base::log::Anchor>& anchor, const std::string& text,
                 const std::string& argumentText, int level, uint32_t,
                 const NDltTender::DltTender& tender) override {
        if (m_ThrowOnText) throw std::runtime_error("back end failure");
        LogRecord record = make(LogRecord::TEXT, anchor);
        record.m_Text = text;
        record.m_ArgumentText = argumentText;
        record.m_Level = level;
        record.m_Tender = tender;
        add(record);
        return true;
    }
    bool logMessage(const std::shared_ptr<qz::base::log::Anchor>& anchor, int level,
                    const google::protobuf::MessageLite& message,
                    const NDltTender::DltTender& tender) override {
        LogRecord record = make(LogRecord::MESSAGE, anchor);
        record.m_Level = level;
        // The message is only borrowed for the call, so its type name and serialised bytes are
        // kept in its place. The type name lands in m_Text.
        record.m_Text = message.GetTypeName();
        record.m_Bytes = message.SerializeAsString();
        record.m_Tender = tender;
        add(record);
        return true;
    }
    bool logBinary(const std::shared_ptr<qz::base::log::Anchor>& anchor, uint32_t typeHash,
                   const std::string& bytes, int level, uint32_t,
                   const NDltTender::DltTender& tender) override {
        LogRecord record = make(LogRecord::BINARY, anchor);
        record.m_TypeHash = typeHash;
        record.m_Bytes = bytes;
        record.m_Level = level;
        record.m_Tender = tender;
        add(record);
        return true;
    }

    // Returns a copy made under the lock; a reference would let add() reallocate the vector under
    // a reader.
    std::vector<LogRecord> records() const {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Records;
    }
    std::vector<LogRecord> records(LogRecord::Kind kind) const {
        std::vector<LogRecord> out;
        // Works on the copy, so the lock isn't held while filtering. Order is preserved.
        for (const LogRecord& record : records()) {
            if (record.m_Kind == kind) out.push_back(record);
        }
        return out;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const LogRecord& record : records(LogRecord::TEXT)) out.push_back(record.m_Text);
        return out;
    }
    // Forgets the records but leaves the throw switches and m_TakeTranslations as they are.
    void clear() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Records.clear();
    }
    void setTakeTranslations(bool take) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_TakeTranslations = take;
    }
    // Atomic because tests set the switches directly, without m_Mutex, while other threads may be
    // logging.
    std::atomic<bool> m_ThrowOnText{false};
    std::atomic<bool> m_ThrowOnRegister{false};

private:
    static LogRecord make(LogRecord::Kind kind,
                          const std::shared_ptr<qz::base::log::Anchor>& anchor) {
        // The values follow the declaration order of LogRecord, so a field added or moved there
        // must be matched here. A null anchor leaves name and id empty.
        LogRecord record{kind, {}, {}, {}, {}, 0, 0, 0, 0, {}, {}, nullptr};
        if (anchor) {
            record.m_Name = anchor->name();
            record.m_Id = anchor->id();
            record.m_Anchor = anchor;
        }
        return record;
    }
    void add(const LogRecord& record) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Records.push_back(record);
    }

    // Guards m_Records and m_TakeTranslations; mutable so that the const readers can lock it.
    mutable std::mutex m_Mutex;
    std::vector<LogRecord> m_Records;
    // What contextMessage() returns; with false the logger records the translation but declines
    // it.
    bool m_TakeTranslations = true;
};

}  // namespace qztest
