// The road-book store (merging, list windows, motorway sections) and its conversion into
// maneuver-list entries.

#include "guidance/BLRoadBookData.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace bl::mgr::guidance;
namespace GuidanceInfos = qz::iface::mgr::com::quellor::navigation::GuidanceInfos;

RoadBookElement element(int type, const std::string& name = std::string()) {
    RoadBookElement e;
    e.elementType = type;
    e.name = name;
    return e;
}

// The store is one shared instance for the whole process, so whatever one test leaves in it would
// show up in the next.
class RoadBookDataTest : public ::testing::Test {
protected:
    // Two calls are needed because clearData() keeps the subscription kind; without the second,
    // the kind 2 set in the last store test would survive.
    void SetUp() override {
        store().clearData();
        store().setSubscriptionKind(0);
    }
    void TearDown() override { SetUp(); }
    static BLRoadBookData& store() { return BLRoadBookData::getInstance(); }
    // The keys come out in the container's own order, by rising distance, so expected lists are
    // written ascending whatever the insertion order.
    static std::vector<std::uint32_t> keys(const RoadBookElements& elements) {
        std::vector<std::uint32_t> out;
        for (const auto& e : elements) out.push_back(e.first);
        return out;
    }
};

TEST_F(RoadBookDataTest, AManeuverGivesWayAndEveryOtherElementStays) {
    struct Case {
        int first, second, kept;
    };
    // In the last two rows both elements have the same type, so only the name tells which one
    // survived.
    const Case cases[] = {
        {RB_MANEUVER, RB_MOTORWAY_EXIT, RB_MOTORWAY_EXIT},
        {RB_MOTORWAY_EXIT, RB_MANEUVER, RB_MOTORWAY_EXIT},
        {RB_TOLL_BOOTH, RB_TOLL_BOOTH, RB_TOLL_BOOTH},
        {RB_MANEUVER, RB_MANEUVER, RB_MANEUVER},
    };
    for (const Case& c : cases) {
        // Without this, the element kept by the previous row would still sit at 500 and take part
        // in the next merge.
        store().clearData();
        store().addRoadBookData({{500, element(c.first, "first")}});
        store().addRoadBookData({{500, element(c.second, "second")}});
        ASSERT_EQ(store().getElementCount(), 1u);
        const RoadBookElement& kept = store().elements().at(500);
        EXPECT_EQ(kept.elementType, c.kept);
        // Only the type that came first decides: a maneuver is replaced even by another maneuver,
        // while a toll booth keeps its place against a second toll booth.
        EXPECT_EQ(kept.name, c.first == RB_MANEUVER ? "second" : "first");
    }
}

TEST_F(RoadBookDataTest, AWindowPicksElementsAheadOnceAndShownOnesStillCount) {
    // The keys are distances to the route's end, so an element is ahead when its key is below the
    // vehicle's position: from 300, the elements at 100 and 200 are ahead and 400 is already
    // passed.
    store().addRoadBookData({{100, element(RB_MANEUVER)}, {200, element(RB_WAYPOINT)},
                             {400, element(RB_MANEUVER)}, {900, element(RB_MANEUVER)}});
    struct Case {
        std::uint32_t position, start, count;
        std::vector<std::uint32_t> shownBefore, picked, shownAfter;
    };
    // A window starts at the element whose key equals the start, or at the lowest key for 0, and
    // runs towards larger distances. Elements already shown use up places without being picked
    // again: with count 3 and 100 and 200 shown, only 400 is picked. Start 300 picks nothing
    // although 400 lies above it.
    const Case cases[] = {
        {300, 0, 2, {}, {100, 200}, {100, 200}},
        {300, 0, 2, {100, 200}, {}, {100, 200}},
        {500, 0, 3, {100, 200}, {400}, {100, 200, 400}},
        {500, 0, 2, {100}, {200}, {100, 200}},
        {1000, 200, 2, {}, {200, 400}, {200, 400}},
        {1000, 300, 2, {}, {}, {}},      // no element at the start distance
        {500, 0, 0, {}, {}, {}},
        {50, 0, 5, {}, {}, {}},          // everything lies behind the vehicle
    };
    for (const Case& c : cases) {
        // selectElements() adds what it picks to this list, so each row works on a copy.
        std::vector<std::uint32_t> shown = c.shownBefore;
        RoadBookElements out;
        // The result is true even when nothing was picked, so a caller has to look at the output
        // to know whether the window was empty.
        EXPECT_TRUE(store().selectElements(c.position, c.start, c.count, shown, out));
        EXPECT_EQ(keys(out), c.picked) << "position " << c.position << " start " << c.start;
        EXPECT_EQ(shown, c.shownAfter) << "position " << c.position << " start " << c.start;
    }
    RoadBookElements collected;
    collected.emplace(400, element(RB_FERRY));
    // 333 is not in the store and is skipped, 900 is added, and 400 keeps the ferry already
    // collected instead of the store's maneuver.
    store().collectElements({900, 400, 333}, collected);
    EXPECT_EQ(keys(collected), (std::vector<std::uint32_t>{400, 900}));
    EXPECT_EQ(collected.at(400).elementType, RB_FERRY);
}

