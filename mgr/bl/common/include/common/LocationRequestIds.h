#pragma once

// Every location listener hears every ResolveLocationId answer, so each requester keeps its
// request ids in a range of its own: the top byte names the requester.

#include <cstdint>

namespace bl {
namespace mgr {
namespace common {

constexpr std::uint32_t MOVEIC_LOCATION_REQUEST_BASE = 0x79000000u;
constexpr std::uint32_t ROAD_NAME_LOCATION_REQUEST_BASE = 0x7A000000u;
constexpr std::uint32_t MANEUVER_LOCATION_REQUEST_BASE = 0x7B000000u;
constexpr std::uint32_t ROUTE_LIST_LOCATION_REQUEST_BASE = 0x7C000000u;

// Ids of the requesters above; the map's picking ids, counted in the upper half, step over them.
constexpr bool isReservedLocationRequestId(std::uint32_t requestId) {
    return requestId >= MOVEIC_LOCATION_REQUEST_BASE && requestId < ROUTE_LIST_LOCATION_REQUEST_BASE + 0x01000000u;
}

}  // namespace common
}  // namespace mgr
}  // namespace bl
