/*
 * Turns the calls of logging code into calls on the current context registry. A writer first tests
 * its enable bit, then passes the line on with the context's implementation, through a writer
 * cache that leads to the registry; without a registry, or after shutdown, the line is dropped.
 * The registry is shared global state behind the log mutex, while handles and flags are made to be
 * read without it. The remaining functions replace the registry, load enable masks into it from
 * text and print its masks, hashes and contexts.
 */
#include "log/Context.h"

#include "LogInternal.h"
#include "Naming.h"
#include "log/ContextImplementation.h"
#include "log/GlobalContextLogging.h"
#include "log/LogGlobals.h"

#include "strings/StringUtils.h"

#include <time.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <sstream>


namespace qz {
namespace base {
namespace log {

using namespace detail;

namespace {

std::atomic<uint16_t> g_ContainerMaxSize{1024};

// "A" with suffix "B" gives "A::B"; a null suffix leaves the name as it is.
std::string joinName(const std::string& base, const char* suffix) {
    if (suffix == nullptr) return base;
    return base + "::" + suffix;
}

// Mind the order: the base name comes first here, but the constructor takes the full name first.
std::shared_ptr<ContextImplementation> makeImplementation(const std::string& base,
                                                          const std::string& full,
                                                          unsigned mask) {
    return std::make_shared<ContextImplementation>(full, base, mask);
}

std::string typeBaseName(const std::type_info& type) { return demangledTypeName(type); }

}  // namespace

const char* levelName(int level) {
    switch (level) {
    case LEVEL_NONE: return "NONE";
    case LEVEL_FATAL: return "FATAL";
    case LEVEL_ERROR: return "ERROR";
    case LEVEL_WARN: return "WARN";
    case LEVEL_INFO: return "INFO";
    case LEVEL_DEBUG: return "DEBUG";
    case LEVEL_VERBOSE: return "VERBOSE";
    default: return "?";
    }
}

// ---------------------------------------------------------------------------------------------
// Anchor

Anchor::Anchor(std::string name, std::string id) : m_Name(std::move(name)), m_Id(std::move(id)) {}

// The copy shares the current handle and publishes its own bare pointer to it. Handles that were
// replaced earlier stay with the original only.
Anchor::Anchor(const Anchor& other) : m_Name(other.m_Name) {
    std::lock_guard<std::mutex> lock(other.m_Mutex);
    m_Id = other.m_Id;
    m_Handle = other.m_Handle;
    m_HandlePointer.store(m_Handle.get(), std::memory_order_release);
}

std::string Anchor::id() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Id;
}

void Anchor::setId(const std::string& id) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Id = id;
}

std::shared_ptr<void> Anchor::handle() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Handle;
}

// Takes no lock, so that writers are not held up. The acquire pairs with the release store in
// setHandle(), so whoever sees the new pointer also sees the object as it was before it was
// published.
void* Anchor::handlePointer() const { return m_HandlePointer.load(std::memory_order_acquire); }

// The bare pointer given out by handlePointer() holds no reference, so a replaced object is moved
// to the retired list instead of being released. Setting the same handle again retires nothing.
void Anchor::setHandle(std::shared_ptr<void> handle) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    // A writer may still use the old object through handlePointer(): keep it with the anchor.
    if (m_Handle && m_Handle != handle) m_Retired.push_back(m_Handle);
    m_Handle = std::move(handle);
    m_HandlePointer.store(m_Handle.get(), std::memory_order_release);
}

// ---------------------------------------------------------------------------------------------
// IContext factories

IContext::~IContext() = default;

std::shared_ptr<IContext> IContext::create(const std::type_info& type, const char* suffix,
                                           unsigned mask) {
    const std::string base = typeBaseName(type);
    return makeImplementation(base, joinName(base, suffix), mask);
}

std::shared_ptr<IContext> IContext::create(const char* name, const char* suffix, unsigned mask) {
    // A null name is taken as the empty one, since a std::string must not be built from null.
    const std::string base = name != nullptr ? name : "";
    return makeImplementation(base, joinName(base, suffix), mask);
}

// The caller owns the returned shared_ptr, which lives on the heap, and has to give it back
// through destroyHandle(). That drops one reference; the context itself lives on while others hold
// it.
std::shared_ptr<IContext>* IContext::createHandle(const std::type_info& type, const char* suffix,
                                                  unsigned mask) {
    return new std::shared_ptr<IContext>(create(type, suffix, mask));
}

