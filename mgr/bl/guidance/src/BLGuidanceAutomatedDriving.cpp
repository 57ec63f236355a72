// Automated driving: the framework's traffic-jam pilot and the host's CAN status switch the
// engine's autonomous-driving start option, and a running guidance starts again with it.

#include "guidance/BLGuidanceController.h"

namespace bl {
namespace mgr {
namespace guidance {

// Keeps m_autonomousDrivingIsActive current from two sources that overwrite each other, the
// traffic-jam pilot's state and the host's AD status, and starts a running guidance anew when it
// may have changed. Setting the proxy here gives the pilot's subscription its source; its states
// then arrive in onTrafficJamPilotState, while onAdStatus takes the other path. Both store the
// flag before they look at the guidance, so a change without a guided route is still remembered.
void BLGuidanceController::setFrameworkAdas(
    const qz::comm::DynamicProxy<common::TrafficJamPilotSubscription::Adas>& adas) {
    m_logContext.debug("BLGuidanceController::setFrameworkAdas, start");
    m_trafficJamPilot.setProxy(adas);
}

void BLGuidanceController::onTrafficJamPilotState(std::int32_t state) {
    m_logContext.debug("BLGuidanceController::TrafficJamPilotSubscription, onStatus m_trafficJamPilotState: %d",
                       state);
    // State 0 alone counts as active: 0 gives true, 1 gives false. An unchanged state is not
    // filtered out here, unlike in onAdStatus.
    m_autonomousDrivingIsActive = state == 0;
    if (m_demoRunning && m_demoRunning()) {
        m_logContext.debug("BLGuidanceController::TrafficJamPilotSubscription demo running");
        return;
    }
    const RouteContainerPtr route =
        m_routeController != nullptr ? m_routeController->getCurrentRoute() : RouteContainerPtr();
    if (route && route->getRouteHandle() != 0 && m_guidedRoute && m_guidedRoute->getRouteHandle() != 0) {
        m_logContext.debug("BLGuidanceController::TrafficJamPilotSubscription startguidance");
        restartGuidance();
    }
}

void BLGuidanceController::onAdStatus(std::uint8_t status) {
    // The pilot may have set the flag already: with it true, a status of 1 ends here and causes no
    // second restart.
    if (status == (m_autonomousDrivingIsActive ? 1 : 0)) {
        m_logContext.debug("NaviSignalADStatusSubscription, status unchanged. %d",
                           m_autonomousDrivingIsActive ? 1 : 0);
        return;
    }
    if (status > 1) {
        m_logContext.debug("NaviSignalADStatusSubscription, invalid ADStatus: %u (reserved)",
                           static_cast<unsigned>(status));
        return;
    }
    m_logContext.debug("NaviSignalADStatusSubscription, autonomous driving %s",
                       status == 1 ? "activated" : "deactivated");
    m_autonomousDrivingIsActive = status == 1;
    // Without a running guidance the new flag is merely kept; there is nothing to restart.
    if (!isGuidanceActive()) return;
    m_logContext.debug("NaviSignalADStatusSubscription, restarting guidance with new status");
    const RouteContainerPtr route =
        m_routeController != nullptr ? m_routeController->getCurrentRoute() : RouteContainerPtr();
    if (!route || route->getRouteHandle() == 0) {
        m_logContext.warn("NaviSignalADStatusSubscription: no current route");
        return;
    }
    startGuidance(route);
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
