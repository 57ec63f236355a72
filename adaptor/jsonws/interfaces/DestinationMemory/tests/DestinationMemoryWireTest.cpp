// DestinationMemory on the JSON wire, checked against texts and name tables written down from
// the interface's JSON documentation: enumerations by name (including the sparse warning
// distance without a 0), and the stored entry with its optional values and flag keys.

#include "idl/jsonws/navigation/DestinationMemory.h"
#include "WireNames.h"
#include "WireText.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace {

using namespace wiretext;
namespace mgr = ::qz::iface::mgr::com::quellor::navigation;
namespace sdk = ::qz::sdk::com::quellor::navigation;

const wirenames::WireEnum kEnums[] = {
    WIRE_ENUM(DestinationMemoryInfos::DestinationMemoryEntryCategory, {{"HOME", 0}, {"WORK", 1}, {"ADDRESS_BOOK", 2}, {"ADDRESS_GADGET", 3}, {"PERSONAL_EPOI", 4}, {"FAVORITE_WEATHER_ALERTS", 5}, {"LAST_START", 6}}),
    WIRE_ENUM(DestinationMemoryInfos::DestinationMemoryGroup, {{"NONE", 0}, {"CHARGING_STATION", 1}, {"FAMILY", 2}, {"FRIENDS", 3}, {"BUSINESS", 4}, {"RESTAURANT", 5}, {"LEISURE", 6}, {"SHOPPING", 7}, {"ACCOMODATION", 8}, {"OTHER", 9}}),
    WIRE_ENUM(DestinationMemoryInfos::DestinationMemorySound, {{"NONE", 0}, {"CHIMENON", 1}, {"MELODY", 2}, {"SOUND", 3}, {"DOG", 4}, {"CAT", 5}, {"WAVE", 6}, {"CHURCH_BELL", 7}, {"MUSIC_BOX1", 8}, {"MUSIC_BOX2", 9}, {"MARIMBA", 10}, {"TRUMPET", 11}, {"HORN", 12}, {"SCRATCH", 13}, {"SIZEOF", 14}}),
    WIRE_ENUM(DestinationMemoryInfos::WarningDistance, {{"SIZEOF", 4}, {"FIFTY_METERS", 50}, {"HUNDRED_METERS", 100}, {"THREE_HUNDRED_METERS", 300}, {"FIVE_HUNDRED_METERS", 500}}),
    WIRE_ENUM(DestinationMemoryInfos::ChargingType, {{"STANDARD_CHARGE", 0}, {"FAST_CHARGE", 1}, {"ACCELERATED_CHARGE", 2}, {"QUICK_DROP", 3}, {"UNKNOWN", 4}}),
    WIRE_ENUM(DestinationMemoryInfos::SortingAlgorithm, {{"UNSORTED", 0}, {"ALPHABETICAL_BY_NAME_ASC", 1}, {"ALPHABETICAL_BY_NAME_DESC", 2}, {"ALPHABETICAL_BY_ALIAS_ASC", 3}, {"ALPHABETICAL_BY_ALIAS_DESC", 4}, {"BY_START_GUIDANCE_TIME_NEWEST_FIRST", 5}, {"BY_START_GUIDANCE_TIME_OLDEST_FIRST", 6}, {"BY_ENTRY_POSITION_ASC", 7}, {"BY_ENTRY_POSITION_DESC", 8}, {"BY_ICON_AND_ALPHABETICAL_BY_NAME_ASC", 9}, {"BY_GROUP_AND_ALPHABETICAL_BY_NAME_ASC", 10}, {"BY_CREATION_TIME_NEWEST_FIRST", 11}, {"BY_CREATION_TIME_OLDEST_FIRST", 12}}),
    WIRE_ENUM(DestinationMemoryInfos::RequestFilter, {{"ENTRY", 0}, {"ROUTE", 1}, {"ENTRY_AND_ROUTE_WAYPOINT", 2}, {"ENTRY_AND_ROUTE", 3}, {"SIZEOF", 4}}),
    WIRE_ENUM(DestinationMemoryInfos::StorageId, {{"STORAGEID_LAST", 0}, {"STORAGEID_FAVOURITE", 1}, {"STORAGEID_HOME", 2}, {"STORAGEID_LASTSTART", 3}, {"STORAGEID_OFFICE", 4}, {"STORAGEID_ROUTES", 5}, {"STORAGEID_RESUME", 6}}),
    WIRE_ENUM(DestinationMemoryInfos::StoreEntryStatus, {{"NOT_STARTED", 0}, {"STATUS_OK", 1}, {"STATUS_ERROR", 2}, {"STATUS_INVALID", 3}, {"STATUS_FULL", 4}, {"ENTRY_IS_OFFMAP", 5}}),
    WIRE_ENUM(DestinationMemoryInfos::StoreRouteStatus, {{"NOT_STARTED", 0}, {"OK", 1}, {"STORE_ROUTE_STATUS_ERROR", 2}}),
    WIRE_ENUM(DestinationMemoryInfos::DestinationMemoryItemType, {{"ENTRY", 0}, {"ROUTE", 1}}),
    WIRE_ENUM(DestinationMemoryInfos::DestinationMemoryRouteCategory, {{"FAVORITE_ROUTE", 0}}),
    WIRE_ENUM(RouteSettings::RouteCriterion, {{"ECONOMIC", 0}, {"FAST", 1}, {"SHORT", 2}, {"AUTONOMOUS", 3}}),
};

TEST(DestinationMemoryWire, EveryEnumerationTravelsByItsWireNames) {
    for (const auto& e : kEnums) {
        SCOPED_TRACE(e.type);
        e.check();
    }
    mgr::DestinationMemoryInfos::WarningDistance distance{};
    EXPECT_FALSE(fromJson(Json::Value(50), distance));
    EXPECT_FALSE(fromJson(Json::Value("fifty_meters"), distance));
}

