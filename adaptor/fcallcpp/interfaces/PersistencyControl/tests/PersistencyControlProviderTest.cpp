// PersistencyControl in process, end to end with real agents: a client object of the provider,
// the recording fake server behind the published interface, and a recording listener. The
// generic suites walk every operation; the tests here check what is particular.

#include "fcallcpp/testing/AdaptorWorld.h"
#include "fcallcpp/testing/InProcessSuites.h"
#include "idl/fcallcpp/persistency/PersistencyControlProvider.h"
#include "idl/testing/persistency/PersistencyControl.h"

#include <gtest/gtest.h>

#include <string>

QZ_IN_PROCESS_PROVIDER_TESTS(persistency, PersistencyControl);

namespace {

namespace sdk = qz::sdk::com::quellor::persistency;
namespace mgr = qz::iface::mgr::com::quellor::persistency;
namespace fake = qz::iface::testing::com::quellor::persistency;
namespace nav = qz::iface::mgr::com::quellor::navigation;
using Provider = qz::iface::adaptor::fcallcpp::com::quellor::persistency::PersistencyControlProvider;
using World = qz::iface::adaptor::fcallcpp::testing::AdaptorWorld<
    Provider, fake::PersistencyControlFakeServer, fake::PersistencyControlRecordingListener>;
using qz::iface::adaptor::fcallcpp::testing::token;
using Wiring = fake::PersistencyControlWiring;

TEST(PersistencyControlWiring, SlotsAndModeValuesAreTheOnesPeersRelyOn) {
    const auto operations = Wiring::operations();
    ASSERT_EQ(4u, operations.size());
    EXPECT_TRUE(Wiring::attributes().empty());
    const char* names[] = {"SetMode", "RestoreFactorySettings", "SetUserProfile",
                           "CopyUserProfile"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(i, operations[i].index);
        EXPECT_EQ(names[i], operations[i].name);
    }
    // Modes and statuses share names, not numbers.
    using M = mgr::PersistencyControlTypes::Mode;
    EXPECT_EQ(0, static_cast<int>(M::NORMAL));
    EXPECT_EQ(1, static_cast<int>(M::WRITE_THROUGH));
    EXPECT_EQ(2, static_cast<int>(M::READ_ONLY));
    EXPECT_EQ(3, static_cast<int>(M::STOPPED));
}

// Mode and profile numbers arrive as given, also outside their lists (the manager decides).
TEST(PersistencyControlOperations, ModeAndProfileArriveUnchanged) {
    World world;
    world.settleAll();
    ASSERT_TRUE(world.client->addListener(&world.listener));
    world.client->SetMode(static_cast<sdk::PersistencyControlTypes::Mode>(7), token(1));
    world.client->SetUserProfile(qz::sdk::com::quellor::navigation::CommonTypes::UserProfile::
                                     USER_PROFILE__2,
                                 token(2));
    using SetMode = mgr::PersistencyControl::SetModeOperation;
    using SetUserProfile = mgr::PersistencyControl::SetUserProfileOperation;
    ASSERT_TRUE(world.server.waitForCalls<SetUserProfile>(1));
    EXPECT_TRUE(world.server.answer<SetMode>(1, [](mgr::PersistencyControl::SetModeRecord& r) {
        return static_cast<int>(r.m_Argument.mode) == 7;
    }));
    EXPECT_TRUE(world.server.answer<SetUserProfile>(
        2, [](mgr::PersistencyControl::SetUserProfileRecord& r) {
            return r.m_Argument.profile == nav::CommonTypes::UserProfile::USER_PROFILE__2;
        }));
    ASSERT_TRUE(world.listener.waitFor("onSetUserProfileError"));
    EXPECT_EQ(token(2), world.listener.events("onSetUserProfileError")[0].token);
    EXPECT_EQ(token(1), world.listener.events("onSetMode")[0].token);
}

}  // namespace
