#include "os/BoostThread.h"

#include "log/Assertion.h"

#include <boost/chrono.hpp>
#include <boost/thread/thread.hpp>

#include <chrono>
#include <exception>
#include <thread>

namespace qz {
namespace base {
namespace os {

namespace {

constexpr auto PAUSE_AFTER_FAILURE = std::chrono::seconds(1);

bool runsOn(const boost::thread& thread) {
    return thread.get_id() == boost::this_thread::get_id();
}

}  // namespace

std::shared_ptr<BoostThread> BoostThread::create(const std::string& name) {
    return std::shared_ptr<BoostThread>(new BoostThread(name));
}

BoostThread::BoostThread(const std::string& name)
    : m_Log(name.c_str(), log::DEFAULT_MASK), m_Mutex("BoostThread"), m_Name(name) {}

BoostThread::~BoostThread() {
    stop();
}

void BoostThread::start(WorkFunction work, StopFunction stop) {
    Mutex::ScopedLock lock(m_Mutex);
    if (m_NativeThread && m_NativeThread->joinable()) {
        // A thread that ended on its own is still joinable until joined; only a running one
        // blocks a new start.
        if (runsOn(*m_NativeThread) ||
            !m_NativeThread->try_join_for(boost::chrono::milliseconds(0))) {
            log::assertionFailed("qzbase/src/os/BoostThread", 52,
                                 "m_NativeThread == 0 || m_NativeThread->joinable() == false",
                                 nullptr);
            return;
        }
        IThread::unregisterThread(m_NativeThreadId);
    }
    if (!work) log::assertionFailed("qzbase/src/os/BoostThread", 53, "func", nullptr);

    m_Log.debug("start()");
    m_StopRequested = false;
    m_ThreadFunction = std::move(work);
    m_StopFunction = std::move(stop);
    try {
        m_NativeThread = std::make_shared<boost::thread>([this] { worker(); });
    } catch (const std::exception& e) {
        m_Log.error("start(): %s", e.what());
        return;
    }
    m_NativeThreadId = static_cast<ThreadHandle>(m_NativeThread->native_handle());
    IThread::registerThread(m_NativeThreadId, m_Name);
}

void BoostThread::stop() {
    std::shared_ptr<boost::thread> thread;
    ThreadHandle id = 0;
    {
        Mutex::ScopedLock lock(m_Mutex);
        if (!m_NativeThread || !m_NativeThread->joinable()) return;
        m_Log.debug("stop()");
        m_StopRequested = true;
        if (m_StopFunction) {
            try {
                m_StopFunction();
            } catch (const std::exception& e) {
                m_Log.error("m_StopFunction(): %s", e.what());
                std::this_thread::sleep_for(PAUSE_AFTER_FAILURE);
            } catch (...) {
                m_Log.error("m_StopFunction(): unknown exception");
                std::this_thread::sleep_for(PAUSE_AFTER_FAILURE);
            }
        }
        thread = m_NativeThread;
        id = m_NativeThreadId;
    }
    // A worker cannot wait for itself; it leaves its loop once the work function returns.
    if (runsOn(*thread)) return;
    joinAndUnregister(thread, id);
}

void BoostThread::join() {
    m_Log.debug("join()");
    std::shared_ptr<boost::thread> thread;
    ThreadHandle id = 0;
    {
        Mutex::ScopedLock lock(m_Mutex);
        thread = m_NativeThread;
        id = m_NativeThreadId;
    }
    if (!thread || runsOn(*thread)) return;
    joinAndUnregister(thread, id);
}

void BoostThread::joinAndUnregister(const std::shared_ptr<boost::thread>& thread,
                                    ThreadHandle id) {
    std::lock_guard<std::mutex> joinLock(m_JoinMutex);
    if (thread->joinable()) thread->join();
    // A joined thread's handle may be reused by the system for another thread.
    IThread::unregisterThread(id);
}

bool BoostThread::isStarted() const {
    Mutex::ScopedLock lock(m_Mutex);
    return m_NativeThread != nullptr;
}

bool BoostThread::isStopRequested() const {
    return m_StopRequested;
}

std::string BoostThread::getName() const {
    return m_Name;
}

ThreadHandle BoostThread::getNativeThreadId() const {
    return m_NativeThreadId;
}

bool BoostThread::isCurrentThread() const {
    Mutex::ScopedLock lock(m_Mutex);
    return m_NativeThread && runsOn(*m_NativeThread);
}

void BoostThread::worker() {
    m_Log.debug("worker()");
    while (!m_StopRequested) {
        if (!m_ThreadFunction) break;
        try {
            if (!m_ThreadFunction()) break;
        } catch (const std::exception& e) {
            m_Log.error("m_ThreadFunction(): %s", e.what());
            pause();
        } catch (...) {
            m_Log.error("m_ThreadFunction(): unknown exception");
            pause();
        }
    }
    m_Log.debug("worker() ends");
}

void BoostThread::pause() { std::this_thread::sleep_for(PAUSE_AFTER_FAILURE); }

}  // namespace os
}  // namespace base
}  // namespace qz
