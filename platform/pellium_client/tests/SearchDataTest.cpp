// The stand-in engine's built-in search data: queries find plausible addresses and POIs,
// Japanese readings and telephone numbers included, in the order asked for.

#include "SearchData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fts = qz::sdk::com::quellor::pellium::fts;
using qz::platform::searchdata::collect;
using qz::platform::searchdata::Found;
using qz::platform::searchdata::Query;

std::vector<std::string> names(const std::vector<Found>& found) {
    std::vector<std::string> out;
    for (const auto& entry : found) out.push_back(entry.item.Name);
    return out;
}

TEST(FreeTextSearchData, QueriesFindTheMatchingAddressesAndPois) {
    struct Case {
        const char* text;
        std::vector<int32_t> sources;
        int32_t option;
        int32_t sort;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"Main Street", {1, 2}, 0, 256,
         {"Main Street, Springfield", "Main Street, Dallas", "Main Street, Boston",
          "Main Street Diner", "Main Street Fuel", "Main Street Parking"}},
        {"main street 12", {2}, 0, 256, {"Main Street 12, Springfield"}},
        {"main street 12", {1}, 0, 256, {"Main Street Diner"}},
        {"Main Street", {1}, 0, 258, {"Main Street Diner", "Main Street Fuel", "Main Street Parking"}},
        {"baker 221b", {2}, 0, 256, {"Baker Street 221B, London"}},
        {"トウキョウ", {1, 2}, 0, 256, {"東京駅", "東京タワー"}},
        {"シンジュク", {2}, 0, 256, {"新宿, 新宿区"}},
        {"0081312345678", {1, 2}, 1, 256, {"東京駅"}},
        {"Main Street", {8}, 0, 256, {}},
        {"", {1, 2}, 0, 256, {}},
        {"Nowhere Lane", {1, 2}, 0, 256, {}},
    };
    for (const Case& c : cases) {
        Query query;
        query.text = c.text;
        query.sources = c.sources;
        query.searchOption = c.option;
        query.sortOrder = c.sort;
        EXPECT_EQ(names(collect(query, 1)), c.expected) << c.text;
    }
}

TEST(FreeTextSearchData, DistancesFromTheCentreOrderTheResults) {
    Query query;
    query.text = "Main Street";
    query.sources = {2};
    query.sortOrder = fts::SORT_BY_DISTANCE;
    query.latitude = 42.36;  // Boston
    query.longitude = -71.06;
    const auto items = collect(query, 7);
    ASSERT_EQ(names(items), (std::vector<std::string>{"Main Street, Boston", "Main Street, Springfield",
                                                      "Main Street, Dallas"}));
    EXPECT_LT(items[0].item.Distance, 2000U);
    EXPECT_GT(items[2].item.Distance, 2000000U);
    EXPECT_EQ(items[0].item.ItemId, 7U);
    EXPECT_EQ(items[2].item.ItemId, 9U);
    EXPECT_EQ(items[0].item.TypeValue, fts::TYPE_ADDRESS);
}

}  // namespace
