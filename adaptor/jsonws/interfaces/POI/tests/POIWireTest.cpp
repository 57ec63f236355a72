// POI on the JSON wire, checked against texts written down from the interface's JSON
// documentation: enumerations by their exact names (one name standing for different values in
// different tables), records with every key required, the one optional pair, the category
// list's 16-bit range, the two spellings of the shortcut number and the attribute values with
// their keys.

#include "idl/jsonws/navigation/POI.h"
#include "WireText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>

namespace {

using namespace wiretext;
namespace mgr = ::qz::iface::mgr::com::quellor::navigation;
namespace sdk = ::qz::sdk::com::quellor::navigation;

// Every name and number of the enumerations: POIWireTablesTest.cpp. A name is read only as
// spelled in its own table, and a number outside the table writes as the empty text.
TEST(POIWire, EnumerationsReadOnlyTheirExactNames) {
    mgr::POI::PredefinedPoiCategory predefined{};
    for (const Json::Value& refused : {Json::Value("hotel_motel"), Json::Value("HOTEL"), Json::Value(4), Json::Value("")}) {
        SCOPED_TRACE(text(refused));
        EXPECT_FALSE(fromJson(refused, predefined));
    }
    // Outside the table: written as the empty text, which does not read back.
    for (int outside : {11, -1}) {
        Json::Value written;
        ASSERT_TRUE(toJson(written, static_cast<mgr::POI::PredefinedPoiCategory>(outside)));
        EXPECT_EQ(Json::Value(""), written);
        EXPECT_FALSE(fromJson(written, predefined));
    }
}

// Arguments as a peer sends them, one operation per row, keys in the documented order.
const char* const kScope = R"({"type": "AROUND_CURRENT_VEHICLE_POSITION", "waypointIndex": 0, "searchRadius": "DEFAULT_AREA"})";
const char* const kContext = R"({"hmiContext": "GUI", "appId": "NAVTGATION", "inputInstanceNumber": 1})";

Json::Value withScopeAndContext(const char* rest) {
    Json::Value args = parse(rest);
    args["searchScope"] = parse(kScope);
    args["context"] = parse(kContext);
    return args;
}

TEST(POIWire, StartArgumentsReadWithEveryKeyAndTheirOwnTables) {
    mgr::POI::StartPoiInputWithPredefinedCategoryArg predefined;
    Json::Value args = withScopeAndContext(
        R"({"predefinedPoiCategory": "HOTEL_MOTEL", "searchSource": "ON_AND_OFFLINE", "poiCategoryFilter": "NO_FILTER"})");
    ASSERT_TRUE(fromJson(args, predefined));
    EXPECT_EQ(mgr::POI::PredefinedPoiCategory::HOTEL_MOTEL, predefined.predefinedPoiCategory);
    EXPECT_EQ(mgr::LocationInfos::AppId::NAVTGATION, predefined.context.appId);
    EXPECT_EQ(1u, predefined.context.inputInstanceNumber);

    mgr::POI::startlPoiInputWithKeyWordArg keyword;
    ASSERT_TRUE(fromJson(withScopeAndContext(R"({"keyWord": "", "searchSource": "OFFLINE"})"), keyword));
    EXPECT_TRUE(keyword.keyWord.empty());
    EXPECT_FALSE(fromJson(withScopeAndContext(R"({"keyWord": 5, "searchSource": "OFFLINE"})"), keyword));
    Json::Value noContext = withScopeAndContext(R"({"keyWord": "fuel", "searchSource": "OFFLINE"})");
    noContext.removeMember("context");
    EXPECT_FALSE(fromJson(noContext, keyword));

    // "ATM" is 1 as a predefined category and 3 as an exit category.
    mgr::POI::ExitPOICategoryMappingLocationCategoryInfo exit;
    Json::Value entry = parse(R"({"exitPOICategory": "ATM", "locationCategoryInfo": {"categoryName": "Bank",
        "sourceId": 0, "imageId": 0, "imageBlob": [], "imageBlobLength": 0, "poiCategoryId": 0,
        "predefinedPoiCategory": "ATM", "imagePath": ""}})");
    ASSERT_TRUE(fromJson(entry, exit));
    EXPECT_EQ(3, static_cast<int>(exit.exitPOICategory));
    EXPECT_EQ(1, static_cast<int>(exit.locationCategoryInfo.predefinedPoiCategory));
}

