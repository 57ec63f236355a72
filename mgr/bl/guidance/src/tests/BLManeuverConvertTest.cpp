// The maneuver and lane tables, row by row.

#include "guidance/BLManeuverConvert.h"

#include "common/BLLogContext.h"

#include <gtest/gtest.h>

namespace {

using namespace bl::mgr::guidance;
namespace pellium = qz::sdk::com::quellor::pellium;
namespace GuidanceInfos = qz::iface::mgr::com::quellor::navigation::GuidanceInfos;

// Pins down how maneuver and lane records turn into symbols, icons, status values, direction bits
// and log texts. The maneuver tests start with the plain type and direction table, then cover the
// list variants that override parts of it, and last the roundabouts, whose exit angle replaces the
// table's symbol. The lane tests send the same record through the full, route list and meta
// information conversions and compare what each keeps. Small builders make the input records, so
// each case states just the values that matter. The direction numbers are unscoped constants
// because the conversions take plain ints.
enum Direction { NONE = 0, STRAIGHT_ON = 112, LEFT = 128, SLIGHT_LEFT = 129, HARD_LEFT = 130,
                 RIGHT = 131, SLIGHT_RIGHT = 132, HARD_RIGHT = 133, UTURN_RIGHT = 134, UTURN_LEFT = 135 };

TEST(ManeuverConvert, SymbolAndIconFollowTheTypeAndDirectionTable) {
    // The second direction matters only for some types, such as 7, 20 and 54; the other rows pass
    // 0.
    struct Case {
        int type, direction, second, symbol, icon;
    };
    // Two kinds of failure stay distinct: a turn with an unknown direction gives symbol 0, while a
    // type without a rule gives symbol 1, both with icon 26. Type 6 is in the second group because
    // this call gets no exit angle. Type 53 follows the U-turn rule of type 3, so it must not fall
    // in with the unknown types.
    const Case cases[] = {
        {1, LEFT, 0, 28, 10},               // straight on whatever the direction
        {2, SLIGHT_RIGHT, 0, 29, 11},       // turn by direction
        {2, NONE, 0, 0, 26},                // unknown direction: no symbol, invalid icon
        {2, HARD_LEFT, 0, 32, 15},
        {3, UTURN_LEFT, 0, 35, 14},
        {53, UTURN_RIGHT, 0, 36, 20},
        {7, LEFT, RIGHT, 30, 12},           // square: the second direction decides
        {7, LEFT, LEFT, 33, 16},
        {7, UTURN_LEFT, RIGHT, 35, 14},     // ... unless it is a U-turn
        {54, RIGHT, LEFT, 33, 16},
        {54, STRAIGHT_ON, RIGHT, 30, 12},
        {54, UTURN_RIGHT, LEFT, 36, 20},
        {20, STRAIGHT_ON, RIGHT, 30, 12},     // starting on a roundabout
        {20, STRAIGHT_ON, SLIGHT_RIGHT, 33, 16},  // only RIGHT itself counts as right
        {12, STRAIGHT_ON, 0, 11, 19},       // exits: anything not left counts as right
        {8, SLIGHT_LEFT, 0, 10, 18},
        {9, HARD_LEFT, 0, 37, 8},
        {14, RIGHT, 0, 38, 9},
        {30, NONE, 0, 2, 10},               // lane and road-kind changes: follow
        {45, NONE, 0, 2, 10},
        {52, NONE, 0, 2, 10},
        {0, RIGHT, 0, 1, 26},
        {6, RIGHT, 0, 1, 26},
        {23, RIGHT, 0, 1, 26},
        {60, RIGHT, 0, 1, 26},
        {-1, RIGHT, 0, 1, 26},
    };
    for (const Case& c : cases) {
        // Both outputs are reset for each case, so a value left from the previous row cannot make
        // a missing write look right.
        int symbol = 0;
        int icon = 0;
        convertManeuver(c.type, c.direction, c.second, symbol, icon);
        EXPECT_EQ(symbol, c.symbol) << "type " << c.type << " direction " << c.direction;
        EXPECT_EQ(icon, c.icon) << "type " << c.type << " direction " << c.direction;
    }
    // A toll booth sets the symbol only; the icon keeps what the caller had.
    int symbol = 0;
    // A start value other than 0 tells an untouched icon from one overwritten with 0.
    int icon = 7;
    convertManeuver(46, RIGHT, 0, symbol, icon);
    EXPECT_EQ(symbol, 39);
    EXPECT_EQ(icon, 7);
}

TEST(ManeuverConvert, ListsOverrideFlagsServiceAreasAndDestinations) {
    struct Case {
        int type, direction, icon, listSymbol;
    };
    // Left and right are groups here: SLIGHT_LEFT picks the left symbol and HARD_RIGHT the right
    // one, while other directions get the neutral one. The waypoint symbols lie three above the
    // destination ones, 4, 5 and 6 becoming 7, 8 and 9. The last row shows that an ordinary turn
    // passes through with the plain table's values.
    const Case cases[] = {
        {16, SLIGHT_LEFT, 24, 5},   // destination flag; reached on the left
        {16, HARD_RIGHT, 24, 6},
        {16, STRAIGHT_ON, 24, 4},
        {17, LEFT, 23, 8},          // waypoint
        {17, RIGHT, 23, 9},
        {17, NONE, 23, 7},
        {48, NONE, 25, 2},          // service area: follow with its own icon
        {47, NONE, 25, 2},
        {49, NONE, 25, 2},
        {44, NONE, 22, 2},          // border crossing
        {46, RIGHT, 0, 39},         // toll booth: no icon of its own
        {2, RIGHT, 12, 30},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toTurnListIconType(c.type, c.direction, 0), c.icon) << "type " << c.type;
        EXPECT_EQ(toManeuverListSymbol(c.type, c.direction, 0), c.listSymbol) << "type " << c.type;
    }
    EXPECT_EQ(turnListIconTypeText(24), "DESTINATION_FLAG");
    // Icon 0 has a text of its own, so it does not mean invalid; that is 26, the last number with
    // a text.
    EXPECT_EQ(turnListIconTypeText(0), "ROUNDABOUT_EXIT_STRAIGHT");
    EXPECT_EQ(turnListIconTypeText(26), "INVALID");
    EXPECT_EQ(turnListIconTypeText(27), "");
    EXPECT_EQ(turnListIconTypeText(-1), "");
}

