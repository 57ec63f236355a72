#pragma once

// The stand-in host's HALL properties. The device media information reads inserted at the
// mount path that QZ_HOST_MEDIA names (read when the service is made), or else removed with an
// empty mount path; every other property reads 0, and no change is ever reported.

#include "HostService.h"

#include "idl/sdk/navigation/ExtHallProperties.h"

#include <string>

namespace qzhost {

class ExtHallPropertiesStandIn
    : public HostService<qz::sdk::com::quellor::navigation::ExtHallProperties> {
public:
    ExtHallPropertiesStandIn();
    ~ExtHallPropertiesStandIn() override;

    void Get(const std::string& serviceName, const std::string& propertyName,
             void* callerToken) override;
    void subscribePropertiesChanged() override {}
    void unsubscribePropertiesChanged() override {}

private:
    const std::string m_MediaPath;
};

}  // namespace qzhost