TEST(POIWire, CategoryNumbersAreSixteenBitAndShortcutKeysSpelledTheirOwnWay) {
    struct Case {
        const char* categories;
        bool accepted;
    };
    const Case cases[] = {{"[]", true},     {"[65535]", true}, {"[12.0]", true}, {"[65536]", false},
                          {"[-1]", false},  {"[\"1\"]", false}, {"[1.5]", false}, {"{}", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.categories);
        Json::Value args = withScopeAndContext(R"({"searchSource": "ONLINE", "poiCategoryFilter": "NO_FILTER"})");
        args["poiCategories"] = parse(c.categories);
        mgr::POI::StartPoiInputWithCategoriesArg arg;
        EXPECT_EQ(c.accepted, fromJson(args, arg));
    }
    mgr::POI::StartPoiInputWithCategoriesArg twelve;
    Json::Value args = withScopeAndContext(R"({"searchSource": "ONLINE", "poiCategoryFilter": "NO_FILTER"})");
    args["poiCategories"] = parse("[12.0, 65535]");
    ASSERT_TRUE(fromJson(args, twelve));
    EXPECT_EQ((std::vector<std::uint16_t>{12, 65535}), twelve.poiCategories);

    mgr::POI::StoreCurrentPoiCategoryAsShortcutArg store;
    EXPECT_TRUE(fromJson(parse(R"({"shortCutNum": 2})"), store));
    EXPECT_FALSE(fromJson(parse(R"({"shortcutNum": 2})"), store));
    mgr::POI::StartPoiInputWithCategoryShortcutArg shortcut;
    Json::Value start = withScopeAndContext(
        R"({"searchSource": "OFFLINE", "poiCategoryFilter": "NO_FILTER", "poiCategory": "POI_PARKING"})");
    start["shortCutNum"] = 2;
    EXPECT_FALSE(fromJson(start, shortcut));
    start["shortcutNum"] = 2;
    ASSERT_TRUE(fromJson(start, shortcut));
    EXPECT_EQ(mgr::LocationInfos::SpecialPoiCategory::POI_PARKING, shortcut.poiCategory);

    struct Index {
        Json::Value value;
        bool accepted;
    };
    const Index indices[] = {{3, true}, {3.0, true}, {-1, false}, {Json::Int64(4294967296), false}, {"3", false}};
    for (const Index& i : indices) {
        SCOPED_TRACE(text(i.value));
        Json::Value in = parse(R"({"numEntries": 20})");
        in["startIndex"] = i.value;
        mgr::POI::RequestPoiEntriesArg entries;
        EXPECT_EQ(i.accepted, fromJson(in, entries));
    }
}

