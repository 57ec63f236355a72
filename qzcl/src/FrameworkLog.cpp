#include "FrameworkLog.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace qz {
namespace core {
namespace log {

namespace {

std::mutex& sinkMutex() {
    static std::mutex* mutex = new std::mutex;  // outlives static destruction
    return *mutex;
}

Sink& sinkSlot() {
    static Sink* sink = new Sink;
    return *sink;
}

const char* levelName(int level) {
    switch (level) {
    case LEVEL_FATAL: return "FATAL";
    case LEVEL_ERROR: return "ERROR";
    case LEVEL_WARN: return "WARN";
    case LEVEL_DEBUG: return "DEBUG";
    case LEVEL_VERBOSE: return "VERBOSE";
    default: return "?";
    }
}

void write(const std::string& context, int level, const std::string& text) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    if (sinkSlot()) {
        sinkSlot()(context, level, text);
    } else if (level <= LEVEL_WARN) {
        std::fprintf(stderr, "%s %s %s\n", levelName(level), context.c_str(), text.c_str());
    }
}

// Keeps only what lies outside "<...>" and drops "(...)::" groups, as the framework's type names
// do: "ns::T<int, X<y>>" becomes "ns::T<>".
std::string simplify(const std::string& name) {
    std::string out;
    int angle = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '<') {
            if (angle++ == 0) out += '<';
        } else if (c == '>') {
            if (angle > 0 && --angle == 0) out += '>';
        } else if (angle == 0) {
            if (c == '(') {
                size_t depth = 0, j = i;
                for (; j < name.size(); ++j) {
                    if (name[j] == '(') ++depth;
                    else if (name[j] == ')' && --depth == 0) break;
                }
                if (j + 2 < name.size() && name.compare(j + 1, 2, "::") == 0) {
                    i = j + 2;
                    continue;
                }
            }
            out += c;
        }
    }
    return out;
}

}  // namespace

Context::Context(const std::type_info& type, const char* suffix, unsigned mask)
    : m_Name(demangleTypeName(type)), m_Mask(mask) {
    if (suffix) {
        m_Name += "::";
        m_Name += suffix;
    }
}

Context::Context(const char* name, unsigned mask) : m_Name(name ? name : ""), m_Mask(mask) {}

#define QZCL_WRITER(method, gate, level)                \
    void Context::method(const char* format, ...) const { \
        if (!gate()) return;                            \
        va_list args;                                   \
        va_start(args, format);                         \
        logFormatV(level, format, args);                \
        va_end(args);                                   \
    }

QZCL_WRITER(fatal, isFatalEnabled, LEVEL_FATAL)
QZCL_WRITER(error, isErrorEnabled, LEVEL_ERROR)
QZCL_WRITER(warn, isWarnEnabled, LEVEL_WARN)
QZCL_WRITER(debug, isDebugEnabled, LEVEL_DEBUG)
QZCL_WRITER(verbose, isVerboseEnabled, LEVEL_VERBOSE)

#undef QZCL_WRITER

void Context::logFormatV(int level, const char* format, va_list args) const {
    char buffer[1024 + 100];
    const int n = std::vsnprintf(buffer, 1024, format, args);
    if (n <= 0) return;
    if (n >= 1024) std::snprintf(buffer + 1023, 100, "...size error:%d", n);
    write(m_Name, level, buffer);
}

void Context::logText(int level, const std::string& text) const { write(m_Name, level, text); }

int assertionFailed(const char* file, int line, const char* expression, const char* message) {
    static Context context("qz::base::log::ASSERTION");
    context.fatal("ASSERTION FAILED in %s(%d) expression: %s %s", file ? file : "", line,
                  expression ? expression : "", message ? message : "");
    return 0;
}

std::string demangleTypeName(const std::type_info& type) {
    const char* raw = type.name();
    if (*raw == '*') ++raw;
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(raw, nullptr, nullptr, &status),
                                                std::free);
    if (status != 0 || !text) return raw;
    std::string name = text.get();
    if (name.find_first_of("<(") != std::string::npos) name = simplify(name);
    while (!name.empty() && name.back() == '*') name.pop_back();
    std::string out;
    for (char c : name)
        if (c != ' ') out += c;
    return out;
}

void setSink(Sink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    sinkSlot() = std::move(sink);
}

}  // namespace log
}  // namespace core
}  // namespace qz
