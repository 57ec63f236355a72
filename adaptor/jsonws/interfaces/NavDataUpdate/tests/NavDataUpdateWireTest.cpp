// NavDataUpdate on the JSON wire, checked against texts and name tables written down from the
// interface's JSON documentation: the enumerations (three without a 0, one name standing for
// different values), the keys with their odd spellings ("devicsStatus", "Percent", "select"
// beside "selected"), the optional pairs of the update status, the byte list and the defaults
// a forced registration receives.

#include "idl/jsonws/navigation/NavDataUpdate.h"
#include "WireNames.h"
#include "WireText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace wiretext;
namespace mgr = ::qz::iface::mgr::com::quellor::navigation;
namespace sdk = ::qz::sdk::com::quellor::navigation;
using N = mgr::NavDataUpdate;
namespace I = mgr::NavDataUpdateInfos;

// The name list has to be the variadic tail. The preprocessor does not treat braces as grouping,
// so {{"USB", 0}, {"TCP", 2}} arrives as several arguments split at its commas, and __VA_ARGS__
// puts them back together. T is used three times: for the manager-side type, for the sdk type of
// the same name and bare.
#define INFOS_ENUM(T, ...) \
    WIRE_ENUM_OF(::wirenames::expectWireNames, mgr::NavDataUpdateInfos::T, sdk::NavDataUpdateInfos::T, T, __VA_ARGS__)

// Each entry carries its own check and the type name that the trace prints, so the order of
// entries does not matter. DataUpdateStatus must end at 30 as long as
// UpdateStatusReadsItsRangesAndRequiresBothKeysOfEachPair takes 31 for a value without a name.
const wirenames::WireEnum kEnums[] = {
    INFOS_ENUM(NavDataUpdateRequestType, {{"INITIAL_REQUEST", 0}, {"MODIFY_SELECTION_REQUEST", 1}, {"CANCEL_SELECTION_REQUEST", 2}, {"LIST_SCROLL_REQUEST", 3}}),
    INFOS_ENUM(NavDataUpdateUSBDeviceStatus, {{"SUCCESS", 0}, {"FAILURE", 1}, {"OUT_OF_SPACE_ERROR", 2}, {"REMOVED_ERROR", 3}, {"SUBSCRIPTION_EXPIRED", 4}}),
    INFOS_ENUM(NavDataDeviceType, {{"USB", 0}, {"SMARTPHONE", 1}, {"TCP", 2}, {"SOTA", 3}, {"SOTA_HMI", 4}, {"LOCAL_CATALOGUE", 5}, {"UNKNOWN", 6}}),
    INFOS_ENUM(NavDataDeviceStatus, {{"AVAILABLE", 0}, {"INC_UPDATE", 1}, {"FULL_UPDATE", 2}}),
    INFOS_ENUM(DataUpdateStatus, {{"IDLE", 0}, {"AVAILABLE_UPDATES_STARTED", 1}, {"AVAILABLE_UPDATES_IN_PROGRESS", 2},
        {"AVAILABLE_UPDATES_FINISHED", 3}, {"AVAILABLE_UPDATES_ABORTED_BY_ERROR", 4}, {"AVAILABLE_UPDATES_ABORTED_BY_USER", 5},
        {"DOWNLOAD_STARTED", 6}, {"DOWNLOAD_IN_PROGRESS", 7}, {"DOWNLOAD_STOPPED", 8}, {"DOWNLOAD_FINISHED", 9},
        {"DOWNLOAD_ABORTED_BY_ERROR", 10}, {"DOWNLOAD_ABORTED_BY_USER", 11}, {"INSTALLATION_STARTED", 12},
        {"INSTALLATION_IN_PROGRESS", 13}, {"INSTALLATION_STOPPED", 14}, {"INSTALLATION_FINISHED", 15},
        {"INSTALLATION_ABORTED_BY_USER", 16}, {"INSTALLATION_BACKGROUND_STARTED", 17}, {"INSTALLATION_BACKGROUND_FINISHED", 18},
        {"INSTALLATION_FOREGROUND_STARTED", 19}, {"INSTALLATION_FOREGROUND_FINISHED", 20}, {"UPDATE_ABORTED_BY_USER", 21},
        {"DOWNLOAD_UPDATE_SUCCESSFULLY_FINISHED", 22}, {"USB_REMOVED", 23}, {"UPDATE_SOURCE_ERROR", 24},
        {"FULL_UPDATE_REQUIRED", 25}, {"OUT_OF_SPACE", 26}, {"SUBSCRIPTION_EXPIRED", 27},
        {"SUBSCRIPTION_VALIDATION_IMPOSSIBLE", 28}, {"ABNORMAL_TERMINATION", 29}, {"UNKNOWN", 30}}),
    INFOS_ENUM(ScomoComponent, {{"UNKNOWN", 0}, {"MAP_CATALOGUE", 1}, {"MAP_CONTEXT", 2}, {"MAP_REGION", 3}}),
    INFOS_ENUM(CompatibilityState, {{"COMPATIBLE", 1}, {"INCOMPATIBLE", 2}, {"UNKNOWN", 3}}),
    INFOS_ENUM(ZTDBUpdateInfo, {{"ZTDBU_INFO_NOFILE", 1}, {"ZTDBU_INFO_WRONGFILE", 2}, {"ZTDBU_INFO_AVAILABLEFILE", 3},
        {"ZTDBU_INFO_VERSIONOLD", 4}, {"ZTDBU_INFO_USBDISCONNECT", 5}, {"ZTDBU_INFO_REREADINGFILE", 6}}),
    INFOS_ENUM(ZTDBUpdateStatus, {{"ZTDBU_STATUS_INSTALLING", 1}, {"ZTDBU_STATUS_ERROR", 2}, {"ZTDBU_STATUS_FAILD", 3}, {"ZTDBU_STATUS_FINISH", 4}}),
};

