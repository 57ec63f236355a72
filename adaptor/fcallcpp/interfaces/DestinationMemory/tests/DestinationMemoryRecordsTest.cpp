// The destination-memory records and the shared records they hold: defaults, the values and
// spellings the wire and the controllers rely on, and conversion between the two sides.

#include "idl/testing/common/CommonTypes.h"
#include "idl/testing/navigation/DestinationMemoryInfos.h"

#include "fcallcpp/testing/RecordSuites.h"

#include <gtest/gtest.h>

#include <string>

// Checks the records as plain data, with no client, server or agents. The macro takes pairs of one
// client-side and one manager-side type for the round-trip suite; the tests after it pin the
// defaults, a selection of enumerator numbers, and the behaviour of toMgr and toSdk on unnamed
// values and long lists. A record added to the interface is covered by the round trip here only
// once its pair is in this list.
QZ_RECORD_ROUND_TRIP_TESTS(
    navigation, DestinationMemory,
    RecordSides<sdk::CommonTypes::Version, mgr::CommonTypes::Version>,
    RecordSides<sdk::InfoTypes::Image, mgr::InfoTypes::Image>,
    RecordSides<sdk::InfoTypes::PoiId, mgr::InfoTypes::PoiId>,
    RecordSides<sdk::InfoTypes::LocationDetailInfos, mgr::InfoTypes::LocationDetailInfos>,
    RecordSides<sdk::DestinationMemoryInfos::DestinationAttributesInfo,
                mgr::DestinationMemoryInfos::DestinationAttributesInfo>,
    RecordSides<sdk::DestinationMemoryInfos::DestinationMemoryEntryList,
                mgr::DestinationMemoryInfos::DestinationMemoryEntryList>,
    RecordSides<sdk::DestinationMemoryInfos::DestinationMemoryItemList,
                mgr::DestinationMemoryInfos::DestinationMemoryItemList>,
    RecordSides<sdk::DestinationMemoryInfos::DestinationMemoryRouteList,
                mgr::DestinationMemoryInfos::DestinationMemoryRouteList>,
    RecordSides<sdk::DestinationMemoryInfos::DepartureInfo,
                mgr::DestinationMemoryInfos::DepartureInfo>,
    RecordSides<sdk::DestinationMemoryInfos::DestinationMemoryStatus,
                mgr::DestinationMemoryInfos::DestinationMemoryStatus>,
    RecordSides<sdk::DestinationMemoryInfos::DestinationMemoryStoreEntryStatus,
                mgr::DestinationMemoryInfos::DestinationMemoryStoreEntryStatus>,
    RecordSides<sdk::DestinationMemoryInfos::DestinationMemoryStoreRouteStatus,
                mgr::DestinationMemoryInfos::DestinationMemoryStoreRouteStatus>,
    RecordSides<sdk::DestinationMemoryInfos::AddressbookMediaPathEntry,
                mgr::DestinationMemoryInfos::AddressbookMediaPathEntry>);

