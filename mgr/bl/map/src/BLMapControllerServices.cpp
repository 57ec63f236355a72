// What other controllers ask of the map views: icons by their own ids, the light of the
// vehicle and of the HMI, traffic lights, VICS layers and the test fence.

#include "map/BLMapController.h"
#include "map/BLMapCommandBroker.h"
#include "common/LogPrivacy.h"

namespace bl {
namespace mgr {
namespace map {

// Passes the icon to every view in m_mapViewBrokers. The id goes through unchanged, so the
// caller's own id is what removeIcon later takes to clear it from the same views.
void BLMapController::showIcon(double latitude, double longitude, double altitude,
                               std::uint64_t id, std::int32_t type) {
    // The driver's places: their kind, not their coordinates.
    const char* where = common::positionKind(latitude, longitude);
    m_logContext.debug("BLMapController::showIcon called lat %s lon %s id %llu externalIconType %d", where,
                       where, static_cast<unsigned long long>(id), type);
    for (const auto& view : m_mapViewBrokers) view.second->showIcon(latitude, longitude, altitude, id, type);
}

// Works as showIcon does, over the same views, but through the brokers' own favourite calls. An
// icon shown here is therefore taken away with removeFavoriteIcon, not with removeIcon.
void BLMapController::showFavoriteIcon(double latitude, double longitude, double altitude,
                                       std::uint64_t id, std::int32_t type) {
    const char* where = common::positionKind(latitude, longitude);
    m_logContext.debug("BLMapController::showFavoriteIcon called lat:%s lon %s id %llu externalIconType %d",
                       where, where, static_cast<unsigned long long>(id), type);
    for (const auto& view : m_mapViewBrokers)
        view.second->showFavoriteIcon(latitude, longitude, altitude, id, type);
}

void BLMapController::removeIcon(std::uint64_t id) {
    m_logContext.debug("BLMapController::removeIcon called id%llu", static_cast<unsigned long long>(id));
    for (const auto& view : m_mapViewBrokers) view.second->removeIcon(id);
}

void BLMapController::removeFavoriteIcon(std::uint64_t id) {
    m_logContext.debug("removeIcon id%llu", static_cast<unsigned long long>(id));
    for (const auto& view : m_mapViewBrokers) view.second->removeFavoriteIcons(id);
}

// The switch arrives as a number and is reduced to on or off. 0 is off, and any other value, such
// as 1, 2 or -1, is on.
void BLMapController::SetIllumiSwitch(std::int32_t value) {
    m_logContext.debug("SetIllumiSwitch was called by middleware Illumi_Switch is : %d", value);
    for (auto& entry : m_commandBrokers) entry.second->SetIllumiSwitch(value != 0);
}

// The mode goes to the map views first and then to the guidance view. m_guidanceViewBroker is used
// without a null test, so it has to be set before this call.
void BLMapController::setTrafficLightSettings(std::int32_t intersectionInfoMode) {
    m_logContext.debug("Set Traffic Light Settings to Map View");
    for (const auto& view : m_mapViewBrokers) view.second->changeTrafficLightSetting(intersectionInfoMode);
    m_guidanceViewBroker->setViewValue(intersectionInfoMode);
}

void BLMapController::setVicsSettings(const std::map<std::uint16_t, std::uint8_t>& items) {
    m_logContext.debug("Set VICS Settings to Map View");
    for (auto& entry : m_commandBrokers) entry.second->setVicsSettings(items);
}

// Draws on the primary view alone. When broker() finds no broker for that view the request ends
// quietly after the log line.
void BLMapController::testGeoFence(bool circular) {
    m_logContext.debug("test GeoFence using %s", circular ? "circular area" : "rectangular area");
    if (IBLMapCommandBroker* target = broker(MapInfos::MapViewId::PRIMARY)) target->testGeoFence(circular);
}

void BLMapController::setLocationSources(const IBLMapCommandBroker::LocationSources& sources) {
    for (auto& entry : m_commandBrokers) entry.second->setLocationSources(sources);
}

// Reaches past the broker interface to the concrete class. The entry under key 0 must already
// exist and must be a BLMapCommandBroker, because neither the pointer nor the cast is checked.
void BLMapController::setNavMiddleware(mw::IBLNavMiddleware* middleware) {
    static_cast<BLMapCommandBroker&>(*m_commandBrokers[0]).setNavMiddleware(middleware);
}

void BLMapController::onConnectOutside() {
    m_logContext.debug("onConnectOutside");
    // Also before the views start: the main view remembers it.
    m_commandBrokers[0]->onConnectOutside();
}

void BLMapController::onSetSysFgBg(bool background) {
    m_logContext.debug("BLMapController::onSetSysFgBg : %d", background ? 1 : 0);
}

void BLMapController::onSetNavFgBg(int naviForeBack) {
    m_logContext.debug("BLMapController::onSetNavFgBg : %d", naviForeBack);
}

// The notification carries only the id of the property, so the new value is read back from the
// provider here and handed to every command broker. Ids other than locale, light mode and distance
// unit system end after the log line.
void BLMapController::onUpdate(const TConfigurationPropertyIds& propertyId) {
    m_logContext.debug("BLMapController::onUpdate(IBLConfigurationProvider): %d",
                       static_cast<int>(propertyId));
    // The branches below all read from the provider, so without one there is nothing to pass on.
    if (m_configurationProvider == nullptr) return;
    if (propertyId == CONFIGURATION_PROPERTY_LOCALE) {
        // Only the first part of the locale pair goes to the brokers.
        const std::string language = m_configurationProvider->getLocale().first;
        for (auto& entry : m_commandBrokers) entry.second->onLocaleChanged(language);
    } else if (propertyId == CONFIGURATION_PROPERTY_LIGHT_MODE) {
        // The brokers take plain 32-bit numbers, so the enum value is converted once, before the
        // loop. The unit system below is treated the same way.
        const std::int32_t lightMode = static_cast<std::int32_t>(m_configurationProvider->getLightMode());
        for (auto& entry : m_commandBrokers) entry.second->configureLightMode(lightMode);
    } else if (propertyId == CONFIGURATION_PROPERTY_DISTANCE_UNIT_SYSTEM) {
        const auto unitSystem = static_cast<std::int32_t>(m_configurationProvider->getDistanceUnitSystem());
        for (auto& entry : m_commandBrokers) entry.second->setDistanceUnitSystem(unitSystem);
    }
}

}  // namespace map
}  // namespace mgr
}  // namespace bl
