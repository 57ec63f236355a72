// Rules shared by all settings holders (names, what is always written, defaults, round trips),
// and the rules of the guidance, safety, VICS, TPEG and destination memory holders.

#include "HolderSupport.h"

#include "proto/LocalDestinationMemorySettings.h"
#include "proto/LocalGuidanceSettings.h"
#include "proto/LocalMapSettings.h"
#include "proto/LocalPoiSettings.h"
#include "proto/LocalRouteSettings.h"
#include "proto/LocalSafetySettings.h"
#include "proto/LocalTpegSettings.h"
#include "proto/LocalVicsSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using bl::mgr::destinationmemory::LocalDestinationMemorySettings;
using bl::mgr::guidance::LocalGuidanceSettings;
using bl::mgr::map::LocalMapSettings;
using bl::mgr::poi::LocalPoiSettings;
using bl::mgr::route::LocalRouteSettings;
using bl::mgr::safety::LocalSafetySettings;
using bl::mgr::tpeg::LocalTpegSettings;
using bl::mgr::vics::LocalVicsSettings;
using wiretest::hex;
using wiretest::load;
using wiretest::restart;
using wiretest::stored;
using wiretest::topLevelFields;

namespace guidancepb = bl::mgr::proto::settings::guidance;
namespace safetypb = bl::mgr::proto::settings::safety;
namespace vicspb = bl::mgr::proto::settings::vics;

// A change away from the built-in values for each holder, persisted and not.
void changeRoute(LocalRouteSettings& s)
{
    // These values have to differ from the built-in ones, or the restart and reset checks would
    // prove nothing. The options, the criterion, the profiles and the avoid areas are all touched,
    // so a part lost on the way changes the compared bytes.
    s.routeOptions.optionMotorways = 2;
    s.routeOptions.optionTunnels = 1;
    s.routeCriterion = 2;
    // One default-constructed profile: even an entry without values of its own has to survive as a
    // list element.
    s.vehicleProfileSettings.vehicleProfileList.resize(1);
    s.vehicleProfileSettings.defaultVehicleProfile.maxSpeed = 90;
    s.avoidAreaInfos.push_back({{7, "Home", 1, 5000, 300, 1, {35.5, 139.25}}, 42});
    // One above the id 7 of the area just added. A reset keeps this counter, so the number must
    // match the 8 that allHolders sets for the route holder; changing one alone breaks the reset
    // check.
    s.nextAvoidAreaId = 8;
}
// Moves values in all three stored parts: settings, extensions and status. The border crossing
// flag is left out because it is not stored, so changing it could not show up in the compared
// bytes.
void changeGuidance(LocalGuidanceSettings& s)
{
    s.guidanceSettings.voiceGuidanceMode = false;
    s.guidanceSettings.audioTone = guidancepb::AUDIO_TONE_MALE;
    s.guidanceExtensionSettings.intersectionInfoMode = guidancepb::INTERSECTION_INFO_MODE_NONE;
    s.isGuidanceActive = true;
}
// Mixes single values with three lists: track points, category ids and avoid areas. The lists
// matter for the reset check, where leftover entries would still be written and make the bytes
// differ from a built-in holder.
void changeMap(LocalMapSettings& s)
{
    s.mapSettings.mapColorStyle = 3;
    s.mapHMISplitMode = 1;
    s.mapView = 2;
    s.mapScaleId = 9;
    s.trackList.push_back({35.0, 139.0, 10.0});
    s.poiCategoryIds = {702};
    s.m_avoidAreaProtoInfoList.push_back({"A", 1, "Street", 4, 1118481, 5, {35.0, 139.0}, {{35.1, 138.9}}});
}
// Each value is the opposite of, or differs from, the built-in one: the mode goes from ALWAYS to
// NONE, the highway speed from 120 to 100, and both flags from false to true.
void changeSafety(LocalSafetySettings& s)
{
    s.safetySettings.junctionInformationEnabled = true;
    s.safetySettings.railroadCrossingInformationEnabled = safetypb::RAILROAD_CROSSING_INFORMATION_MODE_NONE;
    s.safetySettings.speedLimitReminderSettings.highwaySpeed = 100;
    s.preWrongWayDetectionState = true;
}
// The master switch is on by default and is turned off here. Off is stored by leaving the field
// out, so the restart check also proves that an absent switch is read as false instead of keeping
// the built-in true. Two history entries stay below the three that reading keeps.
void changeVics(LocalVicsSettings& s)
{
    s.vicsSettings.vicsDisplayTargetRoad = vicspb::VICS_DISPLAY_TARGET_ROAD_TOLL_ROADS;
    s.vicsSettings.vicsFmInfoArea = {13, "Tokyo"};
    s.vicsSettings.vicsFmInfoAreaHistoryList = {{1, "A"}, {2, "B"}};
    s.vicsSettings.vicsTrafficUpdateTimeInSeconds = 300;
    s.masterSwitchTraffic = false;
}
void changePoi(LocalPoiSettings& s)
{
    // A holder without contexts writes nothing at all, so this one call is what gives the shared
    // checks some bytes to compare.
    s.setShortcuts(1, 0, 0, {{"Fuel", 1, 202}});
}

