#pragma once

// Small helpers for agent tests: a one-shot event, jobs that record what happened to them, and
// a capture of the framework's log lines.

#include "core/Agent.h"
#include "core/Job.h"
#include "core/ThreadedAgentBuilder.h"

#include "FrameworkLog.h"

#include "qztest/Threads.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qz {
namespace core {
namespace testsupport {

// Generous bound for waits that only fail when the code under test is broken.
constexpr std::chrono::seconds FAILURE_BOUND(20);

class Event {
public:
    // Notifies under the lock: the waiter may destroy the event as soon as it wakes.
    void set() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Set = true;
        m_Condition.notify_all();
    }
    bool wait() {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Condition.wait_for(lock, FAILURE_BOUND, [this] { return m_Set; });
    }
    bool isSet() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Set;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
    bool m_Set = false;
};

// What happened to the jobs of a test, in order.
class Journal {
public:
    void add(const std::string& entry) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Entries.push_back(entry);
        m_Condition.notify_all();
    }
    std::vector<std::string> entries() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Entries;
    }
    // Waits until the journal holds at least n entries.
    bool waitSize(std::size_t n) {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Condition.wait_for(lock, FAILURE_BOUND, [&] { return m_Entries.size() >= n; });
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
    std::vector<std::string> m_Entries;
};

// Writes "<name>" when run (with the thread name after "@" when asked) and "discard <name>"
// when discarded; may block until an event is set.
class RecordingJob : public Job {
public:
    RecordingJob(Journal& journal, std::string name, Event* gate = nullptr, bool withThread = false)
        : m_Journal(journal), m_Name(std::move(name)), m_Gate(gate), m_WithThread(withThread) {}
    void execute(bool) override {
        if (m_Gate) m_Gate->wait();
        std::string entry = m_Name;
        if (m_WithThread) {
            std::string thread;
            core::thread::currentThreadName(thread);
            entry += "@" + thread;
        }
        m_Journal.add(entry);
    }
    bool discard(bool) override {
        m_Journal.add("discard " + m_Name);
        return false;
    }

private:
    Journal& m_Journal;
    std::string m_Name;
    Event* m_Gate;
    bool m_WithThread;
};

// Collects the framework's log lines while it lives.
class LogCapture {
public:
    struct Line {
        std::string context;
        int level;
        std::string text;
    };
    LogCapture() {
        log::setSink([this](const std::string& context, int level, const std::string& text) {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Lines.push_back(Line{context, level, text});
            m_Condition.notify_all();
        });
    }
    ~LogCapture() { log::setSink(nullptr); }

    std::vector<Line> lines() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Lines;
    }
    // Texts of the lines at that level whose text contains the fragment.
    std::vector<std::string> find(int level, const std::string& fragment) {
        std::vector<std::string> out;
        for (const Line& line : lines())
            if (line.level == level && line.text.find(fragment) != std::string::npos)
                out.push_back(line.text);
        return out;
    }
    // Waits for a line at that level containing the fragment.
    bool waitFor(int level, const std::string& fragment) {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Condition.wait_for(lock, FAILURE_BOUND, [&] {
            for (const Line& line : m_Lines)
                if (line.level == level && line.text.find(fragment) != std::string::npos) return true;
            return false;
        });
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
    std::vector<Line> m_Lines;
};

using qztest::threadCount;

inline Agent makeAgent() { return Agent(new exec::SingleThreadedAgent()); }
inline Agent makePool(unsigned threads) { return Agent(new exec::ThreadPoolAgent(threads)); }

}  // namespace testsupport
}  // namespace core
}  // namespace qz
