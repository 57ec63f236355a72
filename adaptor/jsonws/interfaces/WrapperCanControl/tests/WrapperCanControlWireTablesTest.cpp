// WrapperCanControl's records on the JSON wire, whole: each record by exactly its keys and the
// kinds of their values (the two client-side records the status records hold themselves), and
// each signal's "args" by exactly its keys, as the interface's JSON tables list them
// (WireTables.h).

#include "idl/jsonws/framework/WrapperCanControl.h"
#include "WireTables.h"

#include <gtest/gtest.h>

namespace {
namespace wrappercancontroltables {

namespace mgr = ::qz::iface::mgr::com::quellor::framework;
namespace sdk = ::qz::sdk::com::quellor::framework;

const wiretables::Row kRecords[] = {
    WIRE_KEYS_OF(sdk::WrapperCanControlTypes::VehicleSpeedInfo,
            {{"Timestamp", UInt}, {"Speed", Real}, {"Direction", Bool}, {"Valid", Bool}}),
    WIRE_KEYS_OF(sdk::WrapperCanControlTypes::ODORollingCount2101Info,
            {{"Timestamp", UInt}, {"Count", UInt}, {"Direction", Bool}, {"Valid", Bool}}),
};

// The requests' arguments, the results and the signals' values, in the interface's order.
const wiretables::Row kMessages[] = {
    WIRE_KEYS_OF(mgr::WrapperCanControl::VehicleSpeedStatus, {{"vehicleSpeedInfo", Obj}}),
    WIRE_KEYS_OF(mgr::WrapperCanControl::ODORollingCount2101Status,
            {{"odoRollingCount2101Info", Obj}}),
    WIRE_KEYS_OF(mgr::WrapperCanControl::LowFuelLevelStatus, {}),
};

TEST(WrapperCanControlWireTables, RecordsTravelByExactlyTheirKeys) {
    wiretables::checkRows(kRecords);
}

TEST(WrapperCanControlWireTables, ArgumentsResultsAndSignalsCarryExactlyTheirKeys) {
    wiretables::checkRows(kMessages);
}

}  // namespace wrappercancontroltables
}  // namespace
