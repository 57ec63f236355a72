// The routes' arrival items joined with their toll: which items take a toll, when the
// alternatives count as complete, and who is asked to delete the toll data taken over.

#include "guidance/ArrivalInfosAlternativesWithToll.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using bl::mgr::guidance::ArrivalInfosAlternativesWithToll;
using bl::mgr::route::RouteTollDataMap;
using Item = ArrivalInfosAlternativesWithToll::Item;

struct TollObserver : bl::mgr::guidance::IBLRouteTollObserver {
    explicit TollObserver(std::vector<std::pair<int, int>>& log, int id) : log(log), id(id) {}
    void onRouteTollDeleteRequest(std::uint8_t routeHandle) override { log.emplace_back(id, routeHandle); }
    std::vector<std::pair<int, int>>& log;
    int id;
};

Item itemNamed(const std::string& eta) {
    Item item;
    item.etaToFinalDestination = eta;
    return item;
}

RouteTollDataMap tolls(std::vector<std::pair<std::uint32_t, std::uint32_t>> fees) {
    RouteTollDataMap data;
    for (const auto& fee : fees) data[fee.first] = {fee.second, "EUR"};
    return data;
}

TEST(ArrivalInfosAlternativesWithToll, TheAlternativesAreCompleteOnceEachHasItsToll) {
    std::vector<std::pair<int, int>> deleted;
    TollObserver first(deleted, 1);
    TollObserver second(deleted, 2);
    ArrivalInfosAlternativesWithToll toll;
    // Nothing to wait for.
    EXPECT_TRUE(toll.checkMutiArrivalInfoTollInfo(tolls({{5, 3}})));
    toll.registerObserver(&first);
    toll.registerObserver(&second);
    toll.registerObserver(&first);
    toll.registerObserver(nullptr);
    toll.addAlternativeArrivalInfo(2, itemNamed("b"));
    toll.addAlternativeArrivalInfo(1, itemNamed("a"));
    toll.addAlternativeArrivalInfo(2, itemNamed("replaced"));
    // Route 2 only: not complete yet; its toll data may go, once per observer.
    EXPECT_FALSE(toll.checkMutiArrivalInfoTollInfo(tolls({{2, 7}, {9, 1}})));
    const std::vector<std::pair<int, int>> requested =
        &first < &second ? std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}
                         : std::vector<std::pair<int, int>>{{2, 2}, {1, 2}};
    EXPECT_EQ(deleted, requested);
    EXPECT_TRUE(toll.checkMutiArrivalInfoTollInfo(tolls({{1, 4}})));
    const std::vector<Item> items = toll.getAlternativeArrivalInfos();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].etaToFinalDestination, "a");
    EXPECT_EQ(items[0].tollToDestination.amount, 4.0F);
    EXPECT_EQ(items[1].etaToFinalDestination, "b");
    EXPECT_EQ(items[1].tollToDestination.amount, 7.0F);
    EXPECT_EQ(items[1].tollToDestination.currency, "EUR");
    toll.clearAlternativeArrivalInfos();
    EXPECT_TRUE(toll.getAlternativeArrivalInfos().empty());
    toll.deregisterObserver(&first);
    toll.deregisterObserver(&second);
}

// Each observer deregisters the other when asked: whichever is asked first, the other is gone
// and is not asked.
TEST(ArrivalInfosAlternativesWithToll, AnObserverDeregisteredDuringTheRequestIsNotAsked) {
    struct Leaving : bl::mgr::guidance::IBLRouteTollObserver {
        void onRouteTollDeleteRequest(std::uint8_t) override {
            ++asked;
            toll->deregisterObserver(other);
        }
        ArrivalInfosAlternativesWithToll* toll = nullptr;
        Leaving* other = nullptr;
        int asked = 0;
    };
    ArrivalInfosAlternativesWithToll toll;
    Leaving first, second;
    first.toll = second.toll = &toll;
    first.other = &second;
    second.other = &first;
    toll.registerObserver(&first);
    toll.registerObserver(&second);
    toll.addAlternativeArrivalInfo(2, itemNamed("b"));
    toll.addAlternativeArrivalInfo(1, itemNamed("a"));
    EXPECT_FALSE(toll.checkMutiArrivalInfoTollInfo(tolls({{2, 7}})));
    EXPECT_EQ(first.asked + second.asked, 1);
    toll.deregisterObserver(&first);
    toll.deregisterObserver(&second);
}

TEST(ArrivalInfosAlternativesWithToll, TheSingleRouteTakesOnlyItsOwnToll) {
    std::vector<std::pair<int, int>> deleted;
    TollObserver observer(deleted, 1);
    ArrivalInfosAlternativesWithToll toll;
    toll.registerObserver(&observer);
    // Without an item the single route's item is empty.
    EXPECT_EQ(toll.getSimpleArrivalInfo(), Item());
    toll.addSimpleArrivalInfo(3, itemNamed("c"));
    EXPECT_FALSE(toll.checkSimpleArrivalInfoTollInfo(tolls({{4, 9}, {259, 9}})));
    EXPECT_TRUE(deleted.empty());
    EXPECT_TRUE(toll.checkSimpleArrivalInfoTollInfo(tolls({{3, 12}, {4, 9}})));
    EXPECT_EQ(deleted, (std::vector<std::pair<int, int>>{{1, 3}}));
    EXPECT_EQ(toll.getSimpleArrivalInfo().etaToFinalDestination, "c");
    EXPECT_EQ(toll.getSimpleArrivalInfo().tollToDestination.amount, 12.0F);
    toll.deregisterObserver(&observer);
}

// The engine hands a deleted route's handle to a route of a new set: that route's fee belongs
// to the set, and the single route that once had the handle takes none of it.
TEST(ArrivalInfosAlternativesWithToll, AHandleReusedForASetsRouteTakesItsFeeForTheSet) {
    std::vector<std::pair<int, int>> deleted;
    TollObserver observer(deleted, 1);
    ArrivalInfosAlternativesWithToll toll;
    toll.registerObserver(&observer);
    toll.addSimpleArrivalInfo(3, itemNamed("single"));
    toll.addAlternativeArrivalInfo(3, itemNamed("a"));
    toll.addAlternativeArrivalInfo(4, itemNamed("b"));
    // The set's first fee comes before its last arrival item: only the single route is asked.
    EXPECT_FALSE(toll.checkSimpleArrivalInfoTollInfo(tolls({{3, 5}})));
    EXPECT_TRUE(deleted.empty());
    EXPECT_TRUE(toll.checkMutiArrivalInfoTollInfo(tolls({{3, 5}, {4, 6}})));
    EXPECT_EQ(deleted, (std::vector<std::pair<int, int>>{{1, 3}, {1, 4}}));
    EXPECT_EQ(toll.getAlternativeArrivalInfos()[0].tollToDestination.amount, 5.0F);
    EXPECT_EQ(toll.getSimpleArrivalInfo(), Item());
    toll.deregisterObserver(&observer);
}

}  // namespace
