// The first motorway entry and the last exit on the route, found by one scan of the road
// book once it is subscribed, and the waypoints they lie before.

#include "guidance/BLRouteListHandler.h"
#include "RouteListHandlerTypes.h"

#include <algorithm>

namespace bl {
namespace mgr {
namespace guidance {

using namespace routelisthandler;

// Takes the result of the scan that m_scanTicket stands for. The forward search supplies the first
// entry. The backward search supplies the last exit, because the first hit when looking back from
// the end is the last one on the route.
void BLRouteListHandler::onSearchFirstLocationOfTypes(Ticket ticket, std::uint8_t route,
                                                      std::int32_t routePathRole,
                                                      std::int32_t forwardType,
                                                      std::int32_t backwardType,
                                                      const std::vector<LocationOfType>& forward,
                                                      const std::vector<LocationOfType>& backward) {
    // Another listener's search, or one for a road book given up since.
    if (ticket == nullptr || ticket != m_scanTicket) return;
    // Cleared before the clients are told, so a second answer or a late error for the same scan is
    // ignored and they are notified once.
    m_scanTicket = nullptr;
    m_logContext.debug("onSearchFirstLocationOfTypes! RouteHandle: %s RoutePathRole: %d forwardsType: %d "
                       "backwardsType: %d",
                       routeText(route).c_str(), routePathRole, forwardType, backwardType);
    // With both results empty the stored ids are left untouched. If only one is empty, the id for
    // that direction is overwritten with an empty one, which the getters read as not found.
    if (forward.empty() && backward.empty()) {
        m_logContext.debug("No valid data, just drop it! ");
    } else {
        // Picks the first location of the wanted type in the order delivered, and skips other
        // types in the same result. No match gives an empty id.
        auto firstOf = [](const std::vector<LocationOfType>& found, std::int32_t type) {
            const auto it = std::find_if(found.begin(), found.end(),
                                         [type](const LocationOfType& l) { return l.m_ElementType == type; });
            return it != found.end() ? it->locationId : std::vector<std::uint8_t>();
        };
        if (forwardType == MOTORWAY_ENTRY) {
            m_firstEntryLocationId = firstOf(forward, MOTORWAY_ENTRY);
            if (!m_firstEntryLocationId.empty()) {
                m_logContext.debug("First Entry found! locationId size =%zu", m_firstEntryLocationId.size());
            }
        }
        if (backwardType == MOTORWAY_EXIT) {
            m_lastExitLocationId = firstOf(backward, MOTORWAY_EXIT);
            if (!m_lastExitLocationId.empty()) {
                m_logContext.debug("Last Exit found! locationId size =%zu", m_lastExitLocationId.size());
            }
        }
    }
    // Also without results: the clients waiting for the scan learn there is nothing to find.
    notifyRouteScanFinished();
}

// A failed scan is finished too: the ticket is released and clients are notified just as after a
// result, so they do not wait on. The stored ids are not changed.
void BLRouteListHandler::onSearchFirstLocationOfTypesError(Ticket ticket) {
    if (ticket == nullptr || ticket != m_scanTicket) return;
    m_scanTicket = nullptr;
    m_logContext.error("onSearchFirstLocationOfTypesError!");
    notifyRouteScanFinished();
}

void BLRouteListHandler::onSearchFirstLocationOfTypesNotProcessed(Ticket ticket) {
    if (ticket == nullptr || ticket != m_scanTicket) return;
    m_scanTicket = nullptr;
    m_logContext.error("onSearchFirstLocationOfTypesNotProcessed!");
    notifyRouteScanFinished();
}

void BLRouteListHandler::notifyRouteScanFinished() {
    m_logContext.debug("notifyRouteListClientsForScanFinished");
    // A client must not deregister from inside this callback, because the loop is standing on its
    // entry.
    for (IRouteListClient* client : m_routeListClients) client->notifyRouteScanFinished();
}

bool BLRouteListHandler::getFirstHighwayEntryOnRoute(std::vector<std::uint8_t>& locationId,
                                                     std::uint32_t& waypointIndex) const {
    // The first two texts are logged as they are, but the third is a format string: its %u and %d
    // must stay in step with the waypoint index and the element key passed to it.
    static const HighwayFacilityLines lines{"getFirstHighwayEntryOnRoute First Entry LocationId is empty!",
                                            "getFirstHighwayEntryOnRoute First Entry found",
                                            "getFirstHighwayEntryOnRoute found WAYPOINT index=%u at [%d]"};
    return waypointOfHighwayFacility(lines, m_firstEntryLocationId, false, locationId, waypointIndex);
}

bool BLRouteListHandler::getLastHighwayExitOnRoute(std::vector<std::uint8_t>& locationId,
                                                   std::uint32_t& waypointIndex) const {
    static const HighwayFacilityLines lines{"getLastHighwayExitOnRoute Last Exit LocationId is empty!",
                                            "getLastHighwayExitOnRoute Last Exit found",
                                            "getLastHighwayExitOnRoute found WAYPOINT index=%u at [%d]"};
    // True makes the search run from the end of the route, so the waypoint nearest the destination
    // is reported.
    return waypointOfHighwayFacility(lines, m_lastExitLocationId, true, locationId, waypointIndex);
}

// Returns true only if the scan found the facility and a collected element holds a waypoint.
// Callers must check the result before using the outputs: without a facility locationId is not
// written, and without a waypoint it is already filled in while waypointIndex is 0, which alone
// does not show the failure.
bool BLRouteListHandler::waypointOfHighwayFacility(const HighwayFacilityLines& lines,
                                                   const std::vector<std::uint8_t>& found, bool last,
                                                   std::vector<std::uint8_t>& locationId,
                                                   std::uint32_t& waypointIndex) const {
    waypointIndex = 0;
    if (found.empty()) {
        m_logContext.warn("%s", lines.empty);
        return false;
    }
    locationId = found;
    m_logContext.debug("%s", lines.found);
    // Elements are kept from the start of the route (largest key) to its end.
    const auto snapshot = m_elements.snapshot();
    // Writes waypointIndex only on a hit, so elements without a waypoint leave the 0 set at the
    // top.
    auto waypointAt = [&](const RouteListElement& element) {
        const RouteListItem* waypoint = itemOfType(element, WAYPOINT);
        if (waypoint == nullptr) return false;
        waypointIndex = numberOf(*waypoint);
        m_logContext.debug(lines.waypoint, waypointIndex, element.key);
        return true;
    };
    // With elements at keys 9, 5 and 2, and waypoints at 5 and 2, the forward walk passes 9 and
    // stops at 5; the backward walk stops at 2 straight away.
    if (last) {
        for (auto it = snapshot.elements->rbegin(); it != snapshot.elements->rend(); ++it) {
            if (waypointAt(it->second)) return true;
        }
    } else {
        for (const auto& entry : *snapshot.elements) {
            if (waypointAt(entry.second)) return true;
        }
    }
    return false;
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
