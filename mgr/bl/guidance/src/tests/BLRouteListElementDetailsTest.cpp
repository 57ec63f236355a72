#include "guidance/BLRouteListElementDetails.h"

#include "common/BLLogContext.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace bl::mgr::guidance;

const bl::mgr::common::BLLogContext& log() {
    static const bl::mgr::common::BLLogContext context("RouteListElementDetailsTest");
    return context;
}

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
        EXPECT_EQ(getTurnListIconType(log(), c.maneuver, 120000), c.icon) << c.what;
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
        EXPECT_EQ(getTollFeeText(log(), c.fee, 50000), c.text);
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
        EXPECT_EQ(getCongestionDegree(log(), sections, c.start), c.degree) << "start " << c.start;
    }
    for (std::int32_t los = 0; los <= 6; ++los) {
        EXPECT_EQ(getCongestionDegree(log(), {{100, 0, los}}, 50), los >= 1 && los <= 5 ? los * 20 : 0)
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
    ASSERT_TRUE(getRouteSection(log(), element, 1, section));
    EXPECT_EQ(section.m_Start, 30000);
    EXPECT_EQ(section.m_End, 30000);
    section = RouteSection{7, 8};
    EXPECT_FALSE(getRouteSection(log(), element, 2, section));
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

}  // namespace
