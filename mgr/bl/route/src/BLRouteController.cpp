// Construction, lifecycle, the engine connection and the calculation chain of the route
// controller: CreateRoute, SetWaypointsWithRouteOptions, SetTransportationMeans, CalculateRoute,
// then the engine's notification of the result and the route overview.

#include "route/BLRouteController.h"

#include "common/LifecycleNumbers.h"
#include "route/BLRouteCalculateOption.h"
#include "route/RouteECOSetting.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace bl {
namespace mgr {
namespace route {

namespace {

namespace pellium = ::qz::sdk::com::quellor::pellium;
namespace navigation = ::qz::iface::mgr::com::quellor::navigation;
namespace RouteInfos = navigation::RouteInfos;
using Container = common::BLRouteContainer;

// Overview replies carry the route they were asked for, so that one arriving after another
// route was adopted is not taken for it.
const std::uintptr_t OVERVIEW_TICKET_MARK = 0x5200;

}  // namespace

// The handle sits in the low byte under the mark, so route 7 travels as 0x5207. The result is a
// number dressed as a pointer: it is not in m_tickets and must not be dereferenced. It is passed
// to getRouteOverview and read back by overviewRoute.
BLRouteController::Ticket overviewTicket(std::uint8_t routeHandle) {
    return reinterpret_cast<BLRouteController::Ticket>(OVERVIEW_TICKET_MARK | routeHandle);
}

namespace {

// Undoes overviewTicket: with the low byte masked off, 0x5207 gives 0x5200, which matches, and the
// handle comes out as 7. For any other ticket, null included, it returns false and leaves
// routeHandle as the caller set it.
bool overviewRoute(BLRouteController::Ticket ticket, std::uint8_t& routeHandle) {
    const std::uintptr_t value = reinterpret_cast<std::uintptr_t>(ticket);
    if ((value & ~std::uintptr_t(0xff)) != OVERVIEW_TICKET_MARK) return false;
    routeHandle = static_cast<std::uint8_t>(value & 0xff);
    return true;
}

// Stands in when the constructor is given no clock of its own. It is wall-clock time, so it can
// jump forwards or backwards when the system time is set.
std::int64_t systemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The unfulfilled road preferences the HMI hears of, in key order.
const std::uint32_t UNFULFILLED_PREFERENCE_KEYS[] = {368, 369, 370, 371, 389};

}  // namespace

// The switch has no default on purpose of the check it allows: a compiler can warn when a new Kind
// has no case here. A value outside the listed kinds ends at the return below it, so the log lines
// get a printable text in every case.
const char* BLRouteControllerTicket::nameOf(Kind kind) {
    switch (kind) {
        case START_ROUTE_CALCULATION: return "StartRouteCalculationTicket";
        case START_STORED_ROUTE_CALCULATION_WITH_DESTINATION_MEMORY_ID:
            return "StartStoredRouteCalculationWithDestinationMemoryIdTicket";
        case START_TOUR_CALCULATION: return "StartTourCalculationTicket";
        case CALCULATE_MORE_ROUTES: return "CalculateMoreRoutes";
        case RECALCULATE_FOR_DETOUR: return "ReCalculateForDetour";
        case RECALCULATE_FOR_CANCEL_DETOUR: return "ReCalculateForCancelDetour";
        case CALCULATE_ALTERNATIVE_ROUTES: return "CalculateAlternativeRoutes";
        case SKIP_NEXT_WAYPOINT: return "SkipNextWaypoint";
        case RECORD_ROUTE_HANDLE: return "RecordRouteHandle";
        case CALC_ROUTE_FOR_ROUTE_CRITERIA_CHANGED: return "CalcRouteForRouteCriteriaChanged";
        case CALC_ROUTE_FOR_ROUTE_OPTION_CHANGED: return "CalcRouteForRouteOptionChanged";
        case RECALCULATE_FOR_AVOID_ROUTE_LIST_ELEMENTS:
            return "ReCalculateForAvoidRouteListElements";
        case RECALCULATE_FOR_CANCEL_AVOID_ROUTE_LIST_ELEMENTS:
            return "ReCalulateForCancelAvoidRouteListElements";
        case APPLY_WAYPOINT_LIST_CHANGE: return "ApplyWaypointListChangeTicket";
    }
    return "unknown ticket";
}

// onGetRouteOverview looks these up again by number and expects fixed types: 399 as a double, 398,
// 394 and 393 as 32-bit integers. A key changed here has to be changed there too, otherwise its
// figure silently stays 0.
const std::vector<std::uint16_t> BLRouteController::OVERVIEW_KEYS = {399, 398, 395, 394, 393};

// Only wires the parts together; the engine's services are fetched in onStart and given up in
// onStop, so one controller can be started again. The two handlers report through lambdas that
// capture this, which keeps the attributes in the controller's hands.
BLRouteController::BLRouteController(const qz::core::ResourcesBinder& binder,
                                     main::IInterfaceFactory* interfaceFactory,
                                     ILifecycleProvider* lifecycleProvider,
                                     std::function<std::int64_t()> clock)
    : detail::SettingsClient(lifecycleProvider, CLIENT_NAME),
      detail::EngineListeners(binder),
      m_interfaceFactory(interfaceFactory),
      m_logContext(typeid(BLRouteController)),
      m_clock(clock ? std::move(clock) : std::function<std::int64_t()>(&systemSeconds)),
      m_avoidAreas(binder, m_routeSettings, m_routeCtrlClients, m_avoidAreaNotices,
                   [this](const BLRouteAvoidAreas::AreaList& areas) {
                       setAttributeAvoidAreaInfos({areas});
                   }),
      m_connector(this, binder.getAgent()),
      m_blockingHandler(binder, m_configFromIni, m_currentRoute,
                        [this](const BLRouteBlockingHandler::JamAheadListInfo& info) {
                            setAttributeJamAheadListInfo({info});
                        }) {
    m_settings = &m_checkedSettings;
    // Paired with the removal at the start of the destructor, so that the handler holds no pointer
    // to a controller that is being taken down.
    m_blockingHandler.addBlockingHandlerObserver(this);
    setOperationState(lcm::OPERATION_STATE_INITIAL);
}

// Members are still alive while this body runs. The routes are released here rather than by the
// implicit member destruction, because a container that deletes its engine route through the
// controller still needs the toll handler, the log and the routing pointer that deleteRoute uses.
BLRouteController::~BLRouteController() {
    m_blockingHandler.removeBlockingHandlerObserver(this);
    m_connector.disconnect();
    m_alternativeRouteHandle.clear();
    m_newRoute.reset();
    m_currentRoute.reset();
}

// Gets the services, publishes the settings, starts the handlers and only then connects. The
// controller is not UP when this returns: that happens in onConnectionChanged, once the connector
// reports everything connected.
void BLRouteController::onStart() {
    // Without a factory each service is null, just as if the factory had none to give. Only a
    // missing routing service ends the start below; the roadbook, toll and learning services are
    // checked when the connection is reported.
    m_pRouting = m_interfaceFactory != nullptr ? m_interfaceFactory->getRouting() : nullptr;
    m_pBlocking = m_interfaceFactory != nullptr ? m_interfaceFactory->getBlocking() : nullptr;
    m_pRoadbook = m_interfaceFactory != nullptr ? m_interfaceFactory->getRoadbook() : nullptr;
    m_pToll = m_interfaceFactory != nullptr ? m_interfaceFactory->getToll() : nullptr;
    m_pLearning = m_interfaceFactory != nullptr ? m_interfaceFactory->getLearning() : nullptr;
    // The destination's and the waypoints' figures follow the guided drive.
    if (m_guidance != nullptr) m_guidance->registerGuidanceCtrlClient(this);
    // The settings as read (or built in): subscribers and clients hear them before anything
    // is calculated with them.
    publishSettings();
    // Working copies for the calculation chain: the first decides whether alternatives come from
    // one engine request or from one CreateRoute each, the second is the criterion used for the
    // single request.
    m_moreRoutesType = m_routeSettings.routeOptions.moreRoutesType;
    m_currentCriterion = m_routeSettings.routeCriterion;
    m_configFromIni.readDetourMappingTable();
    m_blockingHandler.start(m_pBlocking, m_pRoadbook);
    // Part of the handler's start: the stored areas get their fresh ids after its start line.
    m_avoidAreas.start(m_pBlocking);
    // The map view and the controller can become ready in either order. If the map came first, the
    // flag is set and the areas are shown here; if it comes later, onMapViewInitialized shows
    // them.
    if (m_isMapViewInitialized) {
        m_logContext.debug("map Initialized finish, show avoid area");
        m_avoidAreas.showAllAvoidAreaInMap();
    } else {
        m_logContext.debug("map Initialized not finish, can not show avoid area");
    }
    notifyRouteOptionsChanged();
    m_tollHandler.addTollHandlerObserver(this);
    m_logContext.debug("onStart: connect Listeners");
    if (m_pRouting == nullptr) {
        // Without the engine's routing the controller stays below UP; calculations fail at once.
        m_logContext.error("onStart: route::Routing not available");
        return;
    }
    // UP once every service is there (a missing one keeps the controller below UP).
    m_connector.addListener(m_pRouting, listenerFor(m_pRouting));
    m_connector.addListener(m_pBlocking, listenerFor(m_pBlocking));
    m_connector.addListener(m_pRoadbook, listenerFor(m_pRoadbook));
    m_connector.addListener(m_pToll, listenerFor(m_pToll));
    m_connector.addListener(m_pLearning, listenerFor(m_pLearning));
    // Comes after all the listeners have been added. The outcome arrives in onConnectionChanged,
    // which subscribes to the calculations and sets the state to UP.
    m_connector.connect();
}

// Runs on a regular stop and also when onConnectionChanged reports a lost engine. It ends what is
// open in a fixed order: HMI status, tickets, routes, subscriptions, connection, and the service
// pointers last, because the earlier steps still use them.
void BLRouteController::onStop(int emergency) {
    (void)emergency;
    m_logContext.debug("onStop");
    // Set before anything is taken down: a disconnect reported during the steps below then finds
    // STOPPING in onConnectionChanged and returns there, instead of starting this method a second
    // time.
    setOperationState(lcm::OPERATION_STATE_STOPPING);
    // The engine routes go while the engine is still reachable.
    if (m_calculationInProgress) publishCancelled();
    // The tickets are marked here and erased only after the disconnect. A reply that still comes
    // in between finds its ticket, sees it cancelled and ends as outdated, without sending the
    // next request of the chain.
    for (auto& entry : m_tickets) entry.second->cancelled = true;
    m_latestTicket = nullptr;
    initJamAheadState();
    initAvoidRouteListElementsState();
    resetNewRouteInstance();
    clearAlternativeRoutesHandle();
    if (m_currentRoute) {
        // The clients hear of the removal while the container is still held here, so they get the
        // same pointer they were given in newRouteAvailable and can let go of it.
        notifyRemoveRoute(m_currentRoute);
        m_currentRoute.reset();
    }
    m_blockingHandler.stop();
    if (m_pRouting != nullptr) {
        m_pRouting->unsubscribeCalculationProgress();
        m_pRouting->unsubscribeCalculationResults();
        m_pRouting->unsubscribeRouteInvalidation();
    }
    if (m_pRoadbook != nullptr) m_pRoadbook->unregisterProgress();
    m_connector.disconnect();
    m_avoidAreas.stop();
    m_pBlocking = nullptr;
    m_pRoadbook = nullptr;
    m_pToll = nullptr;
    m_pLearning = nullptr;
    m_pRouting = nullptr;
    // Nothing answers the requests still open: their tickets go now.
    m_tickets.clear();
    setOperationState(lcm::OPERATION_STATE_DOWN);
    m_tollHandler.removeTollHandlerObserver(this);
    if (m_guidance != nullptr) m_guidance->deregisterGuidanceCtrlClient(this);
}

// Requests sent from now on carry the new handle; those already sent keep the one they were sent
// with.
void BLRouteController::onSessionHandleChanged(std::uint8_t sessionHandle) {
    m_sessionHandle = sessionHandle;
}

void BLRouteController::executePersistSettings() {
    m_logContext.debug("BLRouteController::executePersistSettings");
    requestWrite();
}

// Publishes, passes on and stores the settings if one of the three groups has changed. A force
// other than 0 does the same without a change. The flags are cleared last, so a second call with 0
// and no new change does nothing.
void BLRouteController::applySettings(std::int32_t force) {
    if (!m_criteriaChanged && !m_optionsChanged && !m_vehicleProfileChanged && force == 0) return;
    publishSettings();
    m_moreRoutesType = m_routeSettings.routeOptions.moreRoutesType;
    notifyRouteOptionsChanged();
    requestWrite();
    m_criteriaChanged = false;
    m_optionsChanged = false;
    m_vehicleProfileChanged = false;
}

// Accepts the types 0 and 1 and treats them alike; any other value leaves the settings as they
// are. All three flags are raised because applySettings(0) would otherwise return at once and the
// defaults would be neither published nor stored.
void BLRouteController::resetOperation(std::int32_t resetType) {
    m_logContext.debug("resetOperation: %d", static_cast<int>(resetType));
    if (resetType != 0 && resetType != 1) return;
    m_routeSettings.resetToDefaults();
    m_criteriaChanged = true;
    m_optionsChanged = true;
    m_vehicleProfileChanged = true;
    applySettings(0);
}

// Pushes all three groups, whichever of them changed. The criterion is cast by its number, so the
// stored values and the interface's enumeration must keep the same numbering.
void BLRouteController::publishSettings() {
    RouteSettings::RouteCriteriaSettings criterion;
    criterion.routeCriterion =
        static_cast<RouteSettings::RouteCriterion>(m_routeSettings.routeCriterion);
    setAttributeRouteCriteriaSettings({criterion});
    setAttributeRouteOptionsSettings({toInterface(m_routeSettings.routeOptions)});
    setAttributeVehicleProfileSettings({toInterface(m_routeSettings.vehicleProfileSettings)});
}

// The loop runs over the live container. A client must not deregister from within
// routeOptionsChanged, since erasing its entry would invalidate the iterator in use; the same
// holds for removeRoute and newRouteAvailable.
void BLRouteController::notifyRouteOptionsChanged() {
    for (IRouteCtrlClient* client : m_routeCtrlClients) {
        client->routeOptionsChanged(m_routeSettings.routeOptions);
    }
}

// Takes the controller to UP or, on a lost connection, to a full stop. After such a stop the
// service pointers are null, so a later report of a connection returns early until onStart has
// fetched them again.
void BLRouteController::onConnectionChanged(bool allConnected) {
    m_logContext.debug("onConnectionChanged: %d", allConnected ? 1 : 0);
    if (allConnected) {
        // The blocking service is not needed for the calculations.
        if (m_pRouting == nullptr || m_pRoadbook == nullptr || m_pToll == nullptr ||
            m_pLearning == nullptr) {
            return;
        }
        // The calculations' progress and outcome and the routes that went invalid; the first
        // three are withdrawn at stop.
        m_pRouting->subscribeCalculationProgress();
        m_pRouting->subscribeCalculationResults();
        m_pRouting->subscribeRouteInvalidation();
        m_pRouting->getRoutingCapabilities();
        m_pRouting->getSupportedTransportationMeans();
        m_pToll->subscribeTollFeeCalculation();
        m_pLearning->setLearningMode(3, 0);
        m_blockingHandler.connection();
        // Set only after the subscriptions have been sent, so that whoever waits for UP before
        // asking for a route also gets its progress and result.
        setOperationState(lcm::OPERATION_STATE_UP);
        m_tollHandler.addTollHandlerObserver(this);
        return;
    }
    // The stop itself disconnects, and a controller that is already down has nothing left to end.
    // Only a loss in any other state goes on to onStop.
    if (m_operationState == lcm::OPERATION_STATE_STOPPING ||
        m_operationState == lcm::OPERATION_STATE_DOWN) {
        return;
    }
    m_logContext.error("Pellium was disconnected during state: %d stopping controller now!",
                       static_cast<int>(m_operationState));
    onStop(0);
}

void BLRouteController::onGetRoutingCapabilities(
    Ticket, const ::qz::sdk::com::quellor::pellium::route::RoutingCapabilities& capabilities) {
    m_logContext.debug("onGetRoutingCapabilities: waypoints %u, alternatives %u, routes %u",
                       capabilities.maxWaypoints, capabilities.maxAlternatives, capabilities.maxRoutes);
}

void BLRouteController::onGetSupportedTransportationMeans(Ticket, const std::vector<std::int32_t>& means) {
    // The answer is only logged. It changes neither the operation state nor the means the chain
    // sends, which is the car in every calculation.
    const bool car = std::find(means.begin(), means.end(), TRANSPORTATION_MEANS_CAR) != means.end();
    if (car) {
        m_logContext.debug("onGetSupportedTransportationMeans: %zu, the car among them", means.size());
    } else {
        // Every calculation asks for the car: the engine will refuse them.
        m_logContext.error("onGetSupportedTransportationMeans: the car is not among the %zu",
                           means.size());
    }
}

// -- Clients --------------------------------------------------------------------------------

void BLRouteController::registerRouteCtrlClient(IRouteCtrlClient* client) {
    // Null is ignored. A new client is only entered here and not told the present options or
    // route: it hears the options at the next notifyRouteOptionsChanged and a route when the next
    // one is announced.
    if (client == nullptr) return;
    m_logContext.debug("registerRouteCtrlClient: %s", client->getClientName());
    m_routeCtrlClients.insert(client);
}

void BLRouteController::deregisterRouteCtrlClient(IRouteCtrlClient* client) {
    if (client == nullptr) return;
    m_logContext.debug("de-registerRouteCtrlClient: %s", client->getClientName());
    m_routeCtrlClients.erase(client);
}

// Moves the calculated route on to the destination with this index. At the final destination the
// route is also given up, by the clients first and then here, and its waypoints are cleared.
void BLRouteController::updateCurrentDestinationIndex(std::uint32_t index, bool isFinalDestination) {
    m_logContext.debug("updateCurrentDestinationIndex - index:%u isFinalDestination:%s", index,
                       isFinalDestination ? "true" : "false");
    m_calculatedRoute.setCurrentWaypointIndex(static_cast<std::int32_t>(index));
    if (isFinalDestination) {
        // The route is done with: the clients let go of it, and the avoided route-list
        // element's blockage would otherwise stay in the engine for good.
        notifyRemoveRoute(m_currentRoute);
        m_currentRoute.reset();
        m_calculatedRoute.clear();
        m_blockingHandler.removeBlockingIdOfRouteListElement();
        // The route the information announced has gone: an HMI that reads it must not take
        // the next operation on the route for possible. An error stays (it tells of the last
        // calculation, not of this route).
        if (attributeRouteCalculationInfo().getValue().routeCalculationInfo.status ==
            RouteInfos::CalculationInfoStatus::ROUTE_AVAILABLE) {
            setAttributeRouteCalculationInfo({RouteInfos::RouteCalculationInfo()});
        }
    }
    // Published in both cases. After the final destination m_calculatedRoute has just been
    // cleared, so this call replaces the old waypoint figures with those of an empty route.
    publishWaypointInfos(m_calculatedRoute);
    if (m_guidance != nullptr) m_guidance->reportCurrentDestination();
}

// Returns a reference to the member itself, not a copy. It changes or becomes empty as soon as
// another route is adopted or the route is removed, so a caller that needs this route for longer
// must copy the pointer.
const BLRouteController::RouteContainerPtr& BLRouteController::getCurrentRoute() {
    if (m_currentRoute) {
        m_logContext.debug("getCurrentRoute - routeHandle %u", m_currentRoute->getRouteHandle());
    } else {
        m_logContext.error("getCurrentRoute - no calculated route!");
    }
    return m_currentRoute;
}

// Returns 1 and a copy of the waypoints of the adopted route, or 0 when there is none. The output
// is cleared first, so a caller does not keep older waypoints after a 0.
int BLRouteController::getCalculatedRoute(common::BLRoute& route) {
    route.clear();
    m_logContext.debug("getCalculatedRoute: num waypoints:%zu",
                       m_calculatedRoute.getNumberOfWaypoints());
    if (m_calculatedRoute.getNumberOfWaypoints() == 0) return 0;
    route = m_calculatedRoute;
    return 1;
}

::qz::sdk::com::quellor::pellium::route::WaypointDescription BLRouteController::getCalculatedRouteWaypoint(
    std::uint32_t index) {
    ::qz::sdk::com::quellor::pellium::route::WaypointDescription waypoint;
    // Without a route, and also for an index past the end, the caller gets a default-constructed
    // description and no error. The engine's list is built anew on each call, so a caller that
    // needs many waypoints pays for the whole list every time.
    if (m_calculatedRoute.getNumberOfWaypoints() == 0) return waypoint;
    ::qz::sdk::com::quellor::pellium::route::WaypointDescriptions descriptions;
    m_calculatedRoute.buildEngineWaypoints(descriptions);
    if (index < descriptions.size()) waypoint = descriptions[index];
    return waypoint;
}

void BLRouteController::notifyRemoveRoute(const RouteContainerPtr& route) {
    for (IRouteCtrlClient* client : m_routeCtrlClients) client->removeRoute(route);
}

void BLRouteController::onMapViewInitialized(bool initialized) {
    if (!initialized) return;
    if (!m_routeSettings.avoidAreaInfos.empty()) {
        m_logContext.debug("mapview Initialize finish, show avoid area!");
        m_avoidAreas.showAllAvoidAreaInMap();
    } else {
        m_logContext.debug("mapview Initialize NOT finish!");
    }
    // Set even when there are no areas to show, because onStart reads it to learn that the map is
    // there. A later call with false returns above and does not clear it.
    m_isMapViewInitialized = true;
}

void BLRouteController::notifyNewRouteAvailable(const RouteContainerPtr& route) {
    for (IRouteCtrlClient* client : m_routeCtrlClients) client->newRouteAvailable(route);
}

// Takes a route out of the engine. The toll data goes before the check for the routing service, so
// the fee is dropped even when the engine can no longer be asked.
void BLRouteController::deleteRoute(std::uint8_t routeHandle) {
    m_logContext.debug("deleteRoute - routeHandle: %d", routeHandle);
    // Handles come again for new routes: a fee must not outlive its route.
    m_tollHandler.deleteTollData(routeHandle);
    if (m_pRouting == nullptr) {
        m_logContext.warn("deleteRoute: route::Routing not available");
        return;
    }
    // No ticket is passed, as nothing waits for the answer: onDeleteRoute only traces it.
    m_pRouting->deleteRoute(m_sessionHandle, routeHandle, nullptr);
}

// -- Statuses -------------------------------------------------------------------------------

void BLRouteController::publishStarted() {
    // The flag goes with the IN_PROGRESS status. publishCompleted, publishFailed and
    // publishCancelled lower it again, and the error paths test it so that the HMI hears of an end
    // only after it has heard of a start.
    m_calculationInProgress = true;
    setAttributeRouteCalculationStatus({RouteInfos::RouteCalculationStatus::IN_PROGRESS});
}

// The information is pushed before the status, so that a client that sees COMPLETED reads
// the outcome of this calculation, not of the one before.
void BLRouteController::publishCompleted(const pellium::route::CalculationResult& result,
                                         const RouteInfos::RouteCalculationInfo& info) {
    m_calculationInProgress = false;
    setAttributeRouteCalculationInfo({info});
    setAttributeRouteCalculationStatus({RouteInfos::RouteCalculationStatus::COMPLETED});
    Routing::RouteCalculationSuccessStatus success;
    // Only the presence of a key counts; its value is not read. A result with 369 and 389 gives a
    // list of these two, in this order. The key is cast directly to the interface's enumeration,
    // so the numbers of both must stay equal.
    for (std::uint32_t key : UNFULFILLED_PREFERENCE_KEYS) {
        if (result.count(key) == 0) continue;
        m_logContext.debug("BLRouteController::onRouteCalculationSuccessful UnfullfilledPreferences :%u",
                           key);
        success.roadPreferenceSources.push_back(static_cast<RouteInfos::RoadPreferenceSource>(key));
    }
    // Pushed with an empty list too, so that the preferences of an earlier calculation do not
    // remain visible after one that met them all.
    setAttributeRouteCalculationSuccess(success);
}

// Reports a failure, with the engine's code when there is one. Without a code,
// m_calculationErrorCode and the error attribute keep the values of the last failure that had one.
void BLRouteController::publishFailed(bool hasCode, std::int32_t code) {
    m_calculationInProgress = false;
    if (hasCode) {
        m_calculationErrorCode = code;
        setAttributeRouteCalculationErrorInfo({static_cast<RouteInfos::CalculationErrorCode>(code)});
    }
    RouteInfos::RouteCalculationInfo info;
    info.status = RouteInfos::CalculationInfoStatus::STATUS_ERROR;
    info.routeCalculationInfoError = RouteInfos::CalculationInfoError::CALCULATION_FAILED;
    info.routeCalculationInfoErrorValid = true;
    setAttributeRouteCalculationInfo({info});
    // A failure ends in COMPLETED as well: the status says only that the calculation is over, and
    // the information pushed just before says how it ended.
    setAttributeRouteCalculationStatus({RouteInfos::RouteCalculationStatus::COMPLETED});
}

// A cancelled calculation is neither a success nor a failure. Default information and UNDEFINED
// take back what publishStarted announced, and no error is set.
void BLRouteController::publishCancelled() {
    m_calculationInProgress = false;
    setAttributeRouteCalculationInfo({RouteInfos::RouteCalculationInfo()});
    setAttributeRouteCalculationStatus({RouteInfos::RouteCalculationStatus::UNDEFINED});
}

// -- Tickets --------------------------------------------------------------------------------

void BLRouteController::sendCreateRoute(BLRouteControllerTicket::Kind kind, bool pushStatus) {
    // The ticket's address is what the engine hands back with its reply, and m_tickets finds the
    // object by that address. The raw pointer stays valid after the move below because only the
    // ownership changes hands.
    auto owned = std::make_unique<BLRouteControllerTicket>(kind);
    BLRouteControllerTicket* ticket = owned.get();
    // The next route of a set is a bare CreateRoute: its set was announced by the first.
    if (pushStatus) m_logContext.debug("send CreateRoute to PL for %s", ticket->name());
    if (rerouteRunning()) {
        // The new route replaces the one being recalculated, whose end would never be heard.
        m_logContext.debug(" a reroute is replaced by %s", ticket->name());
        // The failure is reported to the handler that started the reroute before its container is
        // dropped. Otherwise the later reply would find another route in m_newRoute, be taken as
        // outdated, and leave that reroute open.
        if (jamAheadRunning()) jamAheadFailed();
        if (avoidElementsRunning()) avoidElementsFailed();
        resetNewRouteInstance();
    }
    // A newer calculation makes every older one outdated.
    m_latestTicket = ticket;
    // Without routing, no ticket is entered and no reply will come, so the calculation ends here.
    // It is announced and failed at once, which gives the HMI a complete sequence. m_latestTicket
    // is cleared because the ticket is destroyed on return.
    if (m_pRouting == nullptr) {
        if (pushStatus) publishStarted();
        m_logContext.error("   ERROR - m_pPelliumRouting is Empty Pointer!!!");
        m_latestTicket = nullptr;
        publishFailed(false, 0);
        return;
    }
    // Entered before the request is sent, so that a reply finds its ticket however early it
    // arrives.
    m_tickets[ticket] = std::move(owned);
    m_pRouting->createRoute(m_sessionHandle, ticket);
    if (!pushStatus) return;
    publishStarted();
    setDestinationInfos();
    m_logContext.debug("notify RouteCalculationStatus::IN_PROGRESS with guidance inactive");
}

// Tells the HMI, through guidance, the destinations of the calculation that is starting. They come
// from the waypoints being edited, as m_calculatedRoute still describes the previous route. With
// no waypoints, the infos published before stay in place.
void BLRouteController::setDestinationInfos() {
    m_logContext.debug("setDestinationInfos");
    if (m_editRoutePoints.getNumberOfWaypoints() == 0) {
        m_logContext.error(" ERROR - editWaypointInfos is empty list");
        return;
    }
    RouteInfos::DestinationInfos infos;
    m_editRoutePoints.fillLocationList(infos.destinationInfoList);
    if (m_guidance != nullptr) m_guidance->publishDestinationInfos(infos);
}

// Looks up the address without dereferencing it, so a foreign ticket, an old one or the number
// made by overviewTicket is simply not found and gives null.
BLRouteControllerTicket* BLRouteController::findTicket(Ticket ticket, const char* reply) {
    const auto it = m_tickets.find(ticket);
    if (it != m_tickets.end()) return it->second.get();
    // None of ours (another client's, or none at all): left alone, and only traced, as such
    // answers come with every calculation of the other clients.
    m_logContext.debug("%s: no matched BLRouteControllerTicket", reply);
    return nullptr;
}

// A reply of the request chain: the engine hands back the ticket the request carried.
BLRouteControllerTicket* BLRouteController::findChainTicket(Ticket ticket) {
    const auto it = m_tickets.find(ticket);
    if (it != m_tickets.end()) return it->second.get();
    m_logContext.debug("checkRouteHandle - ticket is invalid!");
    return nullptr;
}

// Frees the object, so the caller's pointer is dead afterwards and anything still needed from it
// must be read first. m_latestTicket is cleared with it, so that it does not point to freed
// memory.
void BLRouteController::destroyTicket(BLRouteControllerTicket* ticket) {
    if (ticket == nullptr) return;
    if (m_latestTicket == ticket) m_latestTicket = nullptr;
    m_tickets.erase(ticket);
}

// Decides whether a reply still belongs to the calculation in progress. If the ticket carries
// handle 4 and m_newRoute has meanwhile become route 5, the answer is false, and the caller drops
// the ticket instead of sending the next request.
bool BLRouteController::checkRouteHandle(const BLRouteControllerTicket* ticket) {
    if (ticket == nullptr) {
        m_logContext.debug("checkRouteHandle - ticket is invalid!");
        return false;
    }
    if (!m_newRoute) {
        m_logContext.error("m_pNewRouteInstanceHandle is empty, Feedback RouteHandle = %d",
                           ticket->routeHandle);
        return false;
    }
    // A calculation replaced by a recalculation is outdated whatever its handle.
    if (!ticket->cancelled && ticket->routeHandle == m_newRoute->getRouteHandle()) {
        m_logContext.debug("RouteHandle = %d is effective", ticket->routeHandle);
        return true;
    }
    m_logContext.debug("RouteHandle = %d, No longer needed, New RouteHandle = %d",
                       ticket->routeHandle, m_newRoute->getRouteHandle());
    return false;
}

// Ends the ticket of an outdated reply. m_newRoute and the HMI status are left alone on purpose:
// by now they can belong to a newer calculation, which must go on undisturbed.
void BLRouteController::updateState(BLRouteControllerTicket* ticket) {
    if (ticket == nullptr) return;
    if (!ticket->isMatched()) {
        m_logContext.warn("no matched BLRouteControllerTicket");
    } else if (ticket->isReroute()) {
        m_logContext.error(" updateState for %s", ticket->name());
    } else {
        m_logContext.debug(" updateState for %s", ticket->name());
    }
    destroyTicket(ticket);
}

// The common end of a calculation that failed before its result. A reroute reports to the handler
// that asked for it; any other calculation reports to the HMI, provided it was announced there. A
// null ticket is accepted and counts as no reroute.
void BLRouteController::calculateRouteError(BLRouteControllerTicket* ticket, bool hasCode,
                                            std::int32_t code) {
    m_logContext.error("calculateRouteError");
    if (ticket == nullptr) {
        m_logContext.error(" WARNING - ticket is empty");
    } else if (ticket->isMatched()) {
        m_logContext.error("%s happen CalculateRoute Error", ticket->name());
    } else {
        m_logContext.warn("no matched BLRouteControllerTicket");
    }
    // Read now, because destroyTicket frees the object and the branch below still needs the
    // answer.
    const bool reroute = ticket != nullptr && ticket->isReroute();
    if (ticket != nullptr && ticket->isSettingsRecalculation()) m_editRoutePoints.clear();
    destroyTicket(ticket);
    if (reroute) {
        // The HMI saw no calculation start; the blocking handler hears of the failure.
        if (jamAheadRunning()) jamAheadFailed();
        if (avoidElementsRunning()) avoidElementsFailed();
        return;
    }
    // Whatever the flow, the HMI must not be left waiting on IN_PROGRESS (nor hear of a
    // failure of a calculation it never saw start).
    if (m_calculationInProgress) publishFailed(hasCode, code);
}

// Shared by the error and not-processed replies that follow CreateRoute. An unknown ticket is
// ignored, an outdated one is only removed, and only one that still matches m_newRoute ends the
// calculation.
void BLRouteController::chainError(Ticket engineTicket, const char* reply, const ChainErrorLines& lines,
                                   bool hasCode, std::int32_t code) {
    if (lines.received == nullptr) {
        // Logged by the caller, with what the reply carries.
    } else if (lines.receivedIsError) {
        m_logContext.error("%s", lines.received);
    } else {
        m_logContext.debug("%s", lines.received);
    }
    BLRouteControllerTicket* ticket = findChainTicket(engineTicket);
    if (ticket == nullptr) return;
    if (!checkRouteHandle(ticket)) {
        if (lines.outdatedIsError) {
            m_logContext.error("%s", lines.outdated);
        } else {
            m_logContext.debug("%s", lines.outdated);
        }
        updateState(ticket);
        return;
    }
    // checkRouteHandle has just confirmed that m_newRoute is this ticket's route, so no newer
    // calculation loses its container here.
    resetNewRouteInstance();
    calculateRouteError(ticket, hasCode, code);
}

// Gives up only this reference. Once the route has been adopted, m_currentRoute shares the
// container and the route lives on; before that, this is what lets an abandoned engine route be
// deleted.
void BLRouteController::resetNewRouteInstance() { m_newRoute.reset(); }

bool BLRouteController::isGuidanceActive() const {
    return m_guidance != nullptr && m_guidance->isGuidanceActive();
}

// A recalculation for changed route settings is for the guided drive only: without one it
// ends, and leaves nothing to edit.
void BLRouteController::endSettingsRecalculation(BLRouteControllerTicket* ticket) {
    // Also called with null from the result handler, where the ticket has normally gone already;
    // destroyTicket accepts that. The status is withdrawn only if a start was announced.
    m_logContext.debug(" ROUTE_SETTING_CHANGED, But guidance is not active");
    resetNewRouteInstance();
    m_editRoutePoints.clear();
    destroyTicket(ticket);
    if (m_calculationInProgress) publishCancelled();
}

// -- The chain ------------------------------------------------------------------------------

void BLRouteController::onCreateRoute(Ticket engineTicket, RouteHandle routeHandle) {
    // First reply of the chain: puts the new route in m_newRoute, settles its type and criterion
    // from the ticket's kind, writes the criterion into the waypoints and sends them. Each further
    // request goes out only after the reply to the one before.
    BLRouteControllerTicket* ticket = nullptr;
    if (engineTicket != nullptr) {
        // Another client's route is none of ours: not even to delete.
        ticket = findTicket(engineTicket, "onCreateRoute");
        if (ticket == nullptr) return;
    }
    // The container deletes the engine route whenever it goes unadopted.
    RouteContainerPtr container = std::make_shared<Container>(this, routeHandle);
    if (engineTicket == nullptr) {
        // A route created without a ticket is calculated as a normal one under a ticket of
        // its own, and is the calculation in progress from now on.
        auto owned = std::make_unique<BLRouteControllerTicket>(BLRouteControllerTicket::RECORD_ROUTE_HANDLE);
        ticket = owned.get();
        m_tickets[ticket] = std::move(owned);
        m_latestTicket = ticket;
    } else {
        m_logContext.debug(" onCreateRoute received with routeHandle:%d for %s", routeHandle,
                           ticket->name());
    }
    // CreateRoute replies can arrive after a newer request has been sent. The local container is
    // then the only holder of the route, and leaving the method releases it, so the unwanted
    // engine route goes too.
    if (ticket->cancelled || ticket != m_latestTicket) {
        m_logContext.debug(" RouteHandle = %d, No longer needed", routeHandle);
        destroyTicket(ticket);
        return;
    }
    // From here on, replies for any earlier route fail checkRouteHandle, because their handle is
    // compared with this container's.
    m_newRoute = container;
    // The starting value is what the edited waypoints ask for. The branches below replace it for
    // some kinds; a normal route keeps it.
    std::int32_t criterion = m_editRoutePoints.getCurrentRouteCriterion();
    // Both arms yield a temporary whose life the reference extends to the end of the method, so
    // the guided container stays held here even if guidance drops it meanwhile. Without guidance
    // the pointer is empty and guidedCriterion changes nothing.
    const RouteContainerPtr& guided =
        m_guidance != nullptr ? m_guidance->getGuidedRoute() : RouteContainerPtr();
    // A change of the route being driven keeps the criterion it is driven with.
    auto guidedCriterion = [&guided, &criterion] {
        if (guided) criterion = guided->routeCriterion;
    };
    if (engineTicket == nullptr) {
        container->routeType = Container::ROUTE_TYPE_NORMAL;
    } else if (ticket->kind == BLRouteControllerTicket::CALC_ROUTE_FOR_ROUTE_CRITERIA_CHANGED ||
               ticket->kind == BLRouteControllerTicket::CALC_ROUTE_FOR_ROUTE_OPTION_CHANGED) {
        const bool criteria =
            ticket->kind == BLRouteControllerTicket::CALC_ROUTE_FOR_ROUTE_CRITERIA_CHANGED;
        m_logContext.debug(criteria ? " oncreateroute ------ROUTE_SETTING_CHANGED "
                                    : " oncreateroute ------OptionChanged ");
        container->routeType = Container::ROUTE_TYPE_ROUTE_SETTING_CHANGED;
        // A changed criterion recalculates only while guidance runs, a changed option only
        // while a route is guided.
        if (criteria ? !isGuidanceActive() : !guided) {
            endSettingsRecalculation(ticket);
            return;
        }
        // The new criterion is in the settings, while the guided route still carries the old one.
        // For a changed option it is the other way round: the criterion stays that of the drive
        // and only the options differ.
        if (criteria) {
            criterion = m_routeSettings.routeCriterion;
        } else {
            guidedCriterion();
        }
    } else if (ticket->kind == BLRouteControllerTicket::APPLY_WAYPOINT_LIST_CHANGE) {
        m_logContext.debug(" oncreateroute ------ApplyWaypointListChange ");
        container->routeType = Container::ROUTE_TYPE_APPLY_WAYPOINT_LIST_CHANGE;
        guidedCriterion();
    } else if (ticket->kind == BLRouteControllerTicket::SKIP_NEXT_WAYPOINT) {
        m_logContext.debug(" oncreateroute ------SKIPPED_WAYPOINT ");
        container->routeType = Container::ROUTE_TYPE_SKIPPED_WAYPOINT;
        guidedCriterion();
    } else if (ticket->kind == BLRouteControllerTicket::CALCULATE_ALTERNATIVE_ROUTES) {
        container->routeType = Container::ROUTE_TYPE_ALTERNATIVE;
        const std::int32_t tollRoads = m_routeSettings.routeOptions.optionTollRoads;
        // With type 1, a single CreateRoute stands for the whole set and the engine is later asked
        // for a number of alternatives. Otherwise each route of the set has its own CreateRoute
        // and its own criterion, taken from the sorted list.
        if (m_moreRoutesType == 1) {
            criterion = m_currentCriterion;
            m_editRoutePoints.setRouteCriterionForAll(criterion, tollRoads);
            m_logContext.debug(" oncreateroute ------ALTERNATIVE 1type ");
        } else if (m_sortedCostModels.empty()) {
            m_logContext.warn(" WARN - m_sortedCostModels is empty, so RouteCriterion use SHORT as "
                              "default value!");
            criterion = BLRouteCalculateOption::SHORT;
        } else {
            // Each call uses up the front entry: a list of three criteria serves three CreateRoute
            // replies, the first of them leaving two entries for the rest. The waypoints are given
            // the criterion as well, since the engine calculates by them.
            criterion = m_sortedCostModels.front();
            m_sortedCostModels.erase(m_sortedCostModels.begin());
            m_editRoutePoints.setRouteCriterionForAll(criterion, tollRoads);
        }
        BLRouteCalculateOption::getInstance().criterionToRouteCode(criterion, container->routeIndex);
        m_logContext.debug(" oncreateroute ------ALTERNATIVE 3type ");
    } else {
        m_logContext.debug(" oncreateroute ------other NORMAL ");
        container->routeType = Container::ROUTE_TYPE_NORMAL;
    }
    // Must be set before any request of the chain goes out: checkRouteHandle compares this value
    // with m_newRoute on each of the following replies, and without it they would all count as
    // outdated.
    ticket->routeHandle = routeHandle;
    container->routeCriterion = criterion;
    // The engine calculates with the waypoints' criteria: the current destination's must be
    // the one the route is said to have.
    if (criterion != m_editRoutePoints.getCurrentRouteCriterion()) {
        m_editRoutePoints.setWaypointRouteCriterion(
            static_cast<std::size_t>(m_editRoutePoints.getCurrentWaypointIndex()), criterion);
        m_logContext.debug(" oncreateroute from m_editRoutePoints.setRouteCriterion routeCriterion = %d",
                           criterion);
    }

    pellium::route::WaypointDescriptions waypoints;
    m_editRoutePoints.buildEngineWaypoints(waypoints);
    m_logContext.debug(" getPelliumWaypointList from m_editRoutePoints, LocationList size: %zu",
                       waypoints.size());
    // Nothing to drive to: the route is dropped and the calculation fails without an engine code.
    // Returning without this would leave the HMI waiting on IN_PROGRESS, as no further reply would
    // come.
    if (waypoints.empty()) {
        m_logContext.error(" ERROR - waypointList is empty, no destination!!");
        resetNewRouteInstance();
        calculateRouteError(ticket, false, 0);
        return;
    }
    m_logContext.debug(" send SetWaypointsWithRouteOptions to PL with routeHandle: %d", routeHandle);
    m_pRouting->setWaypointsWithRouteOptions(m_sessionHandle, routeHandle, 1, waypoints, ticket);
}

// Does not go through chainError, because no route handle exists yet that checkRouteHandle could
// compare. Whether the failure still matters is told by m_latestTicket instead: an older or
// cancelled request only loses its ticket.
void BLRouteController::onCreateRouteError(Ticket engineTicket) {
    m_logContext.error("onCreateRouteError received");
    BLRouteControllerTicket* ticket = findTicket(engineTicket, "onCreateRouteError");
    if (ticket == nullptr) return;
    if (ticket->cancelled || ticket != m_latestTicket) {
        updateState(ticket);
        return;
    }
    resetNewRouteInstance();
    calculateRouteError(ticket, false, 0);
}

void BLRouteController::onCreateRouteNotProcessed(Ticket ticket) { onCreateRouteError(ticket); }

// Second step of the chain: with the waypoints accepted, the means of transport follows. The
// ticket is passed on unchanged, so one object accompanies the route through all the requests.
void BLRouteController::onSetWaypointsWithRouteOptions(Ticket engineTicket) {
    m_logContext.debug("onSetWaypointsWithRouteOptions");
    BLRouteControllerTicket* ticket = findChainTicket(engineTicket);
    if (ticket == nullptr) return;
    if (!checkRouteHandle(ticket)) {
        m_logContext.debug("onSetWaypointsWithRouteOptions: No feedback about m_pNewRouteInstanceHandle");
        updateState(ticket);
        return;
    }
    m_logContext.debug("send SetTransportationMeans to PL with routeHandle: %d", ticket->routeHandle);
    m_pRouting->setTransportationMeans(m_sessionHandle, ticket->routeHandle,
                                       {TRANSPORTATION_MEANS_CAR}, ticket);
}

// The braces hold, in order, the line for the reply itself, whether it is logged as an error, the
// line for an outdated reply, and whether that one is an error. The handlers like this one differ
// only in these and in the error code.
void BLRouteController::onSetWaypointsWithRouteOptionsError(Ticket ticket) {
    chainError(ticket, "onSetWaypointsWithRouteOptionsError",
               {"onSetWaypointsWithRouteOptionsError Received", false,
                " ERROR - No feedback about m_pNewRouteInstanceHandle", false},
               false, 0);
}

void BLRouteController::onSetWaypointsWithRouteOptionsNotProcessed(Ticket ticket) {
    chainError(ticket, "onSetWaypointsWithRouteOptionsNotProcessed",
               {"onSetWaypointsWithRouteOptionsNotProcessed received", true,
                " ERROR - No feedback about m_pNewRouteInstanceHandle", false},
               false, 0);
}

void BLRouteController::onSetTransportationMeans(Ticket engineTicket) {
    m_logContext.debug("onSetTransportationMeans");
    BLRouteControllerTicket* ticket = findChainTicket(engineTicket);
    if (ticket == nullptr) return;
    if (!checkRouteHandle(ticket)) {
        m_logContext.debug("onSetTransportationMeans: No feedback about m_pNewRouteInstanceHandle");
        updateState(ticket);
        return;
    }
    // Guidance may have ended while the earlier requests were under way, so the condition checked
    // in onCreateRoute is checked again here and once more when the result comes.
    if (m_newRoute->routeType == Container::ROUTE_TYPE_ROUTE_SETTING_CHANGED && !isGuidanceActive()) {
        endSettingsRecalculation(ticket);
        return;
    }
    sendEcoConsumptionOrCalculate(ticket);
}

// Sends exactly one request, either the consumption parameters or the next step. After the
// parameters, the chain goes on in onSetEcoConsumptionParameter. An economic route for which no
// parameters can be found is still calculated, just without them.
void BLRouteController::sendEcoConsumptionOrCalculate(BLRouteControllerTicket* ticket) {
    if (m_editRoutePoints.hasRouteCriterion(common::BLRoute::ROUTE_CRITERION_ECONOMIC)) {
        pellium::route::EcoConsumptionParameter parameter;
        if (RouteECOSetting::getInstance().getEcoConsumptionParameter(
                m_routeSettings.vehicleProfileSettings, parameter)) {
            m_logContext.debug(" send SetEcoConsumptionParameter to PL");
            m_pRouting->setEcoConsumptionParameter(m_sessionHandle, ticket->routeHandle, parameter,
                                                   ticket);
            return;
        }
        // Normal while the HMI has set no vehicle type (built in, and not kept over a restart).
        if (RouteECOSetting::hasEngineType(m_routeSettings.vehicleProfileSettings)) {
            m_logContext.error(" HMI set invalid or not exist vehicle type setting. There is not info "
                               "to set EcoConsumptionParamete.");
        } else {
            m_logContext.debug(" HMI set invalid or not exist vehicle type setting. There is not info "
                               "to set EcoConsumptionParamete.");
        }
    }
    sendCalculateRoute(ticket);
}

// Last fork before the calculation. For a set made by one engine request, the number of
// alternatives has to be known first, and CalculateRoute then follows from
// onSetNumberOfAlternatives.
void BLRouteController::sendCalculateRoute(BLRouteControllerTicket* ticket) {
    if (m_moreRoutesType == 1 && m_newRoute &&
        m_newRoute->routeType == Container::ROUTE_TYPE_ALTERNATIVE) {
        // The number sent is one less than the configured one, so a configured 3 is sent as 2. The
        // configured number must be at least 1, as 0 would turn into 255 in the eight-bit type.
        const auto count = static_cast<std::uint8_t>(
            BLRouteCalculateOption::getInstance().getNumberOfAlternativeRoutes() - 1);
        m_logContext.debug("   send SetNumberOfAlternatives to PL, routeHandle:%d, MaxNum:%d",
                           ticket->routeHandle, count);
        m_pRouting->setNumberOfAlternatives(m_sessionHandle, ticket->routeHandle, count, ticket);
        return;
    }
    m_logContext.debug("   send CalculateRoute to PL, routeHandle:%d", ticket->routeHandle);
    m_pRouting->calculateRoute(m_sessionHandle, ticket->routeHandle, ticket);
}

void BLRouteController::onSetEcoConsumptionParameter(Ticket engineTicket) {
    m_logContext.debug("onSetEcoConsumptionParameter");
    BLRouteControllerTicket* ticket = findChainTicket(engineTicket);
    if (ticket == nullptr) return;
    if (!checkRouteHandle(ticket)) {
        m_logContext.debug("onSetEcoConsumptionParameter: No feedback about m_pNewRouteInstanceHandle");
        updateState(ticket);
        return;
    }
    sendCalculateRoute(ticket);
}

void BLRouteController::onSetNumberOfAlternatives(Ticket engineTicket) {
    m_logContext.debug("onSetNumberOfAlternatives received");
    BLRouteControllerTicket* ticket = findChainTicket(engineTicket);
    if (ticket == nullptr) return;
    // A missing container is logged as an error of its own, but only for a ticket that was not
    // cancelled. The ending is the same as for an outdated reply.
    if (!ticket->cancelled && !m_newRoute) {
        m_logContext.error(" ERROR: m_pNewRouteInstanceHandle is Empty Pointer!");
        updateState(ticket);
        return;
    }
    if (!checkRouteHandle(ticket)) {
        m_logContext.debug("No feedback about m_pNewRouteInstanceHandle");
        updateState(ticket);
        return;
    }
    m_logContext.debug(" send CalculateRoute to PL, routeHandle: %d", ticket->routeHandle);
    // Calls the engine directly and not through sendCalculateRoute: type and route are unchanged,
    // so that method would send SetNumberOfAlternatives again and the calculation would never
    // begin.
    m_pRouting->calculateRoute(m_sessionHandle, ticket->routeHandle, ticket);
}

void BLRouteController::onSetNumberOfAlternativesError(Ticket ticket) {
    chainError(ticket, "onSetNumberOfAlternativesError",
               {"onSetNumberOfAlternativesError received", true,
                " ERROR: No feedback about m_pNewRouteInstanceHandle", false},
               false, 0);
}

void BLRouteController::onSetNumberOfAlternativesNotProcessed(Ticket ticket) {
    chainError(ticket, "onSetNumberOfAlternativesNotProcessed",
               {"onSetNumberOfAlternativesNotProcessed received", true,
                " ERROR: No feedback about m_pNewRouteInstanceHandle", true},
               false, 0);
}

void BLRouteController::onSetEcoConsumptionParameterError(Ticket ticket) {
    chainError(ticket, "onSetEcoConsumptionParameterError",
               {"onSetEcoConsumptionParameterError received", true,
                " ERROR - No feedback about m_pNewRouteInstanceHandle", false},
               false, 0);
}

void BLRouteController::onSetEcoConsumptionParameterNotProcessed(Ticket ticket) {
    chainError(ticket, "onSetEcoConsumptionParameterNotProcessed",
               {"onSetEcoConsumptionParameterNotProcessed received", true,
                " ERROR - No feedback about m_pNewRouteInstanceHandle", false},
               false, 0);
}

void BLRouteController::onSetTransportationMeansError(Ticket ticket) {
    chainError(ticket, "onSetTransportationMeansError",
               {"onSetTransportationMeansError received", true,
                " No feedback about m_pNewRouteInstanceHandle", false},
               false, 0);
}

void BLRouteController::onSetTransportationMeansNotProcessed(Ticket ticket) {
    chainError(ticket, "onSetTransportationMeansNotProcessed",
               {"onSetTransportationMeansNotProcessed received", true,
                " No feedback about m_pNewRouteInstanceHandle", false},
               false, 0);
}

// The reply says only that the engine has begun. The ticket is finished with, but m_newRoute
// stays, and from now on it alone ties the result to this calculation, by its handle. An outdated
// ticket is removed here in the same way.
void BLRouteController::onCalculateRoute(Ticket engineTicket) {
    m_logContext.debug("CalculateRoute started");
    BLRouteControllerTicket* ticket = findTicket(engineTicket, "onCalculateRoute");
    if (ticket == nullptr) return;
    if (ticket->isMatched()) {
        m_logContext.debug(" BLRouteControllerTicket is %s", ticket->name());
    } else {
        m_logContext.warn(" no matched BLRouteControllerTicket");
    }
    // The chain's requests are done; the engine's notification names the route.
    destroyTicket(ticket);
}

// The one error reply of the chain with a code from the engine. It is logged here with that code,
// which is why chainError gets null for the first line.
void BLRouteController::onCalculateRouteError(Ticket ticket, std::int32_t errorCode) {
    m_logContext.error("onCalculateRouteError received with ( errCode = %d)", errorCode);
    chainError(ticket, "onCalculateRouteError",
               {nullptr, true, " ERROR: No feedback about m_pNewRouteInstanceHandle", true}, true,
               errorCode);
}

void BLRouteController::onCalculateRouteNotProcessed(Ticket ticket) {
    chainError(ticket, "onCalculateRouteNotProcessed",
               {"onCalculateRouteNotProcessed received", true,
                " ERROR: No feedback about m_pNewRouteInstanceHandle", true},
               false, 0);
}

void BLRouteController::onDeleteRoute(Ticket) { m_logContext.debug("onDeleteRoute received"); }

// -- Results --------------------------------------------------------------------------------

void BLRouteController::onRouteCalculationSuccessful(RouteHandle routeHandle,
                                                     const pellium::route::CalculationResult& result) {
    // A handle of 0 is taken as no route and ignored, here and in onRouteCalculationFailed.
    if (routeHandle == 0) return;
    if (!m_newRoute) {
        // Cancelled or superseded: its route is gone already, and so is its status.
        m_logContext.warn(" NewRouteInstanceHandle not set");
        return;
    }
    if (routeHandle != m_newRoute->getRouteHandle()) {
        m_logContext.warn(" routeHandles different: %d != %d", routeHandle,
                          m_newRoute->getRouteHandle());
        return;
    }
    // Reroutes are tested before the route type, since they have their own adoption and report to
    // the handler that asked for them. They return before the steps for a normal route, so this
    // method itself sends no overview request and no COMPLETED for them.
    if (jamAheadRunning()) {
        m_logContext.debug(" CancelJamAheadToRecalculateRoute or SelectJamAheadListEntryToRecalulateRoute "
                           "have finished and RouteCalculation Successfully");
        if (m_cancelJamAheadRecalculation) reportReroute(true, EREASONFORBLOCKAGE_CANCELJAMAHEADDETOUR);
        adoptRecalculatedRoute();
        if (m_jamAheadRecalculation) reportReroute(true, EREASONFORBLOCKAGE_JAMAHEADDETOUR);
        initJamAheadState();
        resetNewRouteInstance();
        return;
    }
    if (avoidElementsRunning()) {
        m_logContext.debug(" AvoidRouteListElementstoRecalulateRoute or CancelAvoidRouteListElementsToRecalulateRoute "
                           "have finished and RouteCalculation Successfully");
        adoptRecalculatedRoute();
        reportReroute(true, m_avoidElementsRecalculation ? EREASONFORBLOCKAGE_AVOIDROUTELISTELEMENTS
                                                         : EREASONFORBLOCKAGE_CANCELAVOIDROUTELISTELEMENTS);
        initAvoidRouteListElementsState();
        resetNewRouteInstance();
        return;
    }
    // An alternative is not adopted here: the current route and the edited waypoints stay as they
    // are, and onSetRouteCalculated takes the container and the result.
    if (m_newRoute->routeType == Container::ROUTE_TYPE_ALTERNATIVE) {
        onSetRouteCalculated(m_newRoute, result);
        return;
    }
    if (m_newRoute->routeType == Container::ROUTE_TYPE_ROUTE_SETTING_CHANGED && !isGuidanceActive()) {
        // Null, because onCalculateRoute has normally destroyed the ticket by the time the result
        // arrives.
        endSettingsRecalculation(nullptr);
        return;
    }
    // The outgoing route is removed from the clients before the new one is announced, even
    // when there was none.
    notifyRemoveRoute(m_currentRoute);
    // Route and waypoints change hands together: m_calculatedRoute must be copied from the edited
    // waypoints before these are cleared below, otherwise the adopted route would have no
    // destinations.
    m_currentRoute = m_newRoute;
    m_calculatedRoute = m_editRoutePoints;
    {
        qz::nav::geo::GeoPos position;
        // Records where the vehicle was when the route was adopted. Without a position source, the
        // default-constructed position is used.
        if (m_vehiclePosition) m_vehiclePosition(position);
        m_vehicleLocation = common::BLLocation(position);
    }
    notifyNewRouteAvailable(m_currentRoute);
    m_editRoutePoints.clear();
    m_waypointArrivalInfos.clear();
    // Possible only now that m_currentRoute holds the container too. It also makes a second
    // notification for the same handle end at the check for an empty m_newRoute.
    resetNewRouteInstance();
    m_logContext.debug("KPI: onRouteCalculationSuccessful - routeHandle: %d", routeHandle);
    m_logContext.debug(" send GetRouteOverview to PL");
    m_pRouting->getRouteOverview(m_sessionHandle, routeHandle, OVERVIEW_KEYS,
                                 overviewTicket(routeHandle));
    RouteInfos::RouteCalculationInfo info;
    info.status = RouteInfos::CalculationInfoStatus::ROUTE_AVAILABLE;
    // Follows the announcement to the clients, so that by the time the HMI sees COMPLETED they
    // already have the new route. The overview's figures come later, in onGetRouteOverview.
    publishCompleted(result, info);
    publishWaypointInfos(m_calculatedRoute);
}

void BLRouteController::onRouteCalculationFailed(RouteHandle routeHandle, std::int32_t errorCode) {
    m_logContext.error("onRouteCalculationFailed - routeHandle: %d", routeHandle);
    if (routeHandle == 0) return;
    m_logContext.error(" BLRouteController::onRouteCalculationFailed m_calculationErrorCode: %d",
                       errorCode);
    if (!m_newRoute) {
        m_logContext.warn(" ERROR - m_pNewRouteInstanceHandle is Empty pointer!");
        return;
    }
    if (routeHandle != m_newRoute->getRouteHandle()) {
        // A superseded calculation's failure says nothing about the one in progress.
        m_logContext.warn(" routeHandles is different: [routeHandle]:%d != [curRouteHandle]:%d",
                          routeHandle, m_newRoute->getRouteHandle());
        return;
    }
    // The edited waypoints stay, so that editing can go on; those of a recalculation for
    // changed settings were the guided route's.
    if (m_newRoute->routeType == Container::ROUTE_TYPE_ROUTE_SETTING_CHANGED) m_editRoutePoints.clear();
    // The container's type is read before this line, as the reference is gone afterwards.
    resetNewRouteInstance();
    publishFailed(true, errorCode);
    if (jamAheadRunning()) {
        m_logContext.debug(" CancelJamAheadToRecalculateRoute or SelectJamAheadListEntryToRecalulateRoute "
                           "have finished and RouteCalculation Failed");
        jamAheadFailed();
    } else if (avoidElementsRunning()) {
        m_logContext.debug(" AvoidRouteListElementstoRecalulateRoute or CancelAvoidRouteListElementsToRecalulateRoute "
                           "have finished and RouteCalculation Failed");
        avoidElementsFailed();
    }
}

void BLRouteController::onRouteCalculationProgressUpdate(RouteHandle routeHandle,
                                                         std::int32_t status,
                                                         std::int32_t progress) {
    // Progress is only traced; it changes no attribute and no state.
    m_logContext.debug("onRouteCalculationProgressUpdate - (routeHandle:%d, progress:%d, status:%d)",
                       routeHandle, progress, status);
}

void BLRouteController::onGetRouteOverview(Ticket ticket,
                                           const pellium::route::RouteOverview& overview) {
    // The figures start at 0 and are replaced only when the key is there and holds the expected
    // type: boost::get on a pointer gives null for another type instead of throwing. A missing
    // figure is therefore indistinguishable from a real 0.
    double metres = 0;
    std::int32_t timeToDestination = 0;
    const auto distance = overview.find(399);
    if (distance != overview.end()) {
        if (const double* value = boost::get<double>(&distance->second)) metres = *value;
    }
    const auto time = overview.find(398);
    if (time != overview.end()) {
        if (const std::int32_t* value = boost::get<std::int32_t>(&time->second))
            timeToDestination = *value;
    }
    std::int32_t arrivalTime = 0;
    std::int32_t trafficDelay = 0;
    const auto arrival = overview.find(394);
    if (arrival != overview.end()) {
        if (const std::int32_t* value = boost::get<std::int32_t>(&arrival->second)) arrivalTime = *value;
    }
    const auto delay = overview.find(393);
    if (delay != overview.end()) {
        if (const std::int32_t* value = boost::get<std::int32_t>(&delay->second)) trafficDelay = *value;
    }
    m_logContext.debug("onGetRouteOverview received Distance[m]: %.0f, TimeToDest[s]: %d, ArrivalTime[s]: %d, "
                       "TrafficDelay[s]: %d",
                       metres, timeToDestination, arrivalTime, trafficDelay);
    std::uint8_t routeHandle = 0;
    if (!overviewRoute(ticket, routeHandle)) {
        m_logContext.debug("onGetRouteOverview: unknown ticket");
        return;
    }
    // Distances are kept as 32-bit centimetres, and converting a double that does not fit is
    // undefined, so the check comes before the casts below. The limit is about 21,474,836 metres;
    // 1500.25 metres passes and becomes 150025. A NaN is caught by isfinite.
    if (!std::isfinite(metres) || metres < 0 ||
        metres * 100.0 > static_cast<double>(std::numeric_limits<std::int32_t>::max()) ||
        timeToDestination < 0) {
        m_logContext.error("onGetRouteOverview: values out of range, ignored");
        return;
    }
    // Matched by the route it was asked for, so that answers in any order reach their route.
    // Each route hears its overview once, also when it is both of the set and adopted.
    bool listed = false;
    const bool current = m_currentRoute && m_currentRoute->getRouteHandle() == routeHandle;
    // Looks through the set of alternatives for the handle. The entry that is the current route's
    // own container is skipped, since the call after the loop serves it; it still counts as
    // listed.
    for (std::size_t i = 0; i < m_alternativeRouteHandle.size(); ++i) {
        const RouteContainerPtr& entry = m_alternativeRouteHandle[i];
        if (entry && entry->getRouteHandle() == routeHandle) {
            if (m_moreRoutesType != 0) m_logContext.debug(" send m_alternativeRouteHandle1Type is %zu", i);
            if (!current || entry != m_currentRoute) {
                updateRouteArrivalInfo(static_cast<std::int32_t>(metres * 100.0), timeToDestination,
                                       entry);
            }
            listed = true;
        }
    }
    if (!listed && !current && m_moreRoutesType != 0 && !m_alternativeRouteHandle.empty()) {
        m_logContext.debug(" don't find m_alternativeRouteHandle");
    }
    // An alternative has its figures by now. Only the current route goes further, because the
    // remaining time published below is that of the route in use.
    if (!current) {
        m_logContext.debug(" overview of routeHandle %d, which is no longer the current route",
                           routeHandle);
        return;
    }
    updateRouteArrivalInfo(static_cast<std::int32_t>(metres * 100.0), timeToDestination,
                           m_currentRoute);
    // The remaining distance and time are known now; guidance refreshes them while it runs.
    remainingTravelTime();
}

void BLRouteController::onGetRouteOverviewError(Ticket) {
    m_logContext.error("onGetRouteOverviewError received");
}

// Stores the engine's figures in the route's container and passes them to guidance. An empty
// pointer is logged and ignored.
void BLRouteController::updateRouteArrivalInfo(std::int32_t distanceCm, std::int32_t timeS,
                                               const RouteContainerPtr& route) {
    if (!route) {
        m_logContext.error("current routeContainer empty");
        return;
    }
    m_logContext.debug("updateRouteArrivalInfo for routeHandle = %d", route->getRouteHandle());
    // Guidance is called before the fields below are written. It gets the new values as arguments,
    // while the container it receives still shows the previous ones during this call.
    if (m_guidance != nullptr) m_guidance->notifyArrivalInfosAlternatives(distanceCm, timeS, route);
    route->distanceCm = distanceCm;
    route->timeToDestinationS = timeS;
    route->uid = 0;
    route->watermark = 0;
    // Starts out equal to distanceCm, and each new overview of the route sets both again.
    route->initialDistanceCm = distanceCm;
}

}  // namespace route
}  // namespace mgr
}  // namespace bl
