// The guided route's road names, road numbers and decision points: which road the vehicle is
// on (its name resolved by the engine for the clients), and the decision point ahead, whose
// intersection name goes to the clients and whose lanes are LaneInfos shortly before it.

#include "guidance/BLGuidanceController.h"
#include "guidance/BLGuidanceVocabulary.h"
#include "common/LocationRequestIds.h"

#include <algorithm>
#include <iterator>
#include <variant>

namespace bl {
namespace mgr {
namespace guidance {

namespace {

namespace pellium = ::qz::sdk::com::quellor::pellium;

// The decision lane shows from this far before the decision point (centimetres).
constexpr std::int64_t DECISION_LANE_AHEAD_CM = 20000;
constexpr std::int32_t DECISION_LANE_SHOWN = 3;
// Address attributes of a resolved road.
constexpr std::uint32_t ATTRIBUTE_ROAD_NAME = 170;
constexpr std::uint32_t ATTRIBUTE_ROAD_NUMBER = 327;
// Our name requests among the location service's answers to others.
constexpr std::uint32_t RESOLVE_REQUEST_BASE = common::ROAD_NAME_LOCATION_REQUEST_BASE;
// Our decision-point requests among the guidance service's answers to others (the route list
// asks for its toll booths' too, with small numbers; the road-book handlers with addresses):
// numbers in the top byte no address and no small counter reaches.
constexpr std::uintptr_t DECISION_POINT_TICKET_BASE = std::uintptr_t{0x7D} << (8 * (sizeof(std::uintptr_t) - 1));
constexpr std::uintptr_t DECISION_POINT_TICKET_MASK = (std::uintptr_t{1} << (8 * (sizeof(std::uintptr_t) - 1))) - 1;

}  // namespace

void BLGuidanceController::collectRoadBookItems(const RoadBookProgress& set) {
    std::vector<RoadBookItem>* list = nullptr;
    switch (set.m_ElementType) {
        case pellium::roadbook::ELEMENT_ROAD_NAME: list = &m_roadNameList; break;
        case pellium::roadbook::ELEMENT_ROAD_NUMBER: list = &m_roadNumberList; break;
        case pellium::roadbook::ELEMENT_DECISION_POINT: list = &m_decisionPointList; break;
        default: return;
    }
    list->insert(list->end(), set.m_UpdateInformation.begin(), set.m_UpdateInformation.end());
}

void BLGuidanceController::forgetRoadBookElements() {
    m_decisionPointList.clear();
    m_roadNameList.clear();
    m_roadNumberList.clear();
    m_decisionPointInfoList.clear();
    m_firstDecision = false;
    // An answer still on its way would fill the list again and name a forgotten intersection.
    m_decisionPointTicket = nullptr;
    // A decision lane never outlives its route.
    if (m_decisionLaneState == DECISION_LANE_SHOWN) notifyLaneInfos(LaneInfos());
    m_decisionLaneState = 0;
    // Nor does the road the vehicle was on, nor a name still being resolved for it.
    for (const auto& current : m_currentRoadbookItems) notifyRoadText(current.first, "");
    m_currentRoadbookItems.clear();
    m_resolveRequests.clear();
}

void BLGuidanceController::notifyRoadText(std::int32_t type, const std::string& text) {
    for (IGuidanceCtrlClient* client : m_guidanceCtrlClients) {
        if (type == pellium::roadbook::ELEMENT_ROAD_NAME) client->currentRoadNameChanged(text);
        if (type == pellium::roadbook::ELEMENT_ROAD_NUMBER) client->currentRoadNumberChanged(text);
    }
}

void BLGuidanceController::updateCurrentRoadbookItem(std::uint32_t distanceCm, std::int32_t type,
                                                     std::vector<RoadBookItem>& items) {
    // Items ending further from the destination than the vehicle lie behind it.
    items.erase(std::remove_if(items.begin(), items.end(),
                               [distanceCm](const RoadBookItem& item) {
                                   return item.EndOfEvent > distanceCm;
                               }),
                items.end());
    const auto covers = [distanceCm](const RoadBookItem& item) {
        return item.EndOfEvent <= distanceCm && distanceCm < item.StartOfEvent;
    };
    const auto current = m_currentRoadbookItems.find(type);
    if (current != m_currentRoadbookItems.end() && covers(current->second)) return;
    const auto next = std::find_if(items.begin(), items.end(), covers);
    if (next != items.end()) {
        m_currentRoadbookItems[type] = *next;
        resolveLocationName(type, next->locationId);
        return;
    }
    if (current == m_currentRoadbookItems.end()) return;
    m_currentRoadbookItems.erase(current);
    // A name still being resolved for the road just left would bring it back.
    for (auto request = m_resolveRequests.begin(); request != m_resolveRequests.end();) {
        request = request->second == type ? m_resolveRequests.erase(request) : std::next(request);
    }
    notifyRoadText(type, "");
}

void BLGuidanceController::resolveLocationName(std::int32_t type,
                                               const std::vector<std::uint8_t>& locationId) {
    if (m_location == nullptr) return;
    const std::uint32_t requestId = RESOLVE_REQUEST_BASE | (++m_lastResolveRequest & 0xFFFFFFu);
    m_resolveRequests[requestId] = type;
    m_location->resolveLocationId(locationId, requestId);
}

void BLGuidanceController::onResolveLocationId(std::uint32_t requestId, std::int32_t kind,
                                               const pellium::location::ResolvedLocation& answer) {
    const auto request = m_resolveRequests.find(requestId);
    if (request == m_resolveRequests.end()) return;
    const std::int32_t type = request->second;
    m_resolveRequests.erase(request);
    const auto* address = std::get_if<pellium::location::AddressDetails>(&answer);
    if (kind != 1 || address == nullptr) {
        m_logContext.debug("onResolveLocationId, invalid locationType: %d", kind);
        return;
    }
    std::string roadName;
    std::string roadNumber;
    for (const pellium::location::AddressAttribute& attribute : address->attributes) {
        const auto* text = std::get_if<std::string>(&attribute.value);
        if (text == nullptr) continue;
        if (attribute.code == ATTRIBUTE_ROAD_NAME) roadName = *text;
        if (attribute.code == ATTRIBUTE_ROAD_NUMBER) roadNumber = *text;
    }
    notifyRoadText(type, type == pellium::roadbook::ELEMENT_ROAD_NAME ? roadName : roadNumber);
}

void BLGuidanceController::onResolveLocationIdError(std::uint32_t requestId) {
    if (m_resolveRequests.erase(requestId) == 0) return;
    m_logContext.error("onResolveLocationIdError!");
}

void BLGuidanceController::onResolveLocationIdNotProcessed(std::uint32_t requestId) {
    if (m_resolveRequests.erase(requestId) == 0) return;
    m_logContext.error("onResolveLocationIdNotProcessed!");
}

void BLGuidanceController::updateDecisionPoints(std::uint32_t distanceCm) {
    // Passed: further from the destination than the vehicle.
    bool removed = false;
    std::uint32_t lastRemovedId = 0;
    for (auto item = m_decisionPointList.begin(); item != m_decisionPointList.end();) {
        if (item->StartOfEvent > distanceCm) {
            removed = true;
            lastRemovedId = item->elementId;
            m_firstDecision = false;
            // What was asked for the decision point behind is no longer wanted.
            m_decisionPointTicket = nullptr;
            item = m_decisionPointList.erase(item);
        } else {
            ++item;
        }
    }
    if (removed && lastRemovedId != 0)
        m_logContext.debug("Remove passed decision point, ElementId:%u", lastRemovedId);
    if (m_decisionLaneState == 0 && !m_decisionPointList.empty() && !m_decisionPointInfoList.empty()) {
        const std::int64_t point = m_decisionPointList.front().StartOfEvent;
        const std::int64_t vehicle = distanceCm;
        if (point < vehicle && vehicle - point <= DECISION_LANE_AHEAD_CM) {
            m_logContext.debug("notifyLaneInfos for showing decision lane");
            LaneInfos lanes;
            convertLanes(m_logContext, false, m_decisionPointInfoList.front().lanes, lanes.LaneInfos, false);
            notifyLaneInfos(lanes);
            m_decisionLaneState = DECISION_LANE_SHOWN;
        }
    }
    if (removed && m_decisionLaneState == DECISION_LANE_SHOWN) {
        notifyLaneInfos(LaneInfos());
        m_decisionPointInfoList.clear();
        m_decisionLaneState = 0;
    }
    if (!m_firstDecision && !m_decisionPointList.empty()) {
        m_currentRoadbookItems[pellium::roadbook::ELEMENT_DECISION_POINT] = m_decisionPointList.front();
        requestDecisionPointInfo(m_decisionPointList.front().locationId);
        // Asked once per decision point, answered or not.
        m_firstDecision = true;
    }
}

void BLGuidanceController::requestDecisionPointInfo(const std::vector<std::uint8_t>& locationId) {
    if (m_guidanceControl == nullptr) return;
    // Only the newest request's answer is taken.
    m_decisionPointTicket = reinterpret_cast<Ticket>(
        DECISION_POINT_TICKET_BASE | (++m_lastDecisionPointRequest & DECISION_POINT_TICKET_MASK));
    m_guidanceControl->getDecisionPointInfo({locationId}, m_decisionPointTicket);
}

bool BLGuidanceController::ownDecisionPointTicket(Ticket ticket) {
    return (reinterpret_cast<std::uintptr_t>(ticket) & ~DECISION_POINT_TICKET_MASK) == DECISION_POINT_TICKET_BASE;
}

void BLGuidanceController::onGetDecisionPointInfo(
    Ticket ticket, const std::vector<pellium::guidance::DecisionPointInfo>& infos) {
    if (ticket == nullptr || ticket != m_decisionPointTicket) return;
    m_decisionPointTicket = nullptr;
    if (infos.empty()) return;
    m_decisionPointInfoList = infos;
    const pellium::guidance::DecisionPointInfo& first = infos.front();
    m_logContext.debug("onGetDecisionPointInfo, intersection name:%s, numLaneInfo: %zu",
                       first.intersectionName.c_str(), first.lanes.size());
    for (IGuidanceCtrlClient* client : m_guidanceCtrlClients)
        client->currentIntersectionChanged(first.intersectionName);
}

void BLGuidanceController::onGetDecisionPointInfoError(Ticket ticket) {
    if (!ownDecisionPointTicket(ticket)) return;
    if (ticket == m_decisionPointTicket) m_decisionPointTicket = nullptr;
    m_logContext.debug("onGetDecisionPointInfoError");
}

void BLGuidanceController::notifyLaneInfos(const LaneInfos& lanes) { setAttributeLaneInfos({lanes}); }

void BLGuidanceController::refreshLocationNames() {
    for (const auto& current : m_currentRoadbookItems) {
        const RoadBookItem& item = current.second;
        if (item.locationId.empty()) continue;
        if (current.first == pellium::roadbook::ELEMENT_DECISION_POINT) {
            m_logContext.debug(" DecisionPoint elementId:%u, StartOfEvent:%u, EndOfEvent:%u, "
                               "countOfLocationId:%zu",
                               item.elementId, item.StartOfEvent, item.EndOfEvent, item.locationId.size());
            requestDecisionPointInfo(item.locationId);
        } else if (current.first == pellium::roadbook::ELEMENT_ROAD_NAME ||
                   current.first == pellium::roadbook::ELEMENT_ROAD_NUMBER) {
            m_logContext.debug("%s elementId:%u, StartOfEvent:%u, EndOfEvent:%u, countOfLocationId:%zu",
                               elementTypeToString(current.first), item.elementId, item.StartOfEvent,
                               item.EndOfEvent, item.locationId.size());
            resolveLocationName(current.first, item.locationId);
        }
    }
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
