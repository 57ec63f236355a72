// The SafetyExtension records: defaults, the enumerator values the wire and the safety
// controller rely on, and conversion between the two sides.

#include "idl/convert/navigation/SafetyExtension.h"
#include "idl/testing/navigation/SafetyExtension.h"

#include "fcallcpp/testing/RecordSuites.h"

#include <gtest/gtest.h>

QZ_RECORD_ROUND_TRIP_TESTS(navigation, SafetyExtension,
                           RecordSides<sdk::SafetyExtensionTypes::SpeedLimitReminderSettings,
                                       mgr::SafetyExtensionTypes::SpeedLimitReminderSettings>,
                           RecordSides<sdk::SafetyExtensionTypes::SafetyExtensionSettings,
                                       mgr::SafetyExtensionTypes::SafetyExtensionSettings>);

namespace {

namespace mgr = qz::iface::mgr::com::quellor::navigation;
using T = mgr::SafetyExtensionTypes::SafeDrivingEventFlag;

// The JSON adaptor sends these defaults, marked invalid, before the controller has a value.
TEST(SafetyExtensionRecords, DefaultsAreAllOffAlwaysAndUnknownCamera) {
    const mgr::SafetyExtensionTypes::SafetyExtensionSettings s;
    EXPECT_FALSE(s.junctionInformationEnabled || s.schoolZoneInformationEnabled ||
                 s.DSSSIRBeaconInformationEnabled || s.curveInformationEnabled ||
                 s.wrongDirectionOnFreewayWarningEnabled ||
                 s.frequentIncidentOccuranceSpotWarningEnabled || s.showOneWaySignEnabled ||
                 s.greetingAndDateEnabled || s.safeDrivingMessageEnabled);
    EXPECT_EQ(mgr::SafetyExtensionTypes::RailroadCrossingInformationMode::ALWAYS,
              s.railroadCrossingInformationEnabled);
    EXPECT_FALSE(s.speedLimitReminderSettings.isSwitchOn);
    EXPECT_EQ(0u, s.speedLimitReminderSettings.highwaySpeed +
                      s.speedLimitReminderSettings.expresswaySpeed +
                      s.speedLimitReminderSettings.normalwaySpeed);
    EXPECT_EQ(T::NONE, mgr::SafetyExtension::ClearSafeDrivingEventFlagArg().flag);
    EXPECT_EQ(0u, mgr::SafetyExtension::SafeDrivingEventFlagsStatus().safeDrivingEventFlags);
    const mgr::SafetyExtension::CameraTypeAndSpeedStatus camera;
    EXPECT_EQ(mgr::SafetyExtensionTypes::TrafficCameraType::CAMERA_UMKNOWN, camera.cameraType);
    EXPECT_EQ(0u, camera.limitedSpeed);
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
