#pragma once
// The route list's elements, collected from the road book's items: which items are taken, the
// position key an item is stored under (several items at one position make one element) and
// the positions where road names must be split. A list is built from a snapshot, so a road
// book that changes meanwhile never mixes into it. Main manager's agent only.

#include "common/BLLogContext.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace bl {
namespace mgr {
namespace guidance {

// The road book's element types the route list reads.
namespace routelisttype {
constexpr std::int32_t WAYPOINT = 1;
constexpr std::int32_t MANEUVER = 2;
constexpr std::int32_t SERVICE_AREA = 1000;
constexpr std::int32_t PARKING_AREA = 1001;
constexpr std::int32_t MOTORWAY_ENTRY = 1003;
constexpr std::int32_t MOTORWAY_EXIT = 1004;
constexpr std::int32_t MOTORWAY_JUNCTION = 1005;
constexpr std::int32_t TOLL_BOOTH = 1100;
constexpr std::int32_t QUARTER = 1509;
constexpr std::int32_t ROAD_NAME = 1510;
constexpr std::int32_t FERRY = 2000;
}  // namespace routelisttype

struct RouteListItem {
    std::uint32_t elementId = 0;
    std::vector<std::uint8_t> locationId;
    std::optional<std::uint32_t> waypointIndex;  // waypoints
    std::optional<bool> isOnRoute;               // motorway entries, exits and junctions
    std::int32_t interchangeKind = 0;            // entries and exits: 1 an entry- or exit-only one
    std::optional<std::uint16_t> maneuverIndex;  // maneuvers
    std::uint32_t startOfEvent = 0;              // cm to the end of the route, the larger value
    std::uint32_t endOfEvent = 0;
};

struct RouteListElement {
    std::int32_t key = 0;
    std::vector<std::pair<std::int32_t, RouteListItem>> items;  // (element type, item)
    bool holds(std::int32_t type) const;
};

// Descending keys: route order from the car towards the destination.
typedef std::map<std::int32_t, RouteListElement, std::greater<std::int32_t>> RouteListElementMap;

class BLRouteListElements {
public:
    struct Snapshot {
        std::shared_ptr<const RouteListElementMap> elements;
        std::shared_ptr<const RouteListElementMap> sections;
        std::shared_ptr<const RouteListElementMap> quarters;
    };
    struct Taken {
        bool stored = false;  // false: ignored or skipped
        bool isNew = false;   // a new element of the list proper
        std::int32_t key = 0;
    };

    BLRouteListElements();

    Taken take(std::int32_t type, const RouteListItem& item);
    std::int32_t positionKey(const RouteListItem& item, std::int32_t type) const;
    // The waypoint index of the last waypoint item announced with calculation range 0.
    void setDestinationWaypointIndex(std::uint32_t index) { m_destinationWaypointIndex = index; }

    // A road name that runs past a marker position (an exit, waypoint, ferry end, toll booth
    // or junction) is cut there: the element keeps the part after the marker, a new element
    // just before the marker holds the part up to it. Markers no road name spans stay. When
    // an element stands at the new key already, the part is not stored, but that element is
    // still the one before the marker (its name and times are asked for the part).
    struct Split {
        std::int32_t keptKey = 0;
        std::int32_t newKey = 0;
        bool inserted = false;
        // The road's location, the part before the marker's name.
        std::vector<std::uint8_t> locationId;
    };
    std::vector<Split> splitRoadNames();

    Snapshot snapshot() const { return {m_elements, m_sections, m_quarters}; }
    const std::set<std::pair<std::int32_t, std::int32_t>>& markerPositions() const {
        return m_markers;
    }
    bool changed() const { return m_changed; }
    void clearChanged() { m_changed = false; }
    // Something the elements show (a name) changed besides their items.
    void markChanged() { m_changed = true; }
    // The three stores and the markers are emptied; snapshots already taken keep their data.
    void reset();

    static bool isSectionType(std::int32_t type);
    // A road name whose start and end (nearly) coincide: the engine's leftover, never taken.
    static bool isZeroLengthRoad(std::int32_t type, const RouteListItem& item);

private:
    // The store to write: a copy when a snapshot still shares it.
    RouteListElementMap& writable(std::shared_ptr<const RouteListElementMap>& store);

    std::shared_ptr<const RouteListElementMap> m_elements;
    std::shared_ptr<const RouteListElementMap> m_sections;
    std::shared_ptr<const RouteListElementMap> m_quarters;
    std::set<std::pair<std::int32_t, std::int32_t>> m_markers;
    std::optional<std::uint32_t> m_destinationWaypointIndex;
    bool m_changed = false;
    // Writes on the handler's context.
    common::BLLogContext m_logContext;
};

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
