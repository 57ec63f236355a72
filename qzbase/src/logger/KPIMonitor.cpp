/*
 * Collects timing and frequency items in one PerfLog record and sends it in batches through the
 * owner's context. Public calls add an item under the mutex, then check whether the batch is full
 * or old enough; no timer runs, so a quiet monitor keeps its items until the next call or its
 * destruction. The rate fields are used outside the mutex, so the rate calls of one monitor belong
 * on one thread. KPIMonitors creates and owns one monitor per name.
 */
#include "log/KPIMonitor.h"

#include "log/Assertion.h"

#include "PerfLog.pb.h"
#include "os/Timer.h"
#include "strings/Hash.h"

namespace qz {
namespace base {
namespace log {

namespace {

constexpr const char* SOURCE = "qzbase/src/logger/KPIMonitor";
constexpr int MAX_ITEMS_PER_REPORT = 100;
constexpr unsigned TRACE_MASK = 3336;  // DEBUG off: text lines only on request

const char* typeName(int type) {
    switch (type) {
    case NPerfLog::Info: return "Info";
    case NPerfLog::Start: return "Start";
    case NPerfLog::End: return "End";
    case NPerfLog::Mean: return "Mean";
    case NPerfLog::Frequency: return "Frequency";
    default: return "?";
    }
}

}  // namespace

KPIMonitorApi::~KPIMonitorApi() = default;
KPIMonitorCollectionAPI::~KPIMonitorCollectionAPI() = default;

// One timer tick is 10 us, so 5 ticks become 50.
uint64_t KPIMonitor::nowUs() { return os::Timer::now() * 10; }

// The name hash is cut to 24 bits, so it stays positive as the int32 id of the items. The owner
// context, and the sink unless null, are kept as pointers and must outlive the monitor, whose
// destructor still reports.
KPIMonitor::KPIMonitor(const Context& ownerContext, const std::string& name,
                       uint32_t reportIntervalMs, NPerfLog::Item* sink)
    : m_Name(name),
      m_NameId(strings::hash(name, 0) & 0xFFFFFFu),
      m_OwnerContext(&ownerContext),
      m_OwnContext(typeid(KPIMonitor)),
      m_TraceContext(typeid(KPIMonitor), "Trace", TRACE_MASK),
      m_Sink(sink),
      m_ReportInterval(reportIntervalMs),
      m_Record(std::make_shared<NPerfLog::PerfLog>()) {
    const std::string ownerName = m_OwnerContext->getName();
    if (ownerName.find("::KPI") == std::string::npos) {
        m_OwnContext.error("Missing postfix '::KPI' at context '%s'", ownerName.c_str());
    }
}

KPIMonitor::~KPIMonitor() {
    // Sends the items still pending; an exception must not leave the destructor.
    try {
        report();
    } catch (...) {
    }
}

// The caller must hold m_Mutex. The returned item belongs to m_Record and is gone after the next
// report, so use it before releasing the lock. A startTime of 0 means the item gets no duration.
NPerfLog::Item* KPIMonitor::addItem(int type, const char* text, uint64_t startTime) {
    const uint64_t now = nowUs();
    // The first item of a batch brings the id-to-name entry along and starts the report interval,
    // so each record can be read on its own.
    if (m_Record->lookup_size() == 0) {
        m_FirstItemTime = now;
        NPerfLog::StringLookup* lookup = m_Record->add_lookup();
        lookup->set_id(int32_t(m_NameId));
        lookup->set_name(m_Name);
    }
    NPerfLog::Item* item = m_Record->add_item();
    item->set_type(NPerfLog::ItemType(type));
    item->set_timestamp(now);
    item->set_id(int32_t(m_NameId));
    if (text != nullptr) item->set_text(text);
    if (startTime != 0) item->set_duration(now - startTime);
    return item;
}

void KPIMonitor::info(const char* text) {
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        addItem(NPerfLog::Info, text, 0);
    }
    reportIfDue();
}

void KPIMonitor::start(const char* text) {
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        if (m_Running) {
            m_OwnContext.error("Already started");
            return;
        }
        m_Running = true;
        // Taking the item's own timestamp makes later durations match the record exactly: a start
        // at 1000 us and a stop at 4500 us give 3500.
        m_StartTime = addItem(NPerfLog::Start, text, 0)->timestamp();
    }
    reportIfDue();
}

void KPIMonitor::lap(const char* text) {
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        if (!m_Running) {
            m_OwnContext.error("Not started");
            return;
        }
        // Measured from start(), not from the previous lap: with a start at 1000 us, laps at 3000
        // and 6000 give 2000 and 5000.
        addItem(NPerfLog::Mean, text, m_StartTime);
    }
    reportIfDue();
}

void KPIMonitor::stop(const char* text) {
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        if (!m_Running) {
            m_OwnContext.error("Not started");
            return;
        }
        m_Running = false;
        NPerfLog::Item* item = addItem(NPerfLog::End, text, m_StartTime);
        // Copied while the lock is held, because the report below may clear the record that owns
        // the item.
        if (m_Sink != nullptr) m_Sink->CopyFrom(*item);
    }
    reportIfDue();
}

bool KPIMonitor::isStarted() const {
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_Running;
}