TEST_F(RoadBookDataTest, SectionsFirstNameAndClearingKeepTheKind) {
    BLRoadBookData::FirstElementName first;
    EXPECT_FALSE(store().getFirstElementName(first));
    store().setSubscriptionKind(2);
    // The section is given from its larger distance to its smaller one, and both ends belong to
    // it: 600 and 800 are inside, 599 and 801 are not.
    store().addMotorwaySection({800, 600});
    // The element at 50 is listed second, yet its name is the one returned: the lowest distance
    // counts, not the order of adding.
    store().addRoadBookData({{700, element(RB_MANEUVER, "near")}, {50, element(RB_WAYPOINT, "end")}});
    EXPECT_TRUE(store().getFirstElementName(first));
    EXPECT_EQ(first.name, "end");
    EXPECT_EQ(first.value, 100);
    for (std::uint32_t d : {600u, 700u, 800u}) EXPECT_TRUE(store().isInMotorwaySection(d)) << d;
    for (std::uint32_t d : {599u, 801u}) EXPECT_FALSE(store().isInMotorwaySection(d)) << d;
    // Elements and sections go, the subscription kind stays.
    store().clearData();
    EXPECT_EQ(store().getElementCount(), 0u);
    EXPECT_FALSE(store().isInMotorwaySection(700));
    EXPECT_EQ(store().getSubscriptionKind(), 2);
}

