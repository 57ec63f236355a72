// WrapperBluetoothControl's records and enumerations on the JSON wire, whole: each enumeration by
// exactly its names and numbers, each record by exactly its keys and the kinds of their values,
// and each request's, result's and signal's "args" by exactly its keys, as the interface's JSON
// tables list them (WireTables.h).

#include "idl/jsonws/framework/WrapperBluetoothControl.h"
#include "WireTables.h"

#include <gtest/gtest.h>

namespace {
namespace wrapperbluetoothcontroltables {

namespace mgr = ::qz::iface::mgr::com::quellor::framework;
namespace sdk = ::qz::sdk::com::quellor::framework;

// The requests' arguments, the results and the signals' values, in the interface's order.
const wiretables::Row kMessages[] = {
    WIRE_KEYS_OF(mgr::WrapperBluetoothControl::RequestDialPhoneArg, {{"phoneNumber", Str}}),
    WIRE_KEYS_OF(mgr::WrapperBluetoothControl::RequestPhoneConnectedArg, {}),
    WIRE_KEYS_OF(mgr::WrapperBluetoothControl::RequestPhoneConnectedRes, {}),
    WIRE_KEYS_OF(mgr::WrapperBluetoothControl::RequestDialPhoneRes, {}),
    WIRE_KEYS_OF(mgr::WrapperBluetoothControl::ResponsePhoneConnectedStatus,
            {{"isConnected", Bool}}),
    WIRE_KEYS_OF(mgr::WrapperBluetoothControl::ResponseDialPhoneStatus, {{"status", Bool}}),
};

TEST(WrapperBluetoothControlWireTables, ArgumentsResultsAndSignalsCarryExactlyTheirKeys) {
    wiretables::checkRows(kMessages);
}

}  // namespace wrapperbluetoothcontroltables
}  // namespace
