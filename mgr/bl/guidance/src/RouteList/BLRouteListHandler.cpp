// The route list handler: road-book subscription, elements, travel times and the output.

#include "guidance/BLRouteListHandler.h"
#include "guidance/BLRouteListElementName.h"

#include "common/BLUnitFormatter.h"
#include "guidance/BLManeuverConvert.h"
#include "config/Configuration.h"
#include "mainmanager/IInterfaceFactory.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>

namespace bl {
namespace mgr {
namespace guidance {

namespace {
namespace pellium = ::qz::sdk::com::quellor::pellium;
namespace roadbook = pellium::roadbook;
namespace RouteInfos = ::qz::iface::mgr::com::quellor::navigation::RouteInfos;
namespace Extension = ::qz::iface::mgr::com::quellor::navigation::RouteInfosExtensionTypes;
using common::BLUnitFormatter;

constexpr std::int32_t WAYPOINT = 1;
constexpr std::int32_t MANEUVER = 2;
constexpr std::int32_t START_OF_ROUTE = 10;
constexpr std::int32_t SERVICE_AREA = 1000;
constexpr std::int32_t PARKING_AREA = 1001;
constexpr std::int32_t MOTORWAY_ENTRY = 1003;
constexpr std::int32_t MOTORWAY_EXIT = 1004;
constexpr std::int32_t MOTORWAY_JUNCTION = 1005;
constexpr std::int32_t TOLL_BOOTH = 1100;
constexpr std::int32_t TOLL_GATE = 1101;
constexpr std::int32_t CONTROLLED_ACCESS_EXIT = 1102;
constexpr std::int32_t BORDER_CROSSING = 1500;
constexpr std::int32_t QUARTER = 1509;
constexpr std::int32_t ROAD_NAME = 1510;
constexpr std::int32_t FERRY = 2000;
constexpr std::int32_t AUTO_TRAIN = 2001;
constexpr std::int32_t TRAFFIC_FLOW = 3001;
constexpr std::uint32_t NONE = ~0u;
// The handler's location request ids, apart from the other location listeners'.
constexpr std::uint32_t RESOLVE_REQUEST_BASE = 0x7C000000u;
// The refresh timer's period.
constexpr std::int64_t REFRESH_PERIOD_US = 500000;
// Before start reads the configured interval.
constexpr std::uint32_t INITIAL_INTERVAL_MS = 5000;

// Maneuvers give the elements their turn icons, traffic flow the congestion of the road.
const std::vector<std::int32_t> REQUESTED_TYPES{WAYPOINT,       ROAD_NAME,      FERRY,
                                                SERVICE_AREA,   PARKING_AREA,   MOTORWAY_ENTRY,
                                                MOTORWAY_EXIT,  MOTORWAY_JUNCTION, 1006,
                                                1103,           TOLL_BOOTH,     START_OF_ROUTE,
                                                MANEUVER,       TRAFFIC_FLOW};
// The element types whose calculation range decides what the route list may show.
const std::vector<std::int32_t> RANGE_TYPES_WITH_ROUTE_LIST{
    WAYPOINT, ROAD_NAME, FERRY, MOTORWAY_ENTRY, MOTORWAY_EXIT, TOLL_BOOTH, MOTORWAY_JUNCTION,
    START_OF_ROUTE};
const std::vector<std::int32_t> RANGE_TYPES_WITHOUT_ROUTE_LIST{
    WAYPOINT, SERVICE_AREA, PARKING_AREA, MOTORWAY_ENTRY, MOTORWAY_EXIT, MOTORWAY_JUNCTION,
    TOLL_BOOTH, 1006, 1103, START_OF_ROUTE};
const std::vector<std::int32_t> HIGHWAY_TYPES{MOTORWAY_ENTRY, MOTORWAY_EXIT, MOTORWAY_JUNCTION,
                                              SERVICE_AREA, PARKING_AREA, TOLL_BOOTH};
constexpr std::int32_t MOTORWAY_SECTION = 1006;
constexpr std::int32_t TOLL_ROAD_ENTRY = 1103;
const std::vector<std::int32_t> TURN_LIST_TYPES{ROAD_NAME,  MOTORWAY_ENTRY, MOTORWAY_EXIT,
                                                MOTORWAY_JUNCTION, TOLL_BOOTH, WAYPOINT, FERRY};

std::uint64_t steadyMs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

std::uint64_t localSecondsOfDay() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return static_cast<std::uint64_t>(parts.tm_hour * 3600 + parts.tm_min * 60 + parts.tm_sec);
}

std::uint64_t numberOf(const RouteListItem& item) { return item.waypointIndex.value_or(0); }

RouteListItem itemOf(const roadbook::UpdateInformation& update, std::int32_t type) {
    RouteListItem item;
    item.elementId = update.elementId;
    item.locationId = update.locationId;
    item.startOfEvent = update.StartOfEvent;
    item.endOfEvent = update.EndOfEvent;
    if (const std::uint64_t* number = std::get_if<std::uint64_t>(&update.detail)) {
        if (type == WAYPOINT) item.waypointIndex = static_cast<std::uint32_t>(*number);
        if (type == MANEUVER) item.maneuverIndex = static_cast<std::uint16_t>(*number);
    } else if (const roadbook::PositionInfo* position = std::get_if<roadbook::PositionInfo>(&update.detail)) {
        item.isOnRoute = position->m_IsOnRoute == 1;
        item.interchangeKind = position->m_InterchangeKind;
    } else if (const auto* flow = std::get_if<roadbook::TrafficFlowDetail>(&update.detail)) {
        item.levelOfService = flow->m_LevelOfService;
    }
    return item;
}

const RouteListItem* itemOfType(const RouteListElement& element, std::int32_t type) {
    for (const auto& entry : element.items) {
        if (entry.first == type) return &entry.second;
    }
    return nullptr;
}

// The element's route-list type: a waypoint first, then the facility it holds.
RouteInfos::RouteListElementType elementTypeOf(const RouteListElement& element) {
    if (element.holds(WAYPOINT)) {
        return element.key == 0 ? RouteInfos::RouteListElementType::DESTINATION
                                : RouteInfos::RouteListElementType::WAYPOINT;
    }
    static const std::vector<std::pair<std::int32_t, RouteInfos::RouteListElementType>> order{
        {TOLL_BOOTH, RouteInfos::RouteListElementType::TOLLGATE_IN},
        {MOTORWAY_ENTRY, RouteInfos::RouteListElementType::INTERCHANGE_IN},
        {MOTORWAY_EXIT, RouteInfos::RouteListElementType::INTERCHANGE_OUT},
        {MOTORWAY_JUNCTION, RouteInfos::RouteListElementType::JUNCTION},
        {SERVICE_AREA, RouteInfos::RouteListElementType::SERVICEAREA},
        {PARKING_AREA, RouteInfos::RouteListElementType::PARKINGAREA},
        {FERRY, RouteInfos::RouteListElementType::FERRY},
        {ROAD_NAME, RouteInfos::RouteListElementType::ROADNAME},
    };
    for (const auto& entry : order) {
        if (element.holds(entry.first)) return entry.second;
    }
    return RouteInfos::RouteListElementType::INVALID;
}

// The length of the element's leading item (cm).
std::int32_t elementLengthOf(const RouteListElement& element) {
    static const std::vector<std::int32_t> order{WAYPOINT,    FERRY,      MOTORWAY_ENTRY,
                                                 MOTORWAY_EXIT, MOTORWAY_JUNCTION, PARKING_AREA,
                                                 TOLL_BOOTH,  ROAD_NAME,  MANEUVER};
    const RouteListItem* item = nullptr;
    for (std::int32_t type : order) {
        if ((item = itemOfType(element, type)) != nullptr) break;
    }
    if (item == nullptr && !element.items.empty()) item = &element.items.front().second;
    if (item == nullptr) return 0;
    return static_cast<std::int32_t>(item->startOfEvent) - static_cast<std::int32_t>(item->endOfEvent);
}

bool inTurnList(const RouteListElement& element) {
    const bool turnType = std::any_of(TURN_LIST_TYPES.begin(), TURN_LIST_TYPES.end(),
                                      [&element](std::int32_t t) { return element.holds(t); });
    if (!turnType) return false;
    if (element.holds(WAYPOINT)) return true;
    const RouteListItem* facility = itemOfType(element, MOTORWAY_ENTRY);
    if (facility == nullptr) facility = itemOfType(element, MOTORWAY_EXIT);
    return facility == nullptr || facility->isOnRoute == true;
}

// The highway list's type of an element: a waypoint is none, else its first facility; an
// entry or exit of an interchange that has only that ramp is told apart from a full one.
Extension::HighwayListElementType highwayTypeOf(const RouteListElement& element) {
    using H = Extension::HighwayListElementType;
    if (element.holds(WAYPOINT)) return H::INVALID;
    if (element.holds(TOLL_BOOTH)) return H::TOLLGATE_IN;
    for (const auto& ramp : {std::make_pair(MOTORWAY_ENTRY, H::INTERCHANGE_IN),
                             std::make_pair(MOTORWAY_EXIT, H::INTERCHANGE_OUT)}) {
        if (const RouteListItem* item = itemOfType(element, ramp.first)) {
            return item->interchangeKind == 1 ? ramp.second : H::INTERCHANGE;
        }
    }
    static const std::vector<std::pair<std::int32_t, H>> order{
        {MOTORWAY_JUNCTION, H::JUNCTION},
        {SERVICE_AREA, H::SERVICEAREA},
        {PARKING_AREA, H::PARKINGAREA},
    };
    for (const auto& entry : order) {
        if (element.holds(entry.first)) return entry.second;
    }
    return H::INVALID;
}

RouteInfos::RouteInfoPropertyPresence present() { return RouteInfos::RouteInfoPropertyPresence::PRESENT; }
}  // namespace

BLRouteListHandler::BLRouteListHandler(const qz::core::ResourcesBinder& binder,
                                       main::IInterfaceFactory* factory,
                                       IBLGuidanceController* guidanceController,
                                       WaypointName waypointName, Clock monotonicMs,
                                       Clock secondsOfDay)
    : Callback(binder.getModel(), binder.getAgent()),
      RoadbookListener(binder),
      LocationListener(binder),
      GuidanceListener(binder),
      GuidanceExportedListener(binder),
      TollListener(binder),
      m_logContext("bl::mgr::guidance::BLRouteListHandler"),
      m_interfaceFactory(factory),
      m_guidanceController(guidanceController),
      m_waypointName(std::move(waypointName)),
      m_monotonicMs(monotonicMs ? std::move(monotonicMs) : Clock(steadyMs)),
      m_secondsOfDay(secondsOfDay ? std::move(secondsOfDay) : Clock(localSecondsOfDay)),
      m_throttle(INITIAL_INTERVAL_MS) {}

BLRouteListHandler::~BLRouteListHandler() { stop(); }

// -- Life cycle and clients -----------------------------------------------------------------

void BLRouteListHandler::start() {
    start(m_interfaceFactory != nullptr ? m_interfaceFactory->getRoadbook() : nullptr,
          m_interfaceFactory != nullptr ? m_interfaceFactory->getLocation() : nullptr,
          m_interfaceFactory != nullptr ? m_interfaceFactory->getGuidance() : nullptr,
          m_interfaceFactory != nullptr ? m_interfaceFactory->getGuidanceExported() : nullptr,
          m_interfaceFactory != nullptr ? m_interfaceFactory->getToll() : nullptr);
}

void BLRouteListHandler::start(EngineRoadbook* roadBook, pellium::location::Location* location,
                               pellium::guidance::Guidance* guidance,
                               pellium::guidance::GuidanceExported* guidanceExported, pellium::toll::Toll* toll) {
    if (m_started) return;
    m_started = true;
    m_logContext.debug("Starting");
    if (m_guidanceController != nullptr) m_guidanceController->registerGuidanceCtrlClient(this);
    m_roadBook = roadBook;
    if (m_roadBook != nullptr) m_roadBook->addListener(static_cast<RoadbookListener*>(this));
    m_location = location;
    if (m_location != nullptr) m_location->addListener(static_cast<LocationListener*>(this));
    m_guidance = guidance;
    if (m_guidance != nullptr) m_guidance->addListener(static_cast<GuidanceListener*>(this));
    m_guidanceExported = guidanceExported;
    if (m_guidanceExported != nullptr) {
        m_guidanceExported->addListener(static_cast<GuidanceExportedListener*>(this));
    }
    m_toll = toll;
    if (m_toll != nullptr) m_toll->addListener(static_cast<TollListener*>(this));
    if (m_configurationProvider != nullptr) {
        m_configurationProvider->registerObserver(this, {CONFIGURATION_PROPERTY_LOCALE});
    }
    const std::int32_t interval = qz::base::config::Configuration::getSection("IVI")
                                      .getValue("route_list_intervalue")
                                      .asInt(0, 1000);
    m_logContext.debug("route list inter value: %d", interval);
    m_throttle.setInterval(interval > 0 ? static_cast<std::uint32_t>(interval) : 0u);
    setRouteListTimer(REFRESH_PERIOD_US);
}

void BLRouteListHandler::stop() {
    if (!m_started) return;
    m_started = false;
    m_logContext.debug("Stopping");
    if (m_guidanceController != nullptr) m_guidanceController->deregisterGuidanceCtrlClient(this);
    m_routeListClients.clear();
    // The engine keeps a subscription until it is ended: end it here.
    unsubscribeRoadbook();
    resetElementData();
    m_subscribedRoute.reset();
    m_guidedRoute.reset();
    m_routeListStarted = false;
    m_highwayListStarted = false;
    if (m_roadBook != nullptr) {
        m_roadBook->removeListener(static_cast<RoadbookListener*>(this));
        m_roadBook = nullptr;
    }
    if (m_location != nullptr) {
        m_location->removeListener(static_cast<LocationListener*>(this));
        m_location = nullptr;
    }
    if (m_guidance != nullptr) {
        m_guidance->removeListener(static_cast<GuidanceListener*>(this));
        m_guidance = nullptr;
    }
    if (m_guidanceExported != nullptr) {
        m_guidanceExported->removeListener(static_cast<GuidanceExportedListener*>(this));
        m_guidanceExported = nullptr;
    }
    if (m_toll != nullptr) {
        m_toll->removeListener(static_cast<TollListener*>(this));
        m_toll = nullptr;
    }
    if (m_configurationProvider != nullptr) m_configurationProvider->deregisterObserver(this);
    cancelRouteListTimer();
}

void BLRouteListHandler::setConfigurationProvider(IBLConfigurationProvider* provider) {
    if (m_started && m_configurationProvider != nullptr) m_configurationProvider->deregisterObserver(this);
    m_configurationProvider = provider;
    if (m_started && m_configurationProvider != nullptr) {
        m_configurationProvider->registerObserver(this, {CONFIGURATION_PROPERTY_LOCALE});
    }
}

void BLRouteListHandler::setTimerMgr(const qz::comm::DynamicProxy<TimerMgr>& timerMgr) {
    m_logContext.debug("set timer in route list handler");
    m_timerMgr = timerMgr;
    if (m_started) setRouteListTimer(REFRESH_PERIOD_US);
}

void BLRouteListHandler::registerRouteListClient(IRouteListClient* client) {
    if (client == nullptr) return;
    m_logContext.debug("registerRouteListClient: %s", client->getClientName());
    m_routeListClients.insert(client);
    client->notifyGuidedRoutePathChanged(m_routeIdentification.m_Uid);
}

void BLRouteListHandler::deregisterRouteListClient(IRouteListClient* client) {
    if (client == nullptr) return;
    m_logContext.debug("de-registerRouteListClient: %s", client->getClientName());
    m_routeListClients.erase(client);
}

// -- Subscription ---------------------------------------------------------------------------

void BLRouteListHandler::guidedRouteChanged(const RouteContainerPtr& route) {
    const std::uint8_t handle = route ? route->getRouteHandle() : 0;
    m_logContext.debug("guidedRouteChanged: handle=%u", static_cast<unsigned>(handle));
    if (route && (handle == m_subscribedRouteHandle || !m_subscribedRoute)) {
        subscribeRoadBook(route, 1);
    }
    m_guidedRoute = route;
}

void BLRouteListHandler::removeRoute(const RouteContainerPtr& route) {
    m_logContext.debug("removeRoute: handle=%u",
                       static_cast<unsigned>(route ? route->getRouteHandle() : 0));
    if (route && route->getRouteHandle() == m_subscribedRouteHandle && m_subscriptionHandle != 0 &&
        m_roadBook != nullptr) {
        m_logContext.debug("unsubscribeRoadbook removeRoute");
        unsubscribeRoadbook();
    }
}

void BLRouteListHandler::subscribeRoadBook(const RouteContainerPtr& route,
                                           std::int32_t routePathRole) {
    const std::uint8_t handle = route ? route->getRouteHandle() : 0;
    m_logContext.debug("subscribe with routeHandler: %u, route path role: %d",
                       static_cast<unsigned>(handle), routePathRole);
    if (m_roadBook == nullptr) {
        m_logContext.error("RoadBook not available!");
        return;
    }
    if (route && m_subscribedRoute && m_subscribedRoute->getRouteHandle() == handle &&
        m_routePathRole == routePathRole) {
        m_logContext.debug("subscribeRoadBook already subscribed");
        return;
    }
    unsubscribeRoadbook();
    m_requestedElementTypes = REQUESTED_TYPES;
    m_rangeWithRouteList.clear();
    for (std::int32_t type : RANGE_TYPES_WITH_ROUTE_LIST) m_rangeWithRouteList[type] = NONE;
    m_lastRangeWithRouteList = NONE;
    m_rangeWithoutRouteList.clear();
    for (std::int32_t type : RANGE_TYPES_WITHOUT_ROUTE_LIST) m_rangeWithoutRouteList[type] = NONE;
    m_lastRangeWithoutRouteList = NONE;
    // A ticket of its own: the confirmations of the other road-book listeners are not ours.
    m_subscribeTicket = nextTicket();
    m_subscribeTickets.insert(m_subscribeTicket);
    m_roadBook->subscribe(handle, routePathRole, m_requestedElementTypes, {-1, -1},
                          m_subscribeTicket);
    m_roadBook->registerSubscriptionUpdate();
    m_roadBook->registerProgress();
    m_positionNotificationsOn = true;
    m_subscribedRoute = route;
    m_routePathRole = routePathRole;
    m_subscribedRouteHandle = handle;
}

void BLRouteListHandler::unsubscribeRoadbook() {
    m_logContext.debug("unsubscribeRoadbook");
    // A subscription asked for and not confirmed yet ends with its confirmation.
    if (m_subscriptionHandle == 0 && m_subscribeTicket == nullptr) return;
    if (m_roadBook != nullptr && m_subscriptionHandle != 0) {
        m_roadBook->unsubscribe(m_subscriptionHandle, nullptr);
    }
    m_subscriptionHandle = 0;
    m_subscribeTicket = nullptr;
    // A scan still coming belongs to the road book given up.
    m_scanTicket = nullptr;
    m_subscribedRoute.reset();
    m_subscribedRouteHandle = 0;
    m_routePathRole = 0;
    m_rangeWithRouteList.clear();
    m_rangeWithoutRouteList.clear();
    m_routeIdentification = {};
    resetElementData();
    updateRouteInfo(true);
    if (m_roadBook != nullptr) {
        m_positionNotificationsOn = false;
        m_roadBook->unregisterProgress();
        m_roadBook->unregisterSubscriptionUpdate();
    }
}

void BLRouteListHandler::onSubscribe(Ticket ticket, std::uint32_t subscriptionHandle,
                                     std::uint8_t route, RouteUid uid, std::int32_t routePathRole,
                                     const std::vector<ProgressInformation>& progress) {
    const auto own = ticket != nullptr ? m_subscribeTickets.find(ticket) : m_subscribeTickets.end();
    if (own == m_subscribeTickets.end()) return;
    m_subscribeTickets.erase(own);
    if (ticket != m_subscribeTicket) {
        // A subscription asked for before the current one: not wanted any more.
        if (m_roadBook != nullptr) m_roadBook->unsubscribe(subscriptionHandle, nullptr);
        return;
    }
    m_subscribeTicket = nullptr;
    m_logContext.debug("      ! SubscriptionHandle: %u RouteHandle: %u RoutePathRole: %d UpdateSize: %d",
                       subscriptionHandle, static_cast<unsigned>(route), routePathRole,
                       progress.empty() ? -1 : static_cast<int>(progress.front().m_UpdateInformation.size()));
    if (!m_subscribedRoute) {
        // Nothing is wanted any more: the engine's subscription ends at once.
        if (m_roadBook != nullptr) m_roadBook->unsubscribe(subscriptionHandle, nullptr);
        return;
    }
    if (m_subscriptionHandle != 0) {
        resetElementData();
        if (m_roadBook != nullptr) m_roadBook->unsubscribe(m_subscriptionHandle, nullptr);
        m_logContext.debug("onSubscribe! Unsubscribe m_subscriptionHandle: %u", subscriptionHandle);
    }
    m_subscriptionHandle = subscriptionHandle;
    m_routeIdentification = uid;
    for (IRouteListClient* client : m_routeListClients) {
        m_logContext.debug("notifyGuidedRoutePathChanged: %u", uid.m_Uid);
        client->notifyGuidedRoutePathChanged(uid.m_Uid);
    }
    processUpdateInformationList(progress);
    m_firstEntryLocationId.clear();
    m_lastExitLocationId.clear();
    if (m_subscribedRoute && m_roadBook != nullptr) {
        m_logContext.debug("->PL: SearchLocationsOfTypes");
        m_scanTicket = nextTicket();
        m_roadBook->searchLocationsOfTypes(m_subscribedRouteHandle, routePathRole, {MOTORWAY_ENTRY},
                                           {MOTORWAY_EXIT}, {1, 0, 0}, m_scanTicket);
    }
}

// -- First motorway entry and last exit -----------------------------------------------------

void BLRouteListHandler::onSearchFirstLocationOfTypes(Ticket ticket, std::uint8_t route,
                                                      std::int32_t routePathRole,
                                                      std::int32_t forwardType,
                                                      std::int32_t backwardType,
                                                      const std::vector<LocationOfType>& forward,
                                                      const std::vector<LocationOfType>& backward) {
    // Another listener's search, or one for a road book given up since.
    if (ticket == nullptr || ticket != m_scanTicket) return;
    m_scanTicket = nullptr;
    m_logContext.debug("onSearchFirstLocationOfTypes! RouteHandle: %u RoutePathRole: %d forwardsType: %d "
                       "backwardsType: %d",
                       static_cast<unsigned>(route), routePathRole, forwardType, backwardType);
    if (forward.empty() && backward.empty()) {
        m_logContext.debug("No valid data, just drop it! ");
    } else {
        auto firstOf = [](const std::vector<LocationOfType>& found, std::int32_t type) {
            const auto it = std::find_if(found.begin(), found.end(),
                                         [type](const LocationOfType& l) { return l.m_ElementType == type; });
            return it != found.end() ? it->locationId : std::vector<std::uint8_t>();
        };
        if (forwardType == MOTORWAY_ENTRY) {
            m_firstEntryLocationId = firstOf(forward, MOTORWAY_ENTRY);
            if (!m_firstEntryLocationId.empty()) {
                m_logContext.debug("First Entry found! locationId size =%zu", m_firstEntryLocationId.size());
            }
        }
        if (backwardType == MOTORWAY_EXIT) {
            m_lastExitLocationId = firstOf(backward, MOTORWAY_EXIT);
            if (!m_lastExitLocationId.empty()) {
                m_logContext.debug("Last Exit found! locationId size =%zu", m_lastExitLocationId.size());
            }
        }
    }
    // Also without results: the clients waiting for the scan learn there is nothing to find.
    notifyRouteScanFinished();
}

void BLRouteListHandler::onSearchFirstLocationOfTypesError(Ticket ticket) {
    if (ticket == nullptr || ticket != m_scanTicket) return;
    m_scanTicket = nullptr;
    m_logContext.error("onSearchFirstLocationOfTypesError!");
    notifyRouteScanFinished();
}

void BLRouteListHandler::onSearchFirstLocationOfTypesNotProcessed(Ticket ticket) {
    if (ticket == nullptr || ticket != m_scanTicket) return;
    m_scanTicket = nullptr;
    m_logContext.error("onSearchFirstLocationOfTypesNotProcessed!");
    notifyRouteScanFinished();
}

void BLRouteListHandler::notifyRouteScanFinished() {
    m_logContext.debug("notifyRouteListClientsForScanFinished");
    for (IRouteListClient* client : m_routeListClients) client->notifyRouteScanFinished();
}

bool BLRouteListHandler::getFirstHighwayEntryOnRoute(std::vector<std::uint8_t>& locationId,
                                                     std::uint32_t& waypointIndex) const {
    return waypointOfHighwayFacility("getFirstHighwayEntryOnRoute", m_firstEntryLocationId, false,
                                     locationId, waypointIndex);
}

bool BLRouteListHandler::getLastHighwayExitOnRoute(std::vector<std::uint8_t>& locationId,
                                                   std::uint32_t& waypointIndex) const {
    return waypointOfHighwayFacility("getLastHighwayExitOnRoute", m_lastExitLocationId, true,
                                     locationId, waypointIndex);
}

bool BLRouteListHandler::waypointOfHighwayFacility(const char* operation,
                                                   const std::vector<std::uint8_t>& found, bool last,
                                                   std::vector<std::uint8_t>& locationId,
                                                   std::uint32_t& waypointIndex) const {
    waypointIndex = 0;
    const char* what = last ? "Last Exit" : "First Entry";
    if (found.empty()) {
        m_logContext.warn("%s %s LocationId is empty!", operation, what);
        return false;
    }
    locationId = found;
    m_logContext.debug("%s %s found", operation, what);
    // Elements are kept from the start of the route (largest key) to its end.
    const auto snapshot = m_elements.snapshot();
    auto waypointAt = [&](const RouteListElement& element) {
        const RouteListItem* waypoint = itemOfType(element, WAYPOINT);
        if (waypoint == nullptr) return false;
        waypointIndex = numberOf(*waypoint);
        m_logContext.debug("%s found WAYPOINT index=%u at [%d]", operation, waypointIndex, element.key);
        return true;
    };
    if (last) {
        for (auto it = snapshot.elements->rbegin(); it != snapshot.elements->rend(); ++it) {
            if (waypointAt(it->second)) return true;
        }
    } else {
        for (const auto& entry : *snapshot.elements) {
            if (waypointAt(entry.second)) return true;
        }
    }
    return false;
}

void BLRouteListHandler::onSubscribeError(Ticket ticket) {
    if (ticket == nullptr || m_subscribeTickets.erase(ticket) == 0 || ticket != m_subscribeTicket) {
        return;
    }
    m_subscribeTicket = nullptr;
    m_logContext.warn("onSubscribeError!");
    m_subscribedRoute.reset();
    m_subscribedRouteHandle = 0;
}

void BLRouteListHandler::onSubscribeNotProcessed(Ticket ticket) {
    if (ticket == nullptr || m_subscribeTickets.erase(ticket) == 0 || ticket != m_subscribeTicket) {
        return;
    }
    m_subscribeTicket = nullptr;
    m_logContext.warn("onSubscribeNotProcessed!");
    m_subscribedRoute.reset();
    m_subscribedRouteHandle = 0;
}

void BLRouteListHandler::onUnsubscribe(Ticket, std::uint32_t subscriptionHandle) {
    m_logContext.debug("onUnsubscribe!");
    if (subscriptionHandle == 0 || subscriptionHandle != m_subscriptionHandle) return;
    m_subscriptionHandle = 0;
    m_subscribedRouteHandle = 0;
    m_routeIdentification = {};
    for (IRouteListClient* client : m_routeListClients) client->notifyGuidedRoutePathChanged(0);
}

void BLRouteListHandler::onSubscriptionUpdate(const std::vector<std::uint32_t>& subscriptionHandles,
                                              std::uint8_t route, RouteUid uid) {
    m_logContext.debug("onSubscriptionUpdate: %u", static_cast<unsigned>(route));
    for (std::uint32_t handle : subscriptionHandles) {
        if (handle == 0 || handle != m_subscriptionHandle || route != m_subscribedRouteHandle) continue;
        m_logContext.debug("onSubscriptionUpdate: this update is meant for us");
        if (uid.m_Uid == m_routeIdentification.m_Uid &&
            uid.m_Watermark == m_routeIdentification.m_Watermark) {
            continue;
        }
        m_routeIdentification = uid;
        for (IRouteListClient* client : m_routeListClients) {
            client->notifyGuidedRoutePathChanged(uid.m_Uid);
        }
        resetElementData();
        m_logContext.warn("RouteUid changed! Need to update data.");
    }
}

bool BLRouteListHandler::isSubscribedRoute(std::uint8_t route, const RouteUid& uid) const {
    return route == m_subscribedRouteHandle && uid.m_Uid == m_routeIdentification.m_Uid &&
           uid.m_Watermark == m_routeIdentification.m_Watermark;
}

// -- Elements -------------------------------------------------------------------------------

void BLRouteListHandler::onProgressNotification(std::uint8_t route, RouteUid uid,
                                                const std::vector<ProgressInformation>& progress) {
    m_logContext.debug("onProgressNotification: %u UpdateSize: %zu", static_cast<unsigned>(route),
                       progress.size());
    if (progress.empty()) {
        m_logContext.error("Information empty!");
        return;
    }
    if (m_subscriptionHandle == 0) {
        m_logContext.debug("Ignoring onProgressNotification, because not subscribed!");
        return;
    }
    if (!isSubscribedRoute(route, uid)) {
        m_logContext.warn("Not our routeHandle! Ignored (%u)", static_cast<unsigned>(route));
        return;
    }
    processUpdateInformationList(progress);
}

void BLRouteListHandler::onProgressNotificationError() {
    m_logContext.warn("RoadBook::onProgressNotificationError!");
}

void BLRouteListHandler::processUpdateInformationList(const std::vector<ProgressInformation>& progress) {
    Collector collector;
    for (const ProgressInformation& entry : progress) {
        const std::int32_t type = entry.m_ElementType;
        if (std::find(m_requestedElementTypes.begin(), m_requestedElementTypes.end(), type) ==
            m_requestedElementTypes.end()) {
            m_logContext.verbose("Skipping elementType: %d, calculationRange: %u[cm], num: %zu", type,
                                 entry.m_CalculationRange, entry.m_UpdateInformation.size());
            continue;
        }
        if (type == WAYPOINT && entry.m_CalculationRange == 0 && !entry.m_UpdateInformation.empty()) {
            const RouteListItem last = itemOf(entry.m_UpdateInformation.back(), WAYPOINT);
            m_elements.setDestinationWaypointIndex(last.waypointIndex.value_or(0));
        }
        m_logContext.debug("Processing elementType: %d, calculationRange: %u[cm], num: %zu", type,
                           entry.m_CalculationRange, entry.m_UpdateInformation.size());
        processNotificationSets(entry.m_UpdateInformation, type, collector);
        for (auto* ranges : {&m_rangeWithRouteList, &m_rangeWithoutRouteList}) {
            const auto range = ranges->find(type);
            if (range != ranges->end()) range->second = std::min(range->second, entry.m_CalculationRange);
        }
    }
    // Every request goes out: a pending count raised for one that is never sent would hold
    // the list back for good.
    sendTravelTimes(collector);
    if (!collector.decisionPoints.empty() && m_guidance != nullptr) {
        m_logContext.debug("send GetDecisionPointInfo with %zu Elements", collector.decisionPoints.size());
        m_guidance->getDecisionPointInfo(collector.decisionPointIds, newTicket(std::move(collector.decisionPoints)));
    }
    if (!collector.tolls.empty() && m_toll != nullptr) {
        m_logContext.debug("send GetTollInfo with %zu Elements", collector.tolls.size());
        pellium::toll::RouteUid uid;
        uid.m_Uid = m_routeIdentification.m_Uid;
        uid.m_Watermark = m_routeIdentification.m_Watermark;
        m_toll->getTollInfo(m_subscribedRouteHandle, uid, collector.tollIds, newTicket(std::move(collector.tolls)));
    }
    sendManeuverRequests(collector);
    updateElementStatus();
    checkElementStatus();
}

void BLRouteListHandler::processNotificationSets(const std::vector<UpdateInformation>& items,
                                                 std::int32_t type, Collector& collector) {
    for (const UpdateInformation& update : items) {
        const RouteListItem item = itemOf(update, type);
        const BLRouteListElements::Taken taken = m_elements.take(type, item);
        if (!taken.stored) continue;
        if (BLRouteListElements::isSectionType(type) || type == 1509) continue;
        ElementState& state = m_states[taken.key];
        if (type == WAYPOINT) {
            state.waypointIndex = item.waypointIndex.value_or(0);
            m_logContext.debug("processUpdateInformation set wayPointIndex:%u, posKey:%d",
                               state.waypointIndex, taken.key);
        }
        // Another item can change what the element is called.
        state.name.reset();
        state.inTurnList.reset();
        processUpdateInformation(taken.key, type, item, &collector);
        // Cutting a road at this item asks the times of both parts; the item's own element
        // needs its times as well (a facility that cut a road had none).
        bool ownAsked = false;
        if (!m_elements.markerPositions().empty() &&
            (type == WAYPOINT || type == MOTORWAY_EXIT || type == MOTORWAY_JUNCTION ||
             type == TOLL_BOOTH || type == ROAD_NAME || type == FERRY)) {
            for (const BLRouteListElements::Split& cut : m_elements.splitRoadNames()) {
                m_states[cut.keptKey].name.reset();
                m_states[cut.keptKey].inTurnList.reset();
                // The part before the marker is a road of its own: its name is asked for.
                const auto snapshot = m_elements.snapshot();
                const auto part = snapshot.elements->find(cut.newKey);
                const RouteListItem* road = part != snapshot.elements->end() ? itemOfType(part->second, ROAD_NAME) : nullptr;
                if (road != nullptr && !road->locationId.empty()) resolveLocation(cut.newKey, ROAD_NAME, road->locationId);
                collectTravelTimes(cut.keptKey, collector);
                collectTravelTimes(cut.newKey, collector);
                ownAsked = ownAsked || cut.keptKey == taken.key || cut.newKey == taken.key;
            }
        }
        if (taken.isNew && !ownAsked) collectTravelTimes(taken.key, collector);
    }
}

void BLRouteListHandler::processUpdateInformation(std::int32_t key, std::int32_t type, const RouteListItem& item,
                                                  Collector* collector) {
    if (type == TOLL_BOOTH && collector != nullptr && m_guidance != nullptr && !item.locationId.empty()) {
        ++m_states[key].pending;
        collector->decisionPointIds.push_back(item.locationId);
        collector->decisionPoints.push_back({key, 0, type});
    }
    if (type == TOLL_BOOTH && collector != nullptr && m_toll != nullptr && !item.locationId.empty()) {
        ++m_states[key].pending;
        collector->tollIds.push_back({item.locationId});
        collector->tolls.push_back({key, 0, type});
    }
    if (type == MANEUVER && item.maneuverIndex) {
        ElementState& state = m_states[key];
        state.maneuverIndex = *item.maneuverIndex;
        if (collector != nullptr) collectManeuver(key, state, *collector);
    }
    if (BLRouteListElements::isSectionType(type)) return;
    if (item.locationId.empty()) {
        if (type == TOLL_BOOTH) {
            m_logContext.warn("%d at [%d] has no LocationId", type, key);
        } else {
            m_logContext.verbose("%d at [%d] has no LocationId", type, key);
        }
        return;
    }
    if (m_location == nullptr) return;
    if (type != SERVICE_AREA && type != PARKING_AREA) {
        const auto snapshot = m_elements.snapshot();
        const auto element = snapshot.elements->find(key);
        if (element != snapshot.elements->end() &&
            (element->second.holds(SERVICE_AREA) || element->second.holds(PARKING_AREA))) {
            m_logContext.debug("%d at [%d] already contains an element of type SA/PA, so we should not do the "
                               "ResolveLocationId request",
                               type, key);
            return;
        }
    }
    resolveLocation(key, type, item.locationId);
}

void BLRouteListHandler::resolveLocation(std::int32_t key, std::int32_t type,
                                         const std::vector<std::uint8_t>& locationId) {
    if (m_location == nullptr) return;
    m_logContext.debug("->PL ResolveLocationId, elementType: %d %d", type, key);
    const std::uint32_t requestId = RESOLVE_REQUEST_BASE | (++m_lastResolveRequest & 0xFFFFFFu);
    m_resolveRequests[requestId] = {key, 0, type};
    ++m_states[key].pending;
    ++m_openRequests;
    m_location->resolveLocationId(locationId, requestId);
}

void BLRouteListHandler::onResolveLocationId(std::uint32_t requestId, std::int32_t kind,
                                             const pellium::location::ResolvedLocation& answer) {
    const auto request = m_resolveRequests.find(requestId);
    // Another listener's request, or one for a road book thrown away since.
    if (request == m_resolveRequests.end()) return;
    const Descriptor descriptor = request->second;
    m_resolveRequests.erase(request);
    if (m_openRequests > 0) --m_openRequests;
    const char* kindText = kind == 0 ? "UNDEFINED" : kind == 1 ? "LOCATION_ADDRESS" : kind == 2 ? "LOCATION_POI" : "";
    const auto snapshot = m_elements.snapshot();
    const auto element = snapshot.elements->find(descriptor.key);
    const auto state = m_states.find(descriptor.key);
    if (element == snapshot.elements->end() || state == m_states.end()) {
        m_logContext.warn("onResolveLocationId: [%d,%d] type=%s ignoring m_elementInformationList result because index "
                          "out of range %zu",
                          descriptor.key, descriptor.type, kindText, snapshot.elements->size());
        checkElementStatus();
        return;
    }
    ElementState& target = state->second;
    if (const auto* address = std::get_if<pellium::location::AddressDetails>(&answer)) {
        RouteListAddress parts;
        for (const pellium::location::AddressAttribute& attribute : address->attributes) {
            if (const std::string* text = std::get_if<std::string>(&attribute.value)) {
                parts.parts.emplace_back(static_cast<std::uint16_t>(attribute.code), *text);
            }
        }
        target.locationData[descriptor.type] = std::move(parts);
    } else if (const auto* poi = std::get_if<pellium::location::PoiItemEx>(&answer)) {
        RouteListPoi data;
        data.name = poi->name;
        data.iconPath = poi->iconName;
        for (const pellium::location::PoiIconEntry& icon : poi->iconEntries) data.icons.emplace_back(icon.kind, icon.path);
        target.locationData[descriptor.type] = std::move(data);
    }
    if (target.pending > 0) --target.pending;
    target.name.reset();
    m_elements.markChanged();
    m_logContext.debug("onResolveLocationId: [%d,%d] type=%s, openRequests=%d, roadInfo='%s'", descriptor.key,
                       descriptor.type, kindText, m_openRequests, nameOf(element->second, target).c_str());
    checkElementStatus();
}

void BLRouteListHandler::failLocationRequest(std::uint32_t requestId, const char* line) {
    if (m_resolveRequests.erase(requestId) == 0) return;
    if (m_openRequests > 0) --m_openRequests;
    m_logContext.error("%s", line);
    // Nothing waits for ever on an answer that will not come.
    clearRequestCount();
    checkElementStatus();
}

void BLRouteListHandler::onResolveLocationIdError(std::uint32_t requestId) {
    failLocationRequest(requestId, "onResolveLocationIdError!");
}

void BLRouteListHandler::onResolveLocationIdNotProcessed(std::uint32_t requestId) {
    failLocationRequest(requestId, "onResolveLocationIdNotProcessed!");
}

void BLRouteListHandler::onGetDecisionPointInfo(Ticket ticket,
                                                const std::vector<pellium::guidance::DecisionPointInfo>& infos) {
    std::unique_ptr<Descriptors> descriptors = takeTicket(ticket);
    // Another listener's request, or one for a road book thrown away since.
    if (!descriptors) return;
    m_logContext.debug("onGetDecisionPointInfo: numElmn: %zu", infos.size());
    const auto snapshot = m_elements.snapshot();
    if (snapshot.elements->empty()) {
        m_logContext.debug("ignoring result because elementInformationList is empty");
        return;
    }
    const std::size_t n = std::min(descriptors->size(), infos.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t key = (*descriptors)[i].key;
        const auto state = m_states.find(key);
        if (state == m_states.end() || snapshot.elements->count(key) == 0) {
            m_logContext.error("onGetDecisionPointInfo: index out of range");
            break;
        }
        ElementState& target = state->second;
        target.lanes = infos[i].lanes;
        target.intersectionName = infos[i].intersectionName;
        target.decisionPoint = true;
        if (target.pending > 0) --target.pending;
        m_elements.markChanged();
        m_logContext.debug("onGetDecisionPointInfo[%d]: (intersectionName=%s, numLaneInfo=%zu)", key,
                           target.intersectionName.c_str(), target.lanes.size());
    }
    checkElementStatus();
}

void BLRouteListHandler::failDetailRequest(Ticket ticket, const char* line) {
    if (!takeTicket(ticket)) return;
    m_logContext.error("%s", line);
    clearRequestCount();
    checkElementStatus();
}

void BLRouteListHandler::onGetDecisionPointInfoError(Ticket ticket) {
    failDetailRequest(ticket, "onGetDecisionPointInfoError");
}

void BLRouteListHandler::onGetDecisionPointInfoNotProcessed(Ticket ticket) {
    failDetailRequest(ticket, "onGetDecisionPointInfoNotProcessed");
}

void BLRouteListHandler::collectManeuver(std::int32_t key, ElementState& state, Collector& collector) {
    // Both answers are needed: without either service neither request goes out.
    if (m_guidance == nullptr || m_guidanceExported == nullptr || !state.maneuverIndex) return;
    const std::int32_t index = *state.maneuverIndex;
    collector.maneuverIndices.push_back(*state.maneuverIndex);
    collector.maneuvers.push_back({key, 0, MANEUVER, index});
    collector.metaInfos.push_back({key, 0, MANEUVER, index});
    state.pending += 2;
}

void BLRouteListHandler::sendManeuverRequests(Collector& collector) {
    if (collector.maneuverIndices.empty() || m_guidance == nullptr || m_guidanceExported == nullptr) return;
    m_logContext.debug("send GetManeuverMetaInfoListExported with %zu Elements", collector.maneuverIndices.size());
    // The engine answers from the first index on; each answer finds its item by its index.
    const auto bounds = std::minmax_element(collector.maneuverIndices.begin(), collector.maneuverIndices.end());
    const std::uint16_t first = *bounds.first;
    const auto count = static_cast<std::uint16_t>(*bounds.second - first + 1);
    m_guidance->getManeuversList(count, first, newTicket(std::move(collector.maneuvers)));
    m_guidanceExported->getManeuverMetaInfoListExported(m_subscribedRouteHandle, collector.maneuverIndices,
                                                        newTicket(std::move(collector.metaInfos)));
    collector.maneuverIndices.clear();
}

void BLRouteListHandler::onGetManeuversList(Ticket ticket, std::uint16_t,
                                            const std::vector<pellium::guidance::Maneuver>& maneuvers) {
    std::unique_ptr<Descriptors> descriptors = takeTicket(ticket);
    // Another listener's request, or one for a road book thrown away since.
    if (!descriptors) return;
    m_logContext.debug("onGetManeuversList: numElmn: %zu", maneuvers.size());
    std::int32_t first = -1;
    for (const Descriptor& d : *descriptors) {
        if (first < 0 || d.index < first) first = d.index;
    }
    const auto snapshot = m_elements.snapshot();
    for (const Descriptor& d : *descriptors) {
        const auto state = m_states.find(d.key);
        if (state == m_states.end() || snapshot.elements->count(d.key) == 0) {
            m_logContext.error("onGetManeuversList: index out of range");
            continue;
        }
        ElementState& target = state->second;
        if (target.pending > 0) --target.pending;
        // An index the answer does not reach has no maneuver: its element waits no longer.
        const std::size_t at = static_cast<std::size_t>(d.index - first);
        if (at >= maneuvers.size()) continue;
        const pellium::guidance::Maneuver& engine = maneuvers[at];
        RouteListManeuver maneuver;
        maneuver.roadName = engine.roadNameAfter;
        maneuver.roadNumber = engine.roadNumberAfter;
        maneuver.secondDirection = engine.secondDirection;
        for (const pellium::guidance::ManeuverDetail& detail : engine.details) {
            maneuver.details.push_back({detail.type, detail.direction});
        }
        target.maneuver = std::move(maneuver);
        target.name.reset();
        m_elements.markChanged();
        m_logContext.debug("onGetManeuversList[%d]: (roadName=%s, roadNumber=%s)", d.key,
                           target.maneuver->roadName.c_str(), target.maneuver->roadNumber.c_str());
    }
    checkElementStatus();
}

void BLRouteListHandler::onGetManeuversListError(Ticket ticket) {
    failDetailRequest(ticket, "onGetManeuversListError, errCode: 0");
}

void BLRouteListHandler::onGetManeuversListNotProcessed(Ticket ticket) {
    failDetailRequest(ticket, "onGetManeuversListNotProcessed");
}

void BLRouteListHandler::onGetManeuverMetaInfoListExported(
    Ticket ticket, const std::map<std::uint16_t, pellium::guidance::ManeuverMetaInfo>& metaInfos) {
    std::unique_ptr<Descriptors> descriptors = takeTicket(ticket);
    if (!descriptors) return;
    m_logContext.debug("onGetManeuverMetaInfoListExported: numElmn: %zu", metaInfos.size());
    const auto snapshot = m_elements.snapshot();
    for (const Descriptor& d : *descriptors) {
        const auto state = m_states.find(d.key);
        if (state == m_states.end() || snapshot.elements->count(d.key) == 0) {
            m_logContext.error("onGetManeuverMetaInfoListExported: index out of range");
            continue;
        }
        ElementState& target = state->second;
        if (target.pending > 0) --target.pending;
        // Matched by the maneuver's index: entries left out never shift the others.
        const auto found = d.index >= 0 ? metaInfos.find(static_cast<std::uint16_t>(d.index)) : metaInfos.end();
        if (found == metaInfos.end()) continue;
        RouteListManeuverMetaInfo info;
        info.maneuverType = found->second.maneuverType;
        info.intersectionName = found->second.intersectionName;
        info.latitude = found->second.latitude;
        info.longitude = found->second.longitude;
        target.metaInfo = std::move(info);
        target.name.reset();
        m_elements.markChanged();
        m_logContext.debug("onGetManeuverMetaInfoListExported[%d]: ManeuverType=%d, handle=%u==%u, "
                           "intersectionName=%s",
                           d.key, target.metaInfo->maneuverType, static_cast<unsigned>(found->second.routeHandle),
                           static_cast<unsigned>(m_subscribedRouteHandle), target.metaInfo->intersectionName.c_str());
    }
    checkElementStatus();
}

void BLRouteListHandler::onGetManeuverMetaInfoListExportedError(Ticket ticket) {
    failDetailRequest(ticket, "onGetManeuverMetaInfoListExportedError");
}

void BLRouteListHandler::onGetManeuverMetaInfoListExportedNotProcessed(Ticket ticket) {
    failDetailRequest(ticket, "onGetManeuverMetaInfoListExportedNotProcessed");
}

void BLRouteListHandler::onGetTollInfo(Ticket ticket, std::uint8_t, std::uint32_t,
                                       const std::vector<pellium::toll::TollInfo>& infos) {
    std::unique_ptr<Descriptors> descriptors = takeTicket(ticket);
    if (!descriptors) return;
    m_logContext.debug("onGetTollInfo: numElmn: %zu", infos.size());
    const auto snapshot = m_elements.snapshot();
    // One record per booth asked for, in that order.
    for (std::size_t i = 0; i < descriptors->size(); ++i) {
        const std::int32_t key = (*descriptors)[i].key;
        const auto state = m_states.find(key);
        if (state == m_states.end() || snapshot.elements->count(key) == 0) {
            m_logContext.error("onGetTollInfo: index out of range");
            continue;
        }
        ElementState& target = state->second;
        if (target.pending > 0) --target.pending;
        if (i >= infos.size()) continue;
        target.tollFee = RouteListTollFee{infos[i].amount, infos[i].currency};
        m_elements.markChanged();
        m_logContext.debug("onGetTollInfo[%d]: (amount=%.2f, currency=%s)", key, static_cast<double>(infos[i].amount),
                           infos[i].currency.c_str());
    }
    checkElementStatus();
}

void BLRouteListHandler::onGetTollInfoError(Ticket ticket) { failDetailRequest(ticket, "onGetTollInfoError"); }

void BLRouteListHandler::onGetTollInfoNotProcessed(Ticket ticket) {
    failDetailRequest(ticket, "onGetTollInfoNotProcessed");
}

const BLRouteListHandler::ElementState* BLRouteListHandler::maneuverStateOf(const RouteListElement& element,
                                                                            const ElementState& state) const {
    if (state.maneuver) return &state;
    if (element.items.empty()) return nullptr;
    // The maneuver where the element's stretch ends (a road's turn, a waypoint's flag).
    RouteListItem end;
    end.startOfEvent = end.endOfEvent = element.items.front().second.endOfEvent;
    const auto found = m_states.find(m_elements.positionKey(end, MANEUVER));
    return found != m_states.end() && found->second.maneuver ? &found->second : nullptr;
}

std::int32_t BLRouteListHandler::turnIconAt(std::int32_t key) const {
    const auto snapshot = m_elements.snapshot();
    const auto element = snapshot.elements->find(key);
    const auto state = m_states.find(key);
    if (element == snapshot.elements->end() || state == m_states.end()) {
        return static_cast<std::int32_t>(Extension::TurnIconType::INVALID);
    }
    const ElementState* holder = maneuverStateOf(element->second, state->second);
    return getTurnListIconType(m_logContext, holder != nullptr ? holder->maneuver : std::nullopt,
                               getStartPosition(element->second));
}

std::vector<RouteListTrafficSection> BLRouteListHandler::trafficSections() const {
    std::vector<RouteListTrafficSection> sections;
    const auto snapshot = m_elements.snapshot();
    for (const auto& entry : *snapshot.sections) {
        for (const auto& item : entry.second.items) {
            if (item.first != TRAFFIC_FLOW || !item.second.levelOfService) continue;
            sections.push_back({static_cast<std::int32_t>(item.second.startOfEvent),
                                static_cast<std::int32_t>(item.second.endOfEvent), *item.second.levelOfService});
        }
    }
    return sections;
}

void BLRouteListHandler::onUpdate(const TConfigurationPropertyIds& propertyId) {
    m_logContext.debug("BLRouteListHandler::onUpdate(IBLConfigurationProvider): %d", static_cast<int>(propertyId));
    if (propertyId != CONFIGURATION_PROPERTY_LOCALE || m_configurationProvider == nullptr) return;
    const std::string language = m_configurationProvider->getLocale().first;
    m_language = language.empty() ? "eng" : language;
    processLocaleChanged();
}

void BLRouteListHandler::processLocaleChanged() {
    m_logContext.debug("processLocaleChanged, LanguageCode: %s", m_language.c_str());
    // The list goes out again once the names in the new language are in.
    if (m_lastRangeWithRouteList != NONE) {
        m_pendingRangesWithRouteList.insert(m_pendingRangesWithRouteList.begin(), m_lastRangeWithRouteList);
    }
    if (m_lastRangeWithoutRouteList != NONE) {
        m_pendingRangesWithoutRouteList.insert(m_pendingRangesWithoutRouteList.begin(), m_lastRangeWithoutRouteList);
    }
    const auto snapshot = m_elements.snapshot();
    Collector collector;
    for (const auto& entry : *snapshot.elements) {
        ElementState& state = m_states[entry.first];
        state.name.reset();
        for (const auto& item : entry.second.items) {
            processUpdateInformation(entry.first, item.first, item.second, nullptr);
        }
        // The maneuvers' road names come in the new language too.
        if (state.maneuverIndex) collectManeuver(entry.first, state, collector);
    }
    m_elements.markChanged();
    if (collector.maneuverIndices.empty()) {
        // None to read again here: the guided route's are.
        if (m_guidance != nullptr && m_guidanceController != nullptr) m_guidanceController->requestManeuverList();
    } else {
        m_logContext.debug("processLocaleChanged, send GetManeuverMetaInfoListExported with %zu Elements",
                           collector.maneuverIndices.size());
        sendManeuverRequests(collector);
    }
    checkElementStatus();
}

void BLRouteListHandler::collectTravelTimes(std::int32_t key, Collector& collector) {
    const auto snapshot = m_elements.snapshot();
    const auto element = snapshot.elements->find(key);
    if (element == snapshot.elements->end() || element->second.items.empty()) return;
    const std::int32_t type = element->second.items.front().first;
    const RouteListItem& item = element->second.items.front().second;
    ElementState& state = m_states[key];
    if (type == START_OF_ROUTE) {
        collector.distances.push_back(item.startOfEvent);
        collector.descriptors.push_back({key, TT_DESTINATION, 0});
        ++state.pending;
        return;
    }
    collector.distances.push_back(item.startOfEvent);
    collector.descriptors.push_back({key, TT_START, 0});
    ++state.pending;
    if (item.endOfEvent != item.startOfEvent) {
        collector.distances.push_back(item.endOfEvent);
        collector.descriptors.push_back({key, TT_END, 0});
        ++state.pending;
    }
}

void BLRouteListHandler::sendTravelTimes(Collector& collector) {
    if (collector.descriptors.empty()) return;
    if (m_roadBook == nullptr) {
        for (const Descriptor& descriptor : collector.descriptors) {
            const auto state = m_states.find(descriptor.key);
            if (state != m_states.end() && state->second.pending > 0) --state->second.pending;
        }
        return;
    }
    const Ticket ticket = newTicket(std::move(collector.descriptors));
    m_roadBook->getRemainingTravelTime(m_subscribedRouteHandle, m_routeIdentification,
                                       roadbook::TIME_MODE_TO_END, collector.distances, ticket);
}

void BLRouteListHandler::updateElementStatus() {
    struct Status {
        const std::map<std::int32_t, std::uint32_t>& ranges;
        std::uint32_t& last;
        std::vector<std::uint32_t>& pending;
        const char* line;
    };
    for (const Status& status :
         {Status{m_rangeWithRouteList, m_lastRangeWithRouteList, m_pendingRangesWithRouteList,
                 "updateElementStatus CalculateRangeWithRouteList:%u"},
          Status{m_rangeWithoutRouteList, m_lastRangeWithoutRouteList, m_pendingRangesWithoutRouteList,
                 "updateElementStatus CalculateRangeWithOutRouteList:%u"}}) {
        if (status.ranges.empty()) continue;
        std::uint32_t largest = 0;
        for (const auto& entry : status.ranges) largest = std::max(largest, entry.second);
        // All-ones: some type has not reported yet.
        if (largest != NONE && largest != status.last) {
            m_logContext.debug(status.line, largest);
            status.last = largest;
            status.pending.push_back(largest);
        }
    }
}

bool BLRouteListHandler::allRequestsDoneBeyond(std::uint32_t range) const {
    const auto snapshot = m_elements.snapshot();
    for (const auto& entry : *snapshot.elements) {
        if (entry.second.items.empty() || entry.second.items.front().second.endOfEvent < range) continue;
        const auto state = m_states.find(entry.first);
        if (state != m_states.end() && state->second.pending != 0) return false;
    }
    return true;
}

void BLRouteListHandler::checkElementStatus() {
    bool processed = false;
    for (const bool routeList : {false, true}) {
        std::vector<std::uint32_t>& pending =
            routeList ? m_pendingRangesWithRouteList : m_pendingRangesWithoutRouteList;
        while (!pending.empty() && allRequestsDoneBeyond(pending.front())) {
            const std::uint32_t range = pending.front();
            const auto snapshot = m_elements.snapshot();
            for (const auto& entry : *snapshot.elements) {
                if (!entry.second.items.empty() && entry.second.items.front().second.endOfEvent < range) break;
                ElementState& state = m_states[entry.first];
                (routeList ? state.readyForRouteList : state.readyForHighwayList) = true;
            }
            m_logContext.debug(routeList ? "checkElementStatus CalculateRangeWithRouteList:%u"
                                         : "checkElementStatus CalculateRangeWithOutRouteList:%u",
                               range);
            pending.erase(pending.begin());
            processed = true;
        }
    }
    if (processed) updateRouteInfo(true);
}

void BLRouteListHandler::clearElementStatus() {
    m_logContext.debug("clearElementStatus");
    for (auto& entry : m_rangeWithRouteList) entry.second = NONE;
    for (auto& entry : m_rangeWithoutRouteList) entry.second = NONE;
    m_lastRangeWithRouteList = NONE;
    m_lastRangeWithoutRouteList = NONE;
    m_pendingRangesWithRouteList.clear();
    m_pendingRangesWithoutRouteList.clear();
}

void BLRouteListHandler::clearRequestCount() {
    m_logContext.debug("clearRequestCount");
    for (auto& entry : m_states) entry.second.pending = 0;
}

void BLRouteListHandler::resetElementData() {
    m_elements.reset();
    m_states.clear();
    // The answers still coming belong to the road book thrown away.
    m_tickets.clear();
    m_resolveRequests.clear();
    m_openRequests = 0;
    m_currentDestinationIndex.reset();
    m_lengthToDest.reset();
    m_position.reset();
    m_positionChanged = true;
    m_window = BLRouteListWindow();
    m_routeListInfos = RouteListInfos();
    m_highwayListInfos = IRouteListClient::HighwayListInfos();
    m_firstHighwayDistance.reset();
    m_firstEntryLocationId.clear();
    m_lastExitLocationId.clear();
    clearElementStatus();
    updateRouteInfo(true);
}

std::vector<std::int32_t> BLRouteListHandler::readyKeys() const {
    std::vector<std::int32_t> keys;
    for (const auto& entry : m_states) {
        if (entry.second.readyForRouteList) keys.push_back(entry.first);
    }
    return keys;
}

// -- Tickets --------------------------------------------------------------------------------

BLRouteListHandler::Ticket BLRouteListHandler::nextTicket() {
    // Numbers, never addresses: an answer to a request thrown away can never pass for a later
    // request whose context took the freed address. Never dereferenced by anyone.
    return reinterpret_cast<Ticket>(static_cast<std::uintptr_t>(++m_lastTicket));
}

BLRouteListHandler::Ticket BLRouteListHandler::newTicket(Descriptors descriptors) {
    const Ticket ticket = nextTicket();
    m_tickets.emplace(ticket, std::unique_ptr<Descriptors>(new Descriptors(std::move(descriptors))));
    return ticket;
}

std::unique_ptr<BLRouteListHandler::Descriptors> BLRouteListHandler::takeTicket(Ticket ticket) {
    const auto it = ticket != nullptr ? m_tickets.find(ticket) : m_tickets.end();
    if (it == m_tickets.end()) return nullptr;
    std::unique_ptr<Descriptors> descriptors = std::move(it->second);
    m_tickets.erase(it);
    return descriptors;
}

// -- Travel times and the car ---------------------------------------------------------------

void BLRouteListHandler::onGetRemainingTravelTime(Ticket ticket, std::uint8_t route, RouteUid,
                                                  const std::vector<TravelTime>& times) {
    std::unique_ptr<Descriptors> descriptors = takeTicket(ticket);
    // Not asked by this handler, or for a road book thrown away since.
    if (!descriptors) return;
    m_logContext.debug("onGetRemainingTravelTime: %u TravelTimeList: %zu", static_cast<unsigned>(route),
                       times.size());
    const auto snapshot = m_elements.snapshot();
    if (snapshot.elements->empty()) {
        m_logContext.debug("ignoring result because elementInformationList is empty");
        return;
    }
    if (times.empty()) {
        m_logContext.error("TravelTimeList empty!");
        return;
    }
    if (route != m_subscribedRouteHandle) {
        m_logContext.debug("Not our routeHandle! (%u)", static_cast<unsigned>(route));
        return;
    }
    const std::int32_t firstKind = descriptors->front().kind;
    bool stored = false;
    const std::size_t n = std::min(descriptors->size(), times.size());
    for (std::size_t i = 0; i < n; ++i) {
        const Descriptor& descriptor = (*descriptors)[i];
        // The car's own entries name no element.
        if (descriptor.kind == TT_POSITION || descriptor.kind == TT_UPDATE) continue;
        const auto state = m_states.find(descriptor.key);
        if (state == m_states.end() || snapshot.elements->count(descriptor.key) == 0) {
            m_logContext.error("onGetRemainingTravelTime: index out of range");
            break;
        }
        const std::int32_t seconds = static_cast<std::int32_t>(times[i].travelTimeS);
        ElementState& element = state->second;
        if (descriptor.kind == TT_START || descriptor.kind == TT_END ||
            descriptor.kind == TT_DESTINATION) {
            if (element.pending > 0) --element.pending;
            m_positionChanged = true;
            stored = true;
        }
        switch (descriptor.kind) {
            case TT_START:
                element.timeAtStart = seconds;
                m_logContext.debug("GetRemainingTravelTime[%d]: start(%ucm, %ds)", descriptor.key,
                                   times[i].distanceCm, seconds);
                break;
            case TT_END:
                element.timeAtEnd = seconds;
                m_logContext.debug("GetRemainingTravelTime[%d]: end(%ucm, %ds)", descriptor.key,
                                   times[i].distanceCm, seconds);
                break;
            case TT_DESTINATION:
                element.timeAtStart = seconds;
                if (!m_position.carPosition()) m_position.updatedTime(seconds);
                m_lengthToDest = times[i].distanceCm;
                m_logContext.debug("GetRemainingTravelTime[%d]: DESTINATION(%ucm, %ds)",
                                   descriptor.key, times[i].distanceCm, seconds);
                break;
            default:
                break;
        }
    }
    if (stored) checkElementStatus();
    const std::int32_t first = static_cast<std::int32_t>(times.front().travelTimeS);
    if (firstKind == TT_POSITION) {
        m_positionChanged = true;
        m_logContext.debug("GetRemainingTravelTime[0]: POSITION(%ucm, %ds)", times.front().distanceCm, first);
        const BLRouteListPosition::Time time = m_position.positionTime(first);
        if (time.updateAll) updateTravelTime();
        if (time.sendList) updateRouteInfo(true);
    } else if (firstKind == TT_UPDATE) {
        m_position.updatedTime(first);
        m_positionChanged = true;
        m_logContext.debug("GetRemainingTravelTime[0]: UPDATE(%ucm, %ds)", times.front().distanceCm, first);
        updateRouteInfo(true);
    }
}

void BLRouteListHandler::onGetRemainingTravelTimeError(Ticket ticket) {
    if (!takeTicket(ticket)) return;
    m_logContext.error("onGetRemainingTravelTimeError!");
    m_position.updateFailed();
    clearRequestCount();
    checkElementStatus();
}

void BLRouteListHandler::onGetRemainingTravelTimeNotProcessed(Ticket ticket) {
    if (!takeTicket(ticket)) return;
    m_logContext.error("onGetRemainingTravelTimeNotProcessed!");
    m_position.updateFailed();
    clearRequestCount();
    checkElementStatus();
}

void BLRouteListHandler::setVehiclePositionInformation(const std::vector<VehiclePosition>& positions) {
    if (!m_positionNotificationsOn || m_subscriptionHandle == 0) return;
    m_logContext.debug("BLRouteListHandler::setVehiclePositionInformation called");
    const auto found = std::find_if(positions.begin(), positions.end(), [this](const VehiclePosition& p) {
        return isSubscribedRoute(p.m_RouteHandle, p.uid);
    });
    if (found == positions.end()) {
        m_logContext.error("setVehiclePositionInformation: current car position not found!");
        return;
    }
    const std::optional<std::int32_t> old = m_position.carPosition();
    const BLRouteListPosition::Step step = m_position.move(
        static_cast<std::int32_t>(found->carPositionCm), m_window.firstElementLength(), m_firstHighwayDistance);
    if (old) {
        m_logContext.debug("car position old=%d[m], new=%d[m]", static_cast<int>(*old * 0.01),
                           static_cast<int>(found->carPositionCm * 0.01));
    }
    if (step.sendFullList) m_window.sendFullList();
    if (!step.taken) return;
    m_positionChanged = true;
    if (step.resetThrottle) m_throttle.resetLastUpdate();
    requestPositionTravelTime();
}

void BLRouteListHandler::requestPositionTravelTime() {
    if (m_roadBook == nullptr) {
        m_logContext.error("m_pRoadBook is null");
        return;
    }
    const Ticket ticket = newTicket({{0, TT_POSITION, 0}});
    m_roadBook->getRemainingTravelTime(m_subscribedRouteHandle, m_routeIdentification,
                                       roadbook::TIME_MODE_TO_END,
                                       {static_cast<std::uint32_t>(*m_position.carPosition())}, ticket);
}

void BLRouteListHandler::demoChangedOff() {
    m_logContext.debug("demoChangedOff");
    if (!m_lengthToDest) {
        m_logContext.debug("demoChangedOff no valid lengthToDest");
        return;
    }
    m_position.resetCarPosition(static_cast<std::int32_t>(*m_lengthToDest));
    updateTravelTime();
    m_positionChanged = true;
}

void BLRouteListHandler::updateTravelTime() {
    if (m_roadBook == nullptr) return;
    Collector collector;
    const std::optional<std::int32_t> car = m_position.carPosition();
    if (!car) {
        m_logContext.error("updateTravelTime: m_currentCarPosition is not available!");
        return;
    }
    collector.distances.push_back(static_cast<std::uint32_t>(*car));
    collector.descriptors.push_back({0, TT_UPDATE, 0});
    const auto snapshot = m_elements.snapshot();
    for (const auto& entry : *snapshot.elements) {
        if (entry.first >= *car || entry.second.items.empty()) continue;
        const RouteListItem& item = entry.second.items.front().second;
        collector.distances.push_back(item.startOfEvent);
        collector.descriptors.push_back({entry.first, TT_START, 0});
        if (item.endOfEvent != item.startOfEvent) {
            collector.distances.push_back(item.endOfEvent);
            collector.descriptors.push_back({entry.first, TT_END, 0});
        }
    }
    m_logContext.debug("updateTravelTime send RemainingTravelTime to PL with distanceList:%zu",
                       collector.distances.size());
    const Ticket ticket = newTicket(std::move(collector.descriptors));
    m_roadBook->getRemainingTravelTime(m_subscribedRouteHandle, m_routeIdentification,
                                       roadbook::TIME_MODE_TO_END, collector.distances, ticket);
}

// -- Output ---------------------------------------------------------------------------------

void BLRouteListHandler::setRouteListTimer(std::int64_t delayUs) {
    if (m_timer != nullptr) return;
    if (delayUs <= 0) {
        m_logContext.warn("unexpected nonpositive timer delay");
        return;
    }
    if (!m_timerMgr.isAvailable()) {
        m_logContext.debug("No TimerMgr available to route list handler");
        return;
    }
    const ::qz::iface::mgr::system::timer::TimerArgument argument{delayUs, delayUs};
    m_timer = makeSubscription<TimerMgr::TimerAttribute>(m_timerMgr, argument);
}

void BLRouteListHandler::cancelRouteListTimer() {
    if (m_timer == nullptr) return;
    m_timer->signOut();
    m_timer = nullptr;
}

void BLRouteListHandler::onStatus(RefreshTimer& timer,
                                  const ::qz::iface::mgr::system::timer::TimerStatus&) {
    if (&timer != m_timer) return;
    updateRouteInfo(false);
}

void BLRouteListHandler::onCancel(RefreshTimer& timer) {
    if (&timer != m_timer) return;
    m_logContext.debug("TimerSubscription onCancel: route list timer");
    m_timer = nullptr;
}

void BLRouteListHandler::updateRouteInfo(bool force) {
    if (!m_throttle.due(force, m_monotonicMs())) return;
    if (!m_highwayListStarted && !m_isSendRouteInfo) {
        m_logContext.debug("no need to update route info");
        return;
    }
    transformElementInformationListIntoOutputList();
    if (m_routeListStarted && m_isSendRouteInfo) {
        RouteListInfos window = m_window.build(m_routeListInfos);
        if (m_avoidElementsFailed) {
            // The list answering the failed avoidance says so.
            window.avoidElementsStatus = RouteInfos::ActivityStatus::NO_DETOUR_POSSIBLE;
            m_avoidElementsFailed = false;
        }
        notifyRouteList(window);
    }
    if (m_highwayListStarted) notifyHighwayList(buildHighwayListInfos());
}

RouteListNameSource BLRouteListHandler::locationSourceOf(const RouteListElement& element,
                                                         const ElementState& state) const {
    RouteListNameSource source;
    const std::map<std::int32_t, RouteListLocationData>& resolved = state.locationData;
    // Only this element's own locations are resolved (the list asks for no quarters).
    source.locationData = [&resolved, &element](const RouteListElement& owner,
                                                std::int32_t type) -> std::optional<RouteListLocationData> {
        if (&owner != &element) return std::nullopt;
        const auto found = resolved.find(type);
        if (found == resolved.end()) return std::nullopt;
        return found->second;
    };
    return source;
}

std::string BLRouteListHandler::nameOf(const RouteListElement& element, ElementState& state) const {
    if (state.name) return *state.name;
    RouteListNameSource source = locationSourceOf(element, state);
    const RouteListItem* waypoint = itemOfType(element, WAYPOINT);
    if (waypoint != nullptr && m_waypointName) m_waypointName(numberOf(*waypoint), source.waypointText);
    RouteListNameInfo info;
    getNameInfo(info, element, element.key, *m_elements.snapshot().quarters, REQUESTED_TYPES, m_language, source);
    state.name = info.name;
    m_logContext.debug("setElementName: %s (%s), pos: %d", info.name.c_str(), nameTypeText(info.nameType),
                       element.key);
    return info.name;
}

std::uint32_t BLRouteListHandler::highwaySectionRange(std::uint32_t position) const {
    const auto snapshot = m_elements.snapshot();
    std::optional<std::uint32_t> tollEnd;
    std::optional<std::uint32_t> motorwayEnd;
    for (const auto& entry : *snapshot.sections) {
        for (const auto& item : entry.second.items) {
            if (item.first != TOLL_ROAD_ENTRY && item.first != MOTORWAY_SECTION) continue;
            const std::uint32_t start = item.second.startOfEvent;
            const std::uint32_t end = item.second.endOfEvent;
            std::optional<std::uint32_t>& recorded = item.first == TOLL_ROAD_ENTRY ? tollEnd : motorwayEnd;
            // The car's own section, and the ones that follow on without a gap.
            const bool match = (end <= position && position <= start) || (tollEnd && start == *tollEnd) ||
                               (motorwayEnd && start == *motorwayEnd);
            if (match) recorded = end;
        }
    }
    if (tollEnd && motorwayEnd) return std::min(*tollEnd, *motorwayEnd);
    if (tollEnd) return *tollEnd;
    if (motorwayEnd) return *motorwayEnd;
    return position;
}

void BLRouteListHandler::transformElementInformationListIntoOutputList() {
    const BLRouteListElements::Snapshot snapshot = m_elements.snapshot();
    if (!m_elements.changed() && !m_positionChanged) {
        m_logContext.debug("transformElementInformationListIntoOutputList: numElmnts=%zu No need to update.",
                           snapshot.elements->size());
        return;
    }
    m_elements.clearChanged();
    m_positionChanged = false;
    std::vector<RouteInfos::RouteListElementInfo>& list = m_routeListInfos.routeListElementInfos;
    std::vector<Extension::HighwayListElement>& highway = m_highwayListInfos.highwayListElements;
    highway.clear();
    if (m_isSendRouteInfo) {
        list.clear();
        list.emplace_back();
    }
    if (snapshot.elements->empty()) return;
    for (auto& entry : m_states) entry.second.outputIndex.reset();
    const std::optional<std::int32_t> car = m_position.carPosition();
    std::int64_t reference = snapshot.elements->begin()->first;
    if (car) {
        reference = *car;
    } else if (m_lengthToDest) {
        reference = *m_lengthToDest;
    }
    const std::uint32_t range = highwaySectionRange(static_cast<std::uint32_t>(std::max<std::int64_t>(0, reference)));
    const std::int32_t travelTime = m_position.currentTravelTime().value_or(0);
    const std::uint64_t now = m_secondsOfDay();
    const std::vector<RouteListTrafficSection> traffic = trafficSections();
    std::uint32_t index = 0;
    for (const auto& entry : *snapshot.elements) {
        const std::int32_t key = entry.first;
        const RouteListElement& element = entry.second;
        ElementState& state = m_states[key];
        std::int64_t h = m_lengthToDest ? static_cast<std::int64_t>(*m_lengthToDest) - key : 0;
        if (car) h = static_cast<std::int64_t>(*car) - key;
        if (h < 0) {
            m_logContext.debug("Passed RouteListElement (or no routeTravelTime): distance=%d", key);
            continue;
        }
        const std::int32_t distanceM = BLUnitFormatter::roundDistance(static_cast<std::int32_t>(h));
        if (state.readyForRouteList && m_isSendRouteInfo) {
            if (!state.inTurnList) {
                state.inTurnList = inTurnList(element);
                m_logContext.debug("setIsInTurnList: %d", *state.inTurnList ? 1 : 0);
            }
            if (*state.inTurnList) {
                state.outputIndex = index;
                list.push_back(routeListElement(element, state, index, h, travelTime, now));
                ++index;
            } else {
                m_logContext.debug("not in turn list!");
            }
        }
        if (state.readyForHighwayList && m_highwayListStarted && key >= static_cast<std::int64_t>(range)) {
            if (!state.highwayElement) {
                state.highwayElement = std::any_of(HIGHWAY_TYPES.begin(), HIGHWAY_TYPES.end(),
                                                   [&element](std::int32_t t) { return element.holds(t); });
            }
            if (*state.highwayElement) {
                Extension::HighwayListElement info;
                info.indexInCompleteList = index;
                info.elementType = highwayTypeOf(element);
                info.turnIconType = static_cast<Extension::TurnIconType>(turnIconAt(key));
                info.nameOfElement = nameOf(element, state);
                if (state.tollFee) info.tollOfElement = getTollFeeText(m_logContext, state.tollFee, getStartPosition(element));
                info.congestionDegree =
                    static_cast<std::uint32_t>(getCongestionDegree(m_logContext, traffic, getStartPosition(element)));
                info.elementDetailInfoIcons = getDetailInfoIcons(element, locationSourceOf(element, state));
                if (state.decisionPoint) {
                    convertRouteListLanes(m_logContext, false, state.lanes, info.laneGuidance.LaneInfos, false);
                }
                if (state.timeAtStart && travelTime >= *state.timeAtStart) {
                    const std::int32_t toStart = travelTime - *state.timeAtStart;
                    info.remainingSecondTime = static_cast<std::uint32_t>(toStart);
                    info.expectedArrivalTime = BLUnitFormatter::formatTime(
                        static_cast<std::int32_t>((now + static_cast<std::uint64_t>(toStart)) % 86400),
                        BLUnitFormatter::TIME_LAYOUT_TIME_OF_DAY);
                }
                info.remainingDistanceMeter = distanceM;
                info.remainingDistance = BLUnitFormatter::formatMeters(static_cast<std::uint32_t>(distanceM));
                highway.push_back(std::move(info));
            }
        }
    }
    m_logContext.debug("transformElementInformationListIntoOutputList: numElmnts=%zu, highwaySectionRange=%u "
                       "output list: %zu; %zu",
                       snapshot.elements->size(), range, list.size(), highway.size());
}

RouteInfos::RouteListElementInfo BLRouteListHandler::routeListElement(const RouteListElement& element,
                                                                      ElementState& state, std::uint32_t index,
                                                                      std::int64_t h, std::int32_t travelTime,
                                                                      std::uint64_t now) const {
    const std::int32_t key = element.key;
    const std::optional<std::int32_t> car = m_position.carPosition();
    RouteInfos::RouteListElementInfo info;
    info.indexInRouteList = index;
    info.elementType = elementTypeOf(element);
    // The maneuver's icon; a facility's own icon below replaces it.
    info.turnListIconType = static_cast<Extension::TurnIconType>(turnIconAt(key));
    info.roadInfo = nameOf(element, state);
    const std::int32_t distanceM = BLUnitFormatter::roundDistance(static_cast<std::int32_t>(h));
    info.distanceToStartOfElementAsValue = distanceM;
    info.distanceToStartOfElement = BLUnitFormatter::formatMeters(static_cast<std::uint32_t>(distanceM));
    std::int32_t length = elementLengthOf(element);
    if (car && !element.items.empty() &&
        static_cast<std::int64_t>(*car) < element.items.front().second.startOfEvent) {
        length = *car - key;
    }
    info.lengthOfElement = BLUnitFormatter::formatMeters(
        static_cast<std::uint32_t>(std::max(0, BLUnitFormatter::roundDistance(length))));
    info.lengthOfElementAsValue = length * 0.01;
    if (state.timeAtStart && *state.timeAtStart >= 0) {
        const std::int32_t s = *state.timeAtStart;
        if (state.timeAtEnd && *state.timeAtEnd >= 0) {
            const std::int32_t own = std::max(0, s - *state.timeAtEnd);
            info.timeOfElement = BLUnitFormatter::formatTime(own, BLUnitFormatter::TIME_LAYOUT_DURATION);
            info.timeOfElementSecond = static_cast<std::uint32_t>(own);
        }
        std::int32_t toStart = travelTime - s;
        if (toStart < 0) {
            m_logContext.error("minus travel time, routeTravelTime: %d, element to endOfRoute: %d",
                               travelTime, s);
            // The car is inside the element already: nothing is left to its start.
            toStart = 0;
        }
        info.timeToStartOfElement = BLUnitFormatter::formatTime(toStart, BLUnitFormatter::TIME_LAYOUT_DURATION);
        info.timeToStartOfElementSecond = static_cast<std::uint32_t>(toStart);
        info.etaAtStartOfElement = BLUnitFormatter::formatTime(
            static_cast<std::int32_t>((now + static_cast<std::uint64_t>(toStart)) % 86400),
            BLUnitFormatter::TIME_LAYOUT_TIME_OF_DAY);
    }
    info.destinationOfSegment = state.waypointIndex + 1;
    for (const auto& item : element.items) {
        switch (item.first) {
            case WAYPOINT:
                info.routeInfoProperties.waypoint = present();
                break;
            case SERVICE_AREA:
            case PARKING_AREA:
                info.turnListIconType = Extension::TurnIconType::SERVICE_ACCESS;
                info.routeInfoProperties.serviceAccess = present();
                break;
            case MOTORWAY_JUNCTION:
                info.turnListIconType = Extension::TurnIconType::MOTORWAY_INTERSECTION;
                info.routeInfoProperties.motorwayIntersection = present();
                break;
            case MOTORWAY_EXIT:
                info.routeInfoProperties.motorwayIntersection = present();
                break;
            case TOLL_BOOTH:
            case TOLL_GATE:
                info.routeInfoProperties.tollRoad = present();
                break;
            case CONTROLLED_ACCESS_EXIT:
                info.routeInfoProperties.controlledAccessExit = present();
                break;
            case BORDER_CROSSING:
                info.turnListIconType = Extension::TurnIconType::BORDER_CROSSING;
                info.routeInfoProperties.borderCrossing = present();
                break;
            case FERRY:
                info.routeInfoProperties.ferry = present();
                break;
            case AUTO_TRAIN:
                info.routeInfoProperties.autoTrain = present();
                break;
            default:
                break;
        }
    }
    return info;
}

void BLRouteListHandler::notifyRouteList(const RouteListInfos& infos) {
    m_logContext.debug("notifyRouteList with %zu entries (totalNumberOfElements=%u)",
                       infos.routeListElementInfos.size(), infos.totalNumberOfElements);
    if (!m_routeListStarted) {
        m_logContext.warn("did not execute startRouteListInfo before");
        return;
    }
    if (!m_flagOfNotifyRouteList) {
        m_logContext.debug("don't notifyRouteList, RecalulateRoute for AvoidRouteListElements or "
                           "CancelAvoidRouteListElements");
        return;
    }
    for (IRouteListClient* client : m_routeListClients) client->notifyRouteList(infos);
}

IRouteListClient::HighwayListInfos BLRouteListHandler::buildHighwayListInfos() const {
    IRouteListClient::HighwayListInfos window;
    const auto& all = m_highwayListInfos.highwayListElements;
    const std::uint32_t total = static_cast<std::uint32_t>(all.size());
    window.totalNumberOfElements = total;
    window.activeElementIndex = m_highwayStart;
    window.totalToll = m_highwayListInfos.totalToll;
    if (m_highwayStart >= total) {
        if (total > 0 || m_highwayNum > 0) {
            m_logContext.warn("startIndex too large: (%d) >= (%d)", static_cast<int>(m_highwayStart),
                              static_cast<int>(total));
        }
        return window;
    }
    std::uint32_t end = m_highwayStart + m_highwayNum;
    if (end > total) {
        m_logContext.warn("endIndex too large: (%d) > (%d)", static_cast<int>(end), static_cast<int>(total));
        end = total;
    }
    window.highwayListElements.assign(all.begin() + m_highwayStart, all.begin() + end);
    return window;
}

void BLRouteListHandler::notifyHighwayList(const IRouteListClient::HighwayListInfos& infos) {
    m_logContext.debug("notifyHighwayList with %zu entries (totalNumberOfElements=%u)",
                       infos.highwayListElements.size(), infos.totalNumberOfElements);
    if (!m_highwayListStarted) {
        m_logContext.warn("did not execute startHighwayListInfo before");
        return;
    }
    if (!m_flagOfNotifyRouteList) {
        m_logContext.debug("don't notifyRouteList, RecalulateRoute for AvoidRouteListElements or "
                           "CancelAvoidRouteListElements");
        return;
    }
    for (IRouteListClient* client : m_routeListClients) client->notifyHighwayList(infos);
    if (infos.highwayListElements.empty()) {
        m_firstHighwayDistance.reset();
    } else {
        m_firstHighwayDistance = static_cast<std::int32_t>(infos.highwayListElements.front().remainingDistanceMeter);
    }
}

void BLRouteListHandler::startHighwayListInfo() {
    m_logContext.debug("startHighwayListInfo");
    if (m_highwayListStarted) {
        m_logContext.warn("startHighwayListInfo: Already executed startHighwayListInfo");
        return;
    }
    if (m_routeListStarted && m_subscriptionHandle != 0) {
        m_logContext.debug("startHighwayListInfo: RouteList is already started. No need to start Roadbook "
                           "connection again");
    } else if (m_guidedRoute && m_guidedRoute->getRouteHandle() != 0) {
        m_logContext.debug("startRouteListInfo: subscribing for GUIDED route handle: %d",
                           static_cast<int>(m_guidedRoute->getRouteHandle()));
        subscribeRoadBook(m_guidedRoute, 1);
    }
    m_highwayListStarted = true;
    if (m_started) setRouteListTimer(REFRESH_PERIOD_US);
    m_positionChanged = true;
    updateRouteInfo(true);
}

void BLRouteListHandler::requestHighwayList(std::uint32_t, std::uint32_t start, std::uint32_t num) {
    m_logContext.debug("requestHighwayList: start=%u, num=%u", start, num);
    if (!m_highwayListStarted) {
        m_logContext.warn("did not execute startHighwayListInfo before");
        return;
    }
    m_highwayStart = start;
    m_highwayNum = num;
    updateRouteInfo(true);
}

void BLRouteListHandler::stopHighwayListInfo() {
    m_logContext.debug("stopHighwayListInfo");
    if (!m_highwayListStarted) {
        m_logContext.warn("did not execute startHighwayListInfo before");
        return;
    }
    m_highwayListInfos.highwayListElements.clear();
    m_highwayListStarted = false;
    if (!m_routeListStarted) unsubscribeRoadbook();
    m_logContext.debug("stopHighwayListInfo send empty highway list");
    for (IRouteListClient* client : m_routeListClients) {
        client->notifyHighwayList(IRouteListClient::HighwayListInfos());
    }
}

bool BLRouteListHandler::getRouteListIndex(std::uint32_t index, std::uint32_t& routeUid,
                                           std::uint32_t& watermark, RouteSection& section,
                                           RouteContainerPtr& route) const {
    if (!m_routeListStarted) {
        m_logContext.warn("did not execute startRouteListInfo before");
        return false;
    }
    // The complete list starts with its empty entry.
    if (index + 1 >= m_routeListInfos.routeListElementInfos.size()) {
        m_logContext.debug("index = %u can't find this RouteInfo", index);
        return false;
    }
    m_logContext.debug("find index = %u", index);
    const auto snapshot = m_elements.snapshot();
    for (const auto& entry : *snapshot.elements) {
        const auto state = m_states.find(entry.first);
        if (state == m_states.end() || state->second.outputIndex != index) continue;
        route = m_subscribedRoute;
        routeUid = m_routeIdentification.m_Uid;
        watermark = m_routeIdentification.m_Watermark;
        m_logContext.debug("  routeIdentification.m_Uid = %u, routeIdentification.m_Watermark = %u", routeUid,
                           watermark);
        return getRouteSection(m_logContext, entry.second, 0, section);
    }
    return false;
}

// -- Control --------------------------------------------------------------------------------

void BLRouteListHandler::startRouteListInfo(std::uint32_t, std::int32_t configuration) {
    m_logContext.debug("startRouteListInfo: index=0, conf=%d", configuration);
    if (m_roadBook == nullptr) m_logContext.error("startRouteListInfo: RoadBook not available!");
    if (m_routeListStarted) {
        if (configuration == m_routeListConfiguration) {
            m_logContext.warn("startRouteListInfo: Already executed startRouteListInfo");
        } else {
            m_logContext.debug("startRouteListInfo: routeListConfiguration changed");
            m_routeListConfiguration = configuration;
        }
        return;
    }
    m_routeIndex = 0;
    m_routeListStarted = true;
    m_routeListConfiguration = configuration;
    // Stopped lists ended the timer; without it a change held back by the interval would wait
    // for the next forced refresh.
    if (m_started) setRouteListTimer(REFRESH_PERIOD_US);
    // Only the guided route is subscribed; a later guidance start subscribes it.
    const bool highwaySubscribed = m_highwayListStarted && m_routePathRole == 1;
    if (!highwaySubscribed && m_guidedRoute && m_guidedRoute->getRouteHandle() != 0) {
        m_logContext.debug("startRouteListInfo: subscribing for GUIDED route handle: %d",
                           static_cast<int>(m_guidedRoute->getRouteHandle()));
        subscribeRoadBook(m_guidedRoute, 1);
    }
    // The list already collected goes out with the next request.
    m_positionChanged = true;
}

void BLRouteListHandler::requestRouteList(std::uint32_t index, std::uint32_t start, std::uint32_t num) {
    m_logContext.debug("requestRouteList: index=%u, start=%u, num=%u", index, start, num);
    m_window.request(index, start, num);
    if (!m_routeListStarted) {
        m_logContext.warn("did not execute startRouteListInfo before");
        return;
    }
    if (m_avoidElementsFailed) m_logContext.debug("avoidRouteListElements is failed");
    updateRouteInfo(true);
}

void BLRouteListHandler::isSendRouteInfo(bool on) {
    m_logContext.debug("isSendRouteInfo: %d", on ? 1 : 0);
    m_isSendRouteInfo = on;
    m_window.setSendRouteInfo(on);
    if (on) m_positionChanged = true;
}

void BLRouteListHandler::stopRouteListInfo(std::uint32_t index) {
    m_logContext.debug("stopRouteListInfo: index=%u", index);
    if (m_roadBook == nullptr) {
        m_logContext.error("RoadBook not available!");
        return;
    }
    if (!m_routeListStarted) {
        m_logContext.warn("did not execute startRouteListInfo before");
        return;
    }
    if (!m_highwayListStarted) {
        m_logContext.debug("unsubscribeRoadbook stopRouteListInfo ");
        unsubscribeRoadbook();
        // Nothing is left to refresh.
        cancelRouteListTimer();
    }
    m_routeListStarted = false;
}

void BLRouteListHandler::onAvoidElementsStatus(std::uint32_t status) {
    m_logContext.debug(" current m_flagOfNotifyRouteList = %s", m_flagOfNotifyRouteList ? "true" : "false");
    m_flagOfNotifyRouteList = true;
    switch (status) {
        case 1:
        case 4:
        case 5:
            m_logContext.debug(" avoidElementsStatus = %u", status);
            sendReloadNotice();
            break;
        case 0:
        case 3:
            m_logContext.debug("startRecalculate for avoidElementsStatus = %u set m_flagOfNotifyRouteList to false",
                               status);
            m_flagOfNotifyRouteList = false;
            break;
        case 2:
            m_logContext.debug("AvoidElementsFailed");
            m_avoidElementsFailed = true;
            sendReloadNotice();
            break;
        default:
            m_logContext.debug("unknown avoidElementsStatus");
            break;
    }
}

void BLRouteListHandler::onRecalculateForAvoidElementsStatus(std::uint32_t status) {
    m_flagOfNotifyRouteList = true;
    if (status == 0) {
        m_logContext.debug("RecalculateForAvoidElementsSuccessful");
    } else if (status == 1) {
        m_avoidElementsFailed = true;
    } else {
        m_logContext.debug("unknown RecalculateForAvoidElementsStatus");
        return;
    }
    sendReloadNotice();
}

void BLRouteListHandler::sendReloadNotice() {
    RouteListInfos notice;
    notice.totalNumberOfElements = 0xFFFF;
    m_logContext.debug(" totalNumberOfElements%u", notice.totalNumberOfElements);
    for (IRouteListClient* client : m_routeListClients) client->notifyRouteList(notice);
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
