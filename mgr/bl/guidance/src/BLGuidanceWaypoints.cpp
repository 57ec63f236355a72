// The guided route's waypoints: the engine's waypoint reached (the current destination index,
// FinalDestinationReached, the end of guidance at the destination), a waypoint the vehicle
// drove away from without passing it, the route's places by number (for the road-book handlers
// and the route list) and the points reached (for the route controller and destination memory).

#include "guidance/BLGuidanceController.h"

#include <algorithm>

namespace bl {
namespace mgr {
namespace guidance {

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
        if (m_destinationMemory != nullptr) m_destinationMemory->setNumberOfWaypointsReached(hmiWaypointIndex() + 1);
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
    if (m_destinationMemory != nullptr) m_destinationMemory->setNumberOfWaypointsReached(hmiWaypointIndex());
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

bool BLGuidanceController::calculatedRoute(common::BLRoute& route) const {
    // The route controller's current destination moves on as waypoints are reached.
    if (m_routeController != nullptr && m_routeController->getCalculatedRoute(route) != 0) return true;
    route = m_locationList;
    return !route.getWaypoints().empty();
}

// The points of the guided route reached so far, its start and skipped waypoints included:
// what a resumed route skips.
std::uint32_t BLGuidanceController::hmiWaypointIndex() const {
    // The arrival list holds the waypoints ahead at the start; the route's list also the
    // ones before them (the start point at least).
    const std::size_t points = m_locationList.getWaypoints().size();
    const std::size_t arrivals = m_arrivalInfos.arrivalInfos.size();
    const std::uint32_t index = m_arrivalInfos.currentDestinationIndex;
    return points > arrivals ? index + static_cast<std::uint32_t>(points - arrivals) : index;
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
