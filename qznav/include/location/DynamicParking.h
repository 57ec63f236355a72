#pragma once

// A dynamic parking area, its record kept in the parking extension of the base data. The record's
// road segments are not stored.

#include "location/Location.h"
#include "location/LocationInfos.h"

namespace qz {
namespace nav {
namespace location {

class DynamicParking : public Location {
public:
    // Empty, of kind LOCATION_KIND_DYNAMIC_PARKING.
    DynamicParking();
    // Whatever the message holds, also when it names another kind.
    explicit DynamicParking(const LocationPackage::LocationBaseData& data);

    // Kind, subtype 6, empty text and the position, with the record.
    DynamicParking(const ParkingInfo& info, const geo::GeoPos& position);

    void setParkingInfo(const ParkingInfo& info);
    // valueB limited to 255.
    ParkingInfo getParkingInfo() const;

    bool serialize(std::vector<uint8_t>& out) const override;
    bool deserialize(const std::vector<uint8_t>& in) override;
};

}  // namespace location
}  // namespace nav
}  // namespace qz
