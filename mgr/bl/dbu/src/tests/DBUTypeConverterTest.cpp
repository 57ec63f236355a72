// The overview fields computed from the engine's products and from a list of entries, and the
// order of database versions.

#include "dbu/DBUTypeConverter.h"
#include "dbu/DBUTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace bl::mgr::dbu;

// A product with regions given as {number, number of versions}.
DBUpdateProduct product(const std::string& name, const std::vector<std::pair<int, int>>& regions) {
    DBUpdateProduct p;
    p.productName = name;
    for (const auto& r : regions) {
        DBUpdateRegion region;
        region.regionNumber = r.first;
        // The versions are default constructed, because the functions under test look at how many
        // there are and never at what they contain.
        region.versions.resize(static_cast<std::size_t>(r.second));
        p.regions.push_back(region);
    }
    return p;
}

// Runs one product list through three functions per case, so each row fixes the name, the list of
// region numbers and the count together.
TEST(DBUTypeConverter, ProductFieldsOverTables) {
    struct Case {
        const char* name;
        std::vector<DBUpdateProduct> products;
        std::string newVersion;
        std::string areaName;
        std::uint32_t total;
    };
    // The total counts regions that have at least one version, not versions. In the second row the
    // regions hold 1, 1, 2 and 1 versions, five in all, but the total is 4. Region 12 appears
    // twice and so counts twice, while the area name lists it once. A product with an empty name
    // is passed over when the new version is chosen, yet its regions still count.
    const std::vector<Case> cases = {
        {"empty list", {}, "", "", 0},
        {"each number once, ascending",
         {product("", {{12, 1}, {3, 1}, {12, 2}}), product("Europe", {{7, 1}})}, "Europe", "3,7,12", 4},
        {"negative numbers first, with their sign",
         {product("A", {{5, 1}, {-2, 1}, {0, 1}})}, "A", "-2,0,5", 3},
        {"a region without versions is named but not counted",
         {product("A", {{4, 0}, {9, 2}})}, "A", "4,9", 1},
        {"no named product", {product("", {{1, 1}}), product("", {})}, "", "1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(getNewVersion(c.products), c.newVersion);
        EXPECT_EQ(getUpdateableAreaName(c.products), c.areaName);
        EXPECT_EQ(getTotalNumberOfUpdates(c.products), c.total);
    }
}

TEST(DBUTypeConverter, SelectedCountAndSizeOfAList) {
    // The count must come from the selected flags of the items, so numberOfAvailableUpdates is set
    // to 3 while two items are selected.
    infos::NavDataUpdateInfos list;
    list.numberOfAvailableUpdates = 3;
    // 5000000000 is above 4294967295, the largest 32 bit value, so a narrower sum would lose its
    // upper part. The unselected 7 must not show up in the total.
    for (auto [selected, size] : std::vector<std::pair<bool, std::uint64_t>>{
             {true, 5000000000ULL}, {false, 7}, {true, 11}}) {
        infos::NavDataUpdateInfoItem item;
        item.selected = selected;
        item.downloadSize = size;
        list.updateInfoList.push_back(item);
    }
    EXPECT_EQ(getSelectedNumberOfUpdates(list), 2u);
    EXPECT_EQ(getSelectedDataSize(list), 5000000011ULL) << "summed in 64 bits";
    for (auto& item : list.updateInfoList) item.selected = false;
    EXPECT_EQ(getSelectedNumberOfUpdates(list), 0u);
    EXPECT_EQ(getSelectedDataSize(list), 0u);
}

// Numbers in a version compare by value: "10" is newer than "9", as a user reads them.
TEST(DBUTypeConverter, APackageIsNewerOnlyWhenItsVersionIsLater) {
    // A leading zero makes no difference, so 2026.06 and 2026.6 are tested in both directions and
    // neither is newer. When one version is the beginning of the other, the longer one is later,
    // and an empty version is older than a filled one.
    const struct {
        const char* current;
        const char* package;
        bool newer;
    } cases[] = {
        {"2017", "2018", true},   {"2018", "2017", false},     {"2018", "2018", false},
        {"9", "10", true},        {"10", "9", false},          {"2026.9", "2026.12", true},
        {"2026.06", "2026.6", false}, {"2026.6", "2026.06", false}, {"", "2026.12", true},
        {"2026.12", "", false},   {"2026", "2026.1", true},    {"QZ 2026a", "QZ 2026b", true},
        {"v1.2", "v1.10", true},  {"2026.12", "2026.12.1", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isNewerDBVersion(c.current, c.package), c.newer) << c.current << " -> " << c.package;
}

}  // namespace
