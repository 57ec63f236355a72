// Recalculation for a reroute reason: the route being driven is calculated again on its own
// engine route (no CreateRoute, no waypoints: the engine keeps them and takes the changed
// blockings into account), and the blocking handler hears how it ended. Also ReRouteCalculate
// and the calculation of the waypoints it saved.

#include "route/BLRouteController.h"

namespace bl {
namespace mgr {
namespace route {

namespace {
using Kind = BLRouteControllerTicket::Kind;
}  // namespace

// An overview reply names the route it was asked for (BLRouteController.cpp).
BLRouteController::Ticket overviewTicket(std::uint8_t routeHandle);

// Splits new blockage reasons three ways: a jam-ahead detour or avoided route list elements start
// a recalculation, an added or updated avoid area calls requestWrite without recalculating, and
// the removal reasons are just logged, because onBlockageRemoved takes them.
void BLRouteController::onNewBlockage(std::int32_t reason) {
    m_logContext.debug("onNewBlockage");
    switch (reason) {
        case EREASONFORBLOCKAGE_JAMAHEADDETOUR:
        case EREASONFORBLOCKAGE_AVOIDROUTELISTELEMENTS:
            recalculateRoute(reason);
            return;
        case EREASONFORBLOCKAGE_AVOID_AREA_ADDED:
        case EREASONFORBLOCKAGE_AVOID_AREA_UPDATED:
            requestWrite();
            return;
        case EREASONFORBLOCKAGE_INVALID:
        case EREASONFORBLOCKAGE_CANCELJAMAHEADDETOUR:
        case EREASONFORBLOCKAGE_CANCELAVOIDROUTELISTELEMENTS:
        case EREASONFORBLOCKAGE_AVOID_AREA_DELETED:
            m_logContext.debug(" the reason for blockage = %d should not happen in this",
                               static_cast<int>(reason));
            return;
        default:
            m_logContext.debug(" unknown the reason for blockage");
    }
}

// Mirror of onNewBlockage for blockages that go away. A cancel needs a recalculation as well, so
// that the engine can take the lifted blocking into account.
void BLRouteController::onBlockageRemoved(std::int32_t reason) {
    m_logContext.debug("onBlockageRemoved");
    switch (reason) {
        case EREASONFORBLOCKAGE_CANCELJAMAHEADDETOUR:
        case EREASONFORBLOCKAGE_CANCELAVOIDROUTELISTELEMENTS:
            recalculateRoute(reason);
            return;
        case EREASONFORBLOCKAGE_AVOID_AREA_DELETED:
            requestWrite();
            return;
        case EREASONFORBLOCKAGE_INVALID:
        case EREASONFORBLOCKAGE_JAMAHEADDETOUR:
        case EREASONFORBLOCKAGE_AVOIDROUTELISTELEMENTS:
        case EREASONFORBLOCKAGE_AVOID_AREA_ADDED:
        case EREASONFORBLOCKAGE_AVOID_AREA_UPDATED:
            m_logContext.debug(" the reason for blockage = %d should not happen in this",
                               static_cast<int>(reason));
            return;
        default:
            m_logContext.debug(" unknown the reason for blockage");
    }
}

// Sets the flag for the reason and passes a ticket of the matching kind to dispatchRecalculation.
// The flag must be set before dispatching: dispatch can fail at once, and jamAheadFailed and
// avoidElementsFailed read the flags to learn which reason to report.
void BLRouteController::recalculateRoute(std::int32_t reason) {
    if (reason == EREASONFORBLOCKAGE_INVALID) {
        m_logContext.debug("RerouteReason is INVALID");
        return;
    }
    // A number outside the accepted range returns here, before a flag is set or a running
    // recalculation of the other family is ended.
    if (reason < 0 || reason > EREASONFORBLOCKAGE_CANCELAVOIDROUTELISTELEMENTS) {
        m_logContext.debug("don't known rerouteReason");
        return;
    }
    const bool jamAhead = reason == EREASONFORBLOCKAGE_JAMAHEADDETOUR ||
                          reason == EREASONFORBLOCKAGE_CANCELJAMAHEADDETOUR;
    // The two families share the one route in calculation: a recalculation of the other
    // family would never hear its end, so it ends here as failed.
    if (jamAhead && avoidElementsRunning()) avoidElementsFailed();
    if (!jamAhead && jamAheadRunning()) jamAheadFailed();

    Kind kind = BLRouteControllerTicket::RECALCULATE_FOR_DETOUR;
    switch (reason) {
        case EREASONFORBLOCKAGE_JAMAHEADDETOUR:
            m_logContext.debug("need recalculateRoute for JamAheadDetour");
            m_jamAheadRecalculation = true;
            break;
        case EREASONFORBLOCKAGE_CANCELJAMAHEADDETOUR:
            m_logContext.debug("need recalculateRoute for CancelJamAheadDetour");
            kind = BLRouteControllerTicket::RECALCULATE_FOR_CANCEL_DETOUR;
            m_cancelJamAheadRecalculation = true;
            break;
        case EREASONFORBLOCKAGE_AVOIDROUTELISTELEMENTS:
            m_logContext.debug("need recalculateRoute for AvoidRouteListElements");
            kind = BLRouteControllerTicket::RECALCULATE_FOR_AVOID_ROUTE_LIST_ELEMENTS;
            m_avoidElementsRecalculation = true;
            break;
        // onNewBlockage and onBlockageRemoved pass on four reasons, three of which have a case
        // above, so from them this branch gets CANCELAVOIDROUTELISTELEMENTS.
        default:
            m_logContext.debug("need recalculateRoute for CancelAvoidRouteListElements");
            kind = BLRouteControllerTicket::RECALCULATE_FOR_CANCEL_AVOID_ROUTE_LIST_ELEMENTS;
            m_cancelAvoidElementsRecalculation = true;
            break;
    }
    dispatchRecalculation(std::make_unique<BLRouteControllerTicket>(kind));
}

// Picks the route by the ticket's kind and reports failure to the family concerned when there is
// no route or doRecalculateRoute refuses. An empty ticket or an unmatched kind is logged without a
// failure report, as it belongs to neither family.
void BLRouteController::dispatchRecalculation(std::unique_ptr<BLRouteControllerTicket> ticket) {
    m_logContext.debug("recalculateRoute");
    if (!ticket) {
        m_logContext.debug("ticket is empty");
        return;
    }
    const bool guidanceActive = m_guidance != nullptr && m_guidance->isGuidanceActive();
    RouteContainerPtr guided;
    if (guidanceActive) guided = m_guidance->getGuidedRoute();
    switch (ticket->kind) {
        case BLRouteControllerTicket::RECALCULATE_FOR_AVOID_ROUTE_LIST_ELEMENTS:
        case BLRouteControllerTicket::RECALCULATE_FOR_CANCEL_AVOID_ROUTE_LIST_ELEMENTS: {
            RouteContainerPtr route;
            // With guidance active, a missing guided route is a failure; there is no fallback to
            // m_currentRoute, which need not be the route being driven.
            if (guidanceActive) {
                if (guided) {
                    route = guided;
                } else {
                    m_logContext.error(" guidance is active, but can not get guided Route about "
                                       "RouteList to recalculateRoute");
                }
            } else if (m_currentRoute) {
                route = m_currentRoute;
            } else {
                m_logContext.error(" can not get Route about RouteList to recalculateRoute");
            }
            if (!route || !doRecalculateRoute(std::move(ticket), route)) avoidElementsFailed();
            return;
        }
        case BLRouteControllerTicket::RECALCULATE_FOR_DETOUR:
        case BLRouteControllerTicket::RECALCULATE_FOR_CANCEL_DETOUR:
            // A detour is about the road ahead: only the guided route has one.
            if (!guided) {
                m_logContext.error(" can't get to guidance route to recalculateRoute");
                jamAheadFailed();
                return;
            }
            if (!doRecalculateRoute(std::move(ticket), guided)) jamAheadFailed();
            return;
        default:
            m_logContext.debug(" no matched pBLRouteControllerTicket type = %s", ticket->name());
            return;
    }
}

// Starts the calculation on the container's existing route handle. False means that no controller
// state was changed and nothing was sent, so the caller has to report the failure; true means the
// request went out and its outcome is still open.
bool BLRouteController::doRecalculateRoute(std::unique_ptr<BLRouteControllerTicket> owned,
                                           const RouteContainerPtr& container) {
    m_logContext.debug("doRecalculateRoute");
    if (!container) {
        m_logContext.debug(" routeContainerAutoPtr is empty");
        return false;
    }
    if (m_pRouting == nullptr) {
        m_logContext.error("   ERROR - m_pPelliumRouting is Empty Pointer!!!");
        return false;
    }
    if (!owned) {
        m_logContext.debug(" recalculateRoute - ticket is empty");
        // dispatchRecalculation has already turned away an empty ticket. For any other caller a
        // plain ticket is made here, since the code below dereferences it.
        owned = std::make_unique<BLRouteControllerTicket>(BLRouteControllerTicket::RECORD_ROUTE_HANDLE);
    }
    // A calculation the HMI is waiting on is replaced: it ends as cancelled rather than
    // staying IN_PROGRESS.
    if (m_calculationInProgress) {
        // Has to run before the new ticket enters m_tickets, otherwise the new calculation would
        // be marked as cancelled together with the old ones.
        for (auto& entry : m_tickets) entry.second->cancelled = true;
        publishCancelled();
    }
    BLRouteControllerTicket* ticket = owned.get();
    ticket->routeHandle = container->getRouteHandle();
    m_logContext.debug(" ticket type = %s", ticket->name());
    // The engine route is reused as it is.
    m_newRoute = container;
    // adoptRecalculatedRoute copies the edit list back into m_calculatedRoute, so the present
    // waypoints are placed there now; whatever an earlier edit left behind would otherwise replace
    // them.
    m_editRoutePoints = m_calculatedRoute;
    m_latestTicket = ticket;
    // The map must own the ticket before the engine is called: the engine gets a bare pointer, and
    // a ticket still held by the local owner would be destroyed on return.
    m_tickets[ticket] = std::move(owned);
    m_logContext.debug(" send CalculateRoute to PL with RouteHandle: %d", ticket->routeHandle);
    m_pRouting->calculateRoute(m_sessionHandle, ticket->routeHandle, ticket);
    return true;
}

// Makes m_newRoute the current route, announces it and asks for its overview. It relies on
// m_newRoute and m_editRoutePoints as doRecalculateRoute set them; without a new route it changes
// nothing.
void BLRouteController::adoptRecalculatedRoute() {
    const RouteContainerPtr container = m_newRoute;
    if (!container) {
        m_logContext.debug("pRouteInstanceHandle is empty");
        return;
    }
    // A recalculation normally keeps its handle, and then nothing may be removed. With current
    // handle 3 and new handle 3 this is skipped; with 3 and 5, route 3 is announced as removed
    // before 5 takes its place.
    if (m_currentRoute && m_currentRoute->getRouteHandle() != container->getRouteHandle()) {
        m_logContext.debug("need notifyRemoveRoute the RouteHandle = %d",
                           m_currentRoute->getRouteHandle());
        notifyRemoveRoute(m_currentRoute);
    }
    m_currentRoute = container;
    // Must come before m_editRoutePoints is cleared below, or the adopted route would lose its
    // waypoints.
    m_calculatedRoute = m_editRoutePoints;
    // Guidance takes the recalculated route anew.
    notifyNewRouteAvailable(container);
    m_editRoutePoints.clear();
    m_waypointArrivalInfos.clear();
    if (m_pRouting != nullptr) {
        const std::uint8_t handle = container->getRouteHandle();
        m_pRouting->getRouteOverview(m_sessionHandle, handle, OVERVIEW_KEYS, overviewTicket(handle));
    }
}

// Informs the blocking handler first, then the observer if one is set. The running flags are left
// alone; jamAheadFailed and avoidElementsFailed reset them after reporting.
void BLRouteController::reportReroute(bool succeeded, std::int32_t reason) {
    m_logContext.debug("reroute %s for reason %d", succeeded ? "succeeded" : "failed",
                       static_cast<int>(reason));
    if (succeeded) {
        m_blockingHandler.onRerouteSucceeded(reason);
    } else {
        m_blockingHandler.onRerouteFailed(reason);
    }
    if (m_rerouteObserver == nullptr) return;
    if (succeeded) {
        m_rerouteObserver->onRerouteSucceeded(reason);
    } else {
        m_rerouteObserver->onRerouteFailed(reason);
    }
}

// Both flags can be set, since recalculateRoute does not clear the detour flag when its cancel
// arrives. Each reason then gets its own report, the cancel first. With neither flag set nothing
// is reported.
void BLRouteController::jamAheadFailed() {
    if (m_cancelJamAheadRecalculation) reportReroute(false, EREASONFORBLOCKAGE_CANCELJAMAHEADDETOUR);
    if (m_jamAheadRecalculation) reportReroute(false, EREASONFORBLOCKAGE_JAMAHEADDETOUR);
    initJamAheadState();
}

// Reads the flags before the reset at the end clears them; afterwards the reason to report could
// no longer be told.
void BLRouteController::avoidElementsFailed() {
    if (m_avoidElementsRecalculation) {
        reportReroute(false, EREASONFORBLOCKAGE_AVOIDROUTELISTELEMENTS);
    } else if (m_cancelAvoidElementsRecalculation) {
        reportReroute(false, EREASONFORBLOCKAGE_CANCELAVOIDROUTELISTELEMENTS);
    }
    initAvoidRouteListElementsState();
}

void BLRouteController::initJamAheadState() {
    m_logContext.debug("initJamAheadState");
    m_cancelJamAheadRecalculation = false;
    m_jamAheadRecalculation = false;
}

void BLRouteController::initAvoidRouteListElementsState() {
    m_logContext.debug("initAvoidRouteListElementsState");
    m_avoidElementsRecalculation = false;
    m_cancelAvoidElementsRecalculation = false;
}

// Keeps the waypoints and stops guidance; the calculation itself is left to calculatePendingRoute.
// Without a guided route nothing is saved, yet the call is still answered as succeeded.
void BLRouteController::ReRouteCalculate(Call<ReRouteCalculateRecord> call) {
    m_logContext.debug("received ReRouteCalculate Call");
    if (m_guidance != nullptr && m_guidance->isGuidanceActive() && m_guidance->getGuidedRoute()) {
        m_savedRoute = m_calculatedRoute;
        // The newest request is the one calculated.
        m_reverseRoute.clear();
        m_guidance->stopRouteGuidance();
    }
    qz::comm::succeedCallNoResult(call);
}

// Leaves a single waypoint for calculatePendingRoute and stops guidance. A refused request is
// logged, but the call is answered as succeeded in either case.
void BLRouteController::ReverseRoute(Call<ReverseRouteRecord> call) {
    m_logContext.debug("received ReverseRoute Call");
    // A latitude or longitude of exactly 0.0 counts as having no position, and the request is then
    // refused.
    const double latitude = m_vehicleLocation.getLatitude();
    const double longitude = m_vehicleLocation.getLongitude();
    if (m_guidance != nullptr && m_guidance->isGuidanceActive() && m_guidance->getGuidedRoute() &&
        latitude != 0.0 && longitude != 0.0) {
        // One waypoint: the place the route was adopted at (a second reverse does not add
        // another).
        m_reverseRoute.clear();
        m_reverseRoute.insertWaypoint(0, m_vehicleLocation, m_routeSettings, m_waypointFlag);
        // calculatePendingRoute prefers m_savedRoute, so waypoints left by an earlier
        // ReRouteCalculate would win over this newer request.
        m_savedRoute.clear();
        m_guidance->stopRouteGuidance();
    } else {
        m_logContext.debug("Can not reverse route without start guidance.");
    }
    qz::comm::succeedCallNoResult(call);
}

// Turns the waypoints left by ReRouteCalculate or ReverseRoute into a new route through
// sendCreateRoute, unlike recalculateRoute, which keeps the engine route. If neither holds a
// waypoint, the current state stays untouched.
void BLRouteController::calculatePendingRoute() {
    common::BLRoute& pending =
        m_savedRoute.getNumberOfWaypoints() != 0 ? m_savedRoute : m_reverseRoute;
    if (pending.getNumberOfWaypoints() == 0) {
        m_logContext.debug("calculatePendingRoute: nothing pending");
        return;
    }
    // pending refers to one of the two members cleared next, so the copy has to come first.
    // Clearing both keeps a second call from calculating the same waypoints again.
    m_calculatedRoute = pending;
    m_savedRoute.clear();
    m_reverseRoute.clear();
    resetNewRouteInstance();
    m_editRoutePoints = m_calculatedRoute;
    updateWaypointList(m_editRoutePoints);
    sendCreateRoute(BLRouteControllerTicket::START_ROUTE_CALCULATION);
}

}  // namespace route
}  // namespace mgr
}  // namespace bl
