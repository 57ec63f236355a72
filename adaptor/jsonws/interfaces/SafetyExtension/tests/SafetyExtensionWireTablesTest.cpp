// SafetyExtension's records and enumerations on the JSON wire, whole: each enumeration by
// exactly its names and numbers, each record by exactly its keys and the kinds of their values,
// and each request's, result's and signal's "args" by exactly its keys, as the interface's JSON
// tables list them (WireTables.h).

#include "idl/jsonws/navigation/SafetyExtension.h"
#include "WireTables.h"

#include <gtest/gtest.h>

namespace {
namespace safetyextensiontables {

namespace mgr = ::qz::iface::mgr::com::quellor::navigation;
namespace sdk = ::qz::sdk::com::quellor::navigation;

// Holds hand-typed tables of what the JSON wire must carry for SafetyExtension and has three tests
// hand one table each to wiretables::checkRows. The expectations are literals, so a changed name,
// number, key or value kind in the interface needs the same change in its row here. The tables
// lean on each other: a value listed as Name takes its spellings from an enumeration row, and one
// listed as Obj has its own keys in a record row.
const wiretables::Row kEnumerations[] = {
    WIRE_NAMES(SafetyExtensionTypes::SafeDrivingEventFlag,
            {{"NONE", 0}, {"WRONGWAY_DRIVING", 1}, {"HIGHSPEED_IN_SCHOOL_AREA", 2},
             {"VEHICLE_AHEAD_ON_LEFT", 4}, {"VEHICLE_AHEAD_ON_RIGHT", 8}, {"STOP_SIGN_AHEAD", 16},
             {"STOP_LIGHT_AHEAD", 32}, {"STOPPING_VEHICLES_AHEAD", 64}}),
    WIRE_NAMES(SafetyExtensionTypes::RailroadCrossingInformationMode,
            {{"ALWAYS", 0}, {"DURING_GUIDANCE", 1}, {"NONE", 2}}),
    WIRE_NAMES(SafetyExtensionTypes::TrafficCameraType,
            {{"CAMERA_UMKNOWN", 0}, {"CAMERA_FIXED_SPEED", 1},
             {"CAMERA_FIXED_SPEED_AND_RED_LIGHT", 2}, {"CAMERA_RED_LIGHT", 3}}),
};

// Spellings are compared as they stand, so the keys have to stay exactly as the wire has them.
// speedLimitReminderSettings is just Obj in the second row because its four keys are checked by
// the first.
const wiretables::Row kRecords[] = {
    WIRE_KEYS(SafetyExtensionTypes::SpeedLimitReminderSettings,
            {{"isSwitchOn", Bool}, {"highwaySpeed", UInt}, {"expresswaySpeed", UInt},
             {"normalwaySpeed", UInt}}),
    WIRE_KEYS(SafetyExtensionTypes::SafetyExtensionSettings,
            {{"junctionInformationEnabled", Bool}, {"schoolZoneInformationEnabled", Bool},
             {"DSSSIRBeaconInformationEnabled", Bool}, {"curveInformationEnabled", Bool},
             {"wrongDirectionOnFreewayWarningEnabled", Bool},
             {"frequentIncidentOccuranceSpotWarningEnabled", Bool}, {"showOneWaySignEnabled", Bool},
             {"railroadCrossingInformationEnabled", Name}, {"greetingAndDateEnabled", Bool},
             {"safeDrivingMessageEnabled", Bool}, {"speedLimitReminderSettings", Obj}}),
};

// The requests' arguments, the results and the signals' values, in the interface's order.
const wiretables::Row kMessages[] = {
    WIRE_KEYS_OF(mgr::SafetyExtension::ClearSafeDrivingEventFlagArg, {{"flag", Name}}),
    WIRE_KEYS_OF(mgr::SafetyExtension::ClearSafeDrivingEventFlagsArg, {{"flags", UInt}}),
    WIRE_KEYS_OF(mgr::SafetyExtension::UpdateSettingsArg, {{"settings", Obj}}),
    WIRE_KEYS_OF(mgr::SafetyExtension::SetDangerWarningOnOrOffArg, {{"isDangerWarningOn", Bool}}),
    WIRE_KEYS_OF(mgr::SafetyExtension::SetSafetyAlertsOnOrOffArg, {{"isSafetyAlertsOn", Bool}}),
    WIRE_KEYS_OF(mgr::SafetyExtension::ClearSafeDrivingEventFlagRes, {}),
    WIRE_KEYS_OF(mgr::SafetyExtension::ClearSafeDrivingEventFlagsRes, {}),
    WIRE_KEYS_OF(mgr::SafetyExtension::UpdateSettingsRes, {}),
    WIRE_KEYS_OF(mgr::SafetyExtension::SetDangerWarningOnOrOffRes, {}),
    WIRE_KEYS_OF(mgr::SafetyExtension::SetSafetyAlertsOnOrOffRes, {}),
    WIRE_KEYS_OF(mgr::SafetyExtension::SafetySettingsStatus, {{"safetySettings", Obj}}),
    WIRE_KEYS_OF(mgr::SafetyExtension::SafeDrivingEventFlagsStatus,
            {{"safeDrivingEventFlags", UInt}}),
    WIRE_KEYS_OF(mgr::SafetyExtension::CameraTypeAndSpeedStatus,
            {{"cameraType", Name}, {"limitedSpeed", UInt}}),
};

// The numbers matter as much as the names. Those of SafeDrivingEventFlag are single bits from 1 to
// 64, so several can be held in one integer: 32 and 64 together give 96.
TEST(SafetyExtensionWireTables, EnumerationsTravelByExactlyTheirNames) {
    wiretables::checkRows(kEnumerations);
}

// A key that is added, dropped or changes its kind in a record makes its row out of date, even
// when both directions of the conversion still agree with each other.
TEST(SafetyExtensionWireTables, RecordsTravelByExactlyTheirKeys) {
    wiretables::checkRows(kRecords);
}

// A single "flag" travels as a Name, while the combined "flags" and "safeDrivingEventFlags" travel
// as UInt, since a sum of bits has no name of its own. The empty lists state that a result carries
// no keys.
TEST(SafetyExtensionWireTables, ArgumentsResultsAndSignalsCarryExactlyTheirKeys) {
    wiretables::checkRows(kMessages);
}

}  // namespace safetyextensiontables
}  // namespace
