#pragma once

// A position on the road network. Its data is the road-position extension of the base data, used
// directly through roadPosition(); both constructors make the extension present.

#include "location/Location.h"
#include "location/LocationInfos.h"

namespace qz {
namespace nav {
namespace location {

class LocationRoadPosition : public Location {
public:
    // Empty, of kind LOCATION_KIND_ROAD_POSITION.
    LocationRoadPosition();
    // Whatever the message holds, also when it names another kind.
    explicit LocationRoadPosition(const LocationPackage::LocationBaseData& data);

    // The road-position message inside the base data, present from construction on. Taken
    // afresh on every call, so it stays right after setBaseData.
    LocationPackage::LocationRoadPosition& roadPosition();
    const LocationPackage::LocationRoadPosition& roadPosition() const;

    bool serialize(std::vector<uint8_t>& out) const override;
    bool deserialize(const std::vector<uint8_t>& in) override;
};

}  // namespace location
}  // namespace nav
}  // namespace qz
