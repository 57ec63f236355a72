// The road book's subscription for the guided route: asked for, confirmed, updated with a
// new route identification, and given up.

#include "guidance/BLRouteListHandler.h"
#include "RouteListHandlerTypes.h"

#include <algorithm>

namespace bl {
namespace mgr {
namespace guidance {

using namespace routelisthandler;

namespace {
// The element types whose calculation range decides what the route list may show.
const std::vector<std::int32_t> RANGE_TYPES_WITH_ROUTE_LIST{
    WAYPOINT, ROAD_NAME, FERRY, MOTORWAY_ENTRY, MOTORWAY_EXIT, TOLL_BOOTH, MOTORWAY_JUNCTION,
    START_OF_ROUTE};
// The types here become the keys of m_rangeWithoutRouteList, each set to NONE by
// subscribeRoadBook. Compared with the list above, service and parking areas come in, while road
// names and ferries stay out.
const std::vector<std::int32_t> RANGE_TYPES_WITHOUT_ROUTE_LIST{
    WAYPOINT, SERVICE_AREA, PARKING_AREA, MOTORWAY_ENTRY, MOTORWAY_EXIT, MOTORWAY_JUNCTION,
    TOLL_BOOTH, 1006, 1103, START_OF_ROUTE};
}  // namespace

// Subscribes when no road book is held yet, or when the route carries the handle already
// subscribed; subscribeRoadBook then drops the repeat if the role is unchanged too. A different
// route arriving while one is subscribed is only remembered in m_guidedRoute. A null route counts
// as handle 0 and clears m_guidedRoute, but leaves a running subscription alone.
void BLRouteListHandler::guidedRouteChanged(const RouteContainerPtr& route) {
    const std::uint8_t handle = route ? route->getRouteHandle() : 0;
    m_logContext.debug("guidedRouteChanged: handle=%u", static_cast<unsigned>(handle));
    if (route && (handle == m_subscribedRouteHandle || !m_subscribedRoute)) {
        subscribeRoadBook(route, 1);
    }
    m_guidedRoute = route;
}

// The argument serves the log alone; the route to follow is fetched again through
// subscribeToRouteIndex. A started route list goes before the highway list and brings its own
// index, whereas the highway list takes index 0, the current route. Once a route is subscribed,
// nothing happens here.
void BLRouteListHandler::newRouteAvailable(const RouteContainerPtr& route) {
    const unsigned handle = route ? route->getRouteHandle() : 0u;
    if (m_routeListStarted && !m_subscribedRoute) {
        m_logContext.debug("newRouteAvailable: handle=%u", handle);
        subscribeToRouteIndex(m_routeIndex);
    } else if (m_highwayListStarted && !m_subscribedRoute) {
        m_logContext.debug("newRouteAvailable: handle=%u", handle);
        subscribeToRouteIndex(0);
    } else {
        m_logContext.debug("newRouteAvailable: but not relevant handle=%u", handle);
    }
}

// Turns a list index into a route and subscribes only if that route has the guided route's handle.
// For another alternative the call ends without a subscription and without a message.
void BLRouteListHandler::subscribeToRouteIndex(std::uint32_t index) {
    RouteContainerPtr route;
    if (index == 0) {
        m_logContext.debug("subscribeToRouteIndex(0) current route");
        if (m_routeSource.currentRoute) route = m_routeSource.currentRoute();
    } else {
        m_logContext.debug("subscribeToRouteIndex(%u) alternative", index);
        // Index 0 is taken by the current route, so alternatives are shifted by one: index 2 asks
        // for alternativeRoute(1).
        if (m_routeSource.alternativeRoute) route = m_routeSource.alternativeRoute(index - 1);
    }
    // Reached with a null route when the callback is not set, as well as when it delivers nothing.
    if (!route) {
        m_logContext.warn("startRouteListInfo: No alternative route found for index=%u", index);
        return;
    }
    // Only the guided route's road book is followed.
    if (m_guidedRoute && m_guidedRoute->getRouteHandle() == route->getRouteHandle()) {
        m_logContext.debug("startRouteListInfo: subscribing for GUIDED route handle: %d",
                           static_cast<int>(m_guidedRoute->getRouteHandle()));
        subscribeRoadBook(m_guidedRoute, 1);
    }
}

// Const although it writes: the index is a cache that waypointTextOf, itself const, fills on first
// use. It is refreshed on a new subscription and on a new route identification, because the
// waypoint numbers of the road book count from it.
void BLRouteListHandler::updateCurrentDestinationIndex() const {
    common::BLRoute route;
    if (!m_routeSource.calculatedRoute || !m_routeSource.calculatedRoute(route)) {
        // No calculated route: the road book counts from its first waypoint.
        m_currentDestinationIndex = 0;
    } else {
        // A negative index is raised to 0 before the cast; -1 would otherwise turn into 4294967295
        // and waypointTextOf would find no waypoint at all.
        m_currentDestinationIndex = static_cast<std::uint32_t>(std::max(0, route.getCurrentWaypointIndex()));
    }
    m_logContext.debug("updateCurrentDestinationIndex m_currentDestinationIndex:%u", *m_currentDestinationIndex);
}

// Maps a road-book waypoint number, which starts at 1 for the current destination, to the
// calculated route's waypoint list. With four waypoints and a current index of 1, number 2 gives
// waypoints[2], and numbers above 3 give an empty text.
std::string BLRouteListHandler::waypointTextOf(const RouteListElement& element,
                                               const RouteListItem& waypoint) const {
    common::BLRoute route;
    if (!m_routeSource.calculatedRoute || !m_routeSource.calculatedRoute(route)) return {};
    if (!m_currentDestinationIndex) updateCurrentDestinationIndex();
    const auto& waypoints = route.getWaypoints();
    const std::size_t first = *m_currentDestinationIndex;
    // Also catches an empty waypoint list, so back() below has an element, and keeps the
    // subtraction size() - first from wrapping around.
    if (first >= waypoints.size()) return {};
    // The destination is the route's last place, whatever the engine numbers it.
    if (element.key == 0) return waypoints.back().location.getAddressString();
    const std::uint64_t number = numberOf(waypoint);
    if (number == 0 || number > waypoints.size() - first) return {};
    return waypoints[first + static_cast<std::size_t>(number - 1)].location.getAddressString();
}

// Acts on a confirmed subscription of this very route; other routes leave the road book as it is.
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
    // m_subscribedRoute is set as soon as the request goes out, so a request still waiting for its
    // confirmation counts as subscribed and is not sent twice.
    if (route && m_subscribedRoute && m_subscribedRoute->getRouteHandle() == handle &&
        m_routePathRole == routePathRole) {
        m_logContext.debug("subscribeRoadBook already subscribed");
        return;
    }
    // Has to come before the new state is built up: it clears the ticket, the ranges, the route
    // and the role, and would wipe them if it ran later.
    unsubscribeRoadbook();
    m_requestedElementTypes = REQUESTED_TYPES;
    m_rangeWithRouteList.clear();
    // Each type gets an entry with NONE, so the map holds the full set of keys from the start.
    for (std::int32_t type : RANGE_TYPES_WITH_ROUTE_LIST) m_rangeWithRouteList[type] = NONE;
    m_lastRangeWithRouteList = NONE;
    m_rangeWithoutRouteList.clear();
    for (std::int32_t type : RANGE_TYPES_WITHOUT_ROUTE_LIST) m_rangeWithoutRouteList[type] = NONE;
    m_lastRangeWithoutRouteList = NONE;
    // A ticket of its own: the confirmations of the other road-book listeners are not ours.
    m_subscribeTicket = nextTicket();
    // The set keeps every ticket until it is answered, while m_subscribeTicket names just the
    // latest. That is how onSubscribe recognises a late confirmation of an earlier request and can
    // end that subscription in the engine.
    m_subscribeTickets.insert(m_subscribeTicket);
    m_roadBook->subscribe(handle, routePathRole, m_requestedElementTypes, {-1, -1},
                          m_subscribeTicket);
    m_roadBook->registerSubscriptionUpdate();
    m_roadBook->registerProgress();
    m_positionNotificationsOn = true;
    // onSubscribe relies on these fields when the confirmation comes: with m_subscribedRoute empty
    // it would end the new subscription at once.
    m_subscribedRoute = route;
    m_routePathRole = routePathRole;
    m_subscribedRouteHandle = handle;
    if (route) updateCurrentDestinationIndex();
}

// With a confirmed handle the engine is told to unsubscribe. With only a request under way no call
// is made; its ticket stays in m_subscribeTickets, and onSubscribe ends the subscription when it
// is confirmed. With neither, the method returns and leaves the state untouched.
void BLRouteListHandler::unsubscribeRoadbook() {
    m_logContext.debug("unsubscribeRoadbook");
    // A subscription asked for and not confirmed yet ends with its confirmation.
    if (m_subscriptionHandle == 0 && m_subscribeTicket == nullptr) return;
    if (m_roadBook != nullptr && m_subscriptionHandle != 0) {
        m_roadBook->unsubscribe(m_subscriptionHandle, unsubscribeTicket());
    }
    // Cleared without waiting for the answer. The later onUnsubscribe for the old handle therefore
    // matches nothing and cannot disturb a subscription made in the meantime.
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
    switchOffRoadbookNotifications();
}

void BLRouteListHandler::switchOffRoadbookNotifications() {
    if (m_roadBook == nullptr) return;
    // setVehiclePositionInformation checks this flag, so positions that still arrive afterwards
    // are dropped.
    m_positionNotificationsOn = false;
    m_roadBook->unregisterProgress();
    m_roadBook->unregisterSubscriptionUpdate();
}

// Sorts a confirmation by its ticket: a foreign one is ignored, one for an outdated request is
// unsubscribed again, and the current one becomes the active subscription. Only in the last case
// are clients informed, the progress data processed and the motorway search started.
void BLRouteListHandler::onSubscribe(Ticket ticket, std::uint32_t subscriptionHandle,
                                     std::uint8_t route, RouteUid uid, std::int32_t routePathRole,
                                     const std::vector<ProgressInformation>& progress) {
    // A null ticket is treated like an unknown one and never looked up.
    const auto own = ticket != nullptr ? m_subscribeTickets.find(ticket) : m_subscribeTickets.end();
    if (own == m_subscribeTickets.end()) return;
    // Erased at once, so a ticket is accepted for one answer only, be it a confirmation or a
    // refusal.
    m_subscribeTickets.erase(own);
    m_logContext.debug("      ! SubscriptionHandle: %u RouteHandle: %s RoutePathRole: %d UpdateSize: %d",
                       subscriptionHandle, routeText(route, uid).c_str(), routePathRole,
                       progress.empty() ? -1 : static_cast<int>(progress.front().m_UpdateInformation.size()));
    if (ticket != m_subscribeTicket) {
        // A subscription asked for before the current one: not wanted any more.
        if (m_roadBook != nullptr) m_roadBook->unsubscribe(subscriptionHandle, unsubscribeTicket());
        return;
    }
    m_subscribeTicket = nullptr;
    if (!m_subscribedRoute) {
        // Nothing is wanted any more: the engine's subscription ends at once.
        if (m_roadBook != nullptr) m_roadBook->unsubscribe(subscriptionHandle, unsubscribeTicket());
        return;
    }
    // An older confirmed subscription is still held: its element data goes and the engine is told
    // to end it before the new handle overwrites the old one, which would then be lost.
    if (m_subscriptionHandle != 0) {
        resetElementData();
        if (m_roadBook != nullptr) m_roadBook->unsubscribe(m_subscriptionHandle, unsubscribeTicket());
        m_logContext.debug("onSubscribe! Unsubscribe m_subscriptionHandle: %u", subscriptionHandle);
    }
    m_subscriptionHandle = subscriptionHandle;
    m_routeIdentification = uid;
    // Clients learn the new route identification before the progress data belonging to it is
    // processed.
    for (IRouteListClient* client : m_routeListClients) {
        m_logContext.debug("notifyGuidedRoutePathChanged: %u", uid.m_Uid);
        client->notifyGuidedRoutePathChanged(uid.m_Uid);
    }
    processUpdateInformationList(progress);
    // The ids found for the previous road book are dropped before the new search is sent.
    m_firstEntryLocationId.clear();
    m_lastExitLocationId.clear();
    if (m_subscribedRoute && m_roadBook != nullptr) {
        m_logContext.debug("->PL: SearchLocationsOfTypes");
        m_scanTicket = nextTicket();
        m_roadBook->searchLocationsOfTypes(m_subscribedRouteHandle, routePathRole, {MOTORWAY_ENTRY},
                                           {MOTORWAY_EXIT}, {1, 0, 0}, m_scanTicket);
    }
}

// Shared by both refusals. Erasing the ticket doubles as the ownership test, since erase returns 0
// for a ticket that is not in the set, and such answers are not even logged.
void BLRouteListHandler::failSubscription(Ticket ticket, const char* line) {
    if (ticket == nullptr || m_subscribeTickets.erase(ticket) == 0) return;
    m_logContext.warn("%s", line);
    // A refusal of a request given up since leaves the current one as it is.
    if (ticket != m_subscribeTicket) return;
    m_subscribeTicket = nullptr;
    // With the route empty again, newRouteAvailable or guidedRouteChanged can make a new attempt.
    m_subscribedRoute.reset();
    m_subscribedRouteHandle = 0;
}

void BLRouteListHandler::onSubscribeError(Ticket ticket) { failSubscription(ticket, "onSubscribeError!"); }

void BLRouteListHandler::onSubscribeNotProcessed(Ticket ticket) {
    failSubscription(ticket, "onSubscribeNotProcessed!");
}

// Takes effect only if the engine ends the subscription still held here. After unsubscribeRoadbook
// the handle is already 0, so the ordinary answer stops at the test. Clients are told about the
// loss with the identification 0.
void BLRouteListHandler::onUnsubscribe(Ticket, std::uint32_t subscriptionHandle) {
    m_logContext.debug("onUnsubscribe!");
    if (subscriptionHandle == 0 || subscriptionHandle != m_subscriptionHandle) return;
    m_subscriptionHandle = 0;
    m_subscribedRouteHandle = 0;
    m_routeIdentification = {};
    for (IRouteListClient* client : m_routeListClients) client->notifyGuidedRoutePathChanged(0);
}

// Logged and nothing more: the handle was given up or replaced when the request was sent, so there
// is no state to restore.
void BLRouteListHandler::onUnsubscribeError(Ticket ticket) {
    if (ticket == unsubscribeTicket()) m_logContext.warn("onUnsubscribeError!");
}

void BLRouteListHandler::onUnsubscribeNotProcessed(Ticket ticket) {
    if (ticket == unsubscribeTicket()) m_logContext.warn("onUnsubscribeNotProcessed!");
}

void BLRouteListHandler::onSubscriptionUpdateError() { m_logContext.warn("onSubscriptionUpdateError!"); }

// Looks for the own subscription among the reported handles and requires the route handle to fit
// as well. A new identification makes the element data stale, so it is reset and the destination
// index is read again.
void BLRouteListHandler::onSubscriptionUpdate(const std::vector<std::uint32_t>& subscriptionHandles,
                                              std::uint8_t route, RouteUid uid) {
    m_logContext.debug("onSubscriptionUpdate: %s", routeText(route, uid).c_str());
    for (std::uint32_t handle : subscriptionHandles) {
        if (handle == 0 || handle != m_subscriptionHandle || route != m_subscribedRouteHandle) continue;
        m_logContext.debug("onSubscriptionUpdate: this update is meant for us");
        // Uid and watermark both count. If uid 7 goes from watermark 2 to 3, the data is reset and
        // clients are notified with 7 once more; a repeat of the same pair is skipped.
        if (uid.m_Uid == m_routeIdentification.m_Uid &&
            uid.m_Watermark == m_routeIdentification.m_Watermark) {
            continue;
        }
        m_routeIdentification = uid;
        for (IRouteListClient* client : m_routeListClients) {
            client->notifyGuidedRoutePathChanged(uid.m_Uid);
        }
        resetElementData();
        updateCurrentDestinationIndex();
        m_logContext.warn("RouteUid changed! Need to update data.");
    }
}

// The watermark is compared too, so a position that was computed for an earlier state of the same
// route does not pass in setVehiclePositionInformation.
bool BLRouteListHandler::isSubscribedRoute(std::uint8_t route, const RouteUid& uid) const {
    return route == m_subscribedRouteHandle && uid.m_Uid == m_routeIdentification.m_Uid &&
           uid.m_Watermark == m_routeIdentification.m_Watermark;
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
