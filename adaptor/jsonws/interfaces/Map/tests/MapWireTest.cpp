// Map on the wire: signal, request and result texts typed from the interface's JSON tables
// (keys and their spellings, enumerator names, numbers, nesting and the refusals), against the
// provider on the whole road with a recording fake of the manager-side interface.

#include "ProviderCases.h"
#include "WireSignals.h"

#include "idl/jsonws/navigation/Map.h"
#include "idl/jsonws/navigation/MapProvider.h"
#include "idl/testing/navigation/Map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace qz::iface::adaptor::jsonws::test {
namespace {

// Pins the JSON of Map in both directions. Status values are pushed through signalArgs and the
// args object that leaves is compared with a parsed literal; request texts go in through
// Cases::expectIssued or Cases::issued, whose callbacks inspect the typed argument and may fill in
// the result; misshapen requests go through Cases::expectRefused. The comparison is between
// Json::Value trees, so spacing and key order do not count, but key spelling, the presence of a
// key and the kind of a number do.
QZ_JSON_PROVIDER_CASES(navigation, Map);
using M = mgr::Map;
namespace MI = mgr::MapInfos;
namespace MS = mgr::MapSettings;

// Ends with the dot so that a member name can follow directly, as in
// com.quellor.navigation.Map.TouchEventInfo.
const char* const PREFIX = "com.quellor.navigation.Map.";

template <class Attribute>
Json::Value signalArgs(const typename Attribute::Record::status_type& value) {
    // The attribute has to be named at the call, because the value's type is looked up through its
    // Record and cannot be deduced. In return a caller may pass a plain braced list and it becomes
    // the right status type.
    return pushedSignalArgs<World, Attribute>(PREFIX, value);
}

// Enumerators leave as their names, not as numbers, and a field nobody set is still written with
// its default. The view id's default is PRIMARY, which is why the later tests expect it without
// setting it.
TEST(MapWire, ViewAndModeSignals) {
    M::LinkedModeStatus linked;
    linked.mapViewId = MI::MapViewId::SECONDARY;
    linked.isInLinkedMode = true;
    EXPECT_EQ(parse(R"({"mapViewId":"SECONDARY","isInLinkedMode":true})"),
              signalArgs<M::LinkedModeAttribute>(linked));
    // A default-made status shows that false is written out rather than the key being left off.
    EXPECT_EQ(parse(R"({"isAutoZoomActive":false})"),
              signalArgs<M::AutoZoomActiveAttribute>(M::AutoZoomActiveStatus()));
    EXPECT_EQ(parse(R"({"isMapFrozen":true})"),
              signalArgs<M::MapFreezeStateAttribute>(M::MapFreezeStateStatus{true}));
    EXPECT_EQ(parse(R"({"isExist":true})"),
              signalArgs<M::IsDatabaseExistInfoAttribute>(M::IsDatabaseExistInfoStatus{true}));

    M::MapScreenModeChangeStatus screen;
    screen.MapScreenMode = MI::MapScreenMode::DIRECTION_LIST;
    EXPECT_EQ(parse(R"({"MapScreenMode":"DIRECTION_LIST"})"),
              signalArgs<M::MapScreenModeChangeAttribute>(screen));
    // This enumerator carries its full MAPDIMENSION_3D name, while the pitch further down writes
    // the same idea as _3D. The two enums have separate name tables.
    M::MapDimensionModeChangeStatus dimension;
    dimension.MapDimensionMode = MI::MapDimensionMode::MAPDIMENSION_3D;
    EXPECT_EQ(parse(R"({"MapDimensionMode":"MAPDIMENSION_3D"})"),
              signalArgs<M::MapDimensionModeChangeAttribute>(dimension));

    M::MapLightModeChangedStatus light;
    light.mapLightMode = MI::ActiveStyle::STYLE_NIGHT;
    EXPECT_EQ(parse(R"({"mapLightMode":"STYLE_NIGHT"})"),
              signalArgs<M::MapLightModeChangedAttribute>(light));
    // 5 is no enumerator of this type. The key stays and its value becomes an empty string;
    // neither the number nor an error goes out. In the other direction an empty name is refused,
    // so such a text cannot be sent back as a request.
    light.mapLightMode = static_cast<MI::ActiveStyle>(5);
    EXPECT_EQ(parse(R"({"mapLightMode":""})"), signalArgs<M::MapLightModeChangedAttribute>(light));
    M::MapMultiViewInfoStatus multi;
    multi.mapMultiViewInfo.multiViewMode = MI::MultiViewMode::SPLIT;
    EXPECT_EQ(parse(R"({"mapMultiViewInfo":{"multiViewMode":"SPLIT"}})"),
              signalArgs<M::MapMultiViewInfoAttribute>(multi));

    M::ViewStatusInfosStatus view;
    view.mapViewId = MI::MapViewId::THREE;
    view.mapViewStatusInfos.dataLoadingStatus = MI::DataLoadingStatus::FAILURE;
    // 4 has no name here either. Only this field turns empty; the FAILURE beside it is still
    // written, so one unknown value does not spoil the record.
    view.mapViewStatusInfos.dataRenderingStatus = static_cast<MI::DataRenderingStatus>(4);
    EXPECT_EQ(parse(R"({"mapViewId":"THREE","mapViewStatusInfos":{"dataLoadingStatus":"FAILURE",
        "dataRenderingStatus":""}})"),
              signalArgs<M::ViewStatusInfosAttribute>(view));

    M::MapCameraModeInfoStatus camera;
    camera.mapViewId = MI::MapViewId::FOUR;
    // INVALID is a real enumerator with the value -1 and has a name of its own, unlike the 23
    // tried next, which has none and gives the empty string.
    camera.mapCameraModeInfo.mapCameraMode = MI::MapCameraMode::INVALID;
    EXPECT_EQ(parse(R"({"mapViewId":"FOUR","mapCameraModeInfo":{"mapCameraMode":"INVALID"}})"),
              signalArgs<M::MapCameraModeInfoAttribute>(camera));
    camera.mapCameraModeInfo.mapCameraMode = static_cast<MI::MapCameraMode>(23);
    EXPECT_EQ(parse(R"({"mapViewId":"FOUR","mapCameraModeInfo":{"mapCameraMode":""}})"),
              signalArgs<M::MapCameraModeInfoAttribute>(camera));

    // Two view ids, each written from its own field.
    M::MapRepresentationInfoStatus representation;
    // The two ids differ on purpose: with equal values, a writer that used one field for both
    // would pass unnoticed.
    representation.mapViewId = MI::MapViewId::SECONDARY;
    representation.mapRepresentationInfo.mapViewId = MI::MapViewId::FOUR;
    representation.mapRepresentationInfo.mapRepresentation.mapOrientation = MI::MapOrientation::HEAD_UP;
    // The leading underscore is part of the wire name. A request that says 2D without it is
    // refused in the last test of this file.
    representation.mapRepresentationInfo.mapRepresentation.mapPitch = MI::MapPitch::_3D;
    EXPECT_EQ(parse(R"({"mapViewId":"SECONDARY","mapRepresentationInfo":{"mapViewId":"FOUR",
        "mapRepresentation":{"mapOrientation":"HEAD_UP","mapPitch":"_3D"}}})"),
              signalArgs<M::MapRepresentationInfoAttribute>(representation));

    // The three statuses of one shape carry the view alone.
    EXPECT_EQ(parse(R"({"mapViewId":"SECONDARY"})"),
              signalArgs<M::FlickFinishAttribute>(M::FlickFinishStatus{MI::MapViewId::SECONDARY}));
    EXPECT_EQ(parse(R"({"mapViewId":"FOUR"})"),
              signalArgs<M::MapFirstFrameFinishAttribute>(M::MapFirstFrameFinishStatus{MI::MapViewId::FOUR}));
    EXPECT_EQ(parse(R"({"mapViewId":"THREE"})"),
              signalArgs<M::MapVisibleAfterNaviStartAttribute>(
                  M::MapVisibleAfterNaviStartStatus{MI::MapViewId::THREE}));
}