// Hides the concrete holder type behind functions returning strings, so that holders of different
// classes fit in one list and run through the same loop. Comparisons are made on stored bytes,
// which means a member that is not stored is not covered here.
struct HolderCase {
    const char* name;
    const char* settingsName;
    std::function<std::string()> nameOf;
    // The stored form of a built-in holder, of a changed one, of a changed one after a restart,
    // of a changed one after a reset, and of a built-in one with what a reset keeps.
    std::function<std::string()> builtIn;
    std::function<std::string()> changed;
    std::function<std::string()> changedAfterRestart;
    std::function<std::string()> changedThenReset;
    std::function<std::string()> builtInWithKept;
};

// Builds the callbacks for one holder type. Each callback creates its own holders, so calls do not
// influence one another and can be made in any order. Holder is given explicitly by the callers;
// keptByReset is needed only for holders whose reset leaves a stored value alone.
template <typename Holder>
HolderCase holderCase(const char* name, const char* settingsName, void (*change)(Holder&),
                      void (*keptByReset)(Holder&) = nullptr)
{
    HolderCase c;
    c.name = name;
    c.settingsName = settingsName;
    // The name is copied into a string because the holder is a temporary that is gone when the
    // lambda returns.
    c.nameOf = [] { return std::string(Holder().getSettingsName()); };
    c.builtIn = [] {
        Holder h;
        return stored(h);
    };
    // The function pointer is captured by value, since the returned case outlives this call and
    // its parameters.
    c.changed = [change] {
        Holder h;
        change(h);
        return stored(h);
    };
    // The second holder starts with built-in values and receives only what the first one stored. A
    // change that is not written, or not read back, therefore shows up as different bytes.
    c.changedAfterRestart = [change] {
        Holder h;
        change(h);
        Holder after;
        restart(h, after);
        return stored(after);
    };
    c.changedThenReset = [change] {
        Holder h;
        change(h);
        h.resetToDefaults();
        return stored(h);
    };
    // Gives the expected state after a reset. Without a keptByReset function this is the same as
    // the built-in form, so the reset must then undo every stored change.
    c.builtInWithKept = [keptByReset] {
        Holder h;
        if (keptByReset != nullptr) {
            keptByReset(h);
        }
        return stored(h);
    };
    return c;
}

// A new holder has to be added here to be covered by the shared name, restart and reset checks.
// Its change function must alter at least one stored value.
std::vector<HolderCase> allHolders()
{
    return {
        // A reset keeps the avoid-area id counter.
        holderCase<LocalRouteSettings>("Route", "bl_mgr_route_settings", changeRoute,
                                       +[](LocalRouteSettings& s) { s.nextAvoidAreaId = 8; }),
        holderCase<LocalGuidanceSettings>("Guidance", "bl_mgr_guidance_settings", changeGuidance),
        holderCase<LocalMapSettings>("Map", "bl_mgr_map_settings", changeMap),
        holderCase<LocalSafetySettings>("Safety", "bl_mgr_safety_settings", changeSafety),
        holderCase<LocalVicsSettings>("Vics", "bl_mgr_vics_settings", changeVics),
        holderCase<LocalPoiSettings>("Poi", "bl_mgr_poi_settings", changePoi),
        holderCase<LocalTpegSettings>("Tpeg", "bl_mgr_tpeg_settings",
                                      +[](LocalTpegSettings& s) { s.masterSwitchTraffic = true; }),
        holderCase<LocalDestinationMemorySettings>(
            "DestinationMemory", "bl_mgr_destinationmemory_settings",
            +[](LocalDestinationMemorySettings& s) { s.lastGuidedRouteNumberOfWaypointsReached = 4; }),
    };
}

