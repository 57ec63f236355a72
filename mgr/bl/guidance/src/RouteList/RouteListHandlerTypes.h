#pragma once

// The types the route list handler's sources share: the road book's element types the handler
// reads and subscribes, the engine's and the interfaces' namespaces, and look-ups of an
// element's items by type.

#include "guidance/BLRouteListHandler.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace guidance {
namespace routelisthandler {

using namespace routelisttype;
constexpr std::int32_t START_OF_ROUTE = 10;
// The calculation range of a type that has not reported yet.
constexpr std::uint32_t NONE = ~0u;

namespace pellium = ::qz::sdk::com::quellor::pellium;
namespace roadbook = pellium::roadbook;
namespace RouteInfos = ::qz::iface::mgr::com::quellor::navigation::RouteInfos;
namespace Extension = ::qz::iface::mgr::com::quellor::navigation::RouteInfosExtensionTypes;

// What the road book is subscribed for.
inline const std::vector<std::int32_t> REQUESTED_TYPES{WAYPOINT,       ROAD_NAME,      FERRY,
                                                       SERVICE_AREA,   PARKING_AREA,   MOTORWAY_ENTRY,
                                                       MOTORWAY_EXIT,  MOTORWAY_JUNCTION, 1006,
                                                       1103,           TOLL_BOOTH,     START_OF_ROUTE};

// What the route list (the turn list) shows.
inline const std::vector<std::int32_t> TURN_LIST_TYPES{ROAD_NAME,         MOTORWAY_ENTRY, MOTORWAY_EXIT,
                                                       MOTORWAY_JUNCTION, TOLL_BOOTH,     WAYPOINT,
                                                       FERRY};

// What the highway list shows.
inline const std::vector<std::int32_t> HIGHWAY_TYPES{MOTORWAY_ENTRY, MOTORWAY_EXIT, MOTORWAY_JUNCTION,
                                                     SERVICE_AREA,   PARKING_AREA,  TOLL_BOOTH};

// A route as the logs name it: its handle, and the calculation when the engine gave one.
inline std::string routeText(std::uint8_t route) {
    return "{rid=" + std::to_string(static_cast<unsigned>(route)) + "}";
}
inline std::string routeText(std::uint8_t route, const roadbook::RouteUid& uid) {
    return "{rid=" + std::to_string(static_cast<unsigned>(route)) + ", uid=" + std::to_string(uid.m_Uid) +
           ", wm=" + std::to_string(uid.m_Watermark) + "}";
}

inline std::uint64_t numberOf(const RouteListItem& item) { return item.waypointIndex.value_or(0); }

inline const RouteListItem* itemOfType(const RouteListElement& element, std::int32_t type) {
    for (const auto& entry : element.items) {
        if (entry.first == type) return &entry.second;
    }
    return nullptr;
}

}  // namespace routelisthandler
}  // namespace guidance
}  // namespace mgr
}  // namespace bl