// A default entry as the EntryDetails signal carries it: every key present, the optional
// attributes written whole beside their flag, the distance at FIFTY_METERS.
const char* const kDefaultEntryDetails = R"({"destinationMemoryEntry": {
    "id": 0,
    "destination": {
        "name": "", "longitude": 0.0, "latitude": 0.0,
        "destinationMemoryDestinationDetails": {
            "country": "", "sstate": "", "city": "", "street": "", "crossStreet": "",
            "houseNumber": "", "houseNumberAza": "", "houseNumberGaiku": "",
            "houseNumberTiban": "", "houseNumberEdban": "", "zipCode": "", "poiName": "",
            "poiCategory": "", "poiBrand": "", "poiAddress": "", "poiPhoneNumber": "",
            "locationDetailInfos": {
                "locationDetails": [], "locationType": "COORDINATE",
                "motorwaySelectionStatus": "UNKNOWN",
                "coordinate": {"latitude": 0.0, "longitude": 0.0}, "coordinateValid": false,
                "destinationMemoryAliasInfo": {"name": "",
                                               "destinationMemoryEntryCategory": "HOME"},
                "destinationMemoryAliasInfoValid": false}}},
    "position": 0,
    "attributes": {
        "name": "", "voiceTag": 0, "voiceTagValid": false, "sound": "NONE",
        "iconId": 0, "iconIdValid": false,
        "userPoiIconData": {"size": 0, "imageDataBlob": [], "imageDataPtr": 0,
                            "imageFilePath": "", "type": "UNDEFINED", "transfer": "BLOB",
                            "id": 0, "idValid": false},
        "userPoiIconDataValid": false, "direction": 0, "directionValid": false,
        "addressName": "", "distance": "FIFTY_METERS", "groupList": [], "phoneNumberList": [],
        "showOnMap": false, "chargingType": "STANDARD_CHARGE", "chargingTypeValid": false},
    "attributesValid": false}})";

TEST(DestinationMemoryWire, DefaultEntryIsWrittenAndReadAsDocumented) {
    mgr::DestinationMemory::EntryDetailsStatus changed{};
    changed.destinationMemoryEntry.id = 5;
    expectDefaultWrittenAndRead(kDefaultEntryDetails, changed);
}

TEST(DestinationMemoryWire, EntryAttributesReadTheirDocumentedKinds) {
    const Json::Value details = parse(kDefaultEntryDetails);
    Json::Value attributes = details["destinationMemoryEntry"]["attributes"];
    attributes["direction"] = 65535;
    attributes["distance"] = "FIVE_HUNDRED_METERS";
    attributes["groupList"] = parse(R"(["ACCOMODATION", "CHARGING_STATION"])");
    attributes["phoneNumberList"] = parse(R"(["+1"])");
    mgr::DestinationMemoryInfos::DestinationAttributesInfo read{};
    ASSERT_TRUE(fromJson(attributes, read));
    EXPECT_EQ(65535, read.direction);
    EXPECT_EQ(mgr::DestinationMemoryInfos::WarningDistance::FIVE_HUNDRED_METERS, read.distance);
    ASSERT_EQ(2u, read.groupList.size());
    EXPECT_EQ(mgr::DestinationMemoryInfos::DestinationMemoryGroup::ACCOMODATION, read.groupList[0]);

    struct Refused {
        const char* key;
        const char* value;  // JSON text; null for a missing key
    };
    for (const Refused& r : {Refused{"direction", "65536"}, Refused{"distance", "50"},
                             Refused{"voiceTagValid", nullptr}, Refused{"userPoiIconData", nullptr},
                             Refused{"groupList", "\"NONE\""}}) {
        SCOPED_TRACE(r.key);
        Json::Value bad = attributes;
        if (r.value == nullptr) {
            bad.removeMember(r.key);
        } else {
            bad[r.key] = parse(r.value);
        }
        mgr::DestinationMemoryInfos::DestinationAttributesInfo refused{};
        EXPECT_FALSE(fromJson(bad, refused));
    }
}

TEST(DestinationMemoryWire, ArgumentsOfTheListRequestsReadAsDocumented) {
    mgr::DestinationMemory::RequestEntryListArg list{};
    ASSERT_TRUE(fromJson(parse(R"({"category": "ADDRESS_BOOK", "subGroup": "FRIENDS",
                                   "subGroupValid": true, "startIndex": 4, "numElements": -1,
                                   "sortingAlgorithm": "BY_CREATION_TIME_OLDEST_FIRST",
                                   "freeTextSearchString": "x"})"), list));
    EXPECT_EQ(mgr::DestinationMemoryInfos::DestinationMemoryGroup::FRIENDS, list.subGroup);
    EXPECT_TRUE(list.subGroupValid);
    EXPECT_EQ(-1, list.numElements);
    mgr::DestinationMemory::RemoveEntryByPoiIdArg poi{};
    ASSERT_TRUE(fromJson(parse(R"({"poiId": {"sourceId": 255, "id": 4294967296}})"), poi));
    EXPECT_FALSE(fromJson(parse(R"({"poiId": {"sourceId": 256, "id": 1}})"), poi));
    mgr::DestinationMemory::RemoveLastDestinationListItemsArg items{};
    ASSERT_TRUE(fromJson(parse(R"({"itemIdList": [{"id": 3, "type": "ROUTE"}]})"), items));
    ASSERT_EQ(1u, items.itemIdList.size());
    EXPECT_EQ(mgr::DestinationMemoryInfos::DestinationMemoryItemType::ROUTE,
              items.itemIdList[0].type);
}

}  // namespace
