// TrafficInfoExtension in process with real agents: what is particular to this interface (the master switch's bool results, the VICS source with its flag).
// The generic road is covered by the shared adaptor suites.

#include "fcallcpp/testing/AdaptorWorld.h"
#include "fcallcpp/testing/ListeningTest.h"
#include "idl/fcallcpp/navigation/TrafficInfoExtensionProvider.h"
#include "idl/testing/navigation/TrafficInfoExtension.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Checks flags and enumeration values as they cross between a client and a recording fake server
// in one process. Requests are answered by lambdas that read m_Argument and fill m_Result of the
// same record; the attribute value is pushed once the server has seen the sign-in. In both cases
// the listener's printed arguments are the final evidence.
QZ_IN_PROCESS_PROVIDER_CASES(navigation, TrafficInfoExtension);

class TrafficInfoExtensionInProcess : public qz::iface::adaptor::fcallcpp::testing::ListeningTest<World> {};

using TIE = mgr::TrafficInfoExtension;

// Both requests are open at once before either is answered.
TEST_F(TrafficInfoExtensionInProcess, MasterSwitchFlagsTravelBothWays) {
    world.client->UpdateMasterSwitchTrafficSettings(true, token(1));
    world.client->GetTrafficMasterSettingStatus(token(2));
    // Waiting for the second request is enough: the update was issued before it, so its call is
    // already there to answer.
    ASSERT_TRUE(world.server.waitForCalls<TIE::GetTrafficMasterSettingStatusOperation>(1));
    EXPECT_TRUE(world.server.answer<TIE::UpdateMasterSwitchTrafficSettingsOperation>(
        1, [](TIE::UpdateMasterSwitchTrafficSettingsRecord& r) {
            r.m_Result.isChanged = true;
            // Hands back the switch as it arrived, so the surrounding check holds only if the true
            // given by the client survived.
            return r.m_Argument.Traffic;
        }));
    EXPECT_TRUE(world.server.answer<TIE::GetTrafficMasterSettingStatusOperation>(
        1, [](TIE::GetTrafficMasterSettingStatusRecord& r) {
            r.m_Result.IsOn = true;
            return true;
        }));
    // The answers leave in the order of the requests, which is why heard[0] is the update and
    // heard[1] the status.
    ASSERT_TRUE(world.listener.waitForEvents(2));
    const auto heard = world.listener.events();
    EXPECT_EQ("onUpdateMasterSwitchTrafficSettingsResult", heard[0].name);
    EXPECT_EQ(token(1), heard[0].token);
    EXPECT_EQ("isChanged=true", heard[0].arguments);
    EXPECT_EQ("onGetTrafficMasterSettingStatusResult", heard[1].name);
    EXPECT_EQ("IsOn=true", heard[1].arguments);
}

TEST_F(TrafficInfoExtensionInProcess, SourceConnectionArrivesAsTheSourceThenItsFlag) {
    using Source = TIE::VicsSourceConnectionAttribute;
    world.client->subscribeVicsSourceConnection();
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_IN, Source::INDEX));
    // Built as the source, then the flag, the same order the listener has to print.
    world.server.push<Source>(TIE::VicsSourceConnectionStatus{mgr::TrafficInfoExtensionTypes::VicsSource::DSRC, true});
    ASSERT_TRUE(world.listener.waitFor("onVicsSourceConnectionStatus"));
    EXPECT_EQ("vicsSource=DSRC, isConnected=true",
              world.listener.events("onVicsSourceConnectionStatus")[0].arguments);
}

}  // namespace
