#pragma once

// The framework's named worker thread: one operating-system thread that calls a work function
// again and again until it is asked to stop, registered under its name in the thread-name
// registry while it runs. The socket adapters run their I/O on such threads.

#include "log/Context.h"
#include "os/IThread.h"
#include "os/Mutex.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace boost {
class thread;
}  // namespace boost

namespace qz {
namespace base {
namespace os {

class BoostThread : public IThread {
public:
    // A thread bearing the name; nothing runs until start.
    static std::shared_ptr<BoostThread> create(const std::string& name);

    // Stops the thread. Must not run on the thread itself (drop the last reference elsewhere).
    ~BoostThread() override;
    BoostThread(const BoostThread&) = delete;
    BoostThread& operator=(const BoostThread&) = delete;

    // Starts the worker loop on a new thread. Refused (after an assertion report) while an
    // earlier thread of this object still runs. An exception of the work function is logged
    // and the function is called again after a pause of one second.
    void start(WorkFunction work, StopFunction stop) override;
    // Asks the worker to end, calls the stop function to wake it, waits for it and unregisters
    // it. Does nothing when no thread is running or waiting to be joined. Called on the worker
    // thread itself it only asks; the thread is joined later.
    void stop() override;
    // Waits for the thread without asking it to stop.
    void join() override;
    // True from the first start on, also after the thread ended.
    bool isStarted() const override;
    bool isStopRequested() const override;
    std::string getName() const override;

    // Full POSIX handle of the last started thread, 0 before the first start.
    ThreadHandle getNativeThreadId() const;
    // True when called on the thread this object started last.
    bool isCurrentThread() const;

private:
    explicit BoostThread(const std::string& name);

    void worker();
    // The second the loop waits after a failed work call.
    void pause();
    // Joins and unregisters; the caller guarantees it is not the worker thread.
    void joinAndUnregister(const std::shared_ptr<boost::thread>& thread, ThreadHandle id);

    log::ContextStandard m_Log;
    WorkFunction m_ThreadFunction;
    StopFunction m_StopFunction;
    mutable Mutex m_Mutex;
    std::atomic<bool> m_StopRequested{false};
    std::atomic<ThreadHandle> m_NativeThreadId{0};
    const std::string m_Name;
    std::shared_ptr<boost::thread> m_NativeThread;

    // Serialises joins, which boost.thread does not allow concurrently.
    std::mutex m_JoinMutex;
};

}  // namespace os
}  // namespace base
}  // namespace qz
