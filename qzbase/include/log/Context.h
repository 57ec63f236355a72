#pragma once

// Log contexts: the named sources of log lines that every class of the system owns. A caller
// tests a gate (isDebugEnabled, ...) or calls a level writer (debug, error, ...) directly; a
// writer whose gate is false returns before any formatting and without taking a lock.
//
// This header is included by every file of the system, so it stays light: protobuf and
// boost.format appear only as forward declarations or template parameters.

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

namespace google {
namespace protobuf {
class MessageLite;
}  // namespace protobuf
}  // namespace google

#define QZ_LOG_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

namespace qz {
namespace base {
namespace log {

class Limiter;
class IContextLogging;
class ContextImplementation;

// DLT log levels, as passed to the message loggers and written into DLT frames.
enum : int {
    LEVEL_NONE = -1,
    LEVEL_FATAL = 1,
    LEVEL_ERROR = 2,
    LEVEL_WARN = 3,
    LEVEL_INFO = 4,
    LEVEL_DEBUG = 5,
    LEVEL_VERBOSE = 6,
};

// Bits of a context's flags word. The low 28 bits are the enable mask, the top four the state.
enum : uint32_t {
    ENABLE_DEBUG = 0x1,
    ENABLE_WARN = 0x2,
    ENABLE_ERROR = 0x4,
    ENABLE_FATAL = 0x8,
    ENABLE_VERBOSE = 0x10,
    ENABLE_ECHO = 0x100,
    ENABLE_ANNOUNCE = 0x400,
    ENABLE_MASK_BITS = 0x0fffffff,
    STATE_SWITCHED_OFF = 0x20000000,
    STATE_INITIALIZING = 0x40000000,
    STATE_INITIALIZED = 0x80000000,
    STATE_BITS = 0xf0000000,
};

// The enable mask almost every context uses: DEBUG, WARN, ERROR, FATAL, echo and announce.
constexpr unsigned DEFAULT_MASK = 3343;

// "FATAL", "ERROR", ... for the DLT levels, "NONE" for -1 and "?" for anything else.
const char* levelName(int level);

// The shared name record of a context. It travels with every line to the message loggers; a
// message logger may attach its own per-context object as the back-end handle.
class Anchor {
public:
    Anchor(std::string name, std::string id);
    Anchor(const Anchor& other);
    Anchor& operator=(const Anchor&) = delete;

    // Full context name, fixed at construction.
    const std::string& name() const { return m_Name; }

    // Four-character context id; until registration the first characters of the base name.
    std::string id() const;
    void setId(const std::string& id);

    // Back-end handle. handlePointer() is a cheap read for the hot path; the object it points
    // to stays alive as long as the anchor, even when the handle is replaced later.
    std::shared_ptr<void> handle() const;
    void* handlePointer() const;
    void setHandle(std::shared_ptr<void> handle);

private:
    const std::string m_Name;
    mutable std::mutex m_Mutex;
    std::string m_Id;
    std::shared_ptr<void> m_Handle;
    std::vector<std::shared_ptr<void>> m_Retired;
    std::atomic<void*> m_HandlePointer{nullptr};
};

// The interface through which other libraries of the process log when they hold only the
// implementation of a context. The bit values are enable-mask bits, mapped to levels.
class IContext {
public:
    virtual ~IContext();

    virtual void log(unsigned bit, const char* format, ...) QZ_LOG_PRINTF(3, 4) = 0;
    virtual void logV(unsigned bit, const char* format, va_list args) = 0;
    virtual void logMessage(unsigned bit, const google::protobuf::MessageLite& message) = 0;

    // Context factories: a new implementation named from the type or the name, plus "::" and
    // the suffix when the suffix is not null.
    static std::shared_ptr<IContext> create(const std::type_info& type, const char* suffix,
                                            unsigned mask);
    static std::shared_ptr<IContext> create(const char* name, const char* suffix, unsigned mask);
    // The same on the heap, for callers that keep a plain pointer; destroyHandle accepts null.
    static std::shared_ptr<IContext>* createHandle(const std::type_info& type, const char* suffix,
                                                   unsigned mask);
    static std::shared_ptr<IContext>* createHandle(const char* name, const char* suffix,
                                                   unsigned mask);
    static void destroyHandle(std::shared_ptr<IContext>* handle);
};

// A cheap handle on a shared context implementation. Copies share the implementation. Every
// operation is safe on any thread, never throws, and does nothing once logging has shut down at
// process exit.
class Context {
public:
    // Named name, followed by "::" and suffix when suffix is not null.
    explicit Context(const char* name, unsigned mask = DEFAULT_MASK, const char* suffix = nullptr);
    // Named after the demangled type, followed by "::" and suffix when suffix is not null.
    explicit Context(const std::type_info& type, const char* suffix = nullptr,
                     unsigned mask = DEFAULT_MASK);
    // Named after the demangled type, "::", and prefix and suffix joined by "::".
    Context(const std::type_info& type, const char* prefix, unsigned mask, const char* suffix);
    virtual ~Context();
    Context(const Context&) = default;
    Context& operator=(const Context&) = default;

