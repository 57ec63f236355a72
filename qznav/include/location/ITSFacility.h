#pragma once

// An ITS facility, its record kept in the facility extension of the base data. The record's road
// segments are not stored.

#include "location/Location.h"
#include "location/LocationInfos.h"

namespace qz {
namespace nav {
namespace location {

class ITSFacility : public Location {
public:
    // Empty, of kind LOCATION_KIND_ITS_FACILITY.
    ITSFacility();
    // Whatever the message holds, also when it names another kind.
    explicit ITSFacility(const LocationPackage::LocationBaseData& data);

    // Kind, subtype 6, empty text and the position, with the record.
    ITSFacility(const FacilityInfo& info, const geo::GeoPos& position);

    // The kind is stored as given, also outside 0..3.
    void setFacilityInfo(const FacilityInfo& info);
    // The default record when the stored kind lies outside 0..3; valueB limited to 255.
    FacilityInfo getFacilityInfo() const;

    bool serialize(std::vector<uint8_t>& out) const override;
    bool deserialize(const std::vector<uint8_t>& in) override;
};

}  // namespace location
}  // namespace nav
}  // namespace qz
