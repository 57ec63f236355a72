// SafetyExtension on the wire: signal and request texts typed from the interface's JSON tables,
// against the provider on the whole road with a recording fake of the manager side.

#include "JsonText.h"
#include "ProviderCases.h"

#include "idl/jsonws/navigation/SafetyExtension.h"
#include "idl/jsonws/navigation/SafetyExtensionProvider.h"
#include "idl/testing/navigation/SafetyExtension.h"

#include <gtest/gtest.h>

#include <string>

namespace qz::iface::adaptor::jsonws::test {
namespace {

// Feeds register and request texts to the SafetyExtension provider and compares what comes back
// with expected texts. Tests that need their own steps open a World, pass messages to receive,
// then push attribute values or answer requests through world.server, which stands for the manager
// side. They call settle before taking the replies from the queue, and replies are matched by
// position, so the order of pushes and answers matters. The table-like checks leave those steps to
// Cases.
QZ_JSON_PROVIDER_CASES(navigation, SafetyExtension);
using Safety = mgr::SafetyExtension;
namespace T = mgr::SafetyExtensionTypes;

// Settings nobody has filled in: switches are false, speeds are 0 and the mode is ALWAYS, the name
// of number 0. Each key is still written, the nested record included. The text is only the inner
// object, so its user wraps it in "safetySettings".
const char* const kDefaultSettings = R"({"junctionInformationEnabled":false,
    "schoolZoneInformationEnabled":false,"DSSSIRBeaconInformationEnabled":false,
    "curveInformationEnabled":false,"wrongDirectionOnFreewayWarningEnabled":false,
    "frequentIncidentOccuranceSpotWarningEnabled":false,"showOneWaySignEnabled":false,
    "railroadCrossingInformationEnabled":"ALWAYS","greetingAndDateEnabled":false,
    "safeDrivingMessageEnabled":false,"speedLimitReminderSettings":{"isSwitchOn":false,
    "highwaySpeed":0,"expresswaySpeed":0,"normalwaySpeed":0}})";

// The 5 counts the operations (two that clear flags, UpdateSettings and the two OnOrOff setters)
// and the 3 counts the attributes SafetySettings, SafeDrivingEventFlags and CameraTypeAndSpeed.
// Adding one to the interface means raising the matching number.
TEST(SafetyExtensionWire, NameTableHoldsEveryOperationAndAttribute) {
    Cases::expectNameTable<fake::SafetyExtensionWiring>(5, 3, "com.quellor.navigation.SafetyExtension");
}

// A register with forceSend before any value: the default of each attribute, marked invalid.
TEST(SafetyExtensionWire, DefaultsBeforeAnyValue) {
    // Zero shows differently by type: the camera type becomes the name of number 0, while the
    // event flags stay the integer 0 and do not become "NONE".
    Cases::expectParsedPlaceholders({
        {"SafetySettings", std::string(R"({"safetySettings":)") + kDefaultSettings + "}"},
        {"SafeDrivingEventFlags", R"({"safeDrivingEventFlags":0})"},
        {"CameraTypeAndSpeed", R"({"cameraType":"CAMERA_UMKNOWN","limitedSpeed":0})"},
    });
}

