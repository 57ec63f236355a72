// WrapperVicsFM over JSON: the generic provider suite, and its records on the wire as peers
// expect them, checked against texts written down from the interface's JSON documentation.

#include "JsonProviderSuites.h"
#include "ProviderWorld.h"

#include "idl/jsonws/framework/WrapperVicsFM.h"
#include "idl/jsonws/framework/WrapperVicsFMProvider.h"
#include "idl/testing/framework/WrapperVicsFM.h"
#include "WireText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

QZ_JSON_PROVIDER_TESTS(framework, WrapperVicsFM);

namespace {

using namespace wiretext;
namespace mgr = ::qz::iface::mgr::com::quellor::framework;

TEST(WrapperVicsFMWire, DefaultsAsDocumented) {
    EXPECT_EQ(parse(R"({"bResult": false})"),
              written(mgr::WrapperVicsFM::NaviUpdateVicsStationListResultStatus{}));
    EXPECT_EQ(parse(R"({"u32Frequency": 0, "aVicsDarcDataList": []})"),
              written(mgr::WrapperVicsFM::NaviSignalVicsDarcDataStatus{}));
    EXPECT_EQ(parse(R"({"u8TunerStatus": 0})"),
              written(mgr::WrapperVicsFM::NaviSignalVicsTunerServerStatus{}));
}

TEST(WrapperVicsFMWire, DarcBlocksAreArraysOfNumbersInOrder) {
    mgr::WrapperVicsFM::NaviSignalVicsDarcDataStatus status;
    status.u32Frequency = 82500;
    status.aVicsDarcDataList = {{1, 2, {0, 255, 7}}, {255, 0, {}}};
    EXPECT_EQ(parse(R"({"u32Frequency": 82500, "aVicsDarcDataList": [
                          {"u8RegisterStatus": 1, "u8RegisterBlockNumber": 2, "aU8VicsData": [0, 255, 7]},
                          {"u8RegisterStatus": 255, "u8RegisterBlockNumber": 0, "aU8VicsData": []}]})"),
              written(status));
    mgr::WrapperVicsFM::NaviSignalVicsDarcDataStatus read;
    ASSERT_TRUE(fromJson(written(status), read));
    EXPECT_EQ(status, read);
    for (const char* text :
         {R"({"u32Frequency": 1, "aVicsDarcDataList": [{"u8RegisterStatus": 256, "u8RegisterBlockNumber": 0, "aU8VicsData": []}]})",
          R"({"u32Frequency": 1, "aVicsDarcDataList": [{"u8RegisterStatus": 0, "u8RegisterBlockNumber": 0, "aU8VicsData": [1, -1]}]})",
          R"({"u32Frequency": 1, "aVicsDarcDataList": [{"u8RegisterStatus": 0, "u8RegisterBlockNumber": 0}]})",
          R"({"u32Frequency": -1, "aVicsDarcDataList": []})"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(fromJson(parse(text), read));
    }
}

TEST(WrapperVicsFMWire, StationListNeedsUnsigned32BitNumbers) {
    mgr::WrapperVicsFM::NaviUpdateVicsStationListArg arg;
    ASSERT_TRUE(fromJson(parse(R"({"aU32VicsStationList": [4294967295, 0, 5.0]})"), arg));
    EXPECT_EQ((std::vector<uint32_t>{4294967295u, 0u, 5u}), arg.aU32VicsStationList);
    ASSERT_TRUE(fromJson(parse(R"({"aU32VicsStationList": []})"), arg));
    EXPECT_TRUE(arg.aU32VicsStationList.empty());
    for (const char* text : {R"({"aU32VicsStationList": [4294967296]})",
                             R"({"aU32VicsStationList": ["7"]})", R"({"aU32VicsStationList": 7})",
                             R"({})"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(fromJson(parse(text), arg));
    }
}

}  // namespace
