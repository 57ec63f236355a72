// Adas's records and enumerations on the JSON wire, whole: each enumeration by
// exactly its names and numbers, each record by exactly its keys and the kinds of their values,
// and each request's, result's and signal's "args" by exactly its keys, as the interface's JSON
// tables list them (WireTables.h).

#include "idl/jsonws/framework/Adas.h"
#include "WireTables.h"

#include <gtest/gtest.h>

namespace {
namespace adastables {

namespace mgr = ::qz::iface::mgr::com::quellor::framework;
namespace sdk = ::qz::sdk::com::quellor::framework;

const wiretables::Row kEnumerations[] = {
    WIRE_NAMES(AdasTypes::SettingOnOffState, {{"OFF", 0}, {"ON", 1}}),
    WIRE_NAMES(AdasTypes::FatigueState, {{"FATIGUED", 0}, {"HIGHLY_FATIGUED", 1}}),
    WIRE_NAMES(AdasTypes::TrafficJamPilotState, {{"OPERATING", 0}, {"DEACTIVATING", 1}}),
};

// The requests' arguments, the results and the signals' values, in the interface's order.
const wiretables::Row kMessages[] = {
    WIRE_KEYS_OF(mgr::Adas::GetDcmFatigueAlertArg, {}),
    WIRE_KEYS_OF(mgr::Adas::GetDcmNearbyRestAreasArg, {}),
    WIRE_KEYS_OF(mgr::Adas::GetDcmFatigueAlertRes, {{"settingOnOffState", Name}}),
    WIRE_KEYS_OF(mgr::Adas::GetDcmNearbyRestAreasRes, {{"settingOnOffState", Name}}),
    WIRE_KEYS_OF(mgr::Adas::DcmFatigueStateStatus, {{"fatigueState", Name}}),
    WIRE_KEYS_OF(mgr::Adas::TrafficJamPilotStatus, {{"trafficJamPilotState", Name}}),
};

TEST(AdasWireTables, EnumerationsTravelByExactlyTheirNames) {
    wiretables::checkRows(kEnumerations);
}

TEST(AdasWireTables, ArgumentsResultsAndSignalsCarryExactlyTheirKeys) {
    wiretables::checkRows(kMessages);
}

}  // namespace adastables
}  // namespace
