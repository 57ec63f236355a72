#include "guidance/BLRouteListElementDetails.h"

#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace bl::mgr::guidance;

RouteListManeuver maneuver(std::vector<RouteListManeuver::Detail> details) {
    RouteListManeuver m;
    m.roadName = "Street 2";
    m.details = std::move(details);
    return m;
}

TEST(RouteListElementDetails, TheTurnIconIsTheFirstDetailsOrInvalid) {
    struct Case {
        const char* what;
        std::optional<RouteListManeuver> maneuver;
        std::int32_t icon;
    };
    const Case cases[] = {
        {"no maneuver", std::nullopt, 26},
        {"a maneuver without details", maneuver({}), 26},
        {"a right turn", maneuver({{2, 131}}), 12},
        {"the first detail counts", maneuver({{17, 131}, {2, 131}}), 23},
        {"the destination", maneuver({{16, 112}}), 24},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getTurnListIconType(c.maneuver, 120000), c.icon) << c.what;
    }
}

TEST(RouteListElementDetails, TheTollFeeIsRoundedToWholeUnitsAndNothingIsZero) {
    struct Case {
        std::optional<RouteListTollFee> fee;
        const char* text;
    };
    const Case cases[] = {
        {std::nullopt, "0"},
        {RouteListTollFee{0.00005F, "EUR"}, "0"},
        {RouteListTollFee{0.0F, "EUR"}, "0"},
        {RouteListTollFee{12.6F, "EUR"}, "13 EUR"},
        {RouteListTollFee{12.4F, "EUR"}, "12 EUR"},
        {RouteListTollFee{0.6F, "JPY"}, "1 JPY"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getTollFeeText(c.fee, 50000), c.text);
    }
}

TEST(RouteListElementDetails, CongestionIsTheLevelOfTheFirstSectionHoldingTheStart) {
    // Sections in route order: a jam from 90 000 to 60 000, slow traffic on to 20 000.
    const std::vector<RouteListTrafficSection> sections{
        {90000, 60000, 5}, {60000, 20000, 3}, {20000, 10000, 255}, {70000, 50000, 1}};
    struct Case {
        std::int32_t start;
        std::int32_t degree;
    };
    const Case cases[] = {
        {90000, 100},  // the section's own start belongs to it
        {60001, 100},
        {60000, 60},   // its end belongs to the next one (the overlapping one comes later)
        {20001, 60},
        {15000, 0},    // a level the engine does not know
        {95000, 0},    // ahead of every section
        {10000, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getCongestionDegree(sections, c.start), c.degree) << "start " << c.start;
    }
    for (std::int32_t los = 0; los <= 6; ++los) {
        EXPECT_EQ(getCongestionDegree({{100, 0, los}}, 50), los >= 1 && los <= 5 ? los * 20 : 0)
            << "LOS " << los;
    }
}

TEST(RouteListElementDetails, AnElementsSectionIsThatOfItsItemAndItsStartThatOfTheFirst) {
    RouteListElement element;
    element.key = 30005;
    RouteListItem road;
    road.startOfEvent = 50000;
    road.endOfEvent = 30000;
    RouteListItem exit;
    exit.startOfEvent = exit.endOfEvent = 30000;
    element.items = {{1510, road}, {1004, exit}};
    EXPECT_EQ(getStartPosition(element), 50000);
    RouteSection section;
    ASSERT_TRUE(getRouteSection(element, 1, section));
    EXPECT_EQ(section.m_Start, 30000);
    EXPECT_EQ(section.m_End, 30000);
    section = RouteSection{7, 8};
    EXPECT_FALSE(getRouteSection(element, 2, section));
    EXPECT_EQ(section.m_Start, 7);
    EXPECT_EQ(section.m_End, 8);
    EXPECT_EQ(getStartPosition(RouteListElement()), 0);
}