// Four pushes must give exactly four replies, so registering with false before there is a value
// must not produce a signal of its own.
TEST(SafetyExtensionWire, ValuesAreSignalledWithTheirNames) {
    World world;
    auto queue = world.open();
    for (const char* attribute : {"SafetySettings", "SafeDrivingEventFlags", "CameraTypeAndSpeed"})
        world.receive(queue, world.registration(attribute, false));
    Safety::SafetySettingsStatus settings;
    settings.m_safetySettings.m_DSSSIRBeaconInformationEnabled = true;
    settings.m_safetySettings.m_showOneWaySignEnabled = true;
    settings.m_safetySettings.m_railroadCrossingInformationEnabled =
        T::RailroadCrossingInformationMode::DURING_GUIDANCE;
    // The order is isSwitchOn, highway, expressway, normalway. The last speed is the largest
    // 32-bit unsigned value and must come out as 4294967295, not as a negative number.
    settings.m_safetySettings.m_speedLimitReminderSettings = {true, 100, 80, 4294967295u};
    world.server.push<Safety::SafetySettingsAttribute>(settings);
    // 96 is STOP_LIGHT_AHEAD (32) plus STOPPING_VEHICLES_AHEAD (64), and it is signalled as that
    // number.
    world.server.push<Safety::SafeDrivingEventFlagsAttribute>(
        Safety::SafeDrivingEventFlagsStatus{96});
    // Camera types end at 3, so 7 has no name. The signal still goes out, with "" for the type and
    // the speed of 50 intact.
    world.server.push<Safety::CameraTypeAndSpeedAttribute>(
        Safety::CameraTypeAndSpeedStatus{static_cast<T::TrafficCameraType>(7), 50});
    // The same object is changed and pushed again, this time with a mode beyond the table's last
    // number, 2. The first reply is still expected to say DURING_GUIDANCE, so this change must not
    // reach the earlier push.
    settings.m_safetySettings.m_railroadCrossingInformationEnabled =
        static_cast<T::RailroadCrossingInformationMode>(5);
    world.server.push<Safety::SafetySettingsAttribute>(settings);
    world.settle();
    const auto replies = World::taken(queue);
    ASSERT_EQ(4u, replies.size());
    const std::string settingsText = R"({"safetySettings":{"junctionInformationEnabled":false,
        "schoolZoneInformationEnabled":false,"DSSSIRBeaconInformationEnabled":true,
        "curveInformationEnabled":false,"wrongDirectionOnFreewayWarningEnabled":false,
        "frequentIncidentOccuranceSpotWarningEnabled":false,"showOneWaySignEnabled":true,
        "railroadCrossingInformationEnabled":"DURING_GUIDANCE","greetingAndDateEnabled":false,
        "safeDrivingMessageEnabled":false,"speedLimitReminderSettings":{"isSwitchOn":true,
        "highwaySpeed":100,"expresswaySpeed":80,"normalwaySpeed":4294967295}}})";
    // Both sides are parsed before comparing, so line breaks and key order in the typed text do
    // not count.
    EXPECT_EQ(parse(Cases::signal("SafetySettings", settingsText, false)), parse(replies[0]));
    EXPECT_EQ(parse(Cases::signal("SafeDrivingEventFlags", R"({"safeDrivingEventFlags":96})", false)),
              parse(replies[1]));
    EXPECT_EQ(parse(Cases::signal("CameraTypeAndSpeed", R"({"cameraType":"","limitedSpeed":50})", false)),
              parse(replies[2]));
    // Only the mode is looked at here, since the rest of the second settings value equals the
    // first.
    EXPECT_EQ(Json::Value(""),
              parse(replies[3])["args"]["safetySettings"]["railroadCrossingInformationEnabled"]);
}

// The pieces passed to settingsWith must occur in this text character for character, so
// reformatting it breaks those cases. The three speeds differ, which lets a mix-up between the
// fields show when the arguments are checked member by member.
const char* const kSettingsArgs = R"({"settings":{"junctionInformationEnabled":true,
    "schoolZoneInformationEnabled":false,"DSSSIRBeaconInformationEnabled":false,
    "curveInformationEnabled":false,"wrongDirectionOnFreewayWarningEnabled":false,
    "frequentIncidentOccuranceSpotWarningEnabled":false,"showOneWaySignEnabled":false,
    "railroadCrossingInformationEnabled":"DURING_GUIDANCE","greetingAndDateEnabled":false,
    "safeDrivingMessageEnabled":true,"speedLimitReminderSettings":{"isSwitchOn":true,
    "highwaySpeed":120,"expresswaySpeed":100,"normalwaySpeed":60}}})";

// kSettingsArgs with one text replaced.
std::string settingsWith(const std::string& from, const std::string& to) { return replaced(kSettingsArgs, from, to); }

