// The controllers' clock: the time source, the two offsets and their conversions.

#include "pos/BLTimeProvider.h"

#include <cinttypes>
#include <cstdio>
#include <typeinfo>

namespace bl {
namespace mgr {
namespace time {

namespace {
// Uses gmtime_r for local and display times as well, because their offsets are already in the
// value and localtime_r would add the system's own zone on top. The result goes into the caller's
// struct, not a shared static buffer. False means the year does not fit into struct tm.
bool breakDown(time_t value, struct tm& out) { return gmtime_r(&value, &out) != nullptr; }
}  // namespace

// Only stores the pointers; nothing is registered before start. Either provider may be null, and
// one that is given must outlive this object, since the destructor still calls it.
BLTimeProvider::BLTimeProvider(IBLConfigurationProvider* configurationProvider,
                               pos::IBLPositionProvider* positionProvider,
                               const qz::core::ResourcesBinder& binder)
    : Callback(binder.getModel(), binder.getAgent()),
      m_log(typeid(BLTimeProvider)),
      m_configurationProvider(configurationProvider),
      m_positionProvider(positionProvider) {}

// Runs without regard to start or stop, so deregisterObserver must also cope with an observer that
// is not registered at that moment.
BLTimeProvider::~BLTimeProvider() {
    // Observers never outlive their registration.
    if (m_configurationProvider != nullptr) m_configurationProvider->deregisterObserver(this);
    if (m_positionProvider != nullptr) m_positionProvider->deregisterObserver(this);
}

// Has to come before start, which looks at the proxy once and does not subscribe later by itself.
void BLTimeProvider::setTimeServiceManager(
    const qz::comm::DynamicProxy<TimeServiceMgr>& timeServiceMgr) {
    m_log.debug("setTimeServiceManager");
    if (&timeServiceMgr != &m_timeServiceMgr) m_timeServiceMgr = timeServiceMgr;
}

void BLTimeProvider::start() {
    m_log.debug("start");
    // The null check keeps a second start from opening another subscription over the one still
    // held.
    if (m_timeServiceMgr.isBound()) {
        if (m_timeSrcRegistration == nullptr)
            m_timeSrcRegistration =
                makeSubscription<TimeServiceMgr::TimeSrcDataAttribute>(m_timeServiceMgr);
    } else {
        // Not fatal: the observers below are registered all the same, so both offsets stay current
        // and utcToLocal and utcToDisplay work. The get...Time methods have no time source to read
        // until a subscription leads to one.
        m_log.error("No TimeServiceMgr available");
    }
    if (m_configurationProvider != nullptr)
        m_configurationProvider->registerObserver(this, {CONFIGURATION_PROPERTY_DISPLAY_TIME_OFFSET});
    if (m_positionProvider != nullptr)
        m_positionProvider->registerObserver(this, {pos::POSITION_PROPERTY_TIME_ZONE});
}

// Ends the updates but keeps m_timeSrc and both offsets, so the getters go on answering with the
// last known source.
void BLTimeProvider::stop() {
    m_log.debug("stop");
    if (m_timeSrcRegistration != nullptr) {
        m_timeSrcRegistration->signOut();
        // With null here, onStatus and onCancel ignore a late call from the old subscription, and
        // start can subscribe again.
        m_timeSrcRegistration = nullptr;
    }
    if (m_configurationProvider != nullptr) m_configurationProvider->deregisterObserver(this);
    if (m_positionProvider != nullptr) m_positionProvider->deregisterObserver(this);
}

// The offset is in seconds, as it is added directly to a time_t.
void BLTimeProvider::setDisplayTimeOffset(const int32_t& offset) {
    m_displayTimeOffset = offset;
    m_log.debug("setDisplayTimeOffset %d", offset);
}

void BLTimeProvider::setTimeSource(const qz::core::AutoPtr<TimeSrc>& source) {
    // A null answer leaves the previous source in use, so a working clock is not lost.
    if (!source) {
        m_log.warn("No time source object received");
        return;
    }
    // The guard saves querying and formatting both objects when debug output is off.
    if (m_log.isDebugEnabled())
        m_log.debug("Replacing time source object %s by %s", describe(m_timeSrc.get()).c_str(),
                    describe(source.get()).c_str());
    m_timeSrc = source;
    if (m_log.isDebugEnabled()) m_log.debug("%s", describe(m_timeSrc.get()).c_str());
}

// 0 stands for "no time source yet". The Tm variants still return true then and give 1 January
// 1970, 00:00.
time_t BLTimeProvider::getUtcTime() { return m_timeSrc ? m_timeSrc->getTime() : 0; }
bool BLTimeProvider::getUtcTimeTm(struct tm& out) { return breakDown(getUtcTime(), out); }

time_t BLTimeProvider::getLocalTime() {
    // The offset is left out when there is no source, so the result is a plain 0 and not 0 shifted
    // by the zone.
    return m_timeSrc ? m_timeSrc->getTime() + m_timezoneOffset : 0;
}
bool BLTimeProvider::getLocalTimeTm(struct tm& out) { return breakDown(getLocalTime(), out); }

// The display offset counts from UTC, not from local time. With a zone offset of 3600 and a
// display offset of 7200, display time is UTC plus two hours, not three.
time_t BLTimeProvider::getDisplayTime() {
    return m_timeSrc ? m_timeSrc->getTime() + m_displayTimeOffset : 0;
}
bool BLTimeProvider::getDisplayTimeTm(struct tm& out) { return breakDown(getDisplayTime(), out); }

// Converts a given time and needs no time source, only the offset last received.
time_t BLTimeProvider::utcToLocal(const time_t& utc) { return utc + m_timezoneOffset; }
bool BLTimeProvider::utcToLocalTm(const time_t& utc, struct tm& out) {
    return breakDown(utcToLocal(utc), out);
}

time_t BLTimeProvider::utcToDisplay(const time_t& utc) { return utc + m_displayTimeOffset; }
bool BLTimeProvider::utcToDisplayTm(const time_t& utc, struct tm& out) {
    return breakDown(utcToDisplay(utc), out);
}

time_t BLTimeProvider::getLocalTimePlus(const int32_t& seconds) { return getLocalTime() + seconds; }
bool BLTimeProvider::getLocalTimePlusTm(const int32_t& seconds, struct tm& out) {
    return breakDown(getLocalTimePlus(seconds), out);
}

time_t BLTimeProvider::getDisplayTimePlus(const int32_t& seconds) {
    return getDisplayTime() + seconds;
}
bool BLTimeProvider::getDisplayTimePlusTm(const int32_t& seconds, struct tm& out) {
    return breakDown(getDisplayTimePlus(seconds), out);
}

int32_t BLTimeProvider::getTimezoneOffset() { return m_timezoneOffset; }
int32_t BLTimeProvider::getDisplayTimeOffset() { return m_displayTimeOffset; }

// The notice carries only the property's id, so the value itself is fetched from the provider
// here.
void BLTimeProvider::onUpdate(const pos::TPositionPropertyIds& propertyId) {
    m_log.debug("onUpdate(IBLPositionProvider: %d)", static_cast<int>(propertyId));
    if (propertyId != pos::POSITION_PROPERTY_TIME_ZONE || m_positionProvider == nullptr) return;
    const pos::TimeZoneInfo& zone = m_positionProvider->getTimeZoneInfo();
    // The daylight-saving offset counts only while daylight saving is active.
    const double minutes = static_cast<double>(zone.offset) +
                           (zone.daylightSavingActive ? zone.daylightSavingOffset : 0);
    // The provider's offsets are in minutes, m_timezoneOffset in seconds: 60 plus 60 for active
    // daylight saving gives 120 * 60 = 7200. A fraction of a second is cut off.
    m_timezoneOffset = static_cast<int32_t>(minutes * 60);
    m_log.debug("setTimezoneOffset %d", m_timezoneOffset);
}

void BLTimeProvider::onUpdate(const TConfigurationPropertyIds& propertyId) {
    m_log.debug("onUpdate(IBLConfigurationProvider: %d)", static_cast<int>(propertyId));
    if (propertyId != CONFIGURATION_PROPERTY_DISPLAY_TIME_OFFSET || m_configurationProvider == nullptr)
        return;
    setDisplayTimeOffset(m_configurationProvider->getDisplayTimeOffset());
}

// A status only says that sources exist. The usable object is requested here and arrives later in
// onResult, so each accepted status with sources renews m_timeSrc.
void BLTimeProvider::onStatus(TimeSrcDataSubscription& subscription, const TimeSrcData& data) {
    if (&subscription != m_timeSrcRegistration) return;
    if (data.m_Sources.empty()) {
        m_log.warn("No time sources");
        return;
    }
    if (makeRequest<TimeServiceMgr::GetTimeSourceOperation>(
            m_timeServiceMgr, qz::iface::mgr::system::timeservice::GetTimeSourceArg{}) == nullptr)
        m_log.warn("Time source request failed");
}

// Forgetting the registration lets a later start subscribe anew; m_timeSrc stays in use meanwhile.
void BLTimeProvider::onCancel(TimeSrcDataSubscription& subscription) {
    if (&subscription != m_timeSrcRegistration) return;
    // The framework hands an unasked close on as a cancel; only a true cancel is worth a warning.
    if (!subscription.m_Closed) m_log.warn("Time sources registration canceled");
    m_timeSrcRegistration = nullptr;
}

void BLTimeProvider::onResult(TimeSourceRequest&, const qz::core::AutoPtr<TimeSrc>& source) {
    setTimeSource(source);
}

// No retry is made here: the old source stays, and the next status sends the next request.
void BLTimeProvider::onError(TimeSourceRequest&) { m_log.warn("Error on GetTimeSourceRequest"); }

void BLTimeProvider::onNotProcessed(TimeSourceRequest&) {
    m_log.warn("NotProcessed on GetTimeSourceRequest");
}

// Null gives an empty string, which is what setTimeSource logs as the old object on the first
// replacement. Values the source does not have are printed as 0.
std::string BLTimeProvider::describe(const TimeSrc* source) {
    if (source == nullptr) return std::string();
    char text[256];
    // snprintf cuts the text at 255 characters if need be. time_t differs in width between
    // platforms, hence the cast to match PRId64.
    std::snprintf(text, sizeof text,
                  "UTC:    %" PRId64 " / Local:  %" PRId64 " / User:   %" PRId64
                  " / DST:    %s / time(): %" PRId64,
                  source->getUtc().value_or(0), source->getLocal().value_or(0),
                  source->getUser().value_or(0), source->isDstApplied() ? "applied" : "inactive",
                  static_cast<std::int64_t>(source->getTime()));
    return text;
}

}  // namespace time
}  // namespace mgr
}  // namespace bl