std::shared_ptr<IContext>* IContext::createHandle(const char* name, const char* suffix,
                                                  unsigned mask) {
    return new std::shared_ptr<IContext>(create(name, suffix, mask));
}

void IContext::destroyHandle(std::shared_ptr<IContext>* handle) { delete handle; }

// ---------------------------------------------------------------------------------------------
// Context

Context::Context(const char* name, unsigned mask, const char* suffix)
    : m_Context(IContext::create(name, suffix, mask)) {
    bindFlags();
}

Context::Context(const std::type_info& type, const char* suffix, unsigned mask)
    : m_Context(IContext::create(type, suffix, mask)) {
    bindFlags();
}

// Puts prefix and suffix behind the type's name: type T with "a" and "b" becomes "T::a::b", and
// with only one of them "T::a" or "T::b".
Context::Context(const std::type_info& type, const char* prefix, unsigned mask,
                 const char* suffix) {
    std::string joined;
    if (prefix != nullptr) joined = prefix;
    if (prefix != nullptr && suffix != nullptr) joined += "::";
    if (suffix != nullptr) joined += suffix;
    const std::string base = typeBaseName(type);
    m_Context = makeImplementation(base, base + "::" + joined, mask);
    bindFlags();
}

Context::~Context() = default;

// Keeps a direct pointer to the flags word inside the implementation. It must run after m_Context
// is set, and the pointer holds only as long as m_Context keeps that same object.
void Context::bindFlags() { m_Flags = &implementation().flagsWord(); }

// Makes sure the implementation is initialized before its flags are read, so the result is not a
// value from before that.
uint32_t Context::initializeFlags() const {
    implementation().ensureInitialized();
    return implementation().flags();
}

// The static cast holds because every constructor here fills m_Context by way of
// makeImplementation(). An object of another type in m_Context would break it.
ContextImplementation& Context::implementation() const {
    return static_cast<ContextImplementation&>(*m_Context);
}

// The bit is tested before the arguments are touched, so a line that is switched off costs no
// formatting. The null limiter means that these writers are not thinned out; the variants with Arg
// take one from the caller.
#define QZ_LOG_WRITER(method, bit, level)                                                       \
    void Context::method(const char* format, ...) const {                                       \
        if (!gate(bit)) return;                                                                 \
        va_list args;                                                                           \
        va_start(args, format);                                                                 \
        logFormatV(nullptr, level, format, args);                                               \
        va_end(args);                                                                           \
    }

QZ_LOG_WRITER(fatal, ENABLE_FATAL, LEVEL_FATAL)
QZ_LOG_WRITER(error, ENABLE_ERROR, LEVEL_ERROR)
QZ_LOG_WRITER(warn, ENABLE_WARN, LEVEL_WARN)
QZ_LOG_WRITER(debug, ENABLE_DEBUG, LEVEL_DEBUG)
QZ_LOG_WRITER(verbose, ENABLE_VERBOSE, LEVEL_VERBOSE)
#undef QZ_LOG_WRITER

#define QZ_LOG_ARG_WRITER(method, bit, level)                                                   \
    void Context::method(Limiter* limiter, const char* format, ...) const {                     \
        if (!gate(bit)) return;                                                                 \
        va_list args;                                                                           \
        va_start(args, format);                                                                 \
        logFormatV(limiter, level, format, args);                                               \
        va_end(args);                                                                           \
    }

QZ_LOG_ARG_WRITER(errorArg, ENABLE_ERROR, LEVEL_ERROR)
QZ_LOG_ARG_WRITER(warnArg, ENABLE_WARN, LEVEL_WARN)
QZ_LOG_ARG_WRITER(debugArg, ENABLE_DEBUG, LEVEL_DEBUG)
QZ_LOG_ARG_WRITER(verboseArg, ENABLE_VERBOSE, LEVEL_VERBOSE)
#undef QZ_LOG_ARG_WRITER

#define QZ_LOG_BINARY_WRITER(method, bit, level)                                                \
    void Context::method(const google::protobuf::MessageLite& message) const {                  \
        if (gate(bit)) logBinary(level, message);                                               \
    }

QZ_LOG_BINARY_WRITER(errorBinary, ENABLE_ERROR, LEVEL_ERROR)
QZ_LOG_BINARY_WRITER(warnBinary, ENABLE_WARN, LEVEL_WARN)
QZ_LOG_BINARY_WRITER(debugBinary, ENABLE_DEBUG, LEVEL_DEBUG)
QZ_LOG_BINARY_WRITER(verboseBinary, ENABLE_VERBOSE, LEVEL_VERBOSE)
#undef QZ_LOG_BINARY_WRITER

