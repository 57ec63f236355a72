// The next maneuver: the engine's maneuver notifications of the guided route go to the simple
// maneuver handler, and the maneuver it reads back becomes NextManeuverInfos (the conversion of
// an engine maneuver into what the next-maneuver panel shows).

#include "guidance/BLGuidanceController.h"

#include "BLGuidanceInternal.h"

#include "guidance/BLGuidanceVocabulary.h"

namespace bl {
namespace mgr {
namespace guidance {

namespace {

namespace GuidanceInfos = navigation::GuidanceInfos;

// Engine maneuver types and directions.
const std::int32_t MT_WAYPOINT = 17;
const std::int32_t MT_ENTER_FERRY = 38;
const std::int32_t MT_TOLL_BOOTH = 46;
const std::int32_t MT_LEAVE_ROUNDABOUT = 54;

// A waypoint ahead without a road name, in the system language.
std::string waypointPrefix(std::int32_t language) {
    if (language == BLGuidanceController::RUSSIAN) return "на полпути ";
    if (language == BLGuidanceController::VIETNAMESE) return "Midway ";
    return "waypoint ";
}

}  // namespace

// -- The engine's maneuver notifications ----------------------------------------------------

void BLGuidanceController::onGuidanceManeuverInfo(bool valid, std::uint8_t route,
                                                  std::int16_t maneuverHandle,
                                                  std::int32_t distanceCm, std::int32_t phase,
                                                  std::int32_t nextPhase, std::uint16_t calculatedNumber) {
    m_logContext.verbose("IfaceNaviGuidance::GuidanceManeuverInfo received!");
    if (valid && maneuverHandle == -1) m_simpleManeuverHandler.resetManeuverInfo();
    const std::uint8_t guided = m_guidedRoute ? m_guidedRoute->getRouteHandle() : 0;
    if (route == 0 || route != guided) return;
    m_simpleManeuverHandler.guidanceManeuverInfo(route, m_routeIdentification, maneuverHandle, distanceCm, phase,
                                                 nextPhase, calculatedNumber);
}

void BLGuidanceController::onNextManeuver(const ManeuverStorage& storage) {
    const std::uint32_t travelTimeS = storage.m_SimpleTimeData.m_traveTimeToManeuver;
    const NextManeuverInfos info = nextManeuverInfos(
        m_logContext, storage.m_Maneuver, storage.m_SimpleTimeData.m_distanceManeuver, travelTimeS,
        static_cast<std::uint32_t>(m_clock() + travelTimeS), m_arrivalInfos.currentDestinationIndex,
        m_systemLanguage, storage.m_ManeuverMetaInfo, m_currentManeuverHandle);
    // Its lanes travel inside it; LaneInfos is the decision points'.
    setAttributeNextManeuverInfos({info});
    m_maneuverInfoHandler.updateDistanceTraveTime(info, m_routeIdentification);
}

// The handlers' maneuver lists: only logged here.
void BLGuidanceController::onGetManeuversList(Ticket, std::uint16_t numberOfManeuvers, const std::vector<Maneuver>&) {
    m_logContext.debug("onGetManeuversList, NumberOfManeuvers=%u", static_cast<unsigned>(numberOfManeuvers));
}

void BLGuidanceController::onGetManeuversListError(Ticket) { m_logContext.warn("onGetManeuversListError"); }

// Asked for by the handlers; only noted here.
void BLGuidanceController::onGetManeuverMetaInfoListExported(
    Ticket, const std::map<std::uint16_t, pellium::guidance::ManeuverMetaInfo>& metaInfos) {
    m_logContext.debug("onGetManeuverMetaInfoListExported, NumberOfManeuversMetaInfo=%zu", metaInfos.size());
}

void BLGuidanceController::requestManeuverList() { m_simpleManeuverHandler.requestManeuverList(); }

// -- NextManeuverInfos ----------------------------------------------------------------------

BLGuidanceController::NextManeuverInfos BLGuidanceController::nextManeuverInfos(
    const common::BLLogContext& log, const Maneuver& maneuver, std::uint32_t distanceMetres,
    std::uint32_t travelTimeS, std::uint32_t etaTime, std::uint32_t waypointIndex,
    std::int32_t systemLanguage, const SimpleManeuverMetaInfo& metaInfo, std::int16_t maneuverHandle) {
    NextManeuverInfos info;
    info.waypointIndex = waypointIndex;
    log.debug("result.m_waypointIndex: %u", info.waypointIndex);
    info.turnToStreets = maneuver.roadNumberAfter;
    if (!maneuver.roadNameAfter.empty()) {
        if (!info.turnToStreets.empty()) info.turnToStreets += "/";
        info.turnToStreets += maneuver.roadNameAfter;
    }
    if (!maneuver.details.empty()) {
        const pellium::guidance::ManeuverDetail& detail = maneuver.details.front();
        GuidanceInfos::ManeuverSymbolInfo& symbol = info.nextManeuverSymbolInfo;
        // Roundabouts draw their exit from the angle in the meta information.
        symbol.symbolIndex = static_cast<GuidanceInfos::ManeuverSymbol>(
            toManeuverSymbol(detail.type, detail.direction, maneuver.secondDirection, metaInfo.m_Details));
        if (detail.type == MT_WAYPOINT || detail.type == MT_ENTER_FERRY ||
            detail.type == MT_TOLL_BOOTH) {
            symbol.maneuverType = static_cast<GuidanceInfos::ManeuverType>(detail.type);
        }
        if (detail.type == MT_LEAVE_ROUNDABOUT && detail.roundaboutExit != 0) {
            symbol.roundaboutExitNumber = detail.roundaboutExit;
            symbol.roundaboutExitNumberValid = true;
        }
        log.debug("maneuverHandle[%d]: maneuverType:%s, Direction:%s, (Symbol:%s)maneuverType: %d",
                  static_cast<int>(maneuverHandle), maneuverTypeToString(detail.type),
                  maneuverDirectionToString(detail.direction),
                  maneuverSymbolToString(static_cast<std::int32_t>(symbol.symbolIndex)),
                  static_cast<int>(symbol.maneuverType));
    }
    info.distanceManeuver = distanceMetres;
    info.traveTimeToManeuver = travelTimeS;
    info.etaTimeToManeuver = etaTime;
    // The lanes are the meta information's lane recommendation, not the maneuver record's.
    convertLaneInfos(log, metaInfo.m_Details, info.LaneInfos.LaneInfos, true);
    for (std::size_t i = 0; i < info.LaneInfos.LaneInfos.size(); ++i) {
        const GuidanceInfos::LaneInfo& lane = info.LaneInfos.LaneInfos[i];
        log.debug("Current Lane Index: %zu, lane status: %d, lane combined FollowingLane Direction: %d, "
                  "lane guided FollowingLane Direction: %d, is HOV lane: %d, lane Occupancy: %d",
                  i, static_cast<int>(lane.laneStatus), static_cast<int>(lane.combinedFollowingLaneDirection),
                  static_cast<int>(lane.guidedFollowingLaneDirection), lane.isHOVLane ? 1 : 0,
                  static_cast<int>(lane.laneOccupancy));
    }
    // Without a road: the intersection the meta information names, a waypoint as such.
    if (info.turnToStreets.empty()) {
        info.turnToStreets = metaInfo.m_ManeuverType == MT_WAYPOINT
                                 ? waypointPrefix(systemLanguage) + metaInfo.m_IntersectionName
                                 : metaInfo.m_IntersectionName;
    }
    return info;
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
