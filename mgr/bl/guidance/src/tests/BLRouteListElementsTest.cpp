/*
 * Exercises the store that turns route list items into elements keyed by their distance to the
 * destination, so keys fall as the route goes on and 0 is its end. Most tests feed items through
 * take() and read the result back through snapshot(), which gives separate maps for elements,
 * sections and quarters. Taking an item can also record marker positions, and splitRoadNames()
 * later uses these to cut road names, so it has to run after the road and the marker are both in.
 * Items are built by small helpers, and the case tables start each case on a fresh store unless
 * the state is harmless to share.
 */
#include "guidance/BLRouteListElements.h"

#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using bl::mgr::guidance::BLRouteListElements;
using bl::mgr::guidance::RouteListElementMap;
using bl::mgr::guidance::RouteListItem;

// Both distances are measured back from the destination, so a stretch has start greater than end:
// item(9000, 1000) begins 9000 before the destination and ends 1000 before it.
RouteListItem item(std::uint32_t start, std::uint32_t end, std::uint32_t id = 7) {
    RouteListItem u;
    u.elementId = id;
    u.startOfEvent = start;
    u.endOfEvent = end;
    return u;
}

// A waypoint is a point, so start and end are equal; the index shifts its key.
RouteListItem waypoint(std::uint32_t end, std::uint32_t index) {
    RouteListItem u = item(end, end);
    u.waypointIndex = index;
    return u;
}

// An empty onRoute stands for an item that came without position info, which differs from false.
RouteListItem motorway(std::uint32_t end, std::optional<bool> onRoute) {
    RouteListItem u = item(end, end);
    u.isOnRoute = onRoute;
    return u;
}

// Keeps the map's own iteration order, so comparisons with the result also check that elements run
// from the farthest key down to the destination.
std::vector<std::int32_t> keys(const RouteListElementMap& map) {
    std::vector<std::int32_t> out;
    for (const auto& entry : map) out.push_back(entry.first);
    return out;
}

TEST(RouteListElementsTest, PositionKeys) {
    struct Case {
        const char* what;
        std::int32_t type;
        RouteListItem u;
        std::int32_t key;
        const char* error;  // the error the key is reported with, if any
    };
    // A waypoint's key is its position less index + 1, so index 2 at 1000 gives 997. At position 3
    // that would reach 0, the destination's key, so the position itself is used and an error
    // logged. Road names and ferries get their end plus 5 (1000 gives 1005), which keeps them
    // apart from a point item at the same place.
    const Case cases[] = {
        {"waypoint 2 at 1000", 1, waypoint(1000, 2), 997, nullptr},
        {"waypoint index reaching the position", 1, waypoint(3, 2), 3,
         "getPositionKey: wayPointIndex2posKey:3"},
        {"waypoint index past the position", 1, waypoint(1, 5), 1,
         "getPositionKey: wayPointIndex5posKey:1"},
        {"road name", 1510, item(9000, 1000), 1005, nullptr},
        {"ferry", 2000, item(9000, 1000), 1005, nullptr},
        {"toll booth", 1100, item(1000, 1000), 1000, nullptr},
        {"destination waypoint", 1, waypoint(0, 4), 0, nullptr},
        {"other waypoint at the destination", 1, waypoint(0, 1), 2, nullptr},
        {"road name at the destination", 1510, item(900, 0), 5, nullptr},
        {"junction at the destination", 1005, item(0, 0), 4, nullptr},
    };
    BLRouteListElements elements;
    // Must precede the loop: at distance 0 only the waypoint with this index gets key 0, while
    // waypoint 1 gets 2.
    elements.setDestinationWaypointIndex(4);
    for (const Case& c : cases) {
        // A new capture for each case keeps an earlier case's errors out of this comparison, which
        // also fails on an unexpected error.
        qztest::LogCapture log;
        EXPECT_EQ(elements.positionKey(c.u, c.type), c.key) << c.what;
        const std::vector<std::string> errors =
            log.texts(qz::base::log::LEVEL_ERROR, "bl::mgr::guidance::BLRouteListHandler");
        EXPECT_EQ(c.error ? std::vector<std::string>{c.error} : std::vector<std::string>(), errors)
            << c.what;
    }
}

