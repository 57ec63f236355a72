#pragma once

// The BL-wide configuration: the values the HMI sends with Initialize or Restart and changes
// later (units, formats, light mode, display time offset), the engine locale and the vehicle's
// fuel and mode type. Controllers read them through the getters and learn of changes as
// observers of the property ids below; an observer reads the new value in its onUpdate.
//
// The getters return references to values held by the provider, valid as long as it; callers
// read them on the provider's agent.

#include "common/BLObservable.h"
#include "idl/mgr/common/ConfigurationInfos.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace bl {
namespace mgr {

enum TConfigurationPropertyIds : int32_t {
    CONFIGURATION_PROPERTY_LOCALE = 0,
    CONFIGURATION_PROPERTY_LIGHT_MODE = 1,
    CONFIGURATION_PROPERTY_DISPLAY_TIME_OFFSET = 2,
    CONFIGURATION_PROPERTY_DISTANCE_UNIT_SYSTEM = 3,
    CONFIGURATION_PROPERTY_DISTANCE_UNIT = 4,
    CONFIGURATION_PROPERTY_DATE_FORMAT = 5,
    CONFIGURATION_PROPERTY_TIME_FORMAT = 6,
    CONFIGURATION_PROPERTY_CONFIGURATION_INFOS = 7,
    CONFIGURATION_PROPERTY_VEHICLE_FUEL_TYPE = 8,
    CONFIGURATION_PROPERTY_VEHICLE_MODE_TYPE = 9,
    CONFIGURATION_PROPERTY_USER_PROFILE = 10,
};

typedef common::BLObserver<TConfigurationPropertyIds> IBLConfigurationObserver;

namespace configuration {
namespace infos = ::qz::iface::mgr::com::quellor::navigation::ConfigurationInfos;
// (language, country), for example ("eng", "USA").
typedef std::pair<std::string, std::string> Locale;
typedef infos::SystemConfiguration ConfigurationInfos;
typedef std::vector<infos::GenericConfigItem> GenericConfiguration;
}  // namespace configuration

class IBLConfigurationProvider : public common::BLObservable<TConfigurationPropertyIds> {
public:
    ~IBLConfigurationProvider() override = default;

    // Both texts empty until the engine reported its locale.
    virtual const configuration::Locale& getLocale() const = 0;
    virtual const configuration::infos::LightMode& getLightMode() const = 0;
    virtual const int32_t& getDisplayTimeOffset() const = 0;
    virtual const configuration::infos::DistanceUnitSystem& getDistanceUnitSystem() const = 0;
    virtual const configuration::infos::DateFormat& getDateFormat() const = 0;
    virtual const configuration::infos::TimeFormat& getTimeFormat() const = 0;
    virtual const configuration::GenericConfiguration& getGenericConfiguration() const = 0;
    // Values of the Lifecycle enumerations VehicleFuelType and VehicleModeType. A type forced
    // by configuration is stored (and announced) on the first read.
    virtual const int32_t& getVehicleFuelType() = 0;
    virtual const int32_t& getVehicleModeType() = 0;
};

}  // namespace mgr
}  // namespace bl