    // Gates. All but isActive register the context on first use; all are false while the context
    // is switched off.
    bool isEnabled(unsigned mask) const { return gate(mask); }
    bool isFatalEnabled() const { return gate(ENABLE_FATAL); }
    bool isErrorEnabled() const { return gate(ENABLE_ERROR); }
    bool isWarnEnabled() const { return gate(ENABLE_WARN); }
    bool isDebugEnabled() const { return gate(ENABLE_DEBUG); }
    bool isVerboseEnabled() const { return gate(ENABLE_VERBOSE); }
    bool isEchoEnabled() const { return gate(ENABLE_ECHO); }
    bool isAnnounceEnabled() const { return gate(ENABLE_ANNOUNCE); }
    bool isActive() const {
        return !(m_Flags->load(std::memory_order_acquire) & STATE_SWITCHED_OFF);
    }

    // Level writers: printf-style, cut at 1023 characters.
    void fatal(const char* format, ...) const QZ_LOG_PRINTF(2, 3);
    void error(const char* format, ...) const QZ_LOG_PRINTF(2, 3);
    void warn(const char* format, ...) const QZ_LOG_PRINTF(2, 3);
    void debug(const char* format, ...) const QZ_LOG_PRINTF(2, 3);
    void verbose(const char* format, ...) const QZ_LOG_PRINTF(2, 3);

    // The same through a limiter (may be null) that can drop the line.
    void errorArg(Limiter* limiter, const char* format, ...) const QZ_LOG_PRINTF(3, 4);
    void warnArg(Limiter* limiter, const char* format, ...) const QZ_LOG_PRINTF(3, 4);
    void debugArg(Limiter* limiter, const char* format, ...) const QZ_LOG_PRINTF(3, 4);
    void verboseArg(Limiter* limiter, const char* format, ...) const QZ_LOG_PRINTF(3, 4);

    // Protobuf log messages.
    void errorBinary(const google::protobuf::MessageLite& message) const;
    void warnBinary(const google::protobuf::MessageLite& message) const;
    void debugBinary(const google::protobuf::MessageLite& message) const;
    void verboseBinary(const google::protobuf::MessageLite& message) const;

    // The collected text of a std::ostringstream; any other stream writes nothing.
    void errorOstream(std::ostream& stream) const;
    void warnOstream(std::ostream& stream) const;
    void debugOstream(std::ostream& stream) const;
    void verboseOstream(std::ostream& stream) const;

    // The text of a boost::format object (anything with str()); formatting errors drop the line.
    template <class Format> void errorFormat(const Format& format) const {
        if (isErrorEnabled()) writeFormatted(LEVEL_ERROR, format);
    }
    template <class Format> void warnFormat(const Format& format) const {
        if (isWarnEnabled()) writeFormatted(LEVEL_WARN, format);
    }
    template <class Format> void debugFormat(const Format& format) const {
        if (isDebugEnabled()) writeFormatted(LEVEL_DEBUG, format);
    }
    template <class Format> void verboseFormat(const Format& format) const {
        if (isVerboseEnabled()) writeFormatted(LEVEL_VERBOSE, format);
    }

    // Untyped entries without a gate.
    void logFormatV(Limiter* limiter, int level, const char* format, va_list args) const;
    void logText(const char* text, Limiter* limiter, int level) const;
    void logBinary(int level, const google::protobuf::MessageLite& message) const;

    // Replaces the enable mask and keeps the state bits; does not re-announce the context.
    void setEnableMask(unsigned mask);
    std::string getName() const;
    std::shared_ptr<Anchor> getAnchor() const;
    ContextImplementation& implementation() const;

    // Largest text or serialised message that streams and queues accept (initially 1024).
    static void setLogContainerMaxSize(unsigned size);
    static unsigned getLogContainerMaxSize();
    // Monotonic clock in units of 0.1 ms.
    static uint64_t getTimestamp();

    // Registry sharing between libraries of one process: a non-empty registry replaces the
    // current one, an empty pointer empties the slot.
    static void setContextLogging(const std::shared_ptr<IContextLogging>& registry);
    static std::shared_ptr<IContextLogging> getContextLogging();

    // Diagnostics. loadContextMasks replaces the pattern masks with "pattern = hexmask" lines.
    static bool loadContextMasks(const std::string& text);
    static void dumpContextMasks(std::ostream& out);
    static void dumpContextHashes(std::ostream& out);
    static void dumpContexts(std::ostream& out);

protected:
    std::shared_ptr<IContext> m_Context;

private:
    // The gate reads the implementation's flags word directly: no call, no lock.
    bool gate(uint32_t mask) const {
        uint32_t flags = m_Flags->load(std::memory_order_acquire);
        if (__builtin_expect((flags & (STATE_INITIALIZING | STATE_INITIALIZED)) == 0, 0)) {
            flags = initializeFlags();
        }
        return !(flags & STATE_SWITCHED_OFF) && (flags & mask) != 0;
    }
    uint32_t initializeFlags() const;
    void bindFlags();

    const std::atomic<uint32_t>* m_Flags = nullptr;

    template <class Format> void writeFormatted(int level, const Format& format) const {
        try {
            const std::string text = format.str();
            logText(text.c_str(), nullptr, level);
        } catch (...) {
            // A format with missing or surplus arguments drops the line.
        }
    }
};

// The plain context.
class ContextStandard : public Context {
public:
    using Context::Context;
};

// The context kind of the registry's own error context and of the HTTPS client.
class ContextExtended : public Context {
public:
    using Context::Context;
};

}  // namespace log
}  // namespace base
}  // namespace qz