TEST(POIWire, FilterTypeAndFilterReadExactly) {
    mgr::POI::ResetEvCsPoiFilterArg reset;
    ASSERT_TRUE(fromJson(parse(R"({"evCsPoiFilterType": "EV_CS_POI_FILTER_EMPTY"})"), reset));
    EXPECT_EQ(2, static_cast<int>(reset.evCsPoiFilterType));
    EXPECT_FALSE(fromJson(parse(R"({"evCsPoiFilterType": "ev_cs_poi_filter_empty"})"), reset));

    const char* const filter = R"({"evCsPoiFilter": {"quickCharge": true, "twentyFourHrsOpen": false,
        "freeOfCharge": false, "nowOpen": false, "membershipIndexList": [0, 2]}})";
    mgr::POI::SetEvCsPoiFilterContentArg set;
    ASSERT_TRUE(fromJson(parse(filter), set));
    EXPECT_TRUE(set.evCsPoiFilter.quickCharge);
    EXPECT_FALSE(set.evCsPoiFilter.twentyFourHrsOpen || set.evCsPoiFilter.freeOfCharge || set.evCsPoiFilter.nowOpen);
    EXPECT_EQ((std::vector<std::uint32_t>{0, 2}), set.evCsPoiFilter.membershipIndexList);
    Json::Value noNow = parse(filter);
    noNow["evCsPoiFilter"].removeMember("nowOpen");
    EXPECT_FALSE(fromJson(noNow, set));
    Json::Value numberFlag = parse(filter);
    numberFlag["evCsPoiFilter"]["quickCharge"] = 1;
    EXPECT_FALSE(fromJson(numberFlag, set));

    // The filter is also the one result with a record besides the version.
    mgr::POI::GetEvCsPoiFilterContentRes content;
    content.evCsPoiFilter.quickCharge = true;
    content.evCsPoiFilter.membershipIndexList = {0, 2};
    Json::Value written;
    ASSERT_TRUE(toJson(written, content));
    EXPECT_EQ(text(parse(filter)), text(written));
    mgr::POI::GetParentPoiCategoryIdRes parent;
    parent.parentCategoryId = 4294967295u;
    ASSERT_TRUE(toJson(written = Json::Value(), parent));
    EXPECT_EQ(R"({"parentCategoryId":4294967295})", text(written));
}

// A category as the shortcut and motorway-exit lists carry it, with the widths of its numbers.
const char* const kCategory = R"({"categoryName": "Fuel", "sourceId": 255,
    "imageId": 18446744073709551615, "imageBlob": [0, 255], "imageBlobLength": 7,
    "poiCategoryId": 4294967295, "predefinedPoiCategory": "PETROL_STATION", "imagePath": "fuel.png"})";

TEST(POIWire, CategoryRecordCarriesItsNumbersUncheckedAgainstEachOther) {
    mgr::LocationInfos::LocationCategoryInfo category;
    ASSERT_TRUE(fromJson(parse(kCategory), category));
    EXPECT_EQ(255, category.sourceId);
    EXPECT_EQ(std::numeric_limits<std::uint64_t>::max(), category.imageId);
    EXPECT_EQ(2u, category.imageBlob.size());
    EXPECT_EQ(7u, category.imageBlobLength);
    EXPECT_EQ(mgr::POI::PredefinedPoiCategory::PETROL_STATION, category.predefinedPoiCategory);
    Json::Value written;
    ASSERT_TRUE(toJson(written, category));
    EXPECT_EQ(text(parse(kCategory)), text(written));

    struct Case {
        const char* key;
        Json::Value value;
    };
    const Case refused[] = {{"sourceId", 256}, {"imageBlob", parse("[300]")}, {"imageId", -1},
                            {"predefinedPoiCategory", "petrol_station"}, {"imagePath", Json::Value()}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.key);
        Json::Value in = parse(kCategory);
        in[c.key] = c.value;
        mgr::LocationInfos::LocationCategoryInfo back;
        EXPECT_FALSE(fromJson(in, back));
    }
}

TEST(POIWire, InputInfoWritesItsIndexMapWholeAndRequiresItsFlag) {
    const char* const input = R"({"isValidDestination": false, "isTopLevelEntryList": true,
        "isPoiElementList": false, "isPoiEntryList": true,
        "startingLetterIndexMap": [{"startingLetter": "A", "index": 0}, {"startingLetter": "B", "index": 12}],
        "startingLetterIndexMapValid": false, "isCancelFinish": false})";
    mgr::LocationInfos::PoiInputInfo info;
    info.isTopLevelEntryList = true;
    info.isPoiEntryList = true;
    info.startingLetterIndexMap.resize(2);
    info.startingLetterIndexMap[0].startingLetter = "A";
    info.startingLetterIndexMap[1].startingLetter = "B";
    info.startingLetterIndexMap[1].index = 12;
    Json::Value written;
    ASSERT_TRUE(toJson(written, info));
    EXPECT_EQ(text(parse(input)), text(written));
    mgr::LocationInfos::PoiInputInfo back;
    ASSERT_TRUE(fromJson(parse(input), back));
    EXPECT_EQ(2u, back.startingLetterIndexMap.size());
    Json::Value noFlag = parse(input);
    noFlag.removeMember("startingLetterIndexMapValid");
    EXPECT_FALSE(fromJson(noFlag, back));
    Json::Value nullMap = parse(input);
    nullMap["startingLetterIndexMap"] = Json::Value();
    EXPECT_FALSE(fromJson(nullMap, back));
}

