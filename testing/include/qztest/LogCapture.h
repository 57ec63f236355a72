#pragma once

// A message logger that keeps every text line (context name, level, text) so that tests can
// check what the code under test logged. Installing it routes the process's log output here
// until the object goes. Lines queued before it (earlier tests of the same process, logged with
// no back end installed) are not taken: the capture holds only what was logged in its lifetime.

#include "log/Context.h"
#include "log/IMessageLogger.h"
#include "log/LogGlobals.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qztest {

struct LogLine {
    std::string m_Context;
    int m_Level;
    std::string m_Text;
    // What a limiter had the line carry (the count of lines it dropped before), else empty.
    std::string m_Argument;
};

class LogCapture {
public:
    LogCapture() : m_Logger(std::make_shared<Logger>()) {
        qz::base::log::setOutputMask(qz::base::log::DEFAULT_MASK &
                                     ~uint32_t(qz::base::log::OUTPUT_ECHO));
        qz::base::log::ensureGlobalContextLogging();
        // Installing hands the new back end the start-up queue on this thread, before any
        // other thread can reach it.
        m_Logger->skipFrom(std::this_thread::get_id());
        qz::base::log::setMessageLogger(m_Logger);
        m_Logger->skipFrom(std::thread::id());
    }
    ~LogCapture() { qz::base::log::setMessageLogger(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const { return m_Logger->lines(); }

    // Texts of one level, of contexts whose name starts with the prefix.
    std::vector<std::string> texts(int level, const std::string& contextPrefix = "") const {
        std::vector<std::string> out;
        for (const LogLine& line : lines()) {
            if (line.m_Level == level && line.m_Context.compare(0, contextPrefix.size(),
                                                                contextPrefix) == 0) {
                out.push_back(line.m_Text);
            }
        }
        return out;
    }

    // Lines of that level with exactly that text.
    std::size_t count(int level, const std::string& text) const {
        const std::vector<std::string> all = texts(level);
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), text));
    }

    bool has(int level, const std::string& text) const { return count(level, text) > 0; }

    // A line of that level with the part in its text.
    bool contains(int level, const std::string& part) const {
        for (const std::string& text : texts(level)) {
            if (text.find(part) != std::string::npos) return true;
        }
        return false;
    }

private:
    class Logger : public qz::base::log::IMessageLogger {
    public:
        bool registerContext(const std::shared_ptr<qz::base::log::Anchor>&, int, int) override {
            return true;
        }
        bool contextMessage(const std::shared_ptr<qz::base::log::Anchor>&, uint16_t,
                            const std::string&, uint32_t, const NDltTender::DltTender&) override {
            return true;
        }
        bool logText(const std::shared_ptr<qz::base::log::Anchor>& anchor,
                     const std::string& text, const std::string& argument, int level, uint32_t,
                     const NDltTender::DltTender&) override {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (std::this_thread::get_id() == m_Skipped) return true;
            m_Lines.push_back({anchor ? anchor->name() : std::string(), level, text, argument});
            return true;
        }
        bool logMessage(const std::shared_ptr<qz::base::log::Anchor>&, int,
                        const google::protobuf::MessageLite&,
                        const NDltTender::DltTender&) override {
            return true;
        }
        bool logBinary(const std::shared_ptr<qz::base::log::Anchor>&, uint32_t,
                       const std::string&, int, uint32_t, const NDltTender::DltTender&) override {
            return true;
        }
        std::vector<LogLine> lines() const {
            std::lock_guard<std::mutex> lock(m_Mutex);
            return m_Lines;
        }
        void skipFrom(std::thread::id thread) {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Skipped = thread;
        }

    private:
        mutable std::mutex m_Mutex;
        std::vector<LogLine> m_Lines;
        std::thread::id m_Skipped;
    };

    std::shared_ptr<Logger> m_Logger;
};

}  // namespace qztest