TEST_F(RoadBookDataTest, ElementsBecomeManeuverEntriesByTheirType) {
    // The section has to be in the store before the conversion, which takes the highway flag from
    // there and not from the elements.
    store().addMotorwaySection({800, 600});
    GuidanceManeuver turn;
    turn.maneuverType = 2;
    turn.maneuverSymbol = 30;
    turn.lanes.resize(2);
    GuidanceManeuver ferry = turn;
    // This stays an RB_MANEUVER element; the maneuver type 38 alone makes its entry a FERRY.
    ferry.maneuverType = 38;
    PoiItemData poi;
    poi.name = "Rest";
    poi.iconPath = "icon";
    poi.onRoute = true;
    // The third value is the attribute type. "a" and "c" have type 500 and are kept, "b" with 12
    // is dropped; the number 2.5 in "c" cannot be given as text and arrives as an empty string.
    poi.attributes = {{"a", 1, 500, std::string("x")}, {"b", 2, 12, std::string("y")},
                      {"c", 3, 500, 2.5}};
    TollBoothDecision toll;
    toll.amount = 4.5f;
    toll.currency = "EUR";
    toll.lanes.resize(1);

    RoadBookElements elements;
    // The name carries the distance, so every converted entry can be matched to its source
    // element.
    auto add = [&](std::uint32_t d, int type, RoadBookElementData data) {
        RoadBookElement e = element(type, "n" + std::to_string(d));
        e.data = data;
        e.latitude = 48.0;
        e.longitude = 11.0;
        elements.emplace(d, e);
    };
    add(599, RB_MANEUVER, turn);
    add(600, RB_MANEUVER, ferry);
    add(700, RB_POI_SERVICE_AREA, poi);
    // A parking area without POI data still becomes an entry, with the plain number 0 as its data.
    add(750, RB_POI_PARKING_AREA, std::uint64_t{0});
    add(800, RB_TOLL_BOOTH, toll);
    // The junction is given POI data on purpose: its element type has no use for it, so the entry
    // carries 0. The waypoint's 3 below is likewise not passed on.
    add(900, RB_MOTORWAY_JUNCTION, poi);
    add(950, RB_WAYPOINT, std::uint64_t{3});

    // One entry is there beforehand, so seven elements make eight entries and the converted ones
    // start at index 1.
    std::vector<BLRoadBookDataConvert::ManeuverInfo> out(1);
    BLRoadBookDataConvert::getInstance().convertElements(
        GuidanceInfos::ManeuverOpeType::MANEUVEROPE_DELETE, elements, out);
    ASSERT_EQ(out.size(), 8u);  // appended after what was there
    using T = GuidanceInfos::ManeuverElementType;
    // The alternative is the index in the entry's data variant: 1 for a maneuver, 2 for a POI, 3
    // for a toll booth and 0 for a plain number.
    const struct {
        std::uint32_t distance;
        T type;
        std::size_t alternative;
        bool highway;
    } expected[] = {
        {599, T::MANEUVER, 1, false}, {600, T::FERRY, 1, true}, {700, T::POI_SERVICE_AREA, 2, true},
        {750, T::POI_PARKING_AREA, 0, true}, {800, T::TOLL_BOOTH, 3, true},
        {900, T::MOTORWAY_JUNCTION, 0, false}, {950, T::WAYPOINT, 0, false},
    };
    for (std::size_t i = 0; i < 7; ++i) {
        const auto& info = out[i + 1];
        EXPECT_EQ(info.Distance, expected[i].distance);
        EXPECT_EQ(info.ElementType, expected[i].type) << info.Distance;
        EXPECT_EQ(info.ManeuverData.index(), expected[i].alternative) << info.Distance;
        EXPECT_EQ(info.HighWay, expected[i].highway) << info.Distance;
        EXPECT_EQ(info.ManeuverOpeType, GuidanceInfos::ManeuverOpeType::MANEUVEROPE_DELETE);
        EXPECT_EQ(info.Name, "n" + std::to_string(info.Distance));
        EXPECT_EQ(info.geoCoordinate.latitude, 48.0);
        // The conversion leaves the travel time at 0.
        EXPECT_EQ(info.ManeuverTraveTime.DistanceToEndTime, 0u);
        if (expected[i].alternative == 0) {
            EXPECT_EQ(std::get<0>(info.ManeuverData), 0u) << info.Distance;
        }
    }
    // Entries follow rising distance, so out[1] is the turn at 599, out[3] the service area at 700
    // and out[5] the toll booth at 800.
    const auto& maneuver = std::get<GuidanceInfos::GuidanceManeuver>(out[1].ManeuverData);
    EXPECT_EQ(maneuver.ManeuverSymbol, GuidanceInfos::ManeuverSymbol::TURN_RIGHT);
    EXPECT_EQ(maneuver.LaneInfos.LaneInfos.size(), 2u);
    const auto& rest = std::get<GuidanceInfos::ManeuverPoi>(out[3].ManeuverData);
    EXPECT_EQ(rest.Name, "Rest");
    EXPECT_EQ(rest.IconPath, "icon");
    EXPECT_TRUE(rest.onRoute);
    ASSERT_EQ(rest.Attributes.size(), 2u);  // only the attributes of type 500
    EXPECT_EQ(rest.Attributes[0].Name, "a");
    EXPECT_EQ(std::get<std::string>(rest.Attributes[0].Value), "x");
    EXPECT_EQ(rest.Attributes[1].AttrId, 3u);
    EXPECT_EQ(std::get<std::string>(rest.Attributes[1].Value), "");
    const auto& booth = std::get<GuidanceInfos::TollBooth>(out[5].ManeuverData);
    EXPECT_FLOAT_EQ(booth.MonetaryValue.amount, 4.5f);
    EXPECT_EQ(booth.MonetaryValue.currency, "EUR");
    EXPECT_EQ(booth.LaneInfos.LaneInfos.size(), 1u);

    std::vector<BLRoadBookDataConvert::ManeuverInfo> none;
    BLRoadBookDataConvert::getInstance().convertElements(
        GuidanceInfos::ManeuverOpeType::MANEUVEROPE_ADD, {}, none);
    EXPECT_TRUE(none.empty());
}

}  // namespace
