// The guided route's arrival: the engine's remaining travel time from the vehicle to the end
// and to each waypoint, made into ArrivalInfos (each destination's distance, time to go and
// time of arrival) for the HMI, the head unit and the route controller's waypoint records.

#include "guidance/BLGuidanceController.h"

#include "BLGuidanceInternal.h"

#include "common/BLUnitFormatter.h"

#include <ctime>

namespace bl {
namespace mgr {
namespace guidance {

namespace {

namespace RouteInfos = navigation::RouteInfos;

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

// The list handlers' travel times come with tickets of their own.
bool ownTravelTimes(pellium::Ticket ticket) {
    return ticket == WAYPOINT_TIMES_TICKET || ticket == DESTINATION_TIMES_TICKET ||
           ticket == DRG_TIMES_TICKET;
}

// A remaining-time answer that says 0 s with 30 m and more to go is not stored on the route.
const std::uint32_t UNRELIABLE_DISTANCE_CM = 3000;
// The head unit's kind of the final destination among the remaining ones.
const std::int32_t FINAL_DESTINATION_KIND = 6;

}  // namespace

// -- Remaining travel time ------------------------------------------------------------------

void BLGuidanceController::updateDestinationInfo(std::uint32_t distanceCm) {
    requestTimeToEnd(distanceCm, DESTINATION_TIMES_TICKET);
}

void BLGuidanceController::requestTimeToEnd(std::uint32_t distanceCm, Ticket ticket) {
    if (m_roadBook == nullptr || m_guidanceControl == nullptr) {
        m_logContext.error("m_roadBook or m_guidanceControl is null");
        return;
    }
    if (m_roadBookEnabled && m_guidedRoute) {
        m_roadBook->getRemainingTravelTime(m_guidedRoute->getRouteHandle(), m_routeIdentification,
                                           pellium::roadbook::TIME_MODE_TO_END, {distanceCm}, ticket);
    }
    // The engine's own arrival figures follow the position too, road book or not.
    m_guidanceControl->requestArrivalUpdate(0);
}

void BLGuidanceController::onGetRemainingTravelTime(
    Ticket ticket, std::uint8_t route, pellium::roadbook::RouteUid,
    const std::vector<pellium::roadbook::TravelTime>& times) {
    if (!ownTravelTimes(ticket)) return;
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

void BLGuidanceController::onGetRemainingTravelTimeError(Ticket ticket) {
    if (!ownTravelTimes(ticket)) return;
    // The next position asks again; the waypoints' times at the next road-book notification.
    m_logContext.warn("onGetRemainingTravelTimeError");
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
    requestTimeToEnd(m_currentCarPosition / 100 * 100, DRG_TIMES_TICKET);
}

// -- ArrivalInfos ---------------------------------------------------------------------------

void BLGuidanceController::resetArrivalState() {
    m_arrivalInfos.arrivalInfos.clear();
    m_arrivalInfos.currentDestinationIndex = 0;
    m_arrivalInfos.isApproachingCurrentDest = false;
    m_travelTimeList.clear();
}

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
    } else {
        const RouteInfos::ArrivalInfo& current =
            m_arrivalInfos.arrivalInfos[m_arrivalInfos.currentDestinationIndex];
        m_logContext.debug("notifyArrivalInfos, currentDestinationIndex:%u timeToDest:%d distanceToDest:%d",
                           m_arrivalInfos.currentDestinationIndex, current.timeToDest,
                           current.distanceToDest);
    }
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