// These cases sit at the edges of the number types, so that a field written with the wrong width
// or sign shows up as another number.
TEST(MapWire, CameraScaleAndWindowSignals) {
    M::MapCameraInfosStatus camera;
    // 90.5 is exact in binary, as are the other fractions used here, so plain equality is enough.
    // The heading also travels as the whole number in cameraHeadingValue, a separate field that is
    // not derived from this one.
    camera.mapCameraInfos.cameraHeading = 90.5;
    camera.mapCameraInfos.mapScale = -1;
    camera.mapCameraInfos.formattedMapScale = "1 km";
    camera.mapCameraInfos.scaleBarWidthInPixel = 65535;
    camera.mapCameraInfos.cameraHeadingValue = 90;
    EXPECT_EQ(parse(R"({"mapViewId":"PRIMARY","mapCameraInfos":{"cameraHeading":90.5,"mapScale":-1,
        "formattedMapScale":"1 km","scaleBarWidthInPixel":65535,"cameraHeadingValue":90}})"),
              signalArgs<M::MapCameraInfosAttribute>(camera));

    M::MapScaleRangeStatus range;
    // The minimum is above the maximum on purpose: the writer passes both on as they are and does
    // not order or check them.
    range.mapScaleRange.minMapScale = 100;
    range.mapScaleRange.maxMapScale = 50;
    EXPECT_EQ(parse(R"({"mapViewId":"PRIMARY","mapScaleRange":{"minMapScale":100,"maxMapScale":50}})"),
              signalArgs<M::MapScaleRangeAttribute>(range));

    M::MapScaleIdStatus scaleId;
    // 65535 is the largest 16-bit unsigned number; written as a signed one it would come out as
    // -1.
    scaleId.mapScaleId = 65535;
    EXPECT_EQ(parse(R"({"mapViewId":"PRIMARY","mapScaleId":65535})"),
              signalArgs<M::MapScaleIdAttribute>(scaleId));
    M::CompassAngleChangedStatus compass;
    compass.angle = 270.25;
    EXPECT_EQ(parse(R"({"mapViewId":"PRIMARY","angle":270.25})"),
              signalArgs<M::CompassAngleChangedAttribute>(compass));

    M::NominalScaleInfosStatus nominal;
    // The scale is signed and the pitch unsigned: 4000000000 is above 2147483647, the largest
    // signed 32-bit number, and would turn negative if it were written through a signed type.
    nominal.nominalScaleInfos.nominalScaleInfo = {{500, 30}, {-2, 4000000000u}};
    EXPECT_EQ(parse(R"({"mapViewId":"PRIMARY","nominalScaleInfos":{"nominalScaleInfo":[
        {"mapScale":500,"autoPitch":30},{"mapScale":-2,"autoPitch":4000000000}]}})"),
              signalArgs<M::NominalScaleInfosAttribute>(nominal));

    M::MapWindowResizeStatus window;
    window.mapViewId = MI::MapViewId::SECONDARY;
    // Only xPos is set, and yPos must still appear as 0, because the reader on the other side may
    // need every key.
    window.windowRectangle.windowPos.xPos = 65535;
    window.windowRectangle.windowSize.horizontalSize = 800;
    window.windowRectangle.windowSize.verticalSize = 480;
    EXPECT_EQ(parse(R"({"mapViewId":"SECONDARY","windowRectangle":{"windowPos":{"xPos":65535,"yPos":0},
        "windowSize":{"horizontalSize":800,"verticalSize":480}}})"),
              signalArgs<M::MapWindowResizeAttribute>(window));

    M::TransformedViewPositionsInfoStatus transformed;
    // One element with just its latitude set. The untouched longitude is expected as 0.0 and not
    // 0, since Json::Value treats a real and an integer as different values.
    transformed.transformedViewPositionsInfo.geoCoordinates.resize(1);
    transformed.transformedViewPositionsInfo.geoCoordinates[0].latitude = -33.5;
    transformed.transformedViewPositionsInfo.requestId = 4294967295u;
    EXPECT_EQ(parse(R"({"transformedViewPositionsInfo":{"geoCoordinates":[{"latitude":-33.5,
        "longitude":0.0}],"requestId":4294967295}})"),
              signalArgs<M::TransformedViewPositionsInfoAttribute>(transformed));
}

TEST(MapWire, SettingsSignalsAndTheirOwnKeys) {
    // Before the server has a value of its own the distance is fifty metres, not 0.
    EXPECT_EQ(parse(R"({"mapTrackingDotsSettings":{"isTrackingDotDisplayOnMapEnabled":false,
        "mapTrackingDotsDistance":"FIFTY_METER"}})"),
              signalArgs<M::MapTrackingDotsSettingsAttribute>(M::MapTrackingDotsSettingsStatus()));
    // The signal's key is mMapViewSettings, while the request that updates the same settings uses
    // mapViewSettings. The last test shows that the request refuses the signal's spelling, so the
    // two must not be merged.
    M::MapViewSettingsStatus view;
    view.mMapViewSettings.mapHMISplitMode = MS::MapHMISplitMode::TURN_LIST;
    EXPECT_EQ(parse(R"({"mMapViewSettings":{"mapHMISplitMode":"TURN_LIST"}})"),
              signalArgs<M::MapViewSettingsAttribute>(view));
    M::MapWeatherSettingsStatus weather;
    weather.mapWeatherSettings.mapWeatherTypes = MS::MapWeatherTypes::WINDS;
    EXPECT_EQ(parse(R"({"mapWeatherSettings":{"mapWeatherTypes":"WINDS"}})"),
              signalArgs<M::MapWeatherSettingsAttribute>(weather));
    M::MapCarsorSettingsStatus carsor;
    // Spellings such as ONCEPT_CAR_1 and carsor are part of the wire text. Changing one in the
    // tables changes what peers receive, and this comparison would then fail.
    carsor.mapCarsorSettings.mapCarsorType = MS::MapCarsorType::ONCEPT_CAR_1;
    carsor.mapCarsorSettings.specialCarsorPath = "carsor/special.png";
    EXPECT_EQ(parse(R"({"mapCarsorSettings":{"mapCarsorType":"ONCEPT_CAR_1",
        "specialCarsorPath":"carsor/special.png"}})"),
              signalArgs<M::MapCarsorSettingsAttribute>(carsor));
    M::MapIconSettingsStatus icons;
    // A list entry without a name is kept as an empty string, not skipped: two categories in, two
    // strings out, so the positions still match the source list.
    icons.mapIconSettings.enabledMapPOICategories = {MS::EnabledMapPOICategories::ZANTREL_DEALER,
                                                     static_cast<MS::EnabledMapPOICategories>(4)};
    EXPECT_EQ(parse(R"({"mapIconSettings":{"enabledMapPOICategories":["ZANTREL_DEALER",""]}})"),
              signalArgs<M::MapIconSettingsAttribute>(icons));

    M::MapSettingsChangedStatus settings;
    // Seven fields are set and the others must appear with their defaults, NORTH_UP for the
    // orientation and false for the flags. Leaving a key out of the table would therefore fail
    // here even if nobody ever set that field.
    MS::MapSettings& s = settings.mapSettings;
    s.mapPitch = MI::MapPitch::_3D;
    s.mapColorStyle = MS::MapColorStyle::TYPE_4;
    // This light mode is an enum of the settings and writes NIGHT. The light mode signal above
    // uses ActiveStyle, whose name for it is STYLE_NIGHT, although both keys read mapLightMode.
    s.mapLightMode = MS::MapLightMode::NIGHT;
    s.mapTextSize = MS::MapTextSize::SMALL;
    s.mapLeftViewOrientation = MI::MapOrientation::HEAD_UP;
    s.mapLeftViewMapScale = -25;
    s.isDirectionLineEnabled = true;
    EXPECT_EQ(parse(R"({"mapSettings":{"mapOrientation":"NORTH_UP","mapPitch":"_3D",
        "mapLongRange":false,"mapColorStyle":"TYPE_4","mapLightMode":"NIGHT","mapTextSize":"SMALL",
        "northUpZoomOut":false,"isAutoZoomEnabled":false,"isAutoShowTurnListOnFreewayEnabled":false,
        "isAudioDisplayOnMapEnabled":false,"isShowAllFreewayExitsOnMapEnabled":false,
        "mapLeftViewOrientation":"HEAD_UP","mapLeftViewLongRange":false,"mapLeftViewMapScale":-25,
        "isSmallStepZoomingOnMapEnabled":false,"isWeatherDisplayEnabled":false,
        "isTrafficDisplayEnabled":false,"isJunctionViewEnabled":false,"isThreeDBuildingEnabled":false,
        "isThreeDLandmarkEnabled":false,"isShowMapSatelliteViewEnabled":false,
        "isDirectionLineEnabled":true}})"),
              signalArgs<M::MapSettingsChangedAttribute>(settings));

    M::MapDynamicIconSettingsStatus dynamic;
    dynamic.mapDynamicIconSettings.poiCategoryInfoList.resize(1);
    MS::PoiCategoryInfoList& category = dynamic.mapDynamicIconSettings.poiCategoryInfoList[0];
    category.poiCategoryName = "Fuel";
    category.poiCategoryId = 202;
    category.availableBrands.resize(1);
    category.availableBrands[0].brandName = "B";
    // The address is set to something other than 0 so that the 0 expected below proves it was
    // replaced, rather than never filled in.
    category.availableBrands[0].brandImage.imageDataPtr = 0x7f0012345678ull;
    category.availableBrands[0].enabled = true;
    // The flag says valid although the icon record is still untouched. The writer copies the flag
    // and does not work it out from the content.
    category.poiCategoryIconValid = true;
    // One text serves both the brand's image and the category's icon. That works because the
    // brand's image differs from an untouched one only in its address, which is written as 0.
    const std::string image =
        R"({"size":0,"imageDataBlob":[],"imageDataPtr":0,"imageFilePath":"","type":"UNDEFINED",
        "transfer":"BLOB","id":0,"idValid":false})";
    EXPECT_EQ(parse(R"({"mapDynamicIconSettings":{"poiCategoryInfoList":[{"poiCategoryName":"Fuel",
        "poiCategoryId":202,"poiCategoryVisibilityOnMap":false,"availableBrands":[{"brandName":"B",
        "brandImage":)" + image + R"(,"enabled":true}],"poiCategoryIcon":)" + image +
                    R"(,"poiCategoryIconValid":true}]}})"),
              signalArgs<M::MapDynamicIconSettingsAttribute>(dynamic));
}

