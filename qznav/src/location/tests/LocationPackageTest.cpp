/*
 * Pins down the wire format of the LocationPackage messages by comparing serialized bytes, as hex
 * text, with literal expectations. Inputs are built from byte lists, parsed and written again,
 * which shows what the generated classes keep, reorder or reject. The location classes rely on
 * several of these behaviours, such as field presence, extensions and preserved unknown fields.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "location/LocationPackage.pb.h"

namespace LocationPackage {
namespace {

// Takes int values so that bytes above 7F can be listed without narrowing errors. Each is cast to
// char on its own.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

std::string hex(const std::string& data) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // unsigned char matters here: a negative char would give a negative index into digits.
    for (unsigned char c : data) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// EXPECT_TRUE does not stop the helper, so a failed serialization is reported and the comparison
// in the caller still runs.
template <typename Message>
std::string encoded(const Message& message) {
    std::string out;
    EXPECT_TRUE(message.SerializeToString(&out));
    return hex(out);
}

TEST(LocationPackage, PresentFieldsAreWrittenEvenWhenZero) {
    LocationBaseData data;
    EXPECT_EQ("", encoded(data));
    data.set_type(LocationBaseData::LOCATION_TYPE_NONE);
    EXPECT_EQ("08 00", encoded(data));

    // The base data of an address location as the destination memory builds it.
    LocationBaseData address;
    // Read as tag and value: 08 01 type, 10 06 subtype, 18 01 text size, 22 00 empty text, then 2A
    // 04 with four bytes of position. The size of 1 for an empty text is what Location::setText()
    // stores.
    address.set_type(LocationBaseData::LOCATION_TYPE_ADDRESS);
    address.set_subtype(LocationBaseData::LOCATION_SUBTYPE_6);
    address.set_textsize(1);
    address.set_text("");
    address.mutable_position()->set_longitude(0);
    address.mutable_position()->set_latitude(0);
    EXPECT_EQ("08 01 10 06 18 01 22 00 2A 04 08 00 10 00", encoded(address));
}

TEST(LocationPackage, NumbersUseTheirWireForms) {
    Position position;
    // Coordinates use zigzag coding, which maps -1 to 1 and so needs one byte. The smallest int32
    // maps to 4294967295, which takes five.
    position.set_longitude(-1);
    EXPECT_EQ("08 01", encoded(position));
    // Written as a subtraction because 2147483648 does not fit an int.
    position.set_latitude(-2147483647 - 1);
    EXPECT_EQ("08 01 10 FF FF FF FF 0F", encoded(position));

    RoadSegment segment;
    segment.set_id(UINT64_MAX);
    EXPECT_EQ("08 FF FF FF FF FF FF FF FF FF 01", encoded(segment));
    RoadSegment back;
    ASSERT_TRUE(back.ParseFromString(segment.SerializeAsString()));
    EXPECT_EQ(UINT64_MAX, back.id());

    NdsAddressData nds;
    // This field is not zigzag coded: -1 is sign-extended to 64 bits and takes ten bytes.
    nds.set_valueb(-1);
    EXPECT_EQ("10 FF FF FF FF FF FF FF FF FF 01", encoded(nds));

    LocationRoadPosition road;
    // A float is four little-endian bytes, and 1.0 is 3F800000.
    road.set_valueb(1.0f);
    EXPECT_EQ("15 00 00 80 3F", encoded(road));
}

TEST(LocationPackage, ExtensionsFollowTheDeclaredFields) {
    LocationBaseData data;
    // Asking for the mutable extension is enough to make it present. A2 06 is the tag of field 100
    // with a length, here 0.
    data.MutableExtension(LocationAddressData::locationAddressData);
    EXPECT_EQ("A2 06 00", encoded(data));
    data.set_type(LocationBaseData::LOCATION_TYPE_ADDRESS);
    data.MutableExtension(ITSFacility::itsFacility)
        ->mutable_facilitydata()
        ->set_kinda(ITSFacility::FACILITY_KIND_2);
    // The type set later still comes first, as fields are written by number. In the last
    // extension, field 104, the inner 20 02 is the facility kind in field 4, the tag that the raw
    // kind handling in LocationKinds.cpp looks for.
    EXPECT_EQ("08 01 A2 06 00 C2 06 04 0A 02 20 02", encoded(data));
}

// One round trip: the input bytes are parsed, and output is the hex expected when the message is
// written again.
struct ReencodeCase {
    const char* name;
    std::string input;
    const char* output;
};

// In several inputs the undeclared data stands first, so finding it last in the output shows that
// it was held apart from the declared fields.
TEST(LocationPackage, UndeclaredDataIsKeptAndWrittenLast) {
    const ReencodeCase cases[] = {
        // A subtype the enumeration does not declare is not stored.
        {"unknown enumeration value", bytes({0x10, 0x09, 0x08, 0x01, 0xA2, 0x06, 0x00}),
         "08 01 A2 06 00 10 09"},
        {"extension number without registration", bytes({0xB2, 0x09, 0x02, 0xAA, 0xBB, 0x08, 0x01}),
         "08 01 B2 09 02 AA BB"},
        {"field number the message does not declare", bytes({0x30, 0x07, 0x08, 0x02}),
         "08 02 30 07"},
        {"declared number with another wire type", bytes({0x0D, 1, 2, 3, 4, 0x18, 0x05}),
         "18 05 0D 01 02 03 04"},
        {"singular field met again overwrites", bytes({0x08, 0x01, 0x08, 0x03}), "08 03"},
    };
    for (const ReencodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        LocationBaseData data;
        ASSERT_TRUE(data.ParseFromString(c.input));
        EXPECT_EQ(c.output, encoded(data));
    }

    LocationBaseData data;
    // An undeclared subtype counts as absent, so Location::getSubtype() returns 0 for it.
    ASSERT_TRUE(data.ParseFromString(bytes({0x10, 0x09})));
    EXPECT_FALSE(data.has_subtype());
}

TEST(LocationPackage, RepeatedNumbersAreReadPackedOrNotAndWrittenOneByOne) {
    LocationRoadPosition road;
    // 1A 02 01 02 is field 3 packed with the values 1 and 2, and 18 03 is the same field with a
    // single value. Both forms add to one list.
    ASSERT_TRUE(road.ParseFromString(bytes({0x1A, 0x02, 0x01, 0x02, 0x18, 0x03})));
    ASSERT_EQ(3, road.valuesa_size());
    EXPECT_EQ(3u, road.valuesa(2));
    EXPECT_EQ("18 01 18 02 18 03", encoded(road));
}

TEST(LocationPackage, ListsKeepTheirOrder) {
    LocationPoiData poi;
    // The keys run 2 then 1, so sorting by key would show up in the bytes.
    PoiAttribute* first = poi.add_attributes();
    first->set_key(2);
    first->set_value("b");
    PoiAttribute* second = poi.add_attributes();
    second->set_key(1);
    second->set_value("a");
    EXPECT_EQ("5A 05 08 02 12 01 62 5A 05 08 01 12 01 61", encoded(poi));

    LocationPoiData back;
    ASSERT_TRUE(back.ParseFromString(poi.SerializeAsString()));
    ASSERT_EQ(2, back.attributes_size());
    EXPECT_EQ(2u, back.attributes(0).key());
    EXPECT_EQ("a", back.attributes(1).value());
}

// Sets all five extensions on one message to show that they do not disturb each other. A real
// location normally carries the one for its type.
TEST(LocationPackage, AllFiveKindsReadBackThroughTheBaseData) {
    LocationBaseData data;
    data.MutableExtension(LocationAddressData::locationAddressData)
        ->mutable_ndsaddressdata()
        ->set_valuea(7);
    data.MutableExtension(LocationPoiData::locationPoiData)->set_texta("poi");
    data.MutableExtension(DynamicParking::dynamicParking)->mutable_parkingdata()->set_flaga(true);
    data.MutableExtension(LocationRoadPosition::locationRoadPosition)->add_valuesc(-5);
    data.MutableExtension(ITSFacility::itsFacility)->mutable_facilitydata()->set_itsfacilityid(9);

    LocationBaseData back;
    ASSERT_TRUE(back.ParseFromString(data.SerializeAsString()));
    EXPECT_EQ(
        7u, back.GetExtension(LocationAddressData::locationAddressData).ndsaddressdata().valuea());
    EXPECT_EQ("poi", back.GetExtension(LocationPoiData::locationPoiData).texta());
    EXPECT_TRUE(back.GetExtension(DynamicParking::dynamicParking).parkingdata().flaga());
    EXPECT_EQ(-5, back.GetExtension(LocationRoadPosition::locationRoadPosition).valuesc(0));
    EXPECT_EQ(9u, back.GetExtension(ITSFacility::itsFacility).facilitydata().itsfacilityid());
    // Equal bytes also cover whatever the single checks above do not look at.
    EXPECT_EQ(data.SerializeAsString(), back.SerializeAsString());
}

TEST(LocationPackage, TextIsNotCheckedAsUtf8) {
    LocationBaseData data;
    // FF and FE cannot occur in UTF-8, so a validating parser would refuse this text or alter it.
    data.set_text("\xFF\xFE");
    LocationBaseData back;
    ASSERT_TRUE(back.ParseFromString(data.SerializeAsString()));
    EXPECT_EQ("\xFF\xFE", back.text());
}

TEST(LocationPackage, MalformedInputFailsToParse) {
    const std::string inputs[] = {
        bytes({0x08}),                    // value missing
        bytes({0x22, 0x05, 0x61}),        // length beyond the input
        bytes({0x2A, 0x02, 0x08}),        // sub-message cut short
        bytes({0x08, 0xFF, 0xFF, 0xFF}),  // varint cut short
        bytes({0x0C}),                    // end-group without a group
    };
    for (const std::string& input : inputs) {
        // The hex of the input names the failing case, as the rows have no names of their own.
        SCOPED_TRACE(hex(input));
        LocationBaseData data;
        EXPECT_FALSE(data.ParseFromString(input));
    }
}

TEST(LocationPackage, MessagesReportTheirFullNames) {
    // Each pair holds the actual name first and the expected one second, hence the swapped order
    // in the check. Nested messages include the outer message's name.
    const std::vector<std::pair<std::string, std::string>> names = {
        {Position().GetTypeName(), "LocationPackage.Position"},
        {ContainInId().GetTypeName(), "LocationPackage.ContainInId"},
        {ExtTileId().GetTypeName(), "LocationPackage.ExtTileId"},
        {RoadSegment().GetTypeName(), "LocationPackage.RoadSegment"},
        {NdsAddressData().GetTypeName(), "LocationPackage.NdsAddressData"},
        {AddressEntry().GetTypeName(), "LocationPackage.AddressEntry"},
        {CommonAddressData().GetTypeName(), "LocationPackage.CommonAddressData"},
        {PoiAttribute().GetTypeName(), "LocationPackage.PoiAttribute"},
        {LocationBaseData().GetTypeName(), "LocationPackage.LocationBaseData"},
        {LocationAddressData().GetTypeName(), "LocationPackage.LocationAddressData"},
        {LocationPoiData().GetTypeName(), "LocationPackage.LocationPoiData"},
        {DynamicParking().GetTypeName(), "LocationPackage.DynamicParking"},
        {DynamicParking::ParkingData().GetTypeName(), "LocationPackage.DynamicParking.ParkingData"},
        {LocationRoadPosition().GetTypeName(), "LocationPackage.LocationRoadPosition"},
        {ITSFacility().GetTypeName(), "LocationPackage.ITSFacility"},
        {ITSFacility::FacilityData().GetTypeName(), "LocationPackage.ITSFacility.FacilityData"},
    };
    for (const auto& name : names) EXPECT_EQ(name.second, name.first);
}

}  // namespace
}  // namespace LocationPackage