#define QZ_LOG_OSTREAM_WRITER(method, bit, level)                                               \
    void Context::method(std::ostream& stream) const {                                          \
        if (!gate(bit)) return;                                                                 \
        try {                                                                                   \
            if (auto* collected = dynamic_cast<std::ostringstream*>(&stream)) {                 \
                const std::string text = collected->str();                                      \
                logText(text.c_str(), nullptr, level);                                          \
            }                                                                                   \
        } catch (...) {                                                                         \
        }                                                                                       \
    }

QZ_LOG_OSTREAM_WRITER(errorOstream, ENABLE_ERROR, LEVEL_ERROR)
QZ_LOG_OSTREAM_WRITER(warnOstream, ENABLE_WARN, LEVEL_WARN)
QZ_LOG_OSTREAM_WRITER(debugOstream, ENABLE_DEBUG, LEVEL_DEBUG)
QZ_LOG_OSTREAM_WRITER(verboseOstream, ENABLE_VERBOSE, LEVEL_VERBOSE)
#undef QZ_LOG_OSTREAM_WRITER

void Context::logFormatV(Limiter* limiter, int level, const char* format, va_list args) const {
    // Logging must neither fail nor throw in the caller: after shutdown, without a cache or
    // without a registry the line is silently dropped. The nesting object spans the whole registry
    // call and is released even when that throws. logText() and logBinary() follow the same steps.
    if (shutDown()) return;
    try {
        WriterCache* cache = writerCache();
        if (cache == nullptr || !cache->m_Registry) return;
        WriterCache::Nesting nesting(*cache);
        cache->m_Registry->logFormatV(&implementation(), limiter, level, format, args);
    } catch (...) {
        // Nothing reaches a logging caller.
    }
}

// The stream writers come here and not to logFormatV(), so that a percent sign in the collected
// text is not taken for a conversion.
void Context::logText(const char* text, Limiter* limiter, int level) const {
    if (shutDown()) return;
    try {
        WriterCache* cache = writerCache();
        if (cache == nullptr || !cache->m_Registry) return;
        WriterCache::Nesting nesting(*cache);
        cache->m_Registry->logText(&implementation(), text, limiter, level);
    } catch (...) {
    }
}

void Context::logBinary(int level, const google::protobuf::MessageLite& message) const {
    if (shutDown()) return;
    try {
        WriterCache* cache = writerCache();
        if (cache == nullptr || !cache->m_Registry) return;
        WriterCache::Nesting nesting(*cache);
        cache->m_Registry->logBinary(&implementation(), level, message);
    } catch (...) {
    }
}

void Context::setEnableMask(unsigned mask) {
    if (shutDown()) return;
    implementation().setEnableMask(mask);
}

std::string Context::getName() const { return implementation().getName(); }

std::shared_ptr<Anchor> Context::getAnchor() const { return implementation().anchor(); }

void Context::setLogContainerMaxSize(unsigned size) {
    if (shutDown()) return;
    // Created on the first call and never deleted, so it can still be used while static objects
    // are being destroyed at exit.
    static ContextStandard* context = new ContextStandard(typeid(Context), nullptr, 3343);
    context->debug("setLogContainerMaxSize(%u)", size);
    g_ContainerMaxSize.store(uint16_t(size), std::memory_order_release);
}

unsigned Context::getLogContainerMaxSize() {
    return g_ContainerMaxSize.load(std::memory_order_acquire);
}

// Counts tenths of a millisecond on the monotonic clock, so changes of the wall clock do not move
// it. 12 s and 345678901 ns give 12345678901 / 100000 = 123456.
uint64_t Context::getTimestamp() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec)) / 100000u;
}

// Swaps the registry, bumps the generation and resets the writer cache under one lock, so that
// nobody who holds the mutex sees only part of the change. A null registry is allowed and makes
// writers drop their lines.
void Context::setContextLogging(const std::shared_ptr<IContextLogging>& registry) {
    if (shutDown()) return;
    std::shared_ptr<IContextLogging> previous;
    {
        Lock lock(logMutex());
        previous.swap(globals().m_Registry);
        globals().m_Registry = registry;
        bumpGeneration();
        resetWriterCache();
    }
    // The old registry is released only after the lock is gone, because its destructor may run
    // here and should not do so under the log mutex.
    previous.reset();
}

