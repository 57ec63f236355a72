/*
 * Runs heap trims on one background thread that the process shares through shared(). request()
 * only notes a due time under m_Mutex and wakes the thread if it had none; run() sleeps until the
 * latest due time has passed, then calls the function held in g_trim. The destructor sets m_Stop
 * and joins, so dropping the last holder waits for a trim still due, which then runs without its
 * quiet time.
 */
#include "TrimHeap.h"

#include <pthread.h>

#include <atomic>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#include <malloc.h>
#define QZ_JSONWS_TRIM_HEAP() malloc_trim(0)
#else
#define QZ_JSONWS_TRIM_HEAP() ((void)0)
#endif

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {
namespace detail {

namespace {
void systemTrim() { QZ_JSONWS_TRIM_HEAP(); }

// Never null, since replaceTrim puts systemTrim in place of a null, so run() calls it unchecked.
std::atomic<HeapTrimmer::Trim> g_trim{&systemTrim};
}  // namespace

std::shared_ptr<HeapTrimmer> HeapTrimmer::shared() {
    // Never destroyed: a holder may outlive the statics of the library at the process's end.
    static std::mutex* const mutex = new std::mutex;
    static std::weak_ptr<HeapTrimmer>* const current = new std::weak_ptr<HeapTrimmer>;
    std::lock_guard<std::mutex> lock(*mutex);
    std::shared_ptr<HeapTrimmer> trimmer = current->lock();
    if (!trimmer) {
        trimmer.reset(new HeapTrimmer());
        *current = trimmer;
    }
    return trimmer;
}

HeapTrimmer::Trim HeapTrimmer::replaceTrim(Trim trim) {
    return g_trim.exchange(trim ? trim : &systemTrim);
}

HeapTrimmer::HeapTrimmer() : m_Thread([this] { run(); }) {
    pthread_setname_np(m_Thread.native_handle(), THREAD_NAME);
}

HeapTrimmer::~HeapTrimmer() {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stop = true;
    }
    m_Wake.notify_one();
    m_Thread.join();
}

void HeapTrimmer::request(std::chrono::milliseconds quiet) {
    const auto at = std::chrono::steady_clock::now() + quiet;
    bool wasDue = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        wasDue = m_Due;
        // Keeps the later time: with 100 ms asked at 0 and 50 ms asked at 20, the trim stays due
        // at 100, not 70.
        if (!m_Due || at > m_DueAt) m_DueAt = at;
        m_Due = true;
    }
    // A due time only moves later: the thread, waiting for the earlier one, looks again then.
    if (!wasDue) m_Wake.notify_one();
}

void HeapTrimmer::run() {
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;) {
        if (m_Due && (m_Stop || std::chrono::steady_clock::now() >= m_DueAt)) {
            // Cleared before the lock is let go, so that a request made during the trim counts as
            // new and gets a later trim.
            m_Due = false;
            lock.unlock();
            g_trim.load()();
            lock.lock();
            continue;
        }
        if (m_Stop) return;
        if (m_Due)
            m_Wake.wait_until(lock, m_DueAt);
        else
            m_Wake.wait(lock);
    }
}

}  // namespace detail
}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