// Leaves the other fields of the meta information at their defaults, so the detail groups alone
// can influence the result.
ManeuverMetaInfo roundabout(std::vector<ManeuverMetaInfo::DetailGroup> groups) {
    ManeuverMetaInfo meta;
    meta.details = std::move(groups);
    return meta;
}

TEST(ManeuverConvert, RoundaboutsTakeTheirSymbolFromTheExitAngle) {
    struct Case {
        int recordType;
        double angle;
        int symbol;
    };
    // The circle is cut into sectors of 45 degrees centred on 0, 45, 90 and so on, with the lower
    // edge belonging to the sector: 22.49 still gives 24, but 22.5 gives 25. Angles from 360 up
    // wrap around, so 540 acts as 180, whereas a negative angle is not used and the table's symbol
    // 1 remains. For the same sector, record type 7 gives a symbol 8 below that of type 6, as with
    // 12 and 20 at 180 degrees.
    const Case cases[] = {
        {6, 180.0, 20}, {6, 22.49, 24}, {6, 22.5, 25}, {6, 67.5, 26}, {6, 112.5, 27},
        {6, 202.5, 21}, {6, 247.5, 22}, {6, 292.5, 23}, {6, 337.5, 24}, {6, 359.99, 24},
        {6, 360.0, 24}, {6, 540.0, 20}, {6, -10.0, 1},
        {7, 180.0, 12}, {7, 45.0, 17}, {7, 90.0, 18}, {7, 135.0, 19}, {7, 225.0, 13},
        {7, 270.0, 14}, {7, 315.0, 15}, {7, 0.0, 16},
    };
    for (const Case& c : cases) {
        const ManeuverMetaInfo meta = roundabout({{4, {{c.recordType, c.angle}}}});
        EXPECT_EQ(toManeuverSymbol(6, RIGHT, 0, meta), c.symbol)
            << "record " << c.recordType << " angle " << c.angle;
    }
    // Without a roundabout record the table's symbol stays.
    EXPECT_EQ(toManeuverSymbol(6, RIGHT, 0, roundabout({})), 1);
    // The record alone would give 20 at 180 degrees, but its group is numbered 3, and only groups
    // numbered 4 are searched.
    EXPECT_EQ(toManeuverSymbol(6, RIGHT, 0, roundabout({{3, {{6, 180.0}}}})), 1);
    EXPECT_EQ(toManeuverSymbol(54, RIGHT, LEFT, roundabout({})), 33);
    // The first roundabout record of a group counts, and the last such group decides.
    EXPECT_EQ(toManeuverSymbol(6, RIGHT, 0, roundabout({{4, {{1, 0.0}, {6, 90.0}, {6, 180.0}}}})), 26);
    // The first group alone would give 26. The middle one holds record type 5, which is no
    // roundabout record, so it neither decides nor ends the search, and the third group's type 7
    // at 180 degrees gives 12.
    EXPECT_EQ(toManeuverSymbol(54, RIGHT, 0,
                               roundabout({{4, {{6, 90.0}}}, {4, {{5, 0.0}}}, {4, {{7, 180.0}}}})),
              12);
    // Other maneuver types never look at the angle.
    EXPECT_EQ(toManeuverSymbol(2, RIGHT, 0, roundabout({{4, {{6, 180.0}}}})), 30);
}

