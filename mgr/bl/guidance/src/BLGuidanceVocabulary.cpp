// The guidance logs' vocabularies, one table each.

#include "guidance/BLGuidanceVocabulary.h"

#include <cstddef>

namespace bl {
namespace mgr {
namespace guidance {

namespace {

// One entry of a table whose numbers have gaps. The text points to a string literal, so the entry
// owns nothing and the pointer stays valid for the whole run.
struct Word {
    std::int32_t number;
    const char* text;
};

// Searches the table from the front and returns the first match, so if a number were listed twice
// the later entry would never be seen. The compiler takes N from the array, so a table can grow
// without a count to keep in step, and the entries need no order.
template <std::size_t N>
const char* lookUp(const Word (&words)[N], std::int32_t number) {
    for (const Word& word : words) {
        if (word.number == number) return word.text;
    }
    // An unknown number gives an empty text and not null, so the result can go straight into a %s
    // of a log line.
    return "";
}

// Numbered from 0 without gaps but for the ones given as null.
template <std::size_t N>
const char* byIndex(const char* const (&texts)[N], std::int32_t number) {
    // The range is checked before the array is read, and the order of the conditions matters:
    // texts[number] is evaluated only for a valid index. A gap in the table gives the same empty
    // text as a number outside it.
    if (number < 0 || static_cast<std::size_t>(number) >= N || texts[number] == nullptr) return "";
    return texts[number];
}

}  // namespace

// The numbers jump, for instance from 3 to 10 and from 113 to 900, so each is listed with its
// text. One left out, such as 103, gives an empty text.
const char* elementTypeToString(std::int32_t elementType) {
    static const Word kWords[] = {
        {1, "Waypoint"},
        {2, "Maneuver"},
        {3, "Decision Point"},
        {10, "Start_of_route"},
        {100, "Lane Merger"},
        {101, "Railway Crossing"},
        {102, "School Zone"},
        {104, "Avoid Area"},
        {105, "Traffic Light"},
        {106, "MOST_FREQUENT_ACCIDENT"},
        {107, "ATTENTION_CHILD"},
        {108, "ATTENTION_FALLING_ROCKS"},
        {109, "ATTENTION_CROSS_WIND"},
        {110, "ATTENTION_DANGEROUS"},
        {111, "CURVE"},
        {112, "SLOPE"},
        {113, "TRAFFIC_CAMERA"},
        {900, "AUTONOMOUS_DRIVING_ZONE"},
        {1000, "POI_SERVICE_AREA"},
        {1001, "POI_PARKING_AREA"},
        {1003, "Motorway-Entry"},
        {1004, "Motorway-Exit"},
        {1005, "Motorway-Junction"},
        {1006, "MOTORWAY_SECTION"},
        {1100, "Toll Booth"},
        {1101, "Toll Gate"},
        {1102, "Toll Gate at Exit"},
        {1103, "TOLL_ROAD_ENTRY"},
        {1500, "Border Country"},
        {1501, "Border State"},
        {1502, "Border Province"},
        {1503, "BORDER_DISTRICT"},
        {1504, "BORDER_CITY"},
        {1509, "Quarter"},
        {1510, "Road Name"},
        {1511, "Road Number"},
        {2000, "Ferry"},
        {2001, "Car Train"},
        {2002, "Unpaved"},
        {2003, "Time Restriction"},
        {2004, "Seasonal Restriction"},
        {2005, "TUNNEL"},
        {3000, "Traffic Message"},
        {3001, "Traffic Flow"},
        {4000, "Guidance Bitmap"},
        {5000, "HOT_SPOT"},
    };
    return lookUp(kWords, elementType);
}

// The position in the table is the number, so an entry added or removed in the middle would rename
// all those after it. The seven nulls keep the places 23 to 29, which puts MT_ENTER_HOV_LANE at 30
// and MT_LEAVE_ROUNDABOUT at 54; 55 is past the end and gives an empty text.
const char* maneuverTypeToString(std::int32_t maneuverType) {
    static const char* const kTexts[] = {
        "MT_INVALID", "MT_STRAIGHT_ON", "MT_TURN", "MT_U_TURN", "MT_U_TURN_IF_POSSIBLE",
        "MT_CROSSROAD", "MT_ROUNDABOUT", "MT_SQUARE", "MT_EXIT", "MT_BIFURCATION",
        "MT_TRIFURCATION", "MT_HIGHWAY_ENTER", "MT_HIGHWAY_EXIT", "MT_HIGHWAY_BIFURCATION",
        "MT_HIGHWAY_TRIFURCATION", "MT_HIGHWAY_CHANGE_LANE", "MT_DESTINATION", "MT_WAYPOINT",
        "MT_TURN_AT_ROUNDABOUT", "MT_TURN_BEFORE_ROUNDABOUT", "MT_START_ON_ROUNDABOUT",
        "MT_ENTER_OFFROAD", "MT_LEAVE_OFFROAD",
        // 23 to 29 have no name.
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        "MT_ENTER_HOV_LANE", "MT_LEAVE_HOV_LANE", "MT_ENTER_EXPRESS_LANE", "MT_LEAVE_EXPRESS_LANE",
        "MT_ENTER_TOLL", "MT_ENTER_VIGNETTE", "MT_ENTER_RESTRICTED", "MT_ENTER_TUNNEL",
        "MT_ENTER_FERRY", "MT_ENTER_RAILWAY_CROSS", "MT_ENTER_UNPAVED_ROAD", "MT_ENTER_CARTRAIN",
        "MT_ENTER_TIMEDOMAIN", "MT_ENTER_SCHOOLZONE", "MT_ENTER_BORDER_CROSS", "MT_LANE_MERGE",
        "MT_TOLL_BOOTH", "MT_PASS_SAPA_AREA", "MT_PASS_SERVICE_AREA", "MT_PASS_PARKING_AREA",
        "MT_SILENT", "MT_ENTER_IPD", "MT_LEAVE_IPD",
        nullptr,  // 53
        "MT_LEAVE_ROUNDABOUT",
    };
    return byIndex(kTexts, maneuverType);
}

// After 0 the numbers start at 112, so pairs are searched here instead of indexing. 0 reads
// "INVALID" while an unlisted number such as 1 reads empty, which keeps the two apart in a log.
const char* maneuverDirectionToString(std::int32_t direction) {
    static const Word kWords[] = {
        {0, "INVALID"},       {112, "STRAIGHT_ON"}, {128, "LEFT"},        {129, "SLIGHT_LEFT"},
        {130, "HARD_LEFT"},   {131, "RIGHT"},       {132, "SLIGHT_RIGHT"}, {133, "HARD_RIGHT"},
        {134, "UTURN_RIGHT"}, {135, "UTURN_LEFT"},
    };
    return lookUp(kWords, direction);
}

// Indexed by position like the maneuver types, so the order must stay as it is. The null holds
// place 39: KEEP_RIGHT is 38 and "SIZE" is 40, the last valid index, so 41 gives an empty text.
const char* maneuverSymbolToString(std::int32_t symbol) {
    static const char* const kTexts[] = {
        "NO_SYMBOL",
        "NO_INFO",
        "FOLLOW",
        "RECALC",
        "DEST_REACHED",
        "DEST_REACHED_LEFT",
        "DEST_REACHED_RIGHT",
        "INTERMEDIATEDEST_REACHED",
        "INTERMEDIATEDEST_REACHED_LEFT",
        "INTERMEDIATEDEST_REACHED_RIGHT",
        "EXIT_LEFT",
        "EXIT_RIGHT",
        "ROUNDABOUT_TRAFFICSENSE_LEFT_STRAIGHT",
        "ROUNDABOUT_TRAFFICSENSE_LEFT_HALFRIGHT",
        "ROUNDABOUT_TRAFFICSENSE_LEFT_RIGHT",
        "ROUNDABOUT_TRAFFICSENSE_LEFT_SHARPRIGHT",
        "ROUNDABOUT_TRAFFICSENSE_LEFT_REVERSE",
        "ROUNDABOUT_TRAFFICSENSE_LEFT_SHARPLEFT",
        "ROUNDABOUT_TRAFFICSENSE_LEFT_LEFT",
        "ROUNDABOUT_TRAFFICSENSE_LEFT_HALFLEFT",
        "ROUNDABOUT_TRAFFICSENSE_RIGHT_STRAIGHT",
        "ROUNDABOUT_TRAFFICSENSE_RIGHT_HALFRIGHT",
        "ROUNDABOUT_TRAFFICSENSE_RIGHT_RIGHT",
        "ROUNDABOUT_TRAFFICSENSE_RIGHT_SHARPRIGHT",
        "ROUNDABOUT_TRAFFICSENSE_RIGHT_REVERSE",
        "ROUNDABOUT_TRAFFICSENSE_RIGHT_SHARPLEFT",
        "ROUNDABOUT_TRAFFICSENSE_RIGHT_LEFT",
        "ROUNDABOUT_TRAFFICSENSE_RIGHT_HALFLEFT",
        "STRAIGHT",
        "TURN_HALFRIGHT",
        "TURN_RIGHT",
        "TURN_SHARPRIGHT",
        "TURN_SHARPLEFT",
        "TURN_LEFT",
        "TURN_HALFLEFT",
        "UTURN_LEFT",
        "UTURN_RIGHT",
        "KEEP_LEFT",
        "KEEP_RIGHT",
        nullptr,  // 39, the toll booth's, has no name
        "SIZE",
    };
    return byIndex(kTexts, symbol);
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
