#pragma once

// The stand-in engine's own thread: it runs the engine's side of every request (building the
// answer, queueing it for the listeners) and calls the listeners' onEventsPending, so that
// listeners always hear of events from an engine thread, never from inside their own request.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace qz::platform {

class EngineThread {
public:
    explicit EngineThread(const char* name);
    ~EngineThread();
    EngineThread(const EngineThread&) = delete;
    EngineThread& operator=(const EngineThread&) = delete;

    // Jobs run one at a time in posting order; after stop they are dropped.
    void post(std::function<void()> job);
    // Lets the running job finish, drops the rest and joins the thread. Must not be called on
    // the engine thread itself.
    void stop();
    bool isCurrent() const;

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace qz::platform