// A running measurement is ended first, which sends its last frequency. A null text keeps the one
// set earlier.
void KPIMonitor::startRate(uint32_t window, uint32_t intervalMs, const char* text) {
    if (m_RateOn) stopRate();
    m_RateWindow = window;
    m_RateInterval = intervalMs;
    m_RateOn = true;
    m_RateSamples = 0;
    m_MeanFrequency = 0;
    m_LastTickTime = 0;
    m_LastRateReportTime = 0;
    if (text != nullptr) m_RateText = text;
}

void KPIMonitor::rateTick() {
    if (!m_RateOn) return;
    const uint64_t now = nowUs();
    // The first tick has no predecessor and so yields no frequency.
    if (m_RateSamples > 0) {
        const double dt = double(now - m_LastTickTime) / 1e6;
        const double f = dt > 0 ? 1.0 / dt : dt;
        // Running mean: intervals of 2, 4 and 6 Hz with a window of 3 give 2, 3 and 4. Once the
        // window is reached, the newest value weighs 1/window and older ones fade out. A window of
        // 0 leaves the mean at 0.
        m_MeanFrequency = (f + double(m_RateSamples - 1) * m_MeanFrequency) / double(m_RateSamples);
    }
    if (m_RateSamples < m_RateWindow) ++m_RateSamples;
    // The report interval runs from the first tick, not from startRate().
    if (m_LastRateReportTime == 0) m_LastRateReportTime = now;
    m_LastTickTime = now;
    if (now - m_LastRateReportTime >= uint64_t(m_RateInterval) * 1000) {
        emitFrequency();
        m_LastRateReportTime = now;
    }
}

void KPIMonitor::stopRate() {
    if (!m_RateOn) {
        m_OwnContext.error("Rate already off");
        return;
    }
    emitFrequency();
    m_RateOn = false;
}

bool KPIMonitor::isRateOn() const { return m_RateOn; }

void KPIMonitor::emitFrequency() {
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        NPerfLog::Item* item =
            addItem(NPerfLog::Frequency, m_RateText.empty() ? nullptr : m_RateText.c_str(), 0);
        item->set_frequency(m_MeanFrequency);
        if (m_Sink != nullptr) m_Sink->CopyFrom(*item);
    }
    // Does not wait for the interval; other pending items go out with it.
    report();
}

void KPIMonitor::reportIfDue() {
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // Zero stands for an empty batch.
    if (m_FirstItemTime == 0) return;
    // Whole milliseconds are compared: with an interval of 1000, an age of 999999 us is not yet
    // due.
    if (m_Record->item_size() >= MAX_ITEMS_PER_REPORT ||
        (nowUs() - m_FirstItemTime) / 1000 >= m_ReportInterval) {
        reportLocked();
    }
}

void KPIMonitor::report() {
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    reportLocked();
}

// Needs m_Mutex held by the caller. The lookup entry arrives with the first item, so its absence
// means there is nothing to send.
void KPIMonitor::reportLocked() {
    if (m_Record->lookup_size() == 0) return;
    m_OwnerContext->debugBinary(*m_Record);
    // The trace context only decides whether text lines are wanted; they are written through the
    // owner's context.
    if (m_TraceContext.isDebugEnabled()) {
        for (const NPerfLog::Item& item : m_Record->item()) {
            const unsigned long long time = item.timestamp();
            if (item.type() == NPerfLog::Frequency) {
                m_OwnerContext->debug("%s %s %lluus %lfHz %s", m_Name.c_str(), typeName(item.type()),
                                      time, item.frequency(), item.text().c_str());
            } else {
                m_OwnerContext->debug("%s %s %lluus %lluus %s", m_Name.c_str(),
                                      typeName(item.type()), time,
                                      static_cast<unsigned long long>(item.duration()),
                                      item.text().c_str());
            }
        }
    }
    // Both resets belong together: the next addItem() then adds a new lookup entry and restarts
    // the interval.
    m_Record->Clear();
    m_FirstItemTime = 0;
}

int KPIMonitor::pendingItems() const {
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_Record->item_size();
}

KPIMonitors::KPIMonitors() : m_Context(typeid(KPIMonitors), "KPI") {}

KPIMonitors::~KPIMonitors() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Destroys the monitors while m_Context still exists, as their last reports go through it.
    m_Monitors.clear();
}

// Creates the monitor on first use, with a 1000 ms interval and no sink. The reference stays valid
// until this collection is destroyed, since entries are not removed earlier and the map holds
// pointers.
KPIMonitorApi& KPIMonitors::get(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = m_Monitors.find(name);
    if (it == m_Monitors.end()) {
        const auto inserted = m_Monitors.emplace(
            name, std::unique_ptr<KPIMonitor>(new KPIMonitor(m_Context, name, 1000)));
        if (!inserted.second)
            fatalAssertionFailed(SOURCE, 0, "m_Monitors.find(name) == m_Monitors.end()", nullptr);
        it = inserted.first;
    }
    if (it == m_Monitors.end()) fatalAssertionFailed(SOURCE, 0, "it != m_Monitors.end()", nullptr);
    return *it->second;
}

}  // namespace log
}  // namespace base
}  // namespace qz
