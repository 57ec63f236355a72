// WrapperCcfControl in process against the recording fake of the framework side: the generic
// suites walk both operations; here the results in the navigation configuration's enumerations,
// the error values among them delivered as results.

#include "fcallcpp/testing/AdaptorWorld.h"
#include "fcallcpp/testing/InProcessSuites.h"
#include "idl/fcallcpp/framework/WrapperCcfControlProvider.h"
#include "idl/testing/framework/WrapperCcfControl.h"

#include <gtest/gtest.h>

// Runs the generic suite, then asks for two configuration values and checks how their enumerations
// come back. The types that the case needs are spelled out by hand: the World joins the provider
// with the fake server and the recording listener, and nav is there because the result
// enumerations belong to the navigation namespace rather than to the framework one.
QZ_IN_PROCESS_PROVIDER_TESTS(framework, WrapperCcfControl);

namespace {

namespace mgr = qz::iface::mgr::com::quellor::framework;
namespace nav = qz::iface::mgr::com::quellor::navigation;
namespace fake = qz::iface::testing::com::quellor::framework;
using Provider = qz::iface::adaptor::fcallcpp::com::quellor::framework::WrapperCcfControlProvider;
using World = qz::iface::adaptor::fcallcpp::testing::AdaptorWorld<
    Provider, fake::WrapperCcfControlFakeServer, fake::WrapperCcfControlRecordingListener>;
using qz::iface::adaptor::fcallcpp::testing::token;

// Without a fixture, the case settles the World and registers the listener itself.
TEST(WrapperCcfControlInProcess, ErrorTypesComeBackAsResults) {
    World world;
    world.settleAll();
    ASSERT_TRUE(world.client->addListener(&world.listener));
    // Drops whatever the listener heard while connecting, so that heard[0] below is the first
    // result.
    world.listener.clear();
    world.client->GetCcfFuelType(token(1));
    world.client->GetCcfHybridType(token(2));
    using Fuel = mgr::WrapperCcfControl::GetCcfFuelTypeOperation;
    using Hybrid = mgr::WrapperCcfControl::GetCcfHybridTypeOperation;
    // Only the later request is awaited; the fuel request was issued first and has arrived by
    // then.
    ASSERT_TRUE(world.server.waitForCalls<Hybrid>(1));
    EXPECT_TRUE(world.server.answer<Fuel>(1, [](mgr::WrapperCcfControl::GetCcfFuelTypeRecord& r) {
        // The error is an ordinary value of the result, and the call itself is answered as
        // processed. The consumer therefore hears onGetCcfFuelTypeResult with FUEL_TYPE_ERROR, not
        // a failure callback.
        r.m_Result.vehicleFuelType = nav::ConfigurationInfos::VehicleFuelType::FUEL_TYPE_ERROR;
        return true;
    }));
    EXPECT_TRUE(
        world.server.answer<Hybrid>(1, [](mgr::WrapperCcfControl::GetCcfHybridTypeRecord& r) {
            r.m_Result.vehicleModeType =
                nav::ConfigurationInfos::VehicleModeType::PLUG_IN_HYBRID_PHEV;
            return true;
        }));
    // Fuel is answered before hybrid, and the listener must hear them in that order.
    ASSERT_TRUE(world.listener.waitForEvents(2));
    const auto heard = world.listener.events();
    EXPECT_EQ("onGetCcfFuelTypeResult", heard[0].name);
    EXPECT_EQ(token(1), heard[0].token);
    EXPECT_EQ("vehicleFuelType=FUEL_TYPE_ERROR", heard[0].arguments);
    EXPECT_EQ("onGetCcfHybridTypeResult", heard[1].name);
    EXPECT_EQ("vehicleModeType=PLUG_IN_HYBRID_PHEV", heard[1].arguments);
}

}  // namespace
