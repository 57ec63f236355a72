/*
 * Registers a logging context with the process-wide registry when it is first needed, gates its
 * lines and passes on those that get through. log() and logMessage() check isEnabled() and hand
 * the line to the registry of the thread's writer cache, while logText() and logBinary() give it
 * to that cache's logger and may echo it on stdout. One atomic word, m_Flags, holds both enable
 * bits and registration state, so gates read it without a lock; registering itself runs under the
 * LogMutex. Contexts built before a registry exists can wait in a pending list until
 * reinitializeAll() empties it.
 */
#include "log/ContextImplementation.h"

#include "DltTender.pb.h"
#include "LogInternal.h"
#include "Naming.h"
#include "log/DltTender.h"
#include "log/GlobalContextLogging.h"
#include "log/LogGlobals.h"

#include <google/protobuf/message_lite.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace qz {
namespace base {
namespace log {

using namespace detail;

namespace {

std::atomic<bool> g_Announce{true};

// Either bit means that no further registration may start, as one is running or done.
constexpr uint32_t STATE_REGISTERING = STATE_INITIALIZING | STATE_INITIALIZED;

// Expects a single bit, because a combination matches no case and ends as LEVEL_DEBUG.
int levelOfBit(unsigned bit) {
    switch (bit) {
    case ENABLE_DEBUG: return LEVEL_DEBUG;
    case ENABLE_WARN: return LEVEL_WARN;
    case ENABLE_ERROR: return LEVEL_ERROR;
    case ENABLE_FATAL: return LEVEL_FATAL;
    case ENABLE_VERBOSE: return LEVEL_VERBOSE;
    default: return LEVEL_DEBUG;
    }
}

// Packs both into one atomic value so that they are compared together; generation 3 with value 5
// gives 0x300000005. Only the low 32 bits of the generation survive the shift, so code that takes
// a stamp apart has to mask the generation before comparing.
uint64_t stamp(uint64_t generation, uint32_t value) {
    return (generation << 32) | uint64_t(value);
}

}  // namespace

bool getAnnounceFlag() { return g_Announce.load(std::memory_order_acquire); }

// Only enable bits are taken from the mask, so a caller cannot preset a state bit. The placeholder
// id is cut to four characters, ENGINE becoming ENGI, and stands until initialize() settles the
// id.
ContextImplementation::ContextImplementation(const std::string& name,
                                             const std::string& idPlaceholder, unsigned mask)
    : m_Flags(mask & ENABLE_MASK_BITS),
      m_Anchor(std::make_shared<Anchor>(name, idPlaceholder.substr(0, 4))) {
    if (getAnnounceFlag()) {
        try {
            addPending();
        } catch (...) {
            // The context still works; it registers at its first use.
        }
    }
}

ContextImplementation::~ContextImplementation() {
    if (shutDown()) return;
    try {
        // The pending list holds raw pointers, so the context has to leave it before its memory
        // goes.
        if (m_Pending) {
            Globals& g = globals();
            Lock lock(g.m_LogMutex);
            auto& pending = g.m_Pending;
            pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
            m_Pending = false;
        }
        // The registry that lists this context takes the LogMutex with a time limit itself, so
        // a destructor never blocks for good behind a stuck holder.
        std::shared_ptr<IContextLogging> registry = m_Registry.lock();
        if (registry && !(flags() & STATE_SWITCHED_OFF)) {
            // With this bit set, ensureInitialized() returns at once, so nothing that
            // removeContext() calls can register the dying object again.
            m_Flags.fetch_or(STATE_INITIALIZED, std::memory_order_acq_rel);
            registry->removeContext(this);
        }
    } catch (...) {
    }
}

void ContextImplementation::log(unsigned bit, const char* format, ...) {
    va_list args;
    va_start(args, format);
    logV(bit, format, args);
    va_end(args);
}

void ContextImplementation::logV(unsigned bit, const char* format, va_list args) {
    if (shutDown() || !isEnabled(bit)) return;
    try {
        WriterCache* cache = writerCache();
        if (cache == nullptr || !cache->m_Registry) return;
        WriterCache::Nesting nesting(*cache);
        cache->m_Registry->logFormatV(this, nullptr, levelOfBit(bit), format, args);
    } catch (...) {
    }
}

void ContextImplementation::logMessage(unsigned bit, const google::protobuf::MessageLite& message) {
    if (shutDown() || !isEnabled(bit)) return;
    try {
        WriterCache* cache = writerCache();
        if (cache == nullptr || !cache->m_Registry) return;
        WriterCache::Nesting nesting(*cache);
        cache->m_Registry->logBinary(this, levelOfBit(bit), message);
    } catch (...) {
    }
}

// One enabled bit of the mask is enough. The first call registers the context, and the flags are
// read again afterwards because a pattern match may have changed the enable bits. While another
// thread is registering, the answer comes from the bits as they stand, without waiting.
bool ContextImplementation::isEnabled(unsigned mask) {
    uint32_t current = m_Flags.load(std::memory_order_acquire);
    if (!(current & STATE_REGISTERING)) {
        ensureInitialized();
        current = m_Flags.load(std::memory_order_acquire);
    }
    return !(current & STATE_SWITCHED_OFF) && (current & mask) != 0;
}

bool ContextImplementation::isActive() const { return !(flags() & STATE_SWITCHED_OFF); }

void ContextImplementation::setEnableMask(unsigned mask) {
    uint32_t current = m_Flags.load(std::memory_order_acquire);
    uint32_t wanted;
    // State bits may change meanwhile, for example through switchOff(). A failed exchange reloads
    // current and wanted is built again from it, so such a change is not overwritten with an old
    // state.
    do {
        wanted = (mask & ENABLE_MASK_BITS) | (current & STATE_BITS);
    } while (!m_Flags.compare_exchange_weak(current, wanted, std::memory_order_acq_rel));
}

std::string ContextImplementation::byPattern() const {
    if (shutDown()) return std::string();
    Lock lock(logMutex());
    return m_ByPattern;
}

void ContextImplementation::addPending() {
    if (shutDown()) return;
    Globals& g = globals();
    {
        // The registry check and the push share one lock, and m_Pending keeps the context from
        // being listed twice. With a registry present, registration starts as soon as the lock is
        // released.
        Lock lock(g.m_LogMutex);
        if (!g.m_Registry) {
            if (!m_Pending) {
                m_Pending = true;
                g.m_Pending.push_back(this);
            }
            return;
        }
    }
    ensureInitialized();
}

void ContextImplementation::ensureInitialized() {
    if (m_Flags.load(std::memory_order_acquire) & STATE_REGISTERING) return;
    try {
        initialize();
    } catch (...) {
        // Gates never throw; registration is tried again at the next use.
    }
}

uint32_t ContextImplementation::initializedFlags() {
    uint32_t current = m_Flags.load(std::memory_order_acquire);
    if (!(current & STATE_REGISTERING)) {
        initialize();
    } else if (!(current & STATE_INITIALIZED) && !shutDown()) {
        // Another thread is registering this context: wait for it, so the line carries the
        // final id. The holder releases the LogMutex when registration is done.
        Lock lock(logMutex());
    }
    return m_Flags.load(std::memory_order_acquire);
}

// Without a registry this returns with the state unchanged, so a later use tries again. The
// LogMutex has to be re-entrant, since reinitializeAll() already holds it when it gets here.
void ContextImplementation::initialize() {
    if (shutDown()) return;
    Globals& g = globals();
    {
        Lock lock(g.m_LogMutex);
        std::shared_ptr<IContextLogging> registry = g.m_Registry;
        if (!registry) return;
        if (m_Flags.load(std::memory_order_acquire) & STATE_REGISTERING) return;
        // Set before the registry is called, so that a gate reached from inside addContext() does
        // not start a second registration.
        m_Flags.fetch_or(STATE_INITIALIZING, std::memory_order_acq_rel);
        try {
            registry->addContext(this);
            m_Registry = registry;
            const std::string& name = m_Anchor->name();
            std::string id;
            // A known name keeps its recorded id. For a new one the id is derived from the name
            // and the registry's seed and then recorded, so that the next lookup of the name finds
            // it.
            if (registry->findHashByName(name, id)) {
                if (id != m_Anchor->id()) m_Anchor->setId(id);
            } else {
                id = idFromHash(contextHash(name, registry->getHashSeed()));
                m_Anchor->setId(id);
                registry->registerHash(name, id);
            }
            applyPatternMask();
        } catch (...) {
            // Not registered: the next use tries again.
            m_Flags.fetch_and(~uint32_t(STATE_INITIALIZING), std::memory_order_acq_rel);
            return;
        }
        // Both bits change in one exchange; clearing STATE_INITIALIZING first would leave a moment
        // in which the context looks unregistered.
        uint32_t current = m_Flags.load(std::memory_order_acquire);
        while (!m_Flags.compare_exchange_weak(
            current, (current & ~uint32_t(STATE_INITIALIZING)) | STATE_INITIALIZED,
            std::memory_order_acq_rel)) {
        }
    }
    // Comes after the state change because the announcement stamp holds the whole flag word. A
    // stamp taken with STATE_INITIALIZING set would not match at the next line and would cause a
    // second announcement.
    if (getAnnounceFlag()) {
        try {
            refreshRegistration(true);
        } catch (...) {
            // A back end that fails to take the announcement gets it again with the next line.
        }
    }
}

void ContextImplementation::applyPatternMask() {
    if (shutDown()) return;
    Lock lock(logMutex());
    std::shared_ptr<IContextLogging> registry = globals().m_Registry;
    if (!registry) return;
    std::string pattern;
    uint32_t mask = 0;
    if (registry->findPatternMask(m_Anchor->name(), pattern, mask)) {
        m_ByPattern = pattern;
        m_Flags.store(mask, std::memory_order_release);
    }
}

int ContextImplementation::highestEnabledLevel() const {
    const uint32_t current = flags();
    if (!(current & STATE_SWITCHED_OFF)) {
        if (current & ENABLE_VERBOSE) return LEVEL_VERBOSE;
        if (current & ENABLE_DEBUG) return LEVEL_DEBUG;
        if (current & ENABLE_WARN) return LEVEL_WARN;
        if (current & ENABLE_ERROR) return LEVEL_ERROR;
        if (current & ENABLE_FATAL) return LEVEL_FATAL;
    }
    return LEVEL_VERBOSE;
}

// Announces the context's level and sends its name-to-id translation once the last one is more
// than TRANSLATION_PERIOD_MS old. Without force, a check on atomics and the thread's cache comes
// first, so that a line with nothing to refresh can avoid the LogMutex.
void ContextImplementation::refreshRegistration(bool force) {
    if (shutDown()) return;
    if (!force) {
        const uint32_t current = flags();
        if (!(current & STATE_INITIALIZED)) return;
        // Lines of a context that is announced to the current logger and whose hash translation
        // went out less than a period ago need no registry work.
        WriterCache* cache = writerCache();
        if (cache == nullptr || !cache->m_Registry) return;
        if (cache->m_OwnRegistry) {
            const uint64_t generation = cache->m_Generation;
            const bool announce = (current & ENABLE_ANNOUNCE) && !(current & STATE_SWITCHED_OFF);
            // The stamp covers the generation and the whole flag word, so a new logger and a
            // changed enable bit both count as not announced.
            const bool announced =
                !announce ||
                m_AnnouncedStamp.load(std::memory_order_acquire) == stamp(generation, current);
            const uint64_t seen = m_HashTimeSeen.load(std::memory_order_acquire);
            if (announced && (seen >> 32) == (generation & 0xffffffffu)) {
                // Zero means that no translation has gone out. Unsigned subtraction stays right
                // when the counter wraps: last 0xFFFFFFF0 and now 0x10 give 32.
                const uint32_t last = uint32_t(seen);
                if (last != 0 && nowMsPlusOne() - last <= TRANSLATION_PERIOD_MS) return;
            }
        }
    }

    Globals& g = globals();
    Lock lock(g.m_LogMutex);
    std::shared_ptr<IContextLogging> registry = g.m_Registry;
    if (!registry) return;
    if (!force && !(flags() & STATE_INITIALIZED)) return;
    const uint64_t generation = slotGeneration();
    const uint32_t last = registry->getHashTime(m_Anchor->id());
    ensureInitialized();
    const uint32_t current = flags();
    if ((current & ENABLE_ANNOUNCE) && !(current & STATE_SWITCHED_OFF)) {
        // Our own registry hands announcements to the logger of this generation; announcing the
        // same state to it again would only repeat itself (and fill the start-up queue).
        const bool own = dynamic_cast<GlobalContextLogging*>(registry.get()) != nullptr;
        if (!own || m_AnnouncedStamp.load(std::memory_order_acquire) != stamp(generation, current)) {
            registry->registerContext(m_Anchor, highestEnabledLevel(), isActive() ? 1 : 0);
            m_AnnouncedStamp.store(stamp(generation, current), std::memory_order_release);
        }
    }
    const uint32_t now = nowMsPlusOne();
    uint32_t seen = last;
    if (last == 0 || now - last > TRANSLATION_PERIOD_MS) {
        // Zero is kept if sending fails, so the shortcut above does not apply and the next line
        // tries again.
        seen = 0;
        if (sendContextMessage()) {
            registry->setHashTime(m_Anchor->id(), now);
            seen = now;
        }
    }
    m_HashTimeSeen.store(stamp(generation, seen), std::memory_order_release);
}

// Being shut down or having no registry counts as sent, so the caller does not treat it as a
// failure to repeat.
bool ContextImplementation::sendContextMessage() {
    if (shutDown()) return true;
    Lock lock(logMutex());
    std::shared_ptr<IContextLogging> registry = globals().m_Registry;
    if (!registry) return true;
    return registry->contextMessage(m_Anchor, uint16_t(flags() & 0xFFFF),
                                    m_ByPattern.empty() ? nullptr : m_ByPattern.c_str());
}

void ContextImplementation::switchOff() {
    m_Flags.fetch_or(STATE_SWITCHED_OFF, std::memory_order_acq_rel);
}

void ContextImplementation::logFormatV(Limiter* limiter, int level, const char* format,
                                       va_list args) {
    if (shutDown() || format == nullptr) return;
    ensureInitialized();
    // 1023 characters plus room for the size-error marker behind them.
    char buffer[1024 + 100];
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(buffer, 1024, format, copy);
    va_end(copy);
    if (length <= 0) return;
    // Index 1023 holds the terminator of the cut text, and the marker starts there and overwrites
    // it. A length of 3000 leaves 1023 characters followed by "...size error:3000"; the marker's
    // limit of 100 bytes ends inside the 1124-byte buffer.
    if (length >= 1024) std::snprintf(buffer + 1023, 100, "...size error:%d", length);
    logText(buffer, limiter, level);
}

void ContextImplementation::logText(const char* text, Limiter* limiter, int level) {
    if (shutDown() || text == nullptr) return;
    try {
        WriterCache* cache = writerCache();
        if (cache == nullptr) return;
        WriterCache::Nesting nesting(*cache);
        WriterCache::Buffers buffers(*cache);
        std::string& report = buffers.report();
        report.clear();
        if (limiter != nullptr) {
            // When check() returns true the line is suppressed. The report is fetched under the
            // same lock, so no other line passing through here can come between the two calls.
            Lock lock(echoMutex());
            if (limiter->check(text)) return;
            report = limiter->getReport();
        }
        initializedFlags();
        IMessageLogger* logger = cache->m_Logger.get();
        // Done before the line is handed over, because a logger such as DltLibraryLogger rejects
        // text whose id has not been registered with it.
        refreshRegistration(false);
        if (logger != nullptr) {
            std::string& line = buffers.text();
            line.assign(text);
            logger->logText(m_Anchor, line, report, level, uint32_t(Context::getTimestamp()),
                            threadDltTender());
        }
        if ((getOutputMask() & OUTPUT_ECHO) && isEnabled(ENABLE_ECHO)) {
            echoText(text, limiter != nullptr ? &report : nullptr, level);
        }
    } catch (...) {
        // A failing back end loses this line only.
    }
}

// Writes the ECU id, application, context and level joined by "::", then the quoted text and the
// limiter's report if there is one. The line is complete before the mutex is taken, so the lock
// covers only the output and echoed lines do not mix.
void ContextImplementation::echoText(const char* text, const std::string* report, int level) {
    std::string line = getEcuId();
    line += "::";
    line += getApplicationName();
    line += "::";
    line += findContextName(m_Anchor->id().c_str());
    line += "::";
    line += levelName(level);
    line += " \"";
    line += text;
    line += '"';
    if (report != nullptr) {
        line += ' ';
        line += *report;
    }
    Lock lock(echoMutex());
    std::cout << line << std::endl;
}

void ContextImplementation::logBinary(int level, const google::protobuf::MessageLite& message) {
    if (shutDown()) return;
    try {
        WriterCache* cache = writerCache();
        if (cache == nullptr) return;
        WriterCache::Nesting nesting(*cache);
        initializedFlags();
        IMessageLogger* logger = cache->m_Logger.get();
        if (logger != nullptr) logger->logMessage(m_Anchor, level, message, threadDltTender());
        refreshRegistration(false);
        if ((getOutputMask() & OUTPUT_ECHO) && isEnabled(ENABLE_ECHO)) {
            std::string line = getEcuId();
            line += ':';
            line += getApplicationName();
            line += ':';
            line += findContextName(m_Anchor->id().c_str());
            line += ' ';
            line += message.GetTypeName();
            line += " size=";
            line += std::to_string(message.ByteSizeLong());
            Lock lock(echoMutex());
            std::cout << line << std::endl;
        }
    } catch (...) {
    }
}

// With announce the waiting contexts register now; otherwise they do so at their first use.
// m_Pending is cleared along with the list, so a destructor does not search for an entry that is
// gone.
void ContextImplementation::reinitializeAll(bool announce) {
    if (shutDown()) return;
    Globals& g = globals();
    Lock lock(g.m_LogMutex);
    // Stored before the loop, because initialize() reads the flag to decide whether to announce.
    g_Announce.store(announce, std::memory_order_release);
    if (announce) {
        // Initialising may build further contexts; walk by index over a list that may grow.
        for (size_t i = 0; i < g.m_Pending.size(); ++i) {
            ContextImplementation* context = g.m_Pending[i];
            context->ensureInitialized();
            context->m_Pending = false;
        }
    } else {
        for (ContextImplementation* context : g.m_Pending) context->m_Pending = false;
    }
    g.m_Pending.clear();
}

}  // namespace log
}  // namespace base
}  // namespace qz
