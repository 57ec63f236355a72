// WrapperControl's records and enumerations on the JSON wire, whole: each enumeration by
// exactly its names and numbers, each record by exactly its keys and the kinds of their values,
// and each request's, result's and signal's "args" by exactly its keys, as the interface's JSON
// tables list them (WireTables.h).

#include "idl/jsonws/framework/WrapperControl.h"
#include "WireTables.h"

#include <gtest/gtest.h>

namespace {
namespace wrappercontroltables {

namespace mgr = ::qz::iface::mgr::com::quellor::framework;
namespace sdk = ::qz::sdk::com::quellor::framework;

const wiretables::Row kEnumerations[] = {
    WIRE_NAMES(WrapperControlTypes::LifeCycleState,
            {{"UNKNOWN", 0}, {"READY_TO_SUSPEND_SYSTEM", 1}, {"READY_TO_SUSPEND_SYSTEM_DONE", 2},
             {"SUSPEND_SYSTEM", 3}, {"SUSPEND_SYSTEM_DONE", 4}, {"READY_TO_RESUMESYSTEM", 5},
             {"READY_TO_RESUMESYSTEM_DONE", 6}, {"RESUME_SYSTEM", 7}, {"RESUME_SYSTEM_DONE", 8}}),
    WIRE_NAMES(WrapperControlTypes::HMIAppForegroundState,
            {{"HMI_APP_FOREGROUND_STATE_BACKGROUND", 0},
             {"HMI_APP_FOREGROUND_STATE_FOREGROUND", 1}}),
    WIRE_NAMES(WrapperControlTypes::SystemComponentResultType,
            {{"REQ_RESULT_MSG_INVALID", -1}, {"REQ_RESULT_MSG_FAILED", 0}, {"REQ_RESULT_MSG_OK", 1},
             {"REQ_RESULT_MSG_NUM", 2}}),
    WIRE_NAMES(WrapperControlTypes::NaviServiceType,
            {{"NAVI_SERVICE_TYPE_GET_DESTINATION_LIST", 0}, {"NAVI_SERVICE_TYPE_ADD_WAYPOINT", 1},
             {"NAVI_SERVICE_TYPE_ADD_FAVOURITE", 2},
             {"NAVI_SERVICE_TYPE_SHOW_LOCATION_ON_MAP", 3}}),
};

const wiretables::Row kRecords[] = {
    WIRE_KEYS(WrapperControlTypes::DestinationInfo,
            {{"serviceType", Name}, {"waypointIndex", UInt}, {"favourityTitle", Str},
             {"locationName", Str}, {"address", Obj}, {"geo", Obj}}),
    WIRE_KEYS(WrapperControlTypes::AddressInfo,
            {{"addressString", Str}, {"addressCode", Str}, {"countryCode", Str}, {"country", Str},
             {"stateName", Str}, {"stateCode", Str}, {"city", Str}, {"county", Str},
             {"province", Str}, {"zipCode", Str}, {"district", Str}, {"street", Str},
             {"blockNumber", Str}, {"houseNumber", Str}, {"telephone", Str}}),
    WIRE_KEYS(WrapperControlTypes::GeoInfo,
            {{"latitude", Real}, {"longitude", Real}, {"altitude", Real}}),
};

// The requests' arguments, the results and the signals' values, in the interface's order.
const wiretables::Row kMessages[] = {
    WIRE_KEYS_OF(mgr::WrapperControl::CmdReadyToSuspendSystemArg, {{"RequestID", UInt}}),
    WIRE_KEYS_OF(mgr::WrapperControl::CmdSuspendSystemArg, {{"RequestID", UInt}}),
    WIRE_KEYS_OF(mgr::WrapperControl::CmdReadyToResumeSystemArg, {{"RequestID", UInt}}),
    WIRE_KEYS_OF(mgr::WrapperControl::CmdResumeSystemArg, {{"RequestID", UInt}}),
    WIRE_KEYS_OF(mgr::WrapperControl::ShowSystemBackButtonArg, {{"RequestID", UInt}}),
    WIRE_KEYS_OF(mgr::WrapperControl::HideSystemBackButtonArg, {{"RequestID", UInt}}),
    WIRE_KEYS_OF(mgr::WrapperControl::SetSWVersionArg, {{"SWVersion", Str}}),
    WIRE_KEYS_OF(mgr::WrapperControl::RequestToGoNaviArg, {}),
    WIRE_KEYS_OF(mgr::WrapperControl::CmdReadyToSuspendSystemRes, {}),
    WIRE_KEYS_OF(mgr::WrapperControl::SetSWVersionRes, {}),
    WIRE_KEYS_OF(mgr::WrapperControl::CmdSuspendSystemRes, {}),
    WIRE_KEYS_OF(mgr::WrapperControl::CmdReadyToResumeSystemRes, {}),
    WIRE_KEYS_OF(mgr::WrapperControl::CmdResumeSystemRes, {}),
    WIRE_KEYS_OF(mgr::WrapperControl::ShowSystemBackButtonRes, {}),
    WIRE_KEYS_OF(mgr::WrapperControl::HideSystemBackButtonRes, {}),
    WIRE_KEYS_OF(mgr::WrapperControl::RequestToGoNaviRes, {}),
    WIRE_KEYS_OF(mgr::WrapperControl::SystemLifeCycleMechineStatus, {{"lifeCycleState", Name}}),
    WIRE_KEYS_OF(mgr::WrapperControl::HMIApplicationForegroundStateStatus,
            {{"hmiAppForegroundState", Name}}),
    WIRE_KEYS_OF(mgr::WrapperControl::SetDestinationListStatus, {{"destinationInfo", Arr}}),
    WIRE_KEYS_OF(mgr::WrapperControl::ShowSystemComponentResultStatus,
            {{"RequestID", UInt}, {"ResultType", Name}}),
    WIRE_KEYS_OF(mgr::WrapperControl::HideSystemComponentResultStatus,
            {{"RequestID", UInt}, {"ResultType", Name}}),
    WIRE_KEYS_OF(mgr::WrapperControl::CmdGoBackStatus, {{"RequestID", UInt}}),
};

TEST(WrapperControlWireTables, EnumerationsTravelByExactlyTheirNames) {
    wiretables::checkRows(kEnumerations);
}

TEST(WrapperControlWireTables, RecordsTravelByExactlyTheirKeys) {
    wiretables::checkRows(kRecords);
}

TEST(WrapperControlWireTables, ArgumentsResultsAndSignalsCarryExactlyTheirKeys) {
    wiretables::checkRows(kMessages);
}

}  // namespace wrappercontroltables
}  // namespace
