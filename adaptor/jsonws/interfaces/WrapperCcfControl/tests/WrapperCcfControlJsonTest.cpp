// WrapperCcfControl over JSON: the generic provider suite, and its results on the wire as peers
// expect them, checked against texts written down from the interface's JSON documentation.

#include "JsonProviderSuites.h"
#include "JsonText.h"
#include "ProviderWorld.h"

#include "idl/jsonws/framework/WrapperCcfControl.h"
#include "idl/jsonws/framework/WrapperCcfControlProvider.h"
#include "idl/testing/framework/WrapperCcfControl.h"

#include <gtest/gtest.h>

QZ_JSON_PROVIDER_TESTS(framework, WrapperCcfControl);

namespace {

using jsontext::parse;
using jsontext::text;
namespace mgr = ::qz::iface::mgr::com::quellor::framework;
using qz::iface::adaptor::jsonws::fromJson;
using qz::iface::adaptor::jsonws::toJson;

template <class Record>
Json::Value written(const Record& record) {
    Json::Value value;
    EXPECT_TRUE(toJson(value, record));
    // Through the text, as a peer reads it: numbers compare by value, not by their C++ kind.
    return value.isNull() ? value : parse(text(value));
}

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
