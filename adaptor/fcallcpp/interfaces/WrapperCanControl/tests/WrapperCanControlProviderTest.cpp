// WrapperCanControl in process against the recording fake of the framework side: the generic
// suites walk the three attributes; here the low fuel event without a value and the samples,
// whose records the manager side holds in their client-side form.

#include "fcallcpp/testing/AdaptorWorld.h"
#include "fcallcpp/testing/InProcessSuites.h"
#include "idl/fcallcpp/framework/WrapperCanControlProvider.h"
#include "idl/testing/framework/WrapperCanControl.h"

#include <gtest/gtest.h>

#include <type_traits>

// Runs the generic suite, then follows two kinds of pushed event from the fake framework side to
// the listener. Each case subscribes, waits until the server reports the sign-in for that
// attribute, pushes a status and compares the listener's printout. The fixture prepares a
// connected World first, so a case can subscribe at once.
QZ_IN_PROCESS_PROVIDER_TESTS(framework, WrapperCanControl);

namespace {

QZ_IN_PROCESS_PROVIDER_CASES(framework, WrapperCanControl);

// A different type on the manager side stops the build here, before any case runs.
static_assert(std::is_same<decltype(mgr::WrapperCanControl::VehicleSpeedStatus::vehicleSpeedInfo),
                           sdk::detail::IWrapperCanControl::VehicleSpeedInfo>::value,
              "the manager side holds the client-side sample record");

class WrapperCanControlInProcess : public testing::Test {
protected:
    // The agents settle before the listener is added. A failed ASSERT here makes the framework
    // skip the test body. Each test gets its own fixture object, and so its own World.
    void SetUp() override {
        world.settleAll();
        ASSERT_TRUE(world.client->addListener(&world.listener));
    }
    World world;
};

TEST_F(WrapperCanControlInProcess, LowFuelLevelIsAnEventWithoutAValue) {
    using LowFuel = mgr::WrapperCanControl::LowFuelLevelAttribute;
    world.client->subscribeLowFuelLevel();
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_IN, LowFuel::INDEX));
    world.server.push<LowFuel>(mgr::WrapperCanControl::LowFuelLevelStatus{});
    // The second push is identical to the first. Both must arrive as updates, so a repeat may not
    // be swallowed as an unchanged value.
    world.server.push<LowFuel>(mgr::WrapperCanControl::LowFuelLevelStatus{});
    ASSERT_TRUE(world.listener.waitFor("onLowFuelLevelUpdate", 2));
    EXPECT_EQ("", world.listener.events("onLowFuelLevelUpdate")[1].arguments);
}

TEST_F(WrapperCanControlInProcess, SpeedSamplesKeepTheirFloatAndFlags) {
    using Speed = mgr::WrapperCanControl::VehicleSpeedAttribute;
    world.client->subscribeVehicleSpeed();
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_IN, Speed::INDEX));
    mgr::WrapperCanControl::VehicleSpeedStatus status;
    // The largest 32-bit unsigned value; treated as signed it would print as -1.
    status.vehicleSpeedInfo.Timestamp = 4294967295u;
    // 12.5 has an exact binary form, so the printed text can be compared literally.
    status.vehicleSpeedInfo.Speed = 12.5f;
    // Direction and Valid are set to opposite values so that a swap is noticed, and a sample
    // marked invalid is still expected at the listener.
    status.vehicleSpeedInfo.Direction = true;
    status.vehicleSpeedInfo.Valid = false;
    world.server.push<Speed>(status);
    ASSERT_TRUE(world.listener.waitFor("onVehicleSpeedUpdate"));
    EXPECT_EQ("vehicleSpeedInfo={Timestamp=4294967295, Speed=12.5, Direction=true, Valid=false}",
              world.listener.events("onVehicleSpeedUpdate")[0].arguments);
}

}  // namespace