// Gives the JSON text of a value, the form in which the tests compare. Members of a Json::Value
// object are ordered by key, not by insertion, so an expected literal that is compared directly
// must be compact and sorted, while one that first goes through text(parse(...)) may be laid out
// freely.
template <class T>
std::string writtenText(const T& value) {
    Json::Value v;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so compiles
    // only in a function returning void. After a failed write the text is still returned, and the
    // caller's comparison then runs on whatever was written.
    EXPECT_TRUE(toJson(v, value));
    return text(v);
}

TEST(NavDataUpdateWire, EveryEnumerationTravelsByItsWireNames) {
    for (const auto& e : kEnums) {
        // The checks share one loop, so the trace is what tells which enumeration a failure
        // belongs to.
        SCOPED_TRACE(e.type);
        e.check();
    }
    // A value without a name is written as the empty text, 0 of the three that start at 1 too.
    EXPECT_EQ(R"({"compatibilityState":""})", writtenText(I::NavDataCompatibilityInfo{static_cast<I::CompatibilityState>(0)}));
    // Writing does not fail for a value without a name: writtenText expects toJson to return true
    // here as well, and only the empty text shows that the value was not known.
    EXPECT_EQ(R"({"updateInfo":""})", writtenText(N::ZTDBUpdateInfosStatus{static_cast<I::ZTDBUpdateInfo>(0)}));
    // "Percent" stands first because an upper-case P sorts before a lower-case u.
    EXPECT_EQ(R"({"Percent":0,"updateStatus":""})",
              writtenText(N::ZTDBUpdateProgressStatus{static_cast<I::ZTDBUpdateStatus>(0), 0}));
    // "UNKNOWN" reads with each field's own table.
    I::NavDataUpdateStatus status;
    // The written default supplies all sixteen keys of the record. With every required key
    // present, the read depends only on the name under test.
    Json::Value in = parse(writtenText(I::NavDataUpdateStatus()));
    in["scomoComponent"] = "UNKNOWN";
    ASSERT_TRUE(fromJson(in, status));
    EXPECT_EQ(0, static_cast<int>(status.scomoComponent));
    I::NavDataCompatibilityInfo compatibility;
    ASSERT_TRUE(fromJson(parse(R"({"compatibilityState": "UNKNOWN"})"), compatibility));
    // The same text gave 0 for scomoComponent just above. One lookup table shared by both types
    // could not give both results.
    EXPECT_EQ(3, static_cast<int>(compatibility.compatibilityState));
}

