#pragma once

// KPI monitors measure durations and rates of one named activity and report them as
// NPerfLog.PerfLog records through a log context whose name ends in "::KPI"; with the
// monitor's trace context at DEBUG they also print one text line per event. Events are
// collected and reported in batches: at most every report interval or every 100 items, and
// when the monitor goes away.

#include "basics/NoCopy.h"
#include "log/Context.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace NPerfLog {
class Item;
class PerfLog;
}  // namespace NPerfLog

namespace qz {
namespace base {
namespace log {

class KPIMonitorApi {
public:
    virtual ~KPIMonitorApi();
    virtual void info(const char* text) = 0;
    virtual void start(const char* text) = 0;
    virtual void lap(const char* text) = 0;
    virtual void stop(const char* text) = 0;
    virtual bool isStarted() const = 0;
    // window: weight of the moving mean; intervalMs: time between Frequency items; a null text
    // keeps the previous one.
    virtual void startRate(uint32_t window, uint32_t intervalMs, const char* text) = 0;
    virtual void rateTick() = 0;
    virtual void stopRate() = 0;
    virtual bool isRateOn() const = 0;
    virtual void report() = 0;
};

class KPIMonitor : public KPIMonitorApi, private basics::NoCopy {
public:
    // The owner context receives records and lines and is not owned; a sink, when given,
    // receives a copy of every End and Frequency item.
    KPIMonitor(const Context& ownerContext, const std::string& name, uint32_t reportIntervalMs,
               NPerfLog::Item* sink = nullptr);
    ~KPIMonitor() override;

    void info(const char* text) override;
    void start(const char* text) override;
    void lap(const char* text) override;
    void stop(const char* text) override;
    bool isStarted() const override;
    // The rate operations take no lock: one thread drives a monitor's rate measurement.
    void startRate(uint32_t window, uint32_t intervalMs, const char* text) override;
    void rateTick() override;
    void stopRate() override;
    bool isRateOn() const override;
    void report() override;

    const std::string& name() const { return m_Name; }
    uint32_t nameId() const { return m_NameId; }
    double meanFrequency() const { return m_MeanFrequency; }
    // Items collected since the last report.
    int pendingItems() const;

    // Monotonic time in microseconds.
    static uint64_t nowUs();

private:
    NPerfLog::Item* addItem(int type, const char* text, uint64_t startTime);
    void reportIfDue();
    void reportLocked();
    void emitFrequency();

    std::string m_Name;
    uint32_t m_NameId;
    const Context* m_OwnerContext;
    ContextStandard m_OwnContext;
    Context m_TraceContext;
    NPerfLog::Item* m_Sink;
    mutable std::recursive_mutex m_Mutex;
    bool m_Running = false;
    uint64_t m_FirstItemTime = 0;
    uint64_t m_StartTime = 0;
    uint32_t m_ReportInterval;
    bool m_RateOn = false;
    double m_MeanFrequency = 0;
    uint32_t m_RateWindow = 0;
    uint32_t m_RateSamples = 0;
    uint32_t m_RateInterval = 0;
    std::string m_RateText;
    uint64_t m_LastTickTime = 0;
    uint64_t m_LastRateReportTime = 0;
    std::shared_ptr<NPerfLog::PerfLog> m_Record;
};

class KPIMonitorCollectionAPI {
public:
    virtual KPIMonitorApi& get(const std::string& name) = 0;
    virtual ~KPIMonitorCollectionAPI();
};

// Monitors by name, created on first use with this collection's "...::KPI" context as owner
// and a report interval of 1000 ms.
class KPIMonitors : public KPIMonitorCollectionAPI {
public:
    KPIMonitors();
    ~KPIMonitors() override;
    KPIMonitors(const KPIMonitors&) = delete;
    KPIMonitors& operator=(const KPIMonitors&) = delete;

    KPIMonitorApi& get(const std::string& name) override;

private:
    ContextStandard m_Context;
    std::mutex m_Mutex;
    std::map<std::string, std::unique_ptr<KPIMonitor>> m_Monitors;
};

}  // namespace log
}  // namespace base
}  // namespace qz
