// The elements' decision points, maneuvers, maneuver meta infos and places, asked for in
// batches and matched back to their elements.

#include "guidance/BLRouteListHandler.h"
#include "RouteListHandlerTypes.h"

#include <algorithm>

namespace bl {
namespace mgr {
namespace guidance {

using namespace routelisthandler;

// Answers are matched by position: infos[i] belongs to descriptor i, which carries the element's
// key, so the loop stops at the shorter of the two lists. The descriptors were stored under the
// ticket when processUpdateInformationList sent the request. checkElementStatus runs once, after
// the loop, so the status is looked at with the whole answer stored.
void BLRouteListHandler::onGetDecisionPointInfo(Ticket ticket,
                                                const std::vector<pellium::guidance::DecisionPointInfo>& infos) {
    std::unique_ptr<Descriptors> descriptors = takeTicket(ticket);
    m_logContext.debug("onGetDecisionPointInfo: numElmn: %zu", infos.size());
    // Another listener's request, or one for a road book thrown away since.
    if (!descriptors) {
        m_logContext.debug("onGetDecisionPointInfo: no ticket data");
        return;
    }
    const auto snapshot = m_elements.snapshot();
    if (snapshot.elements->empty()) {
        m_logContext.debug("ignoring result because elementInformationList is empty");
        return;
    }
    const std::size_t n = std::min(descriptors->size(), infos.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t key = (*descriptors)[i].key;
        ElementState* const answered = answeredElement(key, *snapshot.elements,
                                                         "onGetDecisionPointInfo: index out of range");
        if (answered == nullptr) break;
        ElementState& target = *answered;
        target.lanes = infos[i].lanes;
        target.intersectionName = infos[i].intersectionName;
        // buildOutputLists converts the lanes of a highway entry only when this flag is set, so an
        // element still without its answer gets no lane guidance.
        target.decisionPoint = true;
        // transformElementInformationListIntoOutputList leaves its lists as they are when neither
        // the elements nor the position are marked as changed, so new details have to set the mark
        // to be built in.
        m_elements.markChanged();
        m_logContext.debug("onGetDecisionPointInfo[%d]: (intersectionName=%s, numLaneInfo=%zu)", key,
                           target.intersectionName.c_str(), target.lanes.size());
    }
    checkElementStatus();
}

// The first step of the answer handlers for one element: it finds the state and counts one answer
// off the pending requests. The key must be in m_states and in the caller's snapshot, as these are
// separate containers; otherwise the caller's text is logged and null returned. The pointer leads
// into m_states, so what the caller writes through it is kept.
BLRouteListHandler::ElementState* BLRouteListHandler::answeredElement(std::int32_t key,
                                                                     const RouteListElementMap& elements,
                                                                     const char* outOfRange) {
    const auto state = m_states.find(key);
    if (state == m_states.end() || elements.count(key) == 0) {
        m_logContext.error("%s", outOfRange);
        return nullptr;
    }
    ElementState& target = state->second;
    // An answer counts as soon as its element is found, whatever it contains. The check keeps the
    // count from dropping below zero when it already stands at 0.
    if (target.pending > 0) --target.pending;
    return &target;
}

// Common end of the error and not-processed callbacks. A ticket without descriptors is not this
// handler's request and is ignored without a log line. For its own, no answer will come to count
// the elements down one by one, so the request counts are cleared first and the status checked
// after; in the other order the check would still see the old counts.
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

// Notes one element's maneuver for both requests, the maneuver itself and its meta info, without
// sending anything; sendManeuverRequests does that once for the whole collector. An element
// without a maneuver index is left alone.
void BLRouteListHandler::collectManeuver(std::int32_t key, ElementState& state, Collector& collector) {
    // Both answers are needed: without either service neither request goes out.
    if (m_guidance == nullptr || m_guidanceExported == nullptr || !state.maneuverIndex) return;
    const std::int32_t index = *state.maneuverIndex;
    collector.maneuverIndices.push_back(*state.maneuverIndex);
    collector.maneuvers.push_back({key, 0, MANEUVER, index});
    collector.metaInfos.push_back({key, 0, MANEUVER, index});
    // One for each of the two answers: onGetManeuversList and onGetManeuverMetaInfoListExported
    // each take one off through answeredElement, so the count goes from 2 to 1 to 0 in whichever
    // order they arrive.
    state.pending += 2;
}

// Sends what collectManeuver gathered. Both test the same two services, so a pending count raised
// there has its requests sent here.
void BLRouteListHandler::sendManeuverRequests(Collector& collector) {
    if (collector.maneuverIndices.empty() || m_guidance == nullptr || m_guidanceExported == nullptr) return;
    m_logContext.debug("send GetManeuverMetaInfoListExported with %zu Elements", collector.maneuverIndices.size());
    // The engine answers from the first index on; each answer finds its item by its index.
    const auto bounds = std::minmax_element(collector.maneuverIndices.begin(), collector.maneuverIndices.end());
    // minmax_element gives iterators that may be read only for a non-empty list, which the return
    // at the top makes sure of.
    const std::uint16_t first = *bounds.first;
    // The request covers one unbroken range, gaps included: indices 7, 4 and 9 give first 4 and
    // count 9 - 4 + 1 = 6, so maneuvers 4 to 9 are asked for although only three are used.
    const auto count = static_cast<std::uint16_t>(*bounds.second - first + 1);
    m_guidance->getManeuversList(count, first, newTicket(std::move(collector.maneuvers)));
    // This request names the wanted indices themselves instead of a range, and its answer is a map
    // keyed by index.
    m_guidanceExported->getManeuverMetaInfoListExported(m_subscribedRouteHandle, collector.maneuverIndices,
                                                        newTicket(std::move(collector.metaInfos)));
    // The emptied list makes another call with the same collector return at once; its descriptors
    // have already been moved into the tickets.
    collector.maneuverIndices.clear();
}

// The answer is a plain list without indices, so each element's place in it is worked out from the
// descriptors. The second parameter is not used for this.
void BLRouteListHandler::onGetManeuversList(Ticket ticket, std::uint16_t,
                                            const std::vector<pellium::guidance::Maneuver>& maneuvers) {
    std::unique_ptr<Descriptors> descriptors = takeTicket(ticket);
    m_logContext.debug("onGetManeuversList: numElmn: %zu", maneuvers.size());
    // Another listener's request, or one for a road book thrown away since.
    if (!descriptors) {
        m_logContext.debug("onGetManeuversList: no ticket data");
        return;
    }
    // Finds the lowest index again, the one sendManeuverRequests asked from; -1 means none seen
    // yet. With indices 7, 4 and 9 it is 4, so the maneuver with index 7 stands at place 3 of the
    // answer.
    std::int32_t first = -1;
    for (const Descriptor& d : *descriptors) {
        if (first < 0 || d.index < first) first = d.index;
    }
    const auto snapshot = m_elements.snapshot();
    if (snapshot.elements->empty()) {
        m_logContext.debug("onGetManeuversList, ignoring result because elementInformationList is empty");
        return;
    }
    for (const Descriptor& d : *descriptors) {
        // Comes before the length check below so that the request is counted off even when the
        // answer holds no maneuver for this element.
        ElementState* const answered = answeredElement(d.key, *snapshot.elements, "onGetManeuversList: index out of range");
        if (answered == nullptr) continue;
        ElementState& target = *answered;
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
        // The name worked out earlier may rest on the old maneuver, so it is dropped and has to be
        // found again.
        target.name.reset();
        m_elements.markChanged();
        // Reads the stored maneuver, as the local one has been moved from.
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

// There is no early return for an empty element list here: answeredElement then rejects each
// descriptor with an error line, and the status is still checked at the end.
void BLRouteListHandler::onGetManeuverMetaInfoListExported(
    Ticket ticket, const std::map<std::uint16_t, pellium::guidance::ManeuverMetaInfo>& metaInfos) {
    std::unique_ptr<Descriptors> descriptors = takeTicket(ticket);
    m_logContext.debug("onGetManeuverMetaInfoListExported: numElmn: %zu", metaInfos.size());
    if (!descriptors) {
        m_logContext.debug("onGetManeuverMetaInfoListExported: no ticket data");
        return;
    }
    const auto snapshot = m_elements.snapshot();
    for (const Descriptor& d : *descriptors) {
        ElementState* const answered = answeredElement(d.key, *snapshot.elements,
                                                         "onGetManeuverMetaInfoListExported: index out of range");
        if (answered == nullptr) continue;
        ElementState& target = *answered;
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

// Positions are matched to descriptors by their place, as decision points are. Only those of the
// subscribed route are stored.
void BLRouteListHandler::onGetGeoPosition(Ticket ticket, std::uint8_t route, RouteUid uid,
                                          const std::vector<roadbook::GeoPosition>& positions) {
    std::unique_ptr<Descriptors> descriptors = takeTicket(ticket);
    m_logContext.debug("onGetGeoPosition: %s GeoPositionList: %zu", routeText(route, uid).c_str(), positions.size());
    // The handler asks no positions: these are another listener's.
    if (!descriptors) {
        m_logContext.debug("onGetGeoPosition: no ticket data");
        return;
    }
    const auto snapshot = m_elements.snapshot();
    if (snapshot.elements->empty()) {
        m_logContext.debug("ignoring result because elementInformationList is empty");
        return;
    }
    if (positions.empty()) {
        m_logContext.error("GeoPositionList empty!");
        return;
    }
    if (isSubscribedRoute(route, uid)) {
        const std::size_t n = std::min(descriptors->size(), positions.size());
        for (std::size_t i = 0; i < n; ++i) {
            const std::int32_t key = (*descriptors)[i].key;
            ElementState* const answered = answeredElement(key, *snapshot.elements, "onGetGeoPosition: index out of range");
            if (answered == nullptr) break;
            answered->coordinate = std::make_pair(positions[i].latitude, positions[i].longitude);
            m_elements.markChanged();
            // Where a waypoint lies is the user's place: not written.
            if (snapshot.elements->at(key).holds(WAYPOINT)) {
                m_logContext.debug("GeoPosition[%d]: (<waypoint>)", key);
            } else {
                m_logContext.debug("GeoPosition[%d]: (%f, %f)", key, positions[i].latitude, positions[i].longitude);
            }
        }
    } else {
        m_logContext.debug("onGetGeoPosition: Not our routeHandle! (%s)", routeText(route, uid).c_str());
    }
    checkElementStatus();
}

void BLRouteListHandler::onGetGeoPositionError(Ticket ticket) { failDetailRequest(ticket, "onGetGeoPositionError!"); }

void BLRouteListHandler::onGetGeoPositionNotProcessed(Ticket ticket) {
    failDetailRequest(ticket, "onGetGeoPositionNotProcessed!");
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
