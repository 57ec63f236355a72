// WrapperBluetoothControl in process against the recording fake of the framework side: the
// generic suites walk both operations and attributes; here the number to dial reaches the
// framework side as the host gave it.

#include "fcallcpp/testing/AdaptorWorld.h"
#include "fcallcpp/testing/InProcessSuites.h"
#include "idl/fcallcpp/framework/WrapperBluetoothControlProvider.h"
#include "idl/testing/framework/WrapperBluetoothControl.h"

#include <gtest/gtest.h>

QZ_IN_PROCESS_PROVIDER_TESTS(framework, WrapperBluetoothControl);

namespace {

QZ_IN_PROCESS_PROVIDER_CASES(framework, WrapperBluetoothControl);

TEST(WrapperBluetoothControlInProcess, TheNumberToDialArrivesUnchanged) {
    World world;
    world.settleAll();
    ASSERT_TRUE(world.client->addListener(&world.listener));
    world.client->RequestDialPhone("+81 3-1234-5678", token(5));
    using Dial = mgr::WrapperBluetoothControl::RequestDialPhoneOperation;
    ASSERT_TRUE(world.server.waitForCalls<Dial>(1));
    EXPECT_TRUE(
        world.server.answer<Dial>(1, [](mgr::WrapperBluetoothControl::RequestDialPhoneRecord& r) {
            return r.m_Argument.phoneNumber == "+81 3-1234-5678";
        }));
    ASSERT_TRUE(world.listener.waitFor("onRequestDialPhoneResult"));
    EXPECT_EQ(token(5), world.listener.events("onRequestDialPhoneResult")[0].token);
}

}  // namespace
