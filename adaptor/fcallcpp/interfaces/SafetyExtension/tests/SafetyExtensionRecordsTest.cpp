// The SafetyExtension records: defaults, the enumerator values the wire and the safety
// controller rely on, and conversion between the two sides.

#include "idl/convert/navigation/SafetyExtension.h"
#include "idl/testing/navigation/SafetyExtension.h"

#include "fcallcpp/testing/RecordSuites.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

QZ_RECORD_ROUND_TRIP_TESTS(navigation, SafetyExtension,
                           RecordSides<sdk::SafetyExtensionTypes::SpeedLimitReminderSettings,
                                       mgr::SafetyExtensionTypes::SpeedLimitReminderSettings>,
                           RecordSides<sdk::SafetyExtensionTypes::SafetyExtensionSettings,
                                       mgr::SafetyExtensionTypes::SafetyExtensionSettings>);

namespace {

namespace mgr = qz::iface::mgr::com::quellor::navigation;
namespace sdk = qz::sdk::com::quellor::navigation;
using T = mgr::SafetyExtensionTypes::SafeDrivingEventFlag;

// The members of this interface's records are m_ and the field name, on both sides: a member
// named otherwise does not compile here.
template <typename R, typename M>
constexpr bool isMember(M R::*member) {
    return member != nullptr;
}
namespace MT = mgr::SafetyExtensionTypes;
namespace ST = sdk::SafetyExtensionTypes;
static_assert(isMember(&mgr::SafetyExtension::UpdateSettingsArg::m_settings) &&
              isMember(&MT::SafetyExtensionSettings::m_safeDrivingMessageEnabled) &&
              isMember(&ST::SafetyExtensionSettings::m_safeDrivingMessageEnabled) &&
              isMember(&MT::SpeedLimitReminderSettings::m_isSwitchOn) &&
              isMember(&ST::SpeedLimitReminderSettings::m_isSwitchOn) &&
              isMember(&mgr::SafetyExtension::CameraTypeAndSpeedStatus::m_limitedSpeed));
// The implementer reads a call's argument record through getArgument().
static_assert(std::is_same<decltype(std::declval<mgr::SafetyExtension::UpdateSettingsRecord&>()
                                        .getArgument()),
                           mgr::SafetyExtension::UpdateSettingsArg&>::value &&
              std::is_same<decltype(std::declval<const mgr::SafetyExtension::UpdateSettingsRecord&>()
                                        .getArgument()),
                           const mgr::SafetyExtension::UpdateSettingsArg&>::value);

template <typename R>
std::vector<std::string> fieldNames() {
    std::vector<std::string> names;
    qz::gen::forEachField<R>([&](const auto& field) { names.emplace_back(field.name); });
    return names;
}

// The field tables keep the interface's field names: they are what printers show and the JSON
// keys the wire carries.
TEST(SafetyExtensionRecords, FieldTablesKeepTheFieldNames) {
    EXPECT_EQ((std::vector<std::string>{"isSwitchOn", "highwaySpeed", "expresswaySpeed",
                                        "normalwaySpeed"}),
              fieldNames<ST::SpeedLimitReminderSettings>());
    EXPECT_EQ(std::vector<std::string>{"settings"},
              fieldNames<mgr::SafetyExtension::UpdateSettingsArg>());
    EXPECT_EQ((std::vector<std::string>{"cameraType", "limitedSpeed"}),
              fieldNames<mgr::SafetyExtension::CameraTypeAndSpeedStatus>());
}

// The JSON adaptor sends these defaults, marked invalid, before the controller has a value.
TEST(SafetyExtensionRecords, DefaultsAreAllOffAlwaysAndUnknownCamera) {
    const mgr::SafetyExtensionTypes::SafetyExtensionSettings s;
    EXPECT_FALSE(s.m_junctionInformationEnabled || s.m_schoolZoneInformationEnabled ||
                 s.m_DSSSIRBeaconInformationEnabled || s.m_curveInformationEnabled ||
                 s.m_wrongDirectionOnFreewayWarningEnabled ||
                 s.m_frequentIncidentOccuranceSpotWarningEnabled || s.m_showOneWaySignEnabled ||
                 s.m_greetingAndDateEnabled || s.m_safeDrivingMessageEnabled);
    EXPECT_EQ(mgr::SafetyExtensionTypes::RailroadCrossingInformationMode::ALWAYS,
              s.m_railroadCrossingInformationEnabled);
    EXPECT_FALSE(s.m_speedLimitReminderSettings.m_isSwitchOn);
    EXPECT_EQ(0u, s.m_speedLimitReminderSettings.m_highwaySpeed +
                      s.m_speedLimitReminderSettings.m_expresswaySpeed +
                      s.m_speedLimitReminderSettings.m_normalwaySpeed);
    EXPECT_EQ(T::NONE, mgr::SafetyExtension::ClearSafeDrivingEventFlagArg().m_flag);
    EXPECT_EQ(0u, mgr::SafetyExtension::SafeDrivingEventFlagsStatus().m_safeDrivingEventFlags);
    const mgr::SafetyExtension::CameraTypeAndSpeedStatus camera;
    EXPECT_EQ(mgr::SafetyExtensionTypes::TrafficCameraType::CAMERA_UMKNOWN, camera.m_cameraType);
    EXPECT_EQ(0u, camera.m_limitedSpeed);
}

// The events are single bits: a set of them is their sum, all seven make 0x7F.
TEST(SafetyExtensionRecords, EventFlagsAreSingleBits) {
    const T events[] = {T::WRONGWAY_DRIVING,       T::HIGHSPEED_IN_SCHOOL_AREA,
                        T::VEHICLE_AHEAD_ON_LEFT,  T::VEHICLE_AHEAD_ON_RIGHT,
                        T::STOP_SIGN_AHEAD,        T::STOP_LIGHT_AHEAD,
                        T::STOPPING_VEHICLES_AHEAD};
    unsigned all = 0;
    for (T e : events) {
        const auto bit = static_cast<unsigned>(e);
        EXPECT_EQ(0u, bit & (bit - 1)) << bit;
        EXPECT_EQ(0u, all & bit) << bit;
        all |= bit;
    }
    EXPECT_EQ(0x7Fu, all);
    EXPECT_EQ(0, static_cast<int>(T::NONE));
    EXPECT_EQ(2,
              static_cast<int>(mgr::SafetyExtensionTypes::RailroadCrossingInformationMode::NONE));
}

}  // namespace
