#pragma once

// The one place through which the framework core writes log lines, raises non-fatal assertions
// and names types. Every source of qzcl logs through this header, so that moving to another log
// back end is a change of this header and its source only.

#include <cstdarg>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#define QZCL_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

namespace qz {
namespace base {
namespace log {
class ContextStandard;
}
}  // namespace base

namespace core {
namespace log {

enum : int { LEVEL_FATAL = 1, LEVEL_ERROR = 2, LEVEL_WARN = 3, LEVEL_DEBUG = 5, LEVEL_VERBOSE = 6 };

enum : unsigned {
    ENABLE_DEBUG = 0x1,
    ENABLE_WARN = 0x2,
    ENABLE_ERROR = 0x4,
    ENABLE_FATAL = 0x8,
    ENABLE_VERBOSE = 0x10,
};

constexpr unsigned DEFAULT_MASK = 3343;

// A named source of log lines with an enable mask. Gates are cheap; writers test their gate
// before formatting.
class Context {
public:
    // Named after the demangled type, followed by "::" and suffix when suffix is not null.
    explicit Context(const std::type_info& type, const char* suffix = nullptr,
                     unsigned mask = DEFAULT_MASK);
    explicit Context(const char* name, unsigned mask = DEFAULT_MASK);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    const std::string& getName() const { return m_Name; }
    void setEnableMask(unsigned mask);

    bool isFatalEnabled() const;
    bool isErrorEnabled() const;
    bool isWarnEnabled() const;
    bool isDebugEnabled() const;
    bool isVerboseEnabled() const;

    void fatal(const char* format, ...) const QZCL_PRINTF(2, 3);
    void error(const char* format, ...) const QZCL_PRINTF(2, 3);
    void warn(const char* format, ...) const QZCL_PRINTF(2, 3);
    void debug(const char* format, ...) const QZCL_PRINTF(2, 3);
    void verbose(const char* format, ...) const QZCL_PRINTF(2, 3);

    // A finished text, without a gate.
    void logText(int level, const std::string& text) const;

private:
    void logFormatV(int level, const char* format, va_list args) const;

    std::unique_ptr<qz::base::log::ContextStandard> m_Context;
    std::string m_Name;
};

// Non-fatal assertion report: "ASSERTION FAILED in %s(%d) expression: %s %s"; the caller goes on.
int assertionFailed(const char* file, int line, const char* expression, const char* message);

// The type name as log contexts and statistics print it.
std::string demangleTypeName(const std::type_info& type);

// Test hook: receives every line written (context name, level, text); an empty function
// restores the default output. Not for production code.
using Sink = std::function<void(const std::string& context, int level, const std::string& text)>;
void setSink(Sink sink);

}  // namespace log
}  // namespace core
}  // namespace qz
