// Guidance start and stop on the engine: a route the route controller adopted starts it (the
// engine's route calculation mode first, then the start on the route's handle), a stop or the
// destination ends it, and the engine's status makes GuidanceActive; the demo drive's start and
// stop, and a restart on the current route.

#include "guidance/BLGuidanceController.h"

#include "BLGuidanceInternal.h"

namespace bl {
namespace mgr {
namespace guidance {

namespace {

using Container = common::BLRouteContainer;

}  // namespace

// -- The route controller's routes ----------------------------------------------------------

bool BLGuidanceController::isGuidanceActive() {
    return attributeGuidanceActive().getValue().isGuidanceActive;
}

void BLGuidanceController::newRouteAvailable(const RouteContainerPtr& route) {
    m_routeListHandler.newRouteAvailable(route);
    if (!route) {
        m_logContext.warn("newRouteAvailable, pRouteContainer is null");
        return;
    }
    const std::int32_t type = route->routeType;
    const bool start = type == Container::ROUTE_TYPE_SKIPPED_WAYPOINT ||
                       type == Container::ROUTE_TYPE_ROUTE_SETTING_CHANGED ||
                       (type == Container::ROUTE_TYPE_NORMAL &&
                        (!m_pendingStartGuidanceCall.isEmpty() || m_startGuidanceAfterCalculation));
    if (!start) {
        m_logContext.verbose("newRouteAvailable not starting Guidance, routeType = %d", type);
        return;
    }
    m_logContext.debug("newRouteAvailable and starting Guidance, routeType = %d", type);
    m_startGuidanceAfterCalculation = false;
    startGuidance(route);
    if (!m_startAfterMode) {
        // Not asked: a start call waiting for this route hears so now, not at the next start.
        qz::comm::failCall(m_pendingStartGuidanceCall);
        return;
    }
    sendGuidanceInfo(0, 0);
}

void BLGuidanceController::removeRoute(const RouteContainerPtr& route) {
    // The guided route stays guided: its holder keeps the engine route until guidance lets go.
    m_routeListHandler.removeRoute(route);
    // Its handle may come back with another route and that route's own fee.
    if (route && route->getRouteHandle() == m_tollTextsRouteHandle) m_tollTextsRouteHandle = 0;
}

// -- Start and stop -------------------------------------------------------------------------

void BLGuidanceController::startGuidance(const RouteContainerPtr& route) {
    // A route longer than the vehicle's range.
    if (route && static_cast<std::int64_t>(m_residualMileageKm) * 100000 < route->distanceCm) {
        publishFuelEmpty(true);
    }
    m_locationList = common::BLRoute();
    if (m_routeController != nullptr) m_routeController->getCalculatedRoute(m_locationList);
    m_guidedRoute = route;
    if (!m_guidedRoute || m_guidedRoute->getRouteHandle() == 0) {
        m_logContext.error("startGuidance failed empty routeContainer");
        return;
    }
    if (m_guidanceControl == nullptr) {
        m_logContext.error("m_guidanceControl is empty!");
        return;
    }
    m_startAfterMode = true;
    m_guidanceControl->setRouteCalculationMode(m_sessionHandle, {1, 0}, nullptr);
}

void BLGuidanceController::onSetRouteCalculationMode(Ticket) {
    // Only a mode a start asked for leads to a start: a reroute option or a settings change
    // must not restart guidance (and reset the waypoints reached).
    if (!m_startAfterMode) {
        m_logContext.debug("onSetRouteCalculationMode");
        return;
    }
    m_startAfterMode = false;
    if (!m_guidedRoute) {
        m_logContext.debug("m_pGuidedRouteHandle is empty!");
        return;
    }
    if (m_guidanceControl == nullptr) {
        m_logContext.error("m_guidanceControl is empty!");
        return;
    }
    std::vector<std::int32_t> options;
    if (m_autonomousDrivingIsActive) options.push_back(pellium::guidance::START_OPTION_AUTONOMOUS_DRIVING);
    m_guidanceControl->startGuidance(m_sessionHandle, m_guidedRoute->getRouteHandle(), options,
                                     nullptr);
    notifyGuidedRouteChanged();
    notifyGuidanceStateChanged(true);
    if (m_destinationMemory != nullptr) m_destinationMemory->setNumberOfWaypointsReached(0);
}

void BLGuidanceController::onSetRouteCalculationModeError(Ticket) {
    m_logContext.error("onSetRouteCalculationModeError");
    modeRequestFailed();
}

void BLGuidanceController::onSetRouteCalculationModeNotProcessed(Ticket) {
    m_logContext.error("onSetRouteCalculationModeNotProcessed");
    modeRequestFailed();
}

void BLGuidanceController::modeRequestFailed() {
    if (!m_startAfterMode) return;
    m_startAfterMode = false;
    qz::comm::failCall(m_pendingStartGuidanceCall);
    cleanUpGuidance();
}

void BLGuidanceController::onStartGuidance(Ticket) {
    m_logContext.debug("onStartGuidance");
    if (!m_pendingStartGuidanceCall.isEmpty()) {
        qz::comm::succeedCallNoResult(m_pendingStartGuidanceCall);
        m_pendingStartGuidanceCall = Call<StartGuidanceRecord>();
    }
    if (m_locationList.getWaypoints().empty()) {
        m_logContext.error("Error - the LocationList is empty. There is not info to storeLastRoute");
    } else if (m_destinationMemory != nullptr) {
        m_destinationMemory->storeLastRoute(m_locationList);
    }
    setAttributeFinalDestinationReached({false});
    for (IGuidanceCtrlClient* client : m_guidanceCtrlClients) client->guidanceStarted();
    sendDestinationNameToMiddleware();
}

void BLGuidanceController::onStartGuidanceError(Ticket) {
    m_logContext.error("onStartGuidanceError");
    qz::comm::failCall(m_pendingStartGuidanceCall);
    cleanUpGuidance();
}

void BLGuidanceController::onStartGuidanceNotProcessed(Ticket ticket) { onStartGuidanceError(ticket); }

void BLGuidanceController::stopRouteGuidance() {
    if (!m_guidedRoute || m_guidedRoute->getRouteHandle() == 0) {
        m_logContext.debug("stopRouteGuidance: no route");
        return;
    }
    if (m_guidanceControl != nullptr) m_guidanceControl->stopGuidance(m_sessionHandle, 0, nullptr);
    // Before the clean-up: letting go of the route may start a pending calculation, whose
    // waypoints the route controller must not drop.
    if (m_routeController != nullptr) {
        m_routeController->updateCurrentDestinationIndex(hmiWaypointIndex(), true);
    }
    // An announcement of the guidance that ends must not go on talking.
    if (m_tts != nullptr) m_tts->stopAnnouncementImmediately();
    cleanUpGuidance();
}

void BLGuidanceController::cleanUpGuidance() {
    m_startAfterMode = false;
    const bool hadRoute = static_cast<bool>(m_guidedRoute);
    m_guidedRoute.reset();
    // Every clean-up tells the clients, also one that had no route to let go of.
    notifyGuidedRouteChanged();
    if (hadRoute) m_trafficAlternativeHandler.stopGuidedRoute();
    m_drgDestinationPending = false;
    m_currentManeuverHandle = -1;
    m_simpleManeuverHandler.resetManeuverInfo();
    m_hasCarPosition = false;
    m_currentCarPosition = 0;
    m_hasLastPositionEntry = false;
    // Without a guided route the vehicle is off no route.
    if (attributeNotifyActiveRouteChange().getValue().isOffRoute) setAttributeNotifyActiveRouteChange({false});
    dropRouteRoadBook();
    resetArrivalState();
    if (m_roadBookSubscribed) releaseManeuverRoadBook();
    const std::vector<std::uint32_t> none;
    for (IGuidanceCtrlClient* client : m_guidanceCtrlClients) {
        if (client != nullptr) client->guidanceCleanedUp(none);
    }
    notifyGuidanceStateChanged(false);
}

void BLGuidanceController::releaseManeuverRoadBook() {
    const bool subscribed = m_roadBookSubscribed;
    m_roadBookSubscribed = false;
    m_maneuverDataHandler.unSubscribeRoadBook();
    // No list stays on show from a road book that is gone.
    if (subscribed) setAttributeGuidanceManeuverList({0, {}});
}

void BLGuidanceController::resetTracking() {
    m_currentManeuverHandle = -1;
    m_simpleManeuverHandler.resetManeuverInfo();
    m_hasCarPosition = false;
    dropRouteRoadBook();
    resetArrivalState();
}

void BLGuidanceController::restartGuidance() {
    const RouteContainerPtr route =
        m_routeController != nullptr ? m_routeController->getCurrentRoute() : RouteContainerPtr();
    if (!route || route->getRouteHandle() == 0) {
        // A route to where the vehicle is comes through newRouteAvailable.
        if (m_routeController != nullptr) m_routeController->startRouteCalculationFromCurrentPosition();
        return;
    }
    if (m_guidedRoute && m_guidedRoute->getRouteHandle() != 0) {
        // The engine's active status after the new start subscribes the road book again.
        if (m_roadBookSubscribed) {
            m_roadBookSubscribed = false;
            m_maneuverDataHandler.unSubscribeRoadBook();
        }
        resetTracking();
        m_currentCarPosition = 0;
    }
    startGuidance(route);
}

void BLGuidanceController::onStopGuidance(Ticket, std::int32_t value) {
    m_logContext.debug("onStopGuidance %d", value);
    // The end of a demo drive.
    if (value == 1) m_routeListHandler.demoChangedOff();
    if (!m_pendingStopGuidanceCall.isEmpty()) {
        qz::comm::succeedCallNoResult(m_pendingStopGuidanceCall);
        m_pendingStopGuidanceCall = Call<StopGuidanceRecord>();
    }
    setAttributeNextManeuverInfos({NextManeuverInfos()});
    setAttributeLaneInfos({LaneInfos()});
    m_lastMovedPosition = qz::nav::geo::GeoPos();
}

void BLGuidanceController::onStopGuidanceError(Ticket) {
    m_logContext.error("onStopGuidanceError");
    qz::comm::failCall(m_pendingStopGuidanceCall);
}

void BLGuidanceController::onStopGuidanceNotProcessed(Ticket ticket) { onStopGuidanceError(ticket); }

// -- The engine's status --------------------------------------------------------------------

void BLGuidanceController::onGuidanceStatusChanged(std::int32_t status) {
    m_lastGuidanceStatus = status;
    if (m_setDemoStopped) m_setDemoStopped(false);
    if (status == pellium::guidance::GUIDANCE_STATUS_ACTIVE) {
        if (m_guidedRoute) {
            m_waypointHandler.startGuidance(m_guidedRoute->getRouteHandle());
            m_maneuverInfoHandler.startGuidance(m_guidedRoute->getRouteHandle());
            m_simpleManeuverHandler.subscribeManeuverInfo();
        }
        if (m_guidedRoute && !m_engineLost) subscribeGuidedRoadBook();
        // The engine guides, whether or not a route is held here: a restart is to know it.
        if (!m_settingsReset) persistGuidanceActive(true);
    } else if (status == pellium::guidance::GUIDANCE_STATUS_INACTIVE) {
        m_waypointHandler.stopGuidance();
        m_maneuverInfoHandler.stopGuidance();
        // Also when the route stays (a stop that keeps it): the engine guides it no more.
        releaseManeuverRoadBook();
        m_simpleManeuverHandler.unsubscribeManeuverInfo();
        persistGuidanceActive(false);
        // Guidance is over on the engine, whatever ended it: the panels go blank.
        setAttributeNextManeuverInfos({NextManeuverInfos()});
        setAttributeLaneInfos({LaneInfos()});
        if (!m_guidedRoute) {
            setAttributeArrivalInfos({ArrivalInfos()});
            setAttributeArrivalInfosGuidedRoute({ArrivalInfos()});
        }
    }
    // Once the handlers have followed the new status.
    m_logContext.debug("onGuidanceStatusChanged: %d", status);
    if (m_stopPending && status == pellium::guidance::GUIDANCE_STATUS_INACTIVE) {
        m_stopPending = false;
        finishStop();
        return;
    }
    if (status == pellium::guidance::GUIDANCE_STATUS_ACTIVE) {
        setAttributeGuidanceActive({true});
    } else if (status != pellium::guidance::GUIDANCE_STATUS_NONE) {
        setAttributeGuidanceActive({false});
    }
}

void BLGuidanceController::persistGuidanceActive(bool active) {
    m_guidanceSettings.isGuidanceActive = active;
    requestWrite();
}

void BLGuidanceController::onActiveRouteChanged(std::int32_t cause) {
    m_logContext.debug("onActiveRouteChanged: 0x%x", static_cast<unsigned>(cause));
    for (IGuidanceCtrlClient* client : m_guidanceCtrlClients) client->activeRouteChanged(cause);
    // Off the route until the engine guides a route again: the HMI would otherwise show the
    // vehicle off its route for the rest of the run.
    const bool offRoute = cause == pellium::guidance::ACTIVE_ROUTE_CHANGE_OFF_ROUTE;
    if (offRoute || attributeNotifyActiveRouteChange().getValue().isOffRoute) {
        setAttributeNotifyActiveRouteChange({offRoute});
    }
}

// -- Demo drive -----------------------------------------------------------------------------

void BLGuidanceController::startDemoGuidance(bool flag) {
    if (m_guidanceControl == nullptr) return;
    m_startAfterMode = true;
    m_guidanceControl->setRouteCalculationMode(m_sessionHandle, {1, static_cast<std::uint8_t>(flag)},
                                               nullptr);
}

void BLGuidanceController::stopDemoGuidance() {
    m_currentManeuverHandle = -1;
    m_simpleManeuverHandler.resetManeuverInfo();
    // The route and its road-book subscription stay; what the demo drive passed goes.
    m_waypointInfoList.clear();
    m_waypointsReceived = 0;
    m_dist2destfirstWaypoint = 0;
    m_dist2firstWaypoint = 0;
    if (m_routeController != nullptr) m_routeController->updateCurrentDestinationIndex(0, false);
    resetArrivalState();
    forgetRoadBookElements();
    m_lastViewKind = 0;
    if (m_guidanceControl != nullptr) m_guidanceControl->stopGuidance(m_sessionHandle, 1, nullptr);
    if (m_tts != nullptr) m_tts->stopAnnouncementImmediately();
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
