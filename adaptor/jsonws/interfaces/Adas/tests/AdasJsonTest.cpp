// Adas over JSON: the generic provider suite, and its records on the wire as peers expect them,
// checked against texts written down from the interface's JSON documentation.

#include "JsonProviderSuites.h"
#include "ProviderWorld.h"

#include "idl/jsonws/framework/Adas.h"
#include "idl/jsonws/framework/AdasProvider.h"
#include "idl/testing/framework/Adas.h"
#include "WireText.h"

#include <gtest/gtest.h>

QZ_JSON_PROVIDER_TESTS(framework, Adas);

namespace {

using namespace wiretext;
namespace mgr = ::qz::iface::mgr::com::quellor::framework;

TEST(AdasWire, DefaultsAndNamesAsDocumented) {
    EXPECT_EQ(parse(R"({"fatigueState": "FATIGUED"})"), written(mgr::Adas::DcmFatigueStateStatus{}));
    EXPECT_EQ(parse(R"({"trafficJamPilotState": "OPERATING"})"),
              written(mgr::Adas::TrafficJamPilotStatus{}));
    mgr::Adas::GetDcmFatigueAlertRes result;
    result.settingOnOffState = static_cast<mgr::Adas::SettingOnOffState>(1);
    EXPECT_EQ(parse(R"({"settingOnOffState": "ON"})"), written(result));
    result.settingOnOffState = static_cast<mgr::Adas::SettingOnOffState>(7);
    EXPECT_EQ(parse(R"({"settingOnOffState": ""})"), written(result));
    mgr::Adas::DcmFatigueStateStatus fatigue;
    fatigue.fatigueState = mgr::Adas::FatigueState::HIGHLY_FATIGUED;
    EXPECT_EQ(parse(R"({"fatigueState": "HIGHLY_FATIGUED"})"), written(fatigue));
}

TEST(AdasWire, ReadingTakesExactNamesOnly) {
    mgr::Adas::GetDcmNearbyRestAreasRes read;
    ASSERT_TRUE(fromJson(parse(R"({"settingOnOffState": "ON"})"), read));
    EXPECT_EQ(mgr::Adas::SettingOnOffState::ON, read.settingOnOffState);
    EXPECT_FALSE(fromJson(parse(R"({"settingOnOffState": "on"})"), read));
    mgr::Adas::GetDcmFatigueAlertArg arg;
    EXPECT_TRUE(fromJson(Json::Value(), arg));
    EXPECT_TRUE(fromJson(parse(R"({"x": []})"), arg));
    EXPECT_FALSE(fromJson(parse(R"([])"), arg));
}

}  // namespace
