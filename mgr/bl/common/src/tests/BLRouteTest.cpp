/*
 * Exercises a route's waypoint list: how inserts, deletes and moves change it, how the current
 * index follows, and how the list is turned into engine descriptions, interface entries and
 * location records. Most tests build a route with routeOf from a string of letters, change it
 * through its methods and read it back with namesOf or numbersOf, so an expectation is a short
 * string or a row of numbers. An upper case letter marks a tagged waypoint, which the engine
 * numbering and the shown list do not count. Two tests need no route: one follows a route handle
 * to its deletion, the other converts criteria to engine codes and back.
 */
#include "common/BLRoute.h"
#include "common/BLRouteContainer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace common {
namespace {

namespace pellium = qz::sdk::com::quellor::pellium;
typedef pellium::route::RouteCriterion Criterion;
// Compared as whole vectors, so the order of the pairs counts as much as their numbers.
typedef std::vector<Criterion> Criteria;

// The description is the name that namesOf reads back; the tag is what makes the counting methods
// pass over the waypoint.
BLLocation named(const std::string& name, bool tagged = false) {
    BLLocation location;
    location.setDescription(name);
    if (tagged) location.setTag(BLLocation::kInsertedWaypointTag);
    return location;
}

// A route of waypoints named by the letters of names; upper case ones carry the tag.
BLRoute routeOf(const std::string& names) {
    BLRoute route;
    for (char c : names) {
        // Inserting at the current count appends, so the letters keep their order: "abc" gives
        // positions 0, 1 and 2. isupper returns an int, and its nonzero values become true for the
        // tag.
        route.insertWaypoint(route.getNumberOfWaypoints(), named(std::string(1, c), std::isupper(c)),
                             route::LocalRouteSettings(), false);
    }
    return route;
}

// One string shows both the order and the number of waypoints, because routeOf gives each a
// one-letter description.
std::string namesOf(const BLRoute& route) {
    std::string names;
    for (const BLRouteWaypoint& waypoint : route.getWaypoints()) {
        names += waypoint.location.getDescription();
    }
    return names;
}

std::vector<int> numbersOf(const pellium::route::WaypointDescriptions& descriptions) {
    std::vector<int> numbers;
    for (const auto& description : descriptions) {
        // Attribute 1 holds the waypoint's number. A missing attribute or a value of another type
        // than uint16_t throws here, so a badly filled description fails the test instead of
        // yielding a wrong number.
        numbers.push_back(boost::get<uint16_t>(description.attributes.at(1)));
    }
    return numbers;
}

TEST(BLRoute, InsertAtTheCountAppendsAndBeyondDoesNothing) {
    BLRoute route = routeOf("ab");
    // Position 2 equals the count of "ab", so "c" is appended; the last argument sets its flag.
    route.insertWaypoint(2, named("c"), route::LocalRouteSettings(), true);
    // The count is 3 by now, so position 4 would leave a gap and the call changes nothing.
    route.insertWaypoint(4, named("x"), route::LocalRouteSettings(), false);
    route.insertWaypoint(0, named("s"), route::LocalRouteSettings(), false);
    EXPECT_EQ("sabc", namesOf(route));
    // The insert at 0 pushed "c" from 2 to 3, and its flag went with it.
    EXPECT_TRUE(route.getWaypoints()[3].flag);
    // Appending does not mark a final destination; that takes a call of markFinalDestination.
    EXPECT_FALSE(route.getWaypoints()[3].finalDestination);
}

TEST(BLRoute, FinalDestinationIsTheLastAndClearedWhenItsLocationIsReplaced) {
    // With no waypoint to mark, the call must neither fail nor create one.
    BLRoute empty;
    empty.markFinalDestination();
    EXPECT_EQ(0u, empty.getNumberOfWaypoints());

    BLRoute route = routeOf("abc");
    route.markFinalDestination();
    EXPECT_TRUE(route.getWaypoints()[2].finalDestination);
    route.insertWaypoint(3, named("d"), route::LocalRouteSettings(), false);
    // The mark has to be asked for again after an append. Afterwards "d" at 3 carries it and "c"
    // at 2 does not, so the two are never both final.
    route.markFinalDestination();
    EXPECT_FALSE(route.getWaypoints()[2].finalDestination);
    EXPECT_TRUE(route.getWaypoints()[3].finalDestination);

    // The new location takes the place of "d" but does not inherit its mark, so a caller that
    // still wants one must mark again.
    EXPECT_TRUE(route.setWaypointLocation(3, named("e")));
    EXPECT_FALSE(route.getWaypoints()[3].finalDestination);
    // Position 4 equals the count. Unlike insertWaypoint, setting a location there does not
    // append: it returns false and the names stay "abce".
    EXPECT_FALSE(route.setWaypointLocation(4, named("f")));
    EXPECT_EQ("abce", namesOf(route));
}

TEST(BLRoute, DeleteWaypointsKeepsTheCurrentIndexOnItsWaypoint) {
    struct Case {
        const char* names;
        int32_t current;
        // Positions in the list as it was before the call, not necessarily sorted: {3, 0} takes
        // "d" and "a" out of "abcd". A position past the end, such as 7 in a list of three,
        // removes nothing.
        std::vector<uint32_t> deleted;
        const char* expectedNames;
        // Counted in the shortened list. With "abcd", current 2 and {0} deleted, "c" stays current
        // but now sits at 1.
        int32_t expectedCurrent;
    };
    // Example of the hand-over: in "abcd" with current 2, deleting {1, 2} takes "c" itself; the
    // next one kept is "d", which lands at 1 in "ad". With current 3 and {3, 0} deleted nothing
    // follows "d", so "c" at 1 of "bc" becomes current.
    const Case cases[] = {
        // A deleted current destination hands over to the next one, never back to a passed one.
        {"abc", 1, {1}, "ac", 1},
        {"abc", 0, {0}, "bc", 0},
        {"abcd", 2, {0}, "bcd", 1},
        {"abcd", 2, {1, 2}, "ad", 1},
        {"abcd", 1, {0, 1}, "cd", 0},
        {"abcd", 1, {1, 2}, "ad", 1},
        // The last one deleted: the last kept before it.
        {"abcd", 3, {3, 0}, "bc", 1},
        {"abc", 1, {7}, "abc", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.names) + " current " + std::to_string(c.current));
        BLRoute route = routeOf(c.names);
        route.setCurrentWaypointIndex(c.current);
        route.deleteWaypoints(c.deleted);
        EXPECT_EQ(c.expectedNames, namesOf(route));
        EXPECT_EQ(c.expectedCurrent, route.getCurrentWaypointIndex());
    }
}

