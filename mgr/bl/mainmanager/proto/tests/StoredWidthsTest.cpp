// Every number a caller hands to a settings holder comes back after a restart as it was given,
// at the extremes of the interface type it arrives in: none is cut to a narrower stored width.

#include "HolderSupport.h"

#include "proto/LocalEvCsPPoiSettings.h"
#include "proto/LocalMapSettings.h"
#include "proto/LocalPoiSettings.h"
#include "proto/LocalRouteSettings.h"
#include "proto/LocalSafetySettings.h"
#include "proto/LocalVicsSettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using bl::mgr::evcsppoi::LocalEvCsPPoiSettings;
using bl::mgr::map::LocalMapSettings;
using bl::mgr::poi::LocalPoiSettings;
using bl::mgr::route::LocalRouteSettings;
using bl::mgr::safety::LocalSafetySettings;
using bl::mgr::vics::LocalVicsSettings;

// The three limits are kept in 64 bits, so U32 + 1 in the table below is 4294967296 and doesn't
// wrap to 0.
constexpr std::uint64_t U8 = std::numeric_limits<std::uint8_t>::max();
constexpr std::uint64_t U32 = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t U64 = std::numeric_limits<std::uint64_t>::max();
// An i32 of the interface travels as its 32 bits.
constexpr std::uint64_t I32_MIN = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::min());
// A non-negative i32 widens unchanged, here to 2147483647, whereas I32_MIN becomes 2147483648
// through its unsigned cast.
constexpr std::uint64_t I32_MAX = std::numeric_limits<std::int32_t>::max();

// Sets the field to the value (in the interface's type), writes the holder and reads it into a
// fresh one, and gives the field read back in the interface's type.
using RoundTrip = std::function<std::uint64_t(std::uint64_t)>;

// Binds a setter and a getter to one holder type. Callers name Holder explicitly, because it can't
// be deduced from lambdas that still have to convert to std::function.
template <class Holder>
RoundTrip through(std::function<void(Holder&, std::uint64_t)> set,
                          std::function<std::uint64_t(const Holder&)> get)
{
    // Both functions are captured by copy, since the returned closure outlives the parameters of
    // this call.
    return [set, get](std::uint64_t value) {
        Holder before;
        before.resetToDefaults();
        set(before, value);
        // The getter reads a second object, so a value left in the first one can't pass for a
        // stored one. What restart() doesn't carry over stays at the default set here.
        Holder after;
        after.resetToDefaults();
        wiretest::restart(before, after);
        return get(after);
    };
}

// Builds a named area with a centre. Only the id varies between callers; members not assigned here
// keep what the entry type gives them.
LocalRouteSettings::AvoidAreaEntry routeArea(std::uint64_t id)
{
    LocalRouteSettings::AvoidAreaEntry entry;
    entry.info.id = id;
    entry.info.avoidAreaName = "Home";
    entry.info.centerGeoCoordinate = {48.1, 11.5};
    return entry;
}

// One vehicle-profile member: set in the default profile.
RoundTrip profile(std::uint32_t LocalRouteSettings::VehicleProfile::*member)
{
    // The member pointer is captured by value and picks the field on both sides, so one pair of
    // lambdas serves all eight vehicle-profile rows of the table.
    return through<LocalRouteSettings>(
        [member](LocalRouteSettings& s, std::uint64_t v) {
            // The cast loses nothing, because the rows using this helper take their values from
            // the u32 list, which ends at U32.
            s.vehicleProfileSettings.defaultVehicleProfile.*member = static_cast<std::uint32_t>(v);
        },
        [member](const LocalRouteSettings& s) {
            return static_cast<std::uint64_t>(s.vehicleProfileSettings.defaultVehicleProfile.*member);
        });
}

// One member of a stored avoid area.
RoundTrip area(std::uint32_t LocalRouteSettings::AvoidAreaInfo::*member)
{
    return through<LocalRouteSettings>(
        [member](LocalRouteSettings& s, std::uint64_t v) {
            // The list is replaced by a single area first, so that index 0 exists when the member
            // is written. The id stays 1 while the tested member changes.
            s.avoidAreaInfos = {routeArea(1)};
            s.avoidAreaInfos[0].info.*member = static_cast<std::uint32_t>(v);
        },
        [member](const LocalRouteSettings& s) -> std::uint64_t {
            return s.avoidAreaInfos.empty() ? 0 : s.avoidAreaInfos[0].info.*member;
        });
}

// Base station for the EV rows; each row overwrites the one member it tests and leaves the rest as
// set here.
LocalEvCsPPoiSettings::Station station()
{
    LocalEvCsPPoiSettings::Station s;
    s.uniqueId = 1;
    s.latitude = 48.4;
    s.longitude = 10.0;
    return s;
}

