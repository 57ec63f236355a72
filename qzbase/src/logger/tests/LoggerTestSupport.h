#pragma once

// Helpers of the log back-end tests: a recording message logger, a log stream that records the
// bodies it is given, and a reader of DLT frames, bodies and FIFO records.

#include "DltTender.pb.h"
#include "log/Context.h"
#include "log/ExtendedHeader.h"
#include "log/IContextLogging.h"
#include "log/ILogStream.h"
#include "log/IMessageLogger.h"
#include "log/LogGlobals.h"

#include <google/protobuf/message_lite.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace qztest {

// One call a RecordingLogger received.
struct Logged {
    enum Kind { TEXT, MESSAGE, BINARY } m_Kind;
    std::string m_Context;
    int m_Level = 0;
    std::string m_Text;
    std::string m_Bytes;
    uint32_t m_TypeHash = 0;
    NDltTender::DltTender m_Tender;
};

class RecordingLogger : public qz::base::log::IMessageLogger {
public:
    bool registerContext(const std::shared_ptr<qz::base::log::Anchor>&, int, int) override {
        return true;
    }
    bool contextMessage(const std::shared_ptr<qz::base::log::Anchor>&, uint16_t,
                        const std::string&, uint32_t, const NDltTender::DltTender&) override {
        return true;
    }
    bool logText(const std::shared_ptr<qz::base::log::Anchor>& anchor, const std::string& text,
                 const std::string&, int level, uint32_t,
                 const NDltTender::DltTender& tender) override {
        add({Logged::TEXT, anchor ? anchor->name() : "", level, text, "", 0, tender});
        return true;
    }
    bool logMessage(const std::shared_ptr<qz::base::log::Anchor>& anchor, int level,
                    const google::protobuf::MessageLite& message,
                    const NDltTender::DltTender& tender) override {
        add({Logged::MESSAGE, anchor ? anchor->name() : "", level, message.GetTypeName(),
             message.SerializeAsString(), 0, tender});
        return true;
    }
    bool logBinary(const std::shared_ptr<qz::base::log::Anchor>& anchor, uint32_t typeHash,
                   const std::string& bytes, int level, uint32_t,
                   const NDltTender::DltTender& tender) override {
        add({Logged::BINARY, anchor ? anchor->name() : "", level, "", bytes, typeHash, tender});
        return true;
    }

    std::vector<Logged> all() const {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Records;
    }
    // Texts, or message type names, logged on the named context.
    std::vector<std::string> texts(const std::string& context,
                                   Logged::Kind kind = Logged::TEXT) const {
        std::vector<std::string> out;
        for (const Logged& record : all()) {
            if (record.m_Context == context && record.m_Kind == kind) out.push_back(record.m_Text);
        }
        return out;
    }
    std::vector<Logged> messages(const std::string& context) const {
        std::vector<Logged> out;
        for (const Logged& record : all()) {
            if (record.m_Context == context && record.m_Kind == Logged::MESSAGE) out.push_back(record);
        }
        return out;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Records.clear();
    }

private:
    void add(Logged record) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Records.push_back(std::move(record));
    }
    mutable std::mutex m_Mutex;
    std::vector<Logged> m_Records;
};

// Installs a recording logger for one test, with echo off and no pattern masks (those of the
// tests before would decide the masks of the contexts made now); the previous state comes back
// after, without the test's masks.
class RecordingScope {
public:
    RecordingScope() : m_Logger(std::make_shared<RecordingLogger>()) {
        qz::base::log::setOutputMask(0xD0F & ~0x100u);
        qz::base::log::ensureGlobalContextLogging();
        clearPatternMasks();
        qz::base::log::setMessageLogger(m_Logger);
        m_Logger->clear();
    }
    ~RecordingScope() {
        clearPatternMasks();
        qz::base::log::setMessageLogger(nullptr);
    }
    RecordingLogger& operator*() const { return *m_Logger; }
    RecordingLogger* operator->() const { return m_Logger.get(); }
    const std::shared_ptr<RecordingLogger>& get() const { return m_Logger; }

private:
    static void clearPatternMasks() {
        if (auto registry = qz::base::log::Context::getContextLogging()) registry->clearPatternMasks();
    }
    std::shared_ptr<RecordingLogger> m_Logger;
};

// A log stream that keeps every body, with its readiness under the test's control.
class RecordingStream : public qz::base::log::ILogStream {
public:
    bool isReady() override { return m_Ready; }
    void write(const uint8_t* data, uint32_t length) override {
        m_Written.emplace_back(reinterpret_cast<const char*>(data), length);
    }
    void writeDirect(const uint8_t* data, uint32_t length) override {
        m_Direct.emplace_back(reinterpret_cast<const char*>(data), length);
    }
    uint32_t queuedCount() override { return 0; }
    void flushQueue() override {}

    bool m_Ready = true;
    std::vector<std::string> m_Written;
    std::vector<std::string> m_Direct;
};

inline uint16_t bigEndian16(const std::string& bytes, size_t at) {
    return uint16_t((uint8_t(bytes[at]) << 8) | uint8_t(bytes[at + 1]));
}
inline uint32_t bigEndian32(const std::string& bytes, size_t at) {
    return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
           (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
}
inline uint32_t littleEndian32(const std::string& bytes, size_t at) {
    uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// A DLT message from its ECU id on (a stream body, or a FIFO record after 12 bytes).
struct DltBody {
    std::string m_Ecu;
    uint32_t m_Timestamp = 0;
    qz::base::log::ExtendedHeader m_Header;

    int level() const { return m_Header.m_MessageInfo >> 4; }
    std::string text(size_t i) const {
        return i < m_Header.m_Arguments.size() ? m_Header.m_Arguments[i]->toText() : std::string();
    }
    std::string bytes(size_t i) const {
        if (i >= m_Header.m_Arguments.size()) return std::string();
        const auto& data = m_Header.m_Arguments[i]->m_Data;
        return std::string(data.begin(), data.end());
    }
    // The log tender: the raw argument after the tender type hash.
    NDltTender::DltTender tender() const {
        NDltTender::DltTender tender;
        const size_t n = m_Header.m_Arguments.size();
        if (n >= 2) tender.ParseFromString(bytes(n - 1));
        return tender;
    }
};

inline DltBody parseBody(const std::string& body) {
    DltBody parsed;
    parsed.m_Ecu = std::string(body.data(), strnlen(body.data(), std::min<size_t>(4, body.size())));
    parsed.m_Timestamp = body.size() >= 8 ? bigEndian32(body, 4) : 0;
    std::istringstream in(body.substr(std::min<size_t>(8, body.size())));
    parsed.m_Header.read(in);
    const uint32_t payload = uint32_t(body.size() > 18 ? body.size() - 18 : 0);
    parsed.m_Header.readArguments(10, payload, 0, in);
    return parsed;
}

// Splits FIFO bytes into records ("DUH" 1, kind, then one frame); stops at anything else.
inline std::vector<std::string> splitRecords(const std::string& bytes, bool* clean = nullptr) {
    std::vector<std::string> records;
    size_t at = 0;
    while (at + 12 <= bytes.size() && bytes.compare(at, 4, "DUH\x01") == 0) {
        const size_t length = bigEndian16(bytes, at + 10);
        if (at + 8 + length > bytes.size()) break;
        records.push_back(bytes.substr(at, 8 + length));
        at += 8 + length;
    }
    if (clean != nullptr) *clean = at == bytes.size();
    return records;
}

}  // namespace qztest
