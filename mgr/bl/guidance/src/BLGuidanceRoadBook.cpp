// The guided route's road book: its subscription (the waypoints, maneuvers, road names and
// numbers and decision points along it), the engine's notifications of what changed on it, and
// the vehicle's place on it, which moves the maneuver list, the arrival and the road names on.

#include "guidance/BLGuidanceController.h"

#include "BLGuidanceInternal.h"
#include "guidance/BLGuidanceVocabulary.h"

#include <algorithm>
#include <cstdlib>

namespace bl {
namespace mgr {
namespace guidance {

namespace {

// A position moves the arrival on after more than this or after this long.
const std::int64_t POSITION_STEP_M = 10;
const std::int64_t POSITION_PERIOD_MS = 200;

bool sameUid(const pellium::roadbook::RouteUid& a, const pellium::roadbook::RouteUid& b) {
    return a.m_Uid == b.m_Uid && a.m_Watermark == b.m_Watermark;
}

}  // namespace

// -- Subscription ---------------------------------------------------------------------------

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
        m_roadBook->unsubscribe(m_roadBookSubscriptionHandle, UNSUBSCRIBE_TICKET);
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
        if (m_roadBook != nullptr) m_roadBook->unsubscribe(subscriptionHandle, UNSUBSCRIBE_TICKET);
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

// The answers to the controller's own unsubscriptions; the handlers' are theirs.
void BLGuidanceController::onUnsubscribe(Ticket ticket, std::uint32_t subscriptionHandle) {
    if (ticket != UNSUBSCRIBE_TICKET) return;
    m_logContext.debug("onUnsubscribe: %u", subscriptionHandle);
}

void BLGuidanceController::onUnsubscribeError(Ticket ticket) {
    if (ticket == UNSUBSCRIBE_TICKET) m_logContext.warn("onUnsubscribeError!");
}

void BLGuidanceController::onUnsubscribeNotProcessed(Ticket ticket) {
    if (ticket == UNSUBSCRIBE_TICKET) m_logContext.warn("onUnsubscribeNotProcessed!");
}

// -- Notifications --------------------------------------------------------------------------

void BLGuidanceController::onProgressNotificationError() { m_logContext.warn("onProgressNotificationError!"); }

void BLGuidanceController::onSubscriptionUpdateError() { m_logContext.warn("onSubscriptionUpdateError!"); }

void BLGuidanceController::onVehiclePositionInformationError() {
    m_logContext.warn("onVehiclePositionInformationError!");
}

void BLGuidanceController::onProgressNotification(std::uint8_t route, RoadBookUid uid,
                                                  const std::vector<RoadBookProgress>& progress) {
    processNotificationSet(route, uid, progress);
}

void BLGuidanceController::logNotificationSet(const RoadBookProgress& set) const {
    if (!m_logContext.isDebugEnabled()) return;
    m_logContext.debug("processNotificationSet: element type %s, %zu items",
                       elementTypeToString(set.m_ElementType), set.m_UpdateInformation.size());
    for (const RoadBookItem& item : set.m_UpdateInformation) {
        m_logContext.debug("  elementId:%u, StartOfEvent:%u, EndOfEvent:%u, countOfLocationId:%zu",
                           item.elementId, item.StartOfEvent, item.EndOfEvent, item.locationId.size());
    }
}

void BLGuidanceController::processNotificationSet(std::uint8_t route, RoadBookUid uid,
                                                  const std::vector<RoadBookProgress>& progress) {
    if (route == 0) {
        // Free driving: its road names, numbers and decision points, of the known calculation.
        if (m_routeIdentification.m_Uid == 0 || uid.m_Uid != m_routeIdentification.m_Uid) {
            m_logContext.debug("processNotificationSet: free drive of another calculation (%u)", uid.m_Uid);
            return;
        }
        for (const RoadBookProgress& set : progress) {
            logNotificationSet(set);
            collectRoadBookItems(set);
        }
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
        logNotificationSet(set);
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
    // For the calculation this notification is of (its watermark may be newer than ours).
    m_roadBook->getRemainingTravelTime(route, uid, pellium::roadbook::TIME_MODE_TO_END, distances,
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

// -- The vehicle's position -----------------------------------------------------------------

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

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