// The safety reminder's speeds are u32 in the interface and int32 in the holder and schema:
// the same 32 bits.
RoundTrip speed(std::int32_t LocalSafetySettings::SpeedLimitReminderSettings::*member)
{
    return through<LocalSafetySettings>(
        [member](LocalSafetySettings& s, std::uint64_t v) {
            // The value goes through u32 and is then stored as signed, so 4294967295 is held as
            // -1.
            s.safetySettings.speedLimitReminderSettings.*member =
                static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
        },
        [member](const LocalSafetySettings& s) {
            // The inner cast to u32 has to come first. Widening -1 straight to 64 bits would
            // extend the sign and give 18446744073709551615 instead of the 4294967295 that was
            // set.
            return static_cast<std::uint64_t>(
                static_cast<std::uint32_t>(s.safetySettings.speedLimitReminderSettings.*member));
        });
}

// One row of the table: a label for failure output, the inputs to try and the closure that carries
// each of them through a write and a read.
struct Field {
    const char* name;
    std::vector<std::uint64_t> values;  // the interface type's extremes and a middle value
    RoundTrip roundTrip;
};

TEST(StoredWidths, EveryNumberACallerGivesComesBackAsGiven)
{
    // The values straddle the narrower widths: 255 still fits eight bits, 256 doesn't, and 65536
    // is the first value beyond sixteen. Cut to eight bits, 300 would come back as 44.
    const std::vector<std::uint64_t> u32{0, 1, 255, 256, 300, 65536, U32};
    // Negative numbers are listed as their unsigned 32-bit form, -1 as 4294967295, because the
    // final comparison is made in unsigned 64 bits.
    const std::vector<std::uint64_t> i32{I32_MIN, static_cast<std::uint32_t>(-1), 0, 300, I32_MAX};
    const Field fields[] = {
        // Route options: the HOV passenger count was once stored in eight bits.
        {"route numPassengersHOVLanes (u32)", u32,
         through<LocalRouteSettings>(
             [](LocalRouteSettings& s, std::uint64_t v) {
                 // Writes the member of routeOptions directly, as it isn't part of the vehicle
                 // profile that profile() reaches.
                 s.routeOptions.numPassengersHOVLanes = static_cast<std::uint32_t>(v);
             },
             [](const LocalRouteSettings& s) {
                 return static_cast<std::uint64_t>(s.routeOptions.numPassengersHOVLanes);
             })},
        {"route maxSpeed (u32)", u32, profile(&LocalRouteSettings::VehicleProfile::maxSpeed)},
        {"route heightOfVehicle (u32)", u32, profile(&LocalRouteSettings::VehicleProfile::heightOfVehicle)},
        {"route widthOfVehicle (u32)", u32, profile(&LocalRouteSettings::VehicleProfile::widthOfVehicle)},
        {"route lengthOfVehicle (u32)", u32, profile(&LocalRouteSettings::VehicleProfile::lengthOfVehicle)},
        {"route maxWeightOfVehicle (u32)", u32,
         profile(&LocalRouteSettings::VehicleProfile::maxWeightOfVehicle)},
        {"route maxLoadPerAxleOfVehicle (u32)", u32,
         profile(&LocalRouteSettings::VehicleProfile::maxLoadPerAxleOfVehicle)},
        {"route ecoVehicleType (u32)", u32, profile(&LocalRouteSettings::VehicleProfile::ecoVehicleType)},
        {"route ecoEngineType (u32)", u32, profile(&LocalRouteSettings::VehicleProfile::ecoEngineType)},
        {"route avoid area id (u64)", {1, U32 + 1, U64 - 1},
         through<LocalRouteSettings>(
             [](LocalRouteSettings& s, std::uint64_t v) { s.avoidAreaInfos = {routeArea(v)}; },
             [](const LocalRouteSettings& s) {
                 // 0 stands for a lost area and can't be mistaken for a pass, as this row tests no
                 // id of 0. Its middle value, 4294967296, would itself turn into 0 if cut to 32
                 // bits.
                 return s.avoidAreaInfos.empty() ? 0 : s.avoidAreaInfos[0].info.id;
             })},
        {"route avoidAreaMapScale (u32)", u32, area(&LocalRouteSettings::AvoidAreaInfo::avoidAreaMapScale)},
        {"route avoidAreaEdgeLength (u32)", u32, area(&LocalRouteSettings::AvoidAreaInfo::avoidAreaEdgeLength)},
        {"safety highwaySpeed (u32)", u32,
         speed(&LocalSafetySettings::SpeedLimitReminderSettings::highwaySpeed)},
        {"safety expresswaySpeed (u32)", u32,
         speed(&LocalSafetySettings::SpeedLimitReminderSettings::expresswaySpeed)},
        {"safety normalwaySpeed (u32)", u32,
         speed(&LocalSafetySettings::SpeedLimitReminderSettings::normalwaySpeed)},
        {"VICS FM area Index (u32)", u32,
         through<LocalVicsSettings>(
             [](LocalVicsSettings& s, std::uint64_t v) {
                 s.vicsSettings.vicsFmInfoArea.Index = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
             },
             [](const LocalVicsSettings& s) {
                 // Goes back through u32 for the same reason as in speed(): the holder's Index is
                 // signed.
                 return static_cast<std::uint64_t>(static_cast<std::uint32_t>(s.vicsSettings.vicsFmInfoArea.Index));
             })},
        {"VICS vicsTrafficUpdateTimeInSeconds (i32)", i32,
         through<LocalVicsSettings>(
             [](LocalVicsSettings& s, std::uint64_t v) {
                 s.vicsSettings.vicsTrafficUpdateTimeInSeconds = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
             },
             [](const LocalVicsSettings& s) {
                 // Without the u32 step I32_MIN would widen to 18446744071562067968 and not match
                 // the 2147483648 in the list.
                 return static_cast<std::uint64_t>(static_cast<std::uint32_t>(s.vicsSettings.vicsTrafficUpdateTimeInSeconds));
             })},
        {"map mapLeftViewMapScale (i32)", i32,
         through<LocalMapSettings>(
             [](LocalMapSettings& s, std::uint64_t v) {
                 s.mapSettings.mapLeftViewMapScale = static_cast<std::uint32_t>(v);
             },
             [](const LocalMapSettings& s) {
                 // Widens directly, unlike the VICS getters. That gives back the upper half of the
                 // range, such as 4294967295 for -1, only as long as the field is unsigned.
                 return static_cast<std::uint64_t>(s.mapSettings.mapLeftViewMapScale);
             })},
        {"map avoid area id (u64)", {1, U32 + 1, U64},
         through<LocalMapSettings>(
             [](LocalMapSettings& s, std::uint64_t v) {
                 LocalMapSettings::AvoidAreaProtoInfo area;
                 area.id = v;
                 // Assigning the whole list leaves exactly one element, the one the getter reads
                 // at index 0.
                 s.m_avoidAreaProtoInfoList = {area};
             },
             [](const LocalMapSettings& s) {
                 return s.m_avoidAreaProtoInfoList.empty() ? 0 : s.m_avoidAreaProtoInfoList[0].id;
             })},
        {"POI shortcut sourceId (u8)", {0, 1, U8},
         through<LocalPoiSettings>(
             [](LocalPoiSettings& s, std::uint64_t v) {
                 // The tested value takes the second place of the category, while the 7 after it
                 // stays fixed. This row goes no higher than 255, the limit of the interface type.
                 s.setShortcuts(1, 2, 0, {{"Hospital", static_cast<std::uint32_t>(v), 7}});
             },
             [](const LocalPoiSettings& s) -> std::uint64_t {
                 // Looks the entry up by the same 1 and 2 that the setter passed first; the two
                 // calls must stay in step.
                 const auto* entry = s.find(1, 2);
                 // The null test comes before the access to categories. A missing entry gives the
                 // largest 64-bit number, which no u8 value equals.
                 return entry == nullptr || entry->categories.empty() ? ~0ull : entry->categories[0].sourceId;
             })},
        {"POI shortcut poiCategoryId (u32)", u32,
         through<LocalPoiSettings>(
             [](LocalPoiSettings& s, std::uint64_t v) {
                 // Here the third place varies and the source id is held at 1, so the two shortcut
                 // rows test separate members.
                 s.setShortcuts(1, 2, 0, {{"Hospital", 1, static_cast<std::uint32_t>(v)}});
             },
             [](const LocalPoiSettings& s) -> std::uint64_t {
                 const auto* entry = s.find(1, 2);
                 // 0 is among the values of this row, so a lost entry is reported as a number
                 // above U32 instead.
                 return entry == nullptr || entry->categories.empty() ? ~0ull : entry->categories[0].poiCategoryId;
             })},
        {"EV station uniqueId (u32)", {1, 256, U32},
         through<LocalEvCsPPoiSettings>(
             [](LocalEvCsPPoiSettings& s, std::uint64_t v) {
                 auto one = station();
                 one.uniqueId = static_cast<std::uint32_t>(v);
                 s.setStations({one});
             },
             [](const LocalEvCsPPoiSettings& s) -> std::uint64_t {
                 // An empty list reads as 0, which differs from each tested id, as they start at
                 // 1.
                 return s.stations().empty() ? 0 : s.stations()[0].uniqueId;
             })},
        {"EV station membershipIndex (u32)", u32,
         through<LocalEvCsPPoiSettings>(
             [](LocalEvCsPPoiSettings& s, std::uint64_t v) {
                 auto one = station();
                 one.membershipIndex = static_cast<std::uint32_t>(v);
                 s.setStations({one});
             },
             [](const LocalEvCsPPoiSettings& s) -> std::uint64_t {
                 // Since 0 is a tested index, the marker for a lost station has to lie outside the
                 // u32 range.
                 return s.stations().empty() ? ~0ull : s.stations()[0].membershipIndex;
             })},
    };
    for (const Field& field : fields) {
        for (const std::uint64_t value : field.values) {
            // Names the row and value in a failure message, for example "route maxSpeed (u32) =
            // 300", since the assertion below is the same for the whole table.
            SCOPED_TRACE(std::string(field.name) + " = " + std::to_string(value));
            // EXPECT lets the loops go on after a mismatch, so one run shows every field and value
            // that fails. Each call makes its own two holders, so nothing carries over from the
            // previous value.
            EXPECT_EQ(field.roundTrip(value), value);
        }
    }
}

}  // namespace
