// Road-book items into route-list elements.

#include "guidance/BLRouteListElements.h"

#include <algorithm>

namespace bl {
namespace mgr {
namespace guidance {

namespace {
using namespace routelisttype;
// Shorter road names are the engine's zero-length leftovers.
constexpr std::uint32_t MIN_ROAD_LENGTH_CM = 500;
}  // namespace

bool RouteListElement::holds(std::int32_t type) const {
    return std::any_of(items.begin(), items.end(),
                       [type](const auto& entry) { return entry.first == type; });
}

// The three maps exist from the start, so they can be read without a check for null.
BLRouteListElements::BLRouteListElements()
    : m_elements(std::make_shared<RouteListElementMap>()),
      m_sections(std::make_shared<RouteListElementMap>()),
      m_quarters(std::make_shared<RouteListElementMap>()),
      m_logContext("bl::mgr::guidance::BLRouteListHandler") {}

// take puts these types into m_sections, apart from the elements, and never reports them as new.
bool BLRouteListElements::isSectionType(std::int32_t type) {
    return type == 1511 || type == 3000 || type == 3001 || type == 1006 || type == 1103;
}

// The smaller position is taken from the larger, since an unsigned difference would wrap the other
// way round. From 10000 to 9600 is 400 and counts as zero length; exactly 500 doesn't.
bool BLRouteListElements::isZeroLengthRoad(std::int32_t type, const RouteListItem& item) {
    const std::uint32_t start = item.startOfEvent;
    const std::uint32_t end = item.endOfEvent;
    return type == ROAD_NAME && (start > end ? start - end : end - start) < MIN_ROAD_LENGTH_CM;
}

// Copies the map first if anyone else still holds it, so a snapshot handed out earlier never
// changes. Iterators and references taken before this call may belong to the old map and must not
// be used for writing.
RouteListElementMap& BLRouteListElements::writable(
    std::shared_ptr<const RouteListElementMap>& store) {
    if (store.use_count() > 1) {
        store = std::make_shared<RouteListElementMap>(*store);
    }
    // Only this object holds the store now, and it made it non-const.
    return const_cast<RouteListElementMap&>(*store);
}

// New maps instead of clearing the old ones, so that snapshots still held keep their content.
void BLRouteListElements::reset() {
    m_elements = std::make_shared<RouteListElementMap>();
    m_sections = std::make_shared<RouteListElementMap>();
    m_quarters = std::make_shared<RouteListElementMap>();
    m_markers.clear();
    m_changed = true;
}

// The key is the end position with a small shift that orders what lies at the same place. At 10000
// a road name or ferry gets 10005, other types 10000, and waypoints 0 and 1 get 9999 and 9998.
// Road name and ferry thus share one element.
std::int32_t BLRouteListElements::positionKey(const RouteListItem& item, std::int32_t type) const {
    const std::uint32_t end = item.endOfEvent;
    const std::uint32_t waypoint = item.waypointIndex.value_or(0);
    if (end != 0) {
        if (type == WAYPOINT) {
            // Waypoints sit just before anything else at their position.
            if (waypoint + 1 < end) return static_cast<std::int32_t>(end - (waypoint + 1));
            m_logContext.error("getPositionKey: wayPointIndex%uposKey:%d", waypoint,
                               static_cast<std::int32_t>(end));
            return static_cast<std::int32_t>(end);
        }
        if (type == ROAD_NAME || type == FERRY) {
            return static_cast<std::int32_t>(end + 5);
        }
        return static_cast<std::int32_t>(end);
    }
    // At the end of the route nothing can be subtracted, so the keys are moved up: 5 for road name
    // and ferry, 4 for other types, 3 for waypoint 0, 2 for waypoint 1, and 0 for the known
    // destination.
    if (type == WAYPOINT) {
        return m_destinationWaypointIndex && waypoint == *m_destinationWaypointIndex
                   ? 0
                   : 3 - static_cast<std::int32_t>(waypoint);
    }
    return type == ROAD_NAME || type == FERRY ? 5 : 4;
}

// Sorts an item into one of the three maps. The result tells the caller the key, whether the item
// was stored and whether it began a new element; an item turned away at the top returns with the
// defaults.
BLRouteListElements::Taken BLRouteListElements::take(std::int32_t type, const RouteListItem& item) {
    Taken taken;
    const std::uint32_t start = item.startOfEvent;
    const std::uint32_t end = item.endOfEvent;
    if (isZeroLengthRoad(type, item)) return taken;
    if ((type == MOTORWAY_ENTRY || type == MOTORWAY_EXIT) && item.isOnRoute != true) {
        return taken;
    }
    const auto s = static_cast<std::int32_t>(start);
    const auto e = static_cast<std::int32_t>(end);
    switch (type) {
        case MOTORWAY_EXIT:
        case TOLL_BOOTH:
        case MOTORWAY_JUNCTION:
            // Markers are the places where splitRoadNames cuts a road name in two.
            m_markers.insert({type, e});
            break;
        case WAYPOINT:
            // No road name can reach past position 0, so a marker there could never cut one.
            if (end != 0) {
                m_markers.insert({type, e});
            }
            break;
        case FERRY:
            m_markers.insert({type, s});
            m_markers.insert({type, e});
            break;
        default:
            break;
    }
    taken.key = positionKey(item, type);
    const bool proper = type != QUARTER && !isSectionType(type);
    std::shared_ptr<const RouteListElementMap>& store =
        type == QUARTER ? m_quarters : (proper ? m_elements : m_sections);
    const auto found = store->find(taken.key);
    // An element holds at most one item of a type, so a repeated one is dropped, though its key is
    // returned. Quarters and sections may collect several.
    if (found != store->end() && proper && found->second.holds(type)) {
        return taken;
    }
    RouteListElementMap& map = writable(store);
    // Looked up again, because writable may have replaced the map that found points into.
    RouteListElement& element = map[taken.key];
    if (element.items.empty()) {
        element.key = taken.key;
        taken.isNew = proper;
    }
    element.items.emplace_back(type, item);
    taken.stored = true;
    m_changed = true;
    return taken;
}

// Cuts road names at the markers. A road from 10000 to 4000 with a marker at 7000 keeps its
// element at key 4005 for 7000 to 4000, and a new element at 7005 takes 10000 to 7000.
std::vector<BLRouteListElements::Split> BLRouteListElements::splitRoadNames() {
    std::vector<Split> splits;
    for (auto marker = m_markers.begin(); marker != m_markers.end();) {
        const std::int64_t m = marker->second;
        auto spanning = m_elements->end();
        std::size_t road = 0;
        for (auto it = m_elements->begin(); it != m_elements->end() && spanning == m_elements->end(); ++it) {
            for (std::size_t i = 0; i < it->second.items.size(); ++i) {
                const auto& entry = it->second.items[i];
                // Both comparisons are strict, so a marker on the edge of a road makes no empty
                // part.
                if (entry.first == ROAD_NAME && entry.second.endOfEvent < m && m < entry.second.startOfEvent) {
                    spanning = it;
                    road = i;
                    break;
                }
            }
        }
        // The marker stays in the set, since a road name lying across it may still arrive.
        if (spanning == m_elements->end()) {
            ++marker;
            continue;
        }
        // Read before writable, which may copy the map and leave the iterator in the old one.
        const std::int32_t keptKey = spanning->first;
        RouteListElementMap& map = writable(m_elements);
        RouteListElement& element = map[keptKey];
        RouteListItem& kept = element.items[road].second;
        // The part up to the marker: ends there (its length and times are that part's).
        RouteListItem before = kept;
        before.endOfEvent = static_cast<std::uint32_t>(m);
        kept.startOfEvent = static_cast<std::uint32_t>(m);
        const auto ferry = std::find_if(element.items.begin(), element.items.end(),
                                        [](const auto& entry) { return entry.first == FERRY; });
        // The part behind the marker takes over the ferry's ids and end. The copy in before was
        // made earlier and keeps the road's own.
        if (ferry != element.items.end()) {
            const RouteListItem f = ferry->second;
            kept.elementId = f.elementId;
            kept.locationId = f.locationId;
            kept.waypointIndex = f.waypointIndex;
            kept.isOnRoute = f.isOnRoute;
            kept.interchangeKind = f.interchangeKind;
            kept.endOfEvent = f.endOfEvent;
        }
        const RouteListItem keptCopy = kept;
        const bool hasFerry = ferry != element.items.end();
        const std::int32_t newKey = positionKey(before, ROAD_NAME);
        RouteListElement& added = map[newKey];
        const bool inserted = added.items.empty();
        // An element already at the new key is left as it is, and the split reports inserted as
        // false.
        if (inserted) {
            added.key = newKey;
            added.items.emplace_back(ROAD_NAME, before);
            if (hasFerry) added.items.emplace_back(FERRY, keptCopy);
        }
        splits.push_back({keptKey, newKey, inserted, before.locationId});
        m_changed = true;
        marker = m_markers.erase(marker);
    }
    return splits;
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
