// DestinationMemory on the JSON wire, checked against texts written down from the interface's
// JSON documentation: the sparse warning distance without a 0, and the stored entry with its
// optional values and flag keys.

#include "idl/jsonws/navigation/DestinationMemory.h"
#include "WireText.h"
#include "jsonws/Sensitive.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace {

using namespace wiretext;
namespace mgr = ::qz::iface::mgr::com::quellor::navigation;
namespace sdk = ::qz::sdk::com::quellor::navigation;

// Every name and number of the enumerations: DestinationMemoryWireTablesTest.cpp. The sparse
// distance travels by its names alone, never as the metres it stands for.
TEST(DestinationMemoryWire, TheWarningDistanceIsReadOnlyByName) {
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

// Stored phone numbers, the address an entry is shown with and a stored route's destination
// names are personal data like the entry's address: the transport's log lines show them masked.
TEST(DestinationMemoryWire, PersonalValuesAreMaskedInLogLines) {
    using qz::iface::adaptor::jsonws::isSensitiveKey;
    using qz::iface::adaptor::jsonws::redacted;
    for (const char* key : {"phoneNumberList", "poiPhoneNumber", "addressName", "finalDestinationName",
                            "waypointsName"}) {
        EXPECT_TRUE(isSensitiveKey(key)) << key;
    }
    const std::string logged = redacted(
        R"({"type":"signal","signal":"com.quellor.navigation.DestinationMemory.EntryDetails",)"
        R"("args":{"entryDetails":{"phoneNumberList":["+4930123456"]},)"
        R"("attributes":{"addressName":"12 Elm Street"},)"
        R"("route":{"finalDestinationName":"Grandma","waypointsName":"Dentist"}}})");
    for (const char* value : {"4930123456", "Elm Street", "Grandma", "Dentist"}) {
        EXPECT_EQ(std::string::npos, logged.find(value)) << value;
    }
    EXPECT_NE(std::string::npos, logged.find("***"));
}

}  // namespace
