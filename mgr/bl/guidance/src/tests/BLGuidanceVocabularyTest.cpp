// The log vocabularies: every number of each table gives its text, and a number that is not
// in a table (also one inside a table's gaps) gives the empty text.

#include "guidance/BLGuidanceVocabulary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace bl::mgr::guidance;

// Checks four number-to-text functions against hand-written tables, all in one loop. Each table
// entry pairs a function pointer with the rows it must answer and with numbers it must answer by
// an empty text. The table is built once, on first use, and the single test walks it, so covering
// a further function of the same signature takes another entry and no new test code. The expected
// texts are compared exactly, including their mixed spelling, such as "Start_of_route" beside
// "Toll Gate at Exit".
struct Row {
    std::int32_t number;
    const char* text;
};

struct Vocabulary {
    const char* name;
    // A plain function pointer lets one loop drive all the tables, so a function listed here must
    // take a 32-bit number and return a C string.
    const char* (*toString)(std::int32_t);
    std::vector<Row> rows;
    // Chosen by hand: numbers just outside a table and inside its gaps. For the maneuver types, 53
    // lies between 52 and 54, and 55 is one past the last row. A number that gains a text must
    // move from here to the rows, or the test fails.
    std::vector<std::int32_t> unlisted;
};

// The returned reference stays valid until the program ends, because the vector is a local static.
const std::vector<Vocabulary>& vocabularies() {
    // Rows are looked up by their own number and not by position, so their order is free; the
    // first table is in fact unsorted. The entries keep bare pointers to the texts, which works
    // because these are string literals.
    static const std::vector<Vocabulary> all{
        {"elementTypeToString",
         elementTypeToString,
         {{1, "Waypoint"}, {111, "CURVE"}, {1102, "Toll Gate at Exit"}, {2, "Maneuver"}, {112, "SLOPE"},
          {1103, "TOLL_ROAD_ENTRY"}, {3, "Decision Point"}, {113, "TRAFFIC_CAMERA"}, {1500, "Border Country"},
          {10, "Start_of_route"}, {900, "AUTONOMOUS_DRIVING_ZONE"}, {1501, "Border State"}, {100, "Lane Merger"},
          {1000, "POI_SERVICE_AREA"}, {1502, "Border Province"}, {101, "Railway Crossing"},
          {1001, "POI_PARKING_AREA"}, {1503, "BORDER_DISTRICT"}, {102, "School Zone"}, {1003, "Motorway-Entry"},
          {1504, "BORDER_CITY"}, {104, "Avoid Area"}, {1004, "Motorway-Exit"}, {1509, "Quarter"},
          {105, "Traffic Light"}, {1005, "Motorway-Junction"}, {1510, "Road Name"},
          {106, "MOST_FREQUENT_ACCIDENT"}, {1006, "MOTORWAY_SECTION"}, {1511, "Road Number"},
          {107, "ATTENTION_CHILD"}, {1100, "Toll Booth"}, {2000, "Ferry"}, {108, "ATTENTION_FALLING_ROCKS"},
          {1101, "Toll Gate"}, {2001, "Car Train"}, {109, "ATTENTION_CROSS_WIND"}, {3000, "Traffic Message"},
          {2002, "Unpaved"}, {110, "ATTENTION_DANGEROUS"}, {3001, "Traffic Flow"}, {2003, "Time Restriction"},
          {4000, "Guidance Bitmap"}, {5000, "HOT_SPOT"}, {2004, "Seasonal Restriction"}, {2005, "TUNNEL"}},
         {0, -1, 4, 103, 1002, 1505, 2006, 3002, 9999}},
        {"maneuverTypeToString",
         maneuverTypeToString,
         {{0, "MT_INVALID"}, {1, "MT_STRAIGHT_ON"}, {2, "MT_TURN"}, {3, "MT_U_TURN"},
          {4, "MT_U_TURN_IF_POSSIBLE"}, {5, "MT_CROSSROAD"}, {6, "MT_ROUNDABOUT"}, {7, "MT_SQUARE"},
          {8, "MT_EXIT"}, {9, "MT_BIFURCATION"}, {10, "MT_TRIFURCATION"}, {11, "MT_HIGHWAY_ENTER"},
          {12, "MT_HIGHWAY_EXIT"}, {13, "MT_HIGHWAY_BIFURCATION"}, {14, "MT_HIGHWAY_TRIFURCATION"},
          {15, "MT_HIGHWAY_CHANGE_LANE"}, {16, "MT_DESTINATION"}, {17, "MT_WAYPOINT"},
          {18, "MT_TURN_AT_ROUNDABOUT"}, {19, "MT_TURN_BEFORE_ROUNDABOUT"}, {20, "MT_START_ON_ROUNDABOUT"},
          {21, "MT_ENTER_OFFROAD"}, {22, "MT_LEAVE_OFFROAD"}, {30, "MT_ENTER_HOV_LANE"},
          {31, "MT_LEAVE_HOV_LANE"}, {32, "MT_ENTER_EXPRESS_LANE"}, {33, "MT_LEAVE_EXPRESS_LANE"},
          {34, "MT_ENTER_TOLL"}, {35, "MT_ENTER_VIGNETTE"}, {36, "MT_ENTER_RESTRICTED"},
          {37, "MT_ENTER_TUNNEL"}, {38, "MT_ENTER_FERRY"}, {39, "MT_ENTER_RAILWAY_CROSS"},
          {40, "MT_ENTER_UNPAVED_ROAD"}, {41, "MT_ENTER_CARTRAIN"}, {42, "MT_ENTER_TIMEDOMAIN"},
          {43, "MT_ENTER_SCHOOLZONE"}, {44, "MT_ENTER_BORDER_CROSS"}, {45, "MT_LANE_MERGE"},
          {46, "MT_TOLL_BOOTH"}, {47, "MT_PASS_SAPA_AREA"}, {48, "MT_PASS_SERVICE_AREA"},
          {49, "MT_PASS_PARKING_AREA"}, {50, "MT_SILENT"}, {51, "MT_ENTER_IPD"}, {52, "MT_LEAVE_IPD"},
          {54, "MT_LEAVE_ROUNDABOUT"}},
         {-1, 23, 26, 29, 53, 55, 60}},
        {"maneuverDirectionToString",
         maneuverDirectionToString,
         {{0, "INVALID"}, {112, "STRAIGHT_ON"}, {128, "LEFT"}, {129, "SLIGHT_LEFT"}, {130, "HARD_LEFT"},
          {131, "RIGHT"}, {132, "SLIGHT_RIGHT"}, {133, "HARD_RIGHT"}, {134, "UTURN_RIGHT"}, {135, "UTURN_LEFT"}},
         {-1, 1, 111, 113, 127, 136}},
        {"maneuverSymbolToString",
         maneuverSymbolToString,
         {{0, "NO_SYMBOL"}, {1, "NO_INFO"}, {2, "FOLLOW"}, {3, "RECALC"}, {4, "DEST_REACHED"},
          {5, "DEST_REACHED_LEFT"}, {6, "DEST_REACHED_RIGHT"}, {7, "INTERMEDIATEDEST_REACHED"},
          {8, "INTERMEDIATEDEST_REACHED_LEFT"}, {9, "INTERMEDIATEDEST_REACHED_RIGHT"}, {10, "EXIT_LEFT"},
          {11, "EXIT_RIGHT"}, {12, "ROUNDABOUT_TRAFFICSENSE_LEFT_STRAIGHT"},
          {13, "ROUNDABOUT_TRAFFICSENSE_LEFT_HALFRIGHT"}, {14, "ROUNDABOUT_TRAFFICSENSE_LEFT_RIGHT"},
          {15, "ROUNDABOUT_TRAFFICSENSE_LEFT_SHARPRIGHT"}, {16, "ROUNDABOUT_TRAFFICSENSE_LEFT_REVERSE"},
          {17, "ROUNDABOUT_TRAFFICSENSE_LEFT_SHARPLEFT"}, {18, "ROUNDABOUT_TRAFFICSENSE_LEFT_LEFT"},
          {19, "ROUNDABOUT_TRAFFICSENSE_LEFT_HALFLEFT"}, {20, "ROUNDABOUT_TRAFFICSENSE_RIGHT_STRAIGHT"},
          {21, "ROUNDABOUT_TRAFFICSENSE_RIGHT_HALFRIGHT"}, {22, "ROUNDABOUT_TRAFFICSENSE_RIGHT_RIGHT"},
          {23, "ROUNDABOUT_TRAFFICSENSE_RIGHT_SHARPRIGHT"}, {24, "ROUNDABOUT_TRAFFICSENSE_RIGHT_REVERSE"},
          {25, "ROUNDABOUT_TRAFFICSENSE_RIGHT_SHARPLEFT"}, {26, "ROUNDABOUT_TRAFFICSENSE_RIGHT_LEFT"},
          {27, "ROUNDABOUT_TRAFFICSENSE_RIGHT_HALFLEFT"}, {28, "STRAIGHT"}, {29, "TURN_HALFRIGHT"},
          {30, "TURN_RIGHT"}, {31, "TURN_SHARPRIGHT"}, {32, "TURN_SHARPLEFT"}, {33, "TURN_LEFT"},
          {34, "TURN_HALFLEFT"}, {35, "UTURN_LEFT"}, {36, "UTURN_RIGHT"}, {37, "KEEP_LEFT"},
          {38, "KEEP_RIGHT"}, {40, "SIZE"}},
         {-1, 39, 41, 100}},
    };
    return all;
}

// Only the numbers written in the table are tried. A text added to one of the functions without a
// row here goes unnoticed, unless its number is among the unlisted ones.
TEST(GuidanceVocabulary, EveryNumberOfATableHasItsTextAndOthersNone) {
    for (const Vocabulary& vocabulary : vocabularies()) {
        // The loop body is shared, so without this trace a failure would show the number but not
        // which function gave the wrong text. The trace ends with each pass of the loop.
        SCOPED_TRACE(vocabulary.name);
        for (const Row& row : vocabulary.rows) {
            // Wrapping the result in a string makes this compare characters; two C string pointers
            // would be compared by address.
            EXPECT_EQ(std::string(vocabulary.toString(row.number)), row.text) << row.number;
        }
        for (std::int32_t number : vocabulary.unlisted) {
            // The functions have to return a pointer to an empty text here and not null, since
            // building a string from a null pointer is undefined.
            EXPECT_EQ(std::string(vocabulary.toString(number)), "") << number;
        }
    }
}

}  // namespace
