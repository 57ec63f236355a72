#pragma once

// Engine maneuver types, directions and lanes into the pictogram codes the HMI draws: the
// maneuver symbol of Guidance (`symbolIndex`), the turn-list icon of the route and highway
// lists, and the lane entries of the lane assistant. Stateless and pure; only the lane
// functions log, through the caller's context and only when asked.

#include "idl/mgr/navigation/GuidanceInfos.h"
#include "pellium/guidance/Guidance.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace common {
class BLLogContext;
}
namespace guidance {

// The parts of the engine's maneuver meta information the conversions read: detail groups
// (kind 4 holds roundabout records: type 7 the exit angle for traffic on the left, type 6 on
// the right) and the lane recommendation (lane sets; the last set counts).
struct ManeuverMetaInfo {
    struct DetailRecord {
        std::int32_t type = 0;
        double angle = 0;
    };
    struct DetailGroup {
        std::int32_t kind = 0;
        std::vector<DetailRecord> records;
    };
    std::vector<DetailGroup> details;
    std::vector<std::vector<::qz::sdk::com::quellor::pellium::guidance::LaneRecord>> LaneRecommendation;
};

// The core table; outputs a row does not set keep the caller's value.
void convertManeuver(std::int32_t maneuverType, std::int32_t direction, std::int32_t secondDirection,
                     std::int32_t& symbol, std::int32_t& icon);
// Turn-list icon of the route and highway lists (RouteInfosExtensionTypes::TurnIconType).
std::int32_t toTurnListIconType(std::int32_t maneuverType, std::int32_t direction,
                                std::int32_t secondDirection);
// Symbol of a maneuver-list entry (GuidanceInfos::ManeuverSymbol).
std::int32_t toManeuverListSymbol(std::int32_t maneuverType, std::int32_t direction,
                                  std::int32_t secondDirection);
// Symbol of the next-maneuver panel: roundabouts take their exit angle from the meta information.
std::int32_t toManeuverSymbol(std::int32_t maneuverType, std::int32_t direction,
                              std::int32_t secondDirection, const ManeuverMetaInfo& metaInfo);
// The icon's name for logs; empty for a value that is not an icon.
std::string turnListIconTypeText(std::int32_t icon);

typedef std::vector<::qz::sdk::com::quellor::pellium::guidance::LaneRecord> EngineLanes;
typedef std::vector<::qz::iface::mgr::com::quellor::navigation::GuidanceInfos::LaneInfo> LaneList;

// One entry per lane (records of kind 1), appended to `lanes`.
void convertLanes(const common::BLLogContext& log, bool isManeuverPoint, const EngineLanes& records,
                  LaneList& lanes, bool doLog);
// The same without lane kinds; whether `lanes` holds any entry afterwards.
bool convertRouteListLanes(const common::BLLogContext& log, bool isManeuverPoint,
                           const EngineLanes& records, LaneList& lanes, bool doLog);
// The meta information's last lane set replaces `lanes`; false (lanes kept) without any.
bool convertLaneInfos(const common::BLLogContext& log, const ManeuverMetaInfo& metaInfo,
                      LaneList& lanes, bool doLog);
std::string laneDescription(const EngineLanes& records);
std::string laneDirectionText(std::int32_t code);

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
