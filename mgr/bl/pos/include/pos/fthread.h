#pragma once

// A thread that runs one function under a name. The function ends on its own: stop first calls
// the wake function given at start, which must make it return, and then joins the thread.

#include <pthread.h>

#include <cstddef>
#include <functional>

namespace bl {
namespace mgr {
namespace pos {

class FThread {
public:
    FThread() = default;
    ~FThread();
    FThread(const FThread&) = delete;
    FThread& operator=(const FThread&) = delete;

    // Stops a thread still running, then runs body on a new one named `name` before body starts
    // (15 characters at most; a name that cannot be set is ignored), with the system's stack size
    // for 0. False, with no thread, when none can be made.
    bool start(std::function<void()> body, std::function<void()> wake, const char* name,
               std::size_t stackSize = 0);
    // Wakes the body and waits for its thread to end; nothing without a thread.
    void stop();
    bool running() const { return m_running; }

private:
    static void* run(void* start);

    pthread_t m_thread{};
    bool m_running = false;
    std::function<void()> m_wake;
};

}  // namespace pos
}  // namespace mgr
}  // namespace bl