// Each request is either issued (answered with a result without args) or refused with
// InvalidArguments before it reaches the manager side.
TEST(SafetyExtensionWire, RequestsAreReadOrRefused) {
    // Names must match exactly: no other case, no trailing blank, no number and no two names
    // joined by a bar. Integers run from 0 to 4294967295, and 96.0 passes because its value is
    // whole while 5.5 does not. Booleans take neither 1 nor "true". An unknown key such as "x" is
    // ignored, but a missing one refuses the request, even inside the nested speed settings. The
    // arguments must be an object, so null and an array are refused.
    Cases::expectIssuedOrRefused({
        {"ClearSafeDrivingEventFlag", R"({"flag":"STOP_SIGN_AHEAD"})", true},
        {"ClearSafeDrivingEventFlag", R"({"flag":"stop_sign_ahead"})", false},
        {"ClearSafeDrivingEventFlag", R"({"flag":16})", false},
        {"ClearSafeDrivingEventFlag", R"({"flag":"STOP_SIGN_AHEAD|STOP_LIGHT_AHEAD"})", false},
        {"ClearSafeDrivingEventFlag", R"({})", false},
        {"ClearSafeDrivingEventFlags", R"({"flags":96})", true},
        {"ClearSafeDrivingEventFlags", R"({"flags":96.0})", true},
        {"ClearSafeDrivingEventFlags", R"({"flags":4294967295})", true},
        {"ClearSafeDrivingEventFlags", R"({"flags":-1})", false},
        {"ClearSafeDrivingEventFlags", R"({"flags":4294967296})", false},
        {"ClearSafeDrivingEventFlags", R"({"flags":5.5})", false},
        {"SetDangerWarningOnOrOff", R"({"isDangerWarningOn":true,"x":2})", true},
        {"SetDangerWarningOnOrOff", R"({"isDangerWarningOn":1})", false},
        {"SetDangerWarningOnOrOff", R"({"isDangerWarningOn":"true"})", false},
        {"SetSafetyAlertsOnOrOff", R"({"isSafetyAlertsOn":false})", true},
        {"SetSafetyAlertsOnOrOff", R"(null)", false},
        {"UpdateSettings", kSettingsArgs, true},
        {"UpdateSettings", settingsWith("\"DURING_GUIDANCE\"", "\"ALWAYS \""), false},
        {"UpdateSettings", settingsWith("\"DURING_GUIDANCE\"", "true"), false},
        {"UpdateSettings", settingsWith("\"DURING_GUIDANCE\"", "0"), false},
        {"UpdateSettings", settingsWith(",\"normalwaySpeed\":60", ""), false},
        {"UpdateSettings", settingsWith("\"junctionInformationEnabled\":true,", ""), false},
        {"UpdateSettings", std::string("[") + kSettingsArgs + "]", false},
    });
}

// What a request names arrives as its number; the settings arrive member by member.
TEST(SafetyExtensionWire, ArgumentsArriveAsTheirValues) {
    World world;
    auto queue = world.open();
    world.receive(queue, world.request("ClearSafeDrivingEventFlag",
                                       R"(,"args":{"flag":"STOP_SIGN_AHEAD"},"token":1)"));
    world.receive(
        queue, world.request("ClearSafeDrivingEventFlags", R"(,"args":{"flags":96.0},"token":2)"));
    world.receive(queue,
                  world.request("UpdateSettings", std::string(",\"args\":") + kSettingsArgs));
    // The 1 is not the client's token: the next request was sent with token 2 and the last with
    // none, yet both are answered with 1 as well. The lambda checks the argument that arrived,
    // here 16 for STOP_SIGN_AHEAD.
    EXPECT_TRUE(world.server.answer<Safety::ClearSafeDrivingEventFlagOperation>(
        1, [](Safety::ClearSafeDrivingEventFlagRecord& r) {
            return static_cast<int>(r.m_Argument.m_flag) == 16;
        }));
    EXPECT_TRUE(world.server.answer<Safety::ClearSafeDrivingEventFlagsOperation>(
        1, [](Safety::ClearSafeDrivingEventFlagsRecord& r) {
            // The request said 96.0, which must arrive as the integer 32 | 64 = 96.
            return r.m_Argument.m_flags ==
                   (static_cast<unsigned>(T::SafeDrivingEventFlag::STOP_LIGHT_AHEAD) |
                    static_cast<unsigned>(T::SafeDrivingEventFlag::STOPPING_VEHICLES_AHEAD));
        }));
    EXPECT_TRUE(world.server.answer<Safety::UpdateSettingsOperation>(
        1, [](Safety::UpdateSettingsRecord& r) {
            const auto& s = r.m_Argument.m_settings;
            // Checks both true switches, one false one, the mode and all four speed limit members.
            // The remaining switches are not compared.
            return s.m_junctionInformationEnabled && !s.m_schoolZoneInformationEnabled &&
                   s.m_safeDrivingMessageEnabled &&
                   s.m_railroadCrossingInformationEnabled ==
                       T::RailroadCrossingInformationMode::DURING_GUIDANCE &&
                   s.m_speedLimitReminderSettings.m_isSwitchOn &&
                   s.m_speedLimitReminderSettings.m_highwaySpeed == 120u &&
                   s.m_speedLimitReminderSettings.m_expresswaySpeed == 100u &&
                   s.m_speedLimitReminderSettings.m_normalwaySpeed == 60u;
        }));
    world.settle();
    // The request without a token is answered without one.
    const auto replies = World::taken(queue);
    // Replies come in the order of the answers, so UpdateSettings is the third. The exact
    // comparison also rules out an "args" key in its result.
    ASSERT_EQ(3u, replies.size());
    EXPECT_EQ(parse(R"({"type":"result","component":"PelliumBL",
        "method":"com.quellor.navigation.SafetyExtension.UpdateSettings"})"),
              parse(replies[2]));
}

}  // namespace
}  // namespace qz::iface::adaptor::jsonws::test
