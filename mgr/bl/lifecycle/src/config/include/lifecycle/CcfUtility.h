#pragma once

// The vehicle's identity for the navigation-cloud client. This platform has no source of a
// vehicle identifier, so the identifier is always empty. One instance per process, created on
// first use and never destroyed; it also keeps the lifecycle controller's configuration
// provider.

#include "common/BLLogContext.h"

#include <string>

namespace bl {
namespace mgr {

class IBLConfigurationProvider;

namespace lcm {

class CcfUtility {
public:
    static CcfUtility& getInstance();

    virtual ~CcfUtility() = default;
    CcfUtility(const CcfUtility&) = delete;
    CcfUtility& operator=(const CcfUtility&) = delete;

    void setConfigurationProvider(IBLConfigurationProvider* provider);
    IBLConfigurationProvider* getConfigurationProvider() const { return m_pConfigurationProvider; }

    std::string getVehicleIdentifier() const;

private:
    CcfUtility();

    common::BLLogContext m_log;
    IBLConfigurationProvider* m_pConfigurationProvider = nullptr;
};

}  // namespace lcm
}  // namespace mgr
}  // namespace bl