// Each direction is a pair of a code and a flag, where flag 3 marks a direction that follows the
// route.
pellium::guidance::LaneRecord lane(int kind, int recommendation, std::vector<int> kinds,
                                   std::vector<pellium::guidance::LaneDirection> directions) {
    pellium::guidance::LaneRecord record;
    record.kind = kind;
    record.recommendation = recommendation;
    record.laneKinds = std::move(kinds);
    record.directions = std::move(directions);
    return record;
}

TEST(LaneConvert, LanesBecomeStatusDirectionBitsAndKinds) {
    const bl::mgr::common::BLLogContext log("LaneConvertTest");
    struct Case {
        pellium::guidance::LaneRecord record;
        GuidanceInfos::LaneStatus status;
        int combined, guided;
        bool hov;
        std::vector<int> kinds;
    };
    using S = GuidanceInfos::LaneStatus;
    // The combined field is the OR of the bits of all directions, the guided field only of those
    // with flag 3. In the first row code 6 gives 0x1 and code 9 gives 0x20, so combined is 0x21
    // and guided 0x1. The fourth row shows that guided bits do not depend on the recommendation:
    // the status is unknown, yet both bits are set. Codes without a bit, such as 12, add nothing.
    const Case cases[] = {
        {lane(1, 3, {}, {{6, 3}, {9, 0}}), S::RECOMMENDED, 0x21, 0x1, false, {}},
        {lane(1, 2, {}, {{1, 0}, {2, 3}}), S::RECOMMENDED, 0x180, 0x100, false, {}},
        {lane(1, 1, {2, 10, 11}, {{3, 0}, {4, 0}, {5, 0}}), S::NOT_RECOMMENDED, 0x54, 0, true, {10, 11}},
        {lane(1, 0, {1}, {{7, 3}, {8, 3}}), S::UNKNOWN, 0xa, 0xa, true, {}},
        {lane(1, 3, {5}, {{12, 3}, {0, 3}}), S::RECOMMENDED, 0, 0, false, {}},
    };
    for (const Case& c : cases) {
        LaneList full;
        convertLanes(log, true, {c.record}, full, true);
        // An assertion that stops the test is needed here, because the next lines index the first
        // lane.
        ASSERT_EQ(full.size(), 1u);
        EXPECT_EQ(full[0].laneStatus, c.status);
        EXPECT_EQ(full[0].combinedFollowingLaneDirection, c.combined);
        EXPECT_EQ(full[0].guidedFollowingLaneDirection, c.guided);
        EXPECT_EQ(full[0].isHOVLane, c.hov);
        EXPECT_EQ(full[0].laneOccupancy, 0);
        std::vector<int> kinds;
        // Converted to plain ints so that the kinds can be compared with the numbers in the case
        // table.
        for (auto kind : full[0].laneKinds) kinds.push_back(static_cast<int>(kind));
        EXPECT_EQ(kinds, c.kinds);
        // The route list's variant: the same lane without its kinds.
        LaneList routeList;
        EXPECT_TRUE(convertRouteListLanes(log, false, {c.record}, routeList, false));
        ASSERT_EQ(routeList.size(), 1u);
        EXPECT_EQ(routeList[0].combinedFollowingLaneDirection, c.combined);
        EXPECT_TRUE(routeList[0].laneKinds.empty());
    }
}

