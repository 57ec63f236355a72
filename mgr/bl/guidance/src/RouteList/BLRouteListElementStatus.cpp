// When elements are ready to be shown: every answer in beyond the calculation range the road
// book has reached, for the route list and the highway list apart.

#include "guidance/BLRouteListHandler.h"
#include "RouteListHandlerTypes.h"

#include <algorithm>

namespace bl {
namespace mgr {
namespace guidance {

using namespace routelisthandler;

// Queues a new range for each list once all its types have reported. Positions count down towards
// the destination, so the largest value belongs to the type that has come least far. With types at
// 5000 and 3000, only the stretch down to 5000 is complete, and 5000 is queued.
void BLRouteListHandler::updateElementStatus() {
    // References to the handler's own fields, so that one loop serves both lists and its writes
    // reach the members.
    struct Status {
        const std::map<std::int32_t, std::uint32_t>& ranges;
        std::uint32_t& last;
        std::vector<std::uint32_t>& pending;
        const char* line;
    };
    for (const Status& status :
         {Status{m_rangeWithRouteList, m_lastRangeWithRouteList, m_pendingRangesWithRouteList,
                 "updateElementStatus CalculateRangeWithRouteList:%u"},
          Status{m_rangeWithoutRouteList, m_lastRangeWithoutRouteList, m_pendingRangesWithoutRouteList,
                 "updateElementStatus CalculateRangeWithOutRouteList:%u"}}) {
        if (status.ranges.empty()) continue;
        std::uint32_t largest = 0;
        // NONE is the largest possible value, so a single type without a report keeps the maximum
        // at NONE.
        for (const auto& entry : status.ranges) largest = std::max(largest, entry.second);
        // All-ones: some type has not reported yet.
        if (largest != NONE && largest != status.last) {
            m_logContext.debug(status.line, largest);
            status.last = largest;
            status.pending.push_back(largest);
        }
    }
}

// Beyond means an end position at or above the range, the part of the road book already read.
// Quarters count as well, because elements take names from them. A key without an entry has
// nothing pending.
bool BLRouteListHandler::allRequestsDoneBeyond(std::uint32_t range) const {
    const auto snapshot = m_elements.snapshot();
    for (const auto& entry : *snapshot.quarters) {
        if (entry.second.items.empty() || entry.second.items.front().second.endOfEvent < range) continue;
        const auto pending = m_quarterPending.find(entry.first);
        if (pending != m_quarterPending.end() && pending->second != 0) return false;
    }
    for (const auto& entry : *snapshot.elements) {
        if (entry.second.items.empty() || entry.second.items.front().second.endOfEvent < range) continue;
        const auto state = m_states.find(entry.first);
        if (state != m_states.end() && state->second.pending != 0) return false;
    }
    return true;
}

// Ranges are handled in the order they were queued. The first one with open requests stops its
// list, while the other list goes on by itself.
void BLRouteListHandler::checkElementStatus() {
    bool processed = false;
    for (const bool routeList : {false, true}) {
        std::vector<std::uint32_t>& pending =
            routeList ? m_pendingRangesWithRouteList : m_pendingRangesWithoutRouteList;
        while (!pending.empty() && allRequestsDoneBeyond(pending.front())) {
            const std::uint32_t range = pending.front();
            const auto snapshot = m_elements.snapshot();
            for (const auto& entry : *snapshot.elements) {
                // Stopping here relies on the elements coming in falling order of position.
                if (!entry.second.items.empty() && entry.second.items.front().second.endOfEvent < range) break;
                // Creates the state if the element has none yet.
                ElementState& state = m_states[entry.first];
                (routeList ? state.readyForRouteList : state.readyForHighwayList) = true;
            }
            m_logContext.debug(routeList ? "checkElementStatus CalculateRangeWithRouteList:%u"
                                         : "checkElementStatus CalculateRangeWithOutRouteList:%u",
                               range);
            pending.erase(pending.begin());
            processed = true;
        }
    }
    // One update at the end covers all the ranges handled above.
    if (processed) updateRouteInfo(true);
}

void BLRouteListHandler::clearElementStatus() {
    m_logContext.debug("clearElementStatus");
    // The entries stay and only their values go back to NONE, so each type must report again
    // before a new range is queued.
    for (auto& entry : m_rangeWithRouteList) entry.second = NONE;
    for (auto& entry : m_rangeWithoutRouteList) entry.second = NONE;
    // No queued range equals NONE, so the next complete one always counts as new.
    m_lastRangeWithRouteList = NONE;
    m_lastRangeWithoutRouteList = NONE;
    m_pendingRangesWithRouteList.clear();
    m_pendingRangesWithoutRouteList.clear();
}

void BLRouteListHandler::clearRequestCount() {
    m_logContext.debug("clearRequestCount");
    for (auto& entry : m_states) entry.second.pending = 0;
    m_quarterPending.clear();
}

// Drops everything derived from the current road book. The update comes last because it must work
// on the emptied data.
void BLRouteListHandler::resetElementData() {
    m_elements.reset();
    m_states.clear();
    m_quarterLocations.clear();
    m_quarterPending.clear();
    // The answers still coming belong to the road book thrown away.
    m_tickets.clear();
    m_resolveRequests.clear();
    m_openRequests = 0;
    m_currentDestinationIndex.reset();
    m_lengthToDest.reset();
    m_position.reset();
    m_positionChanged = true;
    m_window.resetOutput();
    m_routeListInfos = RouteListInfos();
    m_highwayListInfos = IRouteListClient::HighwayListInfos();
    m_firstHighwayDistance.reset();
    m_firstEntryLocationId.clear();
    m_lastExitLocationId.clear();
    clearElementStatus();
    updateRouteInfo(true);
}

// The flag for the highway list has no influence here.
std::vector<std::int32_t> BLRouteListHandler::readyKeys() const {
    std::vector<std::int32_t> keys;
    for (const auto& entry : m_states) {
        if (entry.second.readyForRouteList) keys.push_back(entry.first);
    }
    return keys;
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
