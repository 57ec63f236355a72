#pragma once

// Helpers for tests of the deployment and the framework's managers: a log back end that keeps
// every line and message, a memory model that counts its blocks, bounded waits, started agents,
// and the thread count of the process.

#include "DltTender.pb.h"
#include "core/Agent.h"
#include "core/Memory.h"
#include "core/Procedure.h"
#include "core/ThreadedAgentBuilder.h"
#include "log/Context.h"
#include "log/IMessageLogger.h"
#include "log/LogGlobals.h"

#include <google/protobuf/message_lite.h>

#include "qztest/Threads.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qztest {

// Waits that only run out when the code under test is broken.
constexpr std::chrono::seconds FAILURE_BOUND(20);

// Polls the condition every millisecond until it holds or the bound has passed.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds bound = FAILURE_BOUND) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

struct LogLine {
    std::string m_Context;
    int m_Level;
    std::string m_Text;
};

struct LogMessage {
    std::string m_Context;
    int m_Level;
    std::string m_Type;
    std::string m_Bytes;
};

// The process's log back end while it lives; echo to standard output is off meanwhile.
class LogRecorder : public qz::base::log::IMessageLogger {
public:
    static std::shared_ptr<LogRecorder> install() {
        auto recorder = std::make_shared<LogRecorder>();
        qz::base::log::setOutputMask(0xD0F & ~uint32_t(qz::base::log::OUTPUT_ECHO));
        qz::base::log::ensureGlobalContextLogging();
        qz::base::log::setMessageLogger(recorder);
        return recorder;
    }

    bool registerContext(const std::shared_ptr<qz::base::log::Anchor>&, int, int) override { return true; }
    bool contextMessage(const std::shared_ptr<qz::base::log::Anchor>&, uint16_t, const std::string&,
                        uint32_t, const NDltTender::DltTender&) override {
        return true;
    }
    bool logText(const std::shared_ptr<qz::base::log::Anchor>& anchor, const std::string& text,
                 const std::string&, int level, uint32_t, const NDltTender::DltTender&) override {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Lines.push_back(LogLine{anchor ? anchor->name() : std::string(), level, text});
        return true;
    }
    bool logMessage(const std::shared_ptr<qz::base::log::Anchor>& anchor, int level,
                    const google::protobuf::MessageLite& message, const NDltTender::DltTender&) override {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Messages.push_back(LogMessage{anchor ? anchor->name() : std::string(), level,
                                        message.GetTypeName(), message.SerializeAsString()});
        return true;
    }
    bool logBinary(const std::shared_ptr<qz::base::log::Anchor>& anchor, uint32_t, const std::string& bytes,
                   int level, uint32_t, const NDltTender::DltTender&) override {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Messages.push_back(LogMessage{anchor ? anchor->name() : std::string(), level, std::string(), bytes});
        return true;
    }

    std::vector<LogLine> lines() const {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Lines;
    }
    std::vector<LogMessage> messages() const {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Messages;
    }
    // Texts of the lines at the level that contain the fragment.
    std::vector<std::string> find(int level, const std::string& fragment) const {
        std::vector<std::string> out;
        for (const LogLine& line : lines())
            if (line.m_Level == level && line.m_Text.find(fragment) != std::string::npos)
                out.push_back(line.m_Text);
        return out;
    }
    bool has(int level, const std::string& fragment) const { return !find(level, fragment).empty(); }
    bool waitFor(int level, const std::string& fragment) const {
        return waitUntil([&] { return has(level, fragment); });
    }
    void clear() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Lines.clear();
        m_Messages.clear();
    }

private:
    mutable std::mutex m_Mutex;
    std::vector<LogLine> m_Lines;
    std::vector<LogMessage> m_Messages;
};

// A memory model that counts living blocks; it can be told to refuse.
class CountingModel : public qz::core::memory::Model {
public:
    void* allocate(std::size_t size, std::size_t) override {
        if (m_Refuse) return nullptr;
        void* p = std::malloc(size);
        if (p) ++m_Live;
        return p;
    }
    void deallocate(void* pointer) override {
        if (!pointer) return;
        --m_Live;
        std::free(pointer);
    }
    int live() const { return m_Live.load(); }
    void refuse(bool refuse) { m_Refuse = refuse; }

private:
    std::atomic<int> m_Live{0};
    std::atomic<bool> m_Refuse{false};
};

// Puts the process-wide start-up gate back to waiting. A stopped agent leaves it aborted for as
// long as any agent object lives, and subscriptions nobody ends keep their agents' objects
// alive, so tests that run after others in one process begin with this.
inline void resetStartupGate() {
    qz::core::exec::WaitAllStartupSync gate;
    gate.reset();
}

// A single-threaded agent, started; released when asked (agents wait at the process-wide gate
// until one release).
inline qz::core::Agent startedAgent(const std::string& name, bool release = true) {
    qz::core::Agent agent(new qz::core::exec::SingleThreadedAgent());
    agent.getImplementation()->start(name);
    if (release) agent.getImplementation()->releaseStartup();
    return agent;
}

inline void stopAgent(const qz::core::Agent& agent) {
    if (!agent.isAvailable()) return;
    agent.getImplementation()->stop();
    agent.getImplementation()->join();
}

// Waits until everything posted to the agent before has run.
inline bool settle(const qz::core::Agent& agent) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    qz::core::exec::Procedure marker([done](bool) { *done = true; });
    if (!agent.post(marker)) return false;
    return waitUntil([&] { return done->load(); });
}

}  // namespace qztest