TEST(LaneConvert, OnlyLaneRecordsCountAndTheLastRecommendationSetIsUsed) {
    const bl::mgr::common::BLLogContext log("LaneConvertTest");
    const EngineLanes records = {lane(1, 3, {2}, {{6, 3}, {9, 0}}), lane(0, 3, {}, {{6, 3}}),
                                 lane(1, 1, {}, {{12, 0}})};
    LaneList lanes;
    convertLanes(log, false, records, lanes, false);
    EXPECT_EQ(lanes.size(), 2u);
    // Lanes are numbered after filtering, so the third record appears as lane[1]. Its only
    // direction has flag 0, which leaves the part after "best recommended lane:" empty, while the
    // unknown code 12 is still written as NONE.
    EXPECT_EQ(laneDescription(records),
              "lane[0]:LR_BEST_RECOMMENDED,isHOVLane,best recommended lane: LD_AHEAD,"
              "lane directions: LD_AHEAD,LD_LEFT_ONE,"
              "lane[1]:LR_NOT_RECOMMEND,best recommended lane: lane directions: NONE,");

    // The result tells whether any lane was converted: a lone record of kind 2 is skipped, which
    // gives false.
    LaneList none;
    EXPECT_FALSE(convertRouteListLanes(log, false, {lane(2, 3, {}, {{6, 3}})}, none, false));

    // No recommendation keeps what was there; two sets: only the second counts.
    ManeuverMetaInfo meta;
    LaneList kept = lanes;
    EXPECT_FALSE(convertLaneInfos(log, meta, kept, true));
    EXPECT_EQ(kept.size(), 2u);
    // The list being filled already holds two lanes and the first set has two more, so ending with
    // one lane proves that the old content is replaced and the sets are not joined.
    meta.LaneRecommendation = {{lane(1, 3, {}, {{6, 3}}), lane(1, 1, {}, {})},
                               {lane(1, 2, {}, {{3, 3}})}};
    EXPECT_TRUE(convertLaneInfos(log, meta, kept, false));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].combinedFollowingLaneDirection, 0x40);
}

