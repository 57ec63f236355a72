// The location lists, search contexts and speller state on the JSON wire, whole, as every
// interface that carries them writes them: each enumeration by exactly its names and numbers and
// each record by exactly its keys and the kinds of their values, as the JSON tables of the
// location lists give them (WireTables.h).

#include "idl/jsonws/common/LocationInfos.h"
#include "WireTables.h"

#include <gtest/gtest.h>

namespace {
namespace freetextsearchtables {

namespace mgr = ::qz::iface::mgr::com::quellor::navigation;
namespace sdk = ::qz::sdk::com::quellor::navigation;

// Holds two constant tables of expected JSON spellings, one for enumerations and one for records,
// and passes each to wiretables::checkRows in a test of its own. A row of the first table ties an
// enumeration to its names with their numbers, and a row of the second ties a record to its keys
// with the kind of each value. Numbers belong to their own enumeration: POI_CATEGORY is 4 as an
// entry type but 1 as an attribute type. The tests share no changing state, so they can run in any
// order. A name, number or key that changes in the interface needs the same change in its row
// here.
const wiretables::Row kEnumerations[] = {
    WIRE_NAMES(InfoTypes::Direction,
            {{"NORTH", 0}, {"NORTH_NORTH_EAST", 1}, {"NORTH_EAST", 2}, {"EAST_NORTH_EAST", 3},
             {"EAST", 4}, {"EAST_SOUTH_EAST", 5}, {"SOUTH_EAST", 6}, {"SOUTH_SOUTH_EAST", 7},
             {"SOUTH", 8}, {"SOUTH_SOUTH_WEST", 9}, {"SOUTH_WEST", 10}, {"WEST_SOUTH_WEST", 11},
             {"WEST", 12}, {"WEST_NORTH_WEST", 13}, {"NORTH_WEST", 14}, {"NORTH_NORTH_WEST", 15},
             {"SIZE", 16}}),
    WIRE_NAMES(LocationInfos::LocationEntryType,
            {{"COORDINATE_LOCATION", 0}, {"ADDRESS_ELEMENT", 1}, {"POI_LOCATION", 2},
             {"ADDRESS_CATEGORY", 3}, {"POI_CATEGORY", 4}, {"ROUTE", 5}}),
    WIRE_NAMES(LocationInfos::LocationSource,
            {{"LOCATION_INPUT_ONBOARD", 0}, {"LOCATION_INPUT_ONLINE", 1},
             {"DEST_MEM_UNSPECIFIED", 2}, {"DEST_MEM_LAST_USED", 3}, {"DEST_MEM_USER_STORED", 4},
             {"DEST_MEM_HOME", 5}, {"DEST_MEM_WORK", 6}, {"RECENTLY_SELECTED", 7}}),
    WIRE_NAMES(LocationInfos::LocationAttributeType,
            {{"UNDEFINED", 0}, {"POI_CATEGORY", 1}, {"PARKING_OCCUPANCY", 2}, {"FUEL_PRICE", 3},
             {"ADDRESS_DETAILS", 4}, {"OPENING_HOURS", 5}}),
    WIRE_NAMES(LocationInfos::SortOrder,
            {{"UNSORTED", 0}, {"ALPHABETICALLY", 1}, {"BY_AIR_DISTANCE", 2},
             {"BY_ROAD_DISTANCE", 3}, {"BY_AVAILABILITY", 4}, {"BY_PRICE", 5},
             {"BY_RELEVANCE", 6}}),
    WIRE_NAMES(LocationInfos::LocationSearchScopeType,
            {{"AROUND_CURRENT_VEHICLE_POSITION", 0}, {"AROUND_CURRENT_LOCATION_POSITION", 1},
             {"AROUND_WAYPOINT_POSITION", 2}, {"ALONG_ROUTE", 3}, {"ON_WHOLE_DATASET", 4},
             {"IN_CURRENT_COUNTRY", 5}, {"IN_CURRENT_STATE", 6}, {"IN_CURRENT_LOCATION_AREA", 7},
             {"CONNECTED_TO_CURRENT_LOCATION_POI", 8}}),
    WIRE_NAMES(LocationInfos::LocationSearchRadius,
            {{"DEFAULT_AREA", 0}, {"REACHABLE_AREA", 1}, {"DCM_AREA", 2}}),
    WIRE_NAMES(LocationInfos::LocationSearchSource,
            {{"OFFLINE", 0}, {"ONLINE", 1}, {"ON_AND_OFFLINE", 2}}),
    WIRE_NAMES(LocationInfos::ErrorCode,
            {{"ERROR_CODE_NO_ERROR", 0}, {"ERROR_CODE_ONLINE_REQUEST_FAILED", 1},
             {"ERROR_CODE_INTERNAL_ERROR", 2}}),
    WIRE_NAMES(LocationInfos::HmiContext, {{"GUI", 0}, {"SDS", 1}}),
    WIRE_NAMES(LocationInfos::AppId, {{"NAVTGATION", 0}, {"SXM", 1}}),
};

// A key marked Name carries an enumerator's name as text, so its spelling is covered by the
// enumeration rows above, while Str is free text. Similar keys can differ in kind: distance is a
// text, but distanceMeter is an unsigned number. The attributes key of LocationInfo is an object,
// because it holds a LocationAttributes record whose own attributes key is the array, so the key
// nests twice on the wire. Flags such as coordinateValid and startingLetterIndexMapValid are keys
// of their own beside the value they belong to.
const wiretables::Row kRecords[] = {
    WIRE_KEYS(LocationInfos::ElementSpellerInfo,
            {{"currentSpellerMatch", Str}, {"nextSpellerCharacters", Str},
             {"numberOfMatchingElements", UInt}}),
    WIRE_KEYS(LocationInfos::LocationContext,
            {{"hmiContext", Name}, {"appId", Name}, {"inputInstanceNumber", UInt}}),
    WIRE_KEYS(LocationInfos::LocationSearchScope,
            {{"type", Name}, {"waypointIndex", UInt}, {"searchRadius", Name}}),
    WIRE_KEYS(LocationInfos::LocationAttribute, {{"type", Name}, {"typeName", Str}}),
    WIRE_KEYS(LocationInfos::StartingLetterIndex, {{"startingLetter", Str}, {"index", UInt}}),
    WIRE_KEYS(LocationInfos::LocationInfo,
            {{"index", UInt}, {"entryType", Name}, {"locationSource", Name}, {"elementName", Str},
             {"description", Str}, {"isElementScope", Bool}, {"distance", Str},
             {"distanceMeter", UInt}, {"direction", Name}, {"directionValid", Bool},
             {"coordinate", Obj}, {"coordinateValid", Bool}, {"attributes", Obj},
             {"sourceId", UInt}, {"imageId", UInt}, {"imageBlob", Arr}, {"imageBlobLength", UInt},
             {"childrenSize", UInt}, {"iconPath", Str}, {"routeStatus", Str},
             {"isPoiElement", Bool}, {"phoneNumber", Str}}),
    WIRE_KEYS(LocationInfos::LocationInfos,
            {{"locationInfos", Arr}, {"countOfAllLocations", UInt}, {"currentSortOrder", Name},
             {"availableSortOrders", Arr}, {"currentSearchScope", Obj}, {"searchScopeName", Str},
             {"currentSearchSource", Name}, {"currentSourceOfResults", Name},
             {"currentSourceOfResultsValid", Bool}, {"areResultsOutstanding", Bool},
             {"errorInfo", Name}, {"startingLetterIndexMap", Arr},
             {"startingLetterIndexMapValid", Bool}, {"isSearchFinish", Bool},
             {"isSearchTimeOut", Bool}, {"isPoiElementList", Bool}, {"CategoryId", UInt},
             {"isCancelFinish", Bool}}),
    WIRE_KEYS(LocationInfos::LocationAttributes, {{"attributes", Arr}}),
};

// Covers the numbers as well as the names, so renumbering an enumerator fails here even when its
// spelling stays the same.
TEST(FreeTextSearchWireTables, EnumerationsTravelByExactlyTheirNames) {
    // The table is handed over whole, without a count, so a new row is checked without any change
    // to this call.
    wiretables::checkRows(kEnumerations);
}

// Covers keys and value kinds but no sample values; a field that turns from a number into a text
// fails here although its key is unchanged.
TEST(FreeTextSearchWireTables, RecordsTravelByExactlyTheirKeys) {
    // Only the rows listed above are checked, so a new record needs its own row before this test
    // says anything about it.
    wiretables::checkRows(kRecords);
}

}  // namespace freetextsearchtables
}  // namespace