TEST(MapWire, GestureAndPickingSignals) {
    M::TouchEventInfoStatus touch;
    touch.touchEventInfo.touchGestureType = MI::TouchGestureType::ROTATE;
    // The detail holds one gesture at a time, and the kind it holds decides the single key written
    // inside touchGestureTypeDetail. The gesture type beside it is a field of its own, so both
    // have to be set together, as each case here does.
    touch.touchEventInfo.touchGestureTypeDetail = MI::TouchGestureRotate{-5};
    EXPECT_EQ(parse(R"({"mapViewId":"PRIMARY","touchEventInfo":{"touchGestureType":"ROTATE",
        "touchGestureTypeDetail":{"touchGestureRotate":{"rotationAngle":-5}}}})"),
              signalArgs<M::TouchEventInfoAttribute>(touch));
    MI::TouchGestureTap tap;
    tap.touchGestureTapType = MI::TouchGestureTapType::LONG_TAP;
    // 70000 does not fit in 16 bits, so the screen coordinate of a tap must be written from a
    // wider type than the window position above. The tapped direction stops at 65535.
    tap.touchEventScreenCoordinate.xPos = 70000;
    tap.tappedDirection = 65535;
    touch.touchEventInfo.touchGestureType = MI::TouchGestureType::TAPPED;
    touch.touchEventInfo.touchGestureTypeDetail = tap;
    EXPECT_EQ(parse(R"({"mapViewId":"PRIMARY","touchEventInfo":{"touchGestureType":"TAPPED",
        "touchGestureTypeDetail":{"touchGestureTap":{"touchGestureTapType":"LONG_TAP",
        "touchEventScreenCoordinate":{"xPos":70000,"yPos":0},"tappedDirection":65535}}}})"),
              signalArgs<M::TouchEventInfoAttribute>(touch));

    M::PickedIndexFromPoiIconsStatus picked;
    // The outer view id is left at PRIMARY and the inner one set to FOUR, which shows again that
    // neither is copied from the other.
    picked.pickedIndexFromPoiIcons.mapViewId = MI::MapViewId::FOUR;
    // The index is written as 7 even though its Valid flag is still false. A flag never hides its
    // value on the wire; the receiver has to look at both.
    picked.pickedIndexFromPoiIcons.pickedIndexFromPoiIcons = 7;
    EXPECT_EQ(parse(R"({"mapViewId":"PRIMARY","pickedIndexFromPoiIcons":{"mapViewId":"FOUR",
        "pickedIndexFromPoiIcons":7,"pickedIndexFromPoiIconsValid":false}})"),
              signalArgs<M::PickedIndexFromPoiIconsAttribute>(picked));

    MI::PickingResults results;
    results.pickedGeoCoordinate.latitude = 1.5;
    // Assigned as a whole number but held as a real, so the literal below has to say 2.0 to
    // compare equal.
    results.pickedGeoCoordinate.longitude = 2;
    results.airDistance = "3 km";
    results.airDistanceMeter = 3000;
    results.airDistanceValid = true;
    results.direction = mgr::InfoTypes::Direction::SOUTH_WEST;
    results.directionValid = true;
    const Json::Value expected = parse(R"({"mapViewId":"SECONDARY","pickingResults":{
        "pickingResultList":[],"pickedGeoCoordinate":{"latitude":1.5,"longitude":2.0},
        "airDistance":"3 km","airDistanceMeter":3000,"airDistanceValid":true,
        "direction":"SOUTH_WEST","directionValid":true}})");
    // The same view and results go through three attributes and must give the same JSON. A field
    // added to the picking results therefore has to show up in all three signals.
    EXPECT_EQ(expected, signalArgs<M::PickingResultsAttribute>({MI::MapViewId::SECONDARY, results}));
    EXPECT_EQ(expected,
              signalArgs<M::PickingResultDetailsAttribute>({MI::MapViewId::SECONDARY, results}));
    EXPECT_EQ(expected, signalArgs<M::PickingResultDistanceUpdateAttribute>(
                            {MI::MapViewId::SECONDARY, results}));

    // An address the process holds is never written out.
    M::UserPoiIconsStatus icons;
    icons.image.resize(1);
    // The size is a field of its own that the writer does not compute from the bytes; here it is
    // set to match the three of them.
    icons.image[0].size = 3;
    // The bytes travel as an array of numbers, not as encoded text. 255 shows that they are
    // written unsigned, since a signed byte would give -1.
    icons.image[0].imageDataBlob = {1, 2, 255};
    icons.image[0].imageDataPtr = 0x7ffdeadbeef0ull;
    icons.image[0].type = mgr::InfoTypes::ImageType::PNG;
    EXPECT_EQ(parse(R"({"image":[{"size":3,"imageDataBlob":[1,2,255],"imageDataPtr":0,
        "imageFilePath":"","type":"PNG","transfer":"BLOB","id":0,"idValid":false}]})"),
              signalArgs<M::UserPoiIconsAttribute>(icons));
}