// The values of the eight attributes: the defaults a forced registration receives marked
// invalid, and the keys, which are not the attribute names.
TEST(POIWire, AttributeValuesTravelUnderTheirKeys) {
    auto write = [](const auto& status) {
        Json::Value v;
        EXPECT_TRUE(toJson(v, status));
        return text(v);
    };
    using P = mgr::POI;
    const std::pair<const char*, std::string> cases[] = {
        {R"({"poiCategory": "POI_NON"})", write(P::SpecialPoiCategorySetStatus())},
        {R"({"poiCancelStatus": {"isCancelFinish": false}})", write(P::PoiCancelInfoStatus())},
        {R"({"evCsPoiMembershipInfos": []})", write(P::EvCsPoiMembershipInfosStatus())},
        {R"({"exitPOICategoryMappingLocationCategoryInfoMap": []})", write(P::ExitPoiCategoryInfosStatus())},
        {R"({"poiInputInfo": {"isValidDestination": false, "isTopLevelEntryList": false,
             "isPoiElementList": false, "isPoiEntryList": false, "startingLetterIndexMap": [],
             "startingLetterIndexMapValid": false, "isCancelFinish": false}})",
         write(P::PoiInputInfoStatus())},
        {R"({"context": {"hmiContext": "GUI", "appId": "NAVTGATION", "inputInstanceNumber": 0},
             "locationCategoryInfos": {"locationCategoryInfos": []}})",
         write(P::PoiShortcutCategoryInfosStatus())},
        {R"({"evCsPoiMembershipInfos": [{"index": 0, "membershipName": "Net A"}, {"index": 4294967295, "membershipName": ""}]})",
         write(P::EvCsPoiMembershipInfosStatus{{{0, "Net A"}, {4294967295u, ""}}})},
        {R"({"poiCategory": ""})",
         write(P::SpecialPoiCategorySetStatus{static_cast<mgr::LocationInfos::SpecialPoiCategory>(5)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(text(parse(c.first)), c.second);
    }

    P::ExitPoiCategoryInfosStatus exits;
    exits.exitPOICategoryMappingLocationCategoryInfoMap.resize(1);
    exits.exitPOICategoryMappingLocationCategoryInfoMap[0].exitPOICategory = mgr::POIInfos::ExitPoiCategory::HOTEL;
    Json::Value exitsJson;
    ASSERT_TRUE(toJson(exitsJson, exits));
    EXPECT_EQ(Json::Value("HOTEL"), exitsJson["exitPOICategoryMappingLocationCategoryInfoMap"][0]["exitPOICategory"]);
    // One bad element refuses the whole list.
    Json::Value badExits = exitsJson;
    Json::Value second = badExits["exitPOICategoryMappingLocationCategoryInfoMap"][0];
    second["exitPOICategory"] = "MOTEL";
    badExits["exitPOICategoryMappingLocationCategoryInfoMap"].append(second);
    P::ExitPoiCategoryInfosStatus back;
    EXPECT_TRUE(fromJson(exitsJson, back));
    EXPECT_FALSE(fromJson(badExits, back));

    Json::Value details;
    ASSERT_TRUE(toJson(details, P::PoiEntryDetailsStatus()));
    EXPECT_TRUE(details["locationDetailInfos"].isMember("destinationMemoryAliasInfoValid"));
    Json::Value entries;
    ASSERT_TRUE(toJson(entries, P::PoiEntriesStatus()));
    EXPECT_TRUE(entries["locationInfos"].isMember("CategoryId"));
}

}  // namespace
