#pragma once
// What a route list element shows besides its name: its turn icon from the maneuver the engine
// reported for it, the fee due at its toll booth and how congested the road is where it starts.
// Pure functions over what the route list handler stored; they log on the element information's
// own context (routeListElementLog).

#include "guidance/BLRouteListElements.h"
#include "guidance/IRouteListClient.h"
#include "idl/mgr/navigation/RouteInfos.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace common {
class BLLogContext;
}
namespace guidance {

// The engine's maneuver record as the route list keeps it.
struct RouteListManeuver {
    struct Detail {
        std::int32_t maneuverType = 0;
        std::int32_t direction = 0;
    };
    std::string roadName;
    std::string roadNumber;
    // The maneuver's second direction value (engine direction code).
    std::int32_t secondDirection = 0;
    std::vector<Detail> details;
};

// The engine's meta information of a maneuver, the parts the route list reads.
struct RouteListManeuverMetaInfo {
    std::int32_t maneuverType = 0;
    std::string intersectionName;
    double latitude = 0;
    double longitude = 0;
};

struct RouteListTollFee {
    float amount = 0;
    std::string currency;
};

// One stretch of traffic flow: from `start` down to `end` (cm to the end of the route) at a
// level of service (1 free flow ... 5 standstill, anything else unknown).
struct RouteListTrafficSection {
    std::int32_t start = 0;
    std::int32_t end = 0;
    std::int32_t levelOfService = 0;
};

// The log context of the element information, "bl::mgr::guidance::RouteListElementInformation",
// shared by these functions and the name rules.
const common::BLLogContext& routeListElementLog();

// Where the element starts: the start of its first item (0 without items).
std::int32_t getStartPosition(const RouteListElement& element);
// The length (cm) of the element's leading item: the first of waypoint, ferry, motorway entry,
// exit and junction, parking area, toll booth, road name and maneuver that it holds and the
// filter admits (an empty filter admits every type); else its first item (0 without items).
std::int32_t getElementLength(const RouteListElement& element, const std::vector<std::int32_t>& filter);
// The element's route-list type (RouteInfos::RouteListElementType): a waypoint, whatever the
// filter, is the destination at position 0 and a waypoint elsewhere; otherwise the first of toll
// booth, motorway entry, exit and junction, service area, parking area, ferry and road name that
// it holds and the filter admits (an empty filter admits every type); INVALID (0) for none.
std::int32_t getElementType(const RouteListElement& element, const std::vector<std::int32_t>& filter);
// The element's highway-list types (RouteInfos::RouteListElementType), cached in `cache`:
// [WAYPOINT...] a waypoint is [0]; otherwise, for each type it holds and the filter admits, a
// toll booth 4, an entry 8 (an entry-only interchange) or 7, an exit 9 or 7, a junction 6, a
// service area 1, a parking area 2, a maneuver 3. With `single` the one value 4 for an entry,
// else 5 for an exit, else 0.
struct RouteListElementTypeCache {
    std::vector<std::int32_t> list;
    std::optional<std::int32_t> single;
};
std::vector<std::int32_t> getElementTypeList(const RouteListElement& element, const std::vector<std::int32_t>& filter,
                                             bool single, RouteListElementTypeCache& cache);
// What the element is on the route: its toll booth, ferry, service or parking area, motorway
// facilities and waypoint (the final destination at position 0), and a motorway when one of its
// facilities lies where a motorway or toll-road section of `elements` runs.
::qz::iface::mgr::com::quellor::navigation::RouteInfos::RouteInfoProperties getRouteInfoProperties(
    const RouteListElement& element, std::int32_t position, const RouteListElementMap& elements);
// The last location identifier of its items; false when none has one.
bool getLocationId(const RouteListElement& element, std::vector<std::uint8_t>& locationId);
// The stretch of item `index`; false (section untouched) when the element has no such item.
bool getRouteSection(const RouteListElement& element, std::uint32_t index, RouteSection& section);
// The turn-list icon (RouteInfosExtensionTypes::TurnIconType) of the maneuver's first detail;
// INVALID (26) without a maneuver or without details.
std::int32_t getTurnListIconType(const std::optional<RouteListManeuver>& maneuver, std::int32_t startPosition);
// "<amount> <currency>" rounded to whole units; "0" without a fee or for a fee of (nearly) 0.
std::string getTollFeeText(const std::optional<RouteListTollFee>& fee, std::int32_t startPosition);
// 20, 40, ... 100 for levels of service 1 to 5 of the first section holding the start
// position; 0 where no section holds it or its level is unknown.
std::int32_t getCongestionDegree(const std::vector<RouteListTrafficSection>& sections, std::int32_t startPosition);

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
