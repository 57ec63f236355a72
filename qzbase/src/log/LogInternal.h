#pragma once

// Private state of the log globals, shared by the sources of the logging core.

#include "log/Context.h"
#include "log/IContextLogging.h"
#include "log/IMessageLogger.h"
#include "log/Limiter.h"

#include <atomic>
#include <cstdint>
#include <ios>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "os/Mutex.h"

namespace NDltTender {
class DltTender;
}  // namespace NDltTender

namespace qz {
namespace base {
namespace log {
namespace detail {

using RecursiveMutex = qz::base::os::Mutex;
using Lock = qz::base::os::Mutex::ScopedLock;

struct Globals {
    Globals();
    ~Globals();

    std::ios_base::Init m_StreamInit;
    std::shared_ptr<IMessageLogger> m_StartupLogger;
    std::shared_ptr<IMessageLogger> m_MessageLogger;
    RecursiveMutex m_LogMutex{"LogMutex"};
    std::shared_ptr<IContextLogging> m_Registry;
    std::shared_ptr<void> m_Logger;
    std::unique_ptr<Limiter> m_SpareLimiter;

    // Guarded by the LogMutex.
    std::vector<ContextImplementation*> m_Pending;
    bool m_StartupLoggerMade = false;
};

// Set when the globals are destroyed at exit; every logging operation checks it first.
extern std::atomic<bool> g_ShutDown;
inline bool shutDown() { return g_ShutDown.load(std::memory_order_acquire); }

// The globals; only valid while shutDown() is false.
Globals& globals();
RecursiveMutex& logMutex();
// Serialises limiter checks and echo lines.
RecursiveMutex& echoMutex();

// What a writer thread needs per line, refreshed only when a slot changes, so that lines do not
// take the LogMutex. The cache holds the registry and the message logger alive while it refers
// to them; a slot change is seen at the thread's next line.
struct WriterCache {
    WriterCache();
    ~WriterCache();

    uint64_t m_Generation = ~uint64_t(0);
    std::shared_ptr<IContextLogging> m_Registry;
    std::shared_ptr<IMessageLogger> m_Logger;
    bool m_OwnRegistry = false;
    std::string m_Text;
    std::string m_Report;
    // Entry points in progress on this thread: the cache is not refreshed while one runs, so
    // the registry and logger they use stay alive.
    int m_Depth = 0;
    bool m_BuffersBusy = false;
    std::unique_ptr<NDltTender::DltTender> m_Tender;
    uint32_t m_TenderFork = ~0u;

    class Nesting {
    public:
        explicit Nesting(WriterCache& cache) : m_Cache(cache) { ++m_Cache.m_Depth; }
        ~Nesting() { --m_Cache.m_Depth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        WriterCache& m_Cache;
    };

    // Claims the line buffers unless an outer line on this thread holds them.
    class Buffers {
    public:
        explicit Buffers(WriterCache& cache)
            : m_Cache(cache), m_Claimed(!cache.m_BuffersBusy) {
            if (m_Claimed) m_Cache.m_BuffersBusy = true;
        }
        ~Buffers() {
            if (m_Claimed) m_Cache.m_BuffersBusy = false;
        }
        Buffers(const Buffers&) = delete;
        Buffers& operator=(const Buffers&) = delete;
        std::string& text() { return m_Claimed ? m_Cache.m_Text : m_LocalText; }
        std::string& report() { return m_Claimed ? m_Cache.m_Report : m_LocalReport; }

    private:
        WriterCache& m_Cache;
        bool m_Claimed;
        std::string m_LocalText;
        std::string m_LocalReport;
    };
};

// Bumped under the LogMutex whenever a slot or a setting that affects announcements changes.
uint64_t slotGeneration();
void bumpGeneration();
// The calling thread's cache, brought up to date; null after shutdown. Creates the registry and
// the start-up logger on demand, as the first line written does.
WriterCache* writerCache();
// Incremented in a forked child, whose threads need new tenders.
uint32_t forkGeneration();

// Drops the calling thread's references at once (slot release, shutdown).
void resetWriterCache();

// Monotonic milliseconds plus one, as the hash-translation times are kept.
uint32_t nowMsPlusOne();
constexpr uint32_t TRANSLATION_PERIOD_MS = 300000;

// The registry's own error context.
Context& registryErrorContext();

}  // namespace detail
}  // namespace log
}  // namespace base
}  // namespace qz
