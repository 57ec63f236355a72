// Turn icon, toll fee and congestion of a route list element.

#include "guidance/BLRouteListElementDetails.h"

#include "common/BLLogContext.h"
#include "guidance/BLManeuverConvert.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace bl {
namespace mgr {
namespace guidance {

namespace {
constexpr std::int32_t ICON_INVALID = 26;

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

bool getRouteSection(const common::BLLogContext& log, const RouteListElement& element,
                     std::uint32_t index, RouteSection& section) {
    if (index >= element.items.size()) {
        log.debug("can't get RouteSection from m_roadBookElements by index = %u", index);
        return false;
    }
    const auto& entry = element.items[index];
    section.m_Start = static_cast<std::int32_t>(entry.second.startOfEvent);
    section.m_End = static_cast<std::int32_t>(entry.second.endOfEvent);
    log.debug("get RouteSection from m_roadBookElements by index");
    log.debug("  index = %u, use the elementType = %d, routeSection.m_Start = %d, routeSection.m_End = %d", index,
              entry.first, section.m_Start, section.m_End);
    return true;
}

std::int32_t getTurnListIconType(const common::BLLogContext& log,
                                 const std::optional<RouteListManeuver>& maneuver,
                                 std::int32_t startPosition) {
    if (!maneuver) return ICON_INVALID;
    if (maneuver->details.empty()) {
        log.debug("no maneuver detail, iconType invalid");
        return ICON_INVALID;
    }
    const RouteListManeuver::Detail& detail = maneuver->details.front();
    const std::int32_t icon = toTurnListIconType(detail.maneuverType, detail.direction, maneuver->secondDirection);
    log.debug("ManData[%.2f]: maneuverType:%d, Direction:%d, (turnListIconType:%s)", metres(startPosition),
              detail.maneuverType, detail.direction, turnListIconTypeText(icon).c_str());
    return icon;
}

std::string getTollFeeText(const common::BLLogContext& log, const std::optional<RouteListTollFee>& fee,
                           std::int32_t startPosition) {
    if (!fee) return "0";
    char text[64];
    std::snprintf(text, sizeof text, "%0.0f %s", static_cast<double>(fee->amount), fee->currency.c_str());
    log.debug("startPos:%.2f, tollFee:%s", metres(startPosition), text);
    return fee->amount >= 0.0001F ? std::string(text) : std::string("0");
}

std::int32_t getCongestionDegree(const common::BLLogContext& log,
                                 const std::vector<RouteListTrafficSection>& sections,
                                 std::int32_t startPosition) {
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