namespace {

namespace sdk = qz::sdk::com::quellor::navigation;
namespace mgr = qz::iface::mgr::com::quellor::navigation;

// Both objects are const and have no initialiser, so what is checked comes from the records' own
// defaults and not from the test.
TEST(DestinationMemoryRecords, DefaultsAreZeroButTheWarningDistanceIsFiftyMetres) {
    const sdk::DestinationMemoryInfos::DestinationAttributesInfo client;
    const mgr::DestinationMemoryInfos::DestinationAttributesInfo manager;
    EXPECT_EQ(sdk::DestinationMemoryInfos::WarningDistance::FIFTY_METERS, client.distance);
    // The client side is compared by enumerator and the manager side by number, which ties both to
    // 50 metres. Zero would not do as a default here, since the distance is stored as the number
    // of metres.
    EXPECT_EQ(50, static_cast<int>(manager.distance));
    EXPECT_EQ(sdk::DestinationMemoryInfos::DestinationMemorySound::NONE, client.sound);
    EXPECT_EQ(sdk::DestinationMemoryInfos::ChargingType::STANDARD_CHARGE, client.chargingType);
    // Optional values carry a separate flag saying whether they are valid, so a new record must
    // have these flags off; otherwise a default would pass for a value that was really sent.
    EXPECT_FALSE(client.voiceTagValid || client.iconIdValid || client.userPoiIconDataValid ||
                 client.directionValid || client.chargingTypeValid || client.showOnMap);
    EXPECT_TRUE(client.groupList.empty() && client.phoneNumberList.empty() && client.name.empty());

    const sdk::InfoTypes::Image image;
    EXPECT_EQ(sdk::InfoTypes::ImageType::UNDEFINED, image.type);
    EXPECT_EQ(sdk::InfoTypes::ImageTransfer::BLOB, image.transfer);
    // The fields are added up so that one comparison covers all three; with small unsigned values
    // the sum is 0 only if each of them is 0.
    EXPECT_EQ(0u, image.size + image.imageDataPtr + image.id);
    EXPECT_FALSE(image.idValid);

    // The same distance default must hold when the attributes sit inside an entry, and the
    // location type is reached three records further down, so a default lost on the way through
    // the nesting is found here.
    const sdk::DestinationMemoryInfos::DestinationMemoryEntry entry;
    EXPECT_EQ(sdk::DestinationMemoryInfos::WarningDistance::FIFTY_METERS,
              entry.attributes.distance);
    EXPECT_EQ(
        sdk::InfoTypes::LocationType::COORDINATE,
        entry.destination.destinationMemoryDestinationDetails.locationDetailInfos.locationType);
}

// The numbers are what both sides exchange, so inserting or reordering an enumerator changes the
// meaning of stored or sent values even though the code still compiles. The table holds samples,
// many from the end or the middle of an enumeration, where an earlier insertion would shift the
// number.
TEST(DestinationMemoryRecords, EnumeratorValuesAreThoseOfTheInterface) {
    struct Case {
        const char* name;
        long long value;
        long long expected;
    };
    using namespace sdk;
    // The values are widened to long long so that enumerations of different types fit in one
    // table. SIZEOF need not be the largest number: for WarningDistance it is 4, while
    // FIVE_HUNDRED_METERS is 500.
    const Case cases[] = {
        {"WarningDistance::SIZEOF",
         static_cast<long long>(DestinationMemoryInfos::WarningDistance::SIZEOF), 4},
        {"WarningDistance::FIVE_HUNDRED_METERS",
         static_cast<long long>(DestinationMemoryInfos::WarningDistance::FIVE_HUNDRED_METERS), 500},
        {"DestinationMemorySound::CHIMENON",
         static_cast<long long>(DestinationMemoryInfos::DestinationMemorySound::CHIMENON), 1},
        {"DestinationMemorySound::SIZEOF",
         static_cast<long long>(DestinationMemoryInfos::DestinationMemorySound::SIZEOF), 14},
        {"DestinationMemoryGroup::ACCOMODATION",
         static_cast<long long>(DestinationMemoryInfos::DestinationMemoryGroup::ACCOMODATION), 8},
        {"StorageId::STORAGEID_FAVOURITE",
         static_cast<long long>(DestinationMemoryInfos::StorageId::STORAGEID_FAVOURITE), 1},
        {"StorageId::STORAGEID_RESUME",
         static_cast<long long>(DestinationMemoryInfos::StorageId::STORAGEID_RESUME), 6},
        {"SortingAlgorithm::BY_CREATION_TIME_OLDEST_FIRST",
         static_cast<long long>(
             DestinationMemoryInfos::SortingAlgorithm::BY_CREATION_TIME_OLDEST_FIRST),
         12},
        {"RequestFilter::SIZEOF",
         static_cast<long long>(DestinationMemoryInfos::RequestFilter::SIZEOF), 4},
        {"StoreEntryStatus::ENTRY_IS_OFFMAP",
         static_cast<long long>(DestinationMemoryInfos::StoreEntryStatus::ENTRY_IS_OFFMAP), 5},
        {"StoreRouteStatus::STORE_ROUTE_STATUS_ERROR",
         static_cast<long long>(DestinationMemoryInfos::StoreRouteStatus::STORE_ROUTE_STATUS_ERROR),
         2},
        {"DestinationMemoryEntryCategory::LAST_START",
         static_cast<long long>(DestinationMemoryInfos::DestinationMemoryEntryCategory::LAST_START),
         6},
        {"RouteCriterion::AUTONOMOUS",
         static_cast<long long>(RouteSettings::RouteCriterion::AUTONOMOUS), 3},
        {"LocationDetailType::TWENTY_FOUR_HOURS_OPEN",
         static_cast<long long>(InfoTypes::LocationDetailType::TWENTY_FOUR_HOURS_OPEN), 22},
        {"LocationDetailType::EVS_NO_CHARGING_STATIONS",
         static_cast<long long>(InfoTypes::LocationDetailType::EVS_NO_CHARGING_STATIONS), 33},
        {"LocationDetailType::PARKING_FACILITIES_AVAILABLE_FLAG",
         static_cast<long long>(InfoTypes::LocationDetailType::PARKING_FACILITIES_AVAILABLE_FLAG),
         39},
        {"LocationDetailType::EVS_FEE",
         static_cast<long long>(InfoTypes::LocationDetailType::EVS_FEE), 47},
        {"LocationDetailType::LONG_DESCRIPTION_GROUP",
         static_cast<long long>(InfoTypes::LocationDetailType::LONG_DESCRIPTION_GROUP), 53},
        {"MotorwaySelectionStatus::NONE_AVOIDABLE_MOTORWAY",
         static_cast<long long>(InfoTypes::MotorwaySelectionStatus::NONE_AVOIDABLE_MOTORWAY), 3},
    };
    // EXPECT_EQ does not stop the loop, so one run reports each wrong enumerator, and the name
    // from the table tells which one it was.
    for (const Case& c : cases) EXPECT_EQ(c.expected, c.value) << c.name;
}

// 75 lies between two named distances and -1 below the named groups. Conversion must pass such
// numbers on as they are, so that a value known to one side alone is not silently turned into
// another; a switch over the enumerators with a fallback would break this.
TEST(DestinationMemoryRecords, ValuesOutsideTheEnumerationsAreCarried) {
    sdk::DestinationMemoryInfos::DestinationAttributesInfo attributes;
    attributes.distance = static_cast<sdk::DestinationMemoryInfos::WarningDistance>(75);
    attributes.groupList = {static_cast<sdk::DestinationMemoryInfos::DestinationMemoryGroup>(-1),
                            sdk::DestinationMemoryInfos::DestinationMemoryGroup::OTHER};
    const mgr::DestinationMemoryInfos::DestinationAttributesInfo converted = toMgr(attributes);
    EXPECT_EQ(75, static_cast<int>(converted.distance));
    // Checked with ASSERT because the next line indexes the list; an unnamed group must not be
    // left out, which would give a size of 1.
    ASSERT_EQ(2u, converted.groupList.size());
    EXPECT_EQ(-1, static_cast<int>(converted.groupList[0]));
    // Coming back must give the original record, unnamed values included, which also compares the
    // fields the test did not set.
    EXPECT_EQ(attributes, toSdk(converted));
}

TEST(DestinationMemoryRecords, ImageBytesAndLongListsConvertWhole) {
    sdk::DestinationMemoryInfos::DestinationMemoryEntryList list;
    // With 300 entries the list is longer than an 8-bit count could express, so a shortened count
    // or a fixed limit below that would show.
    list.entryList.resize(300);
    for (std::size_t i = 0; i < list.entryList.size(); ++i) {
        list.entryList[i].id = i;
        // The blob length runs from 0 to 6 and starts over, so every seventh entry has an empty
        // one; the bytes repeat the index cut to 8 bits. Neighbouring entries therefore differ,
        // and a blob attached to the wrong entry is noticed.
        list.entryList[i].attributes.userPoiIconData.imageDataBlob.assign(
            i % 7, static_cast<std::uint8_t>(i));
    }
    const mgr::DestinationMemoryInfos::DestinationMemoryEntryList converted = toMgr(list);
    ASSERT_EQ(300u, converted.entryList.size());
    EXPECT_EQ(299u, converted.entryList[299].id);
    // For the last entry, 299 is 42 times 7 plus 5, hence five bytes, and 299 minus 256 gives 43
    // for each of them.
    EXPECT_EQ(std::vector<std::uint8_t>(5, 299 % 256),
              converted.entryList[299].attributes.userPoiIconData.imageDataBlob);
    // The way back compares all 300 entries, where the checks above looked at the last one.
    EXPECT_EQ(list, toSdk(converted));
}

}  // namespace
