// The position controller's where-am-I address: the engine subscription, and what the periodic
// step takes from the address (the address texts, the subcountry and the time zone).

#include "pos/BLPositionController.h"

#include "config/Configuration.h"
#include "geo/GeoPos.h"

#include <variant>

namespace bl {
namespace mgr {
namespace pos {

namespace navigation = qz::iface::mgr::com::quellor::navigation;
using navigation::Position;
namespace location = qz::sdk::com::quellor::pellium::location;

namespace {
bool whereAmIEnabled() {
    return qz::base::config::Configuration::getSection("IVI_REG_ENABLE")
        .getValue("pos_location")
        .asBool(0, false);
}
}  // namespace

void BLPositionController::subscribeWhereAmI() {
    if (!m_started || m_location == nullptr || !m_locationAvailable || m_whereAmISubscribed ||
        !whereAmIEnabled())
        return;
    m_log.debug("subscribeWhereAmIAddress");
    m_location->subscribeWhereAmIAddress();
    m_whereAmISubscribed = true;
}

void BLPositionController::unsubscribeWhereAmI() {
    if (!m_whereAmISubscribed) return;
    m_whereAmISubscribed = false;
    if (m_location != nullptr) m_location->unsubscribeWhereAmIAddress();
}

void BLPositionController::onAvailable(EngineLocation* service) {
    if (service != m_location) return;
    m_locationAvailable = true;
    subscribeWhereAmI();
}

void BLPositionController::onUnavailable(EngineLocation* service) {
    if (service != m_location) return;
    m_locationAvailable = false;
    // A service that comes back has forgotten the subscription.
    m_whereAmISubscribed = false;
}

void BLPositionController::onWhereAmIAddress(const std::vector<location::WhereAmIElement>& address) {
    m_log.debug("onWhereAmIAddress: %zu elements", address.size());
    m_whereAmIElements = address;
    m_whereAmIAddressReceived = true;
    for (const location::WhereAmIElement& element : address) {
        if (element.key != 173) continue;
        if (const auto* district = std::get_if<std::string>(&element.value))
            m_log.debug("onWhereAmIAddress, district=%s", district->c_str());
    }
    // The GNSS snapshot's clock is shown in local time, daylight saving included (whole hours).
    const WhereAmISummary summary = summarizeWhereAmI(address, m_log);
    const std::int32_t hours =
        (summary.timeZoneOffset + (summary.daylightSavingActive ? summary.daylightSavingOffset : 0)) /
        60;
    if (hours != m_timezoneHours) {
        m_timezoneHours = hours;
        m_timezoneChanged = true;
        m_log.debug("local time zone: %d h", hours);
    }
    // The head unit hears the first zone once the link is up, then each change.
    if (m_localTimezoneSent && hours == m_lastLocalTimezone) return;
    m_log.debug("setLocalTimezone - localTimezone = %d, m_lastLocalTimezone = %d", hours,
                m_lastLocalTimezone);
    if (m_navMiddleware != nullptr && m_navMiddleware->isConnected()) {
        m_lastLocalTimezone = hours;
        m_navMiddleware->setLocalTimezone(hours);
        m_localTimezoneSent = true;
    }
}

void BLPositionController::onWhereAmIAddressError() { m_log.error("onWhereAmIAddressError"); }

void BLPositionController::slowUpdate() {
    const WhereAmISummary summary =
        m_whereAmIAddressReceived ? summarizeWhereAmI(m_whereAmIElements, m_log) : WhereAmISummary();
    updatePositionInfo(summary);
    updateCurrentSubcountry(summary);
    updateTimeZoneInfo(summary);
    if (m_whereAmIEnabled) updateWhereAmIInfo(summary);
}

void BLPositionController::updateWhereAmIInfo(const WhereAmISummary& summary) {
    Position::WhereAmIInfoStatus value;
    navigation::PositionInfos::WhereAmIInfo& info = value.whereAmIInfo;
    info.currentStreet.cityName = summary.city;
    info.currentStreet.streetName = summary.street;
    info.nextSideStreet.info.cityName = summary.city;
    info.nextSideStreet.info.streetName = summary.crossing;
    info.nextSideStreetValid = !summary.crossing.empty();
    if (attributeWhereAmIInfo().getValue().whereAmIInfo == info) return;
    m_log.verbose("updateWhereAmIInfo: %s, %s", summary.street.c_str(), summary.crossing.c_str());
    m_log.debug("streetname: %s cityName: %s", summary.street.c_str(), summary.city.c_str());
    setAttributeWhereAmIInfo(value);
}

void BLPositionController::updatePositionInfo(const WhereAmISummary& summary) {
    m_log.debug("updatePositionInfo");
    Position::PositionInfoStatus value;
    navigation::PositionInfos::PositionInfo& info = value.positionInfo;
    info.currentCountry = summary.country;
    info.currentState = summary.state;
    info.currentCity = summary.city;
    info.currentCityDistrict = summary.district;
    info.currentStreet = summary.street;
    info.currentStreetNumber = summary.houseNumber;
    info.currentZipCode = summary.zipCode;
    info.currentIntersection = summary.districtList;
    if (summary.latitude != 0.0 || summary.longitude != 0.0)
        info.positionInfo = qz::nav::geo::GeoPos(summary.longitude, summary.latitude).toDmsString();
    if (attributePositionInfo().getValue().positionInfo == info) return;
    setAttributePositionInfo(value);
}

void BLPositionController::updateCurrentSubcountry(const WhereAmISummary& summary) {
    if (summary.state == m_subcountryName && summary.isoSubCountryCode == m_subcountryCode) return;
    m_subcountryName = summary.state;
    m_subcountryCode = summary.isoSubCountryCode;
    m_log.verbose("updateCurrentSubcountry: %s, %s", m_subcountryName.c_str(), m_subcountryCode.c_str());
    notifyObservers(POSITION_PROPERTY_SUBCOUNTRY);
}

void BLPositionController::updateTimeZoneInfo(const WhereAmISummary& summary) {
    if (!summary.timeZoneValid && !m_timeZoneInfo.valid) return;
    if (summary.timeZoneOffset == m_timeZoneInfo.offset &&
        summary.daylightSavingActive == m_timeZoneInfo.daylightSavingActive &&
        summary.daylightSavingOffset == m_timeZoneInfo.daylightSavingOffset)
        return;
    m_timeZoneInfo.offset = summary.timeZoneOffset;
    m_timeZoneInfo.daylightSavingActive = summary.daylightSavingActive;
    m_timeZoneInfo.daylightSavingOffset = summary.daylightSavingOffset;
    m_timeZoneInfo.valid = summary.timeZoneValid;
    m_log.verbose("updateTimeZoneInfo: %d/%d/%d", m_timeZoneInfo.offset,
                  m_timeZoneInfo.daylightSavingActive ? 1 : 0, m_timeZoneInfo.daylightSavingOffset);
    notifyObservers(POSITION_PROPERTY_TIME_ZONE);
}

}  // namespace pos
}  // namespace mgr
}  // namespace bl