// The defaults, as a registration with "forceSend" receives them before any value is known.
TEST(NavDataUpdateWire, DefaultsOfTheNineAttributes) {
    // The first of each pair is the documented text, the second what the default-constructed value
    // writes. Where an enumeration starts at 1 the default has to be its first name, as in
    // "COMPATIBLE", "ZTDBU_INFO_NOFILE" and "ZTDBU_STATUS_INSTALLING"; a field merely zeroed would
    // write "" and fail here. The values are written while the array is being built, so a failing
    // toJson is reported before the loop and without its trace.
    const std::pair<const char*, std::string> cases[] = {
        {R"({"navDataUpdateOverviewInfo": {"currentVersion": "", "newVersion": "", "updateableAreaName": "",
             "estimatedTime": 0, "dataSize": 0, "totalNumberOfUpdates": 0, "selectedNumberOfUpdates": 0}})",
         writtenText(N::AvailableUpdateInfoStatus())},
        {R"({"navDataUpdateUSBDeviceStatus": "SUCCESS"})", writtenText(N::PreparedUSBUpdateDeviceResultStatus())},
        {R"({"navDataUpdateStatus": {"dataUpdateStatus": "IDLE", "progress": 0, "installPhaseProgress": 0,
             "estimatedTotalInstallTime": 0, "estimatedTotalInstallTimeValid": false,
             "estimatedInstallPhaseTime": 0, "estimatedInstallPhaseTimeValid": false,
             "remainingSeconds": 0, "remainingSecondsValid": false, "productName": "", "regionName": "",
             "productId": 0, "supplierId": 0, "regionId": 0, "isProductUpdate": false,
             "scomoComponent": "UNKNOWN"}})",
         writtenText(N::UpdateStatusStatus())},
        {R"({"navDataDeviceInfos": {"deviceStatusInfoList": []}})", writtenText(N::NavDataDeviceInfosStatus())},
        {R"({"navDataCompatibilityInfo": {"compatibilityState": "COMPATIBLE"}})",
         writtenText(N::NavDataCompatibilityInfoStatus())},
        {R"({"navDataUpdateInfos": {"updateInfoList": [], "numberOfAvailableUpdates": 0}})",
         writtenText(N::AvailableUpdatesListStatus())},
        {R"({"navDataUpdateSelection": {"totalNumberOfUpdates": 0, "selectedNumberOfUpdates": 0}})",
         writtenText(N::UpdateSelectionStatusStatus())},
        {R"({"updateInfo": "ZTDBU_INFO_NOFILE"})", writtenText(N::ZTDBUpdateInfosStatus())},
        {R"({"updateStatus": "ZTDBU_STATUS_INSTALLING", "Percent": 0})", writtenText(N::ZTDBUpdateProgressStatus())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // Parsing and rewriting the documented text removes its line breaks and sorts its keys,
        // which leaves only differences in content.
        EXPECT_EQ(text(parse(c.first)), c.second);
    }
}

// The numbers sit at the top of their types: updateInfoId is 2^32 - 1 and downloadSize is 2^64 -
// 1, which fits neither a signed 64-bit integer nor, exactly, a double.
const char* const kItem = R"({"updateInfoId": 4294967295, "productName": "Europe", "regionName": "Alps",
    "versionName": "2027.1", "versionDateTime": "2027-01-02 03:04", "description": "d", "selected": true,
    "downloadSize": 18446744073709551615, "installSize": 0, "isDownloaded": false})";

