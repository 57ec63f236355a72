#pragma once

// Every log line and load timing of the configuration library goes through this header: the
// lines go to the framework's log contexts, the load timings to the framework's KPI monitors;
// the tests observe both here.

#include "log/Context.h"
#include "log/KPIMonitor.h"

#include <cstdarg>
#include <functional>
#include <string>

namespace qz {
namespace base {
namespace config {
namespace detail {

enum LogLevel {
    LOG_FATAL = log::LEVEL_FATAL,
    LOG_ERROR = log::LEVEL_ERROR,
    LOG_WARN = log::LEVEL_WARN,
    LOG_DEBUG = log::LEVEL_DEBUG,
    LOG_VERBOSE = log::LEVEL_VERBOSE,
};

// A log context of this library; the writers also feed the test observer.
class LogContext {
public:
    explicit LogContext(const char* name, unsigned mask = log::DEFAULT_MASK,
                        const char* suffix = nullptr);

    bool isDebugEnabled() const { return m_Context.isDebugEnabled(); }
    bool isWarnEnabled() const { return m_Context.isWarnEnabled(); }
    bool isErrorEnabled() const { return m_Context.isErrorEnabled(); }

    void debug(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    void warn(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    void error(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    std::string getName() const { return m_Context.getName(); }
    const log::Context& context() const { return m_Context; }

private:
    void write(int level, const char* format, va_list args) const;

    log::ContextStandard m_Context;
};

// "qz::base::config::Configuration": the store, the loader and the front end.
const LogContext& configurationLog();
// "qz::base::config::Section": section dumps and set messages.
const LogContext& sectionLog();

// Times one activity (a file load) with a KPI monitor that reports through the owner context.
class KpiMonitor {
public:
    KpiMonitor(const LogContext& owner, const char* name, unsigned reportIntervalMs);
    void start(const std::string& text);
    void stop(const std::string& text);
    void report();

private:
    log::KPIMonitor m_Monitor;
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