// The length is that of the leading item, the type that of the first facility, both among the
// types the list shows; a waypoint is one whatever the list shows.
TEST(RouteListElementDetails, AnElementsLengthAndTypeAreThoseOfTheTypesTheListShows) {
    auto item = [](std::int32_t type, std::uint32_t start, std::uint32_t end) {
        RouteListItem u;
        u.startOfEvent = start;
        u.endOfEvent = end;
        return std::make_pair(type, u);
    };
    // What the route list shows: road names, motorway entries, exits and junctions, toll
    // booths, waypoints and ferries.
    const std::vector<std::int32_t> turnList{1510, 1003, 1004, 1005, 1100, 1, 2000};
    // Route-list element types.
    constexpr std::int32_t INVALID = 0, SERVICEAREA = 1, TOLLGATE_IN = 4, WAYPOINT = 10,
                           DESTINATION = 11, FERRY = 12, ROADNAME = 13;
    struct Case {
        const char* what;
        std::vector<std::pair<std::int32_t, RouteListItem>> items;
        std::vector<std::int32_t> filter;
        std::int32_t length;
        std::int32_t type;
        std::int32_t position = 30000;
    };
    const Case cases[] = {
        {"a toll booth with a parking area at its end", {item(1100, 85000, 80000), item(1001, 80000, 80000)},
         turnList, 5000, TOLLGATE_IN},
        {"a toll booth with a service area at its end", {item(1100, 85000, 80000), item(1000, 80000, 80000)},
         turnList, 5000, TOLLGATE_IN},
        {"the parking area leads when every type counts", {item(1100, 85000, 80000), item(1001, 80000, 80000)},
         {}, 0, TOLLGATE_IN},
        {"a road name behind its maneuver", {item(2, 30000, 30000), item(1510, 90000, 30000)}, turnList, 60000,
         ROADNAME},
        {"a ferry before its road name", {item(1510, 90000, 30000), item(2000, 50000, 30000)}, turnList, 20000,
         FERRY},
        {"a service area on a named road", {item(1000, 50000, 50000), item(1510, 90000, 30000)}, turnList,
         60000, ROADNAME},
        {"the service area when every type counts", {item(1000, 50000, 50000), item(1510, 90000, 30000)}, {},
         60000, SERVICEAREA},
        {"a waypoint the filter leaves out", {item(1510, 90000, 30000), item(1, 30000, 30000)}, {1510}, 60000,
         WAYPOINT},
        {"the destination", {item(1, 0, 0)}, turnList, 0, DESTINATION, 0},
        {"none of the listed types: the first item", {item(3001, 40000, 10000), item(2, 10000, 10000)},
         turnList, 30000, INVALID},
        {"no items", {}, turnList, 0, INVALID},
    };
    for (const Case& c : cases) {
        RouteListElement element;
        element.key = c.position;
        element.items = c.items;
        EXPECT_EQ(getElementLength(element, c.filter), c.length) << c.what;
        EXPECT_EQ(getElementType(element, c.filter), c.type) << c.what;
    }
}

std::pair<std::int32_t, RouteListItem> itemOf(std::int32_t type, std::uint32_t start, std::uint32_t end,
                                              std::int32_t interchangeKind = 0, const std::string& locationId = "") {
    RouteListItem u;
    u.startOfEvent = start;
    u.endOfEvent = end;
    u.interchangeKind = interchangeKind;
    u.locationId.assign(locationId.begin(), locationId.end());
    return {type, u};
}

RouteListElement elementOf(std::int32_t key, std::vector<std::pair<std::int32_t, RouteListItem>> items) {
    RouteListElement element;
    element.key = key;
    element.items = std::move(items);
    return element;
}

