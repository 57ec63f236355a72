// WrapperCanControl over JSON: the generic provider suite, and its samples on the wire as peers
// expect them, checked against texts written down from the interface's JSON documentation.

#include "JsonProviderSuites.h"
#include "ProviderWorld.h"

#include "idl/jsonws/framework/WrapperCanControl.h"
#include "idl/jsonws/framework/WrapperCanControlProvider.h"
#include "idl/testing/framework/WrapperCanControl.h"
#include "WireText.h"

#include <gtest/gtest.h>

QZ_JSON_PROVIDER_TESTS(framework, WrapperCanControl);

namespace {

using namespace wiretext;
namespace mgr = ::qz::iface::mgr::com::quellor::framework;

TEST(WrapperCanControlWire, LowFuelLevelIsNullAndTheSamplesStartAtZero) {
    EXPECT_TRUE(written(mgr::WrapperCanControl::LowFuelLevelStatus{}).isNull());
    EXPECT_EQ(parse(R"({"vehicleSpeedInfo": {"Timestamp": 0, "Speed": 0.0, "Direction": false,
                                             "Valid": false}})"),
              written(mgr::WrapperCanControl::VehicleSpeedStatus{}));
    EXPECT_EQ(parse(R"({"odoRollingCount2101Info": {"Timestamp": 0, "Count": 0,
                                                    "Direction": false, "Valid": false}})"),
              written(mgr::WrapperCanControl::ODORollingCount2101Status{}));
}

TEST(WrapperCanControlWire, SpeedIsWrittenWidenedAndReadFromAnyNumber) {
    mgr::WrapperCanControl::VehicleSpeedStatus status;
    status.vehicleSpeedInfo.Speed = 12.5f;
    status.vehicleSpeedInfo.Timestamp = 4294967295u;
    status.vehicleSpeedInfo.Valid = true;
    EXPECT_EQ(parse(R"({"vehicleSpeedInfo": {"Timestamp": 4294967295, "Speed": 12.5,
                                             "Direction": false, "Valid": true}})"),
              written(status));
    status.vehicleSpeedInfo.Speed = 12.3f;
    EXPECT_EQ(static_cast<double>(12.3f), written(status)["vehicleSpeedInfo"]["Speed"].asDouble());

    mgr::WrapperCanControl::VehicleSpeedStatus read;
    ASSERT_TRUE(fromJson(parse(R"({"vehicleSpeedInfo": {"Timestamp": 7, "Speed": 80,
                                                        "Direction": true, "Valid": true}})"),
                         read));
    EXPECT_EQ(80.0f, read.vehicleSpeedInfo.Speed);
    EXPECT_EQ(7u, read.vehicleSpeedInfo.Timestamp);
    for (const char* text :
         {R"({"vehicleSpeedInfo": {"Timestamp": -1, "Speed": 1, "Direction": true, "Valid": true}})",
          R"({"vehicleSpeedInfo": {"Timestamp": 4294967296, "Speed": 1, "Direction": true, "Valid": true}})",
          R"({"vehicleSpeedInfo": {"Timestamp": 1, "Speed": "1", "Direction": true, "Valid": true}})",
          R"({"vehicleSpeedInfo": {"Timestamp": 1, "Speed": 1, "Direction": 1, "Valid": true}})",
          R"({"vehicleSpeedInfo": {"Timestamp": 1, "Speed": 1, "Direction": true}})"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(fromJson(parse(text), read));
    }
}

TEST(WrapperCanControlWire, RollingCountReadsEveryKey) {
    mgr::WrapperCanControl::ODORollingCount2101Status read;
    ASSERT_TRUE(fromJson(parse(R"({"odoRollingCount2101Info": {"Timestamp": 3, "Count": 2101,
                                                               "Direction": true, "Valid": false}})"),
                         read));
    EXPECT_EQ(2101u, read.odoRollingCount2101Info.Count);
    EXPECT_TRUE(read.odoRollingCount2101Info.Direction);
    EXPECT_FALSE(fromJson(parse(R"({"odoRollingCount2101Info": {"Timestamp": 3, "Count": 1.5,
                                                                "Direction": true, "Valid": false}})"),
                          read));
}

}  // namespace
