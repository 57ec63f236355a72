// The POI records: defaults the JSON adaptor sends before the controller has delivered anything,
// and conversion between the two sides.

#include "idl/convert/navigation/POI.h"
#include "idl/testing/navigation/POI.h"

#include "fcallcpp/testing/RecordSuites.h"

#include <gtest/gtest.h>

QZ_RECORD_ROUND_TRIP_TESTS(
    navigation, POI,
    RecordSides<sdk::LocationInfos::PoiInputInfo, mgr::LocationInfos::PoiInputInfo>,
    RecordSides<sdk::LocationInfos::PoiCancelStatus, mgr::LocationInfos::PoiCancelStatus>,
    RecordSides<sdk::LocationInfos::LocationCategoryInfo, mgr::LocationInfos::LocationCategoryInfo>,
    RecordSides<sdk::LocationInfos::LocationCategoryInfos, mgr::LocationInfos::LocationCategoryInfos>,
    RecordSides<sdk::POIInfos::ExitPOICategoryMappingLocationCategoryInfo,
                mgr::POIInfos::ExitPOICategoryMappingLocationCategoryInfo>,
    RecordSides<sdk::EvCsPoiFilterTypes::EvCsPoiFilter, mgr::EvCsPoiFilterTypes::EvCsPoiFilter>,
    RecordSides<sdk::EvCsPoiFilterTypes::EvCsPoiMembershipInfo,
                mgr::EvCsPoiFilterTypes::EvCsPoiMembershipInfo>);

namespace {

namespace mgr = qz::iface::mgr::com::quellor::navigation;

TEST(POIRecords, StatusesStartAtTheirFirstEnumeratorsAndEmpty) {
    EXPECT_EQ(mgr::LocationInfos::SpecialPoiCategory::POI_NON, mgr::POI::SpecialPoiCategorySetStatus().poiCategory);
    EXPECT_FALSE(mgr::POI::PoiCancelInfoStatus().poiCancelStatus.isCancelFinish);
    EXPECT_TRUE(mgr::POI::ExitPoiCategoryInfosStatus().exitPOICategoryMappingLocationCategoryInfoMap.empty());
    const mgr::LocationInfos::PoiInputInfo input;
    EXPECT_FALSE(input.startingLetterIndexMapValid || input.isValidDestination || input.isCancelFinish);
    const mgr::POI::ExitPOICategoryMappingLocationCategoryInfo exit;
    EXPECT_EQ(mgr::POIInfos::ExitPoiCategory::RESTAURANT, exit.exitPOICategory);
    EXPECT_EQ(mgr::POI::PredefinedPoiCategory::UNDEFINED, exit.locationCategoryInfo.predefinedPoiCategory);
    EXPECT_EQ(0u, exit.locationCategoryInfo.imageId + exit.locationCategoryInfo.imageBlobLength);
}

// The two shortcut operations spell their number differently; the category list is 16-bit.
TEST(POIRecords, ShortcutNumbersAndCategoryListKeepTheirNamesAndWidths) {
    mgr::POI::StartPoiInputWithCategoryShortcutArg start;
    start.shortcutNum = 4294967295u;
    mgr::POI::StoreCurrentPoiCategoryAsShortcutArg store;
    store.shortCutNum = start.shortcutNum;
    EXPECT_EQ(start.shortcutNum, store.shortCutNum);
    mgr::POI::StartPoiInputWithCategoriesArg categories;
    categories.poiCategories = {0, 65535};
    EXPECT_EQ(65535, categories.poiCategories.back());
    static_assert(sizeof(categories.poiCategories[0]) == 2, "a category number is 16-bit");
}

}  // namespace
