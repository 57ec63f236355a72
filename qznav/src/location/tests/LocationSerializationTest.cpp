/*
 * Checks how locations turn into framed bytes and how those bytes become locations again.
 * Hand-built frames are compared with what serialize writes, then fed to the two ways of reading:
 * deserialize, which refills an existing object, and the static create, which picks the class from
 * the bytes and takes its memory from a model. The two differ when no complete frame is found:
 * deserialize reports success and keeps the old content, create returns an empty pointer. The
 * memory model counts its blocks and must outlive the pointers created from it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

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
typedef std::vector<uint8_t> Bytes;

// Counts its blocks and can refuse them.
class CountingModel : public core::memory::Model {
public:
    explicit CountingModel(bool refuse = false) : m_Refuse(refuse) {}
    void* allocate(std::size_t size, std::size_t) override {
        // A refused request is not counted, so allocated covers just the requests passed on to
        // malloc.
        if (m_Refuse) return nullptr;
        ++allocated;
        return std::malloc(size);
    }
    void deallocate(void* pointer) override {
        if (!pointer) return;
        ++released;
        std::free(pointer);
    }
    int allocated = 0;
    int released = 0;

private:
    bool m_Refuse;
};

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// 5B 26, the header length, the header, the payload.
Bytes frame(const Bytes& header, const Bytes& payload) {
    // The header length takes one byte, so a header may have at most 255 bytes; the 14 of
    // kAddressHeader give 0x0E. The payload length is not part of this prefix and has to be stated
    // inside the header.
    return Bytes{0x5B, 0x26, static_cast<uint8_t>(header.size())} + header + payload;
}

const Bytes kAddressPayload = {0x08, 0x01, 0x10, 0x06, 0x18, 0x01, 0x22,
                               0x00, 0x2A, 0x04, 0x08, 0x00, 0x10, 0x00};
// Gives the payload length 0x0E twice, once for the payload and once for the single data item in
// it. Both must follow if kAddressPayload changes its size.
const Bytes kAddressHeader = {0x08, 0x04, 0x10, 0x00, 0x20, 0x0E, 0x28,
                              0x01, 0x32, 0x04, 0x08, 0x00, 0x20, 0x0E};

// The address location the destination memory builds from a position.
void makeDestinationAddress(LocationAddress& address) {
    address.setBaseValues(LOCATION_KIND_ADDRESS, LocationBaseData::LOCATION_SUBTYPE_6, "",
                          geo::GeoPos(0.0, 0.0));
}

// Pins the byte layout: 3 bytes of prefix, 14 of header and 14 of payload make 31.
TEST(LocationSerialization, AddressOfTheDestinationMemoryGivesTheKnownFrame) {
    LocationAddress address;
    makeDestinationAddress(address);
    Bytes out;
    ASSERT_TRUE(address.serialize(out));
    ASSERT_EQ(31u, out.size());
    EXPECT_EQ(frame(kAddressHeader, kAddressPayload), out);

    // serialize appends, so bytes already in the vector stay in front of the frame.
    Bytes prefixed = {1, 2, 3};
    ASSERT_TRUE(address.serialize(prefixed));
    EXPECT_EQ((Bytes{1, 2, 3} + out), prefixed);
}

TEST(LocationSerialization, CreateBuildsTheKindTheBytesName) {
    // Declared outside the inner block, so the counters can still be read after both pointers are
    // gone.
    CountingModel model;
    {
        const Location::Pointer created =
            Location::create(frame(kAddressHeader, kAddressPayload), &model);
        ASSERT_TRUE(created);
        EXPECT_NE(nullptr, dynamic_cast<LocationAddress*>(created.get()));
        EXPECT_EQ(LOCATION_KIND_ADDRESS, created->getKind());
        EXPECT_EQ(6, created->getSubtype());
        EXPECT_EQ(geo::GeoPos(0.0, 0.0), created->getPosition());
        EXPECT_EQ("creation", created->getInterface().name);
        EXPECT_EQ(1, model.allocated);
        const Location::Pointer copy = created;
        EXPECT_EQ(2, copy.useCount());
    }
    // The block goes back to the model with the last reference.
    EXPECT_EQ(1, model.released);
}

TEST(LocationSerialization, EveryKindComesBackAsItself) {
    ParkingInfo parking;
    parking.dynParkingId = 42;
    parking.valueA = 7;
    parking.valueB = 250;
    parking.flagA = true;
    // DynamicParking does not store these segments, which is why expected drops them below.
    parking.roadSegments = {{1, 2}};
    FacilityInfo facility;
    facility.itsFacilityId = 5;
    facility.kindA = 1;
    PoiInfo poi;
    poi.textA = "station";
    poi.attributes = {{4, "x"}};
    LocationPoi poiLocation;
    poiLocation.setPoiInfo(poi);
    LocationRoadPosition road;
    road.roadPosition().add_valuesa(99);
    LocationAddress address;
    makeDestinationAddress(address);
    const DynamicParking parkingLocation(parking, geo::GeoPos(139.7, 35.6));
    const ITSFacility facilityLocation(facility, geo::GeoPos(-0.1, 51.5));

    // Declared before the pointers made from it, so it is destroyed after them and can take their
    // blocks back.
    CountingModel model;
    // Holds references because a copy made as a Location would lose the derived class.
    const struct {
        const char* name;
        const Location& location;
    } cases[] = {
        {"address", address},    {"poi", poiLocation},           {"parking", parkingLocation},
        {"road position", road}, {"facility", facilityLocation},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes;
        ASSERT_TRUE(c.location.serialize(bytes));
        const Location::Pointer back = Location::create(bytes, &model);
        ASSERT_TRUE(back);
        const Location& restored = *back;
        // typeid on a reference to a polymorphic class yields the class of the object behind it,
        // so this compares the derived classes.
        EXPECT_EQ(typeid(c.location), typeid(restored));
        EXPECT_EQ(c.location.getBaseData().SerializeAsString(),
                  back->getBaseData().SerializeAsString());
    }

    Bytes bytes;
    ASSERT_TRUE(parkingLocation.serialize(bytes));
    const Location::Pointer back = Location::create(bytes, &model);
    ASSERT_TRUE(back);
    const ParkingInfo read = static_cast<DynamicParking&>(*back).getParkingInfo();
    ParkingInfo expected = parking;
    expected.roadSegments.clear();
    EXPECT_EQ(expected, read);
    // Needs its own check, since the equality of ParkingInfo ignores flagA.
    EXPECT_TRUE(read.flagA);
}

TEST(LocationSerialization, CreateGivesNothingForBytesWithoutALocation) {
    Bytes typeless = {0x10, 0x06};
    // Declares a length of 2 and therefore fits each of the two-byte payloads it is paired with
    // below.
    Bytes typelessHeader = {0x08, 0x04, 0x10, 0x00, 0x20, 0x02, 0x28,
                            0x01, 0x32, 0x04, 0x08, 0x00, 0x20, 0x02};
    Bytes noneType = {0x08, 0x00};
    const Bytes whole = frame(kAddressHeader, kAddressPayload);
    // The cut header promises 0x0E = 14 bytes and brings 2. The malformed payload ends in 0xFF,
    // whose high bit tells protobuf that another byte of the number follows, and none does.
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"no frame start", {0x01, 0x02, 0x26, 0x08}},
        {"payload without type", frame(typelessHeader, typeless)},
        {"type none", frame(typelessHeader, noneType)},
        {"header cut short", Bytes{0x5B, 0x26, 0x0E, 0x08, 0x04}},
        {"payload cut short", Bytes(whole.begin(), whole.end() - 3)},
        {"malformed payload", frame(typelessHeader, Bytes{0x08, 0xFF})},
    };
    CountingModel model;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Location::create(c.bytes, &model));
    }
    // The bytes are judged before memory is requested, so a rejected input costs no block.
    EXPECT_EQ(0, model.allocated);

    // From here the bytes are good and just the memory is lacking: first there is no model, then
    // one that returns null.
    EXPECT_FALSE(Location::create(whole, nullptr));
    CountingModel refusing(true);
    EXPECT_FALSE(Location::create(whole, &refusing));
}

TEST(LocationSerialization, DeserializeReadsTheLastCompleteFrame) {
    LocationPoi other;
    other.setText("second");
    Bytes second;
    ASSERT_TRUE(other.serialize(second));
    const Bytes first = frame(kAddressHeader, kAddressPayload);

    // The garbage contains 0x5B followed by 0x00, a false start that must not end the search for
    // 5B 26.
    const struct {
        const char* name;
        Bytes bytes;
        const char* text;
        LocationKind kind;
    } cases[] = {
        {"frame alone", first, "", LOCATION_KIND_ADDRESS},
        {"garbage in front", Bytes{0x00, 0xFF, 0x5B, 0x00} + first, "", LOCATION_KIND_ADDRESS},
        {"two frames", first + second, "second", LOCATION_KIND_POI},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocationAddress location;
        // Differs from the expected texts, so a location left untouched is noticed even where the
        // expected text is empty.
        location.setText("before");
        ASSERT_TRUE(location.deserialize(c.bytes));
        EXPECT_EQ(c.text, location.getText());
        EXPECT_EQ(c.kind, location.getKind());
    }
}

// Every cut of two frames back to back: what is read is the last frame complete within the
// bytes, or nothing; a second frame cut short (in its header or payload) changes nothing.
TEST(LocationSerialization, ACutShortFrameLeavesTheLastCompleteOne) {
    // A POI with the text "second": type 2, text; header as the encoder writes it.
    const Bytes poiPayload = {0x08, 0x02, 0x22, 0x06, 's', 'e', 'c', 'o', 'n', 'd'};
    const Bytes poiHeader = {0x08, 0x04, 0x10, 0x00, 0x20, 0x0A, 0x28,
                             0x01, 0x32, 0x04, 0x08, 0x00, 0x20, 0x0A};
    const Bytes first = frame(kAddressHeader, kAddressPayload);
    const Bytes both = first + frame(poiHeader, poiPayload);
    CountingModel model;
    // The first frame has 31 bytes, the second 3 + 14 + 10 = 27, so the cuts run from 0 to 58. Up
    // to 30 there is no complete frame, from 31 to 57 the first one counts, and at 58 the second.
    for (std::size_t cut = 0; cut <= both.size(); ++cut) {
        SCOPED_TRACE(cut);
        const Bytes bytes(both.begin(), both.begin() + cut);
        const bool none = cut < first.size();
        const bool second = cut == both.size();

        LocationAddress location;
        location.setText("before");
        ASSERT_TRUE(location.deserialize(bytes));
        EXPECT_EQ(none ? "before" : second ? "second" : "", location.getText());
        EXPECT_EQ(none || !second ? LOCATION_KIND_ADDRESS : LOCATION_KIND_POI,
                  location.getKind());

        const Location::Pointer created = Location::create(bytes, &model);
        if (none) {
            EXPECT_FALSE(created);
        } else {
            ASSERT_TRUE(created);
            EXPECT_EQ(second ? LOCATION_KIND_POI : LOCATION_KIND_ADDRESS, created->getKind());
            EXPECT_EQ(second ? "second" : "", created->getText());
        }
    }
}

// A true result does not tell the caller that anything was read: input without data also succeeds
// and leaves the location as it was.
TEST(LocationSerialization, DeserializeWithoutDataKeepsTheLocation) {
    const Bytes headerOnly = {0x08, 0x04, 0x10, 0x00, 0x28, 0x00};
    const Bytes inputs[] = {
        {},
        {0x01, 0x02, 0x03},
        frame(headerOnly, {}),
        {0x5B, 0x26, 0x0E, 0x08},
    };
    for (const Bytes& input : inputs) {
        LocationAddress location;
        location.setText("kept");
        EXPECT_TRUE(location.deserialize(input));
        EXPECT_EQ("kept", location.getText());
    }
}

// Unlike a frame cut short, a complete frame whose header and payload contradict each other makes
// deserialize return false.
TEST(LocationSerialization, DeserializeRefusesMalformedFrames) {
    const Bytes payload = {0x08, 0x01};
    const struct {
        const char* name;
        Bytes header;
        Bytes payload;
    } cases[] = {
        {"no data item declared", {0x08, 0x04, 0x10, 0x00, 0x20, 0x02, 0x28, 0x00}, payload},
        {"data item count absent", {0x08, 0x04, 0x10, 0x00, 0x20, 0x02}, payload},
        {"item longer than the payload",
         {0x08, 0x04, 0x10, 0x00, 0x20, 0x02, 0x28, 0x01, 0x32, 0x04, 0x08, 0x00, 0x20, 0x05},
         payload},
        {"item of another data type",
         {0x08, 0x04, 0x10, 0x00, 0x20, 0x02, 0x28, 0x01, 0x32, 0x06, 0x08, 0x00, 0x10, 0x02, 0x20,
          0x02},
         payload},
        {"payload that is no message",
         {0x08, 0x04, 0x10, 0x00, 0x20, 0x02, 0x28, 0x01, 0x32, 0x04, 0x08, 0x00, 0x20, 0x02},
         {0x08, 0x80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocationAddress location;
        EXPECT_FALSE(location.deserialize(frame(c.header, c.payload)));
    }

    // Cut inside the payload: nothing beyond the bytes is read, and the location does not
    // pretend to hold the frame.
    const Bytes whole = frame(kAddressHeader, kAddressPayload);
    // Starts one byte into the payload, at 31 - 14 + 1 = 18, and ends at 30, one byte short of the
    // frame.
    for (std::size_t cut = whole.size() - kAddressPayload.size() + 1; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        LocationPoi location;
        location.setText("kept");
        const bool read = location.deserialize(Bytes(whole.begin(), whole.begin() + cut));
        // Either result is accepted; a reported success must have left the old text in place.
        if (read) {
            EXPECT_EQ("kept", location.getText());
        }
    }
}

TEST(LocationSerialization, DescriptionWithoutLengthTakesTheWholePayload) {
    // Two bytes shorter than kAddressHeader: the data item's own length is left out while the
    // payload length 0x0E stays, so the item reaches to the end of the payload.
    const Bytes header = {0x08, 0x04, 0x10, 0x00, 0x20, 0x0E, 0x28, 0x01, 0x32, 0x02, 0x08, 0x00};
    LocationPoi location;
    ASSERT_TRUE(location.deserialize(frame(header, kAddressPayload)));
    EXPECT_EQ(LOCATION_KIND_ADDRESS, location.getKind());
    EXPECT_EQ(6, location.getSubtype());
}

// Kind data is a protobuf extension of the base message, not a member of the class. A
// LocationAddress can therefore hold POI data, hand it out and write it again byte for byte.
TEST(LocationSerialization, KindDataOfAnyKindIsReadByEveryKind) {
    PoiInfo poi;
    poi.textA = "cafe";
    poi.valueB = 3;
    LocationPoi source;
    source.setPoiInfo(poi);
    Bytes bytes;
    ASSERT_TRUE(source.serialize(bytes));

    LocationAddress address;
    ASSERT_TRUE(address.deserialize(bytes));
    EXPECT_EQ(LOCATION_KIND_POI, address.getKind());
    const LocationPackage::LocationPoiData& stored =
        address.getBaseData().GetExtension(LocationPackage::LocationPoiData::locationPoiData);
    EXPECT_EQ("cafe", stored.texta());
    EXPECT_EQ(3u, stored.valueb());
    Bytes again;
    ASSERT_TRUE(address.serialize(again));
    EXPECT_EQ(bytes, again);
}

}  // namespace
}  // namespace location
}  // namespace nav
}  // namespace qz
