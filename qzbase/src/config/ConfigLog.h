#pragma once

// Every log line and load timing of the configuration library goes through this header, so
// that moving to the framework's log contexts and KPI monitors is a change of this one file
// (and ConfigLog.cpp). Until then the lines are written to standard error (debug lines are
// dropped) and the load timing only reaches an observer.

#include <cstdarg>
#include <functional>
#include <string>

namespace qz {
namespace base {
namespace config {
namespace detail {

enum LogLevel { LOG_FATAL = 1, LOG_ERROR = 2, LOG_WARN = 3, LOG_DEBUG = 5, LOG_VERBOSE = 6 };

// A named source of log lines with the framework's enable-mask bits (0x1 DEBUG, 0x2 WARN,
// 0x4 ERROR, 0x8 FATAL, 0x10 VERBOSE).
class LogContext {
public:
    explicit LogContext(const char* name, unsigned mask = 3343, const char* suffix = nullptr);

    bool isDebugEnabled() const { return (m_Mask & 0x1) != 0; }
    bool isWarnEnabled() const { return (m_Mask & 0x2) != 0; }
    bool isErrorEnabled() const { return (m_Mask & 0x4) != 0; }

    void debug(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    void warn(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    void error(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    const std::string& getName() const { return m_Name; }

private:
    void write(int level, const char* format, va_list args) const;

    std::string m_Name;
    unsigned m_Mask;
};

// "qz::base::config::Configuration": the store, the loader and the front end.
const LogContext& configurationLog();
// "qz::base::config::Section": section dumps and set messages.
const LogContext& sectionLog();

// Times one activity (a file load); reports through its owner context.
class KpiMonitor {
public:
    KpiMonitor(const LogContext& owner, const char* name, unsigned reportIntervalMs);
    void start(const std::string& text);
    void stop(const std::string& text);
    void report();

private:
    const LogContext& m_Owner;
    std::string m_Name;
};

// The KPI owner context of the loader ("qz::base::config::ConfigurationImpl::Loader::KPI").
const LogContext& loaderKpiLog();

// Test seams: every line written (whether or not it is printed) and every KPI event.
typedef std::function<void(const std::string& context, int level, const std::string& text)>
    LogObserver;
typedef std::function<void(const std::string& monitor, const std::string& event,
                           const std::string& text)>
    KpiObserver;
void setLogObserver(LogObserver observer);
void setKpiObserver(KpiObserver observer);

}  // namespace detail
}  // namespace config
}  // namespace base
}  // namespace qz
