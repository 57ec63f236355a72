#pragma once

// The route settings between the Routing interface's records and the stored holder, and the
// check that keeps values outside their enumerations out of the controller: stored bytes are
// outside input (an older or damaged record, another writer), and an in-process caller can put
// any number into an enumeration. A value that fails the check goes back to its built-in value;
// an avoid area whose centre is not a coordinate on the globe is dropped.

#include "common/BLLogContext.h"
#include "idl/mgr/navigation/RoutingTypes.h"
#include "proto/LocalRouteSettings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace route {

namespace RouteSettings = ::qz::iface::mgr::com::quellor::navigation::RouteSettings;
namespace ConfigurationInfos = ::qz::iface::mgr::com::quellor::navigation::ConfigurationInfos;

RouteSettings::RouteOptionsSettings toInterface(const LocalRouteSettings::RouteOptionsSettings& options);
LocalRouteSettings::RouteOptionsSettings fromInterface(const RouteSettings::RouteOptionsSettings& options);
RouteSettings::VehicleProfileSettings toInterface(
    const LocalRouteSettings::VehicleProfileSettings& profiles);
LocalRouteSettings::VehicleProfileSettings fromInterface(
    const RouteSettings::VehicleProfileSettings& profiles);
ConfigurationInfos::AvoidAreaInfo toInterface(const LocalRouteSettings::AvoidAreaInfo& area);
LocalRouteSettings::AvoidAreaInfo fromInterface(const ConfigurationInfos::AvoidAreaInfo& area);

bool isValidRouteCriterion(std::int32_t criterion);
bool isValidAvoidArea(const LocalRouteSettings::AvoidAreaInfo& area);

// Each puts what fails the check back to the built-in value and returns the names of the
// fields it changed ("vehicleProfileList[1].optionTrailer", "avoidAreaInfos[0]" for a dropped
// area), empty when everything held.
std::vector<std::string> checkRouteOptions(LocalRouteSettings::RouteOptionsSettings& options);
std::vector<std::string> checkVehicleProfiles(LocalRouteSettings::VehicleProfileSettings& profiles);
std::vector<std::string> checkRouteSettings(LocalRouteSettings& settings);

// The holder as the persistence client sees it: a read record is checked before anything
// uses it, and what was replaced is logged.
class CheckedRouteSettings : public proto::ISettings<proto::settings::route::RouteControllerSettings> {
public:
    CheckedRouteSettings(LocalRouteSettings& held, common::BLLogContext& log)
        : m_held(held), m_log(log) {}

    bool toProto(Message& message) override { return m_held.toProto(message); }
    bool fromProto(const Message& message) override;
    // The held settings' own reading of the stored bytes (its lists an entry at a time), checked.
    bool fromBytes(const void* data, std::size_t size, std::string& leftOut) override;
    void resetToDefaults() override { m_held.resetToDefaults(); }
    const char* getSettingsName() const override { return m_held.getSettingsName(); }

private:
    LocalRouteSettings& m_held;
    common::BLLogContext& m_log;
};

}  // namespace route
}  // namespace mgr
}  // namespace bl
