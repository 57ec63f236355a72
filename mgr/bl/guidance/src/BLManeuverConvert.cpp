// The maneuver and lane tables. A row that does not set an output leaves the caller's value.

#include "guidance/BLManeuverConvert.h"

#include "common/BLLogContext.h"

#include <cmath>

namespace bl {
namespace mgr {
namespace guidance {

namespace {

namespace navigation = ::qz::iface::mgr::com::quellor::navigation;
namespace GuidanceInfos = navigation::GuidanceInfos;
namespace pellium = ::qz::sdk::com::quellor::pellium;

// Symbols (GuidanceInfos::ManeuverSymbol) and icons (TurnIconType) the tables produce.
enum Symbol : std::int32_t {
    // Each roundabout base is followed by eight values that belong to it, one for each offset
    // roundaboutSymbol can add: 12 to 19 for the left base, 20 to 27 for the right one. That is
    // why STRAIGHT starts at 28, and no other symbol may be given a number in those ranges.
    NO_SYMBOL = 0, NO_INFO = 1, FOLLOW = 2, DEST_REACHED = 4, DEST_REACHED_LEFT = 5,
    DEST_REACHED_RIGHT = 6, INTERMEDIATE_REACHED = 7, INTERMEDIATE_REACHED_LEFT = 8,
    INTERMEDIATE_REACHED_RIGHT = 9, EXIT_LEFT_SYMBOL = 10, EXIT_RIGHT_SYMBOL = 11,
    ROUNDABOUT_LEFT_BASE = 12, ROUNDABOUT_RIGHT_BASE = 20, STRAIGHT = 28, TURN_RIGHT_SYMBOL = 30,
    TURN_LEFT_SYMBOL = 33, KEEP_LEFT_SYMBOL = 37, KEEP_RIGHT_SYMBOL = 38, TOLL_BOOTH_SYMBOL = 39,
};
// The values double as indexes into kNames in turnListIconTypeText. INVALID_ICON is the highest
// one and serves there as the upper bound, so a new icon needs a name at the same position.
enum Icon : std::int32_t {
    KEEP_LEFT_ICON = 8, KEEP_RIGHT_ICON = 9, TURN_STRAIGHT_ICON = 10, TURN_RIGHT_ICON = 12,
    TURN_LEFT_ICON = 16, EXIT_LEFT_ICON = 18, EXIT_RIGHT_ICON = 19, BORDER_CROSSING_ICON = 22,
    WAYPOINT_FLAG_ICON = 23, DESTINATION_FLAG_ICON = 24, SERVICE_ACCESS_ICON = 25, INVALID_ICON = 26,
};

// Directions outside both ranges, such as 112, 134 and 135, are neither left nor right. Callers
// that test only isLeft therefore treat them as right.
bool isLeft(std::int32_t direction) { return direction >= 128 && direction <= 130; }
bool isRight(std::int32_t direction) { return direction >= 131 && direction <= 133; }

// Both outputs are written in every case: a direction without a row gives NO_SYMBOL and
// INVALID_ICON, so no earlier value of the caller survives. Direction 129, for example, gives
// symbol 34 and icon 17.
void byDirection(std::int32_t direction, std::int32_t& symbol, std::int32_t& icon) {
    struct Row {
        std::int32_t direction, symbol, icon;
    };
    static const Row kRows[] = {
        {112, 28, 10}, {128, 33, 16}, {129, 34, 17}, {130, 32, 15}, {131, 30, 12},
        {132, 29, 11}, {133, 31, 13}, {134, 36, 20}, {135, 35, 14},
    };
    for (const Row& row : kRows) {
        if (row.direction == direction) {
            symbol = row.symbol;
            icon = row.icon;
            return;
        }
    }
    symbol = NO_SYMBOL;
    icon = INVALID_ICON;
}

// Eight sectors of 45 degrees, starting at 22.5, in the order of the symbol enumeration's
// endings after the base: SHARPLEFT, LEFT, HALFLEFT, STRAIGHT, HALFRIGHT, RIGHT, SHARPRIGHT;
// the rest (around 0) is REVERSE.
std::int32_t roundaboutSymbol(double angle, std::int32_t base) {
    // Cuts the angle to tenths of a degree and wraps it below 360: 382.57 becomes 3825, then 225,
    // then 22.5. fmod keeps the sign of its first operand, so -10 stays -10 and ends as NO_INFO
    // instead of wrapping to 350.
    const double a = std::fmod(std::trunc(angle * 10), 3600.0) / 10;
    if (a < 0) return NO_INFO;
    // Offsets from the base: STRAIGHT 0, HALFRIGHT 1, RIGHT 2, SHARPRIGHT 3, REVERSE 4,
    // SHARPLEFT 5, LEFT 6, HALFLEFT 7.
    static const std::int32_t kSector[] = {5, 6, 7, 0, 1, 2, 3};
    if (a >= 22.5 && a < 337.5) {
        // An angle of 90 gives 67.5 / 45 = 1.5, so sector 1 and offset 6; with the left base 12
        // the symbol is 18. The largest angle let in, 337.4, still gives sector 6, the last entry
        // of kSector.
        const int sector = static_cast<int>((a - 22.5) / 45);
        return base + kSector[sector];
    }
    // Reached from 0 up to 22.4 and from 337.5 up to 359.9, the sector that straddles zero and so
    // cannot be computed by the division above.
    return base + 4;
}

// The trailing comma belongs to the text, because laneDescription joins the pieces without adding
// separators.
const char* recommendationText(std::int32_t recommendation) {
    switch (recommendation) {
        case 1: return "LR_NOT_RECOMMEND,";
        case 2: return "LR_RECOMMENDED,";
        case 3: return "LR_BEST_RECOMMENDED,";
        default: return "UNKNOWN,";
    }
}

// The nine codes map to nine different bits, so several directions of a lane can be joined with OR
// and still be told apart. Codes 6 and 3 give 0x1 | 0x40 = 0x41. A code outside 1 to 9 gives 0 and
// adds nothing to the mask.
std::uint32_t directionBit(std::int32_t code) {
    static const std::uint32_t kBits[] = {0x80, 0x100, 0x40, 0x4, 0x10, 0x1, 0x8, 0x2, 0x20};
    return code >= 1 && code <= 9 ? kBits[code - 1] : 0;
}

// Adds to the end of the list and never clears it; a caller that wants just these lanes has to
// empty it first. Records whose kind is not 1 produce no entry, so positions in the result can
// differ from positions in the input.
void appendLanes(const EngineLanes& records, LaneList& lanes, bool withKinds) {
    for (const pellium::guidance::LaneRecord& record : records) {
        if (record.kind != 1) continue;
        GuidanceInfos::LaneInfo lane;
        // Recommendations 2 and 3 both become RECOMMENDED. The difference between them survives
        // only in the log text from recommendationText.
        lane.laneStatus = record.recommendation == 2 || record.recommendation == 3
                              ? GuidanceInfos::LaneStatus::RECOMMENDED
                          : record.recommendation == 1 ? GuidanceInfos::LaneStatus::NOT_RECOMMENDED
                                                       : GuidanceInfos::LaneStatus::UNKNOWN;
        std::uint32_t combined = 0;
        std::uint32_t guided = 0;
        for (std::int32_t kind : record.laneKinds) {
            if (kind == 1 || kind == 2) lane.isHOVLane = true;
            // Kinds 10 and 11 are passed on for convertLanes but not for convertRouteListLanes;
            // the HOV flag above is set for both.
            if (withKinds && (kind == 10 || kind == 11)) {
                lane.laneKinds.push_back(static_cast<GuidanceInfos::LaneKind>(kind));
            }
        }
        for (const pellium::guidance::LaneDirection& direction : record.directions) {
            combined |= directionBit(direction.code);
            // A guided direction has already been put into combined, so the guided mask is always
            // a subset of the combined one.
            if (direction.flag == 3) guided |= directionBit(direction.code);
        }
        // The highest bit in use is 0x100, so the conversion to a signed value cannot change it.
        lane.combinedFollowingLaneDirection = static_cast<std::int32_t>(combined);
        lane.guidedFollowingLaneDirection = static_cast<std::int32_t>(guided);
        lane.laneOccupancy = 0;
        lanes.push_back(lane);
    }
}

}  // namespace

// Types 6, 16 and 17 have no case of their own and end in the default branch with NO_INFO and
// INVALID_ICON. The functions below that wrap this one replace those results where they have
// something better, so a change here shows up in all three of them.
void convertManeuver(std::int32_t maneuverType, std::int32_t direction, std::int32_t secondDirection,
                     std::int32_t& symbol, std::int32_t& icon) {
    switch (maneuverType) {
        case 1:
            symbol = STRAIGHT;
            icon = TURN_STRAIGHT_ICON;
            return;
        case 2: case 3: case 4: case 5: case 11: case 15: case 18: case 19: case 21: case 22:
        case 53:
            byDirection(direction, symbol, icon);
            return;
        // The two directions 134 and 135 come from the table as usual. For the rest the second
        // direction decides, and anything other than 131 counts as left, including a value that is
        // not a direction at all.
        case 7: case 20: case 54:
            if (direction == 134 || direction == 135) {
                byDirection(direction, symbol, icon);
            } else if (secondDirection == 131) {
                symbol = TURN_RIGHT_SYMBOL;
                icon = TURN_RIGHT_ICON;
            } else {
                symbol = TURN_LEFT_SYMBOL;
                icon = TURN_LEFT_ICON;
            }
            return;
        // Exits know two sides only: a direction that is not 128 to 130 gives the right-hand pair,
        // straight ahead included. The keep cases below work the same way.
        case 8: case 12:
            symbol = isLeft(direction) ? EXIT_LEFT_SYMBOL : EXIT_RIGHT_SYMBOL;
            icon = isLeft(direction) ? EXIT_LEFT_ICON : EXIT_RIGHT_ICON;
            return;
        case 9: case 10: case 13: case 14:
            symbol = isLeft(direction) ? KEEP_LEFT_SYMBOL : KEEP_RIGHT_SYMBOL;
            icon = isLeft(direction) ? KEEP_LEFT_ICON : KEEP_RIGHT_ICON;
            return;
        // The icon is left untouched here, so the caller must have initialised it. The wrappers
        // below start it at 0 for this reason.
        case 46:
            symbol = TOLL_BOOTH_SYMBOL;
            return;
        default:
            // Type 46 lies between the two ranges and has its own case above. Types 44 and 47 to
            // 49 get a plain straight icon here, which toTurnListIconType then replaces.
            if ((maneuverType >= 30 && maneuverType <= 45) ||
                (maneuverType >= 47 && maneuverType <= 52)) {
                symbol = FOLLOW;
                icon = TURN_STRAIGHT_ICON;
                return;
            }
            symbol = NO_INFO;
            icon = INVALID_ICON;
            return;
    }
}

std::int32_t toTurnListIconType(std::int32_t maneuverType, std::int32_t direction,
                                std::int32_t secondDirection) {
    std::int32_t symbol = 0;
    std::int32_t icon = 0;
    convertManeuver(maneuverType, direction, secondDirection, symbol, icon);
    // These types have a dedicated icon in the turn list whatever their direction is, so the icon
    // from the general table is dropped for them.
    switch (maneuverType) {
        case 44: return BORDER_CROSSING_ICON;
        case 47: case 48: case 49: return SERVICE_ACCESS_ICON;
        case 16: return DESTINATION_FLAG_ICON;
        case 17: return WAYPOINT_FLAG_ICON;
        default: return icon;
    }
}

// For types 16 and 17 the general table yields just NO_INFO, so the side of the destination or
// waypoint is worked out here. Type 16 with direction 129 gives 5, with 131 it gives 6, and with
// 112 it gives the neutral 4.
std::int32_t toManeuverListSymbol(std::int32_t maneuverType, std::int32_t direction,
                                  std::int32_t secondDirection) {
    std::int32_t symbol = 0;
    std::int32_t icon = 0;
    convertManeuver(maneuverType, direction, secondDirection, symbol, icon);
    if (maneuverType == 16) {
        return isLeft(direction) ? DEST_REACHED_LEFT : isRight(direction) ? DEST_REACHED_RIGHT
                                                                          : DEST_REACHED;
    }
    if (maneuverType == 17) {
        return isLeft(direction)    ? INTERMEDIATE_REACHED_LEFT
               : isRight(direction) ? INTERMEDIATE_REACHED_RIGHT
                                    : INTERMEDIATE_REACHED;
    }
    return symbol;
}

// Starts from the list symbol and refines it for types 6 and 54 with the roundabout angle from the
// meta information. If no detail record matches, type 6 keeps NO_INFO and type 54 keeps its turn
// symbol.
std::int32_t toManeuverSymbol(std::int32_t maneuverType, std::int32_t direction,
                              std::int32_t secondDirection, const ManeuverMetaInfo& metaInfo) {
    std::int32_t symbol = toManeuverListSymbol(maneuverType, direction, secondDirection);
    if (maneuverType != 6 && maneuverType != 54) return symbol;
    for (const ManeuverMetaInfo::DetailGroup& group : metaInfo.details) {
        if (group.kind != 4) continue;
        for (const ManeuverMetaInfo::DetailRecord& record : group.records) {
            // The record type selects the base: at an angle of 90, type 7 gives 12 + 6 = 18 and
            // type 6 gives 20 + 6 = 26.
            if (record.type == 7 || record.type == 6) {
                symbol = roundaboutSymbol(record.angle, record.type == 7 ? ROUNDABOUT_LEFT_BASE
                                                                         : ROUNDABOUT_RIGHT_BASE);
                // Leaves the loop over the records only. The first match counts within a group,
                // but a later group of kind 4 with a match of its own replaces the symbol again.
                break;
            }
        }
    }
    return symbol;
}

std::string turnListIconTypeText(std::int32_t icon) {
    static const char* const kNames[] = {
        "ROUNDABOUT_EXIT_STRAIGHT", "ROUNDABOUT_EXIT_HALF_RIGHT", "ROUNDABOUT_EXIT_RIGHT",
        "ROUNDABOUT_EXIT_SHARP_RIGHT", "ROUNDABOUT_EXIT_BACK", "ROUNDABOUT_EXIT_SHARP_LEFT",
        "ROUNDABOUT_EXIT_LEFT", "ROUNDABOUT_EXIT_HALF_LEFT", "KEEP_LEFT", "KEEP_RIGHT",
        "TURN_STRAIGHT", "TURN_HALF_RIGHT", "TURN_RIGHT", "TURN_SHARP_RIGHT", "UTURN_LEFT",
        "TURN_SHARP_LEFT", "TURN_LEFT", "TURN_HALF_LEFT", "EXIT_LEFT", "EXIT_RIGHT", "UTURN_RIGHT",
        "MOTORWAY_INTERSECTION", "BORDER_CROSSING", "WAYPOINT_FLAG", "DESTINATION_FLAG",
        "SERVICE_ACCESS", "INVALID",
    };
    // The table has 27 names for the indexes 0 to 26; anything else must be stopped here, before
    // the array is read.
    if (icon < 0 || icon > INVALID_ICON) return std::string();
    return kNames[icon];
}

// The texts follow the same code order as kBits in directionBit, so a change to one table has to
// be made in the other as well.
std::string laneDirectionText(std::int32_t code) {
    static const char* const kTexts[] = {"LD_UTURN_LEFT,", "LD_UTURN_RIGHT,", "LD_RIGHT_ONE,",
                                         "LD_RIGHT_TWO,",  "LD_RIGHT_THREE,", "LD_AHEAD,",
                                         "LD_LEFT_THREE,", "LD_LEFT_TWO,",    "LD_LEFT_ONE,"};
    return code >= 1 && code <= 9 ? kTexts[code - 1] : "NONE,";
}

// Skips the same records as appendLanes, and the index counts only those that are kept, so lane[0]
// is the first lane that appendLanes adds. A lane with codes 6 and 3, of which 6 is flagged, reads
// "lane[0]:LR_RECOMMENDED,best recommended lane: LD_AHEAD,lane directions:
// LD_AHEAD,LD_RIGHT_ONE,".
std::string laneDescription(const EngineLanes& records) {
    std::string text;
    int index = 0;
    for (const pellium::guidance::LaneRecord& record : records) {
        if (record.kind != 1) continue;
        text += "lane[" + std::to_string(index++) + "]:";
        text += recommendationText(record.recommendation);
        for (std::int32_t kind : record.laneKinds) {
            if (kind == 1 || kind == 2) text += "isHOVLane,";
        }
        text += "best recommended lane: ";
        for (const pellium::guidance::LaneDirection& direction : record.directions) {
            if (direction.flag == 3) text += laneDirectionText(direction.code);
        }
        text += "lane directions: ";
        for (const pellium::guidance::LaneDirection& direction : record.directions) {
            text += laneDirectionText(direction.code);
        }
    }
    return text;
}

// isManeuverPoint affects the log line and not the lanes. The debug check comes first so that the
// description is not built when nobody will read it.
void convertLanes(const common::BLLogContext& log, bool isManeuverPoint, const EngineLanes& records,
                  LaneList& lanes, bool doLog) {
    if (doLog && log.isDebugEnabled()) {
        log.debug("GuidanceLaneInfo:%s%s", isManeuverPoint ? "Maneuver Point Lane:" : "Decisionpiont Lane:",
                  laneDescription(records).c_str());
    }
    appendLanes(records, lanes, true);
}

// The result tells whether the list holds anything after the append, so entries that were there
// before the call also make it true.
bool convertRouteListLanes(const common::BLLogContext& log, bool isManeuverPoint,
                           const EngineLanes& records, LaneList& lanes, bool doLog) {
    if (doLog && log.isDebugEnabled()) {
        log.debug("GuidanceLaneInfo: %s%s",
                  isManeuverPoint ? "Maneuver Point Lane: " : "Decision Point Lane: ",
                  laneDescription(records).c_str());
    }
    appendLanes(records, lanes, false);
    return !lanes.empty();
}

// Without a recommendation the caller's list stays as it was and the result is false. Otherwise
// the list is replaced by the lanes of the last entry; true then means that an entry was found,
// even if none of its records was a lane of kind 1.
bool convertLaneInfos(const common::BLLogContext& log, const ManeuverMetaInfo& metaInfo,
                      LaneList& lanes, bool doLog) {
    if (metaInfo.LaneRecommendation.empty()) {
        if (doLog) log.debug("convertLaneInfos: maneuverMetaInfo LaneRecommendation empty!");
        return false;
    }
    lanes.clear();
    convertLanes(log, true, metaInfo.LaneRecommendation.back(), lanes, doLog);
    return true;
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
