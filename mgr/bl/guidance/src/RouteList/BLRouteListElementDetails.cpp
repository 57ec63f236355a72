// A route list element's types, properties, location identifier, stretch, turn icon, toll fee and
// congestion.

#include "guidance/BLRouteListElementDetails.h"

#include "common/BLLogContext.h"
#include "guidance/BLGuidanceVocabulary.h"
#include "guidance/BLManeuverConvert.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace bl {
namespace mgr {
namespace guidance {

namespace {
constexpr std::int32_t ICON_INVALID = 26;
constexpr std::int32_t MOTORWAY_SECTION = 1006;
constexpr std::int32_t TOLL_ROAD_ENTRY = 1103;

double metres(std::int32_t cm) { return cm / 100.0; }
}  // namespace

std::int32_t getStartPosition(const RouteListElement& element) {
    return element.items.empty() ? 0 : static_cast<std::int32_t>(element.items.front().second.startOfEvent);
}

std::int32_t getElementLength(const RouteListElement& element, const std::vector<std::int32_t>& filter) {
    using namespace routelisttype;
    static const std::vector<std::int32_t> order{WAYPOINT,      FERRY,        MOTORWAY_ENTRY,
                                                 MOTORWAY_EXIT, MOTORWAY_JUNCTION, PARKING_AREA,
                                                 TOLL_BOOTH,    ROAD_NAME,    MANEUVER};
    const RouteListItem* item = nullptr;
    for (std::int32_t type : order) {
        if (!filter.empty() && std::find(filter.begin(), filter.end(), type) == filter.end()) continue;
        const auto found = std::find_if(element.items.begin(), element.items.end(),
                                        [type](const auto& entry) { return entry.first == type; });
        if (found != element.items.end()) {
            item = &found->second;
            break;
        }
    }
    if (item == nullptr && !element.items.empty()) item = &element.items.front().second;
    if (item == nullptr) return 0;
    return static_cast<std::int32_t>(item->startOfEvent) - static_cast<std::int32_t>(item->endOfEvent);
}

std::int32_t getElementType(const RouteListElement& element, const std::vector<std::int32_t>& filter) {
    using namespace routelisttype;
    using Type = ::qz::iface::mgr::com::quellor::navigation::RouteInfos::RouteListElementType;
    if (element.holds(WAYPOINT)) {
        return static_cast<std::int32_t>(element.key == 0 ? Type::DESTINATION : Type::WAYPOINT);
    }
    static const std::vector<std::pair<std::int32_t, Type>> order{
        {TOLL_BOOTH, Type::TOLLGATE_IN},     {MOTORWAY_ENTRY, Type::INTERCHANGE_IN},
        {MOTORWAY_EXIT, Type::INTERCHANGE_OUT}, {MOTORWAY_JUNCTION, Type::JUNCTION},
        {SERVICE_AREA, Type::SERVICEAREA},   {PARKING_AREA, Type::PARKINGAREA},
        {FERRY, Type::FERRY},                {ROAD_NAME, Type::ROADNAME},
    };
    for (const auto& entry : order) {
        if (!filter.empty() && std::find(filter.begin(), filter.end(), entry.first) == filter.end()) continue;
        if (element.holds(entry.first)) return static_cast<std::int32_t>(entry.second);
    }
    return static_cast<std::int32_t>(Type::INVALID);
}

bool getRouteSection(const RouteListElement& element, std::uint32_t index, RouteSection& section) {
    const common::BLLogContext& log = routeListElementLog();
    if (index >= element.items.size()) {
        log.debug("can't get RouteSection from m_roadBookElements by index = %u", index);
        return false;
    }
    const auto& entry = element.items[index];
    section.m_Start = static_cast<std::int32_t>(entry.second.startOfEvent);
    section.m_End = static_cast<std::int32_t>(entry.second.endOfEvent);
    log.debug("get RouteSection from m_roadBookElements by index");
    log.debug("  index = %u, use the elementType = %s, routeSection.m_Start = %d, routeSection.m_End = %d", index,
              elementTypeToString(entry.first), section.m_Start, section.m_End);
    return true;
}

std::vector<std::int32_t> getElementTypeList(const RouteListElement& element, const std::vector<std::int32_t>& filter,
                                             bool single, RouteListElementTypeCache& cache) {
    using namespace routelisttype;
    if (!single && !cache.list.empty()) return cache.list;
    if (single && cache.single) return {*cache.single};
    if (element.holds(WAYPOINT)) {
        cache.single = 0;
        cache.list.push_back(0);
        return {0};
    }
    const auto has = [&element, &filter](std::int32_t type) {
        return element.holds(type) && (filter.empty() || std::find(filter.begin(), filter.end(), type) != filter.end());
    };
    if (single) {
        cache.single = has(MOTORWAY_ENTRY) ? 4 : has(MOTORWAY_EXIT) ? 5 : 0;
        return {*cache.single};
    }
    // An interchange of kind 1 has only that ramp.
    const auto ramp = [&element](std::int32_t type, std::int32_t only) {
        for (const auto& entry : element.items) {
            if (entry.first == type) return entry.second.interchangeKind == 1 ? only : 7;
        }
        return 7;
    };
    if (has(TOLL_BOOTH)) cache.list.push_back(4);
    if (has(MOTORWAY_ENTRY)) cache.list.push_back(ramp(MOTORWAY_ENTRY, 8));
    if (has(MOTORWAY_EXIT)) cache.list.push_back(ramp(MOTORWAY_EXIT, 9));
    if (has(MOTORWAY_JUNCTION)) cache.list.push_back(6);
    if (has(SERVICE_AREA)) cache.list.push_back(1);
    if (has(PARKING_AREA)) cache.list.push_back(2);
    if (has(MANEUVER)) cache.list.push_back(3);
    return cache.list;
}

::qz::iface::mgr::com::quellor::navigation::RouteInfos::RouteInfoProperties getRouteInfoProperties(
    const RouteListElement& element, std::int32_t position, const RouteListElementMap& elements) {
    using namespace routelisttype;
    namespace RouteInfos = ::qz::iface::mgr::com::quellor::navigation::RouteInfos;
    const RouteInfos::RouteInfoPropertyPresence present = RouteInfos::RouteInfoPropertyPresence::PRESENT;
    RouteInfos::RouteInfoProperties properties;
    const auto holdsAny = [&element](std::initializer_list<std::int32_t> types) {
        return std::any_of(types.begin(), types.end(), [&element](std::int32_t t) { return element.holds(t); });
    };
    if (element.holds(TOLL_BOOTH)) properties.tollRoad = present;
    if (element.holds(FERRY)) properties.ferry = present;
    if (holdsAny({SERVICE_AREA, PARKING_AREA})) properties.serviceAccess = present;
    if (holdsAny({MOTORWAY_ENTRY, MOTORWAY_EXIT, MOTORWAY_JUNCTION})) properties.motorwayIntersection = present;
    if (element.holds(WAYPOINT)) {
        properties.waypoint = present;
        // Only the waypoint at the route's end is not an intermediate one.
        if (element.key == 0) properties.finalDestination = present;
    }
    if (holdsAny({WAYPOINT, MANEUVER, SERVICE_AREA, PARKING_AREA, MOTORWAY_ENTRY, MOTORWAY_EXIT, MOTORWAY_JUNCTION,
                  TOLL_BOOTH})) {
        const bool inSection = std::any_of(elements.begin(), elements.end(), [position](const auto& other) {
            return std::any_of(other.second.items.begin(), other.second.items.end(), [position](const auto& entry) {
                return (entry.first == MOTORWAY_SECTION || entry.first == TOLL_ROAD_ENTRY) &&
                       static_cast<std::int32_t>(entry.second.endOfEvent) <= position &&
                       position <= static_cast<std::int32_t>(entry.second.startOfEvent);
            });
        });
        if (inSection) properties.motorway = present;
    }
    return properties;
}

bool getLocationId(const RouteListElement& element, std::vector<std::uint8_t>& locationId) {
    const common::BLLogContext& log = routeListElementLog();
    bool found = false;
    for (const auto& entry : element.items) {
        if (entry.second.locationId.empty()) {
            log.debug("elementType = %sLocationId is Invalid", elementTypeToString(entry.first));
            continue;
        }
        log.debug("elementType = %sLocationId is valid", elementTypeToString(entry.first));
        locationId = entry.second.locationId;
        found = true;
    }
    return found;
}

std::int32_t getTurnListIconType(const std::optional<RouteListManeuver>& maneuver, std::int32_t startPosition) {
    const common::BLLogContext& log = routeListElementLog();
    if (!maneuver) return ICON_INVALID;
    if (maneuver->details.empty()) {
        log.debug("no maneuver detail, iconType invalid");
        return ICON_INVALID;
    }
    const RouteListManeuver::Detail& detail = maneuver->details.front();
    const std::int32_t icon = toTurnListIconType(detail.maneuverType, detail.direction, maneuver->secondDirection);
    log.debug("ManData[%.2f]: maneuverType:%s, Direction:%s, (turnListIconType:%s)", metres(startPosition),
              maneuverTypeToString(detail.maneuverType), maneuverDirectionToString(detail.direction),
              turnListIconTypeText(icon).c_str());
    return icon;
}

std::string getTollFeeText(const std::optional<RouteListTollFee>& fee, std::int32_t startPosition) {
    const common::BLLogContext& log = routeListElementLog();
    if (!fee) return "0";
    char text[64];
    std::snprintf(text, sizeof text, "%0.0f %s", static_cast<double>(fee->amount), fee->currency.c_str());
    log.debug("startPos:%.2f, tollFee:%s", metres(startPosition), text);
    return fee->amount >= 0.0001F ? std::string(text) : std::string("0");
}

std::int32_t getCongestionDegree(const std::vector<RouteListTrafficSection>& sections, std::int32_t startPosition) {
    const common::BLLogContext& log = routeListElementLog();
    std::int32_t los = 0;
    for (const RouteListTrafficSection& section : sections) {
        if (section.end < startPosition && startPosition <= section.start) {
            los = section.levelOfService;
            break;
        }
    }
    const std::int32_t degree = los >= 1 && los <= 5 ? los * 20 : 0;
    if (los != 0) {
        log.debug("getCongestionDegree, startPos:%.2f, LOS:%d, CongestionDegree:%d", metres(startPosition), los,
                  degree);
    }
    return degree;
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
