// NaviCloud's records on the JSON wire, whole: each record by exactly its keys and the kinds of
// their values, and each request's and result's "args" by exactly its keys, as the interface's
// JSON tables list them (WireTables.h). The interface has no enumerations and no signals.

#include "idl/jsonws/navigation/NaviCloud.h"
#include "WireTables.h"

#include <gtest/gtest.h>

namespace {
namespace navicloudtables {

namespace mgr = ::qz::iface::mgr::com::quellor::navigation;
namespace sdk = ::qz::sdk::com::quellor::navigation;

const wiretables::Row kRecords[] = {
    WIRE_KEYS(DestinationMemoryInfos::DestinationMemoryEntryList, {{"entryList", Arr}}),
    WIRE_KEYS(DestinationMemoryInfos::DestinationMemoryItemList, {{"itemList", Arr}}),
};

// The requests' arguments and the results, in the interface's order.
const wiretables::Row kMessages[] = {
    WIRE_KEYS_OF(mgr::NaviCloud::RequestFuelPricesArg, {}),
    WIRE_KEYS_OF(mgr::NaviCloud::RequestFuelPricesPOIArg, {{"coordinates", Str}}),
    WIRE_KEYS_OF(mgr::NaviCloud::RequestUserprofileFromCloudArg, {}),
    WIRE_KEYS_OF(mgr::NaviCloud::UpdateUserProfileToCloudArg,
            {{"favouriteList", Obj}, {"homeList", Obj}, {"destList", Obj}}),
    WIRE_KEYS_OF(mgr::NaviCloud::SetUserVehicleNumberArg,
            {{"profileid", UInt}, {"loginstatus", Bool}, {"tokeninfo", Str}}),
    WIRE_KEYS_OF(mgr::NaviCloud::SetVehicleAuthTokenArg, {{"token", Str}, {"vin", Str}}),

    WIRE_KEYS_OF(mgr::NaviCloud::RequestFuelPricesRes, {}),
    WIRE_KEYS_OF(mgr::NaviCloud::RequestFuelPricesPOIRes, {{"price", Str}}),
    WIRE_KEYS_OF(mgr::NaviCloud::RequestUserprofileFromCloudRes, {}),
    WIRE_KEYS_OF(mgr::NaviCloud::UpdateUserProfileToCloudRes, {}),
    WIRE_KEYS_OF(mgr::NaviCloud::SetUserVehicleNumberRes, {}),
    WIRE_KEYS_OF(mgr::NaviCloud::SetVehicleAuthTokenRes, {}),
};

TEST(NaviCloudWireTables, RecordsTravelByExactlyTheirKeys) {
    wiretables::checkRows(kRecords);
}

TEST(NaviCloudWireTables, ArgumentsAndResultsCarryExactlyTheirKeys) {
    wiretables::checkRows(kMessages);
}

}  // namespace navicloudtables
}  // namespace
