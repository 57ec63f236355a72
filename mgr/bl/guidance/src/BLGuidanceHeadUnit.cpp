// The head unit (through the navigation middleware): guidance starting and stopping, the
// current destination's name once it is connected, and its system language and foreground.

#include "guidance/BLGuidanceController.h"

#include <cstdio>

namespace bl {
namespace mgr {
namespace guidance {

void BLGuidanceController::sendGuidanceInfo(std::int32_t mode, std::int32_t action) {
    if (m_navMiddleware != nullptr && m_navMiddleware->isConnected()) {
        m_navMiddleware->setGuidanceInfo(mode, action);
    }
}

void BLGuidanceController::onConnectOutside() {
    if (m_waypointNamePending) sendDestinationNameToMiddleware();
}

void BLGuidanceController::onSystemLanguageChanged(const int32_t& languageCode) {
    m_logContext.debug("BLGuidanceController::onSystemLanguageChanged : %d", languageCode);
    m_systemLanguage = languageCode;
    m_simpleManeuverHandler.setSystemLanguage(languageCode);
}

void BLGuidanceController::onSetSysFgBg(bool background) {
    m_logContext.debug("BLGuidanceController::onSetSysFgBg : %d", background ? 1 : 0);
    if (!background) unmuteInForeground();
}

void BLGuidanceController::onSetNavFgBg(int naviForeBack) {
    m_logContext.debug("BLGuidanceController::onSetNavFgBg : %d", naviForeBack);
    if (naviForeBack == 0) unmuteInForeground();
}

void BLGuidanceController::unmuteInForeground() {
    // As the head unit's StartNavi does; the engine's own voice output follows the setting.
    if (m_tts != nullptr) m_tts->setMute(false);
}

void BLGuidanceController::sendDestinationNameToMiddleware() {
    if (m_navMiddleware == nullptr || !m_navMiddleware->isConnected()) {
        m_logContext.debug("middle ware not available");
        m_waypointNamePending = true;
        return;
    }
    common::BLRoute route;
    if (m_routeController == nullptr || m_routeController->getCalculatedRoute(route) == 0) return;
    const auto& waypoints = route.getWaypoints();
    const std::int32_t index = route.getCurrentWaypointIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= waypoints.size()) return;
    const common::BLLocation& location = waypoints[static_cast<std::size_t>(index)].location;
    // The name the HMI shows for the place: a POI's name, its address, else its description.
    const std::string text = location.getAddressString();
    if (static_cast<std::size_t>(index) + 1 == waypoints.size()) {
        // A final destination with nothing but its coordinate shows as "--".
        char coordinate[64];
        std::snprintf(coordinate, sizeof(coordinate), "%.4f,%.4f", location.getLatitude(),
                      location.getLongitude());
        m_navMiddleware->setWaypointName(1, text == coordinate ? "--" : text);
    } else {
        m_navMiddleware->setWaypointName(0, text);
    }
    m_waypointNamePending = false;
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
