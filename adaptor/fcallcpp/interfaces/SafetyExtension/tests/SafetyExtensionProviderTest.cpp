// SafetyExtension in process, end to end with real agents: a client object of the provider, the
// recording fake server behind the published interface, and a recording listener. The generic
// suite walks every operation and attribute; the tests here check what is particular.

#include "fcallcpp/testing/AdaptorWorld.h"
#include "fcallcpp/testing/ListeningTest.h"
#include "fcallcpp/testing/InProcessSuites.h"
#include "idl/fcallcpp/navigation/SafetyExtensionProvider.h"
#include "idl/testing/navigation/SafetyExtension.h"

#include <gtest/gtest.h>

#include <vector>

QZ_IN_PROCESS_PROVIDER_TESTS(navigation, SafetyExtension);

namespace {

QZ_IN_PROCESS_PROVIDER_CASES(navigation, SafetyExtension);
using Safety = mgr::SafetyExtension;

class SafetyExtensionInProcess : public qz::iface::adaptor::fcallcpp::testing::ListeningTest<World> {};

TEST(SafetyExtensionWiring, TheTableHoldsTheOperationsAndAttributesInOrder) {
    const auto operations = fake::SafetyExtensionWiring::operations();
    const auto attributes = fake::SafetyExtensionWiring::attributes();
    ASSERT_EQ(5u, operations.size());
    ASSERT_EQ(3u, attributes.size());
    EXPECT_EQ("ClearSafeDrivingEventFlag", operations.front().name);
    EXPECT_EQ("SetSafetyAlertsOnOrOff", operations.back().name);
    EXPECT_EQ("SafetySettings", attributes.front().name);
    EXPECT_EQ("onCameraTypeAndSpeedCancelled", attributes.back().cancelledCallback);
}

// Every member of the settings reaches the manager side unchanged, the railroad mode NONE and
// the four reminder values included.
TEST_F(SafetyExtensionInProcess, UpdateSettingsPassesEveryMember) {
    sdk::SafetyExtensionTypes::SafetyExtensionSettings s;
    s.m_schoolZoneInformationEnabled = true;
    s.m_frequentIncidentOccuranceSpotWarningEnabled = true;
    s.m_railroadCrossingInformationEnabled =
        sdk::SafetyExtensionTypes::RailroadCrossingInformationMode::NONE;
    s.m_safeDrivingMessageEnabled = true;
    s.m_speedLimitReminderSettings.m_isSwitchOn = true;
    s.m_speedLimitReminderSettings.m_highwaySpeed = 100;
    s.m_speedLimitReminderSettings.m_expresswaySpeed = 80;
    s.m_speedLimitReminderSettings.m_normalwaySpeed = 4294967295u;
    world.client->UpdateSettings(s, token(4));
    ASSERT_TRUE(world.server.waitForCalls<Safety::UpdateSettingsOperation>(1));
    EXPECT_TRUE(world.server.answer<Safety::UpdateSettingsOperation>(
        1, [](Safety::UpdateSettingsRecord& r) {
            const auto& m = r.m_Argument.m_settings;
            return !m.m_junctionInformationEnabled && m.m_schoolZoneInformationEnabled &&
                   !m.m_DSSSIRBeaconInformationEnabled && !m.m_curveInformationEnabled &&
                   !m.m_wrongDirectionOnFreewayWarningEnabled &&
                   m.m_frequentIncidentOccuranceSpotWarningEnabled && !m.m_showOneWaySignEnabled &&
                   static_cast<int>(m.m_railroadCrossingInformationEnabled) == 2 &&
                   !m.m_greetingAndDateEnabled && m.m_safeDrivingMessageEnabled &&
                   m.m_speedLimitReminderSettings.m_isSwitchOn &&
                   m.m_speedLimitReminderSettings.m_highwaySpeed == 100u &&
                   m.m_speedLimitReminderSettings.m_expresswaySpeed == 80u &&
                   m.m_speedLimitReminderSettings.m_normalwaySpeed == 4294967295u;
        }));
    ASSERT_TRUE(world.listener.waitFor("onUpdateSettings"));
    const auto heard = world.listener.events("onUpdateSettings");
    EXPECT_EQ(token(4), heard[0].token);
    EXPECT_EQ("", heard[0].arguments);
}

// The bit set is not looked at on the way: any pattern arrives as it was given.
TEST_F(SafetyExtensionInProcess, EventBitSetsTravelUnchecked) {
    world.client->ClearSafeDrivingEventFlags(0xFFFFFF80u, token(1));
    world.client->ClearSafeDrivingEventFlag(
        sdk::SafetyExtensionTypes::SafeDrivingEventFlag::STOP_SIGN_AHEAD, token(2));
    ASSERT_TRUE(world.server.waitForCalls<Safety::ClearSafeDrivingEventFlagOperation>(1));
    EXPECT_TRUE(world.server.answer<Safety::ClearSafeDrivingEventFlagsOperation>(
        1, [](Safety::ClearSafeDrivingEventFlagsRecord& r) {
            return r.m_Argument.m_flags == 0xFFFFFF80u;
        }));
    EXPECT_TRUE(world.server.answer<Safety::ClearSafeDrivingEventFlagOperation>(
        1, [](Safety::ClearSafeDrivingEventFlagRecord& r) {
            return static_cast<int>(r.m_Argument.m_flag) == 16;
        }));
}

// The camera's two members reach the listener as two arguments; after the provider ends the
// subscription a new subscribe signs in again.
TEST_F(SafetyExtensionInProcess, CameraValueArrivesAsTwoArgumentsAndACancelAllowsANewSignIn) {
    using Camera = Safety::CameraTypeAndSpeedAttribute;
    world.client->subscribeCameraTypeAndSpeed();
    world.client->subscribeCameraTypeAndSpeed();
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_IN, Camera::INDEX));
    world.server.push<Camera>(Safety::CameraTypeAndSpeedStatus{
        mgr::SafetyExtensionTypes::TrafficCameraType::CAMERA_FIXED_SPEED_AND_RED_LIGHT, 60});
    ASSERT_TRUE(world.listener.waitFor("onCameraTypeAndSpeed"));
    EXPECT_EQ(1u, world.server.subscriberCount<Camera>()) << "signed in once";
    EXPECT_EQ("cameraType=CAMERA_FIXED_SPEED_AND_RED_LIGHT, limitedSpeed=60",
              world.listener.events("onCameraTypeAndSpeed")[0].arguments);
    world.server.cancelAll<Camera>();
    ASSERT_TRUE(world.listener.waitFor("onCameraTypeAndSpeedCancelled"));
    world.server.clearEvents();
    world.client->subscribeCameraTypeAndSpeed();
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_IN, Camera::INDEX));
}

}  // namespace