TEST(MapWire, OverlayIntersectionAndOnlineSignals) {
    M::AvoidAreaHMIOverlayStatus overlay;
    MI::AvoidAreaHMIOverlay& o = overlay.avoidAreaHMIOverlay;
    // The largest 64-bit number must keep every digit. Passing it through a double would round it
    // up to 18446744073709551616, and the comparison would fail.
    o.avoidAreaId = std::numeric_limits<std::uint64_t>::max();
    o.overlayPosition.resize(1);
    o.overlayPosition[0].xPos = 65535;
    // Only the inclusion colour is touched. The exclusion colour keeps its zeros, so a mix-up of
    // the two records would show in the result.
    o.previewColorForFreewayInclusion.outlineWidth = 3;
    o.previewColorForFreewayInclusion.innerFillColor.red = 255;
    o.previewColorForFreewayInclusion.innerFillColor.alpha = 128;
    // The text of a colour record nobody set: nested colours are written in full even when all
    // their parts are 0.
    const char* zeroColor = R"({"outlineWidth":0,"innerFillColor":{"red":0,"green":0,"blue":0,"alpha":0},
        "outlineColor":{"red":0,"green":0,"blue":0,"alpha":0}})";
    EXPECT_EQ(parse(std::string(R"({"avoidAreaHMIOverlay":{"avoidAreaId":18446744073709551615,
        "overlayPosition":[{"xPos":65535,"yPos":0}],"previewColorForFreewayInclusion":{
        "outlineWidth":3,"innerFillColor":{"red":255,"green":0,"blue":0,"alpha":128},
        "outlineColor":{"red":0,"green":0,"blue":0,"alpha":0}},"previewColorForFreewayExclusion":)") +
                    zeroColor + "}}"),
              signalArgs<M::AvoidAreaHMIOverlayAttribute>(overlay));

    M::IntersectionMapVectorDataInfosStatus vectors;
    MI::Info& v = vectors.intersectionMapVectorDataInfos.info;
    v.roads.resize(1);
    // Road points are signed 16-bit numbers and the second pair holds both ends of that range,
    // -32768 and 32767. The overlay's points above carry the same key names but go up to 65535, so
    // the two cannot share one type.
    v.roads[0].coordinates = {{-1, 2}, {-32768, 32767}};
    v.roads[0].roadclass = MI::Roadclass::LEAST_IMPORTANT;
    // The icons are set and the route is not. The route is still expected as an empty array, not
    // as null or a missing key.
    v.noEntryIcons = {{3, -4}};
    v.intersectionNumber = 255;
    v.isValid = true;
    EXPECT_EQ(parse(R"({"intersectionMapVectorDataInfos":{"info":{"roads":[{"coordinates":[
        {"xPos":-1,"yPos":2},{"xPos":-32768,"yPos":32767}],"roadclass":"LEAST_IMPORTANT"}],
        "route":[],"noEntryIcons":[{"xPos":3,"yPos":-4}],"intersectionNumber":255,"isValid":true}}})"),
              signalArgs<M::IntersectionMapVectorDataInfosAttribute>(vectors));

    M::IntersectionMapCarsorPositionStatus carsor;
    MI::IntersectionMapCarsorPosition& c = carsor.intersectionMapCarsorPosition;
    // The three numbers of this record differ in kind: an id above the signed 32-bit range, a
    // position above 16 bits, and an angle that may be negative.
    c.maneuverId = 4000000000u;
    c.carsorPosition.xPos = 70000;
    c.carsorAngle = -90;
    c.carsorState = MI::CarsorState::STANDBY;
    EXPECT_EQ(parse(R"({"intersectionMapCarsorPosition":{"maneuverId":4000000000,
        "carsorPosition":{"xPos":70000,"yPos":0},"carsorAngle":-90,"carsorState":"STANDBY"}})"),
              signalArgs<M::IntersectionMapCarsorPositionAttribute>(carsor));

    // The two availabilities name 0 differently.
    M::WeatherFeaturesStatusInfoStatus weather;
    // One of seven fields is changed. The other six show the name of the value 0, which is
    // NOT_AVAILABLE for this enum.
    weather.weatherFeaturesStatusInfo.weatherAlertsAvailability = MI::StormAttributesAvailability::AVAILABLE;
    EXPECT_EQ(parse(R"({"mapViewId":"PRIMARY","weatherFeaturesStatusInfo":{
        "stormAttributesAvailability":"NOT_AVAILABLE","stormTrackAvailability":"NOT_AVAILABLE",
        "pressureMapAvailability":"NOT_AVAILABLE","weatherIconsAvailability":"NOT_AVAILABLE",
        "weatherWindAvailability":"NOT_AVAILABLE","weatherRadarAvailability":"NOT_AVAILABLE",
        "weatherAlertsAvailability":"AVAILABLE"}})"),
              signalArgs<M::WeatherFeaturesStatusInfoAttribute>(weather));
    M::MapOnlineFeatureAvailabilityInfosStatus online;
    // Here the untouched fields read AVAILABLE, because 0 has that name in this enum. A shared
    // name table for both availabilities would turn one of the two signals into its opposite.
    online.mapOnlineFeatureAvailabilityInfos.dynamicSatelliteViewFeatureStatus =
        MI::StreetViewFeatureStatus::UNAVAILABLE;
    EXPECT_EQ(parse(R"({"mapOnlineFeatureAvailabilityInfos":{"streetViewFeatureStatus":"AVAILABLE",
        "staticSatelliteViewFeatureStatus":"AVAILABLE",
        "dynamicSatelliteViewFeatureStatus":"UNAVAILABLE"}})"),
              signalArgs<M::MapOnlineFeatureAvailabilityInfosAttribute>(online));

    M::StreetViewPreviewImageStatus street;
    MI::StreetViewPreviewImageInfo& p = street.streetViewPreviewImageInfo;
    p.width = 640;
    p.height = 480;
    p.address = "Main St 1";
    // With the transfer set to FILE the path is filled and the blob stays empty, yet all the image
    // keys are written for either way of transfer.
    p.image.transfer = mgr::InfoTypes::ImageTransfer::FILE;
    p.image.imageFilePath = "/tmp/street.jpg";
    p.onlineImageStatus = MI::OnlineImageStatus::COMPLETE;
    EXPECT_EQ(parse(R"({"streetViewPreviewImageInfo":{"width":640,"height":480,
        "geoCoordinate":{"latitude":0.0,"longitude":0.0},"address":"Main St 1","addressValid":false,
        "image":{"size":0,"imageDataBlob":[],"imageDataPtr":0,"imageFilePath":"/tmp/street.jpg",
        "type":"UNDEFINED","transfer":"FILE","id":0,"idValid":false},"onlineImageStatus":"COMPLETE"}})"),
              signalArgs<M::StreetViewPreviewImageAttribute>(street));
    M::PrepareSatelliteViewInfoStatus satellite;
    satellite.prepareSatelliteViewInfo.onlineImageStatus = MI::OnlineImageStatus::CONNECTION_ERROR;
    EXPECT_EQ(parse(R"({"prepareSatelliteViewInfo":{"onlineImageStatus":"CONNECTION_ERROR"}})"),
              signalArgs<M::PrepareSatelliteViewInfoAttribute>(satellite));
    // Nothing is set here, so the test pins the starting value: the status of an online image
    // begins as NO_DATA.
    EXPECT_EQ(parse(R"({"prepareStreetViewStatusInfo":{"onlineImageStatus":"NO_DATA"}})"),
              signalArgs<M::PrepareStreetViewStatusInfoAttribute>(M::PrepareStreetViewStatusInfoStatus()));
}

// Before the server has a value, a forced sign-in gets the starting record marked invalid: its
// tracking-dot distance is fifty metres.
TEST(MapWire, AForcedSignInBeforeAnyValueGetsTheStartingRecordMarkedInvalid) {
    // Each pair is a signal's name and the args expected for it. The first has an all-zero start,
    // the second does not, so a placeholder filled with plain zeros would pass the first and fail
    // the second.
    Cases::expectParsedPlaceholders({
        {"AutoZoomActive", R"({"isAutoZoomActive":false})"},
        {"MapTrackingDotsSettings", R"({"mapTrackingDotsSettings":{"isTrackingDotDisplayOnMapEnabled":false,
            "mapTrackingDotsDistance":"FIFTY_METER"}})"},
    });
}