// The reference is copied under the lock, so the caller's registry stays alive even if another
// thread replaces it right afterwards.
std::shared_ptr<IContextLogging> Context::getContextLogging() {
    if (shutDown()) return nullptr;
    Lock lock(logMutex());
    return globals().m_Registry;
}

// Replaces all pattern masks with those of the text, one "pattern = hexmask" per line. An empty
// text therefore clears them and still gives true; false means shutdown or no registry.
bool Context::loadContextMasks(const std::string& text) {
    if (shutDown()) return false;
    // getContextLogging() locks the log mutex itself, so it is called before this function takes
    // it.
    std::shared_ptr<IContextLogging> registry = getContextLogging();
    if (!registry) return false;
    Lock lock(logMutex());
    registry->clearPatternMasks();
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> pieces;
        qz::base::strings::split(line, "=", pieces, true, " \t");
        // Empty pieces are removed first, so a blank line, "name=" and "=1F" all end up with fewer
        // than two pieces and are skipped. Pieces after the second are ignored.
        pieces.erase(std::remove(pieces.begin(), pieces.end(), std::string()), pieces.end());
        if (pieces.size() < 2) continue;
        registry->setPatternMask(pieces[0], parseHexMask(pieces[1]));
    }
    // Applied once at the end, after all patterns are known, and still under the lock taken before
    // the old ones were cleared.
    registry->applyPatternMasks();
    return true;
}

// Copies the masks under the lock and prints afterwards, so a slow stream does not hold up
// logging. The output has the same "pattern = 0x..." form that loadContextMasks() reads.
void Context::dumpContextMasks(std::ostream& out) {
    std::shared_ptr<IContextLogging> registry = getContextLogging();
    if (!registry) return;
    IContextLogging::PatternMasks masks;
    {
        Lock lock(logMutex());
        registry->getPatternMasks(masks);
    }
    for (const auto& entry : masks) {
        // Only the low 16 bits are shown: 0x10D0F is printed as 0xd0f. The stream is set back to
        // decimal for whoever writes to it next.
        out << entry.first << " = 0x" << std::hex << (entry.second & 0xFFFF) << std::dec << '\n';
    }
}

void Context::dumpContextHashes(std::ostream& out) {
    std::shared_ptr<IContextLogging> registry = getContextLogging();
    if (!registry) return;
    Lock lock(logMutex());
    // Unlike the masks, the hashes are printed with the lock still held. The index column starts
    // at 1.
    IContextLogging::Hashes hashes;
    registry->getHashes(hashes);
    out << "index\tname\thash\n";
    size_t index = 1;
    for (const auto& entry : hashes) {
        out << index++ << '\t' << entry.first << '\t' << entry.second << '\n';
    }
}

// Prints one row for each context name, sorted by name through the map, however many instances
// share that name.
void Context::dumpContexts(std::ostream& out) {
    std::shared_ptr<IContextLogging> registry = getContextLogging();
    if (!registry) return;
    struct Row {
        size_t m_Instances = 0;
        std::string m_Id;
        uint32_t m_Flags = 0;
        std::string m_ByPattern;
    };
    std::map<std::string, Row> rows;
    {
        Lock lock(logMutex());
        // These are bare pointers into the registry, so they are used only while the lock is held.
        // What the table needs is copied into the rows.
        std::vector<ContextImplementation*> contexts;
        registry->getContexts(contexts);
        for (ContextImplementation* context : contexts) {
            Row& row = rows[context->getName()];
            // The first instance of a name finds 0 and fills the row; later ones only raise the
            // count. Three contexts of one name give one row with 3 instances and the flags of the
            // first.
            if (row.m_Instances++ == 0) {
                row.m_Id = context->anchor()->id();
                row.m_Flags = context->flags();
                row.m_ByPattern = context->byPattern();
            }
        }
    }
    out << "index\tinstances\tname\thash\tenable\tby\n";
    size_t index = 1;
    for (const auto& entry : rows) {
        out << index++ << '\t' << entry.second.m_Instances << '\t' << entry.first << '\t'
            << entry.second.m_Id << "\t0x" << std::hex << (entry.second.m_Flags & 0xFFFF)
            << std::dec << "\t\"" << entry.second.m_ByPattern << "\"\n";
    }
}

}  // namespace log
}  // namespace base
}  // namespace qz
