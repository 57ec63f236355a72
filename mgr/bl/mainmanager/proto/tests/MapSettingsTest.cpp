// Rules of the map settings holder: built-in values, which parts are written, how absent parts
// read, the settings listeners, the avoid-area ids and the range of scale ids.

#include "HolderSupport.h"

#include "proto/LocalMapSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using bl::mgr::map::LocalMapSettings;
using wiretest::hex;
using wiretest::load;
using wiretest::restart;
using wiretest::stored;
using wiretest::topLevelFields;

namespace mappb = bl::mgr::proto::settings::map;

// The holder is const and nothing is loaded into it, so these are the values its constructor
// leaves. Later tests count on them, for example on the filled category list and the dot distance
// of 200.
TEST(MapSettings, BuiltInValues)
{
    const LocalMapSettings h;
    const auto& s = h.mapSettings;
    EXPECT_EQ(s.mapOrientation, mappb::MAP_ORIENTATION_NORTH_UP);
    EXPECT_EQ(s.mapPitch, mappb::MAP_PITCH_2D);
    EXPECT_EQ(s.mapColorStyle, mappb::MAP_COLOR_STYLE_TYPE_1);
    EXPECT_EQ(s.mapLightMode, mappb::MAP_LIGHT_MODE_AUTO);
    EXPECT_EQ(s.mapTextSize, mappb::MAP_TEXT_SIZE_MEDIUM);
    EXPECT_EQ(s.mapLeftViewOrientation, mappb::MAP_ORIENTATION_NORTH_UP);
    EXPECT_EQ(s.mapLeftViewMapScale, 2u);
    EXPECT_TRUE(s.mapLongRange && s.isAudioDisplayOnMapEnabled && s.mapLeftViewLongRange &&
                s.isThreeDBuildingEnabled && s.isThreeDLandmarkEnabled && s.isDirectionLineEnabled);
    EXPECT_FALSE(s.northUpZoomOut || s.isAutoZoomEnabled || s.isAutoShowTurnListOnFreewayEnabled ||
                 s.isShowAllFreewayExitsOnMapEnabled || s.isSmallStepZoomingOnMapEnabled ||
                 s.isWeatherDisplayEnabled || s.isTrafficDisplayEnabled || s.isJunctionViewEnabled ||
                 s.isShowMapSatelliteViewEnabled);
    EXPECT_EQ(h.mapHMISplitMode, mappb::MAP_HMI_SPLIT_MODE_FULL_MAP);
    EXPECT_EQ(h.mapView, mappb::MAPVIEW_2D);
    EXPECT_TRUE(h.isTrackingDotDisplayOnMapEnabled);
    EXPECT_EQ(h.mapTrackingDotsDistance, 200);
    EXPECT_TRUE(h.trackList.empty());
    EXPECT_EQ(h.mapScaleId, 3u);
    // Comparing vectors covers the order as well as the ids, so a sorted list would fail here.
    EXPECT_EQ(h.poiCategoryIds, (std::vector<int32_t>{1179, 101, 201, 202}));
    const auto& t = h.mapDetailTriggerSettings;
    EXPECT_TRUE(t.addressBookIcons && t.tmcTrafficIcons && t.destinationWaypointIcons && t.showPopUpForPOIs &&
                t.latLongInfo && t.streets);
    const auto& f = h.mapTextFilterSettings;
    EXPECT_TRUE(f.roadNameFilter && f.facilityNameFilter && f.placeNameFilter && f.intersectionNameFilter);
    EXPECT_TRUE(h.m_avoidAreaProtoInfoList.empty());
}

// A reset holder is not the same as a new one: these three display switches start as false but
// keep their current value over a reset. Assigning a fresh struct in the reset would lose them.
TEST(MapSettings, ResetLeavesWeatherTrafficAndJunctionDisplay)
{
    LocalMapSettings h;
    h.mapSettings.isWeatherDisplayEnabled = true;
    h.mapSettings.isTrafficDisplayEnabled = true;
    h.mapSettings.isJunctionViewEnabled = true;
    // The control value: its return from true to false shows that the reset did reach this struct.
    h.mapSettings.isAutoZoomEnabled = true;
    h.resetToDefaults();
    EXPECT_TRUE(h.mapSettings.isWeatherDisplayEnabled && h.mapSettings.isTrafficDisplayEnabled &&
                h.mapSettings.isJunctionViewEnabled);
    EXPECT_FALSE(h.mapSettings.isAutoZoomEnabled);
}