// Every row of the lane tables, one lane each, through every form of the conversion: the full
// one, the route list's and the meta information's lane recommendation (the next maneuver's).
TEST(LaneConvert, EveryRowOfTheLaneTables) {
    const bl::mgr::common::BLLogContext log("LaneConvertTest");
    using S = GuidanceInfos::LaneStatus;
    // Returns the forms in a fixed order, full, route list, panel, which the kind checks below
    // rely on by index. The size checks do not stop the test, since a stopping assertion cannot be
    // used in a function that returns a value. Callers therefore read lanes with at(), which
    // throws on an empty list.
    const auto convertAll = [&](const pellium::guidance::LaneRecord& record) {
        LaneList full;
        convertLanes(log, true, {record}, full, false);
        LaneList routeList;
        EXPECT_TRUE(convertRouteListLanes(log, false, {record}, routeList, false));
        ManeuverMetaInfo meta;
        meta.LaneRecommendation = {{record}};
        LaneList panel;
        EXPECT_TRUE(convertLaneInfos(log, meta, panel, false));
        EXPECT_EQ(full.size(), 1u);
        EXPECT_EQ(routeList.size(), 1u);
        EXPECT_EQ(panel.size(), 1u);
        return std::vector<LaneList>{full, routeList, panel};
    };

    struct Recommendation {
        int recommendation;
        S status;
        const char* text;
    };
    const Recommendation recommendations[] = {
        {1, S::NOT_RECOMMENDED, "LR_NOT_RECOMMEND,"}, {2, S::RECOMMENDED, "LR_RECOMMENDED,"},
        {3, S::RECOMMENDED, "LR_BEST_RECOMMENDED,"},  {0, S::UNKNOWN, "UNKNOWN,"},
        {4, S::UNKNOWN, "UNKNOWN,"},                   {-1, S::UNKNOWN, "UNKNOWN,"},
    };
    for (const Recommendation& r : recommendations) {
        SCOPED_TRACE("recommendation " + std::to_string(r.recommendation));
        // Kinds and directions stay empty so that the status and its text depend on the
        // recommendation alone.
        const pellium::guidance::LaneRecord record = lane(1, r.recommendation, {}, {});
        for (const LaneList& lanes : convertAll(record)) EXPECT_EQ(lanes.at(0).laneStatus, r.status);
        EXPECT_EQ(laneDescription({record}),
                  std::string("lane[0]:") + r.text + "best recommended lane: lane directions: ");
    }

    struct Kind {
        int kind;
        bool hov, passed;
    };
    // A lane kind either sets the HOV flag (1 and 2), is handed on in the kind list (10 and 11),
    // or vanishes. The other numbers are direct neighbours of these, so a range check that is too
    // wide would fail.
    const Kind kinds[] = {{1, true, false},   {2, true, false},   {10, false, true}, {11, false, true},
                          {0, false, false},  {3, false, false},  {9, false, false}, {12, false, false}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE("lane kind " + std::to_string(k.kind));
        const std::vector<LaneList> forms = convertAll(lane(1, 3, {k.kind}, {}));
        for (const LaneList& lanes : forms) EXPECT_EQ(lanes.at(0).isHOVLane, k.hov);
        EXPECT_EQ(forms[0].at(0).laneKinds.size(), k.passed ? 1u : 0u);
        if (k.passed) {
            EXPECT_EQ(static_cast<int>(forms[0].at(0).laneKinds.at(0)), k.kind);
        }
        EXPECT_TRUE(forms[1].at(0).laneKinds.empty());
        // The panel form keeps the kinds just as the full form does; only the route list drops
        // them.
        EXPECT_EQ(forms[2].at(0).laneKinds, forms[0].at(0).laneKinds);
        // Kinds 10 and 11 leave no trace in the description, which mentions the HOV flag alone.
        EXPECT_EQ(laneDescription({lane(1, 3, {k.kind}, {})}),
                  std::string("lane[0]:LR_BEST_RECOMMENDED,") + (k.hov ? "isHOVLane," : "") +
                      "best recommended lane: lane directions: ");
    }

    struct DirectionRow {
        int code;
        const char* text;
        int bit;
    };
    // The bits do not follow the order of the codes: code 1 is 0x80 and code 6 is 0x1, so they
    // cannot be computed by shifting. Each known code has its own bit, which keeps combined values
    // unambiguous.
    const DirectionRow directions[] = {
        {1, "LD_UTURN_LEFT,", 0x80}, {2, "LD_UTURN_RIGHT,", 0x100}, {3, "LD_RIGHT_ONE,", 0x40},
        {4, "LD_RIGHT_TWO,", 0x4},   {5, "LD_RIGHT_THREE,", 0x10},  {6, "LD_AHEAD,", 0x1},
        {7, "LD_LEFT_THREE,", 0x8},  {8, "LD_LEFT_TWO,", 0x2},      {9, "LD_LEFT_ONE,", 0x20},
        {0, "NONE,", 0},             {10, "NONE,", 0},              {-1, "NONE,", 0},
    };
    for (const DirectionRow& d : directions) {
        SCOPED_TRACE("direction code " + std::to_string(d.code));
        EXPECT_EQ(laneDirectionText(d.code), d.text);
        // Following the route (flag 3): in both fields; any other flag: combined only.
        for (const LaneList& lanes : convertAll(lane(1, 3, {}, {{d.code, 3}}))) {
            EXPECT_EQ(lanes.at(0).combinedFollowingLaneDirection, d.bit);
            EXPECT_EQ(lanes.at(0).guidedFollowingLaneDirection, d.bit);
        }
        for (const LaneList& lanes : convertAll(lane(1, 1, {}, {{d.code, 2}}))) {
            EXPECT_EQ(lanes.at(0).combinedFollowingLaneDirection, d.bit);
            EXPECT_EQ(lanes.at(0).guidedFollowingLaneDirection, 0);
        }
        // A direction with flag 3 is written twice, once as recommended and once in the full list.
        // This holds for unknown codes too, which give NONE in both places although they set no
        // bit.
        EXPECT_EQ(laneDescription({lane(1, 3, {}, {{d.code, 3}})}),
                  std::string("lane[0]:LR_BEST_RECOMMENDED,best recommended lane: ") + d.text +
                      "lane directions: " + d.text);
    }
}

}  // namespace
