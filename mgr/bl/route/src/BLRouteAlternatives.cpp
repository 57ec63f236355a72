// Sets of routes: an ALTERNATIVE set is one calculation with the engine's alternatives beside
// it, a MULTIPLE set one calculation per route criterion. The routes of a set are held (and
// their engine routes kept) until the next set or RemoveUnusedRoutes; every route the engine
// made for a set is deleted once nothing holds it, those beyond what the set lists included.

#include "route/BLRouteCalculateOption.h"
#include "route/BLRouteController.h"

namespace bl {
namespace mgr {
namespace route {

namespace {

namespace pellium = ::qz::sdk::com::quellor::pellium;
namespace navigation = ::qz::iface::mgr::com::quellor::navigation;
namespace RouteInfos = navigation::RouteInfos;
using Container = common::BLRouteContainer;

// The alternatives an ALTERNATIVE set lists beside its main route.
const std::size_t LISTED_ALTERNATIVES = 2;

}  // namespace

BLRouteController::Ticket overviewTicket(std::uint8_t routeHandle);

// Starts a set and returns before its routes exist: true says only that the first CreateRoute was
// sent. The answers go on in onSetRouteCalculated, which reads m_moreRoutesType to choose between
// asking for the engine's alternatives (1) and sending the next CreateRoute (0). A refused call,
// with another type or without a calculated route, returns false and leaves the set held so far as
// it is.
bool BLRouteController::calculateAlternativeRoutes(std::int32_t moreRoutesType) {
    m_logContext.debug("calculateAlternativeRoutes with %s",
                       moreRoutesType != 0 ? "ALTERNATIVE" : "MULTIPLE");
    if (moreRoutesType != 0 && moreRoutesType != 1) {
        m_logContext.debug(" Can not find moreRoutesTypeValue = %d to RouteCalculation",
                           static_cast<int>(moreRoutesType));
        return false;
    }
    if (m_calculatedRoute.getNumberOfWaypoints() == 0) {
        m_logContext.error("calculateAlternativeRoutes: no calculated route");
        return false;
    }
    m_moreRoutesType = moreRoutesType;
    // The earlier set's routes, index and gathered result go before the new request is sent, since
    // the answers append to these same members.
    clearAlternativeRoutesHandle();
    m_highlightedRouteIndex = 0;
    resetNewRouteInstance();
    m_setResult.clear();
    // The set runs through the waypoints of the last calculated route; each of its routes later
    // gets a copy of them in m_alternativeRoutePoints.
    m_editRoutePoints = m_calculatedRoute;
    const BLRouteCalculateOption& option = BLRouteCalculateOption::getInstance();
    if (moreRoutesType == 0) {
        // onSetRouteCalculated takes one off per route and compares the rest with the same option
        // to recognise the first route, so the option has to keep its value while a set is under
        // way.
        m_remainingRouteCount = option.getNumberOfMultipleRoutes();
        option.getSortedCostModels(m_sortedCostModels);
        m_logContext.debug(" send CreateRoute to PL for MULTIPLE");
    } else {
        m_remainingRouteCount = option.getNumberOfAlternativeRoutes();
        m_logContext.debug(" send CreateRoute to PL for ALTERNATIVE");
    }
    sendCreateRoute(BLRouteControllerTicket::CALCULATE_ALTERNATIVE_ROUTES);
    return true;
}

// Runs once per finished calculation of a set. In an ALTERNATIVE set the main route is listed
// without its waypoints, and this half-filled state, a route but no points, tells
// onGetAlternativeRoutes that the set is still to be listed. A MULTIPLE route is complete at once,
// so both vectors grow together.
void BLRouteController::onSetRouteCalculated(RouteContainerPtr route,
                                             const pellium::route::CalculationResult& result) {
    const RouteHandle handle = route->getRouteHandle();
    // Released first: a reply to the next request may bring the next instance.
    resetNewRouteInstance();
    for (const auto& entry : result) m_setResult.insert(entry);
    if (m_moreRoutesType == 1) {
        m_logContext.debug(" send GetAlternativeRoutes to PL");
        m_alternativeRouteHandle.push_back(route);
        m_pRouting->getAlternativeRoutes(m_sessionHandle, handle, nullptr);
        m_logContext.debug("KPI: onRouteCalculationSuccessful - routeHandle: %d", handle);
        return;
    }
    const std::int32_t count = BLRouteCalculateOption::getInstance().getNumberOfMultipleRoutes();
    // Position 1 is the first route, 3 the last and 2 one in between. With a count of 3 the
    // remaining count is 3, 2, 1 on the three calls, which gives 1, 2, 3; with a count of 1 the
    // single route gets 1. The count must be read before the decrement below.
    route->setPosition = m_remainingRouteCount == count ? 1 : (m_remainingRouteCount > 1 ? 2 : 3);
    m_alternativeRouteHandle.push_back(route);
    // Copied before the last route clears m_editRoutePoints. Index i here belongs to index i of
    // m_alternativeRouteHandle, which activateHighlightedRoute relies on.
    m_alternativeRoutePoints.push_back(m_editRoutePoints);
    --m_remainingRouteCount;
    // The next route is asked for before this one is announced.
    const bool last = m_remainingRouteCount <= 0;
    if (last) {
        m_editRoutePoints.clear();
    } else {
        m_logContext.debug(" send CreateRoute to PL");
        sendCreateRoute(BLRouteControllerTicket::CALCULATE_ALTERNATIVE_ROUTES, false);
    }
    notifyNewRouteAvailable(route);
    m_logContext.debug("KPI: onRouteCalculationSuccessful - routeHandle: %d", handle);
    m_logContext.debug(" send GetRouteOverview to PL for MULTIPLE");
    m_pRouting->getRouteOverview(m_sessionHandle, handle, OVERVIEW_KEYS, overviewTicket(handle));
    // Comes last, so that each route has been announced before the set is called complete.
    if (last) publishSetCompleted();
}

// A set already listed is kept, an unwanted one is cleared, and an answer for another main route
// is ignored. After these checks the main route and up to LISTED_ALTERNATIVES others get position,
// criterion and waypoints and are announced one by one; publishSetCompleted ends the set.
void BLRouteController::onGetAlternativeRoutes(Ticket, RouteHandle mainRoute,
                                               const std::vector<RouteHandle>& alternatives) {
    m_logContext.debug("onGetAlternativeRoutes received with mainRouteHandle:%d "
                       "alternativeRouteHandles size:%zu",
                       mainRoute, alternatives.size());
    // A set already listed is kept, its routes too: the answer is late, repeated or another
    // listener's (it carries no ticket).
    if (!m_alternativeRouteHandle.empty() && !m_alternativeRoutePoints.empty()) {
        const RouteContainerPtr& main = m_alternativeRouteHandle.front();
        m_logContext.warn(" routeHandles is different: %d != %d", mainRoute,
                          main ? main->getRouteHandle() : 0);
        return;
    }
    // Whatever the engine made is deleted unless the set below takes it.
    std::vector<RouteContainerPtr> offered;
    for (RouteHandle handle : alternatives) {
        // The main route already has its container; wrapping its handle again would list it twice.
        if (handle != 0 && handle != mainRoute) offered.push_back(std::make_shared<Container>(this, handle));
    }
    if (m_alternativeRouteHandle.empty()) {
        m_logContext.error(" ERROR: alternativeRouteHandles is empty!");
        return;
    }
    if (!m_calculationInProgress || m_newRoute) {
        // Cancelled, or a newer calculation started: the set is not wanted any more.
        m_logContext.debug("onGetAlternativeRoutes: the set is no longer wanted");
        clearAlternativeRoutesHandle();
        return;
    }
    // A copy: the vector grows below.
    const RouteContainerPtr main = m_alternativeRouteHandle.front();
    if (!main || main->getRouteHandle() != mainRoute) {
        m_logContext.warn(" routeHandles is different: %d != %d", mainRoute,
                          main ? main->getRouteHandle() : 0);
        return;
    }
    main->routeType = Container::ROUTE_TYPE_ALTERNATIVE;
    // Position 0 is a main route with nothing beside it. With four routes offered the set gets
    // positions 1, 2 and 3; with one offered, 1 and 3, as the last listed route takes 3.
    main->setPosition = offered.empty() ? 0 : 1;
    main->routeCriterion = m_currentCriterion;
    main->routeIndex = 1;
    m_alternativeRoutePoints.push_back(m_editRoutePoints);
    notifyNewRouteAvailable(main);
    const std::size_t listed = std::min(offered.size(), LISTED_ALTERNATIVES);
    for (std::size_t i = 0; i < listed; ++i) {
        const RouteContainerPtr& route = offered[i];
        route->routeType = Container::ROUTE_TYPE_ALTERNATIVE;
        route->setPosition = i + 1 == listed ? 3 : 2;
        route->routeCriterion = m_currentCriterion;
        // Numbering goes on from the main route's 1: i = 0 gives 2, i = 1 gives 3.
        route->routeIndex = static_cast<std::int32_t>(i + 2);
        m_alternativeRouteHandle.push_back(route);
        m_alternativeRoutePoints.push_back(m_editRoutePoints);
        notifyNewRouteAvailable(route);
    }
    if (offered.size() > listed) {
        m_logContext.debug(" %zu alternatives beyond the listed ones are deleted",
                           offered.size() - listed);
    }
    m_editRoutePoints.clear();
    m_logContext.debug(" send GetRouteOverview to PL for alternativeRouteHandles");
    for (const RouteContainerPtr& entry : m_alternativeRouteHandle) {
        m_pRouting->getRouteOverview(m_sessionHandle, entry->getRouteHandle(), OVERVIEW_KEYS,
                                     overviewTicket(entry->getRouteHandle()));
    }
    publishSetCompleted();
}

void BLRouteController::onGetAlternativeRoutesError(Ticket) {
    m_logContext.debug("GetAlternativeRoutes Error Received");
    resetNewRouteInstance();
    // The main route stays listed; the HMI hears the set failed.
    calculateRouteError(nullptr, false, 0);
}

// Ends the set in the same way as an error does.
void BLRouteController::onGetAlternativeRoutesNotProcessed(Ticket) {
    m_logContext.debug("GetAlternativeRoutes NotProcessed");
    resetNewRouteInstance();
    calculateRouteError(nullptr, false, 0);
}

// Publishes one item per route, in the order of m_alternativeRouteHandle, with the first as the
// active one. The gathered result is emptied afterwards, so it does not show up again with the
// next set.
void BLRouteController::publishSetCompleted() {
    RouteInfos::RouteCalculationInfo info;
    info.status = RouteInfos::CalculationInfoStatus::ROUTE_AVAILABLE;
    info.indexActiveAternative = 0;
    info.indexActiveAternativeValid = true;
    for (std::size_t i = 0; i < m_alternativeRouteHandle.size(); ++i) {
        RouteInfos::RouteCalculationInfoAlternativeItem item;
        item.reason = RouteInfos::RouteCalculationReason::FIRST_CALCULATION;
        info.routeCalculationInfoAlternatives.push_back(item);
    }
    publishCompleted(m_setResult, info);
    m_setResult.clear();
}

// Announces the removal of each route but the current one, then lets go of both vectors. The
// current route is recognised by its engine handle, and m_currentRoute still holds it after the
// clear.
void BLRouteController::clearAlternativeRoutesHandle() {
    m_logContext.debug("clearAlternativeRoutesHandle - count:%zu", m_alternativeRouteHandle.size());
    if (m_alternativeRouteHandle.empty()) {
        m_logContext.debug("There is not AlternativeRoutesHandle to clear");
        // Waypoints left over without routes would pair with the wrong routes of the next set.
        m_alternativeRoutePoints.clear();
        return;
    }
    for (const RouteContainerPtr& entry : m_alternativeRouteHandle) {
        if (!entry) continue;
        if (m_currentRoute && m_currentRoute->getRouteHandle() == entry->getRouteHandle()) {
            m_logContext.debug("CurrentRouteInstanceHandle is using RouteHandle = %d, shouldn't be "
                               "removed in map",
                               entry->getRouteHandle());
        } else {
            notifyRemoveRoute(entry);
        }
    }
    // Released here: each engine route goes with its last holder.
    m_alternativeRouteHandle.clear();
    m_alternativeRoutePoints.clear();
}

// The first match wins. The routes of an ALTERNATIVE set share one criterion, so there the answer
// is the main route. The result can be empty and has to be tested.
BLRouteController::RouteContainerPtr BLRouteController::getRouteContainerOfCriterion(
    std::int32_t criterion) {
    if (criterion < 0 || static_cast<std::size_t>(criterion) >= m_alternativeRouteHandle.size()) {
        return RouteContainerPtr();
    }
    for (const RouteContainerPtr& entry : m_alternativeRouteHandle) {
        if (entry && entry->routeCriterion == criterion) return entry;
    }
    return RouteContainerPtr();
}

// Inside the set an index up to 3 is itself the criterion: index 2 in a set of three gives
// criterion 2. In the other cases the criterion of the route settings applies.
void BLRouteController::selectCriterionOfAlternative(std::uint32_t index) {
    if (!m_alternativeRouteHandle.empty() && index < m_alternativeRouteHandle.size()) {
        m_currentCriterion = index <= 3 ? static_cast<std::int32_t>(index) : m_routeSettings.routeCriterion;
    } else {
        m_currentCriterion = m_routeSettings.routeCriterion;
    }
}

BLRouteController::RouteContainerPtr BLRouteController::getAlternativeRoute(std::uint32_t index) {
    if (index >= m_alternativeRouteHandle.size()) return RouteContainerPtr();
    return m_alternativeRouteHandle[index];
}

// The route is the one at the index: every route of an ALTERNATIVE set carries the same
// criterion, so choosing by criterion would always find the main route.
bool BLRouteController::activateHighlightedRoute(std::uint32_t index) {
    bool activated = false;
    if (index >= m_alternativeRouteHandle.size() || index >= m_alternativeRoutePoints.size() ||
        !m_alternativeRouteHandle[index]) {
        m_logContext.debug("can't find highlightedRouteIndex in m_alternativeRouteHandle");
    } else {
        // The chosen route is withdrawn with the others and comes back below as a new one, with
        // type NORMAL and index 0. The vectors stay filled, so the other routes are held until the
        // next clear.
        for (const RouteContainerPtr& entry : m_alternativeRouteHandle) {
            if (entry) notifyRemoveRoute(entry);
        }
        // Has to happen while m_currentRoute still names the old route, as the assignment below
        // may drop its last holder.
        if (m_currentRoute && m_currentRoute != m_alternativeRouteHandle[index]) {
            notifyRemoveRoute(m_currentRoute);
        }
        m_currentRoute = m_alternativeRouteHandle[index];
        m_calculatedRoute = m_alternativeRoutePoints[index];
        publishWaypointInfos(m_calculatedRoute);
        m_currentRoute->routeType = Container::ROUTE_TYPE_NORMAL;
        m_currentRoute->routeIndex = 0;
        notifyNewRouteAvailable(m_currentRoute);
        if (m_guidance != nullptr) {
            m_guidance->notifyArrivalInfosAlternatives(m_currentRoute->distanceCm,
                                                       m_currentRoute->timeToDestinationS, m_currentRoute);
        }
        remainingTravelTime();
        activated = true;
    }
    // Goes back to the settings' value on failure too, so the type of the last set does not
    // outlive the choice.
    m_moreRoutesType = m_routeSettings.routeOptions.moreRoutesType;
    return activated;
}

// An index outside the set falls back to its first route: with three routes 2 is kept and 3
// becomes 0. An empty set also gives 0, so activateHighlightedRoute still needs its own range
// check.
void BLRouteController::setHighlightedRouteIndex(std::uint32_t index) {
    m_highlightedRouteIndex = index < m_alternativeRouteHandle.size() ? index : 0;
    m_logContext.debug("setHighlightedRouteIndex %u -> %u", index, m_highlightedRouteIndex);
}

void BLRouteController::resetHighlightedRouteIndex() { m_highlightedRouteIndex = 0; }

void BLRouteController::RemoveUnusedRoutes(Call<RemoveUnusedRoutesRecord> call) {
    m_logContext.debug("Call<RemoveUnusedRoutes>");
    clearAlternativeRoutesHandle();
    qz::comm::succeedCallNoResult(call);
}

}  // namespace route
}  // namespace mgr
}  // namespace bl