// Each text holds the args of one request and the callback checks the typed argument that arrives.
// Values are mostly picked at the edge of a field's range; the last test has the matching value
// one step outside, which must be refused. Cases::issued takes the place of expectIssued where the
// reply has to be compared too.
TEST(MapWire, RequestsReachTheManagerSideWithTheirValues) {
    // 800.0 is accepted for a whole-number field because it has no fraction, while 800.5 is
    // refused. 65535 is the largest width; 65536 is refused.
    Cases::expectIssued<M::SetWindowSizeOperation>(R"({"WindowWidth":65535,"WindowHeight":800.0})",
                                            [](const M::SetWindowSizeArg& a) {
                                                EXPECT_EQ(65535, a.WindowWidth);
                                                EXPECT_EQ(800, a.WindowHeight);
                                            });
    // These positions are signed 16-bit offsets, so -5 is fine and 32767 is the highest value.
    // 32768 is refused.
    Cases::expectIssued<M::MoveMapCenterPointOperation>(
        R"({"mapViewId":"SECONDARY","posX":-5,"posY":32767,"cameraAnimation":"FAST"})",
        [](const M::MoveMapCenterPointArg& a) {
            EXPECT_EQ(MI::MapViewId::SECONDARY, a.mapViewId);
            EXPECT_EQ(-5, a.posX);
            EXPECT_EQ(32767, a.posY);
            EXPECT_EQ(MI::CameraAnimation::FAST, a.cameraAnimation);
        });
    Cases::expectIssued<M::PickInMapOperation>(
        R"({"mapViewId":"PRIMARY","posX":70000,"posY":0,"pickingResultFilter":{
            "pickingResultType":["POI","VICS_PARKING"],"filterType":"FIRST_MATCH"},
            "pickingResultFilterValid":true})",
        [](const M::PickInMapArg& a) {
            // Positions are wider here than in CenterMapToViewCoordinate, which refuses 70000. The
            // width belongs to the operation and not to the name posX.
            EXPECT_EQ(70000u, a.posX);
            EXPECT_EQ((std::vector<MI::ElementType>{MI::ElementType::POI,
                                                                 MI::ElementType::VICS_PARKING}),
                      a.pickingResultFilter.pickingResultType);
            EXPECT_EQ(MI::FilterType::FIRST_MATCH, a.pickingResultFilter.filterType);
            EXPECT_TRUE(a.pickingResultFilterValid);
        });
    Cases::expectIssued<M::RequestPickedIndexFromPoiIconsOperation>(
        R"({"mapViewId":"FOUR","posX":70000,"posY":4294967295})",
        [](const M::RequestPickedIndexFromPoiIconsArg& a) { EXPECT_EQ(4294967295u, a.posY); });
    // The scale is sent although its flag says it is not valid. That key may not be left out: the
    // last test sends nearly the same request without mapScale and it is refused.
    Cases::expectIssued<M::ShowPickedPOIsInMapOperation>(
        R"({"mapViewId":"PRIMARY","pickedPOIsVisibilityListInfo":{"startOffset":4000000000,
            "range":10,"selectedIndex":3,"selectedIndexValid":true,"listDisplayOption":"ALL_ITEMS",
            "listItemDisplayOptions":{"isListItemIndexDisplayEnabled":true,
            "isAdditionalAttributesDisplayEnabled":false}},"mapScale":0,"mapScaleValid":false,
            "cameraAnimation":"IMMEDIATE"})",
        [](const M::ShowPickedPOIsInMapArg& a) {
            EXPECT_EQ(4000000000u, a.pickedPOIsVisibilityListInfo.startOffset);
            EXPECT_TRUE(a.pickedPOIsVisibilityListInfo.selectedIndexValid);
            EXPECT_EQ(MI::ListDisplayOption::ALL_ITEMS, a.pickedPOIsVisibilityListInfo.listDisplayOption);
            EXPECT_TRUE(a.pickedPOIsVisibilityListInfo.listItemDisplayOptions.isListItemIndexDisplayEnabled);
            EXPECT_FALSE(a.mapScaleValid);
        });
    // The latitude is a bare 1 and is taken for a real number without complaint. The icon's offset
    // and index sit at the ends of their ranges, 255 and -32768; 256 and 32768 are refused.
    Cases::expectIssued<M::ShowLocationsInMapAOperation>(
        R"({"mapViewId":"PRIMARY","geoCoordinates":[{"latitude":1,"longitude":2.5}],
            "mapIconInfo":{"showNumberedIcons":true,"startOffset":255,"selectedIndex":-32768},
            "mapScale":-7,"mapScaleValid":true,"cameraAnimation":"ADAPTIVE"})",
        [](const M::ShowLocationsInMapAArg& a) {
            ASSERT_EQ(1u, a.geoCoordinates.size());
            EXPECT_EQ(2.5, a.geoCoordinates[0].longitude);
            EXPECT_EQ(255, a.mapIconInfo.startOffset);
            EXPECT_EQ(-32768, a.mapIconInfo.selectedIndex);
            EXPECT_EQ(-7, a.mapScale);
        });
    // The key is MapViewId with a capital here and mapViewId in other operations. Keys are matched
    // by exact case, so each request has to use its own spelling.
    Cases::expectIssued<M::ChangeCameraTiltAngleOperation>(
        R"({"MapViewId":"THREE","TiltAngle":30})",
        [](const M::ChangeCameraTiltAngleArg& a) { EXPECT_EQ(30.0, a.TiltAngle); });
    // This id is unsigned and 64 bits wide, so the top value must arrive without rounding, and -1
    // is refused.
    Cases::expectIssued<M::ShowAvoidAreaOperation>(
        R"({"MapViewId":"PRIMARY","AvoidAreaId":18446744073709551615})", [](const M::ShowAvoidAreaArg& a) {
            EXPECT_EQ(std::numeric_limits<std::uint64_t>::max(), a.AvoidAreaId);
        });
    Cases::expectIssued<M::ShowAvoidAreaOverviewInMapOperation>(
        R"({"mapViewId":"PRIMARY","avoidAreaId":-1,"avoidAreaIdValid":true,
            "avoidAreaVisibility":"HMI_OVERLAY","cameraAnimation":"SLOW"})",
        [](const M::ShowAvoidAreaOverviewInMapArg& a) {
            // In this operation the id is signed, unlike in ShowAvoidArea, so -1 arrives as it was
            // sent.
            EXPECT_EQ(-1, a.avoidAreaId);
            EXPECT_TRUE(a.avoidAreaIdValid);
            EXPECT_EQ(MI::AvoidAreaVisibility::HMI_OVERLAY, a.avoidAreaVisibility);
        });
    // A result record left as the server found it still carries its keys.
    EXPECT_EQ(parse(R"({"AvoidAreaDetailInfo":{"name":"","avoidareaid":0,"address":""}})"),
              Cases::issued<M::EditAvoidAreaOperation>(
                  R"(,"args":{"MapViewId":"PRIMARY","AvoidAreaId":9,"From":{"xPos":1,"yPos":2},
                      "To":{"xPos":65535,"yPos":4},"Name":"Work","Address":"Main St 1"})",
                  [](const M::EditAvoidAreaArg& a) {
                      // The id and the far corner are checked here, while the comparison around
                      // the call takes only the args of the reply. No callback fills the result
                      // in, so its three keys hold empty texts and 0.
                      EXPECT_EQ(9u, a.AvoidAreaId);
                      EXPECT_EQ(65535, a.To.xPos);
                      EXPECT_EQ("Work", a.Name);
                      EXPECT_EQ("Main St 1", a.Address);
                  })["args"]);
    // A key the interface does not know is ignored and does not cause a refusal. An empty list and
    // an index of -1 are ordinary values too.
    Cases::expectIssued<M::ShowAddressbookIconsInMapOperation>(
        R"({"mapViewId":"PRIMARY","entryIds":[],"selectedIndex":-1,"mapScale":0,"mapScaleValid":false,
            "cameraAnimation":"MEDIUM","unknown":1})",
        [](const M::ShowAddressbookIconsInMapArg& a) {
            EXPECT_TRUE(a.entryIds.empty());
            EXPECT_EQ(-1, a.selectedIndex);
        });
    // The key trafficMessageID holds a list here and a single number in the next request. Each
    // operation refuses the other's form, so a lone 7 is not wrapped into a list.
    Cases::expectIssued<M::ShowTrafficOverviewMapOperation>(
        R"({"mapViewId":"PRIMARY","trafficMessageID":[7],"mapScale":0,"mapScaleValid":false,
            "cameraAnimation":"ADAPTIVE"})",
        [](const M::ShowTrafficOverviewMapArg& a) { EXPECT_EQ(std::vector<std::uint32_t>{7}, a.trafficMessageID); });
    Cases::expectIssued<M::ShowTmDetailInMapOperation>(
        R"({"mapViewId":"PRIMARY","trafficMessageID":7})",
        [](const M::ShowTmDetailInMapArg& a) { EXPECT_EQ(7u, a.trafficMessageID); });
    // The category is sent by name and arrives as 1179, so enumerators are looked up in a table
    // and need not count up from 0. A bare number in this place is refused.
    Cases::expectIssued<M::AddPOICategroyIdOperation>(
        R"({"MapViewId":"PRIMARY","CategroyId":"ZANTREL_DEALER"})",
        [](const M::AddPOICategroyIdArg& a) { EXPECT_EQ(1179, static_cast<int>(a.CategroyId)); });
    // The key Status starts with a capital while its neighbours do not, and has to be sent that
    // way.
    Cases::expectIssued<M::ScrollByDirectionOperation>(
        R"({"mapViewId":"PRIMARY","Status":"STOP","posX":1,"posY":2,"speed":65535})",
        [](const M::ScrollByDirectionArg& a) {
            EXPECT_EQ(MI::Status::STOP, a.Status);
            EXPECT_EQ(65535, a.speed);
        });
    Cases::expectIssued<M::StartRotatingMapOperation>(
        R"({"mapViewId":"PRIMARY","rotationType":"BOUNDED","rotationSpeed":"ROTATION_SPEED_1",
            "maxRotationAngle":-90})",
        [](const M::StartRotatingMapArg& a) {
            // Compared as a number, so the check ties the wire name to the value the manager side
            // gets and not just to an enumerator.
            EXPECT_EQ(1, static_cast<int>(a.rotationSpeed));
            EXPECT_EQ(-90, a.maxRotationAngle);
        });
    Cases::expectIssued<M::ConfigureTouchOperation>(
        R"({"mapViewId":"PRIMARY","touchActions":{"touchActionMove":true,"touchActionScrollOnHold":false,
            "touchActionZoom":false,"touchActionRotate":false,"touchActionPitch":false,
            "touchActionGestureTap":false,"touchActionGestureSwipe":false,"touchActionGestureRotate":false,
            "touchActionGesturePinch":true},"pitchRange":{"minPitch":0,"maxPitch":65535},
            "mapScaleRange":{"minMapScale":10,"maxMapScale":5}})",
        [](const M::ConfigureTouchArg& a) {
            // The first and the last of the nine flags are true and those between are false, so a
            // reader that mixed up neighbouring keys would be likely to show here.
            EXPECT_TRUE(a.touchActions.touchActionMove && a.touchActions.touchActionGesturePinch);
            EXPECT_EQ(65535, a.pitchRange.maxPitch);
            // A minimum of 10 with a maximum of 5 arrives unchanged. Whether a range makes sense
            // is not decided while reading the JSON.
            EXPECT_EQ(10, a.mapScaleRange.minMapScale);
        });
    // The deepest request of the test: a list of views, each with its own rectangles and options.
    // The options pair every value with a Valid flag, and the first two pairs are set crosswise,
    // true with false and then false with true, so that a swap would be noticed.
    Cases::expectIssued<M::SetMapCameraAndViewModesOperation>(
        R"({"viewModeConfiguration":[{"mapViewId":"SECONDARY","screenId":"CLUSTER",
            "mapCameraMode":"INVALID","viewDimensions":{"left":0,"top":1,"width":800,"height":480},
            "activeAreaDimensions":{"left":0,"top":0,"width":0,"height":0},
            "viewModeOptions":{"areWeatherIconsVisible":true,"areWeatherIconsVisibleValid":false,
              "areSpeedCamsVisible":false,"areSpeedCamsVisibleValid":true,"areTrafficIconsVisible":false,
              "areTrafficIconsVisibleValid":false,"arePoiIconsVisible":false,"arePoiIconsVisibleValid":false,
              "areAddressbookIconsVisible":false,"areAddressbookIconsVisibleValid":false,
              "trafficFlowDisplayLimit":"UPPER_TRAFFIC_FLOW_DISPLAY_LIMIT__FREE_FLOW",
              "trafficFlowDisplayLimitValid":true},"viewModeOptionsValid":false}]})",
        [](const M::SetMapCameraAndViewModesArg& a) {
            ASSERT_EQ(1u, a.viewModeConfiguration.size());
            const MI::ViewModeConfiguration& c = a.viewModeConfiguration[0];
            EXPECT_EQ(MI::ScreenId::CLUSTER, c.screenId);
            // INVALID is accepted from a peer as a name like any other and arrives as -1.
            EXPECT_EQ(-1, static_cast<int>(c.mapCameraMode));
            EXPECT_EQ(800, c.viewDimensions.width);
            EXPECT_TRUE(c.viewModeOptions.areWeatherIconsVisible);
            EXPECT_FALSE(c.viewModeOptions.areWeatherIconsVisibleValid);
            // The long wire name, with its double underscore, stands for 4. Only the full text is
            // matched.
            EXPECT_EQ(4, static_cast<int>(c.viewModeOptions.trafficFlowDisplayLimit));
            EXPECT_FALSE(c.viewModeOptionsValid);
        });
    Cases::expectIssued<M::ShowGeoFenceInMapOperation>(
        R"({"mapViewId":"PRIMARY","geoFence":{"geoCoordinate1":{"latitude":1,"longitude":2},
            "geoCoordinate2":{"latitude":0,"longitude":0},"geoCoordinate2Valid":false,"radius":500,
            "radiusValid":true,"geoFenceType":"EXCLUSION"}})",
        [](const M::ShowGeoFenceInMapArg& a) {
            // The radius is flagged valid and the second corner is not, but the corner still has
            // to be present: the last test leaves geoCoordinate2 out and the request is refused.
            EXPECT_EQ(500u, a.geoFence.radius);
            EXPECT_FALSE(a.geoFence.geoCoordinate2Valid);
            EXPECT_EQ(MI::GeoFenceType::EXCLUSION, a.geoFence.geoFenceType);
        });
    Cases::expectIssued<M::ConfigureMapLocationMarkersOperation>(
        R"({"mapViewId":"PRIMARY","mapLocationMarkers":{"markers":[{"markerDisplayMode":"HIGHLIGHT",
            "geoCoordinate":{"latitude":1,"longitude":2}}],"locationMarkerType":"FAP"},"operation":"REPLACE"})",
        [](const M::ConfigureMapLocationMarkersArg& a) {
            ASSERT_EQ(1u, a.mapLocationMarkers.markers.size());
            EXPECT_EQ(MI::MarkerDisplayMode::HIGHLIGHT, a.mapLocationMarkers.markers[0].markerDisplayMode);
            // The operation is read from the outer record, next to the markers and not inside
            // them.
            EXPECT_EQ(MI::Operation::REPLACE, a.operation);
        });
    // The request's key has no leading m; the signal with the same settings has one.
    Cases::expectIssued<M::UpdateMapViewSettingsOperation>(
        R"({"mapViewSettings":{"mapHMISplitMode":"FULL_MAP"}})",
        [](const M::UpdateMapViewSettingsArg& a) {
            EXPECT_EQ(MS::MapHMISplitMode::FULL_MAP, a.mapViewSettings.mapHMISplitMode);
        });
    Cases::expectIssued<M::PrepareSatelliteViewOperation>(
        R"({"desiredWidthInPixels":640,"desiredHeightInPixels":480,"geoCoordinate":{"latitude":1,
            "longitude":2},"mapScales":[-1,5]})",
        [](const M::PrepareSatelliteViewArg& a) { EXPECT_EQ((std::vector<std::int32_t>{-1, 5}), a.mapScales); });
    Cases::expectIssued<M::RequestStreetViewPreviewImageOperation>(
        R"({"desiredWidth":640,"desiredHeight":480,"geoCoordinate":{"latitude":1,"longitude":2},
            "address":"","addressValid":false})",
        [](const M::RequestStreetViewPreviewImageArg& a) {
            // An empty address with its flag set to false is still a complete request, as long as
            // both keys are there.
            EXPECT_EQ(640u, a.desiredWidth);
            EXPECT_FALSE(a.addressValid);
        });
}

