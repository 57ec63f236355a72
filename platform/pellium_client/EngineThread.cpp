/*
 * Runs posted jobs one after another on a single worker thread. post adds a job and wakes the
 * worker; run sleeps until there is a job or a stop, takes the front job and calls it; stop sets
 * the flag, empties the queue and waits for the thread to end. One mutex guards the queue and the
 * flag.
 */
#include "EngineThread.h"

#include "platformcontrol/StandInHooks.h"

#include <pthread.h>

#include <exception>
#include <string>

namespace qz::platform {

// The thread starts in the initialiser list. That works because m_thread is declared last, so the
// mutex, the queue and the flag that run() uses exist by then.
EngineThread::EngineThread(const char* name) : m_thread([this] { run(); }) {
    // Linux limits thread names to 15 characters.
    const std::string shortName = std::string(name).substr(0, 15);
    pthread_setname_np(m_thread.native_handle(), shortName.c_str());
}

EngineThread::~EngineThread() { stop(); }

void EngineThread::post(std::function<void()> job) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopping) {
        return;
    }
    m_jobs.push_back(std::move(job));
    m_wake.notify_one();
}

void EngineThread::stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_jobs.clear();
        m_wake.notify_one();
    }
    if (m_thread.joinable() && !isCurrent()) {
        m_thread.join();
    }
}

bool EngineThread::isCurrent() const { return std::this_thread::get_id() == m_thread.get_id(); }

void EngineThread::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping) {
                return;
            }
            // Moved out so that the job runs unlocked and may itself call post, which takes the
            // same mutex.
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // A listener that throws must not take the engine down; the journal shows it.
        try {
            job();
        } catch (const std::exception& error) {
            control::hooks::record("PelliumClient", "engine thread exception", {error.what()});
        } catch (...) {
            control::hooks::record("PelliumClient", "engine thread exception", {"unknown"});
        }
    }
}

}  // namespace qz::platform
