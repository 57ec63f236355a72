// The guidance controller's construction and lifecycle: the engine services it listens to,
// their connection state (the controller is UP while all of them are there), the road-book
// handlers it starts with them, its clients, and the route list's calls, which its handler
// serves.

#include "guidance/BLGuidanceController.h"

#include "common/BLUnitFormatter.h"
#include "common/LifecycleNumbers.h"
#include "config/Configuration.h"

#include <chrono>

namespace bl {
namespace mgr {
namespace guidance {

namespace {

// Takes the controller from INITIAL to UP and down again in step with the engine connection.
// onStart fetches the engine services, adds their listeners and connects; onConnectionChanged then
// subscribes, starts the road-book handlers and reports UP. onStop either asks a guiding engine to
// stop and leaves the teardown to its inactive status, or runs finishStop at once. m_engineLost
// decides whether the engine is still spoken to, and m_operationState keeps a disconnect during
// the teardown from starting another stop. Client and route-list calls sit beside this, and the
// seconds read here are the default clock.
std::int64_t systemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The remainder of a negative number is negative in C++, so a day is added and the remainder taken
// again: -1 gives 86399, 90000 gives 3600. The result stays within 0 to 86399 and fits the
// unsigned type.
std::uint64_t secondsOfDay(std::int64_t seconds) {
    const std::int64_t day = 86400;
    return static_cast<std::uint64_t>((seconds % day + day) % day);
}

}  // namespace

// Only wires the members together: several handlers get callbacks that capture this, so the
// controller must stay at its address and outlive them. No engine service is fetched before
// onStart.
BLGuidanceController::BLGuidanceController(const qz::core::ResourcesBinder& binder,
                                           main::IInterfaceFactory* interfaceFactory,
                                           ILifecycleProvider* lifecycleProvider,
                                           route::IBLRouteController* routeController,
                                           std::function<std::int64_t()> clock)
    : detail::SettingsClient(lifecycleProvider, CLIENT_NAME),
      detail::EngineListeners(binder),
      m_interfaceFactory(interfaceFactory),
      m_routeController(routeController),
      m_logContext(CLIENT_NAME),
      m_clock(clock ? std::move(clock) : std::function<std::int64_t()>(&systemSeconds)),
      m_connector(this, binder.getAgent()),
      m_maneuverDataHandler(binder, interfaceFactory,
                            BLManeuverData::waypointsOf([this](common::BLRoute& route) {
                                // Asked through the controller at the time of the call, so the
                                // waypoints come from the route calculated then, not from one
                                // known at construction.
                                return calculatedRoute(route);
                            })),
      m_maneuverTraveTime(binder, interfaceFactory),
      m_maneuverUpdateHandler(binder, interfaceFactory),
      m_maneuverListHandler(m_maneuverTraveTime, m_maneuverUpdateHandler),
      m_simpleManeuverHandler(binder, interfaceFactory),
      m_trafficManeuverListHandler(binder, interfaceFactory, this),
      m_waypointHandler(binder, interfaceFactory),
      m_maneuverInfoHandler(binder, interfaceFactory),
      m_routeListHandler(
          binder, interfaceFactory, this, nullptr, nullptr,
          // The route list's arrival times of day follow the same clock as the other arrivals.
          clock ? BLRouteListHandler::Clock([this] { return secondsOfDay(m_clock()); })
                : BLRouteListHandler::Clock()),
      m_trafficAlternativeHandler(binder, interfaceFactory,
                                  [lifecycleProvider](double centimetres) {
                                      // The pointer is captured by value and must stay valid as
                                      // long as the handler may format. Without a provider the
                                      // plain unit formatter takes over, as it does for the
                                      // arrival distances.
                                      return lifecycleProvider != nullptr
                                                 ? lifecycleProvider->formatDistance(centimetres)
                                                 : common::BLUnitFormatter::formatDistance(centimetres, 0);
                                  }),
      m_trafficJamPilot(binder, m_logContext,
                        [this](std::int32_t state) { onTrafficJamPilotState(state); },
                        [this] {
                            // A cancelled subscription leaves m_autonomousDrivingIsActive at its
                            // last value.
                            m_logContext.debug(
                                "BLGuidanceController::TrafficJamPilotSubscription, onCancel");
                        }),
      m_adStatus(binder, m_logContext,
                 {"NaviSignalADStatusSubscription", "Failed to register connection status listener", true},
                 [this](const ExtCanMsgService::NaviSignalADStatusStatus& status) {
                     onAdStatus(status.u8ADStatus);
                 },
                 [this] { m_logContext.debug("NaviSignalADStatusSubscription, onCancel"); }) {
    // Points at a member of this object, so both names show the same settings and a change through
    // one is seen through the other.
    m_settings = &m_guidanceSettings;
    // The three callbacks use m_routeController without a test of their own, so they may be
    // installed only when it is there. Otherwise the route list handler is given no route source.
    if (m_routeController != nullptr) {
        BLRouteListHandler::RouteSource routes;
        routes.currentRoute = [this] { return m_routeController->getCurrentRoute(); };
        routes.alternativeRoute = [this](std::uint32_t index) { return m_routeController->getAlternativeRoute(index); };
        // The route controller answers with a handle and fills the route passed in; handle 0 means
        // there is no calculated route, which becomes false here.
        routes.calculatedRoute = [this](common::BLRoute& route) {
            return m_routeController->getCalculatedRoute(route) != 0;
        };
        m_routeListHandler.setRouteSource(std::move(routes));
    }
    setMonotonicClock(nullptr);
    setOperationState(lcm::OPERATION_STATE_INITIAL);
}

// Withdraws this object from those that hold a pointer to it. The position observer needs it here
// because finishStop leaves it registered; the others may still be registered if no stop was
// completed.
BLGuidanceController::~BLGuidanceController() {
    if (m_positionController != nullptr) m_positionController->deregisterPositionCtrlClient(this);
    if (m_positionProvider != nullptr) m_positionProvider->deregisterObserver(&m_positionObserver);
    m_connector.disconnect();
    if (m_routeController != nullptr) m_routeController->deregisterRouteCtrlClient(this);
    m_guidedRoute.reset();
}

// -- Lifecycle ------------------------------------------------------------------------------

void BLGuidanceController::onStart() {
    // Left set by a lost connection. Were it kept, the next stop would neither ask the engine to
    // end a guidance nor unsubscribe from it.
    m_engineLost = false;
    m_roadBookEnabled = qz::base::config::Configuration::getSection("IVI_REG_ENABLE")
                            .getValue("guid_roadbook")
                            .asBool(0, false);
    // Metres become centimetres: a setting of 50 gives 5000. The widening comes before the
    // multiplication, so a large setting cannot overflow an int.
    m_waypointArrivalThresholdCm =
        static_cast<std::int64_t>(qz::base::config::Configuration::getSection("IVI")
                                      .getValue("waypoint_arrival_threshold_m")
                                      .asInt(0, 50)) *
        100;
    // Fetched on each start, since finishStop sets the four pointers to null. Without a factory
    // they stay null and the block below reports the error.
    m_guidanceControl = m_interfaceFactory != nullptr ? m_interfaceFactory->getGuidance() : nullptr;
    m_guidanceExport = m_interfaceFactory != nullptr ? m_interfaceFactory->getGuidanceExported() : nullptr;
    m_roadBook = m_interfaceFactory != nullptr ? m_interfaceFactory->getRoadbook() : nullptr;
    m_location = m_interfaceFactory != nullptr ? m_interfaceFactory->getLocation() : nullptr;
    // All four or none: with one service missing no listener is added, not even for those that are
    // there.
    if (m_guidanceControl != nullptr && m_guidanceExport != nullptr && m_roadBook != nullptr &&
        m_location != nullptr) {
        m_connector.addListener(m_guidanceControl, listenerFor(m_guidanceControl));
        // The maneuver meta information the handlers ask for reaches this listener too.
        m_connector.addListener(m_guidanceExport, listenerFor(m_guidanceExport));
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
    // Comes after the listeners are added, so that the connection is made with the full set whose
    // state onConnectionChanged reports.
    m_connector.connect();
    // The switch alone is not enough, because the subscribing method uses m_roadBook without
    // testing it. subscribeEngine repeats these subscriptions once the connection is up.
    if (m_roadBookEnabled && m_roadBook != nullptr) subscribeRoadBookNotifications();
    publishSettings();
    applyVoiceGuidanceMode();
    applyAudioTone(true);
    if (m_routeController != nullptr) m_routeController->registerRouteCtrlClient(this);
    // These observers do not wait for the engine connection. startRoadBookHandlers registers the
    // first two again, and finishStop removes them even if those handlers never started.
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
        // subscribeEngine and the handlers' start rely on these pointers, so a report that arrives
        // without them must not lead to UP.
        if (m_guidanceControl == nullptr || m_guidanceExport == nullptr || m_roadBook == nullptr) return;
        subscribeEngine();
        // A restarted engine has lost them.
        sendAnnouncementSettings();
        // Does nothing if the handlers already run, so a repeated connected report does not start
        // them twice.
        startRoadBookHandlers();
        publishSettings();
        if (m_routeController != nullptr) m_routeController->registerRouteCtrlClient(this);
        // Set last: whoever sees UP finds the engine subscribed, the announcement settings sent
        // and the handlers started.
        setOperationState(lcm::OPERATION_STATE_UP);
        return;
    }
    // finishStop enters STOPPING before it disconnects the connector. A disconnect reported during
    // or after that belongs to the stop itself and must not begin another one.
    if (m_operationState == lcm::OPERATION_STATE_STOPPING ||
        m_operationState == lcm::OPERATION_STATE_DOWN) {
        return;
    }
    m_logContext.error("Pellium was disconnected during state: %d stopping controller now!",
                       static_cast<int>(m_operationState));
    // A lost engine sends no status any more: the stop cannot wait for one.
    m_engineLost = true;
    // The argument has no effect in onStop; it is m_engineLost that makes the stop run through to
    // DOWN at once instead of waiting.
    onStop(1);
}

// Starts the handlers and links them into a chain: maneuver data, travel times and updates feed
// the maneuver list handler, which reports to this controller. The flag makes repeated calls
// harmless, and stopRoadBookHandlers must undo each link made here.
void BLGuidanceController::startRoadBookHandlers() {
    if (m_roadBookHandlersStarted) return;
    m_roadBookHandlersStarted = true;
    // The export and toll services are asked from the factory again and may be null here; the road
    // book and guidance control were tested by onConnectionChanged.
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
                             m_interfaceFactory != nullptr ? m_interfaceFactory->getGuidanceExported() : nullptr);
    m_simpleManeuverHandler.start(m_guidanceControl, m_roadBook,
                                  m_interfaceFactory != nullptr ? m_interfaceFactory->getGuidanceExported() : nullptr);
    m_simpleManeuverHandler.registerObserver(this);
    m_waypointHandler.start(m_roadBook);
    m_waypointHandler.registerObserver(this);
    // Maneuver data has a second listener besides the maneuver list: the waypoint handler gets it
    // too, and reports to this controller in turn.
    m_maneuverDataHandler.registerObserver(&m_waypointHandler);
    m_trafficManeuverListHandler.registerObserver(this);
    m_maneuverInfoHandler.start(m_roadBook);
    m_maneuverInfoHandler.registerObserver(this);
    m_trafficAlternativeHandler.start();
    m_trafficAlternativeHandler.registerObserver(this);
    // Hands over the setting as it stands now, since it may have been changed while the handlers
    // were stopped.
    m_trafficAlternativeHandler.setDynamicRoutingPlanning(
        m_guidanceSettings.guidanceSettings.dynamicRoutingPlanning);
    // A proposal is copied field by field into the attribute's status, validity flags included, so
    // a time or distance marked invalid is passed on as such. The sink captures this and is not
    // removed when the handlers stop.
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

// The counterpart of startRoadBookHandlers, to be changed together with it: a link left standing
// would still be there at the next start. Without a preceding start it returns at once, which is
// the case for a stop that comes before the connection.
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

void BLGuidanceController::onStop(int emergency) {
    (void)emergency;
    m_logContext.debug("onStop");
    // At once, also while the stop waits for the engine: a stopping controller takes no
    // more configuration changes nor head-unit events.
    if (m_configurationProvider != nullptr) m_configurationProvider->deregisterObserver(this);
    if (m_navMiddleware != nullptr) m_navMiddleware->unregisterNavMiddlewareListener(this);
    // Waiting makes sense only if a guidance runs and the engine can still answer. Listeners and
    // subscriptions are left in place on this path, because the inactive status has to come in
    // through them.
    if (isGuidanceActive() && m_guidanceControl != nullptr && !m_engineLost) {
        m_guidanceControl->stopGuidance(m_sessionHandle, 0, nullptr);
        cleanUpGuidance();
        // finishStop follows the engine's inactive status.
        m_stopPending = true;
        return;
    }
    // No guidance to end, or no engine to end it: the local state is cleared and the teardown
    // follows in the same call, so the controller is DOWN on return.
    cleanUpGuidance();
    finishStop();
}

// The second half of a stop, run directly by onStop or after the engine's inactive status. The
// order matters: the state changes first, the engine is unsubscribed while its pointers are still
// set, and DOWN is reported when all else is done.
void BLGuidanceController::finishStop() {
    m_logContext.debug("stop");
    setOperationState(lcm::OPERATION_STATE_STOPPING);
    if (m_routeController != nullptr) m_routeController->deregisterRouteCtrlClient(this);
    // With the engine gone there is nobody to unsubscribe from; the next connection subscribes
    // afresh in subscribeEngine.
    if (!m_engineLost) unsubscribeEngine();
    stopRoadBookHandlers();
    // Registered at start, so also left by a stop that came before the connection.
    m_trafficManeuverListHandler.deregisterObserver(this);
    m_waypointHandler.deregisterObserver(this);
    stopGuidanceViewer();
    m_arrivalInfosWithToll.deregisterObserver(this);
    m_connector.disconnect();
    // Has to follow unsubscribeEngine, which skips services that are null. From here on, a
    // connected report returns early until onStart has fetched them again.
    m_guidanceControl = nullptr;
    m_guidanceExport = nullptr;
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

// Kept because onStop needs the handle to tell the engine which session's guidance to stop.
void BLGuidanceController::onSessionHandleChanged(std::uint8_t sessionHandle) {
    m_sessionHandle = sessionHandle;
}

// Uses m_guidanceControl without a test, so the caller must have made sure of it, as
// onConnectionChanged does. The three notifications here are undone one by one in
// unsubscribeEngine.
void BLGuidanceController::subscribeEngine() {
    m_guidanceControl->subscribeGuidanceStatusChanged();
    m_guidanceControl->subscribeWaypointReached();
    m_guidanceControl->subscribeActiveRouteChanged();
    // A restarted engine has lost them.
    if (m_roadBookEnabled) subscribeRoadBookNotifications();
}

// A recalculated guided route (its new uid) and more of its road book, and the vehicle's place
// on it.
void BLGuidanceController::subscribeRoadBookNotifications() {
    // The caller checks m_roadBook. Two paths lead here, onStart and each new connection, both
    // only with the road-book switch on.
    m_roadBook->registerSubscriptionUpdate();
    m_roadBook->registerProgress();
    m_roadBook->subscribeVehiclePositionInformation();
}

// The two halves are tested separately, so a missing guidance service does not keep the road book
// from being unsubscribed.
void BLGuidanceController::unsubscribeEngine() {
    // Subscribed only with both there.
    if (m_guidanceControl != nullptr && m_guidanceExport != nullptr) {
        m_guidanceControl->unsubscribeGuidanceStatusChanged();
        m_guidanceControl->unsubscribeWaypointReached();
        m_guidanceControl->unsubscribeActiveRouteChanged();
    }
    // Whatever the switch says: a start with it on may have subscribed them.
    if (m_roadBook != nullptr) {
        m_roadBook->unsubscribeVehiclePositionInformation();
        m_roadBook->unregisterProgress();
        m_roadBook->unregisterSubscriptionUpdate();
    }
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

// The loop runs over the live container, so a client must not register or deregister from within
// its callback. The route passed may be empty when no route is guided.
void BLGuidanceController::notifyGuidedRouteChanged() {
    for (IGuidanceCtrlClient* client : m_guidanceCtrlClients) client->guidedRouteChanged(m_guidedRoute);
}

void BLGuidanceController::notifyGuidanceStateChanged(bool active) {
    for (IGuidanceCtrlClient* client : m_guidanceCtrlClients) client->guidanceStateChanged(active);
}

// -- The route list -------------------------------------------------------------------------

void BLGuidanceController::registerRouteListClient(IRouteListClient* client) {
    m_routeListHandler.registerRouteListClient(client);
}

void BLGuidanceController::deregisterRouteListClient(IRouteListClient* client) {
    m_routeListHandler.deregisterRouteListClient(client);
}

// Index and configuration go on unchecked and there is no test of the operation state, so what
// happens before the handler's start is up to the handler.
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

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
