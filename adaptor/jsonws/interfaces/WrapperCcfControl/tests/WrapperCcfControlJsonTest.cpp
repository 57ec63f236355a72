// WrapperCcfControl over JSON: the generic provider suite, and its results on the wire as peers
// expect them, checked against texts written down from the interface's JSON documentation.

#include "JsonProviderSuites.h"
#include "ProviderWorld.h"

#include "idl/jsonws/framework/WrapperCcfControl.h"
#include "idl/jsonws/framework/WrapperCcfControlProvider.h"
#include "idl/testing/framework/WrapperCcfControl.h"
#include "WireText.h"

#include <gtest/gtest.h>

QZ_JSON_PROVIDER_TESTS(framework, WrapperCcfControl);

namespace {

using namespace wiretext;
namespace mgr = ::qz::iface::mgr::com::quellor::framework;

TEST(WrapperCcfControlWire, ResultsCarryTheConfigurationNames) {
    namespace nav = ::qz::iface::mgr::com::quellor::navigation::ConfigurationInfos;
    mgr::WrapperCcfControl::GetCcfFuelTypeRes fuel;
    EXPECT_EQ(parse(R"({"vehicleFuelType": "NOT_SUPPORTED"})"), written(fuel));
    fuel.vehicleFuelType = static_cast<nav::VehicleFuelType>(7);
    EXPECT_EQ(parse(R"({"vehicleFuelType": "ELECTRIC_POWERED"})"), written(fuel));
    fuel.vehicleFuelType = static_cast<nav::VehicleFuelType>(9);
    EXPECT_EQ(parse(R"({"vehicleFuelType": ""})"), written(fuel));
    mgr::WrapperCcfControl::GetCcfHybridTypeRes mode;
    mode.vehicleModeType = static_cast<nav::VehicleModeType>(3);
    EXPECT_EQ(parse(R"({"vehicleModeType": "MILD_HYBRID_MHEV"})"), written(mode));
}

TEST(WrapperCcfControlWire, ArgumentsAreEmptyAndAcceptNullOrAnyObject) {
    mgr::WrapperCcfControl::GetCcfFuelTypeArg arg;
    EXPECT_TRUE(fromJson(Json::Value(), arg));
    EXPECT_TRUE(fromJson(parse(R"({"any": 1})"), arg));
    EXPECT_FALSE(fromJson(Json::Value(0), arg));
    EXPECT_FALSE(fromJson(Json::Value("x"), arg));
}

}  // namespace
