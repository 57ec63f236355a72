#pragma once

// The vehicle's energy consumption model for energy-aware (ECONOMIC) routes, chosen from
// built-in speed/consumption curves by the ECO vehicle and engine types of the active vehicle
// profile: 13 curves for combustion engines, 2 for electric ones. One instance for the
// process, built on first use on the main manager's agent and read-only afterwards.

#include "common/BLLogContext.h"
#include "pellium/route/Routing.h"
#include "proto/LocalRouteSettings.h"

#include <cstdint>
#include <vector>

namespace bl {
namespace mgr {
namespace route {

class RouteECOSetting {
public:
    using EcoConsumptionParameter = ::qz::sdk::com::quellor::pellium::route::EcoConsumptionParameter;

    static RouteECOSetting& getInstance();

    // True when the active profile's type pair has a curve; the output's curve is replaced.
    bool getEcoConsumptionParameter(const LocalRouteSettings::VehicleProfileSettings& profiles,
                                    EcoConsumptionParameter& parameter) const;
    // 0 for none.
    std::uint32_t getTableIDOfEV(std::uint32_t vehicleType, std::uint32_t engineType) const;
    std::uint32_t getTableIDOfICE(std::uint32_t vehicleType, std::uint32_t engineType) const;
    static bool isElectricEngine(std::uint32_t engineType) { return engineType > 6; }
    // False while the active profile names no engine type (0, as built in; the types are not
    // stored over a restart): no model is then the normal case, not an error of the HMI's.
    static bool hasEngineType(const LocalRouteSettings::VehicleProfileSettings& profiles);

    // Curves 1 to 13 are the combustion tables, 14 and 15 the electric tables 1 and 2.
    const std::vector<::qz::sdk::com::quellor::pellium::route::SpeedConsumption>& curve(
        std::uint32_t id) const {
        return m_curves[id - 1];
    }

private:
    RouteECOSetting();
    void initialSpeedEnegry();

    std::vector<::qz::sdk::com::quellor::pellium::route::SpeedConsumption> m_curves[15];
    common::BLLogContext m_log;
};

}  // namespace route
}  // namespace mgr
}  // namespace bl
