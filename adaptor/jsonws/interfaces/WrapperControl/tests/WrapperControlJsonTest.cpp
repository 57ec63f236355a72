// WrapperControl over JSON: the generic provider suite, and its records on the wire as peers
// expect them, checked against texts written down from the interface's JSON documentation.

#include "JsonProviderSuites.h"
#include "ProviderWorld.h"

#include "idl/jsonws/framework/WrapperControl.h"
#include "idl/jsonws/framework/WrapperControlProvider.h"
#include "idl/testing/framework/WrapperControl.h"
#include "WireText.h"
#include "jsonws/Sensitive.h"

#include <gtest/gtest.h>

#include <string>

QZ_JSON_PROVIDER_TESTS(framework, WrapperControl);

namespace {

using namespace wiretext;
namespace mgr = ::qz::iface::mgr::com::quellor::framework;

TEST(WrapperControlWire, RequestIdentifiersAreUnsigned32BitNumbers) {
    mgr::WrapperControl::CmdSuspendSystemArg arg;
    ASSERT_TRUE(fromJson(parse(R"({"RequestID": 7})"), arg));
    EXPECT_EQ(7u, arg.RequestID);
    ASSERT_TRUE(fromJson(parse(R"({"RequestID": 4294967295})"), arg));
    EXPECT_EQ(4294967295u, arg.RequestID);
    for (const char* text : {R"({"RequestID": -1})", R"({"RequestID": 4294967296})",
                             R"({"RequestID": "7"})", R"({"RequestID": 1.5})", R"({})", "null"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(fromJson(parse(text), arg));
    }
    mgr::WrapperControl::RequestToGoNaviArg none;
    for (const char* text : {"{}", R"({"x": 1})", "null"}) EXPECT_TRUE(fromJson(parse(text), none));
    for (const char* text : {"[]", "5"}) EXPECT_FALSE(fromJson(parse(text), none));
    mgr::WrapperControl::SetSWVersionArg version;
    ASSERT_TRUE(fromJson(parse(R"({"SWVersion": ""})"), version));
    EXPECT_FALSE(fromJson(parse(R"({"SWVersion": 5})"), version));
}

TEST(WrapperControlWire, StatusesAsDocumented) {
    EXPECT_EQ(parse(R"({"RequestID": 0, "ResultType": "REQ_RESULT_MSG_INVALID"})"),
              written(mgr::WrapperControl::ShowSystemComponentResultStatus{}));
    mgr::WrapperControl::HideSystemComponentResultStatus hide;
    hide.RequestID = 12;
    hide.ResultType = static_cast<mgr::WrapperControl::SystemComponentResultType>(1);
    EXPECT_EQ(parse(R"({"RequestID": 12, "ResultType": "REQ_RESULT_MSG_OK"})"), written(hide));
    mgr::WrapperControl::SystemLifeCycleMechineStatus life;
    life.lifeCycleState = static_cast<mgr::WrapperControl::LifeCycleState>(5);
    EXPECT_EQ(parse(R"({"lifeCycleState": "READY_TO_RESUMESYSTEM"})"), written(life));
    life.lifeCycleState = static_cast<mgr::WrapperControl::LifeCycleState>(9);
    EXPECT_EQ(parse(R"({"lifeCycleState": ""})"), written(life));
    mgr::WrapperControl::HMIApplicationForegroundStateStatus fg;
    fg.hmiAppForegroundState = static_cast<mgr::WrapperControl::HMIAppForegroundState>(1);
    EXPECT_EQ(parse(R"({"hmiAppForegroundState": "HMI_APP_FOREGROUND_STATE_FOREGROUND"})"),
              written(fg));
    EXPECT_EQ(parse(R"({"RequestID": 0})"), written(mgr::WrapperControl::CmdGoBackStatus{}));
}

const char* const kEmptyDestination = R"({
    "serviceType": "NAVI_SERVICE_TYPE_GET_DESTINATION_LIST", "waypointIndex": 0,
    "favourityTitle": "", "locationName": "",
    "address": {"addressString": "", "addressCode": "", "countryCode": "", "country": "",
                "stateName": "", "stateCode": "", "city": "", "county": "", "province": "",
                "zipCode": "", "district": "", "street": "", "blockNumber": "",
                "houseNumber": "", "telephone": ""},
    "geo": {"latitude": 0.0, "longitude": 0.0, "altitude": 0.0}})";

TEST(WrapperControlWire, DestinationListWritesEveryKeyOfEveryEntryInOrder) {
    mgr::WrapperControl::SetDestinationListStatus status;
    EXPECT_EQ(parse(R"({"destinationInfo": []})"), written(status));
    status.destinationInfo.resize(2);
    status.destinationInfo[1].serviceType =
        mgr::WrapperControl::NaviServiceType::NAVI_SERVICE_TYPE_SHOW_LOCATION_ON_MAP;
    status.destinationInfo[1].address.telephone = "+81312345678";
    Json::Value expected = parse(std::string("{\"destinationInfo\": [") + kEmptyDestination + ", " +
                                 kEmptyDestination + "]}");
    expected["destinationInfo"][1]["serviceType"] = "NAVI_SERVICE_TYPE_SHOW_LOCATION_ON_MAP";
    expected["destinationInfo"][1]["address"]["telephone"] = "+81312345678";
    EXPECT_EQ(expected, written(status));

    mgr::WrapperControl::SetDestinationListStatus read;
    ASSERT_TRUE(fromJson(expected, read));
    EXPECT_EQ(status, read);
    expected["destinationInfo"][1].removeMember("geo");
    EXPECT_FALSE(fromJson(expected, read));
}

// The destinations the framework hands over are the user's places: the transport's log lines
// show their names, addresses, phone numbers and positions masked.
TEST(WrapperControlWire, PersonalValuesOfDestinationsAreMaskedInLogLines) {
    using qz::iface::adaptor::jsonws::redacted;
    const std::string logged = redacted(
        R"({"type":"signal","signal":"com.quellor.framework.WrapperControl.SetDestinationList",)"
        R"("args":{"destinationInfo":[{"favourityTitle":"Grandma","locationName":"Rose Cottage",)"
        R"("address":{"addressString":"12 Elm Street, Springfield","country":"Freedonia",)"
        R"("stateName":"Lakeshire","city":"Springfield","county":"Greenvale","province":"Northmark",)"
        R"("zipCode":"40123","district":"Old Town","street":"Elm Street","blockNumber":"B7",)"
        R"("houseNumber":"12","telephone":"+81312345678"},)"
        R"("geo":{"latitude":35.6812,"longitude":139.7671}}]}})");
    for (const char* value : {"Grandma", "Rose Cottage", "Elm Street", "Freedonia", "Lakeshire",
                              "Springfield", "Greenvale", "Northmark", "40123", "Old Town", "B7",
                              "\"12\"", "81312345678", "35.6812", "139.7671"}) {
        EXPECT_EQ(std::string::npos, logged.find(value)) << value << " in " << logged;
    }
    EXPECT_NE(std::string::npos, logged.find("SetDestinationList"));
}

}  // namespace
