// POI's records and enumerations on the JSON wire, whole: each enumeration by exactly its names
// and numbers, each record by exactly its keys and the kinds of their values, and each
// request's, result's and signal's "args" by exactly its keys, as the interface's JSON tables
// list them (WireTables.h).

#include "idl/jsonws/navigation/POI.h"
#include "WireTables.h"

#include <gtest/gtest.h>

namespace {
namespace poitables {

namespace mgr = ::qz::iface::mgr::com::quellor::navigation;
namespace sdk = ::qz::sdk::com::quellor::navigation;

const wiretables::Row kEnumerations[] = {
    WIRE_NAMES(LocationInfos::SpecialPoiCategory,
            {{"POI_NON", 0}, {"POI_GAS_STATION", 1}, {"POI_PARKING", 2}, {"POI_RESTAREA", 3},
             {"POI_EV_CHARGING_STATION", 4}}),
    WIRE_NAMES(POIInfos::PoiCategoryFilter,
            {{"NO_FILTER", 0}, {"CHARGING_STATIONS_QUICK_CHARGING_SPEED", 1},
             {"CHARGING_STATIONS_ANY_CHARGING_SPEED", 2}}),
    WIRE_NAMES(POIInfos::PredefinedPoiCategory,
            {{"UNDEFINED", 0}, {"ATM", 1}, {"EV_CHARGING_STATION", 2}, {"HOSPITAL", 3},
             {"HOTEL_MOTEL", 4}, {"MOTORWAY_ENTRY", 5}, {"MOTORWAY_EXIT", 6}, {"PARKING", 7},
             {"PETROL_STATION", 8}, {"RESTAURANT", 9}, {"VEHICLE_REPAIR", 10}}),
    WIRE_NAMES(POIInfos::ExitPoiCategory,
            {{"RESTAURANT", 0}, {"PETROL_STATION", 1}, {"HOTEL", 2}, {"ATM", 3},
             {"VEHICLE_REPAIR", 4}}),
    WIRE_NAMES(EvCsPoiFilterTypes::EvCsPoiFilterType,
            {{"EV_CS_POI_FILTER_DEFAULT", 0}, {"EV_CS_POI_FILTER_BEST_FOR_CAR", 1},
             {"EV_CS_POI_FILTER_EMPTY", 2}}),
};

const wiretables::Row kRecords[] = {
    WIRE_KEYS(LocationInfos::PoiInputInfo,
            {{"isValidDestination", Bool}, {"isTopLevelEntryList", Bool},
             {"isPoiElementList", Bool}, {"isPoiEntryList", Bool},
             {"startingLetterIndexMap", Arr}, {"startingLetterIndexMapValid", Bool},
             {"isCancelFinish", Bool}}),
    WIRE_KEYS(LocationInfos::StartingLetterIndex, {{"startingLetter", Str}, {"index", UInt}}),
    WIRE_KEYS(LocationInfos::PoiCancelStatus, {{"isCancelFinish", Bool}}),
    WIRE_KEYS(LocationInfos::LocationCategoryInfos, {{"locationCategoryInfos", Arr}}),
    WIRE_KEYS(LocationInfos::LocationCategoryInfo,
            {{"categoryName", Str}, {"sourceId", UInt}, {"imageId", UInt}, {"imageBlob", Arr},
             {"imageBlobLength", UInt}, {"poiCategoryId", UInt}, {"predefinedPoiCategory", Name},
             {"imagePath", Str}}),
    WIRE_KEYS(POIInfos::ExitPOICategoryMappingLocationCategoryInfo,
            {{"exitPOICategory", Name}, {"locationCategoryInfo", Obj}}),
    WIRE_KEYS(EvCsPoiFilterTypes::EvCsPoiFilter,
            {{"quickCharge", Bool}, {"twentyFourHrsOpen", Bool}, {"freeOfCharge", Bool},
             {"nowOpen", Bool}, {"membershipIndexList", Arr}}),
    WIRE_KEYS(EvCsPoiFilterTypes::EvCsPoiMembershipInfo, {{"index", UInt}, {"membershipName", Str}}),
    WIRE_KEYS(CommonTypes::Version,
            {{"MajorNum", UInt}, {"MinorNum", UInt}, {"MicroNum", UInt}, {"VersionString", Str}}),
};

// The requests' arguments, the results and the signals' values, in the interface's order.
const wiretables::Row kMessages[] = {
    WIRE_KEYS_OF(mgr::POI::GetVersionArg, {}),
    WIRE_KEYS_OF(mgr::POI::StartHierarchicalPoiInputArg,
            {{"searchScope", Obj}, {"searchSource", Name}, {"context", Obj}}),
    WIRE_KEYS_OF(mgr::POI::startlPoiInputWithKeyWordArg,
            {{"keyWord", Str}, {"searchScope", Obj}, {"searchSource", Name}, {"context", Obj}}),
    WIRE_KEYS_OF(mgr::POI::StartPoiInputWithCategoryShortcutArg,
            {{"shortcutNum", UInt}, {"searchScope", Obj}, {"searchSource", Name},
             {"poiCategoryFilter", Name}, {"context", Obj}, {"poiCategory", Name}}),
    WIRE_KEYS_OF(mgr::POI::StartPoiInputWithCategoriesArg,
            {{"searchScope", Obj}, {"searchSource", Name}, {"poiCategoryFilter", Name},
             {"context", Obj}, {"poiCategories", Arr}}),
    WIRE_KEYS_OF(mgr::POI::StartPoiInputWithPredefinedCategoryArg,
            {{"predefinedPoiCategory", Name}, {"searchScope", Obj}, {"searchSource", Name},
             {"poiCategoryFilter", Name}, {"context", Obj}}),
    WIRE_KEYS_OF(mgr::POI::StartPoiInputWithInFtsChosenCategoryArg,
            {{"searchScope", Obj}, {"searchSource", Name}, {"context", Obj}}),
    WIRE_KEYS_OF(mgr::POI::SetPoiSortOrderArg, {{"sortOrder", Name}}),
    WIRE_KEYS_OF(mgr::POI::SetPoiSearchScopeArg, {{"searchScope", Obj}}),
    WIRE_KEYS_OF(mgr::POI::SetPoiSearchSourceArg, {{"searchSource", Name}}),
    WIRE_KEYS_OF(mgr::POI::SetPoiSearchKeyWordArg, {{"keyWord", Str}}),
    WIRE_KEYS_OF(mgr::POI::RequestPoiEntryDetailsArg, {{"locationInfos", Arr}}),
    WIRE_KEYS_OF(mgr::POI::RequestPoiEntriesArg, {{"startIndex", UInt}, {"numEntries", UInt}}),
    WIRE_KEYS_OF(mgr::POI::SelectPoiEntryArg, {{"locationInfo", Obj}}),
    WIRE_KEYS_OF(mgr::POI::SelectAllPoiCategoryArg, {}),
    WIRE_KEYS_OF(mgr::POI::UndoLastPoiEntrySelectionArg, {}),
    WIRE_KEYS_OF(mgr::POI::SetLocationWithCurrentPoiInputArg, {}),
    WIRE_KEYS_OF(mgr::POI::LeaveHierarchicalPoiInputArg, {}),
    WIRE_KEYS_OF(mgr::POI::ResetPoiShortcutsToFactoryDefaultsArg, {}),
    WIRE_KEYS_OF(mgr::POI::StoreCurrentPoiCategoryAsShortcutArg, {{"shortCutNum", UInt}}),
    WIRE_KEYS_OF(mgr::POI::GetChildrenPoiEntriesArg, {{"locationInfo", Obj}}),
    WIRE_KEYS_OF(mgr::POI::GetParentPoiCategoryIdArg, {}),
    WIRE_KEYS_OF(mgr::POI::ResetEvCsPoiFilterArg, {{"evCsPoiFilterType", Name}}),
    WIRE_KEYS_OF(mgr::POI::SetEvCsPoiFilterContentArg, {{"evCsPoiFilter", Obj}}),
    WIRE_KEYS_OF(mgr::POI::GetEvCsPoiFilterContentArg, {}),
    WIRE_KEYS_OF(mgr::POI::RequestEvCsPoiMembershipInfosArg, {}),

    WIRE_KEYS_OF(mgr::POI::GetVersionRes, {{"apiVersion", Obj}}),
    WIRE_KEYS_OF(mgr::POI::StartHierarchicalPoiInputRes, {}),
    WIRE_KEYS_OF(mgr::POI::startlPoiInputWithKeyWordRes, {}),
    WIRE_KEYS_OF(mgr::POI::StartPoiInputWithCategoryShortcutRes, {}),
    WIRE_KEYS_OF(mgr::POI::StartPoiInputWithCategoriesRes, {}),
    WIRE_KEYS_OF(mgr::POI::StartPoiInputWithPredefinedCategoryRes, {}),
    WIRE_KEYS_OF(mgr::POI::StartPoiInputWithInFtsChosenCategoryRes, {}),
    WIRE_KEYS_OF(mgr::POI::SetPoiSortOrderRes, {}),
    WIRE_KEYS_OF(mgr::POI::SetPoiSearchScopeRes, {}),
    WIRE_KEYS_OF(mgr::POI::SetPoiSearchSourceRes, {}),
    WIRE_KEYS_OF(mgr::POI::SetPoiSearchKeyWordRes, {}),
    WIRE_KEYS_OF(mgr::POI::RequestPoiEntryDetailsRes, {}),
    WIRE_KEYS_OF(mgr::POI::RequestPoiEntriesRes, {}),
    WIRE_KEYS_OF(mgr::POI::SelectPoiEntryRes, {}),
    WIRE_KEYS_OF(mgr::POI::SelectAllPoiCategoryRes, {}),
    WIRE_KEYS_OF(mgr::POI::UndoLastPoiEntrySelectionRes, {}),
    WIRE_KEYS_OF(mgr::POI::SetLocationWithCurrentPoiInputRes, {}),
    WIRE_KEYS_OF(mgr::POI::LeaveHierarchicalPoiInputRes, {}),
    WIRE_KEYS_OF(mgr::POI::ResetPoiShortcutsToFactoryDefaultsRes, {}),
    WIRE_KEYS_OF(mgr::POI::StoreCurrentPoiCategoryAsShortcutRes, {}),
    WIRE_KEYS_OF(mgr::POI::GetChildrenPoiEntriesRes, {}),
    WIRE_KEYS_OF(mgr::POI::GetParentPoiCategoryIdRes, {{"parentCategoryId", UInt}}),
    WIRE_KEYS_OF(mgr::POI::ResetEvCsPoiFilterRes, {}),
    WIRE_KEYS_OF(mgr::POI::SetEvCsPoiFilterContentRes, {}),
    WIRE_KEYS_OF(mgr::POI::GetEvCsPoiFilterContentRes, {{"evCsPoiFilter", Obj}}),
    WIRE_KEYS_OF(mgr::POI::RequestEvCsPoiMembershipInfosRes, {}),

    WIRE_KEYS_OF(mgr::POI::PoiInputInfoStatus, {{"poiInputInfo", Obj}}),
    WIRE_KEYS_OF(mgr::POI::PoiEntryDetailsStatus, {{"locationDetailInfos", Obj}}),
    WIRE_KEYS_OF(mgr::POI::PoiEntriesStatus, {{"locationInfos", Obj}}),
    WIRE_KEYS_OF(mgr::POI::PoiShortcutCategoryInfosStatus,
            {{"context", Obj}, {"locationCategoryInfos", Obj}}),
    WIRE_KEYS_OF(mgr::POI::EvCsPoiMembershipInfosStatus, {{"evCsPoiMembershipInfos", Arr}}),
    WIRE_KEYS_OF(mgr::POI::SpecialPoiCategorySetStatus, {{"poiCategory", Name}}),
    WIRE_KEYS_OF(mgr::POI::PoiCancelInfoStatus, {{"poiCancelStatus", Obj}}),
    WIRE_KEYS_OF(mgr::POI::ExitPoiCategoryInfosStatus,
            {{"exitPOICategoryMappingLocationCategoryInfoMap", Arr}}),
};

TEST(POIWireTables, EnumerationsTravelByExactlyTheirNames) {
    wiretables::checkRows(kEnumerations);
}

TEST(POIWireTables, RecordsTravelByExactlyTheirKeys) {
    wiretables::checkRows(kRecords);
}

TEST(POIWireTables, ArgumentsResultsAndSignalsCarryExactlyTheirKeys) {
    wiretables::checkRows(kMessages);
}

}  // namespace poitables
}  // namespace