// The highway list's types of an element, all or the single one, kept once asked.
TEST(RouteListElementDetails, TheTypeListNamesEachFacilityAndTheSingleTypeTheRamp) {
    const std::vector<std::int32_t> highway{1003, 1004, 1005, 1000, 1001, 1100};
    struct Case {
        const char* what;
        std::vector<std::pair<std::int32_t, RouteListItem>> items;
        std::vector<std::int32_t> filter;
        std::vector<std::int32_t> list;
        std::int32_t single;
    };
    const Case cases[] = {
        {"a toll booth, an exit-only exit and a junction",
         {itemOf(1005, 100, 100), itemOf(1004, 100, 100, 1), itemOf(1100, 100, 100)}, highway, {4, 9, 6}, 5},
        {"an entry of a full interchange and a service area", {itemOf(1000, 100, 100), itemOf(1003, 100, 100)},
         highway, {7, 1}, 4},
        {"an entry-only entry and a parking area", {itemOf(1003, 100, 100, 1), itemOf(1001, 100, 100)}, highway,
         {8, 2}, 4},
        {"a waypoint, whatever else", {itemOf(1100, 100, 100), itemOf(1, 100, 100)}, highway, {0}, 0},
        {"a maneuver when the filter admits it", {itemOf(2, 100, 100)}, {}, {3}, 0},
        {"a maneuver the filter leaves out", {itemOf(2, 100, 100)}, highway, {}, 0},
        {"an exit the filter leaves out", {itemOf(1004, 100, 100)}, {1100}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RouteListElement element = elementOf(100, c.items);
        RouteListElementTypeCache cache;
        EXPECT_EQ(getElementTypeList(element, c.filter, false, cache), c.list);
        RouteListElementTypeCache singleCache;
        EXPECT_EQ(getElementTypeList(element, c.filter, true, singleCache), std::vector<std::int32_t>{c.single});
        // Kept: an item added later changes neither.
        element.items.push_back(itemOf(1003, 100, 100, 1));
        if (!c.list.empty()) {
            EXPECT_EQ(getElementTypeList(element, c.filter, false, cache), c.list);
        }
        EXPECT_EQ(getElementTypeList(element, c.filter, true, singleCache), std::vector<std::int32_t>{c.single});
    }
}

TEST(RouteListElementDetails, RouteInfoPropertiesAreWhatTheElementHoldsAndWhereItLies) {
    namespace RouteInfos = ::qz::iface::mgr::com::quellor::navigation::RouteInfos;
    using P = RouteInfos::RouteInfoProperties;
    // A motorway from 900 000 to 400 000 and a toll road on from 400 000 to 150 000.
    RouteListElementMap elements;
    elements[900000] = elementOf(900000, {itemOf(1006, 900000, 400000)});
    elements[400000] = elementOf(400000, {itemOf(1103, 400000, 150000)});
    struct Case {
        const char* what;
        std::int32_t key;
        std::vector<std::pair<std::int32_t, RouteListItem>> items;
        std::vector<RouteInfos::RouteInfoPropertyPresence P::*> present;
    };
    const Case cases[] = {
        {"a toll booth on the toll road", 200000, {itemOf(1100, 200000, 200000)}, {&P::tollRoad, &P::motorway}},
        {"a service area on the motorway", 600000, {itemOf(1000, 600000, 600000)},
         {&P::serviceAccess, &P::motorway}},
        {"an exit where the motorway ends", 400000, {itemOf(1004, 400000, 400000)},
         {&P::motorwayIntersection, &P::motorway}},
        {"a junction off the motorway", 100000, {itemOf(1005, 100000, 100000)}, {&P::motorwayIntersection}},
        {"a ferry on the motorway is no motorway", 700000, {itemOf(2000, 700000, 650000)}, {&P::ferry}},
        {"a road on the motorway is none either", 700000, {itemOf(1510, 800000, 700000)}, {}},
        {"an intermediate waypoint", 500000, {itemOf(1, 500000, 500000)}, {&P::waypoint, &P::motorway}},
        {"the destination", 0, {itemOf(1, 0, 0)}, {&P::waypoint, &P::finalDestination}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        P expected;
        for (auto field : c.present) expected.*field = RouteInfos::RouteInfoPropertyPresence::PRESENT;
        const P properties = getRouteInfoProperties(elementOf(c.key, c.items), c.key, elements);
        EXPECT_TRUE(properties == expected);
    }
}

TEST(RouteListElementDetails, TheLocationIdIsTheLastItemsThatHasOne) {
    std::vector<std::uint8_t> id{9};
    EXPECT_FALSE(getLocationId(elementOf(100, {itemOf(1510, 200, 100)}), id));
    EXPECT_EQ(id, std::vector<std::uint8_t>{9});
    EXPECT_TRUE(getLocationId(
        elementOf(100, {itemOf(1510, 200, 100, 0, "A"), itemOf(1004, 100, 100, 0, "B"), itemOf(1, 100, 100)}),
        id));
    EXPECT_EQ(id, std::vector<std::uint8_t>{'B'});
}

// Every line of these functions is the element information's, whoever asks.
TEST(RouteListElementDetails, TheirLinesAreTheElementInformationsOwn) {
    qztest::LogCapture capture;
    RouteListElement element;
    element.items = {{1510, RouteListItem()}};
    RouteSection section;
    getRouteSection(element, 0, section);
    getRouteSection(element, 1, section);
    getTurnListIconType(maneuver({}), 0);
    getTurnListIconType(maneuver({{2, 131}}), 0);
    getTollFeeText(RouteListTollFee{12.6F, "EUR"}, 0);
    getCongestionDegree({{100, 0, 5}}, 50);
    std::vector<std::uint8_t> id;
    getLocationId(element, id);
    std::set<std::string> contexts;
    for (const qztest::LogLine& line : capture.lines()) {
        if (line.m_Level == qz::base::log::LEVEL_DEBUG) contexts.insert(line.m_Context);
    }
    EXPECT_EQ(contexts, std::set<std::string>{"bl::mgr::guidance::RouteListElementInformation"});
    for (const char* text : {"get RouteSection from m_roadBookElements by index",
                             "can't get RouteSection from m_roadBookElements by index = 1",
                             "no maneuver detail, iconType invalid"}) {
        EXPECT_TRUE(capture.has(qz::base::log::LEVEL_DEBUG, text)) << text;
    }
}

}  // namespace
