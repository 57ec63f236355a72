// Construction, lifecycle and the engine connection of the guidance controller, and guidance
// itself: start on the adopted route, stop, the engine's status, the next maneuver, the
// remaining distance and time, and the waypoints.

#include "guidance/BLGuidanceController.h"

#include "common/BLUnitFormatter.h"
#include "common/LifecycleNumbers.h"
#include "config/Configuration.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace bl {
namespace mgr {
namespace guidance {

namespace {

namespace pellium = ::qz::sdk::com::quellor::pellium;
namespace navigation = ::qz::iface::mgr::com::quellor::navigation;
namespace RouteInfos = navigation::RouteInfos;
using Container = common::BLRouteContainer;

std::int64_t systemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::uint64_t secondsOfDay(std::int64_t seconds) {
    const std::int64_t day = 86400;
    return static_cast<std::uint64_t>((seconds % day + day) % day);
}

// The distance and time left to each waypoint ahead, from the travel times to the end of the
// route's waypoints and the vehicle's (distanceCm, timeS). The travel-time list holds the
// waypoints ahead at guidance start, the destination last; the route also the ones before
// them, so the positions count from the route's end.
route::WaypointArrivalInfos waypointArrivalInfos(
    const std::vector<pellium::roadbook::TravelTime>& waypoints, std::size_t routePoints,
    std::uint32_t distanceCm, std::uint32_t timeS) {
    route::WaypointArrivalInfos infos;
    const std::size_t offset = routePoints > waypoints.size() ? routePoints - waypoints.size() : 0;
    for (std::size_t i = 0; i < waypoints.size(); ++i) {
        if (distanceCm < waypoints[i].distanceCm) continue;  // behind the vehicle
        route::WaypointArrivalInfo& info = infos[static_cast<std::uint32_t>(offset + i)];
        info.distanceCm = static_cast<std::int32_t>(distanceCm - waypoints[i].distanceCm);
        info.timeToWaypointS =
            timeS < waypoints[i].travelTimeS ? 0 : static_cast<std::int32_t>(timeS - waypoints[i].travelTimeS);
    }
    return infos;
}

// A remaining-time answer that says 0 s with 30 m and more to go is not stored on the route.
const std::uint32_t UNRELIABLE_DISTANCE_CM = 3000;
// The head unit's kind of the final destination among the remaining ones.
const std::int32_t FINAL_DESTINATION_KIND = 6;

// The controller's own road-book requests; every listener of the road book sees every answer,
// and these tell the controller's apart from the handlers'.
char g_subscribeTag = 0;
char g_waypointTimesTag = 0;
char g_destinationTimesTag = 0;
char g_drgTimesTag = 0;
pellium::Ticket const SUBSCRIBE_TICKET = &g_subscribeTag;
pellium::Ticket const WAYPOINT_TIMES_TICKET = &g_waypointTimesTag;
pellium::Ticket const DESTINATION_TIMES_TICKET = &g_destinationTimesTag;
// The guided route's remainder for the traffic alternative's comparison.
pellium::Ticket const DRG_TIMES_TICKET = &g_drgTimesTag;

// A position moves the arrival on after more than this or after this long.
const std::int64_t POSITION_STEP_M = 10;
const std::int64_t POSITION_PERIOD_MS = 200;

bool sameUid(const pellium::roadbook::RouteUid& a, const pellium::roadbook::RouteUid& b) {
    return a.m_Uid == b.m_Uid && a.m_Watermark == b.m_Watermark;
}

}  // namespace

BLGuidanceController::BLGuidanceController(const qz::core::ResourcesBinder& binder,
                                           main::IInterfaceFactory* interfaceFactory,
                                           ILifecycleProvider* lifecycleProvider,
                                           route::IBLRouteController* routeController,
                                           std::function<std::int64_t()> clock)
    : detail::SettingsClient(lifecycleProvider, CLIENT_NAME),
      detail::EngineListeners(binder),
      m_interfaceFactory(interfaceFactory),
      m_routeController(routeController),
      m_logContext(typeid(BLGuidanceController)),
      m_clock(clock ? std::move(clock) : std::function<std::int64_t()>(&systemSeconds)),
      m_connector(this, binder.getAgent()),
      m_maneuverDataHandler(binder, interfaceFactory,
                            [this](std::uint64_t number, std::string& name, double& latitude,
                                   double& longitude) {
                                return waypointLocation(number, name, latitude, longitude);
                            }),
      m_maneuverTraveTime(binder, interfaceFactory),
      m_maneuverUpdateHandler(binder, interfaceFactory),
      m_maneuverListHandler(m_maneuverTraveTime, m_maneuverUpdateHandler),
      m_simpleManeuverHandler(binder, interfaceFactory),
      m_trafficManeuverListHandler(binder, interfaceFactory, this),
      m_waypointHandler(binder, interfaceFactory),
      m_maneuverInfoHandler(binder, interfaceFactory),
      m_routeListHandler(
          binder, interfaceFactory, this,
          [this](std::uint64_t number, std::string& name) {
              double latitude = 0;
              double longitude = 0;
              return waypointLocation(number, name, latitude, longitude);
          },
          nullptr,
          // The route list's arrival times of day follow the same clock as the other arrivals.
          clock ? BLRouteListHandler::Clock([this] { return secondsOfDay(m_clock()); })
                : BLRouteListHandler::Clock()),
      m_trafficAlternativeHandler(binder, interfaceFactory,
                                  [lifecycleProvider](double centimetres) {
                                      return lifecycleProvider != nullptr
                                                 ? lifecycleProvider->formatDistance(centimetres)
                                                 : common::BLUnitFormatter::formatDistance(centimetres, 0);
                                  }),
      m_trafficJamPilot(binder, m_logContext,
                        [this](std::int32_t state) { onTrafficJamPilotState(state); },
                        [this] {
                            m_logContext.debug(
                                "BLGuidanceController::TrafficJamPilotSubscription, onCancel");
                        }),
      m_adStatus(binder, m_logContext,
                 {"NaviSignalADStatusSubscription", "ExtCanMsgService connection not possible !"},
                 [this](const ExtCanMsgService::NaviSignalADStatusStatus& status) {
                     onAdStatus(status.u8ADStatus);
                 },
                 [this] { m_logContext.debug("NaviSignalADStatusSubscription, onCancel"); }) {
    m_settings = &m_guidanceSettings;
    setMonotonicClock(nullptr);
    setOperationState(lcm::OPERATION_STATE_INITIAL);
}

BLGuidanceController::~BLGuidanceController() {
    if (m_positionController != nullptr) m_positionController->deregisterPositionCtrlClient(this);
    if (m_positionProvider != nullptr) m_positionProvider->deregisterObserver(&m_positionObserver);
    m_connector.disconnect();
    if (m_routeController != nullptr) m_routeController->deregisterRouteCtrlClient(this);
    m_guidedRoute.reset();
}

// -- Lifecycle ------------------------------------------------------------------------------

void BLGuidanceController::onStart() {
    m_engineLost = false;
    m_roadBookEnabled = qz::base::config::Configuration::getSection("IVI_REG_ENABLE")
                            .getValue("guid_roadbook")
                            .asBool(0, false);
    m_waypointArrivalThresholdCm =
        static_cast<std::int64_t>(qz::base::config::Configuration::getSection("IVI")
                                      .getValue("waypoint_arrival_threshold_m")
                                      .asInt(0, 50)) *
        100;
    m_guidanceControl = m_interfaceFactory != nullptr ? m_interfaceFactory->getGuidance() : nullptr;
    m_roadBook = m_interfaceFactory != nullptr ? m_interfaceFactory->getRoadbook() : nullptr;
    m_location = m_interfaceFactory != nullptr ? m_interfaceFactory->getLocation() : nullptr;
    if (m_guidanceControl != nullptr && m_roadBook != nullptr && m_location != nullptr) {
        m_connector.addListener(m_guidanceControl, listenerFor(m_guidanceControl));
        m_connector.addListener(m_roadBook, listenerFor(m_roadBook));
        // The road and intersection names: the controller is up only once it is there too.
        m_connector.addListener(m_location, listenerFor(m_location));
        sendAnnouncementSettings();
    } else {
        // Without them the controller stays below UP.
        m_logContext.error("could not register to guidanceControl/guidanceExport, not available");
    }
    m_logContext.debug("onStart: connect Listeners");
    startGuidanceViewer();
    m_connector.connect();
    publishSettings();
    applyVoiceGuidanceMode();
    applyAudioTone("BLGuidanceController::onStart()");
    if (m_routeController != nullptr) m_routeController->registerRouteCtrlClient(this);
    m_trafficManeuverListHandler.registerObserver(this);
    m_waypointHandler.registerObserver(this);
    m_arrivalInfosWithToll.registerObserver(this);
    if (m_navMiddleware != nullptr) m_navMiddleware->registerNavMiddlewareListener(this);
    if (m_positionController != nullptr) m_positionController->registerPositionCtrlClient(this);
    // Kept over a stop: the moved test needs no engine.
    if (m_positionProvider != nullptr)
        m_positionProvider->registerObserver(&m_positionObserver, {pos::POSITION_PROPERTY_CURRENT_POSITION});
}

void BLGuidanceController::onConnectionChanged(bool allConnected) {
    m_logContext.debug("onConnectionChanged: %d", allConnected ? 1 : 0);
    if (allConnected) {
        if (m_guidanceControl == nullptr || m_roadBook == nullptr) return;
        subscribeEngine();
        // A restarted engine has lost them.
        sendAnnouncementSettings();
        startRoadBookHandlers();
        publishSettings();
        if (m_routeController != nullptr) m_routeController->registerRouteCtrlClient(this);
        setOperationState(lcm::OPERATION_STATE_UP);
        return;
    }
    if (m_operationState == lcm::OPERATION_STATE_STOPPING ||
        m_operationState == lcm::OPERATION_STATE_DOWN) {
        return;
    }
    m_logContext.error("Pellium was disconnected during state: %d stopping controller now!",
                       static_cast<int>(m_operationState));
    // A lost engine sends no status any more: the stop cannot wait for one.
    m_engineLost = true;
    onStop(1);
}

void BLGuidanceController::startRoadBookHandlers() {
    if (m_roadBookHandlersStarted) return;
    m_roadBookHandlersStarted = true;
    m_maneuverDataHandler.start(m_roadBook, m_guidanceControl, m_location,
                                m_interfaceFactory != nullptr ? m_interfaceFactory->getGuidanceExported() : nullptr,
                                m_interfaceFactory != nullptr ? m_interfaceFactory->getToll() : nullptr);
    m_maneuverTraveTime.start(m_roadBook);
    m_maneuverDataHandler.registerObserver(&m_maneuverListHandler);
    m_maneuverTraveTime.registerObserver(&m_maneuverListHandler);
    m_maneuverUpdateHandler.start(m_roadBook);
    m_maneuverUpdateHandler.registerObserver(&m_maneuverListHandler);
    m_maneuverListHandler.registerObserver(this);
    m_routeListHandler.start(m_roadBook, m_location, m_guidanceControl,
                             m_interfaceFactory != nullptr ? m_interfaceFactory->getGuidanceExported() : nullptr,
                             m_interfaceFactory != nullptr ? m_interfaceFactory->getToll() : nullptr);
    m_simpleManeuverHandler.start(m_guidanceControl, m_roadBook,
                                  m_interfaceFactory != nullptr ? m_interfaceFactory->getGuidanceExported() : nullptr);
    m_simpleManeuverHandler.registerObserver(this);
    m_waypointHandler.start(m_roadBook);
    m_waypointHandler.registerObserver(this);
    m_maneuverDataHandler.registerObserver(&m_waypointHandler);
    m_trafficManeuverListHandler.registerObserver(this);
    m_maneuverInfoHandler.start(m_roadBook);
    m_maneuverInfoHandler.registerObserver(this);
    m_trafficAlternativeHandler.start();
    m_trafficAlternativeHandler.registerObserver(this);
    m_trafficAlternativeHandler.setDynamicRoutingPlanning(
        m_guidanceSettings.guidanceSettings.dynamicRoutingPlanning);
    m_trafficAlternativeHandler.setProposalSink([this](const DetourProposal& proposal) {
        Guidance::RouteUpdateForDRGStatus status;
        status.routeUpdateForDRG.routeHandle = proposal.routeHandle;
        status.routeUpdateForDRG.shortenTimeHoursNoUnit = proposal.shortenTimeHoursNoUnit;
        status.routeUpdateForDRG.shortenTimeMinutesNoUnit = proposal.shortenTimeMinutesNoUnit;
        status.routeUpdateForDRG.shortenTimeValid = proposal.shortenTimeValid;
        status.routeUpdateForDRG.shortenDistance = proposal.shortenDistance;
        status.routeUpdateForDRG.shortenDistanceValid = proposal.shortenDistanceValid;
        setAttributeRouteUpdateForDRG(status);
    });
}

void BLGuidanceController::stopRoadBookHandlers() {
    if (!m_roadBookHandlersStarted) return;
    m_roadBookHandlersStarted = false;
    m_maneuverDataHandler.stop();
    m_maneuverTraveTime.stop();
    m_maneuverDataHandler.deregisterObserver(&m_maneuverListHandler);
    m_maneuverTraveTime.deregisterObserver(&m_maneuverListHandler);
    m_maneuverUpdateHandler.stop();
    m_maneuverUpdateHandler.deregisterObserver(&m_maneuverListHandler);
    m_maneuverListHandler.deregisterObserver(this);
    m_routeListHandler.stop();
    m_simpleManeuverHandler.stop();
    m_simpleManeuverHandler.deregisterObserver(this);
    m_trafficManeuverListHandler.deregisterObserver(this);
    m_waypointHandler.stop();
    m_waypointHandler.deregisterObserver(this);
    m_maneuverDataHandler.deregisterObserver(&m_waypointHandler);
    m_maneuverInfoHandler.stop();
    m_maneuverInfoHandler.deregisterObserver(this);
    m_trafficAlternativeHandler.deregisterObserver(this);
    m_trafficAlternativeHandler.stop();
}

bool BLGuidanceController::waypointLocation(std::uint64_t number, std::string& name,
                                            double& latitude, double& longitude) const {
    // The calculated route's list starts with the first place after the vehicle's position,
    // which the engine counts as location 0.
    const auto& waypoints = m_locationList.getWaypoints();
    if (number == 0 || number > waypoints.size()) return false;
    const common::BLLocation& location = waypoints[static_cast<std::size_t>(number - 1)].location;
    name = location.getDescription();
    latitude = location.getLatitude();
    longitude = location.getLongitude();
    return true;
}

void BLGuidanceController::subscribeGuidedRoadBook() {
    if (!m_guidedRoute || m_guidedRoute->getRouteHandle() == 0) return;
    m_maneuverDataHandler.unSubscribeRoadBook();
    m_maneuverDataHandler.subscribeRoadBook(m_guidedRoute->getRouteHandle(), 0);
    m_roadBookSubscribed = true;
    // Until the first position the whole route lies ahead.
    const std::uint32_t length = m_guidedRoute->distanceCm > 0
                                     ? static_cast<std::uint32_t>(m_guidedRoute->distanceCm) + 1
                                     : UINT32_MAX;
    m_maneuverListHandler.setVehiclePosition(m_guidedRoute->getRouteHandle(), length);
    subscribeRouteRoadBook();
    m_trafficAlternativeHandler.startGuidedRoute(m_guidedRoute);
}

void BLGuidanceController::onStop(int emergency) {
    (void)emergency;
    m_logContext.debug("onStop");
    if (isGuidanceActive() && m_guidanceControl != nullptr && !m_engineLost) {
        m_guidanceControl->stopGuidance(m_sessionHandle, 0, nullptr);
        cleanUpGuidance();
        // finishStop follows the engine's inactive status.
        m_stopPending = true;
        return;
    }
    cleanUpGuidance();
    finishStop();
}

void BLGuidanceController::finishStop() {
    m_logContext.debug("stop");
    setOperationState(lcm::OPERATION_STATE_STOPPING);
    if (m_routeController != nullptr) m_routeController->deregisterRouteCtrlClient(this);
    if (!m_engineLost) unsubscribeEngine();
    stopRoadBookHandlers();
    stopGuidanceViewer();
    m_arrivalInfosWithToll.deregisterObserver(this);
    if (m_navMiddleware != nullptr) m_navMiddleware->unregisterNavMiddlewareListener(this);
    m_connector.disconnect();
    m_guidanceControl = nullptr;
    m_roadBook = nullptr;
    m_location = nullptr;
    m_resolveRequests.clear();
    // Nothing stays on show from a guidance that is over.
    m_pendingStartGuidanceCall = Call<StartGuidanceRecord>();
    m_pendingStopGuidanceCall = Call<StopGuidanceRecord>();
    setAttributeGuidanceActive({false});
    setAttributeNextManeuverInfos({NextManeuverInfos()});
    setAttributeLaneInfos({LaneInfos()});
    setAttributeArrivalInfos({ArrivalInfos()});
    setAttributeArrivalInfosGuidedRoute({ArrivalInfos()});
    setAttributeGuidanceManeuverList({0, {}});
    setAttributeManeuverViewInfo({::qz::iface::mgr::com::quellor::navigation::GuidanceInfos::ManeuverViewInfo()});
    if (m_positionController != nullptr) m_positionController->deregisterPositionCtrlClient(this);
    setOperationState(lcm::OPERATION_STATE_DOWN);
}

void BLGuidanceController::onSessionHandleChanged(std::uint8_t sessionHandle) {
    m_sessionHandle = sessionHandle;
}

void BLGuidanceController::subscribeEngine() {
    m_guidanceControl->subscribeGuidanceStatusChanged();
    m_guidanceControl->subscribeWaypointReached();
    m_guidanceControl->subscribeActiveRouteChanged();
    m_roadBook->subscribeVehiclePositionInformation();
}

void BLGuidanceController::unsubscribeEngine() {
    if (m_guidanceControl != nullptr) {
        m_guidanceControl->unsubscribeGuidanceStatusChanged();
        m_guidanceControl->unsubscribeWaypointReached();
        m_guidanceControl->unsubscribeActiveRouteChanged();
    }
    if (m_roadBook != nullptr) m_roadBook->unsubscribeVehiclePositionInformation();
}

// -- Clients --------------------------------------------------------------------------------

void BLGuidanceController::registerGuidanceCtrlClient(IGuidanceCtrlClient* client) {
    if (client == nullptr) return;
    m_logContext.debug("registerGuidanceCtrlClient: %s", client->getClientName());
    m_guidanceCtrlClients.insert(client);
}

void BLGuidanceController::deregisterGuidanceCtrlClient(IGuidanceCtrlClient* client) {
    if (client == nullptr) return;
    m_logContext.debug("de-registerGuidanceCtrlClient: %s", client->getClientName());
    m_guidanceCtrlClients.erase(client);
}

void BLGuidanceController::notifyGuidedRouteChanged() {
    for (IGuidanceCtrlClient* client : m_guidanceCtrlClients) client->guidedRouteChanged(m_guidedRoute);
}

void BLGuidanceController::notifyGuidanceStateChanged(bool active) {
    for (IGuidanceCtrlClient* client : m_guidanceCtrlClients) client->guidanceStateChanged(active);
}

// -- Start and stop -------------------------------------------------------------------------

bool BLGuidanceController::isGuidanceActive() {
    return attributeGuidanceActive().getValue().isGuidanceActive;
}

void BLGuidanceController::newRouteAvailable(const RouteContainerPtr& route) {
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
    sendGuidanceInfo(0, 0);
}

void BLGuidanceController::removeRoute(const RouteContainerPtr& route) {
    // The guided route stays guided: its holder keeps the engine route until guidance lets go.
    m_routeListHandler.removeRoute(route);
    // Its handle may come back with another route and that route's own fee.
    if (route && route->getRouteHandle() == m_tollTextsRouteHandle) m_tollTextsRouteHandle = 0;
}

void BLGuidanceController::registerRouteListClient(IRouteListClient* client) {
    m_routeListHandler.registerRouteListClient(client);
}

void BLGuidanceController::deregisterRouteListClient(IRouteListClient* client) {
    m_routeListHandler.deregisterRouteListClient(client);
}

void BLGuidanceController::startRouteListInfo(std::uint32_t index, std::int32_t configuration) {
    m_routeListHandler.startRouteListInfo(index, configuration);
}

void BLGuidanceController::requestRouteList(std::uint32_t index, std::uint32_t start,
                                            std::uint32_t num) {
    m_routeListHandler.requestRouteList(index, start, num);
}

void BLGuidanceController::isSendRouteInfo(bool on) { m_routeListHandler.isSendRouteInfo(on); }

void BLGuidanceController::stopRouteListInfo(std::uint32_t index) {
    m_routeListHandler.stopRouteListInfo(index);
}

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
        m_logContext.warn("m_pGuidedRouteHandle is empty!");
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
    if (!m_startAfterMode) return;
    m_startAfterMode = false;
    qz::comm::failCall(m_pendingStartGuidanceCall);
    cleanUpGuidance();
}

void BLGuidanceController::onSetRouteCalculationModeNotProcessed(Ticket ticket) {
    m_logContext.error("onSetRouteCalculationModeNotProcessed");
    onSetRouteCalculationModeError(ticket);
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
    if (hadRoute) notifyGuidedRouteChanged();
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
    if (m_roadBookSubscribed) {
        m_roadBookSubscribed = false;
        m_maneuverDataHandler.unSubscribeRoadBook();
        setAttributeGuidanceManeuverList({0, {}});
    }
    notifyGuidanceStateChanged(false);
}

void BLGuidanceController::resetTracking() {
    m_currentManeuverHandle = -1;
    m_simpleManeuverHandler.resetManeuverInfo();
    m_hasCarPosition = false;
    dropRouteRoadBook();
    resetArrivalState();
}

// -- Automated driving ----------------------------------------------------------------------

void BLGuidanceController::setFrameworkAdas(
    const qz::comm::DynamicProxy<common::TrafficJamPilotSubscription::Adas>& adas) {
    m_logContext.debug("BLGuidanceController::setFrameworkAdas, start");
    m_trafficJamPilot.setProxy(adas);
}

void BLGuidanceController::onTrafficJamPilotState(std::int32_t state) {
    m_logContext.debug("BLGuidanceController::TrafficJamPilotSubscription, onStatus m_trafficJamPilotState: %d",
                       state);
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

void BLGuidanceController::restartGuidance() {
    const RouteContainerPtr route =
        m_routeController != nullptr ? m_routeController->getCurrentRoute() : RouteContainerPtr();
    if (!route || route->getRouteHandle() == 0) {
        // A route to where the vehicle is comes through newRouteAvailable.
        m_logContext.warn("restartGuidance: no current route");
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

void BLGuidanceController::resetArrivalState() {
    m_arrivalInfos.arrivalInfos.clear();
    m_arrivalInfos.currentDestinationIndex = 0;
    m_arrivalInfos.isApproachingCurrentDest = false;
    m_travelTimeList.clear();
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

void BLGuidanceController::onGuidanceStatusChanged(std::int32_t status) {
    m_lastGuidanceStatus = status;
    if (m_setDemoStopped) m_setDemoStopped(false);
    m_logContext.debug("onGuidanceStatusChanged: %d", status);
    if (status == pellium::guidance::GUIDANCE_STATUS_ACTIVE) {
        if (m_guidedRoute) {
            m_waypointHandler.startGuidance(m_guidedRoute->getRouteHandle());
            m_maneuverInfoHandler.startGuidance(m_guidedRoute->getRouteHandle());
        }
        if (m_guidedRoute && !m_settingsReset) persistGuidanceActive(true);
        if (m_guidedRoute && !m_engineLost) subscribeGuidedRoadBook();
        m_simpleManeuverHandler.subscribeManeuverInfo();
    } else if (status == pellium::guidance::GUIDANCE_STATUS_INACTIVE) {
        m_waypointHandler.stopGuidance();
        m_maneuverInfoHandler.stopGuidance();
        persistGuidanceActive(false);
        m_simpleManeuverHandler.unsubscribeManeuverInfo();
        // Guidance is over on the engine, whatever ended it: the panels go blank.
        setAttributeNextManeuverInfos({NextManeuverInfos()});
        setAttributeLaneInfos({LaneInfos()});
        if (!m_guidedRoute) {
            setAttributeArrivalInfos({ArrivalInfos()});
            setAttributeArrivalInfosGuidedRoute({ArrivalInfos()});
        }
    }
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

void BLGuidanceController::startDemoGuidance(bool flag) {
    if (m_guidanceControl == nullptr) return;
    m_startAfterMode = true;
    m_guidanceControl->setRouteCalculationMode(m_sessionHandle, {1, static_cast<std::uint8_t>(flag)},
                                               nullptr);
}

void BLGuidanceController::requestManeuverList() {
    if (isGuidanceActive()) m_simpleManeuverHandler.requestManeuverList();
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

// -- Next maneuver --------------------------------------------------------------------------

void BLGuidanceController::onGuidanceManeuverInfo(bool valid, std::uint8_t route,
                                                  std::int16_t maneuverHandle,
                                                  std::int32_t distanceCm, std::int32_t phase,
                                                  std::int32_t nextPhase, std::uint16_t calculatedNumber) {
    m_logContext.verbose("IfaceNaviGuidance::GuidanceManeuverInfo received!");
    if (valid && maneuverHandle == -1) m_simpleManeuverHandler.resetManeuverInfo();
    const std::uint8_t guided = m_guidedRoute ? m_guidedRoute->getRouteHandle() : 0;
    if (route == 0 || route != guided) return;
    m_currentManeuverHandle = maneuverHandle;
    m_simpleManeuverHandler.guidanceManeuverInfo(route, m_routeIdentification, maneuverHandle, distanceCm, phase,
                                                 nextPhase, calculatedNumber);
}

void BLGuidanceController::onNextManeuver(const ManeuverStorage& storage) {
    const std::uint32_t travelTimeS = storage.m_SimpleTimeData.m_traveTimeToManeuver;
    const NextManeuverInfos info =
        nextManeuverInfos(storage.m_Maneuver, storage.m_SimpleTimeData.m_distanceManeuver, travelTimeS,
                          static_cast<std::uint32_t>(m_clock() + travelTimeS), m_arrivalInfos.currentDestinationIndex,
                          m_systemLanguage, storage.m_ManeuverMetaInfo.m_Details);
    // Its lanes travel inside it; LaneInfos is the decision points'.
    setAttributeNextManeuverInfos({info});
    m_maneuverInfoHandler.updateDistanceTraveTime(info, m_routeIdentification);
}

// -- Position and remaining time ------------------------------------------------------------

void BLGuidanceController::onVehiclePositionInformation(
    const std::vector<pellium::roadbook::VehiclePosition>& positions) {
    const std::uint8_t guided = m_guidedRoute ? m_guidedRoute->getRouteHandle() : 0;
    // Free driving counts only for the calculation its road book named.
    const bool known = m_guidedRoute || m_routeIdentification.m_Uid != 0;
    const auto found = std::find_if(positions.begin(), positions.end(),
                                    [&](const pellium::roadbook::VehiclePosition& position) {
                                        return known && position.m_RouteHandle == guided &&
                                               sameUid(position.uid, m_routeIdentification);
                                    });
    if (found == positions.end()) {
        // Before the road book is subscribed the route's calculation is not known yet.
        if (m_roadBookSubscriptionHandle != 0)
            m_logContext.warn("onVehiclePositionInformation: current car position not found!");
        return;
    }
    const std::uint32_t position = found->carPositionCm;
    if (m_roadBookSubscribed && m_guidedRoute) m_maneuverListHandler.setVehiclePosition(guided, position);
    m_maneuverUpdateHandler.setVehiclePositionInformation(positions);
    forwardVehiclePosition(positions, position);
    const std::int64_t now = m_monotonicMs();
    if (m_hasCarPosition) {
        const std::int64_t moved = std::llabs(static_cast<std::int64_t>(position / 100) -
                                              static_cast<std::int64_t>(m_currentCarPosition / 100));
        if (moved <= POSITION_STEP_M && now - m_lastPositionUpdateMs < POSITION_PERIOD_MS) return;
    }
    m_hasCarPosition = true;
    m_currentCarPosition = position;
    m_lastPositionUpdateMs = now;
    if (m_guidedRoute) {
        skipWayPoint(position);
        if (!m_travelTimeList.empty()) updateDestinationInfo(position);
        if (m_drgDestinationPending) requestDrgDestinationInfo();
    }
    updateCurrentRoadbookItem(position, pellium::roadbook::ELEMENT_ROAD_NAME, m_roadNameList);
    updateCurrentRoadbookItem(position, pellium::roadbook::ELEMENT_ROAD_NUMBER, m_roadNumberList);
    updateDecisionPoints(position);
}

void BLGuidanceController::forwardVehiclePosition(
    const std::vector<pellium::roadbook::VehiclePosition>& positions, std::uint32_t distanceCm) {
    // The first entry goes out at once: until then they have no position at all.
    const bool first = !m_hasLastPositionEntry;
    if (!first) {
        m_forwardedMovementM += std::llabs(static_cast<std::int64_t>(distanceCm / 100) -
                                           static_cast<std::int64_t>(m_lastPositionEntryCm / 100));
    }
    m_hasLastPositionEntry = true;
    m_lastPositionEntryCm = distanceCm;
    if (!first && m_forwardedMovementM <= POSITION_STEP_M) return;
    m_forwardedMovementM = 0;
    m_maneuverInfoHandler.setVehiclePositionInformation(positions);
    m_waypointHandler.setVehiclePositionInformation(positions);
    m_routeListHandler.setVehiclePositionInformation(positions);
    // The jam-ahead list follows the vehicle as well.
    if (m_routeController != nullptr) m_routeController->setVehiclePositionInformation(positions);
}

void BLGuidanceController::updateDestinationInfo(std::uint32_t distanceCm) {
    if (m_roadBook == nullptr || m_guidanceControl == nullptr) {
        m_logContext.error("m_roadBook or m_guidanceControl is null");
        return;
    }
    if (!m_roadBookEnabled || !m_guidedRoute) return;
    m_roadBook->getRemainingTravelTime(m_guidedRoute->getRouteHandle(), m_routeIdentification,
                                       pellium::roadbook::TIME_MODE_TO_END, {distanceCm},
                                       DESTINATION_TIMES_TICKET);
}

void BLGuidanceController::onGetRemainingTravelTime(
    Ticket ticket, std::uint8_t route, pellium::roadbook::RouteUid,
    const std::vector<pellium::roadbook::TravelTime>& times) {
    // The list handlers' travel times come with tickets of their own.
    if (ticket != WAYPOINT_TIMES_TICKET && ticket != DESTINATION_TIMES_TICKET &&
        ticket != DRG_TIMES_TICKET) {
        return;
    }
    if (times.empty() || !m_guidedRoute || route != m_guidedRoute->getRouteHandle()) {
        m_logContext.warn("onGetRemainingTravelTime! no TravelTimeList or route handle mismatch!");
        return;
    }
    if (ticket == WAYPOINT_TIMES_TICKET) {
        // The first answer holds; the waypoints do not move on the route.
        if (m_travelTimeList.empty()) {
            m_travelTimeList = times;
            m_travelTimeRoute = route;
            m_travelTimeUid = m_routeIdentification;
        }
        return;
    }
    const std::uint32_t distanceCm = times.front().distanceCm;
    const std::uint32_t timeS = times.front().travelTimeS;
    // The traffic alternative is measured against exactly these figures.
    const bool forDetour = ticket == DRG_TIMES_TICKET;
    if (forDetour || distanceCm < UNRELIABLE_DISTANCE_CM || timeS != 0) {
        m_guidedRoute->distanceCm = static_cast<std::int32_t>(distanceCm);
        m_guidedRoute->timeToDestinationS = static_cast<std::int32_t>(timeS);
    }
    fillArrivalInfos(distanceCm, timeS, m_arrivalInfos, true);
    notifyArrivalInfos();
    // The route controller's waypoint records read these on remainingTravelTime.
    if (m_routeController != nullptr) {
        m_routeController->setWaypointArrivalInfos(waypointArrivalInfos(
            m_travelTimeList, m_locationList.getWaypoints().size(), distanceCm, timeS));
    }
    for (IGuidanceCtrlClient* client : m_guidanceCtrlClients) client->remainingTravelTime();
    if (forDetour) m_trafficAlternativeHandler.UpdateTrafficRouteInfo();
}

void BLGuidanceController::updateDRGDestinationInfo() {
    // Without a position yet, the first one asks for the remainder.
    if (!m_hasCarPosition) {
        m_drgDestinationPending = true;
        return;
    }
    requestDrgDestinationInfo();
}

void BLGuidanceController::requestDrgDestinationInfo() {
    m_drgDestinationPending = false;
    if (m_roadBook == nullptr || m_guidanceControl == nullptr) {
        m_logContext.error("m_roadBook or m_guidanceControl is null");
        return;
    }
    if (!m_roadBookEnabled || !m_guidedRoute) return;
    m_roadBook->getRemainingTravelTime(m_guidedRoute->getRouteHandle(), m_routeIdentification,
                                       pellium::roadbook::TIME_MODE_TO_END,
                                       {m_currentCarPosition / 100 * 100}, DRG_TIMES_TICKET);
}

void BLGuidanceController::onGetRemainingTravelTimeError(Ticket ticket) {
    if (ticket != WAYPOINT_TIMES_TICKET && ticket != DESTINATION_TIMES_TICKET &&
        ticket != DRG_TIMES_TICKET) {
        return;
    }
    // The next position asks again; the waypoints' times at the next road-book notification.
    m_logContext.warn("onGetRemainingTravelTimeError");
}

// -- The guided route's road book -----------------------------------------------------------

void BLGuidanceController::subscribeRouteRoadBook(std::int32_t pathRole) {
    if (pathRole == 3) {
        if (m_roadBookEnabled && m_roadBook != nullptr) {
            // Not the guided route's subscription: its answer is not taken for that one.
            m_roadBook->subscribe(0, 3, {pellium::roadbook::ELEMENT_ROAD_NAME}, {-1, -1}, nullptr);
        }
        return;
    }
    if (pathRole != 1) return;
    dropRouteRoadBook();
    if (!m_roadBookEnabled || m_roadBook == nullptr || !m_guidedRoute) return;
    m_roadBookSubscribing = true;
    ++m_roadBookSubscribesInFlight;
    // Decision points and road numbers too: without them neither would ever arrive.
    m_roadBook->subscribe(m_guidedRoute->getRouteHandle(), 1,
                          {pellium::roadbook::ELEMENT_WAYPOINT, pellium::roadbook::ELEMENT_MANEUVER,
                           pellium::roadbook::ELEMENT_ROAD_NAME,
                           pellium::roadbook::ELEMENT_START_OF_ROUTE,
                           pellium::roadbook::ELEMENT_DECISION_POINT,
                           pellium::roadbook::ELEMENT_ROAD_NUMBER},
                          {-1, -1}, SUBSCRIBE_TICKET);
}

void BLGuidanceController::dropRouteRoadBook() {
    m_roadBookSubscribing = false;
    if (m_roadBookSubscriptionHandle != 0 && m_roadBook != nullptr && !m_engineLost) {
        m_roadBook->unsubscribe(m_roadBookSubscriptionHandle, nullptr);
    }
    m_roadBookSubscriptionHandle = 0;
    m_routeIdentification = {};
    forgetRouteRoadBook();
}

void BLGuidanceController::forgetRouteRoadBook() {
    m_waypointInfoList.clear();
    m_waypointsReceived = 0;
    m_dist2destfirstWaypoint = 0;
    m_dist2firstWaypoint = 0;
    m_hasCarPosition = false;
    m_currentCarPosition = 0;
    forgetRoadBookElements();
}

void BLGuidanceController::onSubscribe(Ticket ticket, std::uint32_t subscriptionHandle,
                                       std::uint8_t route, RoadBookUid uid, std::int32_t,
                                       const std::vector<RoadBookProgress>& progress) {
    if (ticket != SUBSCRIBE_TICKET || m_roadBookSubscribesInFlight == 0) return;
    --m_roadBookSubscribesInFlight;
    // Answers come in request order: one with a newer request behind it is not wanted, nor
    // one for a guidance that is over.
    if (m_roadBookSubscribesInFlight != 0 || !m_roadBookSubscribing || !m_guidedRoute ||
        route != m_guidedRoute->getRouteHandle()) {
        if (m_roadBook != nullptr) m_roadBook->unsubscribe(subscriptionHandle, nullptr);
        return;
    }
    m_roadBookSubscribing = false;
    m_roadBookSubscriptionHandle = subscriptionHandle;
    m_routeIdentification = uid;
    // A route calculated anew (a waypoint skipped, other settings) has waypoints of its own: the
    // arrival starts over, while a restart on the same calculation keeps it.
    if (!m_travelTimeList.empty() && (route != m_travelTimeRoute || !sameUid(uid, m_travelTimeUid))) {
        resetArrivalState();
    }
    processNotificationSet(route, uid, progress);
}

void BLGuidanceController::onSubscribeError(Ticket ticket) {
    if (ticket != SUBSCRIBE_TICKET || m_roadBookSubscribesInFlight == 0) return;
    --m_roadBookSubscribesInFlight;
    m_logContext.warn("onSubscribeError!");
}

void BLGuidanceController::onSubscribeNotProcessed(Ticket ticket) {
    if (ticket != SUBSCRIBE_TICKET || m_roadBookSubscribesInFlight == 0) return;
    --m_roadBookSubscribesInFlight;
    m_logContext.warn("onSubscribeNotProcessed!");
}

void BLGuidanceController::onProgressNotification(std::uint8_t route, RoadBookUid uid,
                                                  const std::vector<RoadBookProgress>& progress) {
    processNotificationSet(route, uid, progress);
}

void BLGuidanceController::processNotificationSet(std::uint8_t route, RoadBookUid uid,
                                                  const std::vector<RoadBookProgress>& progress) {
    if (route == 0) {
        // Free driving: its road names, numbers and decision points, of the known calculation.
        if (m_routeIdentification.m_Uid == 0 || uid.m_Uid != m_routeIdentification.m_Uid) {
            m_logContext.debug("processNotificationSet: free drive of another calculation (%u)", uid.m_Uid);
            return;
        }
        for (const RoadBookProgress& set : progress) collectRoadBookItems(set);
        return;
    }
    if (!m_guidedRoute || route != m_guidedRoute->getRouteHandle() ||
        m_roadBookSubscriptionHandle == 0) {
        m_logContext.debug("processNotificationSet: not the guided route (%u)",
                           static_cast<unsigned>(route));
        return;
    }
    if (m_routeIdentification.m_Uid == 0) m_routeIdentification = uid;
    if (uid.m_Uid != m_routeIdentification.m_Uid) {
        m_logContext.debug("processNotificationSet: another calculation of the route (%u)", uid.m_Uid);
        return;
    }
    for (const RoadBookProgress& set : progress) {
        m_logContext.debug("processNotificationSet: element type %d, %zu items",
                           set.m_ElementType, set.m_UpdateInformation.size());
        if (set.m_ElementType == pellium::roadbook::ELEMENT_WAYPOINT) {
            for (const RoadBookItem& item : set.m_UpdateInformation) {
                m_waypointInfoList.push_back(item);
                ++m_waypointsReceived;
                m_dist2destfirstWaypoint =
                    std::max<std::int64_t>(m_dist2destfirstWaypoint, item.StartOfEvent);
            }
        } else if (set.m_ElementType != pellium::roadbook::ELEMENT_START_OF_ROUTE) {
            collectRoadBookItems(set);
        } else {
            for (const RoadBookItem& item : set.m_UpdateInformation) {
                m_currentCarPosition = item.StartOfEvent;
                m_hasCarPosition = true;
            }
            if (m_hasCarPosition) updateDestinationInfo(m_currentCarPosition / 100 * 100);
        }
    }
    // The destination has arrived in the list: every waypoint's travel time to the end, once.
    if (m_waypointInfoList.empty() || m_waypointInfoList.back().StartOfEvent != 0 ||
        !m_travelTimeList.empty() || !m_roadBookEnabled || m_roadBook == nullptr) {
        return;
    }
    std::vector<std::uint32_t> distances;
    for (const RoadBookItem& item : m_waypointInfoList) distances.push_back(item.StartOfEvent);
    m_roadBook->getRemainingTravelTime(route, m_routeIdentification,
                                       pellium::roadbook::TIME_MODE_TO_END, distances,
                                       WAYPOINT_TIMES_TICKET);
    if (m_hasCarPosition) updateDestinationInfo(m_currentCarPosition / 100 * 100);
}

void BLGuidanceController::onSubscriptionUpdate(const std::vector<std::uint32_t>& subscriptionHandles,
                                                std::uint8_t route, RoadBookUid uid) {
    if (m_roadBookSubscriptionHandle == 0 || sameUid(uid, m_routeIdentification) ||
        std::find(subscriptionHandles.begin(), subscriptionHandles.end(),
                  m_roadBookSubscriptionHandle) == subscriptionHandles.end()) {
        return;
    }
    if (route == 0) {
        // The engine follows free driving now: what lay ahead on the route is gone, the
        // waypoints stay for the route.
        m_logContext.debug("the RouteUid has changed; guidance state is 'inactive'; DecisionPoitList will be cleared");
        m_routeIdentification = uid;
        forgetRoadBookElements();
        m_hasCarPosition = false;
        m_currentCarPosition = 0;
        return;
    }
    if (!m_guidedRoute || route != m_guidedRoute->getRouteHandle()) return;
    // Recalculated under the same handle: what was collected belongs to the old calculation.
    m_logContext.debug("RouteUid changed");
    m_routeIdentification = uid;
    forgetRouteRoadBook();
    resetArrivalState();
}

// -- Arrival --------------------------------------------------------------------------------

void BLGuidanceController::setTollDataForArrivalInfos(const std::vector<std::string>& texts,
                                                      std::uint32_t routeHandle) {
    m_logContext.debug("setTollDataForArrivalInfos routeHandle: %u, texts: %zu", routeHandle,
                       texts.size());
    // Kept for the guided route's arrival, and set in what ArrivalInfos shows now (before
    // guidance that is the calculated route's own arrival).
    m_arrivalInfos.tollToDestination = texts;
    m_arrivalInfos.tollToDestinationValid = !texts.empty();
    m_tollTextsRouteHandle = routeHandle;
    ArrivalInfosRecord::status_type shown = attributeArrivalInfos().getValue();
    shown.arrivalInfos.tollToDestination = texts;
    shown.arrivalInfos.tollToDestinationValid = !texts.empty();
    setAttributeArrivalInfos(shown);
}

void BLGuidanceController::fillArrivalInfos(std::uint32_t distanceCm, std::uint32_t timeS,
                                            ArrivalInfos& record, bool withWaypoints) {
    record.isUseDestination = m_guidanceSettings.guidanceSettings.isUseDestination;
    record.isETA = m_guidanceSettings.guidanceSettings.isETA;
    auto& entries = record.arrivalInfos;
    if (!withWaypoints) {
        if (entries.empty()) {
            entries.emplace_back();
            record.currentDestinationIndex = 0;
            record.isApproachingCurrentDest = false;
        }
        fillArrivalInfo(static_cast<std::int32_t>(distanceCm), static_cast<std::int32_t>(timeS),
                        entries.front());
        return;
    }
    for (std::size_t i = 0; i < m_travelTimeList.size(); ++i) {
        const TravelTime& waypoint = m_travelTimeList[i];
        std::int32_t d = 0;
        std::int32_t t = 0;
        const bool behind = distanceCm < waypoint.distanceCm;
        if (!behind) {
            d = static_cast<std::int32_t>(distanceCm - waypoint.distanceCm);
            if (timeS < waypoint.travelTimeS) {
                m_logContext.warn("fillArrivalInfos, travelTime to End less than waypoint TravelTime!");
            } else {
                t = static_cast<std::int32_t>(timeS - waypoint.travelTimeS);
            }
        }
        if (i >= entries.size()) {
            if (behind) m_logContext.warn("fillArrivalInfos, lack of waypoint: %zu", i);
            entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(i), RouteInfos::ArrivalInfo());
        }
        fillArrivalInfo(d, t, entries[i]);
    }
}

void BLGuidanceController::fillArrivalInfo(std::int32_t d, std::int32_t t,
                                           RouteInfos::ArrivalInfo& info) {
    info.timeToDest = t;
    info.timeToDestination =
        common::BLUnitFormatter::formatTime(t, common::BLUnitFormatter::TIME_LAYOUT_DURATION);
    info.timeOfArrival = arrivalTime(t);
    std::int32_t unit = 0;
    std::string text;
    common::BLUnitFormatter::formatDistanceValueAndUnit(d, info.distanceToDestinationNoUnit, unit,
                                                        text);
    info.distanceUnit = unit == common::BLUnitFormatter::DISTANCE_UNIT_KILOMETERS
                            ? navigation::InfoTypes::DistanceUnit::KILOMETERS
                            : navigation::InfoTypes::DistanceUnit::METERS;
    info.distanceToDestination =
        m_pLifecycleProvider != nullptr ? m_pLifecycleProvider->formatDistance(static_cast<double>(d))
                                        : common::BLUnitFormatter::formatDistance(d, 0);
    info.distanceToDest = common::BLUnitFormatter::roundDistance(d);
}

RouteInfos::DateTime BLGuidanceController::arrivalTime(std::int32_t timeS) const {
    const std::time_t arrival = static_cast<std::time_t>(m_clock() + timeS);
    std::tm fields{};
    gmtime_r(&arrival, &fields);
    RouteInfos::DateTime time;
    time.Year = static_cast<std::uint32_t>(fields.tm_year + 1900);
    time.Month = static_cast<std::uint32_t>(fields.tm_mon + 1);
    time.Day = static_cast<std::uint32_t>(fields.tm_mday);
    time.Hour = static_cast<std::uint32_t>(fields.tm_hour);
    time.Minute = static_cast<std::uint32_t>(fields.tm_min);
    time.Second = static_cast<std::uint32_t>(fields.tm_sec);
    return time;
}

void BLGuidanceController::notifyArrivalInfos() {
    if (m_arrivalInfos.arrivalInfos.empty()) return;
    const RouteInfos::ArrivalInfo& last = m_arrivalInfos.arrivalInfos.back();
    if (last.timeToDest == 0 && last.distanceToDest == 0) return;
    setAttributeArrivalInfosGuidedRoute({m_arrivalInfos});
    setAttributeArrivalInfos({m_arrivalInfos});
    if (m_navMiddleware != nullptr && m_navMiddleware->isConnected()) {
        std::vector<mw::IBLNavMiddleware::RemainingInfo> remaining;
        const auto& entries = m_arrivalInfos.arrivalInfos;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            mw::IBLNavMiddleware::RemainingInfo info;
            info.kind = i + 1 == entries.size() ? FINAL_DESTINATION_KIND : static_cast<std::int32_t>(i + 1);
            info.distance = entries[i].distanceToDest;
            info.time = entries[i].timeToDest;
            remaining.push_back(info);
        }
        m_navMiddleware->SetRemainingInfo(remaining);
    }
    if (m_arrivalInfos.currentDestinationIndex >= m_arrivalInfos.arrivalInfos.size()) {
        m_logContext.warn("notifyArrivalInfos, currentDestinationIndex:%u larger than size:%zu",
                          m_arrivalInfos.currentDestinationIndex, m_arrivalInfos.arrivalInfos.size());
    }
}

// -- Waypoints ------------------------------------------------------------------------------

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

void BLGuidanceController::onWaypointReached(bool isDestination) {
    m_logContext.debug("onWaypointReached isDestination: %d", isDestination ? 1 : 0);
    // A demo drive keeps guidance: the position controller ends the demo at its destination.
    // Until the next status change, so does one just stopped.
    if ((m_demoRunning && m_demoRunning()) || (m_demoStopped && m_demoStopped())) {
        if (isDestination) {
            m_arrivalInfos.currentDestinationIndex =
                m_arrivalInfos.arrivalInfos.empty()
                    ? 0
                    : static_cast<std::uint32_t>(m_arrivalInfos.arrivalInfos.size() - 1);
        } else {
            ++m_arrivalInfos.currentDestinationIndex;
        }
        // The demo drive goes on: the route stays.
        if (m_routeController != nullptr) {
            m_routeController->updateCurrentDestinationIndex(isDestination ? 0 : hmiWaypointIndex(),
                                                             false);
        }
        notifyArrivalInfos();
        const std::vector<IGuidanceCtrlClient*> clients(m_guidanceCtrlClients.begin(), m_guidanceCtrlClients.end());
        for (IGuidanceCtrlClient* client : clients) client->demoDestinationReached(isDestination);
        return;
    }
    if (isDestination) {
        m_arrivalInfos.isApproachingCurrentDest = true;
        m_arrivalInfos.currentDestinationIndex =
            m_arrivalInfos.arrivalInfos.empty()
                ? 0
                : static_cast<std::uint32_t>(m_arrivalInfos.arrivalInfos.size() - 1);
        notifyArrivalInfos();
        setAttributeFinalDestinationReached({true});
        if (m_routeController != nullptr) {
            m_routeController->updateCurrentDestinationIndex(hmiWaypointIndex(), true);
        }
        if (m_destinationMemory != nullptr) m_destinationMemory->setNumberOfWaypointsReached(routePointsReached(true));
        // Guidance ends here without a stop request; the engine's next status turns it off.
        cleanUpGuidance();
        sendGuidanceInfo(0, 1);
        return;
    }
    if (!m_guidedRoute || m_guidedRoute->getRouteHandle() == 0) return;
    m_arrivalInfos.isApproachingCurrentDest = true;
    notifyArrivalInfos();
    setAttributeFinalDestinationReached({false});
    m_arrivalInfos.isApproachingCurrentDest = false;
    ++m_arrivalInfos.currentDestinationIndex;
    if (m_routeController != nullptr) {
        m_routeController->updateCurrentDestinationIndex(hmiWaypointIndex(), false);
    }
    if (m_destinationMemory != nullptr) m_destinationMemory->setNumberOfWaypointsReached(routePointsReached(false));
    // The position may have seen it passed and dropped it already: then it is not the next
    // waypoint that goes.
    if (m_waypointInfoList.size() + m_arrivalInfos.currentDestinationIndex > m_waypointsReceived) {
        removeWaypoint();
    }
}

void BLGuidanceController::removeWaypoint() {
    const auto furthest = std::find_if(m_waypointInfoList.begin(), m_waypointInfoList.end(),
                                       [this](const RoadBookItem& item) {
                                           return item.StartOfEvent == m_dist2destfirstWaypoint;
                                       });
    if (furthest == m_waypointInfoList.end()) return;
    m_waypointInfoList.erase(furthest);
    m_dist2destfirstWaypoint = 0;
    m_dist2firstWaypoint = 0;
    for (const RoadBookItem& item : m_waypointInfoList) {
        m_dist2destfirstWaypoint = std::max<std::int64_t>(m_dist2destfirstWaypoint, item.StartOfEvent);
    }
}

void BLGuidanceController::skipWayPoint(std::uint32_t distanceCm) {
    // The vehicle's distance to the next waypoint; negative once passed.
    const std::int64_t toWaypoint = static_cast<std::int64_t>(distanceCm) - m_dist2destfirstWaypoint;
    const std::int64_t threshold = m_waypointArrivalThresholdCm;
    if (m_dist2firstWaypoint < threshold && threshold < toWaypoint && m_dist2destfirstWaypoint != 0 &&
        m_dist2firstWaypoint != 0) {
        // Came near the waypoint and drove away from it without passing it.
        if (m_waypointInfoList.size() < 2) {
            m_logContext.debug("There is only destination and don't skip");
        } else {
            m_logContext.debug("skipWayPoint: waypoint at %lld cm left behind, skipped",
                               static_cast<long long>(m_dist2destfirstWaypoint));
            if (m_routeController != nullptr) m_routeController->skipNextWaypoint();
            removeWaypoint();
        }
    }
    if (!m_waypointInfoList.empty()) m_dist2firstWaypoint = toWaypoint;
    if (m_dist2firstWaypoint < 0 && m_waypointInfoList.size() >= 2) removeWaypoint();
}

// -- Head unit ------------------------------------------------------------------------------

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
    if (static_cast<std::size_t>(index) + 1 == waypoints.size()) {
        // A final destination without a name of its own shows as "--".
        char coordinate[64];
        std::snprintf(coordinate, sizeof(coordinate), "%.4f,%.4f", location.getLatitude(),
                      location.getLongitude());
        const std::string& text = location.getDescription();
        m_navMiddleware->setWaypointName(1, text.empty() || text == coordinate ? "--" : text);
    } else {
        m_navMiddleware->setWaypointName(0, location.getDescription());
    }
    m_waypointNamePending = false;
}

// The points of the guided route reached so far, its start included: what a resumed route
// skips. At the destination, all of them.
std::uint32_t BLGuidanceController::hmiWaypointIndex() const {
    // The arrival list holds the waypoints ahead at the start; the route's list also the
    // ones before them (the start point at least).
    const std::size_t points = m_locationList.getWaypoints().size();
    const std::size_t arrivals = m_arrivalInfos.arrivalInfos.size();
    const std::uint32_t index = m_arrivalInfos.currentDestinationIndex;
    return points > arrivals ? index + static_cast<std::uint32_t>(points - arrivals) : index;
}

std::uint32_t BLGuidanceController::routePointsReached(bool destination) const {
    const std::uint32_t points = static_cast<std::uint32_t>(m_locationList.getWaypoints().size());
    const std::uint32_t reached = 1 + m_arrivalInfos.currentDestinationIndex + (destination ? 1 : 0);
    if (points == 0) return reached;
    return destination ? points : std::min(reached, points);
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
