// WrapperVicsFM's records and enumerations on the JSON wire, whole: each enumeration by
// exactly its names and numbers, each record by exactly its keys and the kinds of their values,
// and each request's, result's and signal's "args" by exactly its keys, as the interface's JSON
// tables list them (WireTables.h).

#include "idl/jsonws/framework/WrapperVicsFM.h"
#include "WireTables.h"

#include <gtest/gtest.h>

namespace {
namespace wrappervicsfmtables {

namespace mgr = ::qz::iface::mgr::com::quellor::framework;
namespace sdk = ::qz::sdk::com::quellor::framework;

const wiretables::Row kRecords[] = {
    WIRE_KEYS(WrapperVicsFMTypes::VicsDarcData,
            {{"u8RegisterStatus", UInt}, {"u8RegisterBlockNumber", UInt}, {"aU8VicsData", Arr}}),
};

// The requests' arguments, the results and the signals' values, in the interface's order.
const wiretables::Row kMessages[] = {
    WIRE_KEYS_OF(mgr::WrapperVicsFM::NaviUpdateVicsStationListArg, {{"aU32VicsStationList", Arr}}),
    WIRE_KEYS_OF(mgr::WrapperVicsFM::NaviRequestNewVicsStationArg, {}),
    WIRE_KEYS_OF(mgr::WrapperVicsFM::NaviUpdateVicsStationListRes, {}),
    WIRE_KEYS_OF(mgr::WrapperVicsFM::NaviRequestNewVicsStationRes, {}),
    WIRE_KEYS_OF(mgr::WrapperVicsFM::NaviUpdateVicsStationListResultStatus, {{"bResult", Bool}}),
    WIRE_KEYS_OF(mgr::WrapperVicsFM::NaviRequestNewVicsStationResultStatus, {{"bResult", Bool}}),
    WIRE_KEYS_OF(mgr::WrapperVicsFM::NaviSignalVicsDarcDataStatus,
            {{"u32Frequency", UInt}, {"aVicsDarcDataList", Arr}}),
    WIRE_KEYS_OF(mgr::WrapperVicsFM::NaviSignalVicsTunerServerStatus, {{"u8TunerStatus", UInt}}),
};

TEST(WrapperVicsFMWireTables, RecordsTravelByExactlyTheirKeys) {
    wiretables::checkRows(kRecords);
}

TEST(WrapperVicsFMWireTables, ArgumentsResultsAndSignalsCarryExactlyTheirKeys) {
    wiretables::checkRows(kMessages);
}

}  // namespace wrappervicsfmtables
}  // namespace
