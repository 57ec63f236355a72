/*
 * Passes log lines, assertions and type names from the framework core to the qz::base back end,
 * with a side branch to a sink for tests. Without a sink, format and arguments go straight on;
 * with one, the line is formatted here and given to both. An atomic flag keeps the usual path free
 * of locking, while the sink itself is touched only under the mutex.
 */
#include "FrameworkLog.h"

#include "log/Assertion.h"
#include "log/Context.h"
#include "os/TypeName.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace qz {
namespace core {
namespace log {

namespace {

std::mutex& sinkMutex() {
    static std::mutex* mutex = new std::mutex;  // outlives static destruction
    return *mutex;
}

// Call this only with sinkMutex held. The slot is never deleted either, so lines logged during
// static destruction still find it.
Sink& sinkSlot() {
    static Sink* sink = new Sink;
    return *sink;
}

// Read without the lock, so it may be out of date for a moment. That is why toSink tests the slot
// again once it holds the mutex.
std::atomic<bool> g_SinkSet{false};

// The sink runs with the mutex held and so gets one line at a time. It must not log through a
// Context or call setSink, because the mutex is not recursive.
void toSink(const std::string& context, int level, const std::string& text) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    if (sinkSlot()) sinkSlot()(context, level, text);
}

// A leading '*' is a marker some compilers put before the mangled name and not part of it, so it
// is skipped before demangling.
const char* rawName(const std::type_info& type) {
    const char* raw = type.name();
    return *raw == '*' ? raw + 1 : raw;
}

}  // namespace

Context::Context(const std::type_info& type, const char* suffix, unsigned mask)
    : m_Context(new qz::base::log::ContextStandard(type, suffix, mask)),
      m_Name(m_Context->getName()) {}

Context::Context(const char* name, unsigned mask)
    : m_Context(new qz::base::log::ContextStandard(name ? name : "", mask)),
      m_Name(m_Context->getName()) {}

// Defined here because the header only declares ContextStandard, and unique_ptr needs the complete
// type to delete it.
Context::~Context() = default;

void Context::setEnableMask(unsigned mask) { m_Context->setEnableMask(mask); }
bool Context::isFatalEnabled() const { return m_Context->isFatalEnabled(); }
bool Context::isErrorEnabled() const { return m_Context->isErrorEnabled(); }
bool Context::isWarnEnabled() const { return m_Context->isWarnEnabled(); }
bool Context::isDebugEnabled() const { return m_Context->isDebugEnabled(); }
bool Context::isVerboseEnabled() const { return m_Context->isVerboseEnabled(); }

#define QZCL_WRITER(method, gate, level)                  \
    void Context::method(const char* format, ...) const { \
        if (!gate()) return;                              \
        va_list args;                                     \
        va_start(args, format);                           \
        logFormatV(level, format, args);                  \
        va_end(args);                                     \
    }

QZCL_WRITER(fatal, isFatalEnabled, LEVEL_FATAL)
QZCL_WRITER(error, isErrorEnabled, LEVEL_ERROR)
QZCL_WRITER(warn, isWarnEnabled, LEVEL_WARN)
QZCL_WRITER(debug, isDebugEnabled, LEVEL_DEBUG)
QZCL_WRITER(verbose, isVerboseEnabled, LEVEL_VERBOSE)

#undef QZCL_WRITER

void Context::logFormatV(int level, const char* format, va_list args) const {
    if (!g_SinkSet.load(std::memory_order_relaxed)) {
        m_Context->logFormatV(nullptr, level, format, args);
        return;
    }
    // Formatted here once for both the log and the test hook, with the log's length rule.
    char buffer[1024 + 100];
    // At most 1023 characters are kept. For n = 1500 the note "...size error:1500" is written from
    // index 1023, over the terminator, into the 100 spare bytes. Empty or failed formatting logs
    // nothing.
    const int n = std::vsnprintf(buffer, 1024, format, args);
    if (n <= 0) return;
    if (n >= 1024) std::snprintf(buffer + 1023, 100, "...size error:%d", n);
    m_Context->logText(buffer, nullptr, level);
    toSink(m_Name, level, buffer);
}

void Context::logText(int level, const std::string& text) const {
    m_Context->logText(text.c_str(), nullptr, level);
    if (g_SinkSet.load(std::memory_order_relaxed)) toSink(m_Name, level, text);
}

int assertionFailed(const char* file, int line, const char* expression, const char* message) {
    if (g_SinkSet.load(std::memory_order_relaxed)) {
        char buffer[1024];
        std::snprintf(buffer, sizeof buffer, "ASSERTION FAILED in %s(%d) expression: %s %s",
                      file ? file : "", line, expression ? expression : "", message ? message : "");
        toSink("qz::base::log::ASSERTION", LEVEL_FATAL, buffer);
    }
    return qz::base::log::assertionFailed(file, line, expression, message);
}

std::string demangleTypeName(const std::type_info& type) {
    return qz::base::os::demangleTypeName(rawName(type));
}

void setSink(Sink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    // The flag is taken before the move, since a moved-from function is in an unspecified state.
    g_SinkSet = static_cast<bool>(sink);
    sinkSlot() = std::move(sink);
}

}  // namespace log
}  // namespace core
}  // namespace qz