TEST(BLRoute, MoveWaypointInsertsIntoTheShortenedList) {
    struct Case {
        // The target counts in the list without the moved waypoint. For 1 to 2, "b" leaves "acd"
        // and goes in at 2, giving "acbd"; counted in the old list it would not have moved at all.
        size_t from, to;
        bool moved;
        const char* expected;
    };
    // Both positions must be below the count of four, so 4 is refused on either side and the list
    // stays as it was. Moving a waypoint onto itself still reports true.
    const Case cases[] = {
        {0, 3, true, "bcda"}, {3, 0, true, "dabc"}, {1, 2, true, "acbd"},
        {2, 2, true, "abcd"}, {4, 0, false, "abcd"}, {0, 4, false, "abcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + "->" + std::to_string(c.to));
        BLRoute route = routeOf("abcd");
        EXPECT_EQ(c.moved, route.moveWaypoint(c.from, c.to));
        EXPECT_EQ(c.expected, namesOf(route));
    }
}

TEST(BLRoute, RouteCriteriaOfWaypoints) {
    BLRoute route;
    // An empty route has no current waypoint to ask and answers SHORT.
    EXPECT_EQ(BLRoute::ROUTE_CRITERION_SHORT, route.getCurrentRouteCriterion());
    route = routeOf("abc");
    route.setRouteCriterionForAll(BLRoute::ROUTE_CRITERION_SHORT, 0);
    route.setWaypointRouteCriterion(0, BLRoute::ROUTE_CRITERION_ECONOMIC);
    route.setWaypointRouteCriterion(1, BLRoute::ROUTE_CRITERION_FAST);
    // No waypoint is at 3, so the call stores nothing, and the search for AUTONOMOUS below finds
    // none.
    route.setWaypointRouteCriterion(3, BLRoute::ROUTE_CRITERION_AUTONOMOUS);
    EXPECT_TRUE(route.hasRouteCriterion(BLRoute::ROUTE_CRITERION_FAST));
    EXPECT_FALSE(route.hasRouteCriterion(BLRoute::ROUTE_CRITERION_AUTONOMOUS));
    // The current index is still 0, so this is the criterion of the first waypoint; it changes
    // with the index two lines on.
    EXPECT_EQ(BLRoute::ROUTE_CRITERION_ECONOMIC, route.getCurrentRouteCriterion());
    route.setCurrentWaypointIndex(1);
    EXPECT_EQ(BLRoute::ROUTE_CRITERION_FAST, route.getCurrentRouteCriterion());
    // An index equal to the count is past the last waypoint; the answer is SHORT, as for the empty
    // route.
    route.setCurrentWaypointIndex(3);
    EXPECT_EQ(BLRoute::ROUTE_CRITERION_SHORT, route.getCurrentRouteCriterion());

    // The second argument ends up in the toll road option of each waypoint, next to the criterion.
    route.setRouteCriterionForAll(BLRoute::ROUTE_CRITERION_AUTONOMOUS, 2);
    for (const BLRouteWaypoint& waypoint : route.getWaypoints()) {
        EXPECT_EQ(BLRoute::ROUTE_CRITERION_AUTONOMOUS, waypoint.settings.routeCriterion);
        EXPECT_EQ(2, waypoint.settings.routeOptions.optionTollRoads);
    }
    route::LocalRouteSettings settings;
    settings.routeCriterion = BLRoute::ROUTE_CRITERION_SHORT;
    settings.routeOptions.optionFerries = 1;
    // Replaces criterion and options together, so the AUTONOMOUS set before is gone from the whole
    // route.
    route.setRouteSettingsForAll(settings);
    EXPECT_FALSE(route.hasRouteCriterion(BLRoute::ROUTE_CRITERION_AUTONOMOUS));
    EXPECT_EQ(1, route.getWaypoints()[2].settings.routeOptions.optionFerries);

    // The index was left at 3 above; clearing must reset it too, or it would point past the next
    // route's waypoints.
    route.clear();
    EXPECT_EQ(0u, route.getNumberOfWaypoints());
    EXPECT_EQ(0, route.getCurrentWaypointIndex());
}

TEST(BLRoute, EngineWaypointsAreNumberedWithoutTheTaggedOnesAndFromTheCurrentIndex) {
    struct Case {
        const char* names;
        int32_t current;
        // Untagged waypoints raise the number, tagged ones repeat the last one. In "aBcD", "a"
        // gets 1, "B" repeats 1, "c" gets 2 and "D" repeats 2; a tagged one at the very start gets
        // 0.
        std::vector<int> expected;
    };
    // Numbering starts from the current index whatever the tags before it: in "Abcd" with current
    // 2, "c" gets 3 and "d" gets 4. A current index at the count leaves nothing to describe.
    const Case cases[] = {
        {"Abc", 0, {0, 1, 2}},
        {"abcd", 2, {3, 4}},
        {"aBcD", 0, {1, 1, 2, 2}},
        // Tagged waypoints before the current one are not counted.
        {"Abcd", 2, {3, 4}},
        {"ab", 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        BLRoute route = routeOf(c.names);
        route.setCurrentWaypointIndex(c.current);
        // Three empty descriptions are there beforehand. Any left over would lack attribute 1 and
        // make numbersOf throw, so the call must replace the contents, not add to them.
        pellium::route::WaypointDescriptions descriptions(3);
        route.buildEngineWaypoints(descriptions);
        EXPECT_EQ(c.expected, numbersOf(descriptions));
    }
}

// The member names of the Routing interface's waypoint list.
struct WaypointEntry {
    enum class Criterion { ECONOMIC, FAST, SHORT, AUTONOMOUS };
    std::string locationString;
    struct {
        double latitude = 0, longitude = 0;
    } coordinate;
    // The default differs from the SHORT and FAST expected below, so both must really have been
    // converted from the route's own constants.
    Criterion routeCriterion = Criterion::ECONOMIC;
    bool finalDestination = false;
    // Starts as true so that the test notices when the false is not written.
    bool waypointReachedInGuidedRoute = true;
};
// fillWaypointInfos accepts this type declared here, so it is a template that reaches the members
// by name; renaming one breaks the build.
struct WaypointList {
    std::vector<WaypointEntry> waypointInfos;
    // A value no case expects, so the 0 checked below must have been written by the call.
    uint32_t currentDestinationIndex = 9;
};

TEST(BLRoute, WaypointInfosLeaveOutTheTaggedWaypoints) {
    BLRoute route = routeOf("Abc");
    route.setRouteCriterionForAll(BLRoute::ROUTE_CRITERION_SHORT, 0);
    route.setWaypointRouteCriterion(2, BLRoute::ROUTE_CRITERION_FAST);
    BLLocation poi;
    poi.setPoiName("Cafe");
    poi.setLatitude(35.5);
    poi.setLongitude(139.5);
    // Replacing a location drops the final destination mark, so the marking has to come after this
    // line.
    route.setWaypointLocation(2, poi);
    route.markFinalDestination();
    route.setCurrentWaypointIndex(1);

    WaypointList list;
    // Four entries for two untagged waypoints: the call must shrink the list as well as fill it.
    list.waypointInfos.resize(4);
    route.fillWaypointInfos(list);
    // The current waypoint "b" is the list's first: the tagged one before it is not counted.
    EXPECT_EQ(0u, list.currentDestinationIndex);
    ASSERT_EQ(2u, list.waypointInfos.size());
    const WaypointEntry& first = list.waypointInfos[0];
    EXPECT_EQ("b", first.locationString);
    EXPECT_EQ(WaypointEntry::Criterion::SHORT, first.routeCriterion);
    EXPECT_FALSE(first.finalDestination || first.waypointReachedInGuidedRoute);
    const WaypointEntry& last = list.waypointInfos[1];
    // The location has no description, and its POI name is shown instead.
    EXPECT_EQ("Cafe", last.locationString);
    EXPECT_EQ(WaypointEntry::Criterion::FAST, last.routeCriterion);
    EXPECT_TRUE(last.finalDestination);
    EXPECT_DOUBLE_EQ(35.5, last.coordinate.latitude);
    EXPECT_DOUBLE_EQ(139.5, last.coordinate.longitude);
}

TEST(BLRoute, LocationListHoldsOneRecordPerWaypoint) {
    BLRoute route = routeOf("aB");
    BLLocation poi;
    poi.setPoiName("Cafe");
    poi.setLatitude(35.5);
    poi.setLongitude(139.5);
    route.insertWaypoint(2, poi, route::LocalRouteSettings(), false);

    // Too long and partly filled beforehand; the result must have exactly one record per waypoint
    // and keep nothing of the old ones, the country code included.
    std::vector<BLLocation::DestinationInfoItem> list(5);
    list[0].countryCode = "stale";
    route.fillLocationList(list);
    ASSERT_EQ(3u, list.size());
    EXPECT_EQ("a", list[0].locationString);
    EXPECT_EQ("", list[0].countryCode);
    EXPECT_EQ("B", list[1].locationString);  // tagged waypoints are listed too
    EXPECT_EQ("Cafe", list[2].locationString);
    EXPECT_DOUBLE_EQ(35.5, list[2].latitude);
    EXPECT_DOUBLE_EQ(139.5, list[2].longitude);
    ASSERT_EQ(1u, list[2].locationDetailInfos.locationDetails.size());
    EXPECT_EQ("Cafe", list[2].locationDetailInfos.locationDetails[0].content);

    // An empty route empties the list instead of leaving the three records of the previous call.
    BLRoute().fillLocationList(list);
    EXPECT_TRUE(list.empty());
}

// Indexes of the shown list (tagged waypoints, upper case, left out) to whole-list positions:
// the size just past the shown ones, more beyond.
TEST(BLRoute, ShownIndexesNamePositionsOfTheWholeList) {
    struct Case {
        const char* names;
        // In "aBcD" the shown ones are "a" at 0 and "c" at 2. Shown index 2 is just past them and
        // gives the size 4, where insertWaypoint appends; index 3 gives 5, where it does nothing.
        std::vector<size_t> positions;  // of shown index 0, 1, ...
        // Counts the untagged waypoints ahead of a position: 0, 1, 1, 2, 2 for "aBcD", the last
        // being the position at the size.
        std::vector<size_t> shownBefore;  // of position 0, 1, ...
    };
    const std::vector<Case> cases = {
        {"abc", {0, 1, 2, 3, 4}, {0, 1, 2, 3}},
        {"Abc", {1, 2, 3, 4}, {0, 0, 1, 2}},
        {"aBcD", {0, 2, 4, 5}, {0, 1, 1, 2, 2}},
        {"A", {1, 2}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        const BLRoute route = routeOf(c.names);
        std::vector<size_t> positions, before;
        for (size_t i = 0; i < c.positions.size(); ++i) positions.push_back(route.positionOfShown(i));
        for (size_t i = 0; i < c.shownBefore.size(); ++i) before.push_back(route.shownBefore(i));
        EXPECT_EQ(c.positions, positions);
        EXPECT_EQ(c.shownBefore, before);
    }
}

TEST(BLRoute, EngineWaypointAttributes) {
    BLRoute route;
    BLLocation full = named("Home", true);
    full.setLatitude(35.5);
    full.setLongitude(139.5);
    const uint8_t id[] = {7, 8};
    full.setLocationData(id, sizeof id);
    // Neither name, coordinates, data nor tag is set, to show which attributes are written
    // regardless.
    BLLocation bare;
    route.insertWaypoint(0, full, route::LocalRouteSettings(), false);
    route.insertWaypoint(1, bare, route::LocalRouteSettings(), false);
    pellium::route::WaypointDescriptions descriptions;
    route.buildEngineWaypoints(descriptions);
    ASSERT_EQ(2u, descriptions.size());

    const auto& first = descriptions[0].attributes;
    // The number in attribute 1 and the five read below. The variant's type matters as well:
    // boost::get throws if a value is stored as another type.
    EXPECT_EQ(6u, first.size());
    EXPECT_EQ("Home", boost::get<std::string>(first.at(2)));
    EXPECT_DOUBLE_EQ(35.5, boost::get<double>(first.at(160)));
    EXPECT_DOUBLE_EQ(139.5, boost::get<double>(first.at(161)));
    EXPECT_EQ((pellium::Bytes{7, 8}), boost::get<pellium::Bytes>(first.at(177)));
    EXPECT_EQ(293, boost::get<int32_t>(first.at(289)));

    const auto& second = descriptions[1].attributes;
    // Only the number and the two coordinates. The name, the data and attribute 289 are left out
    // altogether, not written empty.
    EXPECT_EQ(3u, second.size());
    EXPECT_EQ(1u, second.count(1));
    EXPECT_EQ(1u, second.count(160));
    EXPECT_EQ(1u, second.count(161));
}

route::LocalRouteSettings::RouteOptionsSettings everyOption(int32_t value) {
    route::LocalRouteSettings::RouteOptionsSettings o;
    // Thirteen members set through their addresses. An option added to the settings but not to
    // this list keeps its default, and the cases for ones and twos would not cover it.
    for (int32_t* option : {&o.optionMotorways, &o.optionTollRoads, &o.optionTimeRestrictedRoads,
                            &o.optionFerries, &o.optionUnpavedRoads, &o.optionBorderCrossings,
                            &o.optionCarShuttleTrain, &o.optionClosedForWinter, &o.optionSmartIC,
                            &o.optionRealTimeTraffic, &o.optionStatisticalTraffic,
                            &o.optionLearnedRoutes, &o.optionAlongside}) {
        *option = value;
    }
    return o;
}

TEST(BLRoute, CalculationModeAndCriteriaFollowTheWaypointSettings) {
    typedef route::LocalRouteSettings::RouteOptionsSettings Options;
    struct Case {
        const char* name;
        int32_t criterion;
        Options options;
        uint32_t mode;
        Criteria criteria;
        Criteria traffic;
    };
    // Nine pairs in a fixed order, one place per option: motorways first, toll roads second. A
    // case that changes one option differs from these in that place only.
    const Criteria defaults = {{402, 371}, {402, 369}, {403, 384}, {402, 368}, {402, 377},
                               {402, 376}, {402, 374}, {403, 385}, {402, 386}};
    const Criteria trafficDefaults = {{402, 512}, {402, 517}, {402, 544}, {402, 545}};
    const Options ones = everyOption(1);
    const Options twos = everyOption(2);
    // Under SHORT the value 2 gives {400, 371}, as in "short twos"; under FAST the first pair is
    // {403, 371}, so the criterion overrides the option.
    Options fastMotorways;
    fastMotorways.optionMotorways = 2;
    // Values outside the known ones do not share one fallback: motorways at 7 and toll roads at -1
    // give {400, 368}, while real-time traffic at 9 keeps its default pair.
    Options unknown;
    unknown.optionMotorways = 7;
    unknown.optionTollRoads = -1;
    unknown.optionRealTimeTraffic = 9;

    const Case cases[] = {
        {"short defaults", BLRoute::ROUTE_CRITERION_SHORT, Options(), 353, defaults,
         trafficDefaults},
        {"economic ones", BLRoute::ROUTE_CRITERION_ECONOMIC, ones, 354,
         {{403, 371}, {403, 369}, {402, 384}, {403, 368}, {401, 377}, {401, 376}, {401, 374},
          {402, 385}, {400, 386}},
         {{402, 512}, {404, 517}, {404, 544}, {404, 545}}},
        {"short twos", BLRoute::ROUTE_CRITERION_SHORT, twos, 353,
         {{400, 371}, {401, 369}, {400, 384}, {400, 368}, {400, 377}, {400, 368}, {400, 368},
          {400, 385}, {400, 368}},
         {{404, 512}, {402, 512}, {402, 512}, {402, 512}}},
        {"fast ignores motorways", BLRoute::ROUTE_CRITERION_FAST, fastMotorways, 352,
         {{403, 371}, {402, 369}, {403, 384}, {402, 368}, {402, 377}, {402, 376}, {402, 374},
          {403, 385}, {402, 386}},
         trafficDefaults},
        {"autonomous ignores motorways", BLRoute::ROUTE_CRITERION_AUTONOMOUS, unknown, 352,
         {{403, 371}, {400, 368}, {403, 384}, {402, 368}, {402, 377}, {402, 376}, {402, 374},
          {403, 385}, {402, 386}},
         trafficDefaults},
        {"unknown values", BLRoute::ROUTE_CRITERION_SHORT, unknown, 353,
         {{400, 368}, {400, 368}, {403, 384}, {402, 368}, {402, 377}, {402, 376}, {402, 374},
          {403, 385}, {402, 386}},
         trafficDefaults},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        route::LocalRouteSettings settings;
        settings.routeCriterion = c.criterion;
        settings.routeOptions = c.options;
        BLRoute route;
        route.insertWaypoint(0, BLLocation(), settings, false);
        pellium::route::WaypointDescriptions descriptions;
        route.buildEngineWaypoints(descriptions);
        ASSERT_EQ(1u, descriptions.size());
        // The mode follows the criterion alone: 354 for ECONOMIC, 353 for SHORT, and 352 for both
        // FAST and AUTONOMOUS.
        EXPECT_EQ(c.mode, descriptions[0].calculationMode);
        EXPECT_EQ(c.criteria, descriptions[0].criteria);
        EXPECT_EQ(c.traffic, descriptions[0].trafficCriteria);
    }
}

// Notes the handles in the order they are deleted. They are kept as int because a uint8_t would be
// printed as a character when an expectation fails.
class RecordingDeleter : public IRouteDeleter {
public:
    void deleteRoute(uint8_t routeHandle) override { deleted.push_back(routeHandle); }
    std::vector<int> deleted;
};

TEST(BLRouteContainer, TheLastHolderDeletesTheRouteOnce) {
    // Declared outside the inner block because the containers get only its address and call it
    // when the last holder goes; it has to outlive them.
    RecordingDeleter deleter;
    {
        auto first = std::make_shared<BLRouteContainer>(&deleter, 5);
        auto second = first;
        // One of two holders goes, so the route must survive and its handle stay readable through
        // the other.
        first.reset();
        EXPECT_TRUE(deleter.deleted.empty());
        EXPECT_EQ(5, second->getRouteHandle());
    }
    EXPECT_EQ(std::vector<int>{5}, deleter.deleted);

    // Handle 0 means there is no route to delete: the container goes at once and the list still
    // holds only 5.
    std::make_shared<BLRouteContainer>(&deleter, 0).reset();
    EXPECT_EQ(std::vector<int>{5}, deleter.deleted);
}

}  // namespace
}  // namespace common
}  // namespace mgr
}  // namespace bl

