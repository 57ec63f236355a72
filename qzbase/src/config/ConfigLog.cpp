/*
 * Sends log lines and load timings both to the framework and to observers that tests can install.
 * A LogContext checks its level and passes the arguments to write, which serves the observer first
 * and the framework context second; KpiMonitor keeps the same order for start and stop. The
 * observers sit in one process-wide object behind a mutex, held while a callback is copied or
 * replaced but not while one runs.
 */
#include "ConfigLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace qz {
namespace base {
namespace config {
namespace detail {

namespace {

struct Observers {
    std::mutex mutex;
    LogObserver log;
    KpiObserver kpi;
};

Observers& observers() {
    static Observers instance;
    return instance;
}

}  // namespace

LogContext::LogContext(const char* name, unsigned mask, const char* suffix)
    : m_Context(name, mask, suffix) {}

void LogContext::write(int level, const char* format, va_list args) const {
    LogObserver observer;
    {
        // The callback is copied here and called without the lock, so it may log or replace an
        // observer itself without deadlocking on this mutex.
        std::lock_guard<std::mutex> lock(observers().mutex);
        observer = observers().log;
    }
    if (observer) {
        // Each vsnprintf call uses up its va_list, so both passes work on copies and args stays
        // whole for logFormatV. The first pass only measures: "%d" with 42 gives 2, the buffer
        // gets 3 bytes to hold the terminator, and the resize cuts it back to 2.
        va_list copy;
        va_copy(copy, args);
        const int length = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        if (length > 0) {
            std::string text(static_cast<std::size_t>(length) + 1, '\0');
            va_copy(copy, args);
            std::vsnprintf(&text[0], text.size(), format, copy);
            va_end(copy);
            text.resize(static_cast<std::size_t>(length));
            observer(getName(), level, text);
        }
    }
    m_Context.logFormatV(nullptr, level, format, args);
}

void LogContext::debug(const char* format, ...) const {
    // A disabled level returns before any formatting, so the observer gets nothing either.
    if (!isDebugEnabled()) {
        return;
    }
    va_list args;
    va_start(args, format);
    write(LOG_DEBUG, format, args);
    va_end(args);
}

void LogContext::warn(const char* format, ...) const {
    if (!isWarnEnabled()) {
        return;
    }
    va_list args;
    va_start(args, format);
    write(LOG_WARN, format, args);
    va_end(args);
}

void LogContext::error(const char* format, ...) const {
    if (!isErrorEnabled()) {
        return;
    }
    va_list args;
    va_start(args, format);
    write(LOG_ERROR, format, args);
    va_end(args);
}

const LogContext& configurationLog() {
    static const LogContext context("qz::base::config::Configuration", 3343);
    return context;
}

const LogContext& sectionLog() {
    static const LogContext context("qz::base::config::Section", 3343);
    return context;
}

const LogContext& loaderKpiLog() {
    static const LogContext context("qz::base::config::ConfigurationImpl::Loader", 3343, "KPI");
    return context;
}

KpiMonitor::KpiMonitor(const LogContext& owner, const char* name, unsigned reportIntervalMs)
    : m_Monitor(owner.context(), name, reportIntervalMs) {}

namespace {
void notifyKpi(const std::string& monitor, const char* event, const std::string& text) {
    KpiObserver observer;
    {
        std::lock_guard<std::mutex> lock(observers().mutex);
        observer = observers().kpi;
    }
    if (observer) {
        observer(monitor, event, text);
    }
}
}  // namespace

void KpiMonitor::start(const std::string& text) {
    notifyKpi(m_Monitor.name(), "start", text);
    m_Monitor.start(text.c_str());
}

void KpiMonitor::stop(const std::string& text) {
    notifyKpi(m_Monitor.name(), "stop", text);
    m_Monitor.stop(text.c_str());
}

void KpiMonitor::report() { m_Monitor.report(); }

// An empty function switches the observer off. A thread that has already copied the old one may
// still call it after this returns.
void setLogObserver(LogObserver observer) {
    std::lock_guard<std::mutex> lock(observers().mutex);
    observers().log = std::move(observer);
}

void setKpiObserver(KpiObserver observer) {
    std::lock_guard<std::mutex> lock(observers().mutex);
    observers().kpi = std::move(observer);
}

}  // namespace detail
}  // namespace config
}  // namespace base
}  // namespace qz
