/*
 * Copies the map settings between the local struct, which holds its enumerations as plain
 * integers, and the interface record, which holds them as typed enumerations. toRecord and
 * fromRecord mirror each other field by field and share no state. A setting added to both structs
 * needs a line in both functions, otherwise its value is lost on the way. Neither function checks
 * that an integer names a known enumerator.
 */
#include "map/MapSettingsRecords.h"

namespace bl {
namespace mgr {
namespace map {

namespace {
namespace navigation = ::qz::iface::mgr::com::quellor::navigation;
namespace MapInfos = navigation::MapInfos;
}  // namespace

MapSettingsRecord toRecord(const LocalMapSettings::MapSettings& s) {
    MapSettingsRecord m;
    // The integer is the enumerator's own value, so 1 becomes HEAD_UP and fromRecord turns it back
    // into 1. Renumbering an enumeration would change the meaning of integers kept from before.
    m.mapOrientation = static_cast<MapInfos::MapOrientation>(s.mapOrientation);
    m.mapPitch = static_cast<MapInfos::MapPitch>(s.mapPitch);
    m.mapLongRange = s.mapLongRange;
    m.mapColorStyle = static_cast<navigation::MapSettings::MapColorStyle>(s.mapColorStyle);
    m.mapLightMode = static_cast<navigation::MapSettings::MapLightMode>(s.mapLightMode);
    m.mapTextSize = static_cast<navigation::MapSettings::MapTextSize>(s.mapTextSize);
    m.northUpZoomOut = s.northUpZoomOut;
    m.isAutoZoomEnabled = s.isAutoZoomEnabled;
    m.isAutoShowTurnListOnFreewayEnabled = s.isAutoShowTurnListOnFreewayEnabled;
    m.isAudioDisplayOnMapEnabled = s.isAudioDisplayOnMapEnabled;
    m.isShowAllFreewayExitsOnMapEnabled = s.isShowAllFreewayExitsOnMapEnabled;
    m.mapLeftViewOrientation = static_cast<MapInfos::MapOrientation>(s.mapLeftViewOrientation);
    m.mapLeftViewLongRange = s.mapLeftViewLongRange;
    // The record's scale is signed: ids up to 2147483647 pass unchanged, so 6 goes out as 6 and
    // comes back as 6.
    m.mapLeftViewMapScale = static_cast<std::int32_t>(s.mapLeftViewMapScale);
    m.isSmallStepZoomingOnMapEnabled = s.isSmallStepZoomingOnMapEnabled;
    m.isWeatherDisplayEnabled = s.isWeatherDisplayEnabled;
    m.isTrafficDisplayEnabled = s.isTrafficDisplayEnabled;
    m.isJunctionViewEnabled = s.isJunctionViewEnabled;
    m.isThreeDBuildingEnabled = s.isThreeDBuildingEnabled;
    m.isThreeDLandmarkEnabled = s.isThreeDLandmarkEnabled;
    m.isShowMapSatelliteViewEnabled = s.isShowMapSatelliteViewEnabled;
    m.isDirectionLineEnabled = s.isDirectionLineEnabled;
    return m;
}

// Reads back the same fields that toRecord fills. A record from elsewhere may carry a negative
// left view scale, the one value altered here: -1 is read as 0, and toRecord would then send 0.
LocalMapSettings::MapSettings fromRecord(const MapSettingsRecord& m) {
    LocalMapSettings::MapSettings s;
    s.mapOrientation = static_cast<std::int32_t>(m.mapOrientation);
    s.mapPitch = static_cast<std::int32_t>(m.mapPitch);
    s.mapLongRange = m.mapLongRange;
    s.mapColorStyle = static_cast<std::int32_t>(m.mapColorStyle);
    s.mapLightMode = static_cast<std::int32_t>(m.mapLightMode);
    s.mapTextSize = static_cast<std::int32_t>(m.mapTextSize);
    s.northUpZoomOut = m.northUpZoomOut;
    s.isAutoZoomEnabled = m.isAutoZoomEnabled;
    s.isAutoShowTurnListOnFreewayEnabled = m.isAutoShowTurnListOnFreewayEnabled;
    s.isAudioDisplayOnMapEnabled = m.isAudioDisplayOnMapEnabled;
    s.isShowAllFreewayExitsOnMapEnabled = m.isShowAllFreewayExitsOnMapEnabled;
    s.mapLeftViewOrientation = static_cast<std::int32_t>(m.mapLeftViewOrientation);
    s.mapLeftViewLongRange = m.mapLeftViewLongRange;
    // A negative scale from the wire is no scale id.
    s.mapLeftViewMapScale = m.mapLeftViewMapScale < 0 ? 0u : static_cast<std::uint32_t>(m.mapLeftViewMapScale);
    s.isSmallStepZoomingOnMapEnabled = m.isSmallStepZoomingOnMapEnabled;
    s.isWeatherDisplayEnabled = m.isWeatherDisplayEnabled;
    s.isTrafficDisplayEnabled = m.isTrafficDisplayEnabled;
    s.isJunctionViewEnabled = m.isJunctionViewEnabled;
    s.isThreeDBuildingEnabled = m.isThreeDBuildingEnabled;
    s.isThreeDLandmarkEnabled = m.isThreeDLandmarkEnabled;
    s.isShowMapSatelliteViewEnabled = m.isShowMapSatelliteViewEnabled;
    s.isDirectionLineEnabled = m.isDirectionLineEnabled;
    return s;
}

}  // namespace map
}  // namespace mgr
}  // namespace bl