TEST(SettingsHolders, EveryHolderHasItsStorageKeyAndSurvivesARestart)
{
    for (const HolderCase& c : allHolders()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.nameOf(), c.settingsName);
        const std::string changed = c.changed();
        // Guards the two checks after it: if the change left the stored bytes as they were, a
        // restart or reset that did nothing would pass as well.
        EXPECT_NE(hex(changed), hex(c.builtIn()));
        EXPECT_EQ(hex(c.changedAfterRestart()), hex(changed));
        // The expectation is a built-in holder plus the kept values. For the route holder that
        // means all settings are back to default while the next avoid-area id is still 8.
        EXPECT_EQ(hex(c.changedThenReset()), hex(c.builtInWithKept()));
    }
}

// Compares the exact list of top-level field numbers, so both a missing part and an unexpected
// extra one fail. Submessages are written even when empty, while plain values disappear when they
// are zero.
TEST(SettingsHolders, WriteTheirAlwaysPresentFields)
{
    struct Case {
        const char* name;
        std::function<std::string()> write;
        std::vector<int> fields;
    };
    const Case cases[] = {
        {"route", [] { LocalRouteSettings h; return stored(h); }, {1, 2, 3, 4}},
        {"route with economic criterion",
         [] {
             LocalRouteSettings h;
             // The built-in criterion is not zero, which is why the row above lists field 4.
             // Economic is 0, so only the three submessages remain.
             h.routeCriterion = 0;
             return stored(h);
         },
         {1, 2, 3}},
        {"guidance", [] { LocalGuidanceSettings h; return stored(h); }, {1, 4, 5}},
        {"safety", [] { LocalSafetySettings h; return stored(h); }, {1, 2}},
        {"vics with every value zero",
         [] {
             LocalVicsSettings h;
             // Replacing the whole struct clears the flags that a built-in holder has switched on,
             // because a freshly made VicsSettings has zeros throughout. Together with the master
             // switch set to false, only the area submessage in field 12 is left.
             h.vicsSettings = LocalVicsSettings::VicsSettings();
             h.masterSwitchTraffic = false;
             return stored(h);
         },
         {12}},
        {"tpeg switched off", [] { LocalTpegSettings h; return stored(h); }, {1}},
        {"destination memory at zero", [] { LocalDestinationMemorySettings h; return stored(h); }, {}},
        {"poi without contexts", [] { LocalPoiSettings h; return stored(h); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(topLevelFields(c.write()), c.fields);
    }
}

TEST(SettingsHolders, StoredBytesThatDoNotDecodeLeaveTheHolderAsItWas)
{
    LocalTpegSettings tpeg;
    // Set to true because the built-in value is false; a failed read that reset the holder first
    // would be noticed.
    tpeg.masterSwitchTraffic = true;
    // An empty string is refused, although protobuf itself accepts zero bytes as an empty message.
    // A holder whose stored form is empty can therefore not be read back from it and keeps what it
    // had.
    EXPECT_FALSE(bl::mgr::proto::decodeSettings(std::string(), tpeg));
    // 0A 05 announces five bytes for field 1, but only one follows.
    EXPECT_FALSE(bl::mgr::proto::decodeSettings(wiretest::bytes("0A 05 08"), tpeg));
    EXPECT_TRUE(tpeg.masterSwitchTraffic);

    LocalRouteSettings route;
    // One default area is present beforehand, so a read that cleared the list or appended to it
    // before failing would change the size.
    route.avoidAreaInfos.push_back({});
    // The first area would decode; the truncated second one spoils the value as a whole.
    EXPECT_FALSE(bl::mgr::proto::decodeSettings(wiretest::bytes("0A 06 0A 02 08 01 0A 05"), route));
    EXPECT_EQ(route.avoidAreaInfos.size(), 1u);
}

TEST(SettingsHolders, UnknownStoredFieldsAreDroppedByTheNextWrite)
{
    LocalDestinationMemorySettings dm;
    // After the known field 08 03 come two unknown ones: B8 3E is the key of field 999 as a varint
    // with value 7, and A2 06 is field 100 with the two bytes 41 42. They must not stop the known
    // value from being read.
    load("08 03 B8 3E 07 A2 06 02 41 42", dm);
    EXPECT_EQ(dm.lastGuidedRouteNumberOfWaypointsReached, 3u);
    EXPECT_EQ(hex(stored(dm)), "08 03");
}

TEST(GuidanceSettings, BuiltInValues)
{
    const LocalGuidanceSettings h;
    const auto& g = h.guidanceSettings;
    // The flags are combined in one check, so a failure says that one of them is off but not
    // which.
    EXPECT_TRUE(g.voiceGuidanceMode && g.trafficAnnouncements && g.trafficSignInformation && g.tollBoothInformation &&
                g.isETA && g.isUseDestination && g.dynamicRoutingPlanning && g.trafficManual && g.speedLimit &&
                g.crossPointDisplayed);
    // The one flag in this group that starts as false.
    EXPECT_FALSE(g.borderCrossingInformation);
    EXPECT_EQ(g.voiceGuidanceFrequenceMode, guidancepb::VOICE_GUIDANCE_FREQUENCE_MODE_FREQUENT);
    EXPECT_EQ(g.audioTone, guidancepb::AUDIO_TONE_FEMALE);
    const auto& e = h.guidanceExtensionSettings;
    EXPECT_TRUE(e.laneVoiceGuidanceEnabled && e.cityHighwayEntranceViewEnabled);
    EXPECT_EQ(e.intersectionInfoMode, guidancepb::INTERSECTION_INFO_MODE_ALWAYS);
    // The road sign mode uses the same enum as the intersection info mode, so both expect the same
    // ALWAYS constant.
    EXPECT_EQ(e.localRoadSignsMode, guidancepb::INTERSECTION_INFO_MODE_ALWAYS);
    EXPECT_EQ(e.intersectionVoiceGuidanceMode, guidancepb::INTERSECTION_VOICE_GUIDANCE_MODE_LEVEL_2);
    EXPECT_FALSE(h.isGuidanceActive);
}

// Pins down a member that lives only in memory. The shared byte comparisons cannot see it, so both
// halves are checked directly: a restart yields the built-in false, and a reset leaves the value
// true.
TEST(GuidanceSettings, BorderCrossingInformationIsNeitherStoredNorReset)
{
    LocalGuidanceSettings before;
    before.guidanceSettings.borderCrossingInformation = true;
    LocalGuidanceSettings after;
    restart(before, after);
    EXPECT_FALSE(after.guidanceSettings.borderCrossingInformation);

    before.resetToDefaults();
    EXPECT_TRUE(before.guidanceSettings.borderCrossingInformation);
}

// A part missing from the stored value leaves the holder's current values alone. This differs from
// a missing member inside a part that is present, which reads as zero.
TEST(GuidanceSettings, AbsentPartsKeepTheirValuesAndUnfilledPartsNeverAppear)
{
    LocalGuidanceSettings h;
    h.guidanceSettings.audioTone = guidancepb::AUDIO_TONE_MALE;
    h.guidanceExtensionSettings.localRoadSignsMode = guidancepb::INTERSECTION_INFO_MODE_NONE;
    // 2A is field 5 with length 2, and 08 01 inside it sets the active flag. Fields 1 and 4 are
    // absent, so the two values changed above must remain.
    load("2A 02 08 01", h);  // only the guidance status
    EXPECT_TRUE(h.isGuidanceActive);
    EXPECT_EQ(h.guidanceSettings.audioTone, guidancepb::AUDIO_TONE_MALE);
    EXPECT_EQ(h.guidanceExtensionSettings.localRoadSignsMode, guidancepb::INTERSECTION_INFO_MODE_NONE);

    // Safety guidance and safety camera parts in a stored value are ignored and not written back.
    load("12 02 08 01 1A 02 08 01", h);
    // The value just loaded contained only fields 2 and 3. Writing still gives 1, 4 and 5, because
    // the output is built from the holder and not from the bytes last read.
    EXPECT_EQ(topLevelFields(stored(h)), (std::vector<int>{1, 4, 5}));
}

TEST(SafetySettings, BuiltInValues)
{
    const LocalSafetySettings h;
    const auto& s = h.safetySettings;
    // Each flag joined by || must be false for this to pass, the counterpart of the && check
    // below.
    EXPECT_FALSE(s.junctionInformationEnabled || s.schoolZoneInformationEnabled || s.DSSSIRBeaconInformationEnabled ||
                 s.frequentIncidentOccuranceSpotWarningEnabled || s.speedLimitReminderSettings.isSwitchOn);
    EXPECT_TRUE(s.curveInformationEnabled && s.wrongDirectionOnFreewayWarningEnabled && s.showOneWaySignEnabled &&
                s.greetingAndDateEnabled && s.safeDrivingMessageEnabled);
    EXPECT_EQ(s.railroadCrossingInformationEnabled, safetypb::RAILROAD_CROSSING_INFORMATION_MODE_ALWAYS);
    EXPECT_EQ(s.speedLimitReminderSettings.highwaySpeed, 120);
    EXPECT_EQ(s.speedLimitReminderSettings.expresswaySpeed, 80);
    EXPECT_EQ(s.speedLimitReminderSettings.normalwaySpeed, 60);
    EXPECT_FALSE(h.preWrongWayDetectionState);
}

// Presence is decided separately for each part. A part that is present overwrites its members,
// with zero for those not in the bytes; an absent part keeps the values set before loading.
TEST(SafetySettings, ReadingFollowsWhatIsPresent)
{
    struct Case {
        const char* name;
        const char* hex;
        int32_t highwaySpeed;
        bool curveInformation;
        bool wrongWay;
    };
    // In the first row 20 01 sets field 4, the curve flag, and the missing reminder gives speed 0.
    // In the second the reminder is 11 bytes, key 10 plus a ten-byte -1, inside settings of 13
    // bytes; the curve flag is missing there and becomes false. The third has no settings, so 100
    // stays, while the empty state reads as false.
    const Case cases[] = {
        // Settings without their reminder read the reminder as zeros, like the other members.
        {"settings without reminder", "0A 02 20 01", 0, true, true},
        {"reminder with a negative speed", "0A 0D 5A 0B 10 FF FF FF FF FF FF FF FF FF 01", -1, false, true},
        {"wrong-way state only", "12 00", 100, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalSafetySettings h;
        // 100 is neither the built-in 120 nor zero, so a kept value, a default and an absent one
        // can be told apart. The wrong-way state is set to true for the same reason.
        h.safetySettings.speedLimitReminderSettings.highwaySpeed = 100;
        h.preWrongWayDetectionState = true;
        load(c.hex, h);
        EXPECT_EQ(h.safetySettings.speedLimitReminderSettings.highwaySpeed, c.highwaySpeed);
        EXPECT_EQ(h.safetySettings.curveInformationEnabled, c.curveInformation);
        EXPECT_EQ(h.preWrongWayDetectionState, c.wrongWay);
    }
}

TEST(VicsSettings, BuiltInValues)
{
    const LocalVicsSettings h;
    const auto& v = h.vicsSettings;
    // All twelve flags start as true, which makes absence meaningful when reading: a stored value
    // without a flag switches it off.
    EXPECT_TRUE(v.etc20ReceivingSound && v.etc20SoundAutoPlay && v.etc20ProbeInformation && v.vicsDisplayTrafficJam &&
                v.vicsDisplayTrafficCongestion && v.vicsDisplaySmoothTraffic && v.vicsDisplayAccidentInfo &&
                v.vicsDisplayParkingInfo && v.vicsDisplaySaPaInfo && v.vicsFmInfoAreaAuto &&
                v.vicsTrafficInfoDownloadWhenDestinationIsSet && v.vicsRealTimeTrafficMap);
    EXPECT_EQ(v.vicsDisplayTargetRoad, vicspb::VICS_DISPLAY_TARGET_ROAD_ALL_ROADS);
    EXPECT_EQ(v.vicsFmInfoArea.Index, 0);
    EXPECT_TRUE(v.vicsFmInfoArea.Text.empty());
    EXPECT_EQ(v.vicsTrafficUpdateTimeInSeconds, 0);
    EXPECT_TRUE(v.vicsFmInfoAreaHistoryList.empty());
    EXPECT_TRUE(h.masterSwitchTraffic);
}

TEST(VicsSettings, ReadingKeepsTheAreaWhenAbsentAndThreeHistoryEntries)
{
    LocalVicsSettings h;
    // Differs from the built-in area, so the checks below show that the current area is kept and
    // not replaced by a default.
    h.vicsSettings.vicsFmInfoArea = {5, "Kanto"};
    // Four entries of field 15 with indexes 1 to 4, then 80 01 01, which is field 16, the master
    // switch. Field 12, the area, is missing.
    load("7A 02 08 01 7A 02 08 02 7A 02 08 03 7A 02 08 04 80 01 01", h);
    EXPECT_EQ(h.vicsSettings.vicsFmInfoArea.Index, 5);
    EXPECT_EQ(h.vicsSettings.vicsFmInfoArea.Text, "Kanto");
    // Fatal, because the next line reads element 2. The first three entries are kept in order and
    // the fourth, index 4, is dropped.
    ASSERT_EQ(h.vicsSettings.vicsFmInfoAreaHistoryList.size(), 3u);
    EXPECT_EQ(h.vicsSettings.vicsFmInfoAreaHistoryList[2].Index, 3);
    EXPECT_TRUE(h.masterSwitchTraffic);
    // Absent booleans are false.
    EXPECT_FALSE(h.vicsSettings.vicsRealTimeTrafficMap);

    // The area has 7 bytes: index 3 and a text of three bytes. C3 must be followed by a
    // continuation byte in UTF-8 and 28 is not one, so the text is not valid UTF-8 and still has
    // to arrive unchanged.
    load("62 07 08 03 12 03 C3 28 41", h);
    EXPECT_EQ(h.vicsSettings.vicsFmInfoArea.Index, 3);
    EXPECT_EQ(h.vicsSettings.vicsFmInfoArea.Text, std::string("\xC3\x28\x41", 3));
    // Unlike the area, the history is not kept when absent: the three entries from the first load
    // are gone.
    EXPECT_TRUE(h.vicsSettings.vicsFmInfoAreaHistoryList.empty());
}

TEST(TpegSettings, SwitchIsStoredEvenWhenOff)
{
    struct Case {
        const char* name;
        bool on;
        const char* hex;
    };
    // Off is an empty submessage, not an empty value. This keeps the stored form non-empty, which
    // matters because an empty string is refused when reading.
    const Case cases[] = {{"on", true, "0A 02 08 01"}, {"off", false, "0A 00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalTpegSettings h;
        h.masterSwitchTraffic = c.on;
        const std::string bytes = stored(h);
        EXPECT_EQ(hex(bytes), c.hex);
        LocalTpegSettings after;
        // Starting from the opposite value proves that decoding sets the switch in both cases.
        after.masterSwitchTraffic = !c.on;
        ASSERT_TRUE(bl::mgr::proto::decodeSettings(bytes, after));
        EXPECT_EQ(after.masterSwitchTraffic, c.on);
    }
}

TEST(TpegSettings, OffBeforeReadingWithoutSwitchAndAfterReset)
{
    LocalTpegSettings h;
    EXPECT_FALSE(h.masterSwitchTraffic);
    h.masterSwitchTraffic = true;
    // 08 is field 1 with a varint, whereas the switch is expected as a submessage with key 0A. The
    // bytes still decode, but the switch counts as absent and turns off.
    load("08 01", h);  // no field 1 as a message
    EXPECT_FALSE(h.masterSwitchTraffic);
    h.masterSwitchTraffic = true;
    h.resetToDefaults();
    EXPECT_FALSE(h.masterSwitchTraffic);
}

TEST(DestinationMemorySettings, NumberIsCopiedUnchanged)
{
    // The largest 32-bit value takes five bytes: four groups of seven bits cover 28 bits, and the
    // remaining four bits give 0F.
    const std::pair<uint32_t, const char*> cases[] = {
        {0, ""}, {3, "08 03"}, {300, "08 AC 02"}, {4294967295u, "08 FF FF FF FF 0F"}};
    for (const auto& [number, hexText] : cases) {
        SCOPED_TRACE(number);
        LocalDestinationMemorySettings h;
        h.lastGuidedRouteNumberOfWaypointsReached = number;
        EXPECT_EQ(hex(stored(h)), hexText);
        LocalDestinationMemorySettings after;
        // 7 occurs in none of the cases, so an unread value cannot be mistaken for a correct one.
        after.lastGuidedRouteNumberOfWaypointsReached = 7;
        // Zero is stored as no bytes at all, and an empty string does not decode, so there is
        // nothing to read back in that case.
        if (number != 0) {
            restart(h, after);
            EXPECT_EQ(after.lastGuidedRouteNumberOfWaypointsReached, number);
        }
    }
}

}  // namespace
