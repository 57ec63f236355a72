/*
 * Turns the system clocks, the C library's time zone and the preset offsets into a list of time
 * sources and pushes it to subscribers. Sign-ins, preset calls and requests for a time source all
 * pass through scanTimeSources(), which rescans if needed, lays the presets over the result and
 * publishes it if it changed. m_Scanned is the working copy, and m_SrcData in the base class is
 * what was last published. A time source handed out copies its description and the presets, so
 * later changes do not reach it.
 */
#include "timeservice/TimeServiceManager.h"

#include "comm/LocalProxy.h"
#include "core/AutoPtr.h"
#include "core/RefCountedPtr.h"

#include <algorithm>
#include <sstream>

namespace qz {
namespace iface {
namespace mgr {
namespace system {
namespace timeservice {
// Defined out of line so that the class's vtable is emitted in this unit.
TimeSrc::~TimeSrc() = default;
}
}  // namespace system
}  // namespace mgr
}  // namespace iface

namespace mgr {
namespace system {
namespace timeservice {

namespace {

// In microseconds, 3600 s times 1000000; stands in wherever no daylight-saving amount is given.
constexpr std::int64_t ONE_HOUR = 3600000000LL;

// On failure the output keeps its old value. Nanoseconds are cut, not rounded: 5 s and 1999 ns
// give 5000001.
bool readClock(clockid_t clock, std::int64_t& microseconds) {
    timespec now{};
    if (::clock_gettime(clock, &now) != 0) return false;
    microseconds = static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
    return true;
}

// The four fields as the log lines write them: unset numbers as -1, an unset flag as 1.
std::string offsetsText(const TimeOffsets& offsets) {
    std::ostringstream text;
    text << " m_TimeZoneAdjust = " << offsets.m_TimeZoneAdjust.value_or(-1)
         << " m_DstApplied = " << offsets.m_DstApplied.value_or(true)
         << " m_DstAdjust = " << offsets.m_DstAdjust.value_or(-1)
         << " m_UserAdjust = " << offsets.m_UserAdjust.value_or(-1);
    return text.str();
}

// Any operation other than CLEAR and SET leaves the field alone, and that includes KEEP and
// SET_FALSE.
void applyNumber(std::int32_t operation, std::int64_t value, std::optional<std::int64_t>& field) {
    if (operation == TimeOffsetsChange::CLEAR)
        field.reset();
    else if (operation == TimeOffsetsChange::SET)
        field = value;
}

}  // namespace

namespace detail {

TimeServiceManagerBase::TimeServiceManagerBase(const core::ResourcesBinder& binder)
    : app::manager::Common(binder), m_Log(typeid(TimeServiceManagerBase)) {}

TimeServiceManagerBase::~TimeServiceManagerBase() = default;

void TimeServiceManagerBase::provideResources(app::manager::ConjunctionList& resources) {
    using iface::mgr::system::timeservice::TimeServiceMgr;
    // The cast selects the interface base of the manager. That interface's destructor is
    // protected, so the manager cannot be deleted through this pointer.
    const comm::LocalProxy<TimeServiceMgr> binding(
        getAgent(), core::AutoPtr<TimeServiceMgr>(static_cast<TimeServiceMgr*>(this), nullptr));
    resources.emplace_back(app::manager::resourceName<TimeServiceMgr>(),
                           std::make_shared<app::manager::ProxyConjunction<TimeServiceMgr>>(binding));
}

// Without an override both the realtime clock and the standard offset stay unset after a scan. The
// list then holds time() alone, and no time-zone offset comes from the system.
void TimeServiceManagerBase::readSystemClockInfo() {}

void TimeServiceManagerBase::signIn(Registration<TimeSrcDataRecord> registration) {
    TimeSrcDataRecord* record = registration.record();
    if (!record) return;
    // Scanning before the record is listed gives it one push. Listed first, it would get a second
    // one whenever the scan publishes.
    scanTimeSources(false);
    m_Subscribers.push_back(record);
    record->push(m_SrcData);
}

void TimeServiceManagerBase::signOut(TimeSrcDataRecord* record) {
    // Compares addresses without reading through the pointer, so a record that is not listed is
    // not touched.
    auto it = std::find(m_Subscribers.begin(), m_Subscribers.end(), record);
    if (it == m_Subscribers.end()) return;
    m_Subscribers.erase(it);
    record->close();
}

void TimeServiceManagerBase::GetPresetOffset(Call<GetPresetOffsetRecord> call) {
    GetPresetOffsetRecord& record = call.record();
    // A default change is KEEP for each field, so the presets are merely read. The shared path
    // still checks the zone, so even this call can publish to subscribers.
    const bool ok = applyPresetOffset(TimeOffsetsChange(), record.m_Result);
    record.complete(ok ? GetPresetOffsetRecord::STATUS_RESULT : GetPresetOffsetRecord::STATUS_ERROR);
}

void TimeServiceManagerBase::SetPresetOffset(Call<SetPresetOffsetRecord> call) {
    SetPresetOffsetRecord& record = call.record();
    // The result holds the complete presets after the change, not just the fields that were
    // changed. Subscribers are pushed to inside this call, before the record completes.
    const bool ok = applyPresetOffset(record.m_Argument, record.m_Result);
    record.complete(ok ? SetPresetOffsetRecord::STATUS_RESULT : SetPresetOffsetRecord::STATUS_ERROR);
}

void TimeServiceManagerBase::publish(const TimeSrcData& data) {
    // Stored before the pushes, so the next sign-in receives the same value. The loop walks the
    // list in place, so a push must not add or remove subscribers.
    m_SrcData = data;
    for (TimeSrcDataRecord* subscriber : m_Subscribers) subscriber->push(m_SrcData);
}

}  // namespace detail

TimeServicePosixBase::TimeServicePosixBase(const core::ResourcesBinder& binder)
    : detail::TimeServiceManagerBase(binder) {}

// Returns the values to compare and also leaves the broken-down time in local for the scan.
// tzset() comes first because localtime_r() is not required to notice a changed zone by itself,
// and it also updates ::timezone.
TimeServicePosixBase::Zone TimeServicePosixBase::readZone(std::tm& local) {
    ::tzset();
    const std::time_t now = std::time(nullptr);
    // Cleared so that a failed conversion leaves zeros instead of leftovers.
    local = std::tm();
    ::localtime_r(&now, &local);
    Zone zone;
    // The two offsets differ in sign and content: ::timezone is standard time in seconds west of
    // UTC, tm_gmtoff is the current offset east of it. Central European summer time gives -3600
    // and 7200.
    zone.m_Timezone = ::timezone;
    zone.m_GmtOffset = local.tm_gmtoff;
    zone.m_IsDst = local.tm_isdst;
    // Copied because the library owns the text and may change it at the next tzset(); a
    // std::string must not be built from null.
    zone.m_Name = local.tm_zone ? local.tm_zone : "";
    return zone;
}

void TimeServicePosixBase::scanTimeSources(bool force) {
    // Taken before anything is cleared, for the comparison that decides whether to publish.
    const TimeSrcData kept = m_Scanned;

    std::tm local{};
    bool zoneChanged = false;
    // The zone check is skipped when a scan is due anyway. Every scan lists at least time(), so an
    // empty list means that none has been made yet.
    if (!force && !m_Scanned.m_Sources.empty()) {
        // The zone of a head unit can change while it runs (a border, the user's choice); so
        // can daylight saving.
        zoneChanged = !(readZone(local) == m_Zone);
    }

    if (force || m_Scanned.m_Sources.empty() || zoneChanged) {
        log().debug("scanTimeSources(), get info from system.");
        m_Scanned.m_Sources.clear();
        m_Scanned.m_TimeOffsets.reset();
        m_RealtimeClock.reset();
        m_StandardOffset.reset();
        // Must precede readSystemClockInfo(), whose Linux version relies on ::timezone having been
        // refreshed here.
        m_Zone = readZone(local);
        readSystemClockInfo();

        if (log().isDebugEnabled()) {
            std::ostringstream text;
            text << "scanTimeSources(), System TimeZone = " << m_StandardOffset.value_or(-1)
                 << " tm.tm_gmtoff = " << local.tm_gmtoff
                 << " tm.tm_zone = " << (local.tm_zone ? local.tm_zone : "");
            log().debugOstream(text);
        }

        TimeSrcDescription prepared;
        prepared.m_ClockOffset = 0;
        prepared.m_UtcValidity = TimeSrcDescription::VALID;
        // tm_gmtoff already includes daylight saving. The helper widens to 64 bits before
        // multiplying, since 7200 s becomes 7200000000, more than 32 bits hold.
        prepared.m_LocalOffset = iface::mgr::system::timeservice::toMicroseconds(
            static_cast<std::int32_t>(local.tm_gmtoff));
        prepared.m_LocalValidity = TimeSrcDescription::VALID;
        // A standard offset of 3600 against a current one of 7200 means daylight saving is active.
        // With no standard offset known, it counts as inactive.
        prepared.m_DstActive = m_StandardOffset && *m_StandardOffset != local.tm_gmtoff;

        TimeOffsets& offsets = m_Scanned.m_TimeOffsets;
        offsets.m_DstAdjust = ONE_HOUR;
        offsets.m_DstApplied = local.tm_isdst != 0;
        if (m_StandardOffset)
            offsets.m_TimeZoneAdjust = iface::mgr::system::timeservice::toMicroseconds(*m_StandardOffset);

        std::int64_t realtime = 0, monotonic = 0;
        bool realtimeRead = false, monotonicRead = false;
        if (m_RealtimeClock) {
            // The two clocks are read back to back because their difference becomes an offset
            // below; time spent between the reads would end up in it.
            realtimeRead = readClock(*m_RealtimeClock, realtime);
            monotonicRead = readClock(CLOCK_MONOTONIC, monotonic);
        }
        // Order matters: GetTimeSource() hands out the first entry, so a readable realtime clock
        // takes precedence over time().
        if (realtimeRead) {
            TimeSrcDescription source = prepared;
            source.m_Type = TimeSrcDescription::REALTIME_CLOCK;
            source.m_Resolution = 1e-9f;
            source.m_Name = "CLOCK_REALTIME";
            m_Scanned.m_Sources.push_back(source);
        }
        {
            TimeSrcDescription source = prepared;
            source.m_Type = TimeSrcDescription::TIME_FUNCTION;
            source.m_Resolution = 1.0f;
            source.m_Name = "time()";
            m_Scanned.m_Sources.push_back(source);
        }
        if (realtimeRead && monotonicRead) {
            TimeSrcDescription source = prepared;
            source.m_Type = TimeSrcDescription::MONOTONIC_CLOCK;
            source.m_Resolution = 1e-9f;
            source.m_Name = "CLOCK_MONOTONIC";
            // Say realtime reads 1000000000 and monotonic 400000000: the offset is 600000000, and
            // a later monotonic reading of 450000000 stands for 1050000000 UTC. The local offset
            // needs both parts, so at UTC+2 it is 7800000000.
            source.m_ClockOffset = realtime - monotonic;
            source.m_LocalOffset = source.m_ClockOffset + prepared.m_LocalOffset;
            m_Scanned.m_Sources.push_back(source);
        }
    }

    // Done on every call, not just after a scan, so that a newly set preset reaches subscribers
    // without reading the clocks again. The descriptions in m_Sources keep the system's offsets.
    TimeOffsets& offsets = m_Scanned.m_TimeOffsets;
    if (m_PresetOffset.m_TimeZoneAdjust) offsets.m_TimeZoneAdjust = m_PresetOffset.m_TimeZoneAdjust;
    if (m_PresetOffset.m_DstAdjust) offsets.m_DstAdjust = m_PresetOffset.m_DstAdjust;
    if (m_PresetOffset.m_DstApplied) offsets.m_DstApplied = m_PresetOffset.m_DstApplied;
    if (m_PresetOffset.m_UserAdjust) offsets.m_UserAdjust = m_PresetOffset.m_UserAdjust;

    // Before the first scan the kept list is empty, so the first result is sure to be published,
    // and signIn() finds m_SrcData filled.
    if (m_Scanned.m_Sources == kept.m_Sources && m_Scanned.m_TimeOffsets == kept.m_TimeOffsets) return;

    log().debug("scanTimeSources(), Notify time source changed, m_SrcData.m_TimeOffsets: %s",
                offsetsText(m_Scanned.m_TimeOffsets).c_str());
    publish(m_Scanned);
}

bool TimeServicePosixBase::applyPresetOffset(const TimeOffsetsChange& change, TimeOffsets& out) {
    applyNumber(change.m_TimeZoneAdjustOperation, change.m_TimeZoneAdjust, m_PresetOffset.m_TimeZoneAdjust);
    applyNumber(change.m_DstAdjustOperation, change.m_DstAdjust, m_PresetOffset.m_DstAdjust);
    if (change.m_DstAppliedOperation == TimeOffsetsChange::CLEAR)
        m_PresetOffset.m_DstApplied.reset();
    else if (change.m_DstAppliedOperation == TimeOffsetsChange::SET)
        m_PresetOffset.m_DstApplied = true;
    else if (change.m_DstAppliedOperation == TimeOffsetsChange::SET_FALSE)
        m_PresetOffset.m_DstApplied = false;
    applyNumber(change.m_UserAdjustOperation, change.m_UserAdjust, m_PresetOffset.m_UserAdjust);

    // No forced scan is needed: the presets are merged, and a difference published, even when the
    // zone is unchanged.
    scanTimeSources(false);
    out = m_PresetOffset;
    log().debug("m_PresetOffset has been updated to: %s", offsetsText(m_PresetOffset).c_str());
    return true;
}

void TimeServicePosixBase::GetTimeSource(Call<GetTimeSourceRecord> call) {
    GetTimeSourceRecord& record = call.record();
    scanTimeSources(false);
    if (!m_Scanned.m_Sources.empty()) {
        using Pointer = core::memory::pointer::refcounted::RefCountedPtr<TimeSrcPosix>;
        Pointer source;
        // Creating the object can throw, for example for want of memory. The exception is turned
        // into an empty pointer so that the call still completes, with an error.
        try {
            source = Pointer::create(getModel(), m_Scanned.m_Sources.front(), m_RealtimeClock, m_PresetOffset);
        } catch (...) {
            source.reset();
        }
        if (source) {
            record.m_Result = core::AutoPtr<TimeSrc>(source);
            record.complete(GetTimeSourceRecord::STATUS_RESULT);
            return;
        }
    }
    // An empty source is no result: the caller would have nothing to read.
    log().error("GetTimeSource: no time source to hand out");
    record.complete(GetTimeSourceRecord::STATUS_ERROR);
}

void TimeServiceLinux::readSystemClockInfo() {
    // ::timezone counts seconds west of UTC, hence the sign: -3600 becomes 3600 east.
    m_StandardOffset = static_cast<std::int32_t>(-::timezone);
    m_RealtimeClock = CLOCK_REALTIME;
    // The reading itself is discarded; the call just probes whether the coarse clock exists, and
    // CLOCK_REALTIME stays if it does not.
    timespec coarse{};
    if (::clock_gettime(CLOCK_REALTIME_COARSE, &coarse) == 0) m_RealtimeClock = CLOCK_REALTIME_COARSE;
}

TimeSrcPosixBase::TimeSrcPosixBase(const TimeSrcDescription& description, const TimeOffsets& preset)
    : m_Description(description) {
    // A preset zone replaces the whole scanned local offset, including any daylight saving in it,
    // so this has to come before the addition below. With a preset of 3600000000 and daylight
    // saving set but no amount, the result is 3600000000 + 3600000000 = 7200000000.
    if (preset.m_TimeZoneAdjust) {
        m_Description.m_LocalOffset = *preset.m_TimeZoneAdjust;
        m_Description.m_LocalValidity = m_Description.m_UtcValidity;
    }
    if (preset.m_DstApplied && *preset.m_DstApplied) {
        m_Description.m_DstActive = true;
        m_Description.m_LocalOffset += preset.m_DstAdjust.value_or(ONE_HOUR);
    }
    // Kept apart from the local offset so that getLocal() stays free of the user's adjustment.
    if (preset.m_UserAdjust) m_UserOffset = *preset.m_UserAdjust;
}

std::time_t TimeSrcPosixBase::getTime() const { return std::time(nullptr); }

std::optional<std::int64_t> TimeSrcPosixBase::getLocal() const {
    if (m_Description.m_LocalValidity != TimeSrcDescription::VALID) return std::nullopt;
    const std::optional<std::int64_t> utc = getUtc();
    if (!utc) return std::nullopt;
    return *utc + m_Description.m_LocalOffset;
}

std::optional<std::int64_t> TimeSrcPosixBase::getUser() const {
    if (m_Description.m_LocalValidity != TimeSrcDescription::VALID) return std::nullopt;
    const std::optional<std::int64_t> utc = getUtc();
    if (!utc) return std::nullopt;
    return *utc + m_Description.m_LocalOffset + m_UserOffset;
}

bool TimeSrcPosixBase::getUtcTm(std::tm& out) const {
    const std::time_t now = std::time(nullptr);
    return ::gmtime_r(&now, &out) != nullptr;
}

// Shifts the time and converts it with gmtime_r(), because localtime_r() would add the process's
// own zone on top. An offset of 7200 turns 12:00 UTC into 14:00. The flag is set afterwards, since
// gmtime_r() writes 0 there.
bool TimeSrcPosixBase::brokenDown(std::int64_t offsetSeconds, std::tm& out) const {
    const std::time_t shifted = std::time(nullptr) + static_cast<std::time_t>(offsetSeconds);
    if (!::gmtime_r(&shifted, &out)) return false;
    out.tm_isdst = isDstApplied() ? 1 : 0;
    return true;
}

bool TimeSrcPosixBase::getLocalTm(std::tm& out) const {
    return brokenDown(m_Description.m_LocalOffset / 1000000, out);
}

// With 1.6 s in both offsets this adds 1 + 1 = 2 s, where cutting their sum would give 3.
// getUser() adds the full microseconds instead.
bool TimeSrcPosixBase::getUserTm(std::tm& out) const {
    // Each offset is cut to whole seconds on its own.
    return brokenDown(m_Description.m_LocalOffset / 1000000 + m_UserOffset / 1000000, out);
}

TimeSrcPosix::TimeSrcPosix(const TimeSrcDescription& description, const std::optional<clockid_t>& clock,
                           const TimeOffsets& preset)
    : TimeSrcPosixBase(description, preset), m_Clock(clock) {}

// Does not add the description's clock offset. That fits the sources handed out, which are the
// realtime clock or time(), both with an offset of 0.
std::optional<std::int64_t> TimeSrcPosix::getUtc() const {
    std::int64_t microseconds = 0;
    if (m_Clock && readClock(*m_Clock, microseconds)) return microseconds;
    return static_cast<std::int64_t>(std::time(nullptr)) * 1000000;
}

}  // namespace timeservice
}  // namespace system
}  // namespace mgr

namespace app {
namespace manager {

std::shared_ptr<Common> ManagerFactoryTimerServiceManagerInstance::create(const core::ResourcesBinder& binder) {
    return std::make_shared<TimerServiceManagerInstance>(binder);
}

namespace {
// Registration happens as a side effect of static initialisation, so nothing needs to refer to
// this variable by name.
const FactoryRegistration g_TimerServiceManagerInstance(
    FrameworkFactory::TimerServiceManagerInstance, std::make_shared<ManagerFactoryTimerServiceManagerInstance>());
}

}  // namespace manager
}  // namespace app
}  // namespace qz
