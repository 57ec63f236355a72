#pragma once

#include "proto/ISettings.h"

#include "MapControllerSettings.pb.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace bl::mgr::map {

// The map controller's persisted settings, shared by reference between the map controller and
// its map view brokers: map settings, text filters, detail triggers, split mode and map view, the
// tracking dots with their settings, the POI categories shown in the map, the primary view's map
// scale and the user's avoid areas. Stored as MapControllerSettings under "bl_mgr_map_settings".
// Enumeration members hold the Map interface's numbers unchanged. Used on the main manager's
// agent; only the tracking members are also guarded by trackingMutex().
class LocalMapSettings : public proto::ISettings<proto::settings::map::MapControllerSettings> {
public:
    struct MapSettings {
        int32_t mapOrientation = 0;
        int32_t mapPitch = 0;
        bool mapLongRange = false;
        int32_t mapColorStyle = 0;
        int32_t mapLightMode = 0;
        int32_t mapTextSize = 0;
        bool northUpZoomOut = false;
        bool isAutoZoomEnabled = false;
        bool isAutoShowTurnListOnFreewayEnabled = false;
        bool isAudioDisplayOnMapEnabled = false;
        bool isShowAllFreewayExitsOnMapEnabled = false;
        int32_t mapLeftViewOrientation = 0;
        bool mapLeftViewLongRange = false;
        uint32_t mapLeftViewMapScale = 0;
        bool isSmallStepZoomingOnMapEnabled = false;
        bool isWeatherDisplayEnabled = false;
        bool isTrafficDisplayEnabled = false;
        bool isJunctionViewEnabled = false;
        bool isThreeDBuildingEnabled = false;
        bool isThreeDLandmarkEnabled = false;
        bool isShowMapSatelliteViewEnabled = false;
        bool isDirectionLineEnabled = false;
    };

    struct MapTextFilterSettings {
        bool roadNameFilter = false;
        bool facilityNameFilter = false;
        bool placeNameFilter = false;
        bool intersectionNameFilter = false;
    };

    struct MapDetailTriggerSettings {
        bool addressBookIcons = false;
        bool tmcTrafficIcons = false;
        bool destinationWaypointIcons = false;
        bool showPopUpForPOIs = false;
        bool latLongInfo = false;
        bool streets = false;
    };

    struct TrackDot {
        double latitude = 0.0;
        double longitude = 0.0;
        double dotValue = 0.0;
    };

    struct GeoPos2D {
        double latitude = 0.0;
        double longitude = 0.0;
    };

    // One avoid area the user created in the map.
    struct AvoidAreaProtoInfo {
        std::string name;
        // The HMI's avoid-area id.
        uint64_t id = 0;
        std::string address;
        // The engine blockage of the area, 0 until the engine has registered it.
        uint32_t blockageId = 0;
        // Map element id of the polygon that draws the area.
        uint64_t elementId = 0;
        uint16_t scaleId = 0;
        GeoPos2D center;
        // Top-left, top-right, bottom-right, bottom-left.
        std::vector<GeoPos2D> corners;
    };

    static constexpr const char* kSettingsName = "bl_mgr_map_settings";
    // Polygon element ids of avoid areas count upward from here.
    static constexpr uint64_t kFirstAvoidAreaPolygonId = 1118481;
    // The most tracking dots kept: the largest ring the tracker may be configured with
    // ([IVI] map_tracking_max_points) holds no more.
    static constexpr std::size_t kMaxTrackDots = 100000;
    // An avoid area is a square: top-left, top-right, bottom-right, bottom-left.
    static constexpr std::size_t kAvoidAreaCorners = 4;

    LocalMapSettings();
    LocalMapSettings(const LocalMapSettings&) = delete;
    LocalMapSettings& operator=(const LocalMapSettings&) = delete;

    // Tells every settings listener first, then fills the message. Always writes the map
    // settings, text filters, detail triggers, split mode, map view, tracking dots and map scale;
    // the POI categories and avoid areas only when there are any; never the weather layer's
    // message (`mapWeatherSettings`).
    bool toProto(Message& message) override;
    // Takes over what is present. Absent map settings, text filters, detail triggers or map scale
    // leave the held values; absent categories or avoid areas empty the lists; absent split mode
    // or map view read as 0; absent tracking dots read as tracking off, distance 0, no dots. A
    // scale id outside 0..65535 is not taken over. Of longer lists the newest kMaxTrackDots
    // dots are kept, the first POI categories and avoid areas up to [bounds] list_entries each,
    // and the first kAvoidAreaCorners corners of an area.
    bool fromProto(const Message& message) override;
    // The same from the stored bytes, an entry at a time: entries beyond the bounds are decoded
    // (the file must decode as a whole) but never held.
    bool fromBytes(const void* data, std::size_t size, std::string& leftOut) override;
    void resetToDefaults() override;
    const char* getSettingsName() const override;

    // Listeners are not owned and must be removed before they go away.
    void addSettingsListener(proto::ISettingsListener<LocalMapSettings>* listener);
    void removeSettingsListener(proto::ISettingsListener<LocalMapSettings>* listener);

    // Guards isTrackingDotDisplayOnMapEnabled, mapTrackingDotsDistance and trackList.
    std::mutex& trackingMutex() { return m_trackingMutex; }

    // The id for a new avoid area: the last area's id plus one, or 1 for an empty list.
    uint64_t nextAvoidAreaId() const;
    // The polygon element id for a new avoid area: the last area's plus one, or
    // kFirstAvoidAreaPolygonId for an empty list.
    uint64_t nextAvoidAreaPolygonId() const;

    MapSettings mapSettings;
    // The interface's split mode (INTERSECTION 0, DRIVE_REPORT 1, TURN_LIST 2, FULL_MAP 3), the
    // record MapViewSettings; stored in the MapViewSettings part.
    int32_t mapHMISplitMode = 0;
    bool isTrackingDotDisplayOnMapEnabled = false;
    // Metres: 50, 100, 200 or 500.
    int32_t mapTrackingDotsDistance = 0;
    // Oldest first.
    std::vector<TrackDot> trackList;
    // The interface's map view (MAPVIEW_2D 0, MAPVIEW_2D_SPLIT 1, MAPVIEW_3D 2, MAPVIEW_3D_SPLIT 3),
    // the record ChangeMapViewSettings; stored in the ChangeMapViewSettings part.
    int32_t mapView = 0;
    // Map scale id of the primary map view.
    uint16_t mapScaleId = 0;
    // POI category numbers whose icons the map shows, in the order kept.
    std::vector<int32_t> poiCategoryIds;
    MapDetailTriggerSettings mapDetailTriggerSettings;
    MapTextFilterSettings mapTextFilterSettings;
    // In order of creation.
    std::vector<AvoidAreaProtoInfo> m_avoidAreaProtoInfoList;

private:
    // What fromProto and fromBytes share once the lists are read: the other values from the
    // message (whose lists are not read here), the lists as given.
    void takeOver(const Message& message, std::vector<TrackDot> dots, std::vector<int32_t>& categories,
                  std::vector<AvoidAreaProtoInfo>& areas);

    std::vector<proto::ISettingsListener<LocalMapSettings>*> m_listeners;
    std::mutex m_trackingMutex;
};

}  // namespace bl::mgr::map