// Field 3 is written only with category ids and field 10 only with avoid areas. The other listed
// parts are written even when their content is all zero, because an absent part and an empty one
// read differently.
TEST(MapSettings, WrittenPartsDependOnTheLists)
{
    struct Case {
        const char* name;
        std::function<void(LocalMapSettings&)> setup;
        std::vector<int> fields;
    };
    const Case cases[] = {
        {"built-in", [](LocalMapSettings&) {}, {1, 2, 3, 4, 5, 6, 8, 9}},
        {"no categories", [](LocalMapSettings& h) { h.poiCategoryIds.clear(); }, {1, 2, 4, 5, 6, 8, 9}},
        {"an avoid area and no categories",
         [](LocalMapSettings& h) {
             h.poiCategoryIds.clear();
             h.m_avoidAreaProtoInfoList.emplace_back();
         },
         {1, 2, 4, 5, 6, 8, 9, 10}},
        {"every value zero",
         [](LocalMapSettings& h) {
             // Value-initialised structs hold zeros here, unlike the same members of a new holder,
             // which carry the built-in values.
             h.mapSettings = LocalMapSettings::MapSettings();
             h.mapTextFilterSettings = LocalMapSettings::MapTextFilterSettings();
             h.mapDetailTriggerSettings = LocalMapSettings::MapDetailTriggerSettings();
             h.poiCategoryIds.clear();
             h.mapHMISplitMode = 0;
             h.isTrackingDotDisplayOnMapEnabled = false;
             h.mapTrackingDotsDistance = 0;
             h.mapScaleId = 0;
         },
         {1, 2, 4, 5, 6, 8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalMapSettings h;
        c.setup(h);
        EXPECT_EQ(topLevelFields(stored(h)), c.fields);
    }

    LocalMapSettings zero;
    // Takes the setup of the fourth case by its index, so inserting or moving a case before it
    // would check another holder here.
    cases[3].setup(zero);
    // Seven parts, each a key and length 0: 0A is field 1 with wire type 2 (1 * 8 + 2), 4A is
    // field 9 (9 * 8 + 2). Zero values take no bytes, but the key still tells a reader that the
    // part was there.
    EXPECT_EQ(hex(stored(zero)), "0A 00 12 00 22 00 2A 00 32 00 42 00 4A 00");
}

// The parts are named after the interface records they keep: ChangeMapViewSettings (field 5)
// holds the map view, MapViewSettings (field 6) the split mode.
TEST(MapSettings, MapViewAndSplitModeAreStoredInThePartsOfTheirRecords)
{
    LocalMapSettings h;
    h.poiCategoryIds.clear();
    h.mapView = mappb::MAPVIEW_3D_SPLIT;
    h.mapHMISplitMode = mappb::MAP_HMI_SPLIT_MODE_TURN_LIST;
    const std::string bytes = hex(stored(h));
    // 2A is field 5 with the view 3, 32 is field 6 with the split mode 2. The numbers differ, so
    // values swapped between the two parts would be noticed. A substring is enough because other
    // parts stand before and after.
    EXPECT_NE(bytes.find("2A 02 08 03 32 02 08 02"), std::string::npos) << bytes;

    LocalMapSettings after;
    load("2A 02 08 01 32 02 08 02", after);
    EXPECT_EQ(after.mapView, mappb::MAPVIEW_2D_SPLIT);
    EXPECT_EQ(after.mapHMISplitMode, mappb::MAP_HMI_SPLIT_MODE_TURN_LIST);
}

TEST(MapSettings, AbsentPartsOnReading)
{
    // The holder is moved away from its built-in values, so that a part left alone can be told
    // from one that falls back to them: the filters are built in as true and must still be false
    // after the load.
    LocalMapSettings h;
    h.mapSettings.mapColorStyle = mappb::MAP_COLOR_STYLE_TYPE_4;
    h.mapTextFilterSettings.roadNameFilter = false;
    h.mapDetailTriggerSettings.streets = false;
    h.mapHMISplitMode = mappb::MAP_HMI_SPLIT_MODE_TURN_LIST;
    h.mapView = mappb::MAPVIEW_3D;
    h.trackList.push_back({1.0, 2.0, 10.0});
    h.m_avoidAreaProtoInfoList.emplace_back();

    load("4A 02 08 05", h);  // the map scale alone
    EXPECT_EQ(h.mapScaleId, 5u);
    // Kept as they were.
    EXPECT_EQ(h.mapSettings.mapColorStyle, mappb::MAP_COLOR_STYLE_TYPE_4);
    EXPECT_FALSE(h.mapTextFilterSettings.roadNameFilter);
    EXPECT_FALSE(h.mapDetailTriggerSettings.streets);
    // Read as empty or zero.
    EXPECT_TRUE(h.poiCategoryIds.empty());
    EXPECT_TRUE(h.m_avoidAreaProtoInfoList.empty());
    EXPECT_EQ(h.mapHMISplitMode, 0);
    EXPECT_EQ(h.mapView, 0);
    // The dot switch and distance were not set above. Their built-in true and 200 become false and
    // 0, because an absent tracking part reads like an empty one.
    EXPECT_FALSE(h.isTrackingDotDisplayOnMapEnabled);
    EXPECT_EQ(h.mapTrackingDotsDistance, 0);
    EXPECT_TRUE(h.trackList.empty());

    load("0A 00", h);  // map settings present and all zero; map scale absent
    // A part that is present but empty counts as stored zeros: the colour style goes from TYPE_4
    // to 0, where the absent part before had left it alone. The scale still has the 5 of the first
    // load.
    EXPECT_EQ(h.mapSettings.mapColorStyle, 0);
    EXPECT_EQ(h.mapScaleId, 5u);
}

TEST(MapSettings, ScaleIdsOutsideSixteenBitsAreNotTakenOver)
{
    struct Case {
        const char* name;
        int64_t stored;
        uint16_t expected;
    };
    const Case cases[] = {
        {"largest", 65535, 65535},
        {"too large", 65536, 7},
        {"negative", -1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mappb::MapControllerSettings message;
        // The message fields have 32 bits, the holder's ids 16. The map scale takes -1 as it is,
        // while the unsigned area scale receives 4294967295. Plain narrowing would make 65535 of
        // both, and 0 of 65536.
        message.mutable_mapscale()->set_scaleid(static_cast<int32_t>(c.stored));
        message.mutable_avoidareaprotoinfolist()->add_avoidareaprotoinfos()->set_mapscaleid(
            static_cast<uint32_t>(c.stored));
        LocalMapSettings h;
        h.mapScaleId = 7;
        // An id out of range does not fail the reading; only that value is left out.
        ASSERT_TRUE(h.fromProto(message));
        EXPECT_EQ(h.mapScaleId, c.expected);
        // A refused id leaves the map scale at the held 7. An area is built anew from the message
        // and has no earlier value to keep, so its scale is 0.
        EXPECT_EQ(h.m_avoidAreaProtoInfoList.at(0).scaleId, c.expected == 7 ? 0 : c.expected);
    }
}

TEST(MapSettings, DotsAndAvoidAreasSurviveARestartInOrder)
{
    LocalMapSettings before;
    before.trackList = {{0.0, 139.5, 10.0}, {35.25, 139.75, 10.0}, {-1.5, 0.0, 3.0}};
    before.poiCategoryIds = {202, 1179};
    before.m_avoidAreaProtoInfoList.push_back(
        {"First", 1, "Here", 11, 1118481, 4, {35.0, 139.0}, {{35.1, 138.9}, {35.1, 139.1}, {34.9, 139.1}, {34.9, 138.9}}});
    // The second area sits at the edges: empty address, blockage id 0, no corners, and the largest
    // scale id that fits.
    before.m_avoidAreaProtoInfoList.push_back({"Second", 2, "", 0, 1118482, 65535, {0.0, 0.0}, {}});

    LocalMapSettings after;
    restart(before, after);
    ASSERT_EQ(after.trackList.size(), 3u);
    EXPECT_EQ(after.trackList[0].latitude, 0.0);
    EXPECT_EQ(after.trackList[1].latitude, 35.25);
    EXPECT_EQ(after.trackList[2].dotValue, 3.0);
    EXPECT_EQ(after.poiCategoryIds, (std::vector<int32_t>{202, 1179}));
    ASSERT_EQ(after.m_avoidAreaProtoInfoList.size(), 2u);
    const auto& first = after.m_avoidAreaProtoInfoList[0];
    EXPECT_EQ(first.name, "First");
    EXPECT_EQ(first.address, "Here");
    EXPECT_EQ(first.blockageId, 11u);
    EXPECT_EQ(first.elementId, 1118481u);
    EXPECT_EQ(first.scaleId, 4u);
    ASSERT_EQ(first.corners.size(), 4u);
    EXPECT_EQ(first.corners[2].latitude, 34.9);
    EXPECT_EQ(after.m_avoidAreaProtoInfoList[1].scaleId, 65535u);
    // Writing the restored holder again must give the same bytes, which also covers the stored
    // values not compared one by one above.
    EXPECT_EQ(hex(stored(after)), hex(stored(before)));
}

class TrackCopier : public bl::mgr::proto::ISettingsListener<LocalMapSettings> {
public:
    void updateSettings(LocalMapSettings& settings) override
    {
        ++calls;
        // Assigns and does not append, so a second call would leave one dot as well and only the
        // counter would show it.
        settings.trackList = {{48.0, 11.5, 10.0}};
    }
    int calls = 0;
};

TEST(MapSettings, ListenersUpdateTheHolderBeforeItIsWritten)
{
    LocalMapSettings h;
    TrackCopier copier;
    h.addSettingsListener(&copier);
    h.addSettingsListener(&copier);  // added once only

    mappb::MapControllerSettings message;
    ASSERT_TRUE(h.toProto(message));
    EXPECT_EQ(copier.calls, 1);
    ASSERT_EQ(message.maptrackingdotssettings().trackingdots_size(), 1);
    // The holder's own track list was empty until toProto ran, so a dot in the message shows that
    // the listener was called before the values were copied.
    EXPECT_EQ(message.maptrackingdotssettings().trackingdots(0).latitude(), 48.0);

    h.removeSettingsListener(&copier);
    mappb::MapControllerSettings again;
    h.toProto(again);
    EXPECT_EQ(copier.calls, 1);
}

// A new id is the last area's id plus one, not the highest plus one: after ids 5 and 2 it is 3,
// where the highest would give 6. Polygon ids follow the same rule, and an empty list starts at 1
// and 1118481.
TEST(MapSettings, NewAvoidAreaIdsFollowTheLastArea)
{
    struct Case {
        const char* name;
        std::vector<std::pair<uint64_t, uint64_t>> areas;  // id, polygon element id
        uint64_t nextId;
        uint64_t nextPolygonId;
    };
    const Case cases[] = {
        {"empty list", {}, 1, 1118481},
        {"one area", {{1, 1118481}}, 2, 1118482},
        {"last area counts, not the largest", {{5, 1118490}, {2, 1118483}}, 3, 1118484},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalMapSettings h;
        for (const auto& [id, polygon] : c.areas) {
            LocalMapSettings::AvoidAreaProtoInfo area;
            area.id = id;
            area.elementId = polygon;
            h.m_avoidAreaProtoInfoList.push_back(area);
        }
        EXPECT_EQ(h.nextAvoidAreaId(), c.nextId);
        EXPECT_EQ(h.nextAvoidAreaPolygonId(), c.nextPolygonId);
    }
}

}  // namespace