// A stored location's criterion code and options, and back; AUTONOMOUS is FAST with its pair.
TEST(BLRoute, RouteCriteriaAsStoredEngineCodes) {
    using R = bl::mgr::common::BLRoute;
    struct Case {
        int32_t criterion;
        int32_t code;
        R::EngineRouteOptions options;
    };
    const std::vector<Case> cases = {
        {R::ROUTE_CRITERION_ECONOMIC, 354, {}},
        {R::ROUTE_CRITERION_FAST, 352, {}},
        {R::ROUTE_CRITERION_SHORT, 353, {}},
        {R::ROUTE_CRITERION_AUTONOMOUS, 352, {{403, 371}}},
    };
    for (const Case& c : cases) {
        int32_t code = -1;
        // Filled beforehand with a pair no case expects, so the conversion must replace the
        // options, with nothing where the criterion needs none.
        R::EngineRouteOptions options = {{1, 2}};
        R::toEngineRouteCriterion(c.criterion, code, options);
        EXPECT_EQ(code, c.code) << c.criterion;
        EXPECT_EQ(options, c.options) << c.criterion;
        int32_t back = -1;
        // FAST and AUTONOMOUS share code 352, so the options decide on the way back: empty gives
        // FAST, {403, 371} gives AUTONOMOUS.
        R::fromEngineRouteCriterion(code, options, back);
        EXPECT_EQ(back, c.criterion);
    }
    // An unknown criterion keeps the code; an unknown code is ECONOMIC.
    int32_t code = 7;
    R::EngineRouteOptions options = {{403, 371}};
    // The options are emptied even though the code 7 is left alone, so a caller cannot rely on
    // both staying unchanged.
    R::toEngineRouteCriterion(42, code, options);
    EXPECT_EQ(code, 7);
    EXPECT_TRUE(options.empty());
    int32_t criterion = R::ROUTE_CRITERION_FAST;
    // The pair counts only together with a known code; with code 0 it does not make the criterion
    // AUTONOMOUS.
    R::fromEngineRouteCriterion(0, {{403, 371}}, criterion);
    EXPECT_EQ(criterion, R::ROUTE_CRITERION_ECONOMIC);
}
