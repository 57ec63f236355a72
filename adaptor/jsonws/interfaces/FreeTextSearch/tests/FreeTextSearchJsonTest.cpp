// FreeTextSearch over JSON against a recording fake of the manager-side interface: the search
// context and location elements a request carries, the history result, the location lists as
// signals (the element attributes nested as an object holding the list) and the placeholders of
// forced registrations.

#include "ProviderCases.h"

#include "idl/jsonws/navigation/FreeTextSearch.h"
#include "idl/jsonws/navigation/FreeTextSearchProvider.h"
#include "idl/testing/navigation/FreeTextSearch.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace qz::iface::adaptor::jsonws::test {
namespace {

QZ_JSON_PROVIDER_CASES(navigation, FreeTextSearch);
using Fts = mgr::FreeTextSearch;
namespace li = mgr::LocationInfos;

// One element with every key, as a peer sends it.
const std::string ELEMENT =
    "{\"index\":5,\"entryType\":\"POI_LOCATION\",\"locationSource\":\"DEST_MEM_HOME\",\"elementName\":\"Cafe\","
    "\"description\":\"d\",\"isElementScope\":false,\"distance\":\"1 km\",\"distanceMeter\":1000,"
    "\"direction\":\"SIZE\",\"directionValid\":true,\"coordinate\":{\"latitude\":48.5,\"longitude\":11.25},"
    "\"coordinateValid\":true,\"attributes\":{\"attributes\":[{\"type\":\"UNDEFINED\",\"typeName\":\"\"}]},"
    "\"sourceId\":255,\"imageId\":18446744073709551615,\"imageBlob\":[1,2],\"imageBlobLength\":2,"
    "\"childrenSize\":0,\"iconPath\":\"i.png\",\"routeStatus\":\"\",\"isPoiElement\":true,\"phoneNumber\":\"+81\"}";
const std::string SCOPE = "{\"type\":\"ALONG_ROUTE\",\"waypointIndex\":1,\"searchRadius\":\"REACHABLE_AREA\"}";
const std::string CONTEXT = "{\"hmiContext\":\"SDS\",\"appId\":\"SXM\",\"inputInstanceNumber\":2}";

TEST(FreeTextSearchJson, NameTableHoldsEveryOperationAndAttribute) {
    Cases::expectNameTable<fake::FreeTextSearchWiring>(14, 4, "com.quellor.navigation.FreeTextSearch");
}

TEST(FreeTextSearchJson, RequestArgumentsAreReadOrRefusedAsInvalid) {
    using Leave = Fts::LeaveFreeTextSearchInputOperation;
    using Start = Fts::StartFreeTextSearchInputOperation;
    using Results = Fts::RequestFreeTextSearchResultsOperation;
    using Sort = Fts::SetFreeTextSearchSortOrderOperation;
    using Take = Fts::SetLocationWithFreeTextSearchResultOperation;
    const std::string start = "{\"searchType\":\"POI\",\"searchScope\":" + SCOPE +
                              ",\"searchSource\":\"ON_AND_OFFLINE\",\"context\":" + CONTEXT + "}";
    const std::string element =
        "{locationInfo={index=5, entryType=POI_LOCATION, locationSource=DEST_MEM_HOME, elementName=\"Cafe\", "
        "description=\"d\", isElementScope=false, distance=\"1 km\", distanceMeter=1000, direction=SIZE, "
        "directionValid=true, coordinate={latitude=48.5, longitude=11.25}, coordinateValid=true, "
        "attributes={attributes=[{type=UNDEFINED, typeName=\"\"}]}, sourceId=255, imageId=18446744073709551615, "
        "imageBlob=[1, 2], imageBlobLength=2, childrenSize=0, iconPath=\"i.png\", routeStatus=\"\", "
        "isPoiElement=true, phoneNumber=***}}";
    Cases::expectRequests({
        {"no args", "LeaveFreeTextSearchInput", "", Cases::answered<Leave>, "{}"},
        {"null args", "LeaveFreeTextSearchInput", "null", Cases::answered<Leave>, "{}"},
        {"empty object", "LeaveFreeTextSearchInput", "{}", Cases::answered<Leave>, "{}"},
        {"array args", "LeaveFreeTextSearchInput", "[]", nullptr},
        {"text args", "LeaveFreeTextSearchInput", "\"x\"", nullptr},
        {"number args", "LeaveFreeTextSearchInput", "1", nullptr},
        {"search input", "StartFreeTextSearchInput", start, Cases::answered<Start>,
         "{searchType=POI, searchScope={type=ALONG_ROUTE, waypointIndex=1, searchRadius=REACHABLE_AREA}, "
         "searchSource=ON_AND_OFFLINE, context={hmiContext=SDS, appId=SXM, inputInstanceNumber=2}}"},
        {"search type in lower case", "StartFreeTextSearchInput", replaced(start, "\"POI\"", "\"poi\""), nullptr},
        {"context missing", "StartFreeTextSearchInput", replaced(start, ",\"context\":" + CONTEXT, ""), nullptr},
        {"radius as a distance", "StartFreeTextSearchInput", replaced(start, "\"REACHABLE_AREA\"", "500"),
         nullptr},
        {"application misspelt the other way", "StartFreeTextSearchInput",
         replaced(start, "\"SXM\"", "\"NAVIGATION\""), nullptr},
        {"context in lower case", "StartFreeTextSearchInput", replaced(start, "\"SDS\"", "\"sds\""), nullptr},
        {"page", "RequestFreeTextSearchResults", "{\"startIndex\":0,\"numElements\":20,\"filterType\":\"COMBINED\"}",
         Cases::answered<Results>, "{startIndex=0, numElements=20, filterType=COMBINED}"},
        {"negative count", "RequestFreeTextSearchResults",
         "{\"startIndex\":0,\"numElements\":-1,\"filterType\":\"COMBINED\"}", nullptr},
        {"fractional count", "RequestFreeTextSearchResults",
         "{\"startIndex\":0,\"numElements\":2.5,\"filterType\":\"COMBINED\"}", nullptr},
        {"filter missing", "RequestFreeTextSearchResults", "{\"startIndex\":0,\"numElements\":20}", nullptr},
        {"sort order", "SetFreeTextSearchSortOrder", "{\"sortOrder\":\"BY_RELEVANCE\"}", Cases::answered<Sort>,
         "{sortOrder=BY_RELEVANCE}"},
        {"sort order in lower case", "SetFreeTextSearchSortOrder", "{\"sortOrder\":\"by_relevance\"}", nullptr},
        {"unknown sort order", "SetFreeTextSearchSortOrder", "{\"sortOrder\":\"BY_NAME\"}", nullptr},
        {"whole element", "SetLocationWithFreeTextSearchResult", "{\"locationInfo\":" + ELEMENT + "}",
         Cases::answered<Take>, element},
        {"element without phone number", "SetLocationWithFreeTextSearchResult",
         "{\"locationInfo\":" + replaced(ELEMENT, ",\"phoneNumber\":\"+81\"", "") + "}", nullptr},
        {"source id beyond a byte", "SetLocationWithFreeTextSearchResult",
         "{\"locationInfo\":" + replaced(ELEMENT, "\"sourceId\":255", "\"sourceId\":256") + "}", nullptr},
        {"negative source id", "SetLocationWithFreeTextSearchResult",
         "{\"locationInfo\":" + replaced(ELEMENT, "\"sourceId\":255", "\"sourceId\":-1") + "}", nullptr},
        {"negative image id", "SetLocationWithFreeTextSearchResult",
         "{\"locationInfo\":" + replaced(ELEMENT, "18446744073709551615", "-1") + "}", nullptr},
        {"attributes not nested", "SetLocationWithFreeTextSearchResult",
         "{\"locationInfo\":" +
             replaced(ELEMENT, "{\"attributes\":[{\"type\":\"UNDEFINED\",\"typeName\":\"\"}]}",
                      "[{\"type\":\"UNDEFINED\",\"typeName\":\"\"}]") +
             "}",
         nullptr},
        {"no attributes", "SetLocationWithFreeTextSearchResult",
         "{\"locationInfo\":" +
             replaced(ELEMENT, "{\"attributes\":[{\"type\":\"UNDEFINED\",\"typeName\":\"\"}]}",
                      "{\"attributes\":[]}") +
             "}",
         Cases::answered<Take>, replaced(element, "[{type=UNDEFINED, typeName=\"\"}]", "[]")},
    });
}

TEST(FreeTextSearchJson, HistoryResultIsAnArrayOfTextsAndOtherResultsHaveNoArgs) {
    World world;
    auto queue = world.open();
    for (const std::vector<std::string>& history :
         {std::vector<std::string>{}, std::vector<std::string>{"Munich", "Muenster"}}) {
        world.receive(queue, world.request("CustomSearchHistory", ",\"args\":{\"matchText\":\"Mu\"},\"token\":1"));
        EXPECT_TRUE(world.server.answer<Fts::CustomSearchHistoryOperation>(1, [&](Fts::CustomSearchHistoryRecord& r) {
            r.m_Result.historyInfos = history;
            return r.m_Argument.matchText == "Mu";
        }));
        world.settle();
        EXPECT_EQ(Lines{Cases::done("CustomSearchHistory", history.empty()
                                                               ? "{\"historyInfos\":[]}"
                                                               : "{\"historyInfos\":[\"Munich\",\"Muenster\"]}")},
                  World::taken(queue));
    }
    world.receive(queue, world.request("SetFreeTextSearchString", ",\"args\":{\"searchString\":\"M\"},\"token\":1"));
    EXPECT_EQ("{searchString=\"M\"}", Cases::answered<Fts::SetFreeTextSearchStringOperation>(world));
    world.settle();
    EXPECT_EQ(Lines{Cases::done("SetFreeTextSearchString", "")}, World::taken(queue));
}

const std::string DEFAULT_LIST =
    "{\"CategoryId\":0,\"areResultsOutstanding\":false,\"availableSortOrders\":[],\"countOfAllLocations\":0,"
    "\"currentSearchScope\":{\"searchRadius\":\"DEFAULT_AREA\",\"type\":\"AROUND_CURRENT_VEHICLE_POSITION\","
    "\"waypointIndex\":0},\"currentSearchSource\":\"OFFLINE\",\"currentSortOrder\":\"UNSORTED\","
    "\"currentSourceOfResults\":\"OFFLINE\",\"currentSourceOfResultsValid\":false,"
    "\"errorInfo\":\"ERROR_CODE_NO_ERROR\",\"isCancelFinish\":false,\"isPoiElementList\":false,"
    "\"isSearchFinish\":false,\"isSearchTimeOut\":false,\"locationInfos\":[],\"searchScopeName\":\"\","
    "\"startingLetterIndexMap\":[],\"startingLetterIndexMapValid\":false}";

TEST(FreeTextSearchJson, ForcedRegistrationBeforeAnyValueGetsTheDefaultValue) {
    Cases::expectPlaceholders({
        {"FreeTextSearchString", "{\"freeTextSearchString\":\"\"}"},
        {"FreeTextSearchResultInfos", "{\"locationInfos\":" + DEFAULT_LIST + "}"},
        {"FreeTextSearchSpellerInfo",
         "{\"elementSpellerInfo\":{\"currentSpellerMatch\":\"\",\"nextSpellerCharacters\":\"\","
         "\"numberOfMatchingElements\":0}}"},
        {"FreeTextSearchResultDetails",
         "{\"locationDetailInfos\":{\"coordinate\":{\"latitude\":0.0,\"longitude\":0.0},\"coordinateValid\":false,"
         "\"destinationMemoryAliasInfo\":{\"destinationMemoryEntryCategory\":\"HOME\",\"name\":\"\"},"
         "\"destinationMemoryAliasInfoValid\":false,\"locationDetails\":[],\"locationType\":\"COORDINATE\","
         "\"motorwaySelectionStatus\":\"UNKNOWN\"}}"},
    });
}

// The elements stand at args, "locationInfos", "locationInfos"; their attributes as an object
// holding the list, even when it is empty.
TEST(FreeTextSearchJson, ResultListsLeaveWithTheirElementsNested) {
    World world;
    auto queue = world.open();
    world.receive(queue, world.registration("FreeTextSearchResultInfos", false));
    Fts::FreeTextSearchResultInfosStatus status;
    status.locationInfos.locationInfos.resize(2);
    li::LocationInfo& first = status.locationInfos.locationInfos[0];
    first.index = 3;
    first.sourceId = 200;
    first.imageId = std::numeric_limits<uint64_t>::max();
    first.direction = mgr::InfoTypes::Direction::SIZE;
    first.directionValid = true;
    status.locationInfos.locationInfos[1].direction = static_cast<mgr::InfoTypes::Direction>(17);
    status.locationInfos.locationInfos[1].attributes.attributes.push_back(
        li::LocationAttribute{li::LocationAttributeType::OPENING_HOURS, "9-17"});
    status.locationInfos.CategoryId = 7;
    status.locationInfos.availableSortOrders = {li::SortOrder::BY_PRICE, li::SortOrder::ALPHABETICALLY};
    world.server.push<Fts::FreeTextSearchResultInfosAttribute>(status);
    world.settle();
    const auto element = [](const std::string& head, const std::string& attributes, const std::string& tail) {
        return "{\"attributes\":{\"attributes\":" + attributes +
               "},\"childrenSize\":0,\"coordinate\":{\"latitude\":0.0,\"longitude\":0.0},\"coordinateValid\":false,"
               "\"description\":\"\",\"direction\":" +
               head + ",\"distance\":\"\",\"distanceMeter\":0,\"elementName\":\"\",\"entryType\":\"COORDINATE_LOCATION\","
               "\"iconPath\":\"\",\"imageBlob\":[],\"imageBlobLength\":0," +
               tail + ",\"isElementScope\":false,\"isPoiElement\":false,\"locationSource\":\"LOCATION_INPUT_ONBOARD\","
               "\"phoneNumber\":\"\",\"routeStatus\":\"\"";
    };
    const std::string list =
        replaced(replaced(replaced(DEFAULT_LIST, "\"CategoryId\":0", "\"CategoryId\":7"), "\"availableSortOrders\":[]",
                          "\"availableSortOrders\":[\"BY_PRICE\",\"ALPHABETICALLY\"]"),
                 "\"locationInfos\":[]",
                 "\"locationInfos\":[" +
                     element("\"SIZE\",\"directionValid\":true", "[]",
                             "\"imageId\":18446744073709551615,\"index\":3") +
                     ",\"sourceId\":200}," +
                     element("\"\",\"directionValid\":false",
                             "[{\"type\":\"OPENING_HOURS\",\"typeName\":\"9-17\"}]", "\"imageId\":0,\"index\":0") +
                     ",\"sourceId\":0}]");
    EXPECT_EQ(Lines{Cases::signal("FreeTextSearchResultInfos", "{\"locationInfos\":" + list + "}", false)},
              World::taken(queue));
}

}  // namespace
}  // namespace qz::iface::adaptor::jsonws::test