// Paths a peer names travel as the text it typed: the server decides what may be opened. A
// memory address in an image from a peer is never taken.
TEST(MapWire, PathsTravelAsTextAndAPeersImageAddressIsDropped) {
    Cases::expectIssued<M::ShowIconWithPathOperation>(
        R"({"MapViewId":"PRIMARY","geoCoordinate":{"latitude":1,"longitude":2},"path":"../../etc/passwd"})",
        [](const M::ShowIconWithPathArg& a) { EXPECT_EQ("../../etc/passwd", a.path); });
    // An absolute path arrives as it was typed, just like the relative one above; nothing is added
    // in front and nothing is resolved.
    Cases::expectIssued<M::UpdateMapCarsorSettingsOperation>(
        R"({"mapCarsorSettings":{"mapCarsorType":"SPECIAL","specialCarsorPath":"/abs/carsor.png"}})",
        [](const M::UpdateMapCarsorSettingsArg& a) {
            EXPECT_EQ(MS::MapCarsorType::SPECIAL, a.mapCarsorSettings.mapCarsorType);
            EXPECT_EQ("/abs/carsor.png", a.mapCarsorSettings.specialCarsorPath);
        });
    // Both images carry an address other than 0, one large and one as small as 1. The request is
    // not refused for it: the two addresses arrive as 0 while the path, the bytes and the id
    // beside them arrive as sent.
    Cases::expectIssued<M::UpdateMapDynamicIconSettingsOperation>(
        R"({"mapDynamicIconSettings":{"poiCategoryInfoList":[{"poiCategoryName":"Fuel",
            "poiCategoryId":202,"poiCategoryVisibilityOnMap":true,"availableBrands":[{"brandName":"B",
            "brandImage":{"size":0,"imageDataBlob":[],"imageDataPtr":140737488355328,
              "imageFilePath":"brands/b.png","type":"PNG","transfer":"FILE","id":0,"idValid":false},
            "enabled":true}],"poiCategoryIcon":{"size":1,"imageDataBlob":[7],"imageDataPtr":1,
              "imageFilePath":"","type":"JPEG","transfer":"BLOB","id":5,"idValid":true},
            "poiCategoryIconValid":true}]}})",
        [](const M::UpdateMapDynamicIconSettingsArg& a) {
            ASSERT_EQ(1u, a.mapDynamicIconSettings.poiCategoryInfoList.size());
            const MS::PoiCategoryInfoList& c = a.mapDynamicIconSettings.poiCategoryInfoList[0];
            ASSERT_EQ(1u, c.availableBrands.size());
            EXPECT_EQ(0u, c.availableBrands[0].brandImage.imageDataPtr);
            EXPECT_EQ("brands/b.png", c.availableBrands[0].brandImage.imageFilePath);
            EXPECT_EQ(0u, c.poiCategoryIcon.imageDataPtr);
            // The blob is kept where the address is dropped, so the bytes sent in the message are
            // the picture's content on this side.
            EXPECT_EQ(std::vector<std::uint8_t>{7}, c.poiCategoryIcon.imageDataBlob);
            EXPECT_EQ(5u, c.poiCategoryIcon.id);
        });
}

