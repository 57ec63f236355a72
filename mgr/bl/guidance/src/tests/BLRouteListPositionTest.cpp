/*
 * Checks when a new car position or travel time makes the route list go out again. Positions are
 * in centimetres, while the element lengths passed with them are in metres. Each table row starts
 * with a fresh object whose first call sets the reference, so the second call shows the decision.
 * The last test keeps one object through an update, its answer and an error, so its calls depend
 * on their order.
 */
#include "guidance/BLRouteListPosition.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using bl::mgr::guidance::BLRouteListPosition;

TEST(RouteListPositionTest, SmallStepsAreTakenOnlyWhenTheHighwayListsFirstElementIsNearer) {
    struct Case {
        const char* what;
        std::int32_t fromCm, toCm;
        // An empty optional means that the length or the highway element is not known.
        std::optional<std::int32_t> firstLengthM, highwayM;
        bool taken, resetThrottle, fullList;
    };
    const Case cases[] = {
        {"30 m, no highway list", 1002000, 999000, {}, {}, false, false, false},
        {"30 m, highway element 20 m ahead", 1002000, 999000, {}, 20, true, true, false},
        {"30 m, highway element 40 m ahead", 1002000, 999000, {}, 40, false, false, false},
        {"51 m", 1002000, 996900, {}, {}, true, false, false},
        {"51 m backwards", 996900, 1002000, {}, {}, true, false, false},
        {"past the first element", 1002000, 990000, 100, {}, true, false, true},
        {"within the first element", 1002000, 990000, 120, {}, true, false, false},
    };
    for (const Case& c : cases) {
        BLRouteListPosition position;
        EXPECT_TRUE(position.move(c.fromCm, c.firstLengthM, c.highwayM).taken) << c.what;
        const BLRouteListPosition::Step step = position.move(c.toCm, c.firstLengthM, c.highwayM);
        EXPECT_EQ(step.taken, c.taken) << c.what;
        EXPECT_EQ(step.resetThrottle, c.resetThrottle) << c.what;
        EXPECT_EQ(step.sendFullList, c.fullList) << c.what;
        // A refused step leaves the stored position alone, so further small steps add up until
        // they count.
        EXPECT_EQ(position.carPosition(), c.taken ? c.toCm : c.fromCm) << c.what;
    }
}

TEST(RouteListPositionTest, ADriftOfMoreThanAMinuteAsksEveryElementsTimeAgain) {
    struct Case {
        std::int32_t base, now;
        bool updateAll;
    };
    // Exactly 60 either way is still tolerated; 61 is not.
    const Case cases[] = {{1061, 1000, true}, {1060, 1000, false}, {940, 1000, false},
                          {939, 1000, true}};
    for (const Case& c : cases) {
        BLRouteListPosition position;
        EXPECT_TRUE(position.positionTime(c.base).sendList);  // the first time is the base
        const BLRouteListPosition::Time time = position.positionTime(c.now);
        EXPECT_EQ(time.updateAll, c.updateAll) << c.base << " then " << c.now;
        EXPECT_EQ(time.sendList, !c.updateAll) << c.base << " then " << c.now;
        // A tolerated time becomes the new base, so slow drift in small steps does not add up to a
        // full update.
        EXPECT_EQ(position.baseTravelTime(), c.updateAll ? c.base : c.now);
        EXPECT_EQ(position.currentTravelTime(), c.now);
    }
}

TEST(RouteListPositionTest, TheListWaitsForTheFullUpdateAndAnErrorEndsIt) {
    BLRouteListPosition position;
    position.positionTime(1100);
    ASSERT_TRUE(position.positionTime(1000).updateAll);
    // Positions during the update ask nothing more and hold the list back.
    const BLRouteListPosition::Time during = position.positionTime(900);
    EXPECT_FALSE(during.updateAll);
    EXPECT_FALSE(during.sendList);
    position.updatedTime(990);
    EXPECT_FALSE(position.updatePending());
    EXPECT_EQ(position.baseTravelTime(), 990);
    // 980 is compared with the answered 990, not with the old base of 1100.
    EXPECT_TRUE(position.positionTime(980).sendList);
    // An error answer of an update lets the next drift start another.
    ASSERT_TRUE(position.positionTime(800).updateAll);
    position.updateFailed();
    // 700 is more than 60 away from both 980 and 800, so only a pending update could hold this
    // request back.
    EXPECT_TRUE(position.positionTime(700).updateAll);
}

}  // namespace
