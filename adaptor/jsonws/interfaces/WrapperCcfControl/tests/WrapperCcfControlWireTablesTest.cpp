// WrapperCcfControl's records and enumerations on the JSON wire, whole: each enumeration by
// exactly its names and numbers, each record by exactly its keys and the kinds of their values,
// and each request's, result's and signal's "args" by exactly its keys, as the interface's JSON
// tables list them (WireTables.h).

#include "idl/jsonws/framework/WrapperCcfControl.h"
#include "WireTables.h"

#include <gtest/gtest.h>

namespace {
namespace wrapperccfcontroltables {

namespace mgr = ::qz::iface::mgr::com::quellor::framework;
namespace sdk = ::qz::sdk::com::quellor::framework;
namespace nav {
namespace mgr = ::qz::iface::mgr::com::quellor::navigation;
namespace sdk = ::qz::sdk::com::quellor::navigation;
}  // namespace nav

const wiretables::Row kEnumerations[] = {
    WIRE_NAMES_OF(nav::mgr::ConfigurationInfos::VehicleFuelType,
            nav::sdk::ConfigurationInfos::VehicleFuelType,
            {{"NOT_SUPPORTED", 0}, {"PETROL", 1}, {"DIESEL", 2}, {"GAS_HYBRID", 3},
             {"FLEX_FUEL_ETHANOL", 4}, {"ETHANOL_FUEL_CAPABILITY", 5}, {"LPG_FUEL_CAPABILITY", 6},
             {"ELECTRIC_POWERED", 7}, {"FUEL_TYPE_ERROR", 8}}),
    WIRE_NAMES_OF(nav::mgr::ConfigurationInfos::VehicleModeType,
            nav::sdk::ConfigurationInfos::VehicleModeType,
            {{"NOT_SUPPORTED", 0}, {"NORMAL_VEHICLE", 1}, {"MANUAL_TRANSMISSION_STOP_START", 2},
             {"MILD_HYBRID_MHEV", 3}, {"FULL_HYBRID_CIMG", 4}, {"AUTO_TRANSMISSION_STOP_START", 5},
             {"PLUG_IN_HYBRID_PHEV", 6}, {"BATTERY_ELECTRIC_VEHICLE_BEV", 7},
             {"MODE_TYPE_ERROR", 8}}),
};

// The requests' arguments, the results and the signals' values, in the interface's order.
const wiretables::Row kMessages[] = {
    WIRE_KEYS_OF(mgr::WrapperCcfControl::GetCcfFuelTypeArg, {}),
    WIRE_KEYS_OF(mgr::WrapperCcfControl::GetCcfHybridTypeArg, {}),
    WIRE_KEYS_OF(mgr::WrapperCcfControl::GetCcfFuelTypeRes, {{"vehicleFuelType", Name}}),
    WIRE_KEYS_OF(mgr::WrapperCcfControl::GetCcfHybridTypeRes, {{"vehicleModeType", Name}}),
};

TEST(WrapperCcfControlWireTables, EnumerationsTravelByExactlyTheirNames) {
    wiretables::checkRows(kEnumerations);
}

TEST(WrapperCcfControlWireTables, ArgumentsResultsAndSignalsCarryExactlyTheirKeys) {
    wiretables::checkRows(kMessages);
}

}  // namespace wrapperccfcontroltables
}  // namespace
