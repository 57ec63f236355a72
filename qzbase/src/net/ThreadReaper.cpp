#include "ThreadReaper.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace qz {
namespace base {
namespace os {

namespace {

class ThreadReaper {
public:
    void add(std::function<void()> job) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // A job handed over once exit ended the helper is kept, never run: the worker and what
        // it runs on are left to the process's end rather than freed under it.
        m_Jobs.push_back(std::move(job));
        if (m_Ending) return;
        if (!m_Thread.joinable()) m_Thread = std::thread([this] { run(); });
        m_Wake.notify_all();
    }

    // At exit: the jobs left run, then the helper ends and is joined.
    void finish() {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Ending = true;
        }
        m_Wake.notify_all();
        if (m_Thread.joinable()) m_Thread.join();
    }

private:
    void run() {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;) {
            m_Wake.wait(lock, [this] { return m_Ending || !m_Jobs.empty(); });
            if (m_Jobs.empty()) return;
            std::function<void()> job = std::move(m_Jobs.front());
            m_Jobs.pop_front();
            lock.unlock();
            job();
            // What the job holds is released here too, outside the lock.
            job = nullptr;
            lock.lock();
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<std::function<void()>> m_Jobs;
    bool m_Ending = false;
    std::thread m_Thread;
};

ThreadReaper& reaper() {
    // Never freed, so that a worker letting go while the process exits still finds it.
    static ThreadReaper* const instance = new ThreadReaper;
    return *instance;
}

struct FinishAtExit {
    ~FinishAtExit() { reaper().finish(); }
};

}  // namespace

void joinElsewhere(std::function<void()> job) {
    static FinishAtExit finishAtExit;
    reaper().add(std::move(job));
}

}  // namespace os
}  // namespace base
}  // namespace qz
