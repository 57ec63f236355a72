/*
 * Keeps a location's type, subtype, text and position in one LocationBaseData message and converts
 * them to and from the public types. Setters write the message at once, and getters read it back
 * with a fallback for absent or out-of-range fields. The derived kinds store their own data as
 * extensions of the same message, so serializing m_baseData covers both.
 */
#include "location/Location.h"

namespace qz {
namespace nav {
namespace location {
namespace {

using LocationPackage::LocationBaseData;

const char* const CREATED_FROM_DATA = "creation";
const char* const CREATED_FOR_KIND = "serialization";

// The three POI kinds share one stored type, so LOCATION_KIND_POI_4 comes back from getKind() as
// LOCATION_KIND_POI.
LocationBaseData::LocationType storedType(LocationKind kind) {
    switch (kind) {
        case LOCATION_KIND_ADDRESS:
            return LocationBaseData::LOCATION_TYPE_ADDRESS;
        case LOCATION_KIND_POI:
        case LOCATION_KIND_POI_4:
        case LOCATION_KIND_POI_5:
            return LocationBaseData::LOCATION_TYPE_POI;
        case LOCATION_KIND_DYNAMIC_PARKING:
            return LocationBaseData::LOCATION_TYPE_DYNAMIC_PARKING;
        case LOCATION_KIND_ROAD_POSITION:
            return LocationBaseData::LOCATION_TYPE_ROAD_POSITION;
        case LOCATION_KIND_ITS_FACILITY:
            return LocationBaseData::LOCATION_TYPE_ITS_FACILITY;
        default:
            return LocationBaseData::LOCATION_TYPE_NONE;
    }
}

}  // namespace

Location::Location(const LocationBaseData& data) : m_baseData(data) {
    m_interface.name = CREATED_FROM_DATA;
}

// serializeFrame() later hands this version to the encoder as the frame's id.
Location::Location(uint32_t version, LocationKind kind) {
    m_interface.name = CREATED_FOR_KIND;
    m_interface.version = version;
    setKind(kind);
}

Location::~Location() = default;

void Location::setBaseData(const LocationBaseData& data) {
    // Merging a message into itself is a fatal error of the protobuf runtime.
    if (&data == &m_baseData) return;
    // MergeFrom() alone would keep old fields that data lacks and append to repeated ones.
    m_baseData.Clear();
    m_baseData.MergeFrom(data);
}

LocationKind Location::getKind() const {
    if (!m_baseData.has_type()) return LOCATION_KIND_NONE;
    switch (m_baseData.type()) {
        case LocationBaseData::LOCATION_TYPE_ADDRESS:
            return LOCATION_KIND_ADDRESS;
        case LocationBaseData::LOCATION_TYPE_POI:
            return LOCATION_KIND_POI;
        case LocationBaseData::LOCATION_TYPE_DYNAMIC_PARKING:
            return LOCATION_KIND_DYNAMIC_PARKING;
        case LocationBaseData::LOCATION_TYPE_ROAD_POSITION:
            return LOCATION_KIND_ROAD_POSITION;
        case LocationBaseData::LOCATION_TYPE_ITS_FACILITY:
            return LOCATION_KIND_ITS_FACILITY;
        default:
            return LOCATION_KIND_NONE;
    }
}

void Location::setKind(LocationKind kind) { m_baseData.set_type(storedType(kind)); }

// 0 means absent or outside 1 to 8.
int32_t Location::getSubtype() const {
    if (!m_baseData.has_subtype()) return 0;
    const int32_t subtype = m_baseData.subtype();
    return subtype >= 1 && subtype <= 8 ? subtype : 0;
}

void Location::setSubtype(int32_t subtype) {
    m_baseData.set_subtype(subtype >= 1 && subtype <= 8
                               ? static_cast<LocationBaseData::LocationSubtype>(subtype)
                               : LocationBaseData::LOCATION_SUBTYPE_NONE);
}

std::string Location::getText() const {
    return m_baseData.has_text() ? m_baseData.text() : std::string();
}

void Location::setText(const std::string& text) {
    m_baseData.set_text(text);
    // The stored size is one more than the byte count: "abc" gives 4 and an empty text gives 1.
    m_baseData.set_textsize(static_cast<uint32_t>(text.size() + 1));
}

geo::GeoPos Location::getPosition() const {
    // The special latitude lets callers tell a missing position from a stored 0, 0. A stored
    // position lacking one coordinate reads that one as 0.
    if (!m_baseData.has_position()) return geo::GeoPos::fromUnits(0, NO_POSITION_LATITUDE);
    const LocationPackage::Position& position = m_baseData.position();
    return geo::GeoPos::fromUnits(position.has_longitude() ? position.longitude() : 0,
                                  position.has_latitude() ? position.latitude() : 0);
}

void Location::setPosition(const geo::GeoPos& position) {
    LocationPackage::Position* stored = m_baseData.mutable_position();
    stored->set_longitude(position.longitude);
    stored->set_latitude(position.latitude);
}

// Each setter writes its field even for zero or empty values, so type, subtype, text, text size
// and position are all present afterwards.
void Location::setBaseValues(LocationKind kind, int32_t subtype, const std::string& text,
                             const geo::GeoPos& position) {
    setKind(kind);
    setSubtype(subtype);
    setText(text);
    setPosition(position);
}

}  // namespace location
}  // namespace nav
}  // namespace qz
