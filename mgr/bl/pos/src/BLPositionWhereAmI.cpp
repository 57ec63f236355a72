// The position controller's where-am-I address: the engine subscription, and what the periodic
// step takes from the address (the address texts, the subcountry and the time zone).

#include "pos/BLPositionController.h"
#include "pos/WhereAmI.h"

#include "common/LogPrivacy.h"
#include "config/Configuration.h"
#include "geo/GeoPos.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <variant>

namespace bl {
namespace mgr {
namespace pos {

namespace navigation = qz::iface::mgr::com::quellor::navigation;
using navigation::Position;
namespace location = qz::sdk::com::quellor::pellium::location;

namespace {
// Off unless the configuration switches it on.
bool whereAmIEnabled() {
    return qz::base::config::Configuration::getSection("IVI_REG_ENABLE")
        .getValue("pos_location")
        .asBool(0, false);
}
}  // namespace

// Subscribes once: repeated calls do nothing while m_whereAmISubscribed is set. The controller
// must be started and the service must have reported itself available, so a call that comes too
// early has to be repeated later.
void BLPositionController::subscribeWhereAmI() {
    if (!m_started || m_location == nullptr || !m_locationAvailable || m_whereAmISubscribed ||
        !whereAmIEnabled())
        return;
    m_log.debug("subscribeWhereAmIAddress");
    m_location->subscribeWhereAmIAddress();
    m_location->subscribeWhereAmIRoadAttributes();
    m_location->subscribeWhereAmISpeedLimit();
    m_whereAmISubscribed = true;
}

// The three subscriptions are made and dropped together under one flag. The flag is cleared before
// the null check, so it does not stay set when the service pointer is already gone.
void BLPositionController::unsubscribeWhereAmI() {
    if (!m_whereAmISubscribed) return;
    m_whereAmISubscribed = false;
    if (m_location == nullptr) return;
    m_location->unsubscribeWhereAmIAddress();
    m_location->unsubscribeWhereAmIRoadAttributes();
    m_location->unsubscribeWhereAmISpeedLimit();
}

// The subscription waits for the full connection.
void BLPositionController::onAvailable(EngineLocation* service) {
    // News of a service other than the one in use is ignored.
    if (service != m_location) return;
    m_locationAvailable = true;
}

// Clearing the flag lets subscribeWhereAmI subscribe again after the service returns, and keeps
// unsubscribeWhereAmI from cancelling a subscription that no longer exists.
void BLPositionController::onUnavailable(EngineLocation* service) {
    if (service != m_location) return;
    m_locationAvailable = false;
    // A service that comes back has forgotten the subscription.
    m_whereAmISubscribed = false;
}

// Keeps the raw elements, from which GetCurrentLocation later builds its address. Until the first
// address arrives, m_whereAmIAddressReceived makes that operation answer with an empty location.
void BLPositionController::onWhereAmIAddress(const std::vector<location::WhereAmIElement>& address) {
    m_log.debug("onWhereAmIAddress: %zu elements", address.size());
    m_whereAmIElements = address;
    m_whereAmIAddressReceived = true;
    // One walk in the address's order: its districts and its time zone.
    for (const location::WhereAmIElement& element : address) {
        // The district is read for the log alone, and only its size is written there, not the
        // name.
        if (element.key == 173) {
            if (const std::string* district = readWhereAmIText(element, "GENIVI_DISTRICT", m_log))
                m_log.debug("onWhereAmIAddress, district=%s", common::sizeOf(*district).c_str());
            continue;
        }
        // The time zone in whole hours, daylight saving aside: the GNSS snapshot's clock and
        // the head unit's follow it. An address without one changes neither.
        const auto* offset = element.key == 17 ? std::get_if<std::int32_t>(&element.value) : nullptr;
        // Null for every other key, and also when the value of key 17 is not a 32-bit integer.
        if (offset == nullptr) continue;
        // The division drops the remainder toward zero: 120 gives 2, 330 gives 5 and -210 gives
        // -3.
        const std::int32_t hours = *offset / 60;
        if (hours != m_timezoneHours) {
            m_timezoneHours = hours;
            m_timezoneChanged = true;
            m_log.debug("local time zone: %d h", hours);
        }
        // Called even when the hours did not change: if the middleware link was down last time,
        // this call is the retry. Once the value has been sent, updateLocalTimezone itself skips a
        // repetition.
        updateLocalTimezone(hours);
    }
}

void BLPositionController::onWhereAmIAddressError() { m_log.error("onWhereAmIAddressError"); }

void BLPositionController::onWhereAmIRoadAttributes(const location::WhereAmIRoadAttributes& attributes) {
    // The copy below has no bounds check of its own; this stops the build if the engine's record
    // and the controller's ever differ in size.
    static_assert(sizeof attributes.m_Words == sizeof m_roadAttributes.words, "ten words");
    std::copy(std::begin(attributes.m_Words), std::end(attributes.m_Words), m_roadAttributes.words);
    // A copy: a client may deregister while it is told.
    const std::set<IPositionCtrlClient*> clients = m_positionCtrlClients;
    // The loop walks the copy but asks the live set before each call, so a client removed by an
    // earlier client's callback is not called any more. One added meanwhile is first told at the
    // next change.
    for (IPositionCtrlClient* client : clients)
        if (m_positionCtrlClients.count(client) != 0) client->onRoadAttributesChanged(m_roadAttributes);
}

// Back to default attributes, so isOnHighway no longer answers from the old road. The clients are
// not called here; observers hear of road attributes with the next periodic step.
void BLPositionController::onWhereAmIRoadAttributesError() {
    m_roadAttributes = RoadAttributes();
    m_log.error("onWhereAmIRoadAttributesError");
}

void BLPositionController::onWhereAmISpeedLimit(const location::WhereAmISpeedLimit& limit) {
    // A new limit of the road: the drive's news, no error.
    m_log.debug("onWhereAmISpeedLimit %u", static_cast<unsigned>(limit.m_Limit));
    // Copied and checked against the live set as for the road attributes. The limit is passed on
    // but not stored, so a client that registers later waits for the next one.
    const std::set<IPositionCtrlClient*> clients = m_positionCtrlClients;
    for (IPositionCtrlClient* client : clients)
        if (m_positionCtrlClients.count(client) != 0) client->onSpeedLimitChanged(limit.m_Limit);
}

void BLPositionController::onWhereAmISpeedLimitError() { m_log.error("onWhereAmISpeedLimitError"); }

// Answers from the road attributes received last. Either the highway word or a road type of 1 or 3
// is enough, so a road of type 3 counts even when the highway word is 0.
bool BLPositionController::isOnHighway() const {
    const std::uint32_t roadType = m_roadAttributes.words[location::ROAD_ATTRIBUTE_ROAD_TYPE];
    return m_roadAttributes.words[location::ROAD_ATTRIBUTE_ON_HIGHWAY] != 0 || roadType == 1 || roadType == 3;
}

// The sign-in and sign-out pairs hand the external agent's registrations to one attribute object
// each; updateExtAgentPosition later sets the value of the position one.
void BLPositionController::signInPosition(qz::comm::InterfaceBase::Registration<positionRecord> registration) {
    m_extAgentPosition.signIn(registration);
}
void BLPositionController::signOutPosition(positionRecord* record) { m_extAgentPosition.signOut(record); }
void BLPositionController::signInVelocity(qz::comm::InterfaceBase::Registration<velocityRecord> registration) {
    m_extAgentVelocity.signIn(registration);
}
void BLPositionController::signOutVelocity(velocityRecord* record) { m_extAgentVelocity.signOut(record); }
void BLPositionController::signInDeadreckoning_info(
    qz::comm::InterfaceBase::Registration<deadreckoning_infoRecord> registration) {
    m_extAgentDeadreckoningInfo.signIn(registration);
}
void BLPositionController::signOutDeadreckoning_info(deadreckoning_infoRecord* record) {
    m_extAgentDeadreckoningInfo.signOut(record);
}

// Pushed every time, changed or not: the external agent takes it as the position's heartbeat.
void BLPositionController::updateExtAgentPosition(const WhereAmISummary& summary) {
    m_log.verbose("updateExtAgentPosition");
    positionStatus value;
    // The coordinates are those of the engine's last position status, while the time zone comes
    // from the where-am-I summary.
    value.latitude = m_posStatus.m_Latitude;
    value.longitude = m_posStatus.m_Longitude;
    value.code1 = 3;
    // Both offsets go out multiplied by 60: an offset of 2 is sent as 120. The daylight saving
    // offset stays a separate field and is not added in.
    value.timeZone.timezoneOffset = static_cast<std::int32_t>(summary.timeZoneOffset * 60.0);
    value.timeZone.daylightActive = summary.daylightSavingActive ? 1 : 0;
    value.timeZone.daylightOffset = static_cast<std::int32_t>(summary.daylightSavingOffset * 60.0);
    value.code4 = 1;
    m_extAgentPosition.setValue(value);
}

// The periodic step: one summary feeds all the published properties, so they describe the same
// moment. The subcountry, update region and time zone steps notify only on a change; the road
// attributes have no such comparison and are announced at each step.
void BLPositionController::slowUpdate(const WhereAmISummary& summary) {
    updatePositionInfo(summary);
    m_log.debug("updatePositionStatusInfo");
    m_log.debug("onPosStatus: mode=%d, flags=0x%08x", static_cast<int>(m_posStatus.m_PosMode),
                static_cast<unsigned>(m_posStatus.m_Flags));
    updatePositionStatusInfo(summary);
    updateCurrentSubcountry(summary);
    updateCurrentUpdateRegion(summary);
    updateTimeZoneInfo(summary);
    m_log.verbose("updateRoadAttibutes");
    notifyObservers(POSITION_PROPERTY_ROAD_ATTRIBUTES);
    // Follows the EnableWhereAmIInfo and DisableWhereAmIInfo operations; while disabled, the
    // attribute keeps its last value.
    if (m_whereAmIEnabled) updateWhereAmIInfo(summary);
}

void BLPositionController::updateWhereAmIInfo(const WhereAmISummary& summary) {
    Position::WhereAmIInfoStatus value;
    navigation::PositionInfos::WhereAmIInfo& info = value.whereAmIInfo;
    info.currentStreet.cityName = summary.city;
    info.currentStreet.streetName = summary.street;
    // The summary has one city, so the side street is given the same city as the current street.
    info.nextSideStreet.info.cityName = summary.city;
    info.nextSideStreet.info.streetName = summary.crossing;
    // Clients can tell a missing crossing by this flag instead of testing for an empty name.
    info.nextSideStreetValid = !summary.crossing.empty();
    // Compared with the published attribute itself, so no second copy has to be kept in step with
    // it.
    if (attributeWhereAmIInfo().getValue().whereAmIInfo == info) return;
    m_log.verbose("updateWhereAmIInfo: %s, %s", common::sizeOf(summary.street).c_str(),
                  common::sizeOf(summary.crossing).c_str());
    m_log.debug("streetname: %s cityName: %s", common::sizeOf(summary.street).c_str(),
                common::sizeOf(summary.city).c_str());
    setAttributeWhereAmIInfo(value);
}

// Builds the whole record anew each time and publishes it only if some field differs from the
// published one.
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
    // The first text that is not empty wins: intersection name, road name, road number, then the
    // summary's district list. With no intersection name, a road name hides a road number that is
    // also set. Without guidance all three names are empty and the district list is used.
    info.currentIntersection = !m_intersectionName.empty() ? m_intersectionName
                               : !m_roadName.empty()       ? m_roadName
                               : !m_roadNumber.empty()     ? m_roadNumber
                                                           : summary.districtList;
    // Only 0/0 together counts as no position, and the text then keeps its default; latitude 0
    // with longitude 10 is still written out. GeoPos takes the longitude first.
    if (summary.latitude != 0.0 || summary.longitude != 0.0)
        info.positionInfo = qz::nav::geo::GeoPos(summary.longitude, summary.latitude).toDmsString();
    if (attributePositionInfo().getValue().positionInfo == info) return;
    setAttributePositionInfo(value);
}

// Like the two methods after it, this only stores the text; it is published when the next periodic
// step calls updatePositionInfo.
void BLPositionController::currentIntersectionChanged(const std::string& name) {
    m_intersectionName = name;
    m_log.debug("currentIntersectionChanged, intersectionName: %s", common::sizeOf(name).c_str());
}

void BLPositionController::currentRoadNameChanged(const std::string& name) {
    m_roadName = name;
    m_log.debug("currentRoadNameChanged, RoadName: %s", common::sizeOf(name).c_str());
}

void BLPositionController::currentRoadNumberChanged(const std::string& number) {
    m_roadNumber = number;
    m_log.debug("currentRoadNumberChanged, RoadNumber: %s", common::sizeOf(number).c_str());
}

void BLPositionController::guidanceStateChanged(bool active) {
    // Guidance tells no end of its decision points: the last one's name would stay for good.
    if (active) return;
    m_intersectionName.clear();
    m_roadName.clear();
    m_roadNumber.clear();
}

// GetCurrentLocation reports the position kept here. It is stored before the observers are told,
// so one that reads it back during the notification gets the new value.
void BLPositionController::updateCurrentPosition() {
    const qz::nav::geo::GeoPos position(m_posStatus.m_Longitude, m_posStatus.m_Latitude);
    if (position == m_currentPosition) return;
    m_currentPosition = position;
    m_log.verbose("updateCurrentPosition: %s", common::positionKind(position));
    notifyObservers(POSITION_PROPERTY_CURRENT_POSITION);
}

void BLPositionController::updateCurrentHeading() {
    const double heading = static_cast<double>(m_posStatus.m_Heading);
    // Widening a float to double is exact, so a repeated heading compares equal and causes no
    // second notification.
    if (heading == m_currentHeading) return;
    m_currentHeading = heading;
    m_log.verbose("updateCurrentHeading: %f", m_currentHeading);
    notifyObservers(POSITION_PROPERTY_CURRENT_HEADING);
}

void BLPositionController::updateCurrentPosMode(std::int32_t mode) {
    if (mode == m_currentPosMode) return;
    m_currentPosMode = mode;
    m_log.verbose("updateCurrentPosMode: %d", mode);
    notifyObservers(POSITION_PROPERTY_POSITION_MODE);
}

void BLPositionController::updateCurrentUpdateRegion(const WhereAmISummary& summary) {
    if (summary.updateRegion == m_updateRegion) return;
    m_log.verbose("updateCurrentUpdateRegion: %d", m_updateRegion);
    m_updateRegion = summary.updateRegion;
    notifyObservers(POSITION_PROPERTY_UPDATE_REGION);
}

void BLPositionController::updateCurrentSubcountry(const WhereAmISummary& summary) {
    // Name and code are both compared, so a change in just one of them is announced too.
    if (summary.state == m_subcountryName && summary.isoSubCountryCode == m_subcountryCode) return;
    m_subcountryName = summary.state;
    m_subcountryCode = summary.isoSubCountryCode;
    m_log.verbose("updateCurrentSubcountry: %s, %s", m_subcountryName.c_str(), m_subcountryCode.c_str());
    notifyObservers(POSITION_PROPERTY_SUBCOUNTRY);
}

void BLPositionController::updateTimeZoneInfo(const WhereAmISummary& summary) {
    // An invalid summary is ignored as long as no valid time zone is stored. After that it goes
    // through the comparison, and if its values differ they replace the stored ones and mark them
    // invalid.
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