TEST(MapWire, OperationsWithoutArgumentsTakeNullAbsentOrAnyObject) {
    // Each text is put into the message as it stands, hence the leading comma. The empty one
    // leaves the args key out altogether, which must give the same answer as null, an empty object
    // or an object with an unknown key. An array or a number is still refused, as the last test
    // shows with GetVersion.
    for (const char* args : {"", R"(,"args":null)", R"(,"args":{})", R"(,"args":{"x":1})"}) {
        SCOPED_TRACE(args);
        // The nullptr means there is no argument to inspect. A result given by name alone is the
        // one without fields.
        EXPECT_EQ(Cases::result("DeleteAllTrackingDots"), Cases::issued<M::DeleteAllTrackingDotsOperation>(args, nullptr));
        EXPECT_EQ(Cases::result("CancelPrepareSatelliteView"),
                  Cases::issued<M::CancelPrepareSatelliteViewOperation>(args, nullptr));
    }
}

// Six of them are answered here. The seventh belongs to EditAvoidArea and is compared in the
// request test above. The last callback of each call plays the server: it fills the result record
// in place before the reply is written.
TEST(MapWire, TheSevenResultsWithFields) {
    EXPECT_EQ(Cases::result("GetVersion", R"({"apiVersion":{"MajorNum":1,"MinorNum":2,
        "MicroNum":255,"VersionString":"1.2"}})"),
              Cases::issued<M::GetVersionOperation>(R"(,"args":null)", nullptr, [](M::GetVersionRes& r) {
                  // 255 is the highest number a version part can hold; the facade's test shows 256
                  // being refused on the reading side.
                  r.apiVersion = mgr::CommonTypes::Version{1, 2, 255, "1.2"};
              }));
    EXPECT_EQ(Cases::result("GetCurrentCameraTiltAngle", R"({"CurrentTileAngle":12.5})"),
              Cases::issued<M::GetCurrentCameraTiltAngleOperation>(
                  R"(,"args":{"MapViewId":"PRIMARY"})", nullptr,
                  [](M::GetCurrentCameraTiltAngleRes& r) { r.CurrentTileAngle = 12.5; }));
    EXPECT_EQ(Cases::result("GetMapCameraInfos", R"({"outMapViewId":"","mapCameraInfos":{"cameraHeading":0.0,
        "mapScale":2000,"formattedMapScale":"2 km","scaleBarWidthInPixel":40,"cameraHeadingValue":0}})"),
              Cases::issued<M::GetMapCameraInfosOperation>(
                  R"(,"args":{"MapViewId":"FOUR"})",
                  [](const M::GetMapCameraInfosArg& a) { EXPECT_EQ(MI::MapViewId::FOUR, a.MapViewId); },
                  [](M::GetMapCameraInfosRes& r) {
                      // 7 is no view. The reply still goes out, with an empty name in
                      // outMapViewId, and the camera's fields are not affected.
                      r.outMapViewId = static_cast<MI::MapViewId>(7);
                      r.mapCameraInfos.mapScale = 2000;
                      r.mapCameraInfos.formattedMapScale = "2 km";
                      r.mapCameraInfos.scaleBarWidthInPixel = 40;
                  }));
    // Fills one area for both AddAvoidArea and GetAvoidArea, so the single record and the list
    // entry are compared with the same text below.
    const auto area = [](MI::AvoidAreaDetailInfo& a) {
        a.name = "Work";
        a.avoidareaid = std::numeric_limits<std::uint64_t>::max();
        a.address = "Main St 1";
    };
    // The id's key is all in lower case, as the facade expects it, and the id uses the whole
    // unsigned 64-bit range.
    const char* areaText = R"({"name":"Work","avoidareaid":18446744073709551615,"address":"Main St 1"})";
    EXPECT_EQ(Cases::result("AddAvoidArea", std::string(R"({"AvoidAreaDetailInfo":)") + areaText + "}"),
              Cases::issued<M::AddAvoidAreaOperation>(
                  R"(,"args":{"MapViewId":"PRIMARY","From":{"xPos":0,"yPos":0},"To":{"xPos":9,"yPos":9},
                      "Name":"","Address":""})",
                  nullptr, [&](M::AddAvoidAreaRes& r) { area(r.AvoidAreaDetailInfo); }));
    EXPECT_EQ(Cases::result("GetAvoidArea", std::string(R"({"AvoidAreaDetailInfoList":[)") + areaText + "]}"),
              Cases::issued<M::GetAvoidAreaOperation>("", nullptr, [&](M::GetAvoidAreaRes& r) {
                  // The list has to be given its one entry before the entry is filled in.
                  r.AvoidAreaDetailInfoList.resize(1);
                  area(r.AvoidAreaDetailInfoList[0]);
              }));
    EXPECT_EQ(Cases::result("MapDeleteAvoidArea", R"({"AvoidAreaIdListOut":[3,18446744073709551615]})"),
              Cases::issued<M::MapDeleteAvoidAreaOperation>(
                  R"(,"args":{"AvoidAreaIdListIn":[3]})",
                  [](const M::MapDeleteAvoidAreaArg& a) {
                      EXPECT_EQ(std::vector<std::uint64_t>{3}, a.AvoidAreaIdListIn);
                  },
                  [](M::MapDeleteAvoidAreaRes& r) {
                      // The ids that come back are independent of those sent in: one was asked for
                      // and two are answered, the second being the largest possible.
                      r.AvoidAreaIdListOut = {3, std::numeric_limits<std::uint64_t>::max()};
                  }));
}

