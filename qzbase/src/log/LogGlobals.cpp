/*
 * Keeps the process-wide state of logging: the context registry, the message logger, the start-up
 * logger, the output mask and the ECU and application names. The slots are exchanged under the
 * LogMutex, and exchanging the registry or the message logger also bumps a generation counter. A
 * writer thread compares that counter with the one in its own cache and takes the mutex only when
 * they differ. The destructor of the globals sets the shutdown flag, after which the slot
 * functions return early instead of touching destroyed members. The names and the echo mutex live
 * on the heap without being freed, so they outlast the globals.
 */
#include "log/LogGlobals.h"

#include "LogInternal.h"
#include "Naming.h"
#include "log/ContextImplementation.h"
#include "log/GlobalContextLogging.h"
#include "log/StartupLogger.h"
#include "log/DltTender.h"

#include "ThreadName.pb.h"
#include "os/IThread.h"

#include <pthread.h>
#include <time.h>

#include <mutex>

namespace qz {
namespace base {
namespace log {
namespace detail {

std::atomic<bool> g_ShutDown{false};

namespace {

// Starts at 1, while a new cache starts at the largest 64-bit value, so a thread's first line
// finds a mismatch and loads the slots.
std::atomic<uint64_t> g_Generation{1};
std::atomic<uint32_t> g_OutputMask{0xD0F};
std::atomic<uint32_t> g_HashSeed{0};
std::atomic<bool> g_HashSeedSet{false};
std::atomic<bool> g_External{false};

// ECU id and application name: read by every echo line, written by the logger at start.
std::mutex& namesMutex() {
    static std::mutex* mutex = new std::mutex;  // outlives every static that may echo at exit
    return *mutex;
}
std::string& ecuId() {
    static std::string* ecu = new std::string("----");
    return *ecu;
}
std::string& applicationName() {
    static std::string* application = new std::string("----");
    return *application;
}

// The writer cache lives until the thread's key destructors run, which is after the thread's
// C++ thread_local objects are gone, so lines written from their destructors still find it.
thread_local WriterCache* t_Cache = nullptr;
pthread_key_t g_CacheKey;
std::once_flag g_CacheKeyOnce;

// Runs as the key destructor at thread exit. The pointer is cleared before the delete, so a line
// logged while the members are destroyed gets a new cache rather than the dying one.
void destroyCache(void* cache) {
    t_Cache = nullptr;
    delete static_cast<WriterCache*>(cache);
}

WriterCache* threadCache() {
    WriterCache* cache = t_Cache;
    if (cache == nullptr) {
        // One key serves the whole process; creating one per thread would use up the limited
        // supply of keys.
        std::call_once(g_CacheKeyOnce, [] { pthread_key_create(&g_CacheKey, destroyCache); });
        cache = new WriterCache;
        // The key destructor runs only for a non-null value, so without this call the cache would
        // leak when the thread ends.
        pthread_setspecific(g_CacheKey, cache);
        t_Cache = cache;
    }
    return cache;
}

}  // namespace

// Defined here, where DltTender is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
WriterCache::WriterCache() = default;
WriterCache::~WriterCache() = default;

// The reference points into the calling thread's cache. It must not be handed to another thread or
// kept across a fork, after which the next call replaces the object.
const NDltTender::DltTender& threadDltTender() {
    WriterCache* cache = threadCache();
    const uint32_t fork = forkGeneration();
    // A forked child inherits the parent's cached tender, but its fork number has moved on, so the
    // first call there builds a new one.
    if (!cache->m_Tender || cache->m_TenderFork != fork) {
        cache->m_Tender = std::make_unique<NDltTender::DltTender>(makeDltTender());
        cache->m_TenderFork = fork;
    }
    return *cache->m_Tender;
}

Globals::Globals() = default;

Globals::~Globals() {
    // Set before anything is released, so that destructors run by the resets below see the
    // shutdown and do not come back for the globals.
    g_ShutDown.store(true, std::memory_order_release);
    // This thread's cache shares ownership of the registry and logger; without this they could
    // outlive the resets below. Caches of other threads keep their references.
    resetWriterCache();
    m_Logger.reset();
    m_SpareLimiter.reset();
    m_Registry.reset();
    m_MessageLogger.reset();
    m_StartupLogger.reset();
}

// Built on first use and destroyed at exit. Callers test shutDown() first, because the reference
// is dead afterwards.
Globals& globals() {
    static Globals instance;
    return instance;
}

RecursiveMutex& logMutex() { return globals().m_LogMutex; }

RecursiveMutex& echoMutex() {
    static RecursiveMutex* mutex = new RecursiveMutex(nullptr);
    return *mutex;
}

uint64_t slotGeneration() { return g_Generation.load(std::memory_order_acquire); }

void bumpGeneration() { g_Generation.fetch_add(1, std::memory_order_acq_rel); }

// The usual path costs one atomic load. On a mismatch the slots are copied under the LogMutex,
// which must be recursive because the two helpers called below lock it again.
WriterCache* writerCache() {
    if (shutDown()) return nullptr;
    WriterCache* cache = threadCache();
    if (cache->m_Generation == g_Generation.load(std::memory_order_acquire)) return cache;
    // An outer entry point on this thread still uses the cached registry and logger; refreshing
    // now could destroy them under it. The stale generation stays, so a later outermost call
    // reloads.
    if (cache->m_Depth > 0 && cache->m_Registry) return cache;

    Globals& g = globals();
    Lock lock(g.m_LogMutex);
    ensureGlobalContextLogging();
    std::shared_ptr<IMessageLogger> logger = getCurrentMessageLogger(true);
    cache->m_Registry = g.m_Registry;
    cache->m_Logger = std::move(logger);
    // False for a registry of another class supplied through the IContextLogging interface.
    cache->m_OwnRegistry =
        dynamic_cast<GlobalContextLogging*>(cache->m_Registry.get()) != nullptr;
    // Read after the slots above: every slot change bumps the generation under this lock.
    cache->m_Generation = g_Generation.load(std::memory_order_acquire);
    return cache;
}

// Reads t_Cache directly, because threadCache() would create a cache for a thread that has none.
void resetWriterCache() {
    WriterCache* cache = t_Cache;
    if (cache == nullptr) return;
    // Marks the cache stale even when the pointers have to stay because an entry point is still
    // running.
    cache->m_Generation = ~uint64_t(0);
    if (cache->m_Depth > 0) return;
    cache->m_Registry.reset();
    cache->m_Logger.reset();
}

// For example, 2 s and 5,000,000 ns give 2005 ms, returned as 2006. The count is cut to 32 bits
// and wraps about every 49.7 days.
uint32_t nowMsPlusOne() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
    return uint32_t(ms) + 1u;
}

// Thread registrations are logged as protobuf records at DEBUG on the registry's own context.
const bool g_ThreadNameWriterConnected = [] {
    qz::base::os::IThread::setThreadNameWriter([](const NThreadName::ThreadName& record) {
        // Made with the first record rather than during static initialisation, and not destroyed,
        // so records written late at exit still have their context.
        static ContextStandard* context =
            new ContextStandard(typeid(qz::base::os::IThread), nullptr, 3343);
        context->debugBinary(record);
    });
    return true;
}();

Context& registryErrorContext() {
    static ContextExtended* context =
        new ContextExtended(typeid(GlobalContextLogging), "EXT", 3342);
    return *context;
}

}  // namespace detail

using namespace detail;

bool isLoggingShutDown() { return shutDown(); }

void ensureGlobalContextLogging() {
    if (shutDown()) return;
    Globals& g = globals();
    Lock lock(g.m_LogMutex);
    // A registry that is already in place is kept, whatever its class, so repeated calls are
    // harmless.
    if (!g.m_Registry) {
        g.m_Registry = std::make_shared<GlobalContextLogging>();
        bumpGeneration();
    }
}

// Other threads may keep the old registry alive through their caches until their next line sees
// the new generation.
void releaseGlobalContextLogging() {
    if (shutDown()) return;
    std::shared_ptr<IContextLogging> released;
    {
        Globals& g = globals();
        Lock lock(g.m_LogMutex);
        released.swap(g.m_Registry);
        bumpGeneration();
        // Without this the calling thread's own cache would still own the registry, and the reset
        // below would not destroy it.
        resetWriterCache();
    }
    // The registry's destructor takes the LogMutex itself.
    released.reset();
}

// The real logger wins over the start-up logger. With createStartup false, null is returned if
// neither exists.
std::shared_ptr<IMessageLogger> getCurrentMessageLogger(bool createStartup) {
    if (shutDown()) return nullptr;
    Globals& g = globals();
    Lock lock(g.m_LogMutex);
    if (g.m_MessageLogger) return g.m_MessageLogger;
    // The flag limits creation to once, even if the slot is emptied later.
    if (!g.m_StartupLogger && createStartup && !g.m_StartupLoggerMade) {
        g.m_StartupLogger = std::make_shared<StartupLogger>(1000);
        g.m_StartupLoggerMade = true;
        bumpGeneration();
    }
    return g.m_StartupLogger;
}

void setMessageLogger(const std::shared_ptr<IMessageLogger>& logger) {
    if (shutDown()) return;
    std::shared_ptr<IMessageLogger> previous;
    {
        Globals& g = globals();
        Lock lock(g.m_LogMutex);
        // Replayed before the slot changes, so the queued start-up entries precede lines from
        // callers that fetch the new logger afterwards. Passing null skips the replay and leaves
        // the queue alone.
        if (logger && g.m_StartupLogger) {
            if (auto* startup = dynamic_cast<StartupLogger*>(g.m_StartupLogger.get())) {
                startup->flushTo(logger);
            }
        }
        // The old logger is moved out and released after the lock ends, so its destructor does not
        // run under this lock.
        previous.swap(g.m_MessageLogger);
        g.m_MessageLogger = logger;
        bumpGeneration();
        resetWriterCache();
    }
    previous.reset();
}

// A start-up logger counts too, so true does not mean that a real back end is set.
bool hasMessageLogger() {
    if (shutDown()) return false;
    Globals& g = globals();
    Lock lock(g.m_LogMutex);
    return g.m_MessageLogger || g.m_StartupLogger;
}

// Gives an empty string for a null or unknown id and when there is no registry.
std::string findContextName(const char* id) {
    if (shutDown() || id == nullptr) return std::string();
    Globals& g = globals();
    Lock lock(g.m_LogMutex);
    std::string name;
    if (g.m_Registry && !g.m_Registry->findNameByHash(id, name)) name.clear();
    return name;
}

void setOutputMask(uint32_t mask) {
    if (shutDown()) return;
    Lock lock(logMutex());
    g_OutputMask.store(mask, std::memory_order_release);
    // Contexts not announced under the old mask announce themselves at their next line.
    bumpGeneration();
}

uint32_t getOutputMask() { return g_OutputMask.load(std::memory_order_acquire); }

void setEcuId(const std::string& ecu) {
    std::lock_guard<std::mutex> lock(namesMutex());
    ecuId() = ecu;
}

std::string getEcuId() {
    std::lock_guard<std::mutex> lock(namesMutex());
    return ecuId();
}

void setApplicationName(const std::string& application) {
    {
        std::lock_guard<std::mutex> lock(namesMutex());
        applicationName() = application;
    }
    g_HashSeed.store(contextHash(application, 0), std::memory_order_release);
    // Stored after the seed with release order, so a reader that sees the flag also sees the seed.
    g_HashSeedSet.store(true, std::memory_order_release);
}

std::string getApplicationName() {
    std::lock_guard<std::mutex> lock(namesMutex());
    return applicationName();
}

// Until a name is set, the seed is the hash of "----", the same text that getApplicationName()
// then returns.
uint32_t getHashSeed() {
    if (!g_HashSeedSet.load(std::memory_order_acquire)) return contextHash("----", 0);
    return g_HashSeed.load(std::memory_order_acquire);
}

void setExternalDltConfiguration(bool external) {
    g_External.store(external, std::memory_order_release);
}

bool isExternalDltConfiguration() { return g_External.load(std::memory_order_acquire); }

// Creates the registry if needed, so a pattern given before the first context is not lost.
// applyContextMasks() brings contexts that already exist in line with the list.
void setContextMask(const std::string& pattern, uint32_t mask) {
    if (shutDown()) return;
    ensureGlobalContextLogging();
    Lock lock(logMutex());
    if (auto registry = globals().m_Registry) registry->setPatternMask(pattern, mask);
}

void applyContextMasks() {
    if (shutDown()) return;
    Lock lock(logMutex());
    if (auto registry = globals().m_Registry) registry->applyPatternMasks();
}

// No generation bump is needed, as the writer caches do not hold this slot. The previous object is
// released after the lock ends.
void setLoggerSlot(const std::shared_ptr<void>& logger) {
    if (shutDown()) return;
    std::shared_ptr<void> previous;
    {
        Lock lock(logMutex());
        previous.swap(globals().m_Logger);
        globals().m_Logger = logger;
    }
}

std::shared_ptr<void> getLoggerSlot() {
    if (shutDown()) return nullptr;
    Lock lock(logMutex());
    return globals().m_Logger;
}

}  // namespace log
}  // namespace base
}  // namespace qz
