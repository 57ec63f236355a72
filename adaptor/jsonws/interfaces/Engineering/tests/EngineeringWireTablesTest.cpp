// Engineering's records and enumeration on the JSON wire, whole: the enumeration by exactly its
// names and numbers, each record by exactly its keys and the kinds of their values, and each
// request's, result's and signal's "args" by exactly its keys, as the interface's JSON tables
// list them (WireTables.h).

#include "idl/jsonws/navigation/Engineering.h"
#include "WireTables.h"

#include <gtest/gtest.h>

namespace {
namespace engineeringtables {

namespace mgr = ::qz::iface::mgr::com::quellor::navigation;
namespace sdk = ::qz::sdk::com::quellor::navigation;

const wiretables::Row kEnumerations[] = {
    WIRE_NAMES(EngineeringInfos::DebugInterface,
            {{"DEBUGINTERFACE_ETC", 0}, {"DEBUGINTERFACE_VICS", 1}, {"DEBUGINTERFACE_MORAVANE", 2},
             {"DEBUGINTERFACE_DSSS", 3}}),
};

const wiretables::Row kRecords[] = {
    WIRE_KEYS(EngineeringInfos::EngineeringInfos,
            {{"title", Str}, {"isMenu", Bool}, {"isUserInput", Bool}, {"value", Str},
             {"menuItems", Arr}, {"selectedMenuLevel", UInt}}),
    WIRE_KEYS(EngineeringInfos::EngineeringDebugInfos,
            {{"component", Str}, {"debugInformation", Arr}}),
    WIRE_KEYS(EngineeringInfos::NavDataVersionInfo, {{"currentVersion", Str}}),
};

// The requests' arguments, the results and the signals' values, in the interface's order.
const wiretables::Row kMessages[] = {
    WIRE_KEYS_OF(mgr::Engineering::GetVersionArg, {}),
    WIRE_KEYS_OF(mgr::Engineering::SelectEngineeringMenuEntryArg, {{"index", UInt}}),
    WIRE_KEYS_OF(mgr::Engineering::DeselectEngineeringMenuEntryArg, {}),
    WIRE_KEYS_OF(mgr::Engineering::ResetEngineeringMenuArg, {}),
    WIRE_KEYS_OF(mgr::Engineering::EnterEngineeringMenuArg, {}),
    WIRE_KEYS_OF(mgr::Engineering::ExitEngineeringMenuArg, {}),
    WIRE_KEYS_OF(mgr::Engineering::UpdateUserInputByValueArg, {{"userInputValue", Str}}),
    WIRE_KEYS_OF(mgr::Engineering::RequestTrafficDebugInformationArg, {}),
    WIRE_KEYS_OF(mgr::Engineering::ReleaseTrafficDebugInformationArg, {}),
    WIRE_KEYS_OF(mgr::Engineering::RequestNavigationDataVersionInfoArg, {}),
    WIRE_KEYS_OF(mgr::Engineering::ExecuteDebugCommandArg,
            {{"debugInterface", Name}, {"id", UInt}, {"debugCommand", Str}}),
    WIRE_KEYS_OF(mgr::Engineering::GetSoftwareInfoArg, {}),
    WIRE_KEYS_OF(mgr::Engineering::GetDBInfoArg, {}),
    WIRE_KEYS_OF(mgr::Engineering::GetVersionRes, {{"apiVersion", Obj}}),
    WIRE_KEYS_OF(mgr::Engineering::SelectEngineeringMenuEntryRes, {}),
    WIRE_KEYS_OF(mgr::Engineering::DeselectEngineeringMenuEntryRes, {}),
    WIRE_KEYS_OF(mgr::Engineering::ResetEngineeringMenuRes, {}),
    WIRE_KEYS_OF(mgr::Engineering::EnterEngineeringMenuRes, {}),
    WIRE_KEYS_OF(mgr::Engineering::ExitEngineeringMenuRes, {}),
    WIRE_KEYS_OF(mgr::Engineering::UpdateUserInputByValueRes, {}),
    WIRE_KEYS_OF(mgr::Engineering::RequestTrafficDebugInformationRes, {}),
    WIRE_KEYS_OF(mgr::Engineering::ReleaseTrafficDebugInformationRes, {}),
    WIRE_KEYS_OF(mgr::Engineering::RequestNavigationDataVersionInfoRes, {}),
    WIRE_KEYS_OF(mgr::Engineering::ExecuteDebugCommandRes, {{"debugCommandResult", Str}}),
    WIRE_KEYS_OF(mgr::Engineering::GetSoftwareInfoRes, {{"SoftwareInfoResult", Str}}),
    WIRE_KEYS_OF(mgr::Engineering::GetDBInfoRes, {{"DBInfoResult", Str}}),
    WIRE_KEYS_OF(mgr::Engineering::EngineeringInformationStatus, {{"engineeringInfos", Obj}}),
    WIRE_KEYS_OF(mgr::Engineering::TrafficDebugInformationStatus, {{"engineeringDebugInfos", Obj}}),
    WIRE_KEYS_OF(mgr::Engineering::NavigationDataVersionInfoStatus, {{"navDataVersionInfo", Obj}}),
};

TEST(EngineeringWireTables, EnumerationsTravelByExactlyTheirNames) {
    wiretables::checkRows(kEnumerations);
}

TEST(EngineeringWireTables, RecordsTravelByExactlyTheirKeys) {
    wiretables::checkRows(kRecords);
}

TEST(EngineeringWireTables, ArgumentsResultsAndSignalsCarryExactlyTheirKeys) {
    wiretables::checkRows(kMessages);
}

}  // namespace engineeringtables
}  // namespace
