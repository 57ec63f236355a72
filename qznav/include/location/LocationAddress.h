#pragma once

// An address location: its NDS part and its common part, each kept in the address extension of the
// base data.

#include "location/Location.h"
#include "location/LocationInfos.h"

namespace qz {
namespace nav {
namespace location {

class LocationAddress : public Location {
public:
    // Empty, of kind LOCATION_KIND_ADDRESS.
    LocationAddress();
    // Whatever the message holds, also when it names another kind.
    explicit LocationAddress(const LocationPackage::LocationBaseData& data);

    // Setters append list elements to those already stored and overwrite the rest.
    void setNdsAddress(const NdsAddressInfo& info);
    void setCommonAddress(const CommonAddressInfo& info);
    void setAddress(const NdsAddressInfo& nds, const CommonAddressInfo& common);
    // Road segments stored without a type are left out.
    NdsAddressInfo getNdsAddress() const;
    CommonAddressInfo getCommonAddress() const;

    bool serialize(std::vector<uint8_t>& out) const override;
    bool deserialize(const std::vector<uint8_t>& in) override;
};

}  // namespace location
}  // namespace nav
}  // namespace qz
