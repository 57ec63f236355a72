#pragma once

// A point-of-interest location, its record kept in the POI extension of the base data.

#include "location/Location.h"
#include "location/LocationInfos.h"

namespace qz {
namespace nav {
namespace location {

class LocationPoi : public Location {
public:
    // Empty, of kind LOCATION_KIND_POI.
    LocationPoi();
    // Whatever the message holds, also when it names another kind.
    explicit LocationPoi(const LocationPackage::LocationBaseData& data);

    // Kinds outside their ranges are stored as 0; attributes are appended.
    void setPoiInfo(const PoiInfo& info);
    // valueB is 255 when none is stored; attributes without key or value are left out.
    PoiInfo getPoiInfo() const;

    bool serialize(std::vector<uint8_t>& out) const override;
    bool deserialize(const std::vector<uint8_t>& in) override;
};

}  // namespace location
}  // namespace nav
}  // namespace qz
