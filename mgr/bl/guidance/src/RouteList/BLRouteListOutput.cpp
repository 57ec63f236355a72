// The complete route list and highway list built from the ready elements, refreshed at most
// once per interval.

#include "guidance/BLRouteListHandler.h"
#include "RouteListHandlerTypes.h"

#include "common/BLUnitFormatter.h"
#include "guidance/BLManeuverConvert.h"

#include <algorithm>
#include <string>

namespace bl {
namespace mgr {
namespace guidance {

using namespace routelisthandler;

namespace {
using common::BLUnitFormatter;

// The two section types highwaySectionRange follows; it passes over sections of other types.
constexpr std::int32_t MOTORWAY_SECTION = 1006;
constexpr std::int32_t TOLL_ROAD_ENTRY = 1103;

// Tells whether an element belongs in the route list. It needs one of the turn list types; a
// waypoint then always qualifies. An element with a motorway entry or exit qualifies only if that
// item is known to lie on the route, and the entry decides when both are there.
bool inTurnList(const RouteListElement& element) {
    const bool turnType = std::any_of(TURN_LIST_TYPES.begin(), TURN_LIST_TYPES.end(),
                                      [&element](std::int32_t t) { return element.holds(t); });
    if (!turnType) return false;
    if (element.holds(WAYPOINT)) return true;
    const RouteListItem* facility = itemOfType(element, MOTORWAY_ENTRY);
    if (facility == nullptr) facility = itemOfType(element, MOTORWAY_EXIT);
    // isOnRoute is optional: comparing it with true makes an unknown value count as not on the
    // route.
    return facility == nullptr || facility->isOnRoute == true;
}

}  // namespace

// The refresh: the complete lists are rebuilt first, then the clients' windows are cut from them.
// The throttle is asked before anything else, so calls that come too soon cost little; how force
// weighs in is left to it.
void BLRouteListHandler::updateRouteInfo(bool force) {
    if (!m_throttle.due(force, m_monotonicMs())) return;
    if (!m_highwayListStarted && !m_isSendRouteInfo) {
        m_logContext.debug("no need to update route info");
        return;
    }
    transformElementInformationListIntoOutputList();
    if (m_routeListStarted && m_isSendRouteInfo) {
        // The window is an object of its own, so the status set on it below does not get into the
        // complete list and come back with later windows.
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

// Gives the distance to the destination at which the car's present toll or motorway stretch ends.
// Distances shrink along the route, so a section's start is larger than its end. Off such a
// section the result is the position itself, and with that buildOutputLists takes no highway
// entries ahead of the car.
std::uint32_t BLRouteListHandler::highwaySectionRange(std::uint32_t position) const {
    const auto snapshot = m_elements.snapshot();
    std::optional<std::uint32_t> tollEnd;
    std::optional<std::uint32_t> motorwayEnd;
    for (const auto& entry : *snapshot.sections) {
        for (const auto& item : entry.second.items) {
            if (item.first != TOLL_ROAD_ENTRY && item.first != MOTORWAY_SECTION) continue;
            const std::uint32_t start = item.second.startOfEvent;
            const std::uint32_t end = item.second.endOfEvent;
            // The two kinds are recorded apart, but a section may follow on from either. At
            // position 500000, a toll section from 600000 to 400000 sets tollEnd to 400000; a
            // motorway section from 400000 to 250000 starts there, so motorwayEnd becomes 250000.
            // A follower counts only if it is visited after the section it continues.
            std::optional<std::uint32_t>& recorded = item.first == TOLL_ROAD_ENTRY ? tollEnd : motorwayEnd;
            // The car's own section, and the ones that follow on without a gap.
            const bool match = (end <= position && position <= start) || (tollEnd && start == *tollEnd) ||
                               (motorwayEnd && start == *motorwayEnd);
            if (match) recorded = end;
        }
    }
    // The smaller value lies nearer the destination, so the stretch that reaches farther wins:
    // 400000 and 250000 give 250000.
    if (tollEnd && motorwayEnd) return std::min(*tollEnd, *motorwayEnd);
    if (tollEnd) return *tollEnd;
    if (motorwayEnd) return *motorwayEnd;
    return position;
}

// Rebuilds the complete lists that the clients' windows and getRouteListIndex read. Without
// elements they end up cleared as well, the route list down to its leading entry.
void BLRouteListHandler::transformElementInformationListIntoOutputList() {
    const BLRouteListElements::Snapshot snapshot = m_elements.snapshot();
    // The flags stay set once anything happened: every later pass builds the lists afresh (a
    // refresh with nothing new still gets arrival times of now).
    if (!m_elements.changed() && !m_positionChanged) {
        m_logContext.debug("transformElementInformationListIntoOutputList: numElmnts=%zu No need to update.",
                           snapshot.elements->size());
        return;
    }
    std::string routeInfo;
    if (m_subscribedRoute && m_logContext.isDebugEnabled()) {
        const std::uint32_t length =
            m_lengthToDest.value_or(static_cast<std::uint32_t>(std::max(0, m_subscribedRoute->distanceCm)));
        routeInfo = ", routeHandle=" + routeText(m_subscribedRouteHandle, m_routeIdentification) +
                    ", routeLength=" + std::to_string(length) +
                    ", routeTravelTime=" + std::to_string(m_subscribedRoute->timeToDestinationS);
    }
    std::vector<RouteInfos::RouteListElementInfo>& list = m_routeListInfos.routeListElementInfos;
    std::vector<Extension::HighwayListElement>& highway = m_highwayListInfos.highwayListElements;
    highway.clear();
    // While no route info is to be sent, the route list keeps its last content; the highway list
    // is cleared in either case.
    if (m_isSendRouteInfo) {
        list.clear();
        // The leading empty entry: an element with output index i stands at place i + 1 of this
        // list.
        list.emplace_back();
    }
    std::string rangeInfo;
    if (!snapshot.elements->empty()) {
        rangeInfo = ", highwaySectionRange=" + std::to_string(buildOutputLists(snapshot));
    }
    m_logContext.debug("transformElementInformationListIntoOutputList: numElmnts=%zu%s%s output list: %zu; %zu",
                       snapshot.elements->size(), routeInfo.c_str(), rangeInfo.c_str(), list.size(),
                       highway.size());
}

// Walks the elements once and fills both lists, each under its own conditions, then returns the
// highway range for the log line. The element list must not be empty, as its first key serves as
// the last resort for the reference.
std::uint32_t BLRouteListHandler::buildOutputLists(const BLRouteListElements::Snapshot& snapshot) {
    std::vector<RouteInfos::RouteListElementInfo>& list = m_routeListInfos.routeListElementInfos;
    std::vector<Extension::HighwayListElement>& highway = m_highwayListInfos.highwayListElements;
    // Old indices go first; otherwise an element passed since could still answer getRouteListIndex
    // with a place now held by another.
    for (auto& entry : m_states) entry.second.outputIndex.reset();
    const std::optional<std::int32_t> car = m_position.carPosition();
    std::int64_t reference = snapshot.elements->begin()->first;
    if (car) {
        reference = *car;
    } else if (m_lengthToDest) {
        reference = *m_lengthToDest;
    }
    // The reference is raised to 0 if negative, since the cast to unsigned would turn it into a
    // huge distance.
    const std::uint32_t range = highwaySectionRange(static_cast<std::uint32_t>(std::max<std::int64_t>(0, reference)));
    // The route's remaining time (the guidance keeps the guided route's current) until the car's
    // own answer, or the route's start's, is in.
    std::int32_t travelTime = m_subscribedRoute ? m_subscribedRoute->timeToDestinationS : 0;
    // A travel time of 0 is treated like a missing one and leaves the route's own time in use.
    if (m_position.currentTravelTime() && *m_position.currentTravelTime() != 0) {
        travelTime = *m_position.currentTravelTime();
        m_logContext.debug("currentTravelTime: %d", travelTime);
    }
    const std::uint64_t now = m_secondsOfDay();
    std::uint32_t index = 0;
    for (const auto& entry : *snapshot.elements) {
        const std::int32_t key = entry.first;
        const RouteListElement& element = entry.second;
        ElementState& state = m_states[key];
        // How far ahead the element lies. The car's position takes precedence over the route
        // length: with the car at 800000 and a key of 650000, h is 150000, and a key of 810000
        // gives -10000, an element already passed. With neither known h stays 0 and nothing counts
        // as passed.
        std::int64_t h = m_lengthToDest ? static_cast<std::int64_t>(*m_lengthToDest) - key : 0;
        if (car) h = static_cast<std::int64_t>(*car) - key;
        if (h < 0) {
            m_logContext.debug("Passed RouteListElement (or no routeTravelTime): distance=%d", key);
            continue;
        }
        const std::int32_t distanceM = BLUnitFormatter::roundDistance(static_cast<std::int32_t>(h));
        if (state.readyForRouteList && m_isSendRouteInfo) {
            // Worked out once and kept in the state; processNotificationSets resets it when
            // another item joins the element or a road is cut.
            if (!state.inTurnList) {
                state.inTurnList = inTurnList(element);
                m_logContext.debug("setIsInTurnList: %d", *state.inTurnList ? 1 : 0);
            }
            if (*state.inTurnList) {
                // Links the element to its place, so that getRouteListIndex can find it again from
                // the index a client sends.
                state.outputIndex = index;
                list.push_back(routeListElement(element, state, index, h, travelTime, now));
                ++index;
            } else {
                m_logContext.debug("not in turn list!");
            }
        }
        // Keys below the range lie beyond the end of the present stretch and are left out: with a
        // range of 250000, an element at 300000 is taken and one at 200000 is not.
        if (state.readyForHighwayList && m_highwayListStarted && key >= static_cast<std::int64_t>(range)) {
            if (!state.highwayElement) {
                state.highwayElement = std::any_of(HIGHWAY_TYPES.begin(), HIGHWAY_TYPES.end(),
                                                   [&element](std::int32_t t) { return element.holds(t); });
            }
            if (*state.highwayElement) {
                Extension::HighwayListElement info;
                // If the element has just joined the route list, index has already moved on: the
                // first one has output index 0 but gets 1 here, its place when the leading empty
                // entry is counted.
                info.indexInCompleteList = index;
                const std::vector<std::int32_t> types =
                    getElementTypeList(element, HIGHWAY_TYPES, false, state.elementTypes);
                info.elementType = static_cast<Extension::HighwayListElementType>(types.empty() ? 0 : types.front());
                info.turnIconType = static_cast<Extension::TurnIconType>(turnIconAt(key));
                info.nameOfElement = highwayNameOf(element, state);
                // Its toll, traffic icons, congestion, road number icon and toll gate stay empty.
                info.elementDetailInfoIcons = getDetailInfoIcons(element, locationSourceOf(element, state));
                if (state.decisionPoint) {
                    convertRouteListLanes(m_logContext, false, state.lanes, info.laneGuidance.LaneInfos, false);
                }
                // timeAtStart is the time remaining from the element's start, so the difference is
                // the drive up to it: 3600 s in all and 3000 s from there on leave 600 s. If the
                // element's time is the larger one, time and arrival are left unset, as the
                // unsigned cast would wrap.
                if (state.timeAtStart && travelTime >= *state.timeAtStart) {
                    const std::int32_t toStart = travelTime - *state.timeAtStart;
                    info.remainingSecondTime = static_cast<std::uint32_t>(toStart);
                    // The remainder carries an arrival past midnight into the next day: 86000 s
                    // plus 1000 s is 87000 s, shown as 600 s, ten minutes past midnight.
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
    return range;
}

// Turns a list index from a client back into its route section. It relies on the output indices of
// the last buildOutputLists pass. The route and its identification are written only once an
// element is found, and they stay written even if getRouteSection then returns false.
bool BLRouteListHandler::getRouteListIndex(std::uint32_t index, std::uint32_t& routeUid,
                                           std::uint32_t& watermark, RouteSection& section,
                                           RouteContainerPtr& route) const {
    if (!m_routeListStarted) {
        m_logContext.warn("did not execute startRouteListInfo before");
        return false;
    }
    // The complete list starts with its empty entry.
    if (index + 1 >= m_routeListInfos.routeListElementInfos.size()) {
        m_logContext.debug("index = %ucan't find this RouteInfo", index);
        return false;
    }
    m_logContext.debug("find index = %u", index);
    const auto snapshot = m_elements.snapshot();
    for (const auto& entry : *snapshot.elements) {
        const auto state = m_states.find(entry.first);
        // An element outside the route list has an empty output index, which equals no number, so
        // it is passed over.
        if (state == m_states.end() || state->second.outputIndex != index) continue;
        route = m_subscribedRoute;
        routeUid = m_routeIdentification.m_Uid;
        watermark = m_routeIdentification.m_Watermark;
        m_logContext.debug("  routeIdentification.m_Uid = %u, routeIdentification.m_Watermark = %u", routeUid,
                           watermark);
        return getRouteSection(entry.second, 0, section);
    }
    return false;
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