TEST(NavDataUpdateWire, UpdateListsAndDevicesKeepTheirKeysAndWidths) {
    Json::Value list;
    // A null Json::Value becomes an object when indexed by a key and an array on the first append,
    // so the nesting needs no setup.
    list["navDataUpdateInfos"]["updateInfoList"].append(parse(kItem));
    list["navDataUpdateInfos"]["numberOfAvailableUpdates"] = 1;
    N::AvailableUpdatesListStatus status;
    ASSERT_TRUE(fromJson(list, status));
    ASSERT_EQ(1u, status.navDataUpdateInfos.updateInfoList.size());
    // Had the number passed through a double it would have been rounded to 2^64, and a signed type
    // could not hold it.
    EXPECT_EQ(UINT64_C(18446744073709551615), status.navDataUpdateInfos.updateInfoList[0].downloadSize);
    EXPECT_EQ(text(list), writtenText(status));

    // The third element lacks a key: the list fails, the two before it are kept.
    Json::Value three = list;
    three["navDataUpdateInfos"]["updateInfoList"].append(parse(kItem));
    Json::Value broken = parse(kItem);
    broken.removeMember("isDownloaded");
    three["navDataUpdateInfos"]["updateInfoList"].append(broken);
    I::NavDataUpdateInfos infos;
    EXPECT_FALSE(fromJson(three["navDataUpdateInfos"], infos));
    // Elements are added as they are read, so a failed read can leave a partly filled list. A
    // caller has to go by the return value, not by whether the list has entries.
    EXPECT_EQ(2u, infos.updateInfoList.size());
    Json::Value object = list;
    // An empty object has size 0 just like an empty array, so a reader that merely counted
    // elements would accept it. The kind itself has to be checked.
    object["navDataUpdateInfos"]["updateInfoList"] = Json::Value(Json::objectValue);
    EXPECT_FALSE(fromJson(object, status));

    const char* const devices = R"({"navDataDeviceInfos": {"deviceStatusInfoList": [
        {"deviceId": 3, "deviceType": "USB", "devicsStatus": "FULL_UPDATE"}]}})";
    N::NavDataDeviceInfosStatus found;
    ASSERT_TRUE(fromJson(parse(devices), found));
    ASSERT_EQ(1u, found.navDataDeviceInfos.deviceStatusInfoList.size());
    EXPECT_EQ(I::NavDataDeviceStatus::FULL_UPDATE, found.navDataDeviceInfos.deviceStatusInfoList[0].devicsStatus);
    EXPECT_EQ(text(parse(devices)), writtenText(found));
    Json::Value correctlySpelt = parse(devices);
    Json::Value& device = correctlySpelt["navDataDeviceInfos"]["deviceStatusInfoList"][0];
    // The value is copied to the new key before the old one is removed; in the other order there
    // would be nothing left to copy. The device then differs from the accepted one in this key
    // alone.
    device["deviceStatus"] = device["devicsStatus"];
    device.removeMember("devicsStatus");
    EXPECT_FALSE(fromJson(correctlySpelt, found));
}

TEST(NavDataUpdateWire, UpdateStatusReadsItsRangesAndRequiresBothKeysOfEachPair) {
    const std::string defaults = writtenText(I::NavDataUpdateStatus());
    // The last two columns say whether the key is taken out of the default text, and whether the
    // read is then expected to succeed. 256 is refused and not wrapped to 0. The flags are false
    // in the defaults, yet "soon" still fails, so a time is read whatever its flag says. The empty
    // name is refused too, although the writer produces it: a value without a name does not
    // survive a round trip.
    expectKeyCases<I::NavDataUpdateStatus>(defaults, {
        {"progress at its top", "progress", 255, false, true},
        {"progress above", "progress", 256, false, false},
        {"progress negative", "progress", -1, false, false},
        {"no flag beside the time", "remainingSecondsValid", Json::Value(), true, false},
        {"time not a number while its flag is off", "remainingSeconds", "soon", false, false},
        {"extra key", "somethingElse", 1, false, true},
        {"phase outside the table", "dataUpdateStatus", "", false, false},
    });
    I::NavDataUpdateStatus status;
    // 31 is one past "UNKNOWN", the last name in the table.
    status.dataUpdateStatus = static_cast<I::DataUpdateStatus>(31);
    EXPECT_NE(std::string::npos, writtenText(status).find(R"("dataUpdateStatus":"")"));

    N::ZTDBUpdateProgressStatus progress;
    EXPECT_FALSE(fromJson(parse(R"({"updateStatus": "ZTDBU_STATUS_FINISH", "Percent": 300})"), progress));
    EXPECT_FALSE(fromJson(parse(R"({"updateStatus": "ZTDBU_STATUS_FINISH", "percent": 100})"), progress));
    // With the key spelt "Percent" and a number in range the read succeeds, which ties the two
    // refusals above to the 300 and to the lower-case "percent".
    ASSERT_TRUE(fromJson(parse(R"({"updateStatus": "ZTDBU_STATUS_FAILD", "Percent": 100})"), progress));
    EXPECT_EQ(I::ZTDBUpdateStatus::ZTDBU_STATUS_FAILD, progress.updateStatus);
    EXPECT_EQ(100, progress.Percent);
}

