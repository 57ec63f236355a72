// The Map records: the enumerator numbers in-process clients exchange as they are (sparse,
// negative and without a zero), the two members that do not start at zero, and the deepest
// records on both sides.

#include "idl/convert/navigation/Map.h"
#include "idl/testing/navigation/Map.h"

#include "fcallcpp/testing/RecordSuites.h"

#include <gtest/gtest.h>

QZ_RECORD_ROUND_TRIP_TESTS(
    navigation, Map,
    RecordSides<sdk::MapInfos::ViewModeConfiguration, mgr::MapInfos::ViewModeConfiguration>,
    RecordSides<sdk::MapInfos::PickingResults, mgr::MapInfos::PickingResults>,
    RecordSides<sdk::MapInfos::TouchEventInfo, mgr::MapInfos::TouchEventInfo>,
    RecordSides<sdk::MapInfos::IntersectionMapVectorDataInfos,
                mgr::MapInfos::IntersectionMapVectorDataInfos>,
    RecordSides<sdk::MapInfos::AvoidAreaHMIOverlay, mgr::MapInfos::AvoidAreaHMIOverlay>,
    RecordSides<sdk::MapInfos::StreetViewPreviewImageInfo, mgr::MapInfos::StreetViewPreviewImageInfo>,
    RecordSides<sdk::MapInfos::GeoFence, mgr::MapInfos::GeoFence>,
    RecordSides<sdk::MapSettings::MapSettings, mgr::MapSettings::MapSettings>,
    RecordSides<sdk::MapSettings::MapDynamicIconSettings, mgr::MapSettings::MapDynamicIconSettings>);

namespace {

namespace sdk = qz::sdk::com::quellor::navigation;
namespace mgr = qz::iface::mgr::com::quellor::navigation;

TEST(MapRecords, EnumeratorNumbersAreThoseOfTheInterface) {
    struct Case {
        const char* name;
        long long value;
        long long expected;
    };
    using namespace sdk;
#define QZ_CASE(e, v) \
    { #e, static_cast < long long>(e), v }
    const Case cases[] = {
        QZ_CASE(MapInfos::MapCameraMode::INVALID, -1),
        QZ_CASE(MapInfos::MapCameraMode::FREE, 0),
        QZ_CASE(MapInfos::MapCameraMode::ROUTE_RUBBER, 22),
        QZ_CASE(MapInfos::DataLoadingStatus::FAILURE, -1),
        QZ_CASE(MapInfos::DataLoadingStatus::ALL_LOADED, 5),
        QZ_CASE(MapInfos::DataRenderingStatus::FAILURE, -1),
        QZ_CASE(MapInfos::RotationSpeed::ROTATION_SPEED_1, 1),
        QZ_CASE(MapInfos::RotationSpeed::ROTATION_SPEED_9, 9),
        QZ_CASE(MapInfos::ScrollSpeed::SCROLL_SPEED_9, 8),
        QZ_CASE(MapSettings::EnabledMapPOICategories::RECREATION, 3),
        QZ_CASE(MapSettings::EnabledMapPOICategories::GOVERNMENT_AGENCY, 708),
        QZ_CASE(MapSettings::EnabledMapPOICategories::ZANTREL_DEALER, 1179),
        QZ_CASE(MapInfos::MapPitch::_3D, 1),
        QZ_CASE(MapInfos::StormAttributesAvailability::AVAILABLE, 1),
        QZ_CASE(MapInfos::StreetViewFeatureStatus::AVAILABLE, 0),
        QZ_CASE(MapInfos::ScreenId::CLUSTER, 2),
        QZ_CASE(MapInfos::MapViewId::FOUR, 3),
        QZ_CASE(MapSettings::MapTrackingDotsDistance::FIFTY_METER, 50),
        QZ_CASE(MapSettings::MapTrackingDotsDistance::FIVE_HUNDRED_METER, 500),
        QZ_CASE(MapSettings::MapCarsorType::ONCEPT_CAR_1, 1),
        QZ_CASE(MapSettings::MapCarsorType::SPECIAL, 7),
    };
#undef QZ_CASE
    for (const Case& c : cases) EXPECT_EQ(c.expected, c.value) << c.name;
}

// Everything starts at zero except a POI category (RECREATION, the lowest) and the tracking-dot
// distance (fifty metres); a rotation speed starts at 0, which names no speed.
TEST(MapRecords, OnlyThePoiCategoryAndTheTrackingDotDistanceStartAboveZero) {
    EXPECT_EQ(mgr::MapSettings::EnabledMapPOICategories::RECREATION, mgr::Map::AddPOICategroyIdArg().CategroyId);
    EXPECT_EQ(mgr::MapSettings::MapTrackingDotsDistance::FIFTY_METER,
              mgr::MapSettings::MapTrackingDotsSettings().mapTrackingDotsDistance);
    EXPECT_EQ(0, static_cast<int>(mgr::Map::StartRotatingMapArg().rotationSpeed));
    const mgr::Map::MapCameraModeInfoStatus camera;
    EXPECT_EQ(mgr::MapInfos::MapViewId::PRIMARY, camera.mapViewId);
    EXPECT_EQ(mgr::MapInfos::MapCameraMode::FREE, camera.mapCameraModeInfo.mapCameraMode);
    const sdk::MapInfos::TouchEventInfo touch;
    ASSERT_EQ(0u, touch.touchGestureTypeDetail.index());
    EXPECT_EQ(sdk::MapInfos::TouchGestureTapType::TAP_NONE,
              std::get<0>(touch.touchGestureTypeDetail).touchGestureTapType);
    const sdk::MapInfos::ViewModeOptions options;
    EXPECT_FALSE(options.areWeatherIconsVisibleValid || options.trafficFlowDisplayLimitValid);
}

// A flag that says "not set" does not empty its value, and an out-of-table number survives.
TEST(MapRecords, ValuesBehindClearedFlagsAndUnnamedNumbersAreCarried) {
    sdk::MapInfos::GeoFence fence;
    fence.geoCoordinate2.latitude = 48.5;
    fence.radius = 250;
    fence.radiusValid = false;
    fence.geoFenceType = static_cast<sdk::MapInfos::GeoFenceType>(7);
    const mgr::MapInfos::GeoFence converted = toMgr(fence);
    EXPECT_FALSE(converted.geoCoordinate2Valid || converted.radiusValid);
    EXPECT_EQ(48.5, converted.geoCoordinate2.latitude);
    EXPECT_EQ(250u, converted.radius);
    EXPECT_EQ(7, static_cast<int>(converted.geoFenceType));
    EXPECT_EQ(fence, toSdk(converted));
}

}  // namespace
