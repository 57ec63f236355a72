// NavDataUpdate's records and enumerations on the JSON wire, whole: each enumeration by exactly
// its names and numbers (three of them without a name for 0), each record by exactly its keys and
// the kinds of their values, and each request's, result's and signal's "args" by exactly its
// keys, as the interface's JSON tables list them (WireTables.h).

#include "idl/jsonws/navigation/NavDataUpdate.h"
#include "WireTables.h"

#include <gtest/gtest.h>

namespace {
namespace navdataupdatetables {

namespace mgr = ::qz::iface::mgr::com::quellor::navigation;
namespace sdk = ::qz::sdk::com::quellor::navigation;

// A row pairs an enumeration with its whole list of names and numbers, so a new enumerator, a
// renamed one or a shifted number has to be entered here and also in kEnums of
// NavDataUpdateWireTest.cpp, which keeps its own copy. The numbers belong to the type and cannot
// be carried from one row to another: "UNKNOWN" is 6 for a device type, 0 for ScomoComponent, 3
// for CompatibilityState and 30 for DataUpdateStatus, and "SUBSCRIPTION_EXPIRED" is 4 or 27.
// Spellings such as "ZTDBU_STATUS_FAILD" are the texts that travel, so tidying one changes the
// wire format.
const wiretables::Row kEnumerations[] = {
    WIRE_NAMES(NavDataUpdateInfos::NavDataUpdateRequestType,
            {{"INITIAL_REQUEST", 0}, {"MODIFY_SELECTION_REQUEST", 1},
             {"CANCEL_SELECTION_REQUEST", 2}, {"LIST_SCROLL_REQUEST", 3}}),
    WIRE_NAMES(NavDataUpdateInfos::NavDataUpdateUSBDeviceStatus,
            {{"SUCCESS", 0}, {"FAILURE", 1}, {"OUT_OF_SPACE_ERROR", 2}, {"REMOVED_ERROR", 3},
             {"SUBSCRIPTION_EXPIRED", 4}}),
    WIRE_NAMES(NavDataUpdateInfos::NavDataDeviceType,
            {{"USB", 0}, {"SMARTPHONE", 1}, {"TCP", 2}, {"SOTA", 3}, {"SOTA_HMI", 4},
             {"LOCAL_CATALOGUE", 5}, {"UNKNOWN", 6}}),
    WIRE_NAMES(NavDataUpdateInfos::NavDataDeviceStatus,
            {{"AVAILABLE", 0}, {"INC_UPDATE", 1}, {"FULL_UPDATE", 2}}),
    WIRE_NAMES(NavDataUpdateInfos::ScomoComponent,
            {{"UNKNOWN", 0}, {"MAP_CATALOGUE", 1}, {"MAP_CONTEXT", 2}, {"MAP_REGION", 3}}),
    WIRE_NAMES(NavDataUpdateInfos::CompatibilityState,
            {{"COMPATIBLE", 1}, {"INCOMPATIBLE", 2}, {"UNKNOWN", 3}}),
    WIRE_NAMES(NavDataUpdateInfos::ZTDBUpdateInfo,
            {{"ZTDBU_INFO_NOFILE", 1}, {"ZTDBU_INFO_WRONGFILE", 2},
             {"ZTDBU_INFO_AVAILABLEFILE", 3}, {"ZTDBU_INFO_VERSIONOLD", 4},
             {"ZTDBU_INFO_USBDISCONNECT", 5}, {"ZTDBU_INFO_REREADINGFILE", 6}}),
    WIRE_NAMES(NavDataUpdateInfos::ZTDBUpdateStatus,
            {{"ZTDBU_STATUS_INSTALLING", 1}, {"ZTDBU_STATUS_ERROR", 2}, {"ZTDBU_STATUS_FAILD", 3},
             {"ZTDBU_STATUS_FINISH", 4}}),
    WIRE_NAMES(NavDataUpdateInfos::DataUpdateStatus,
            {{"IDLE", 0}, {"AVAILABLE_UPDATES_STARTED", 1}, {"AVAILABLE_UPDATES_IN_PROGRESS", 2},
             {"AVAILABLE_UPDATES_FINISHED", 3}, {"AVAILABLE_UPDATES_ABORTED_BY_ERROR", 4},
             {"AVAILABLE_UPDATES_ABORTED_BY_USER", 5}, {"DOWNLOAD_STARTED", 6},
             {"DOWNLOAD_IN_PROGRESS", 7}, {"DOWNLOAD_STOPPED", 8}, {"DOWNLOAD_FINISHED", 9},
             {"DOWNLOAD_ABORTED_BY_ERROR", 10}, {"DOWNLOAD_ABORTED_BY_USER", 11},
             {"INSTALLATION_STARTED", 12}, {"INSTALLATION_IN_PROGRESS", 13},
             {"INSTALLATION_STOPPED", 14}, {"INSTALLATION_FINISHED", 15},
             {"INSTALLATION_ABORTED_BY_USER", 16}, {"INSTALLATION_BACKGROUND_STARTED", 17},
             {"INSTALLATION_BACKGROUND_FINISHED", 18}, {"INSTALLATION_FOREGROUND_STARTED", 19},
             {"INSTALLATION_FOREGROUND_FINISHED", 20}, {"UPDATE_ABORTED_BY_USER", 21},
             {"DOWNLOAD_UPDATE_SUCCESSFULLY_FINISHED", 22}, {"USB_REMOVED", 23},
             {"UPDATE_SOURCE_ERROR", 24}, {"FULL_UPDATE_REQUIRED", 25}, {"OUT_OF_SPACE", 26},
             {"SUBSCRIPTION_EXPIRED", 27}, {"SUBSCRIPTION_VALIDATION_IMPOSSIBLE", 28},
             {"ABNORMAL_TERMINATION", 29}, {"UNKNOWN", 30}}),
};

// The second entry of a pair is the kind of JSON value, not its width: progress and downloadSize
// are both UInt, although the first stops at 255 and the second takes a full 64-bit number, which
// NavDataUpdateWireTest.cpp checks. Name marks a field that carries an enumeration's name, as
// opposed to the free text of Str. Arr says nothing about the elements, so the items of
// updateInfoList and deviceStatusInfoList have rows of their own, NavDataUpdateInfoItem and
// NavDataDeviceStatusInfo. Each time in NavDataUpdateStatus that has a "...Valid" flag is listed
// beside it as a separate key.
const wiretables::Row kRecords[] = {
    WIRE_KEYS(CommonTypes::Version,
            {{"MajorNum", UInt}, {"MinorNum", UInt}, {"MicroNum", UInt}, {"VersionString", Str}}),
    WIRE_KEYS(NavDataUpdateInfos::NavDataUpdateOverviewInfo,
            {{"currentVersion", Str}, {"newVersion", Str}, {"updateableAreaName", Str},
             {"estimatedTime", UInt}, {"dataSize", UInt}, {"totalNumberOfUpdates", UInt},
             {"selectedNumberOfUpdates", UInt}}),
    WIRE_KEYS(NavDataUpdateInfos::NavDataUpdateInfoItem,
            {{"updateInfoId", UInt}, {"productName", Str}, {"regionName", Str},
             {"versionName", Str}, {"versionDateTime", Str}, {"description", Str},
             {"selected", Bool}, {"downloadSize", UInt}, {"installSize", UInt},
             {"isDownloaded", Bool}}),
    WIRE_KEYS(NavDataUpdateInfos::NavDataUpdateInfos,
            {{"updateInfoList", Arr}, {"numberOfAvailableUpdates", UInt}}),
    WIRE_KEYS(NavDataUpdateInfos::NavDataDeviceStatusInfo,
            {{"deviceId", UInt}, {"deviceType", Name}, {"devicsStatus", Name}}),
    WIRE_KEYS(NavDataUpdateInfos::NavDataDeviceInfos, {{"deviceStatusInfoList", Arr}}),
    WIRE_KEYS(NavDataUpdateInfos::NavDataUpdateStatus,
            {{"dataUpdateStatus", Name}, {"progress", UInt}, {"installPhaseProgress", UInt},
             {"estimatedTotalInstallTime", UInt}, {"estimatedTotalInstallTimeValid", Bool},
             {"estimatedInstallPhaseTime", UInt}, {"estimatedInstallPhaseTimeValid", Bool},
             {"remainingSeconds", UInt}, {"remainingSecondsValid", Bool}, {"productName", Str},
             {"regionName", Str}, {"productId", UInt}, {"supplierId", UInt}, {"regionId", UInt},
             {"isProductUpdate", Bool}, {"scomoComponent", Name}}),
    WIRE_KEYS(NavDataUpdateInfos::NavDataUpdateSelection,
            {{"totalNumberOfUpdates", UInt}, {"selectedNumberOfUpdates", UInt}}),
    WIRE_KEYS(NavDataUpdateInfos::NavDataCompatibilityInfo, {{"compatibilityState", Name}}),
};

// The requests' arguments, the results and the signals' values, in the interface's order.
const wiretables::Row kMessages[] = {
    WIRE_KEYS_OF(mgr::NavDataUpdate::GetVersionArg, {}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::RequestStopAvailableUpdatesArg, {}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::RequestAvailableUpdatesAArg,
            {{"deviceId", UInt}, {"requestType", Name}}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::RequestAvailableUpdatesBArg,
            {{"deviceId", UInt}, {"path", Str}, {"requestType", Name}}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::RequestAvailableUpdatesListArg,
            {{"startIndex", UInt}, {"nbrOfElements", SInt}}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::RequestUpdateBySelectionArg, {}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::RequestStopUpdateArg, {}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::SetUpdateSelectionArg,
            {{"updateInfoId", UInt}, {"select", Bool}}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::SetSelectionOfAllUpdatesArg, {{"selected", Bool}}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::RequestPrepareUSBDeviceArg, {{"deviceId", UInt}}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::CheckNavDataCompatibilityArg,
            {{"navigationVersionString", Str}, {"compatibilityInfoData", Arr}}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::ZTDBUpdateGetInfoArg, {}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::ZTDBUpdateStartArg, {}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::ZTDBUpdateRetryArg, {}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::ZTDBUpdateCancleArg, {}),

    WIRE_KEYS_OF(mgr::NavDataUpdate::GetVersionRes, {{"apiVersion", Obj}}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::RequestStopAvailableUpdatesRes, {}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::RequestAvailableUpdatesARes, {}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::RequestAvailableUpdatesBRes, {}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::RequestAvailableUpdatesListRes, {}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::RequestUpdateBySelectionRes, {}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::RequestStopUpdateRes, {}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::SetUpdateSelectionRes, {}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::SetSelectionOfAllUpdatesRes, {}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::RequestPrepareUSBDeviceRes, {}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::CheckNavDataCompatibilityRes, {}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::ZTDBUpdateGetInfoRes, {}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::ZTDBUpdateStartRes, {}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::ZTDBUpdateRetryRes, {}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::ZTDBUpdateCancleRes, {}),

    WIRE_KEYS_OF(mgr::NavDataUpdate::AvailableUpdateInfoStatus,
            {{"navDataUpdateOverviewInfo", Obj}}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::PreparedUSBUpdateDeviceResultStatus,
            {{"navDataUpdateUSBDeviceStatus", Name}}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::UpdateStatusStatus, {{"navDataUpdateStatus", Obj}}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::NavDataDeviceInfosStatus, {{"navDataDeviceInfos", Obj}}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::NavDataCompatibilityInfoStatus,
            {{"navDataCompatibilityInfo", Obj}}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::AvailableUpdatesListStatus, {{"navDataUpdateInfos", Obj}}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::UpdateSelectionStatusStatus,
            {{"navDataUpdateSelection", Obj}}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::ZTDBUpdateInfosStatus, {{"updateInfo", Name}}),
    WIRE_KEYS_OF(mgr::NavDataUpdate::ZTDBUpdateProgressStatus,
            {{"updateStatus", Name}, {"Percent", UInt}}),
};

// The enumerations starting at 1 are CompatibilityState, ZTDBUpdateInfo and ZTDBUpdateStatus. For
// them a zeroed field is not the first name but a value with no name at all, so their rows must
// not be given an entry for 0 to match the others.
TEST(NavDataUpdateWireTables, EnumerationsTravelByExactlyTheirNames) {
    // The check is handed nothing but the table, so an enumeration added to the interface is
    // covered here once it has a row in kEnumerations.
    wiretables::checkRows(kEnumerations);
}

// Key spelling is part of what is compared. "devicsStatus" in NavDataDeviceStatusInfo is the key
// peers send and receive, and correcting it in the table or in the record would break the exchange
// with them.
TEST(NavDataUpdateWireTables, RecordsTravelByExactlyTheirKeys) {
    // A record nested in another is checked through its own row. A field added to
    // NavDataUpdateStatus, for example, goes into that row of kRecords, while the
    // UpdateStatusStatus row in kMessages stays as it is, since it sees just one Obj under
    // "navDataUpdateStatus".
    wiretables::checkRows(kRecords);
}

// An empty list is a statement too: the request or result has no keys. Of the results,
// GetVersionRes alone has one, "apiVersion"; what the other requests bring about is not in their
// results, and CheckNavDataCompatibilityRes, for instance, is empty while the compatibility state
// has its place in NavDataCompatibilityInfoStatus. Two near twins must not be mixed up:
// SetUpdateSelectionArg has "select", SetSelectionOfAllUpdatesArg has "selected".
TEST(NavDataUpdateWireTables, ArgumentsResultsAndSignalsCarryExactlyTheirKeys) {
    // kMessages holds 15 arguments, 15 results and 9 signal values, so a new operation needs two
    // rows and a new attribute one. nbrOfElements is the single SInt in it; the index beside it,
    // startIndex, is UInt and takes no negative number.
    wiretables::checkRows(kMessages);
}

}  // namespace navdataupdatetables
}  // namespace
