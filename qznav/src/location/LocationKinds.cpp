/*
 * Implements the five concrete location kinds, which differ in the protobuf extension they keep
 * inside the shared base data. Each setter copies a plain info struct into the extension, creating
 * it on first use, and each getter builds a fresh struct from it, leaving defaults where data is
 * absent. Values are narrowed or range-checked on the way, because the message fields can hold
 * more than the structs accept. Facility kinds need extra care: one that the enumeration does not
 * declare travels in the message's unknown fields. Serialization is the same for all kinds and
 * goes through the frame methods of Location.
 */
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/wire_format_lite.h>

#include <algorithm>

#include "location/DynamicParking.h"
#include "location/ITSFacility.h"
#include "location/LocationAddress.h"
#include "location/LocationPoi.h"
#include "location/LocationRoadPosition.h"

namespace qz {
namespace nav {
namespace location {
namespace {

using google::protobuf::internal::WireFormatLite;

// Used by the parking and facility constructors that take a complete record and a position.
const int32_t SUBTYPE_OF_RECORD_KINDS = LocationPackage::LocationBaseData::LOCATION_SUBTYPE_6;

// Both bounds are inclusive. With 1 and 3, a value of 3 stays 3, while 4 and -1 become 0.
int32_t inRangeOrZero(int32_t value, int32_t low, int32_t high) {
    return value >= low && value <= high ? value : 0;
}

// Clamps instead of wrapping: 300 gives 255, where a plain cast would give 44.
uint8_t limitedTo255(uint32_t value) {
    return static_cast<uint8_t>(std::min<uint32_t>(value, 255));
}

// A facility kind outside the enumeration cannot be set through the generated setter (it
// asserts in debug builds), yet it is stored as given: it is kept as the raw field 4 among
// the facility data's undeclared bytes, which are written where the field would be.
const uint32_t FACILITY_KIND_TAG = WireFormatLite::MakeTag(4, WireFormatLite::WIRETYPE_VARINT);

// The undeclared bytes without stored facility kinds; found tells whether there was one, and
// kind is the last.
std::string withoutStoredKind(const std::string& undeclared, bool& found, int32_t& kind) {
    // kind is left untouched when no stored kind turns up, so callers must look at found first.
    found = false;
    std::string kept;
    {
        // The streams live in an inner scope because they buffer their output. Their destructors
        // flush it and trim the string to its real length, which has to happen before kept is
        // returned.
        google::protobuf::io::StringOutputStream sink(&kept);
        google::protobuf::io::CodedOutputStream out(&sink);
        google::protobuf::io::CodedInputStream in(
            reinterpret_cast<const uint8_t*>(undeclared.data()),
            static_cast<int>(undeclared.size()));
        // ReadTag() gives 0 at the end of the input and also for an unreadable tag, so either ends
        // the loop.
        for (uint32_t tag = in.ReadTag(); tag != 0; tag = in.ReadTag()) {
            if (tag == FACILITY_KIND_TAG) {
                uint64_t value = 0;
                if (!in.ReadVarint64(&value)) break;
                found = true;
                // A negative kind is stored as a sign-extended 64-bit varint, and keeping the low
                // 32 bits restores it. A later occurrence overwrites an earlier one, as protobuf
                // does for singular fields.
                kind = static_cast<int32_t>(value);
            } else if (!WireFormatLite::SkipField(&in, tag, &out)) {
                break;
            }
        }
    }
    return kept;
}

// Keeps the kind in exactly one place, either the declared field or a raw entry among the unknown
// fields. Any earlier raw entry is stripped first, so repeated calls do not pile up entries, and
// the other undeclared bytes are preserved.
void setStoredKind(LocationPackage::ITSFacility::FacilityData& data, int32_t kind) {
    bool found = false;
    int32_t previous = 0;
    std::string undeclared = withoutStoredKind(data.unknown_fields(), found, previous);
    if (LocationPackage::ITSFacility::FacilityKind_IsValid(kind)) {
        data.set_kinda(static_cast<LocationPackage::ITSFacility::FacilityKind>(kind));
    } else {
        // The declared field must go, because storedKind() prefers it and would otherwise return
        // the old kind.
        data.clear_kinda();
        // The sink appends to the bytes already kept. It and the coded stream end with this block,
        // so the string is complete before it is assigned to the message below.
        google::protobuf::io::StringOutputStream sink(&undeclared);
        google::protobuf::io::CodedOutputStream out(&sink);
        out.WriteTag(FACILITY_KIND_TAG);
        // Widening to int64 first sign-extends the value, which is how protobuf writes negative
        // enumeration values: -1 takes ten bytes, nine FF and a 01.
        out.WriteVarint64(static_cast<uint64_t>(static_cast<int64_t>(kind)));
    }
    *data.mutable_unknown_fields() = undeclared;
}

// Handles kinds set here and kinds read from bytes alike, since the parser also moves undeclared
// enumeration values to the unknown fields. Without a kind in either place the result is 0.
int32_t storedKind(const LocationPackage::ITSFacility::FacilityData& data) {
    if (data.has_kinda()) return data.kinda();
    bool found = false;
    int32_t kind = 0;
    withoutStoredKind(data.unknown_fields(), found, kind);
    return found ? kind : 0;
}

}  // namespace

// ---- LocationAddress

LocationAddress::LocationAddress() : Location(0, LOCATION_KIND_ADDRESS) {}

LocationAddress::LocationAddress(const LocationPackage::LocationBaseData& data) : Location(data) {}

// The class adds nothing to the frame, as its extension is already part of the base data.
bool LocationAddress::serialize(std::vector<uint8_t>& out) const { return serializeFrame(out); }

// The type found in the bytes is not compared with this class. Location::create() is the place
// where the stored type selects the class.
bool LocationAddress::deserialize(const std::vector<uint8_t>& in) { return deserializeFrame(in); }

// Asking for the mutable sub-message makes it present, so getNdsAddress() finds it even if each
// value is 0 and the lists are empty. Scalars are overwritten, while list entries are added after
// those already stored.
void LocationAddress::setNdsAddress(const NdsAddressInfo& info) {
    LocationPackage::NdsAddressData* nds =
        getBaseData()
            .MutableExtension(LocationPackage::LocationAddressData::locationAddressData)
            ->mutable_ndsaddressdata();
    nds->set_valuea(info.valueA);
    nds->set_valueb(info.valueB);
    for (const int32_t id : info.containInIds) nds->add_containinids()->set_id(id);
    for (const int32_t id : info.extTileIds) nds->add_exttileids()->set_id(id);
    for (const RoadSegmentInfo& segment : info.roadSegments) {
        LocationPackage::RoadSegment* stored = nds->add_roadsegments();
        stored->set_id(segment.id);
        // Types outside 1 to 3 are stored as 0. The field is still set, so the segment is kept
        // when read back.
        stored->set_type(static_cast<LocationPackage::RoadSegment::SegmentType>(
            inRangeOrZero(segment.type, 1, 3)));
    }
}

// Fills a sub-message separate from the NDS one, so either can be set without touching the other.
// Entries are appended in the order given.
void LocationAddress::setCommonAddress(const CommonAddressInfo& info) {
    LocationPackage::CommonAddressData* common =
        getBaseData()
            .MutableExtension(LocationPackage::LocationAddressData::locationAddressData)
            ->mutable_commonaddressdata();
    common->set_valuea(info.valueA);
    for (const AddressEntryInfo& entry : info.entries) {
        LocationPackage::AddressEntry* stored = common->add_entries();
        stored->set_valuea(entry.valueA);
        stored->set_texta(entry.textA);
        stored->set_textb(entry.textB);
        stored->set_valueb(entry.valueB);
        stored->set_valuec(entry.valueC);
        stored->set_valued(entry.valueD);
        stored->set_valuee(entry.valueE);
        stored->set_valuef(entry.valueF);
    }
}

void LocationAddress::setAddress(const NdsAddressInfo& nds, const CommonAddressInfo& common) {
    setNdsAddress(nds);
    setCommonAddress(common);
}

NdsAddressInfo LocationAddress::getNdsAddress() const {
    NdsAddressInfo info;
    // GetExtension() does not create anything: for an absent extension it returns the default
    // instance, whose has_ndsaddressdata() is false.
    const LocationPackage::LocationAddressData& address =
        getBaseData().GetExtension(LocationPackage::LocationAddressData::locationAddressData);
    if (!address.has_ndsaddressdata()) return info;
    const LocationPackage::NdsAddressData& nds = address.ndsaddressdata();
    // The cast keeps the low 8 bits, so a stored 300 reads as 44.
    if (nds.has_valuea()) info.valueA = static_cast<uint8_t>(nds.valuea());
    if (nds.has_valueb()) info.valueB = nds.valueb();
    for (const LocationPackage::ContainInId& id : nds.containinids()) {
        if (id.has_id()) info.containInIds.push_back(id.id());
    }
    for (const LocationPackage::ExtTileId& id : nds.exttileids()) {
        if (id.has_id()) info.extTileIds.push_back(id.id());
    }
    for (const LocationPackage::RoadSegment& segment : nds.roadsegments()) {
        // A segment without a type is dropped, whereas one without an id is kept with id 0. A type
        // that is present but outside 1 to 3 reads as 0.
        if (!segment.has_type()) continue;
        info.roadSegments.push_back(RoadSegmentInfo{segment.has_id() ? segment.id() : 0,
                                                    inRangeOrZero(segment.type(), 1, 3)});
    }
    return info;
}

CommonAddressInfo LocationAddress::getCommonAddress() const {
    CommonAddressInfo info;
    const LocationPackage::LocationAddressData& address =
        getBaseData().GetExtension(LocationPackage::LocationAddressData::locationAddressData);
    if (!address.has_commonaddressdata()) return info;
    const LocationPackage::CommonAddressData& common = address.commonaddressdata();
    if (common.has_valuea()) info.valueA = static_cast<uint16_t>(common.valuea());
    for (const LocationPackage::AddressEntry& stored : common.entries()) {
        // Absent fields read as 0 and empty, which is what the accessors give.
        AddressEntryInfo entry;
        entry.valueA = stored.valuea();
        entry.textA = stored.texta();
        entry.textB = stored.textb();
        // Both casts keep only the low bits: 65537 becomes 1 for valueB, and 256 becomes 0 for
        // valueC.
        entry.valueB = static_cast<uint16_t>(stored.valueb());
        entry.valueC = static_cast<uint8_t>(stored.valuec());
        entry.valueD = stored.valued();
        entry.valueE = stored.valuee();
        entry.valueF = stored.valuef();
        info.entries.push_back(entry);
    }
    return info;
}

// ---- LocationPoi

LocationPoi::LocationPoi() : Location(0, LOCATION_KIND_POI) {}

LocationPoi::LocationPoi(const LocationPackage::LocationBaseData& data) : Location(data) {}

bool LocationPoi::serialize(std::vector<uint8_t>& out) const { return serializeFrame(out); }

bool LocationPoi::deserialize(const std::vector<uint8_t>& in) { return deserializeFrame(in); }

// Writes each scalar and text even when zero or empty, so that all of them are present afterwards
// and getPoiInfo() does not fall back to its defaults.
void LocationPoi::setPoiInfo(const PoiInfo& info) {
    LocationPackage::LocationPoiData* poi =
        getBaseData().MutableExtension(LocationPackage::LocationPoiData::locationPoiData);
    poi->set_valuea(info.valueA);
    // kindA accepts 1 to 6 and kindB below 1 to 3. Anything else is stored as 0, so a kindA of 7
    // becomes 0.
    poi->set_kinda(
        static_cast<LocationPackage::LocationPoiData::PoiKindA>(inRangeOrZero(info.kindA, 1, 6)));
    poi->set_valueb(info.valueB);
    poi->set_valuec(info.valueC);
    poi->set_valued(info.valueD);
    poi->set_texta(info.textA);
    poi->set_valuee(info.valueE);
    poi->set_textb(info.textB);
    poi->set_valuef(info.valueF);
    poi->set_kindb(
        static_cast<LocationPackage::LocationPoiData::PoiKindB>(inRangeOrZero(info.kindB, 1, 3)));
    // Attributes are added behind those the message already holds, and their order is kept.
    for (const PoiAttributeInfo& attribute : info.attributes) {
        LocationPackage::PoiAttribute* stored = poi->add_attributes();
        stored->set_key(attribute.key);
        stored->set_value(attribute.value);
    }
    poi->set_valueg(info.valueG);
    poi->set_valueh(info.valueH);
    poi->set_textc(info.textC);
    poi->set_textd(info.textD);
    poi->set_texte(info.textE);
}

PoiInfo LocationPoi::getPoiInfo() const {
    PoiInfo info;
    // An absent valueB reads as 255, not 0, so a POI without the field differs from one that
    // stores 0.
    info.valueB = 255;
    const LocationPackage::LocationPoiData& poi =
        getBaseData().GetExtension(LocationPackage::LocationPoiData::locationPoiData);
    if (poi.has_valuea()) info.valueA = static_cast<uint16_t>(poi.valuea());
    if (poi.has_kinda()) info.kindA = inRangeOrZero(poi.kinda(), 1, 6);
    if (poi.has_valueb()) info.valueB = static_cast<uint8_t>(poi.valueb());
    if (poi.has_valuec()) info.valueC = poi.valuec();
    if (poi.has_valued()) info.valueD = static_cast<uint16_t>(poi.valued());
    if (poi.has_texta()) info.textA = poi.texta();
    if (poi.has_valuee()) info.valueE = poi.valuee();
    if (poi.has_valueg()) info.valueG = poi.valueg();
    if (poi.has_valueh()) info.valueH = poi.valueh();
    if (poi.has_textc()) info.textC = poi.textc();
    if (poi.has_textd()) info.textD = poi.textd();
    if (poi.has_texte()) info.textE = poi.texte();
    if (poi.has_textb()) info.textB = poi.textb();
    if (poi.has_valuef()) info.valueF = poi.valuef();
    if (poi.has_kindb()) info.kindB = inRangeOrZero(poi.kindb(), 1, 3);
    for (const LocationPackage::PoiAttribute& attribute : poi.attributes()) {
        // An attribute needs both halves. One with only a key or only a value is left out, so the
        // result can be shorter than the stored list.
        if (attribute.has_key() && attribute.has_value()) {
            info.attributes.push_back(PoiAttributeInfo{attribute.key(), attribute.value()});
        }
    }
    return info;
}

// ---- DynamicParking

DynamicParking::DynamicParking() : Location(0, LOCATION_KIND_DYNAMIC_PARKING) {}

DynamicParking::DynamicParking(const LocationPackage::LocationBaseData& data) : Location(data) {}

// The record goes into the extension and the rest into the base fields. The empty text is still
// written, with a text size of 1.
DynamicParking::DynamicParking(const ParkingInfo& info, const geo::GeoPos& position)
    : Location(0, LOCATION_KIND_DYNAMIC_PARKING) {
    setParkingInfo(info);
    setBaseValues(LOCATION_KIND_DYNAMIC_PARKING, SUBTYPE_OF_RECORD_KINDS, std::string(), position);
}

bool DynamicParking::serialize(std::vector<uint8_t>& out) const { return serializeFrame(out); }

bool DynamicParking::deserialize(const std::vector<uint8_t>& in) { return deserializeFrame(in); }

// Copies the id, the two values and the flag. The segments of info are not part of the stored
// record, so getParkingInfo() returns none.
void DynamicParking::setParkingInfo(const ParkingInfo& info) {
    LocationPackage::DynamicParking::ParkingData* parking =
        getBaseData()
            .MutableExtension(LocationPackage::DynamicParking::dynamicParking)
            ->mutable_parkingdata();
    parking->set_dynparkingid(info.dynParkingId);
    parking->set_valuea(info.valueA);
    parking->set_valueb(info.valueB);
    parking->set_flaga(info.flagA);
}

ParkingInfo DynamicParking::getParkingInfo() const {
    ParkingInfo info;
    const LocationPackage::DynamicParking& stored =
        getBaseData().GetExtension(LocationPackage::DynamicParking::dynamicParking);
    // Without a parking record the caller gets a default ParkingInfo. The accessors below need no
    // presence checks, since an absent field yields its protobuf default.
    if (!stored.has_parkingdata()) return info;
    const LocationPackage::DynamicParking::ParkingData& parking = stored.parkingdata();
    info.dynParkingId = parking.dynparkingid();
    info.valueA = parking.valuea();
    info.valueB = limitedTo255(parking.valueb());
    info.flagA = parking.flaga();
    return info;
}

// ---- ITSFacility

ITSFacility::ITSFacility() : Location(0, LOCATION_KIND_ITS_FACILITY) {}

ITSFacility::ITSFacility(const LocationPackage::LocationBaseData& data) : Location(data) {}

// Works like the DynamicParking constructor, with the facility record in its own extension.
ITSFacility::ITSFacility(const FacilityInfo& info, const geo::GeoPos& position)
    : Location(0, LOCATION_KIND_ITS_FACILITY) {
    setFacilityInfo(info);
    setBaseValues(LOCATION_KIND_ITS_FACILITY, SUBTYPE_OF_RECORD_KINDS, std::string(), position);
}

bool ITSFacility::serialize(std::vector<uint8_t>& out) const { return serializeFrame(out); }

bool ITSFacility::deserialize(const std::vector<uint8_t>& in) { return deserializeFrame(in); }

void ITSFacility::setFacilityInfo(const FacilityInfo& info) {
    LocationPackage::ITSFacility::FacilityData* facility =
        getBaseData()
            .MutableExtension(LocationPackage::ITSFacility::itsFacility)
            ->mutable_facilitydata();
    facility->set_itsfacilityid(info.itsFacilityId);
    facility->set_valuea(info.valueA);
    facility->set_valueb(info.valueB);
    // Goes through the helper because info.kindA may be a number that the generated setter does
    // not accept.
    setStoredKind(*facility, info.kindA);
}

FacilityInfo ITSFacility::getFacilityInfo() const {
    FacilityInfo info;
    const LocationPackage::ITSFacility& stored =
        getBaseData().GetExtension(LocationPackage::ITSFacility::itsFacility);
    if (!stored.has_facilitydata()) return info;
    const LocationPackage::ITSFacility::FacilityData& facility = stored.facilitydata();
    const int32_t kind = storedKind(facility);
    // A kind outside 0 to 3 discards the whole record, not just the kind: with kind 7 the id and
    // values stay at their defaults too. The check therefore comes before the first field is
    // copied. An absent kind counts as 0 and passes.
    if (kind < 0 || kind > 3) return info;
    info.itsFacilityId = facility.itsfacilityid();
    info.valueA = facility.valuea();
    info.valueB = limitedTo255(facility.valueb());
    info.kindA = kind;
    return info;
}

// ---- LocationRoadPosition

LocationRoadPosition::LocationRoadPosition() : Location(0, LOCATION_KIND_ROAD_POSITION) {
    // Called for its side effect: the non-const overload creates the extension, so even a location
    // with no road data set is serialized with an empty one.
    roadPosition();
}

LocationRoadPosition::LocationRoadPosition(const LocationPackage::LocationBaseData& data)
    : Location(data) {
    // Adds the extension if data came without it and leaves an existing one as it is.
    roadPosition();
}

bool LocationRoadPosition::serialize(std::vector<uint8_t>& out) const {
    return serializeFrame(out);
}

bool LocationRoadPosition::deserialize(const std::vector<uint8_t>& in) {
    return deserializeFrame(in);
}

// Creates the extension when absent. The const overload below leaves the message unchanged and
// returns the default instance in that case.
LocationPackage::LocationRoadPosition& LocationRoadPosition::roadPosition() {
    return *getBaseData().MutableExtension(
        LocationPackage::LocationRoadPosition::locationRoadPosition);
}

const LocationPackage::LocationRoadPosition& LocationRoadPosition::roadPosition() const {
    return getBaseData().GetExtension(LocationPackage::LocationRoadPosition::locationRoadPosition);
}

}  // namespace location
}  // namespace nav
}  // namespace qz
