/*
 * Checks the fields behind the location classes without any framing: what the setters put into the
 * stored protobuf message and what the getters make of it. Some tests write a plain info record
 * and read it back; others change the message directly through getBaseData, which hands out the
 * location's own message, to set up absent, oversized or incomplete fields. Writing and reading
 * are not symmetrical: some lists are appended to, large values are cut or limited on reading, and
 * some incomplete elements are dropped. Comparison and stream output of the records are covered at
 * the end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "location/DynamicParking.h"
#include "location/ITSFacility.h"
#include "location/LocationAddress.h"
#include "location/LocationPoi.h"
#include "location/LocationRoadPosition.h"

namespace qz {
namespace nav {
namespace location {
namespace {

using LocationPackage::LocationBaseData;

std::string hexOf(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned matters: where char is signed, bytes from 0x80 up would be negative and index in
    // front of digits. 0xE5 splits into 14 and 5 and gives E5.
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Holds a factory instead of an object, so each location is built when its turn comes in the loop,
// under its trace name. kind is what getKind reports, storedType the number kept in the message;
// the two numberings are not the same.
struct DefaultKindCase {
    const char* name;
    std::function<std::unique_ptr<Location>()> make;
    LocationKind kind;
    int storedType;
};

TEST(Location, DefaultConstructedKindsStoreTheirType) {
    const DefaultKindCase cases[] = {
        {"address", [] { return std::make_unique<LocationAddress>(); }, LOCATION_KIND_ADDRESS, 1},
        {"poi", [] { return std::make_unique<LocationPoi>(); }, LOCATION_KIND_POI, 2},
        {"parking", [] { return std::make_unique<DynamicParking>(); },
         LOCATION_KIND_DYNAMIC_PARKING, 3},
        {"road position", [] { return std::make_unique<LocationRoadPosition>(); },
         LOCATION_KIND_ROAD_POSITION, 4},
        {"facility", [] { return std::make_unique<ITSFacility>(); }, LOCATION_KIND_ITS_FACILITY, 5},
    };
    for (const DefaultKindCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Location> location = c.make();
        EXPECT_EQ(c.kind, location->getKind());
        // Presence is checked first because a missing type would still read as a default value.
        ASSERT_TRUE(location->getBaseData().has_type());
        EXPECT_EQ(c.storedType, location->getBaseData().type());
        // A default-constructed location names its interface "serialization", while one built from
        // existing data says "creation".
        EXPECT_EQ("serialization", location->getInterface().name);
        EXPECT_EQ(0u, location->getInterface().version);
    }
}

// Kinds and stored types are numbered differently: 6 is stored as 4 and 7 as 5. Kinds 4 and 5 are
// both folded into stored type 2 and come back as LOCATION_KIND_POI, so the kind first given is
// lost. Numbers without a stored type, such as 9 and -1, become 0.
TEST(Location, KindsTranslateToStoredTypesAndBack) {
    const struct {
        int kind;
        int stored;
        LocationKind readBack;
    } cases[] = {
        {0, 0, LOCATION_KIND_NONE},          {1, 1, LOCATION_KIND_ADDRESS},
        {2, 2, LOCATION_KIND_POI},           {3, 3, LOCATION_KIND_DYNAMIC_PARKING},
        {4, 2, LOCATION_KIND_POI},           {5, 2, LOCATION_KIND_POI},
        {6, 4, LOCATION_KIND_ROAD_POSITION}, {7, 5, LOCATION_KIND_ITS_FACILITY},
        {9, 0, LOCATION_KIND_NONE},          {-1, 0, LOCATION_KIND_NONE},
    };
    // One object serves all cases, so each setKind has to overwrite the result of the one before.
    LocationAddress location;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        location.setKind(static_cast<LocationKind>(c.kind));
        ASSERT_TRUE(location.getBaseData().has_type());
        EXPECT_EQ(c.stored, location.getBaseData().type());
        EXPECT_EQ(c.readBack, location.getKind());
    }
    // An absent type reads the same as a stored 0.
    location.getBaseData().clear_type();
    EXPECT_EQ(LOCATION_KIND_NONE, location.getKind());
}

// The class does not correct the data it is given: a LocationAddress built from a POI message
// reports the POI kind.
TEST(Location, BuiltFromDataTakesTheMessageAsItComes) {
    LocationBaseData data;
    data.set_type(LocationBaseData::LOCATION_TYPE_POI);
    data.set_text("x");
    const LocationAddress address(data);
    EXPECT_EQ(LOCATION_KIND_POI, address.getKind());
    EXPECT_EQ("x", address.getText());
    EXPECT_EQ("creation", address.getInterface().name);
    EXPECT_EQ(0u, address.getInterface().version);
}

TEST(Location, SubtypeOutsideOneToEightIsStoredAsZero) {
    LocationPoi location;
    EXPECT_EQ(0, location.getSubtype());
    for (int subtype : {1, 6, 8}) {
        location.setSubtype(subtype);
        EXPECT_EQ(subtype, location.getSubtype());
    }
    // Runs after 8 was stored, so the zero proves a write: an invalid subtype replaces the old
    // value and is neither ignored nor cleared from the message.
    for (int subtype : {0, 9, -1}) {
        location.setSubtype(subtype);
        EXPECT_TRUE(location.getBaseData().has_subtype());
        EXPECT_EQ(0, location.getBaseData().subtype());
        EXPECT_EQ(0, location.getSubtype());
    }
}

// The size counts bytes, not characters: the two-byte sequence C3 A9 gives 2 + 1 = 3, Tokyo gives
// 5 + 1 = 6, and an empty text gives 1.
TEST(Location, TextIsStoredWithItsLengthPlusOne) {
    LocationAddress location;
    EXPECT_EQ("", location.getText());
    const struct {
        std::string text;
        uint32_t size;
    } cases[] = {{"", 1}, {"\xC3\xA9", 3}, {"Tokyo", 6}};
    for (const auto& c : cases) {
        location.setText(c.text);
        EXPECT_EQ(c.text, location.getText());
        // Once set, even an empty text counts as present.
        EXPECT_TRUE(location.getBaseData().has_text());
        EXPECT_EQ(c.size, location.getBaseData().textsize());
    }
}

// A missing position and the position 0, 0 must stay distinguishable, so absence reads as a marker
// with -2147483647 latitude units.
TEST(Location, PositionAbsentReadsAsTheNoPositionMarker) {
    LocationAddress location;
    EXPECT_EQ(geo::GeoPos::fromUnits(0, -2147483647), location.getPosition());

    // On the equator and the prime meridian: a position like any other.
    location.setPosition(geo::GeoPos(0.0, 0.0));
    ASSERT_TRUE(location.getBaseData().has_position());
    EXPECT_TRUE(location.getBaseData().position().has_longitude());
    EXPECT_TRUE(location.getBaseData().position().has_latitude());
    EXPECT_EQ(geo::GeoPos(0.0, 0.0), location.getPosition());

    // The first argument is the longitude, the second the latitude. The largest signed 32-bit
    // value passes through unchanged.
    location.setPosition(geo::GeoPos::fromUnits(-5, 2147483647));
    EXPECT_EQ(geo::GeoPos::fromUnits(-5, 2147483647), location.getPosition());

    // A position lacking one coordinate is still a position: the missing latitude reads as 0, not
    // as the marker.
    location.getBaseData().mutable_position()->clear_latitude();
    EXPECT_EQ(geo::GeoPos::fromUnits(-5, 0), location.getPosition());
}

// Compares the whole message, because a left out empty text or zero coordinate would look the same
// through the getters and still change the bytes.
TEST(Location, SetBaseValuesSetsAllFour) {
    LocationPoi location;
    location.setBaseValues(LOCATION_KIND_ADDRESS, 6, "", geo::GeoPos(0.0, 0.0));
    EXPECT_EQ("08 01 10 06 18 01 22 00 2A 04 08 00 10 00",
              hexOf(location.getBaseData().SerializeAsString()));
}

TEST(Location, SetBaseDataReplacesAndIgnoresItself) {
    LocationAddress location;
    location.setText("old");
    // getBaseData returns a reference to the location's own message, so source and target are the
    // same here. Clearing the target before copying would lose the text.
    location.setBaseData(location.getBaseData());
    EXPECT_EQ("old", location.getText());

    LocationBaseData other;
    other.set_type(LocationBaseData::LOCATION_TYPE_ITS_FACILITY);
    location.setBaseData(other);
    EXPECT_EQ(LOCATION_KIND_ITS_FACILITY, location.getKind());
    // The new message replaces the old one and is not merged into it, so the earlier text is gone.
    EXPECT_FALSE(location.getBaseData().has_text());
}

// setNdsAddress overwrites single values but appends to the stored lists. After the second call
// containInIds holds 11 and 12, and the lists emptied in info still have what the first call
// stored.
TEST(LocationAddress, NdsAddressAppendsListsAndReadsBackPresentElements) {
    LocationAddress location;
    NdsAddressInfo info;
    info.valueA = 200;
    info.valueB = -7;
    info.containInIds = {11};
    info.extTileIds = {21, 22};
    // Types 1 and 3 survive; 4 and -1 come back as 0, but their segments are kept together with
    // their ids.
    info.roadSegments = {{100, 1}, {101, 3}, {102, 4}, {103, -1}};
    location.setNdsAddress(info);
    info.containInIds = {12};
    info.extTileIds.clear();
    info.roadSegments.clear();
    location.setNdsAddress(info);

    const NdsAddressInfo back = location.getNdsAddress();
    EXPECT_EQ(200, back.valueA);
    EXPECT_EQ(-7, back.valueB);
    EXPECT_EQ((std::vector<int32_t>{11, 12}), back.containInIds);
    EXPECT_EQ((std::vector<int32_t>{21, 22}), back.extTileIds);
    ASSERT_EQ(4u, back.roadSegments.size());
    EXPECT_EQ(1, back.roadSegments[0].type);
    EXPECT_EQ(3, back.roadSegments[1].type);
    EXPECT_EQ(0, back.roadSegments[2].type);
    EXPECT_EQ(0, back.roadSegments[3].type);
    EXPECT_EQ(103u, back.roadSegments[3].id);
}

// Writes to the message directly to get elements that lack a field. An id element without its id
// is skipped. For a road segment the type decides: the one with just the id 77 is dropped, the one
// with just a type is read with id 0.
TEST(LocationAddress, NdsAddressSkipsStoredElementsWithoutTheirKeyField) {
    LocationAddress location;
    LocationPackage::NdsAddressData* nds =
        location.getBaseData()
            .MutableExtension(LocationPackage::LocationAddressData::locationAddressData)
            ->mutable_ndsaddressdata();
    nds->set_valuea(300);
    nds->add_containinids();
    nds->add_containinids()->set_id(5);
    nds->add_exttileids();
    nds->add_roadsegments()->set_id(77);  // no type
    LocationPackage::RoadSegment* typed = nds->add_roadsegments();
    typed->set_type(LocationPackage::RoadSegment::SEGMENT_TYPE_2);  // no id

    const NdsAddressInfo back = location.getNdsAddress();
    EXPECT_EQ(44, back.valueA);  // low 8 bits of 300
    EXPECT_EQ(0, back.valueB);
    EXPECT_EQ((std::vector<int32_t>{5}), back.containInIds);
    EXPECT_TRUE(back.extTileIds.empty());
    ASSERT_EQ(1u, back.roadSegments.size());
    EXPECT_EQ(0u, back.roadSegments[0].id);
    EXPECT_EQ(2, back.roadSegments[0].type);
}

// Values that fit come back unchanged; larger ones placed directly into the message lose their
// upper bits on reading.
TEST(LocationAddress, CommonAddressRoundTripsAndNarrowsOnReading) {
    LocationAddress location;
    CommonAddressInfo info;
    info.valueA = 65535;
    // Several numbers lie near the top of their range: 4000000000 would turn negative in a signed
    // 32-bit field, and 250 needs all 8 bits of an unsigned byte.
    AddressEntryInfo entry;
    entry.valueA = 4000000000u;
    entry.textA = "Chiyoda";
    entry.textB = "\xE5\x8D\x83\xE4\xBB\xA3\xE7\x94\xB0";
    entry.valueB = 65000;
    entry.valueC = 250;
    entry.valueD = -3;
    entry.valueE = 2147483647;
    entry.valueF = 9;
    // The second entry consists of defaults and must still be counted, since entries are not
    // filtered the way NDS elements are.
    info.entries = {entry, AddressEntryInfo()};
    NdsAddressInfo nds;
    nds.valueA = 1;
    location.setAddress(nds, info);

    CommonAddressInfo back = location.getCommonAddress();
    EXPECT_EQ(65535, back.valueA);
    ASSERT_EQ(2u, back.entries.size());
    EXPECT_EQ(entry.valueA, back.entries[0].valueA);
    EXPECT_EQ(entry.textA, back.entries[0].textA);
    EXPECT_EQ(entry.textB, back.entries[0].textB);
    EXPECT_EQ(entry.valueB, back.entries[0].valueB);
    EXPECT_EQ(entry.valueC, back.entries[0].valueC);
    EXPECT_EQ(entry.valueD, back.entries[0].valueD);
    EXPECT_EQ(entry.valueE, back.entries[0].valueE);
    EXPECT_EQ(entry.valueF, back.entries[0].valueF);
    EXPECT_EQ(1, location.getNdsAddress().valueA);

    LocationPackage::CommonAddressData* common =
        location.getBaseData()
            .MutableExtension(LocationPackage::LocationAddressData::locationAddressData)
            ->mutable_commonaddressdata();
    // Two widths are at work below: 16 bits turn 70000 into 70000 - 65536 = 4464, and 8 bits turn
    // the 300 of the entry into 300 - 256 = 44.
    common->set_valuea(70000);
    common->mutable_entries(0)->set_valueb(70000);
    common->mutable_entries(0)->set_valuec(300);
    // With a single field set the entry is still returned, and the number left out reads as 0.
    common->add_entries()->set_texta("only a text");
    back = location.getCommonAddress();
    EXPECT_EQ(4464, back.valueA);
    EXPECT_EQ(4464, back.entries[0].valueB);
    EXPECT_EQ(44, back.entries[0].valueC);
    ASSERT_EQ(3u, back.entries.size());
    EXPECT_EQ("only a text", back.entries[2].textA);
    EXPECT_EQ(0u, back.entries[2].valueA);
}

// The getters must not create the extension they look for; otherwise merely reading a location
// would change what it serializes to.
TEST(LocationAddress, AbsentAddressReadsAsDefaultRecords) {
    const LocationAddress location;
    EXPECT_EQ(0, location.getNdsAddress().valueA);
    EXPECT_TRUE(location.getCommonAddress().entries.empty());
    EXPECT_FALSE(location.getBaseData().HasExtension(
        LocationPackage::LocationAddressData::locationAddressData));
}

// valueB stands out: without POI data it reads as 255, which keeps a stored 0, a value that
// survives the round trip below, apart from absence.
TEST(LocationPoi, AbsentPoiDataReadsWithValueB255) {
    const PoiInfo info = LocationPoi().getPoiInfo();
    EXPECT_EQ(255, info.valueB);
    EXPECT_EQ(0, info.valueA);
    EXPECT_EQ(0, info.kindA);
    EXPECT_EQ("", info.textA);
    EXPECT_TRUE(info.attributes.empty());
}

TEST(LocationPoi, PoiInfoRoundTripsWithKindsInRange) {
    PoiInfo info;
    info.valueA = 65535;
    info.kindA = 6;
    info.valueB = 0;
    info.valueC = -9;
    info.valueD = 12;
    info.textA = "a";
    info.valueE = 5;
    info.valueG = 7;
    info.valueH = 8;
    info.textC = "c";
    info.textD = "d";
    info.textE = "e";
    info.textB = "b";
    info.valueF = 6;
    info.kindB = 3;
    // An attribute with an empty value is complete and is kept.
    info.attributes = {{1, "one"}, {2, ""}};
    LocationPoi location;
    location.setPoiInfo(info);
    const PoiInfo back = location.getPoiInfo();
    EXPECT_EQ(info.valueA, back.valueA);
    EXPECT_EQ(6, back.kindA);
    EXPECT_EQ(0, back.valueB);
    EXPECT_EQ(-9, back.valueC);
    EXPECT_EQ(12, back.valueD);
    EXPECT_EQ("a", back.textA);
    EXPECT_EQ(5u, back.valueE);
    EXPECT_EQ(7u, back.valueG);
    EXPECT_EQ(8u, back.valueH);
    EXPECT_EQ("c", back.textC);
    EXPECT_EQ("d", back.textD);
    EXPECT_EQ("e", back.textE);
    EXPECT_EQ("b", back.textB);
    EXPECT_EQ(6u, back.valueF);
    EXPECT_EQ(3, back.kindB);
    ASSERT_EQ(2u, back.attributes.size());
    EXPECT_EQ(2u, back.attributes[1].key);
    EXPECT_EQ("", back.attributes[1].value);

    // The highest kinds shown to survive are 6 for kindA and 3 for kindB. One step above them, and
    // at -1, both read as 0.
    for (const auto& kinds : {std::pair<int, int>{7, 4}, {-1, -1}, {0, 0}}) {
        info.kindA = kinds.first;
        info.kindB = kinds.second;
        info.attributes.clear();
        location.setPoiInfo(info);
        EXPECT_EQ(0, location.getPoiInfo().kindA);
        EXPECT_EQ(0, location.getPoiInfo().kindB);
    }
}

// Oversized values are cut, not limited: 300 becomes 300 - 256 = 44 and 70000 becomes 70000 -
// 65536 = 4464. The first attribute lacks a value and the second a key, so just the third one is
// returned.
TEST(LocationPoi, StoredValuesNarrowAndIncompleteAttributesAreSkipped) {
    LocationPoi location;
    LocationPackage::LocationPoiData* poi =
        location.getBaseData().MutableExtension(LocationPackage::LocationPoiData::locationPoiData);
    poi->set_valueb(300);
    poi->set_valuea(70000);
    poi->add_attributes()->set_key(1);
    poi->add_attributes()->set_value("v");
    LocationPackage::PoiAttribute* full = poi->add_attributes();
    full->set_key(3);
    full->set_value("w");
    const PoiInfo info = location.getPoiInfo();
    EXPECT_EQ(44, info.valueB);
    EXPECT_EQ(4464, info.valueA);
    ASSERT_EQ(1u, info.attributes.size());
    EXPECT_EQ(3u, info.attributes[0].key);
}

// This constructor fills in more than its two arguments: it also sets the kind, subtype 6 and an
// empty text with its size of 1. The road segments of the record are left out.
TEST(DynamicParking, RecordAndPositionConstructor) {
    ParkingInfo info;
    info.dynParkingId = 17;
    info.valueA = 4;
    info.valueB = 200;
    info.flagA = true;
    info.roadSegments = {{1, 1}};
    const DynamicParking parking(info, geo::GeoPos(139.7, 35.6));
    EXPECT_EQ(LOCATION_KIND_DYNAMIC_PARKING, parking.getKind());
    EXPECT_EQ(6, parking.getSubtype());
    EXPECT_EQ("", parking.getText());
    EXPECT_EQ(1u, parking.getBaseData().textsize());
    EXPECT_EQ(geo::GeoPos(139.7, 35.6), parking.getPosition());

    const ParkingInfo back = parking.getParkingInfo();
    EXPECT_EQ(17u, back.dynParkingId);
    EXPECT_EQ(4u, back.valueA);
    EXPECT_EQ(200, back.valueB);
    EXPECT_TRUE(back.flagA);
    EXPECT_TRUE(back.roadSegments.empty());
    // Looks into the message itself, to show that the segments were not stored rather than hidden
    // by the getter.
    EXPECT_EQ(0, parking.getBaseData()
                     .GetExtension(LocationPackage::DynamicParking::dynamicParking)
                     .parkingdata()
                     .roadsegments_size());
}

// Limits the value, unlike valueB of a POI: cutting 300 to 8 bits would give 44, but here it reads
// as 255.
TEST(DynamicParking, StoredValueBAbove255ReadsAs255) {
    DynamicParking parking;
    EXPECT_EQ(0u, parking.getParkingInfo().dynParkingId);
    parking.getBaseData()
        .MutableExtension(LocationPackage::DynamicParking::dynamicParking)
        ->mutable_parkingdata()
        ->set_valueb(300);
    EXPECT_EQ(255, parking.getParkingInfo().valueB);
}

// The setter takes any kindA, and the check comes on reading. For an unknown kind the getter gives
// up the entire record and returns a default FacilityInfo, so the caller sees id 0 although the
// message holds 9.
TEST(ITSFacility, KindOutsideTheEnumerationIsStoredAndReadsAsDefault) {
    FacilityInfo info;
    info.itsFacilityId = 9;
    info.valueA = 1;
    info.valueB = 2;
    info.kindA = 7;
    ITSFacility facility;
    facility.setFacilityInfo(info);
    // Stored as given: field 4 holds 7.
    EXPECT_EQ("0A 08 08 09 10 01 18 02 20 07",
              hexOf(facility.getBaseData()
                        .GetExtension(LocationPackage::ITSFacility::itsFacility)
                        .SerializeAsString()));
    EXPECT_EQ(FacilityInfo(), facility.getFacilityInfo());
    EXPECT_EQ(0u, facility.getFacilityInfo().itsFacilityId);

    // A valid kind replaces it.
    info.kindA = 2;
    facility.setFacilityInfo(info);
    // Just the last byte differs from the bytes above: the second call overwrote the record and
    // did not add another one.
    EXPECT_EQ("0A 08 08 09 10 01 18 02 20 02",
              hexOf(facility.getBaseData()
                        .GetExtension(LocationPackage::ITSFacility::itsFacility)
                        .SerializeAsString()));
    EXPECT_EQ(info, facility.getFacilityInfo());

    // A negative kind is treated like one that is too large.
    info.kindA = -1;
    facility.setFacilityInfo(info);
    EXPECT_EQ(FacilityInfo(), facility.getFacilityInfo());
}

// As with DynamicParking, kind and subtype 6 come from the constructor, not from the record.
TEST(ITSFacility, RecordAndPositionConstructor) {
    FacilityInfo info;
    info.itsFacilityId = 3;
    info.kindA = 3;
    const ITSFacility facility(info, geo::GeoPos(1.0, 2.0));
    EXPECT_EQ(LOCATION_KIND_ITS_FACILITY, facility.getKind());
    EXPECT_EQ(6, facility.getSubtype());
    EXPECT_EQ(geo::GeoPos(1.0, 2.0), facility.getPosition());
    EXPECT_EQ(info, facility.getFacilityInfo());
}

// roadPosition() gives access to data inside the stored message, so what is written through it has
// to end up in the base data. This must hold even after setBaseData brought in a message without
// the extension; writes to a detached object would be lost.
TEST(LocationRoadPosition, ExtensionIsPresentFromConstructionAndAfterReplacement) {
    LocationRoadPosition road;
    EXPECT_TRUE(road.getBaseData().HasExtension(
        LocationPackage::LocationRoadPosition::locationRoadPosition));
    road.roadPosition().set_valuea(5);
    road.roadPosition().add_valuesc(-1);

    const LocationRoadPosition fromData(road.getBaseData());
    EXPECT_EQ(5u, fromData.roadPosition().valuea());

    // Replacing the base data by one without road data: writes afterwards must still count.
    LocationBaseData plain;
    plain.set_type(LocationBaseData::LOCATION_TYPE_ROAD_POSITION);
    road.setBaseData(plain);
    // The earlier 5 must not outlive the replacement, so nothing may be remembered outside the
    // message.
    EXPECT_EQ(0u, road.roadPosition().valuea());
    road.roadPosition().set_valuea(8);
    EXPECT_TRUE(road.getBaseData().HasExtension(
        LocationPackage::LocationRoadPosition::locationRoadPosition));
    // The trip through bytes shows that the value is part of what gets serialized.
    LocationBaseData reparsed;
    ASSERT_TRUE(reparsed.ParseFromString(road.getBaseData().SerializeAsString()));
    EXPECT_EQ(8u, reparsed.GetExtension(LocationPackage::LocationRoadPosition::locationRoadPosition)
                      .valuea());
}

// Records that differ just in flagA count as equal, so code that cares about the flag has to
// compare it by itself. A changed segment type, a missing segment or another valueB makes them
// unequal.
TEST(LocationInfos, ParkingEqualityIgnoresFlagA) {
    ParkingInfo a;
    a.dynParkingId = 1;
    a.valueA = 2;
    a.valueB = 3;
    a.roadSegments = {{5, 1}, {6, 2}};
    ParkingInfo b = a;
    b.flagA = true;
    EXPECT_TRUE(a == b);
    b.roadSegments[1].type = 3;
    EXPECT_FALSE(a == b);
    // Starts again from a copy of a, so the next check sees a single difference.
    b = a;
    b.roadSegments.pop_back();
    EXPECT_TRUE(a != b);
    b = a;
    b.valueB = 4;
    EXPECT_FALSE(a == b);
}

// Each change is made to a fresh copy; one differing segment id is enough for inequality.
TEST(LocationInfos, FacilityEqualityComparesKindAndSegments) {
    FacilityInfo a;
    a.itsFacilityId = 1;
    a.kindA = 2;
    a.roadSegments = {{5, 1}};
    FacilityInfo b = a;
    EXPECT_TRUE(a == b);
    b.kindA = 1;
    EXPECT_FALSE(a == b);
    b = a;
    b.roadSegments[0].id = 6;
    EXPECT_TRUE(a != b);
}

// An id of 0 is printed as INV, while the largest unsigned 32-bit value is printed as an ordinary
// number.
TEST(LocationInfos, StreamOutputShowsOnlyTheIdentifier) {
    const struct {
        uint32_t id;
        const char* parking;
        const char* facility;
    } cases[] = {
        {0, "dynParkingId=INV", "itsFacilityId=INV"},
        {17, "dynParkingId=17", "itsFacilityId=17"},
        {4294967295u, "dynParkingId=4294967295", "itsFacilityId=4294967295"},
    };
    for (const auto& c : cases) {
        ParkingInfo parking;
        parking.dynParkingId = c.id;
        // Would show up in the output if more than the id were printed.
        parking.valueA = 9;
        FacilityInfo facility;
        facility.itsFacilityId = c.id;
        std::ostringstream out;
        out << parking << '|' << facility;
        EXPECT_EQ(std::string(c.parking) + "|" + c.facility, out.str());
    }
}

}  // namespace
}  // namespace location
}  // namespace nav
}  // namespace qz