TEST(RouteListElementsTest, ItemsTakenAndIgnored) {
    struct Case {
        const char* what;
        std::int32_t type;
        RouteListItem u;
        bool stored;
    };
    // Distances are in centimetres: 1500 - 1000 = 500 is exactly 5 m and is kept, 499 is dropped.
    // Entries and exits need isOnRoute to be true, and a missing value counts as off the route; a
    // junction is taken even when it is false.
    const Case cases[] = {
        {"road name of 5 m", 1510, item(1500, 1000), true},
        {"road name under 5 m", 1510, item(1499, 1000), false},
        {"entry on the route", 1003, motorway(1000, true), true},
        {"entry off the route", 1003, motorway(1000, false), false},
        {"exit without position info", 1004, motorway(1000, std::nullopt), false},
        {"junction off the route", 1005, motorway(1000, false), true},
        {"service area", 1000, item(1000, 1000), true},
    };
    for (const Case& c : cases) {
        BLRouteListElements elements;
        const auto taken = elements.take(c.type, c.u);
        EXPECT_EQ(taken.stored, c.stored) << c.what;
        EXPECT_EQ(elements.snapshot().elements->size(), c.stored ? 1u : 0u) << c.what;
        EXPECT_EQ(elements.changed(), c.stored) << c.what;
    }
}

TEST(RouteListElementsTest, ItemsAtOnePositionMergeAndEachStoreKeepsItsTypes) {
    BLRouteListElements elements;
    EXPECT_TRUE(elements.take(1100, item(2000, 2000, 1)).isNew);
    // Same key as the toll booth but another type, so the item joins the existing element: stored,
    // yet not new.
    const auto merged = elements.take(1005, item(2000, 2000, 2));
    EXPECT_TRUE(merged.stored);
    EXPECT_FALSE(merged.isNew);
    // A second item of a type the element holds is dropped whole.
    EXPECT_FALSE(elements.take(1100, item(2000, 2000, 3)).stored);
    EXPECT_TRUE(elements.take(1100, item(5000, 5000, 4)).isNew);
    // Sections and quarters go to their own stores, several per position.
    EXPECT_FALSE(elements.take(3000, item(9000, 2000, 5)).isNew);
    // Unlike the toll booths above, a second item of the same type at one position is kept here.
    EXPECT_TRUE(elements.take(3000, item(8000, 2000, 6)).stored);
    EXPECT_TRUE(elements.take(1509, item(9000, 2000, 8)).stored);

    const auto snap = elements.snapshot();
    EXPECT_EQ(keys(*snap.elements), (std::vector<std::int32_t>{5000, 2000}));
    const auto& atTwo = snap.elements->at(2000).items;
    ASSERT_EQ(atTwo.size(), 2u);
    // Items stay in the order they were taken; id 3 is absent because its type was already held.
    EXPECT_EQ(atTwo[0].second.elementId, 1u);
    EXPECT_EQ(atTwo[1].second.elementId, 2u);
    EXPECT_EQ(snap.sections->at(2000).items.size(), 2u);
    EXPECT_EQ(snap.quarters->size(), 1u);
}

TEST(RouteListElementsTest, MarkerPositions) {
    typedef std::vector<std::pair<std::int32_t, std::int32_t>> Markers;
    struct Case {
        const char* what;
        std::int32_t type;
        RouteListItem u;
        Markers markers;
    };
    // A ferry marks both its end (3000) and its start (9000), point items mark their one position.
    // The destination, road names and items that are not stored leave no marker.
    const Case cases[] = {
        {"exit", 1004, motorway(3000, true), {{1004, 3000}}},
        {"waypoint", 1, waypoint(3000, 0), {{1, 3000}}},
        {"destination", 1, waypoint(0, 0), {}},
        {"ferry", 2000, item(9000, 3000), {{2000, 3000}, {2000, 9000}}},
        {"toll booth", 1100, item(3000, 3000), {{1100, 3000}}},
        {"junction", 1005, item(3000, 3000), {{1005, 3000}}},
        {"road name", 1510, item(9000, 3000), {}},
        {"exit off the route", 1004, motorway(3000, false), {}},
    };
    for (const Case& c : cases) {
        BLRouteListElements elements;
        elements.take(c.type, c.u);
        // begin() and end() come from two separate calls, so markerPositions() has to return a
        // reference to one container, not a copy.
        EXPECT_EQ(Markers(elements.markerPositions().begin(), elements.markerPositions().end()),
                  c.markers)
            << c.what;
    }
}

