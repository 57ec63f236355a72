#include "guidance/BLRouteListWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace bl::mgr::guidance;

// A complete list of `count` entries, entry n named "n" and n * 100.7 m long.
RouteListInfos complete(std::uint32_t count) {
    RouteListInfos list;
    for (std::uint32_t n = 0; n < count; ++n) {
        list.routeListElementInfos.emplace_back();
        list.routeListElementInfos.back().indexInRouteList = n;
        list.routeListElementInfos.back().roadInfo = std::to_string(n);
        list.routeListElementInfos.back().lengthOfElementAsValue = n * 100.7;
    }
    return list;
}

std::vector<std::string> names(const RouteListInfos& window) {
    std::vector<std::string> out;
    for (const auto& e : window.routeListElementInfos) out.push_back(e.roadInfo);
    return out;
}

TEST(RouteListWindowTest, TheWindowIsTheRequestedSliceOfTheCompleteList) {
    struct Case {
        std::uint32_t total, start, num;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {6, 0, 100, {"0", "1", "2", "3", "4", "5"}},
        {6, 2, 2, {"2", "3"}},
        {6, 4, 0, {"4", "5"}},  // no count: up to the end
        {6, 5, 3, {"5"}},
        {6, 6, 1, {}},
        {0, 0, 20, {}},
    };
    for (const Case& c : cases) {
        BLRouteListWindow window;
        window.request(3, c.start, c.num);
        const RouteListInfos built = window.build(complete(c.total));
        EXPECT_EQ(names(built), c.expected) << c.total << " from " << c.start << " for " << c.num;
        EXPECT_EQ(built.totalNumberOfElements, c.total);
        EXPECT_EQ(built.indexAlternative, 3u);
    }
}

TEST(RouteListWindowTest, AFullListReachesTheFurthestRequestOnceThenTheRequestHoldsAgain) {
    BLRouteListWindow window;
    window.request(0, 0, 2);
    window.request(0, 4, 3);
    window.request(0, 2, 2);
    EXPECT_EQ(window.maxRequestedCount(), 7u);
    window.sendFullList();
    EXPECT_EQ(names(window.build(complete(9))),
              (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(names(window.build(complete(9))), (std::vector<std::string>{"2", "3"}));
    // Without route info the full list reaches twenty entries.
    window.setSendRouteInfo(false);
    window.sendFullList();
    EXPECT_EQ(window.build(complete(30)).routeListElementInfos.size(), 20u);
}

TEST(RouteListWindowTest, ThrowingTheElementsAwayKeepsTheAskedWindow) {
    BLRouteListWindow window;
    window.request(0, 2, 3);
    window.build(complete(9));
    ASSERT_EQ(window.firstElementLength(), 100);
    window.resetOutput();
    EXPECT_EQ(window.maxRequestedCount(), 0u);
    EXPECT_FALSE(window.firstElementLength());
    EXPECT_EQ(names(window.build(complete(6))), (std::vector<std::string>{"2", "3", "4"}));
}

TEST(RouteListWindowTest, TheFirstElementLengthFollowsTheSecondEntry) {
    BLRouteListWindow window;
    window.request(0, 0, 1);
    EXPECT_FALSE(window.firstElementLength());
    window.build(complete(3));  // the complete list's second entry, outside the window too
    EXPECT_EQ(window.firstElementLength(), 100);
    window.build(complete(1));
    EXPECT_FALSE(window.firstElementLength());
}

TEST(RouteListThrottleTest, AChangeGoesOutAtMostOncePerIntervalAndTheTimerDeliversTheRest) {
    BLRouteListThrottle throttle(1000);
    struct Step {
        bool force;
        std::uint64_t now;
        bool due;
    };
    const Step steps[] = {
        {true, 1000, true},    // first change
        {false, 1500, false},  // up to date: the timer has nothing to send
        {true, 1500, false},   // a change inside the interval is held back ...
        {false, 1900, false},
        {false, 2000, true},   // ... and the timer sends it once the interval is over
        {false, 2600, false},
        {false, 3100, false},  // nothing changed since
        {true, 3100, true},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(throttle.due(s.force, s.now), s.due) << s.force << " at " << s.now;
    }
    // After a reset the next change goes out at once.
    throttle.resetLastUpdate();
    EXPECT_TRUE(throttle.due(true, 3200));
}

}  // namespace