TEST(NavDataUpdateWire, ArgumentsStandAtTheTopOfArgsWithTheirOwnKinds) {
    N::RequestAvailableUpdatesBArg b;
    ASSERT_TRUE(fromJson(parse(R"({"deviceId": 3, "path": "/media/usb0", "requestType": "INITIAL_REQUEST"})"), b));
    EXPECT_EQ("/media/usb0", b.path);
    EXPECT_FALSE(fromJson(parse(R"({"arg": {"deviceId": 3, "path": "/media/usb0", "requestType": "INITIAL_REQUEST"}})"), b));
    // b still has the device and path of the first read, so only the request type is replaced
    // before writing.
    b.requestType = I::NavDataUpdateRequestType::LIST_SCROLL_REQUEST;
    EXPECT_EQ(text(parse(R"({"deviceId": 3, "path": "/media/usb0", "requestType": "LIST_SCROLL_REQUEST"})")), writtenText(b));

    N::RequestAvailableUpdatesAArg a;
    EXPECT_FALSE(fromJson(parse(R"({"deviceId": 3, "requestType": "initial_request"})"), a));
    // Numbers are not taken in place of names, even though 0 is the value of "INITIAL_REQUEST".
    EXPECT_FALSE(fromJson(parse(R"({"deviceId": 3, "requestType": 0})"), a));

    struct Count {
        Json::Value value;
        bool accepted;
    };
    // The count is a signed 32-bit number: -1 passes, and 2147483648 is one above the maximum of
    // 2147483647. What matters is the value and not how it is stored, so the double 5.0 is
    // accepted as 5 while 5.5 is not. The text "5" is not converted.
    const Count counts[] = {{-1, true}, {5.0, true}, {Json::Int64(2147483648), false}, {5.5, false}, {"5", false}};
    for (const Count& c : counts) {
        SCOPED_TRACE(text(c.value));
        Json::Value in;
        in["startIndex"] = 0;
        in["nbrOfElements"] = c.value;
        // A new argument in each round keeps an earlier successful read from showing through in a
        // later one.
        N::RequestAvailableUpdatesListArg list;
        EXPECT_EQ(c.accepted, fromJson(in, list));
    }
    N::RequestAvailableUpdatesListArg list;
    EXPECT_FALSE(fromJson(parse(R"({"startIndex": -1, "nbrOfElements": 5})"), list));

    N::SetUpdateSelectionArg one;
    EXPECT_TRUE(fromJson(parse(R"({"updateInfoId": 1, "select": true})"), one));
    EXPECT_FALSE(fromJson(parse(R"({"updateInfoId": 1, "selected": true})"), one));
    N::SetSelectionOfAllUpdatesArg all;
    EXPECT_TRUE(fromJson(parse(R"({"selected": false})"), all));
    EXPECT_FALSE(fromJson(parse(R"({"selected": 1})"), all));

    struct Data {
        const char* bytes;
        bool accepted;
    };
    // Bytes travel as an array of numbers from 0 to 255, and the empty array is valid. One step
    // outside at either end, 256 or -1, fails the whole read, and so does a text in place of the
    // array.
    const Data data[] = {{"[]", true}, {"[0, 255]", true}, {"[256]", false}, {"[-1]", false}, {"\"AAE=\"", false}};
    for (const Data& d : data) {
        SCOPED_TRACE(d.bytes);
        Json::Value in = parse(R"({"navigationVersionString": ""})");
        in["compatibilityInfoData"] = parse(d.bytes);
        N::CheckNavDataCompatibilityArg check;
        EXPECT_EQ(d.accepted, fromJson(in, check));
    }
    // MinorNum and MicroNum are left alone on purpose of the comparison below: unset numbers are
    // written as 0 and their keys are not dropped.
    N::GetVersionRes version;
    version.apiVersion.MajorNum = 1;
    version.apiVersion.VersionString = "1.0.0";
    EXPECT_EQ(text(parse(R"({"apiVersion": {"MajorNum": 1, "MinorNum": 0, "MicroNum": 0, "VersionString": "1.0.0"}})")),
              writtenText(version));
}

}  // namespace