TEST(RouteListElementsTest, ASnapshotNeverMixesWithARoadBookThatChangesWhileAListIsBuilt) {
    BLRouteListElements elements;
    elements.take(1100, item(4000, 4000, 1));
    elements.take(1005, item(3000, 3000, 2));
    const auto before = elements.snapshot();

    // The road book changes: a new element into the same store, then a new road book.
    elements.take(1100, item(3500, 3500, 3));
    EXPECT_EQ(keys(*before.elements), (std::vector<std::int32_t>{4000, 3000}));
    // Starts a new road book: the old elements and their markers go, while the snapshot taken
    // earlier must keep its contents.
    elements.reset();
    elements.take(1100, item(6000, 6000, 9));
    EXPECT_EQ(keys(*before.elements), (std::vector<std::int32_t>{4000, 3000}));
    EXPECT_EQ(before.elements->at(4000).items[0].second.elementId, 1u);

    const auto after = elements.snapshot();
    EXPECT_EQ(keys(*after.elements), (std::vector<std::int32_t>{6000}));
    EXPECT_TRUE(elements.markerPositions().count({1100, 6000}));
    EXPECT_FALSE(elements.markerPositions().count({1100, 4000}));
}

// The road runs from 50000 to 10000 under key 10005. An exit at 30000 cuts it into 50000–30000
// under the new key 30005 and 30000–10000, which keeps 10005; the exit's marker is then used up. A
// marker at the road's end or outside it cuts nothing and remains.
TEST(RouteListElementsTest, RoadNamesAreCutWhereAMarkerLiesInside) {
    struct Part {
        std::int32_t key;
        std::uint32_t start, end;
    };
    struct Case {
        const char* what;
        std::int32_t markerType;
        RouteListItem marker;
        std::vector<Part> roads;  // in route order
        std::size_t markersLeft;
    };
    const std::vector<Case> cases{
        {"an exit inside the road", 1004, motorway(30000, true),
         {{30005, 50000, 30000}, {30000, 30000, 30000}, {10005, 30000, 10000}}, 0},
        {"a waypoint at the road's end cuts nothing", 1, waypoint(10000, 1),
         {{10005, 50000, 10000}, {9998, 10000, 10000}}, 1},
        {"a toll booth beyond the road stays a marker", 1100, item(60000, 60000),
         {{60000, 60000, 60000}, {10005, 50000, 10000}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BLRouteListElements elements;
        elements.take(1510, item(50000, 10000));
        elements.take(c.markerType, c.marker);
        const auto splits = elements.splitRoadNames();
        // Three expected elements mean that the road was cut once; two mean road and marker are
        // untouched.
        EXPECT_EQ(splits.size(), c.roads.size() == 3 ? 1u : 0u);
        std::vector<std::int32_t> wantedKeys;
        for (const Part& part : c.roads) wantedKeys.push_back(part.key);
        const auto snapshot = elements.snapshot();
        // Asserted rather than expected, because the at() lookups below throw on a missing key.
        ASSERT_EQ(keys(*snapshot.elements), wantedKeys);
        for (const Part& part : c.roads) {
            const auto& element = snapshot.elements->at(part.key);
            const RouteListItem& first = element.items.front().second;
            EXPECT_EQ(first.startOfEvent, part.start) << part.key;
            EXPECT_EQ(first.endOfEvent, part.end) << part.key;
        }
        EXPECT_EQ(elements.markerPositions().size(), c.markersLeft);
    }
}

}  // namespace
