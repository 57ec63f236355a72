// One element's entry in the route list: its type, name, turn icon, distances, times and
// properties.

#include "guidance/BLRouteListHandler.h"
#include "RouteListHandlerTypes.h"

#include "common/BLUnitFormatter.h"
#include "common/LogPrivacy.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace bl {
namespace mgr {
namespace guidance {

using namespace routelisthandler;

namespace {
constexpr std::int32_t TOLL_GATE = 1101;
constexpr std::int32_t CONTROLLED_ACCESS_EXIT = 1102;
constexpr std::int32_t BORDER_CROSSING = 1500;
constexpr std::int32_t AUTO_TRAIN = 2001;

using common::BLUnitFormatter;

RouteInfos::RouteInfoPropertyPresence present() { return RouteInfos::RouteInfoPropertyPresence::PRESENT; }

using Properties = RouteInfos::RouteInfoProperties;
// The property an item marks present, and the icon of a facility (a later item's replaces it).
struct ItemProperty {
    std::int32_t type;
    RouteInfos::RouteInfoPropertyPresence Properties::*property;
    // Left empty, the icon chosen so far stays, and the item only marks its property.
    std::optional<Extension::TurnIconType> icon;
};
// Two rows may mark the same property: a service area and a parking area both set serviceAccess.
// Which icon wins follows the order of the element's items, not the order of these rows.
const std::vector<ItemProperty> ITEM_PROPERTIES{
    {WAYPOINT, &Properties::waypoint, std::nullopt},
    {SERVICE_AREA, &Properties::serviceAccess, Extension::TurnIconType::SERVICE_ACCESS},
    {PARKING_AREA, &Properties::serviceAccess, Extension::TurnIconType::SERVICE_ACCESS},
    {MOTORWAY_JUNCTION, &Properties::motorwayIntersection, Extension::TurnIconType::MOTORWAY_INTERSECTION},
    {MOTORWAY_EXIT, &Properties::motorwayIntersection, std::nullopt},
    {TOLL_BOOTH, &Properties::tollRoad, std::nullopt},
    {TOLL_GATE, &Properties::tollRoad, std::nullopt},
    {CONTROLLED_ACCESS_EXIT, &Properties::controlledAccessExit, std::nullopt},
    {BORDER_CROSSING, &Properties::borderCrossing, Extension::TurnIconType::BORDER_CROSSING},
    {FERRY, &Properties::ferry, std::nullopt},
    {AUTO_TRAIN, &Properties::autoTrain, std::nullopt},
};
}  // namespace

// Needs both the element and its state. Without either one the answer is INVALID as a plain
// number, so the caller must compare with that before using it as an icon.
std::int32_t BLRouteListHandler::turnIconAt(std::int32_t key) const {
    // Held for the whole call, so the map behind the iterator stays alive even if the store is
    // replaced.
    const auto snapshot = m_elements.snapshot();
    const auto element = snapshot.elements->find(key);
    const auto state = m_states.find(key);
    if (element == snapshot.elements->end() || state == m_states.end()) {
        return static_cast<std::int32_t>(Extension::TurnIconType::INVALID);
    }
    return getTurnListIconType(state->second.maneuver, getStartPosition(element->second));
}

// The returned source looks into state.locationData and this handler by reference. It must not be
// kept longer than either of them; the callers here use it for one getNameInfo call.
RouteListNameSource BLRouteListHandler::locationSourceOf(const RouteListElement& element,
                                                         const ElementState& state) const {
    RouteListNameSource source;
    const std::map<std::int32_t, RouteListLocationData>& resolved = state.locationData;
    // The element's own locations, and the quarters' the element may lie in. Two references
    // only: the function then needs no memory of its own.
    source.locationData = [this, &resolved](const RouteListElement& owner,
                                            std::int32_t type) -> std::optional<RouteListLocationData> {
        // Quarters are searched by the owner's key, because getNameInfo also passes elements of
        // the quarter map as owner. Each of them has its own entry in m_quarterLocations.
        if (type == QUARTER) {
            const auto quarter = m_quarterLocations.find(owner.key);
            if (quarter == m_quarterLocations.end()) return std::nullopt;
            return quarter->second;
        }
        // Other types are searched in the data of the element the source was made for, whichever
        // owner is passed.
        const auto found = resolved.find(type);
        if (found == resolved.end()) return std::nullopt;
        return found->second;
    };
    return source;
}

// The first result is kept in state.name, even an empty one, and returned from then on. Location
// data arriving later changes the name only after state.name has been cleared. highwayNameOf reads
// and fills the same field.
std::string BLRouteListHandler::nameOf(const RouteListElement& element, ElementState& state) const {
    if (state.name) return *state.name;
    const RouteListNameInfo info = routeListNameOf(element, state);
    state.name = info.name;
    // A waypoint's name is the user's place: only its size is written.
    const std::string shown =
        info.nameType == NAME_WAYPOINT ? common::sizeOf(info.name) : info.name;
    m_logContext.debug("setElementName: %s, quality: %s, pos: %d", shown.c_str(), nameTypeText(info.nameType),
                       element.key);
    return info.name;
}

RouteListNameInfo BLRouteListHandler::routeListNameOf(const RouteListElement& element,
                                                      const ElementState& state) const {
    RouteListNameSource source = locationSourceOf(element, state);
    const RouteListItem* waypoint = itemOfType(element, WAYPOINT);
    if (waypoint != nullptr) {
        // A calculated route gives the waypoint's text itself; otherwise the callback is asked, if
        // one is set. When neither yields a text, getNameInfo uses the default name for an unnamed
        // road.
        if (m_routeSource.calculatedRoute) {
            source.waypointText = waypointTextOf(element, *waypoint);
        } else if (m_waypointName) {
            m_waypointName(numberOf(*waypoint), source.waypointText);
        }
    }
    RouteListNameInfo info;
    // The temporary snapshot lives until the end of this statement, so the quarter map stays valid
    // during the call.
    getNameInfo(info, element, element.key, *m_elements.snapshot().quarters, REQUESTED_TYPES, m_language, source);
    return info;
}

std::string BLRouteListHandler::highwayNameOf(const RouteListElement& element, ElementState& state) const {
    if (state.name) return *state.name;
    // No waypoint texts: the highway types leave waypoints, roads and ferries out anyway.
    RouteListNameInfo info;
    getNameInfo(info, element, element.key, *m_elements.snapshot().quarters, HIGHWAY_TYPES, m_language,
                locationSourceOf(element, state));
    if (info.nameType != NAME_FERRY) state.name = info.name;
    return info.name;
}

// Fills one entry from the element, its state and the car's position. Though const, it writes to
// state: the element type and the name are worked out once and kept there. Positions count down
// towards the destination, so an item's startOfEvent is larger than its endOfEvent.
RouteInfos::RouteListElementInfo BLRouteListHandler::routeListElement(const RouteListElement& element,
                                                                      ElementState& state, std::uint32_t index,
                                                                      std::int64_t h, std::int32_t travelTime,
                                                                      std::uint64_t now) const {
    const std::int32_t key = element.key;
    const std::optional<std::int32_t> car = m_position.carPosition();
    RouteInfos::RouteListElementInfo info;
    info.indexInRouteList = index;
    if (!state.elementType) {
        const std::int32_t type = getElementType(element, TURN_LIST_TYPES);
        // An element of no type yet may still get one.
        if (type != static_cast<std::int32_t>(RouteInfos::RouteListElementType::INVALID)) state.elementType = type;
    }
    info.elementType = static_cast<RouteInfos::RouteListElementType>(state.elementType.value_or(0));
    // Only a facility has an icon (below).
    info.turnListIconType = Extension::TurnIconType::INVALID;
    info.roadInfo = nameOf(element, state);
    const std::int32_t distanceM = BLUnitFormatter::roundDistance(static_cast<std::int32_t>(h));
    info.distanceToStartOfElementAsValue = distanceM;
    info.distanceToStartOfElement = BLUnitFormatter::formatMeters(static_cast<std::uint32_t>(distanceM));
    std::int32_t length = getElementLength(element, TURN_LIST_TYPES);
    // Once the car has passed the element's start, only the rest counts, from the car to the key.
    // With a start of 10000, a key of 6000 and the car at 8000, the length is 2000.
    if (car && !element.items.empty() &&
        static_cast<std::int64_t>(*car) < element.items.front().second.startOfEvent) {
        length = *car - key;
    }
    // formatMeters gets an unsigned number, so a negative length has to become 0 before the cast.
    info.lengthOfElement = BLUnitFormatter::formatMeters(
        static_cast<std::uint32_t>(std::max(0, BLUnitFormatter::roundDistance(length))));
    // Centimetres to metres, without the rounding used for the text: 12345 becomes 123.45.
    info.lengthOfElementAsValue = length * 0.01;
    // Both state times are seconds left until the end of the route, and a negative one counts as
    // unknown. With 600 at the start, 480 at the end and a travel time of 900, the element takes
    // 120 seconds and begins in 300. Without a start time, none of the time fields is written.
    if (state.timeAtStart && *state.timeAtStart >= 0) {
        const std::int32_t s = *state.timeAtStart;
        if (state.timeAtEnd && *state.timeAtEnd >= 0) {
            const std::int32_t own = std::max(0, s - *state.timeAtEnd);
            info.timeOfElement = BLUnitFormatter::formatTime(own, BLUnitFormatter::TIME_LAYOUT_DURATION);
            info.timeOfElementSecond = static_cast<std::uint32_t>(own);
        }
        std::int32_t toStart = travelTime - s;
        if (toStart < 0) {
            // Inside the element the car has passed its start: its time there lies behind; and
            // until the car's travel time is known the route's own figure (or none, 0) need not
            // agree with the road book's. Only an element still ahead with more time left than
            // the car's travel time is the engine's fault.
            const bool inside = car && !element.items.empty() &&
                                static_cast<std::int64_t>(*car) < element.items.front().second.startOfEvent;
            // A travel time of 0 counts as not known yet.
            const bool timeKnown = m_position.currentTravelTime() && *m_position.currentTravelTime() != 0;
            if (inside || !timeKnown) {
                m_logContext.debug("minus travel time, routeTravelTime: %d, element to endOfRoute: %d",
                                   travelTime, s);
            } else {
                m_logContext.error("minus travel time, routeTravelTime: %d, element to endOfRoute: %d",
                                   travelTime, s);
            }
            // Needed before the casts below: a negative value would turn into a huge unsigned
            // number of seconds and spoil the arrival time.
            toStart = 0;
        }
        info.timeToStartOfElement = BLUnitFormatter::formatTime(toStart, BLUnitFormatter::TIME_LAYOUT_DURATION);
        info.timeToStartOfElementSecond = static_cast<std::uint32_t>(toStart);
        // The remainder keeps the time of day within 0 to 86399 seconds. At 86300 with 300 seconds
        // to go, the sum 86600 gives 200, shortly after midnight.
        info.etaAtStartOfElement = BLUnitFormatter::formatTime(
            static_cast<std::int32_t>((now + static_cast<std::uint64_t>(toStart)) % 86400),
            BLUnitFormatter::TIME_LAYOUT_APPROXIMATE_TIME);
    }
    // The index counts from 0 and the segment from 1.
    info.destinationOfSegment = state.waypointIndex + 1;
    // An element can hold several items, so several properties may be marked. Types without a row
    // in the table change nothing.
    for (const auto& item : element.items) {
        for (const ItemProperty& entry : ITEM_PROPERTIES) {
            if (entry.type != item.first) continue;
            if (entry.icon) info.turnListIconType = *entry.icon;
            info.routeInfoProperties.*entry.property = present();
        }
    }
    return info;
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