// The picked element's kind travels by its 13 names; any other name is refused.
TEST(MapWire, ElementTypesTravelByName) {
    // The order matters: the names stand in the order of their values, from INVALID as 0 to
    // VICS_PARKING as 12, since the callback compares positions with numbers.
    const char* const names[] = {"INVALID",          "DESTINATION",          "ROAD",
                                 "POI",              "TRAFFIC_ICON",         "ADDRESS_BOOK",
                                 "CARSOR",           "STORM_ATTRIBUTES",     "STORM_TRACK_POSITION",
                                 "WEATHER_ALERT",    "WEATHER_ICON",         "GEO_POS",
                                 "VICS_PARKING"};
    std::string list;
    // Puts each name in quotes, with a comma before all but the first, to form the inside of a
    // JSON array.
    for (const char* name : names) list += std::string(list.empty() ? "" : ",") + "\"" + name + "\"";
    Cases::expectIssued<M::PickInMapOperation>(
        R"({"mapViewId":"PRIMARY","posX":1,"posY":2,"pickingResultFilter":{"pickingResultType":[)" +
            list + R"(],"filterType":"FIRST_MATCH"},"pickingResultFilterValid":true})",
        [](const M::PickInMapArg& a) {
            std::vector<int> values;
            for (const MI::ElementType type : a.pickingResultFilter.pickingResultType) {
                values.push_back(static_cast<int>(type));
            }
            // Comparing numbers rather than enumerators catches a name that is tied to the wrong
            // value, and the length of the list shows that no entry was lost.
            EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), values);
        });
    std::vector<Cases::Refused> refused;
    // In turn: wrong case, part of a longer name, a near spelling of CARSOR, a bare number, and an
    // empty name. The 3 has no quotes on purpose, so it reaches the reader as a number and is
    // refused even though POI has that value.
    for (const char* type : {R"("poi")", R"("PARKING")", R"("CURSOR")", "3", R"("")"}) {
        refused.push_back({"PickInMap", std::string(R"({"mapViewId":"PRIMARY","posX":1,"posY":2,)") +
                                            R"("pickingResultFilter":{"pickingResultType":[)" + type +
                                            R"(],"filterType":"FIRST_MATCH"},"pickingResultFilterValid":true})"});
    }
    Cases::expectRefused(refused);
}

// Arguments of the wrong shape never reach the manager side.
TEST(MapWire, MisshapenArgumentsAreRefused) {
    // Each pair is a method and args spoiled in one way. Reading is strict: keys and names match
    // by exact case, 0 and 1 are no substitute for names or booleans, one wrong entry refuses a
    // whole list, and a number outside its field's range is refused rather than cut to fit. A
    // missing key is refused even where its Valid flag is false, as with geoCoordinate2. When a
    // field changes its type or spelling, the case that stands on its old limit has to be changed
    // with it.
    Cases::expectRefused({
        {"GetVersion", "[]"},
        {"GetVersion", "0"},
        {"HideIconWithPath", R"({"mapViewId":"PRIMARY"})"},
        {"UnFreezeMap", R"({"MapViewId":"PRIMARY"})"},
        {"UnFreezeMap", R"({"mapViewId":"primary"})"},
        {"UnFreezeMap", R"({"mapViewId":""})"},
        {"UnFreezeMap", R"({"mapViewId":0})"},
        {"UnFreezeMap", R"({"mapViewId":"CLUSTER"})"},
        {"SetWindowSize", R"({"WindowWidth":65536,"WindowHeight":1})"},
        {"SetWindowSize", R"({"WindowWidth":-1,"WindowHeight":1})"},
        {"SetWindowSize", R"({"WindowWidth":800.5,"WindowHeight":1})"},
        {"CenterMapToViewCoordinate", R"({"mapViewId":"PRIMARY","posX":-5,"posY":0,"cameraAnimation":"FAST"})"},
        {"CenterMapToViewCoordinate", R"({"mapViewId":"PRIMARY","posX":70000,"posY":0,"cameraAnimation":"FAST"})"},
        {"MoveMapCenterPoint", R"({"mapViewId":"PRIMARY","posX":32768,"posY":0,"cameraAnimation":"FAST"})"},
        {"ShowPickedPOIsInMap",
         R"({"mapViewId":"PRIMARY","pickedPOIsVisibilityListInfo":{"startOffset":0,"range":0,
            "selectedIndex":0,"selectedIndexValid":false,"listDisplayOption":"CURRENT_RANGE",
            "listItemDisplayOptions":{"isListItemIndexDisplayEnabled":false,
            "isAdditionalAttributesDisplayEnabled":false}},"mapScaleValid":false,"cameraAnimation":"FAST"})"},
        {"EnableDirectionLine", R"({"MapViewId":"PRIMARY","IsEnable":1})"},
        {"ShowAvoidArea", R"({"MapViewId":"PRIMARY","AvoidAreaId":-1})"},
        {"ShowAddressbookIconsInMap",
         R"({"mapViewId":"PRIMARY","entryIds":[1,"2"],"selectedIndex":0,"mapScale":0,
            "mapScaleValid":false,"cameraAnimation":"FAST"})"},
        {"MapDeleteAvoidArea", R"({"AvoidAreaIdListIn":5})"},
        {"ShowTrafficOverviewMap",
         R"({"mapViewId":"PRIMARY","trafficMessageID":7,"mapScale":0,"mapScaleValid":false,
            "cameraAnimation":"FAST"})"},
        {"ShowTmDetailInMap", R"({"mapViewId":"PRIMARY","trafficMessageID":[7]})"},
        {"AddPOICategroyId", R"({"MapViewId":"PRIMARY","CategroyId":"recreation"})"},
        {"AddPOICategroyId", R"({"MapViewId":"PRIMARY","CategroyId":3})"},
        {"SetMapRepresentation",
         R"({"mapViewId":"PRIMARY","mapRepresentation":{"mapOrientation":"NORTH_UP","mapPitch":"2D"},
            "cameraAnimation":"FAST"})"},
        {"UpdateMapWeatherSettings", R"({"mapWeatherSettings":{"mapWeatherTypes":["RADAR"]}})"},
        {"UpdateMapViewSettings", R"({"mMapViewSettings":{"mapHMISplitMode":"FULL_MAP"}})"},
        {"UpdateMapTrackingDotsSettings",
         R"({"mapTrackingDotsSettings":{"isTrackingDotDisplayOnMapEnabled":true,
            "mapTrackingDotsDistance":"TWO_HUNDRED"}})"},
        {"ConfigureTouch",
         R"({"mapViewId":"PRIMARY","touchActions":{"touchActionMove":true,"touchActionScrollOnHold":false,
            "touchActionZoom":false,"touchActionRotate":false,"touchActionPitch":false,
            "touchActionGestureTap":false,"touchActionGestureSwipe":false,"touchActionGestureRotate":false,
            "touchActionGesturePinch":true},"pitchRange":5,"mapScaleRange":{"minMapScale":0,"maxMapScale":0}})"},
        {"ShowLocationsInMapA",
         R"({"mapViewId":"PRIMARY","geoCoordinates":[],"mapIconInfo":{"showNumberedIcons":true,
            "startOffset":256,"selectedIndex":0},"mapScale":0,"mapScaleValid":false,"cameraAnimation":"FAST"})"},
        {"ShowLocationsInMapA",
         R"({"mapViewId":"PRIMARY","geoCoordinates":[],"mapIconInfo":{"showNumberedIcons":true,
            "startOffset":0,"selectedIndex":32768},"mapScale":0,"mapScaleValid":false,"cameraAnimation":"FAST"})"},
        {"PickInMap",
         R"({"mapViewId":"PRIMARY","posX":-1,"posY":0,"pickingResultFilter":{"pickingResultType":[],
            "filterType":"ALL"},"pickingResultFilterValid":false})"},
        {"ShowGeoFenceInMap",
         R"({"mapViewId":"PRIMARY","geoFence":{"geoCoordinate1":{"latitude":1,"longitude":2},
            "geoCoordinate2Valid":false,"radius":0,"radiusValid":false,"geoFenceType":"INCLUSION"}})"},
        {"UpdateMapDynamicIconSettings",
         R"({"mapDynamicIconSettings":{"poiCategoryInfoList":[{"poiCategoryName":"","poiCategoryId":0,
            "poiCategoryVisibilityOnMap":false,"availableBrands":[],"poiCategoryIcon":{"size":0,
            "imageDataBlob":[],"imageDataPtr":0,"imageFilePath":"","type":"PNG","transfer":"SHM",
            "id":0,"idValid":false},"poiCategoryIconValid":true}]}})"},
    });
}

}  // namespace
}  // namespace qz::iface::adaptor::jsonws::test
