#pragma once

// The broker of one map view (the main view, the third view or the cluster view): it creates
// the view's engine session and view instance once the engine services are there, keeps their
// handles, carries out the Map operations that address the view with engine requests, hears
// the view's state (visibility, scale, camera) on its listeners and publishes it through the
// view's Map attributes. It reports its own operation state to the lifecycle under its name:
// 0 when started, 3 at the view's first visibility report, 6 and 7 around its stop.
//
// A session that does not arrive within the session timeout is asked for again, up to
// MAX_SESSION_ATTEMPTS requests in all; then the view is given up: an error line, and
// operation state 7 under the broker's name, so that the lifecycle sees the view fail.
//
// Everything runs on the main manager's agent: calls from the controller, engine events
// through the listener adaptors, timer expiries through the Callback base.

#include "comm/Callback.h"
#include "common/BLKPI.h"
#include "common/BLLogContext.h"
#include "core/ResourcesBinder.h"
#include "lifecycle/ILifecycleProvider.h"
#include "mainmanager/IInterfaceFactory.h"
#include "mainmanager/IListenerAdaptor.h"
#include "mainmanager/IProxyConnector.h"
#include "map/IBLMapCommandBroker.h"
#include "map/IBLMapController.h"
#include "mw/IBLNavMiddleware.h"
#include "geo/GeoPos.h"
#include "pellium/location/DynamicParkingDescription.h"
#include "pellium/location/Location.h"
#include "pellium/mapviewer/MapViewerControl.h"
#include "pellium/mapviewer/Session.h"
#include "pellium/poi/POISearch.h"
#include "pellium/streetview/StreetView.h"
#include "pellium/traffic/TrafficMessages.h"
#include "proto/LocalMapSettings.h"

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace map {

class BLMapCommandBroker;
class BLMapAvoidAreas;
class BLMapTracking;
class BLGuidanceViewCommandBroker;

namespace detail {
namespace pellium = ::qz::sdk::com::quellor::pellium;
typedef IListenerAdaptor::EngineListeners<pellium::mapviewer::MapViewerControl,
                                          pellium::mapviewer::Session,
                                          pellium::location::Location,
                                          pellium::streetview::StreetView,
                                          pellium::poi::POISearch,
                                          pellium::traffic::TrafficMessages,
                                          pellium::location::DynamicParkingDescription>
    EngineListeners;
}  // namespace detail

// The pick counter after `current`: it fills the upper half of the detail request ids, so it
// skips 0 and the values that would give another location requester's ids.
std::uint16_t nextPickingCallCounter(std::uint16_t current);

class BLMapCommandBroker : public IBLMapCommandBroker,
                           public TouchGestureDetector,
                           public ::qz::comm::Callback<BLMapCommandBroker, ::qz::core::ResourcesBinder>,
                           public detail::EngineListeners,
                           public proto::ISettingsListener<LocalMapSettings> {
public:
    using MapViewerControl = ::qz::sdk::com::quellor::pellium::mapviewer::MapViewerControl;
    using MapSession = ::qz::sdk::com::quellor::pellium::mapviewer::Session;
    using Ticket = ::qz::sdk::com::quellor::pellium::Ticket;
    using SessionHandle = ::qz::sdk::com::quellor::pellium::mapviewer::SessionHandle;
    using InstanceHandle = ::qz::sdk::com::quellor::pellium::mapviewer::InstanceHandle;
    using ScaleList = ::qz::sdk::com::quellor::pellium::mapviewer::ScaleList;
    using MapValues = ::qz::sdk::com::quellor::pellium::mapviewer::MapValues;
    using TimerSubscription = Subscription<TimerMgr::TimerAttribute>;

    // The engine's 16-bit visibility values.
    static constexpr std::uint16_t VISIBILITY_INVISIBLE = 0x8000;
    static constexpr std::uint16_t VISIBILITY_FIRST_FRAME = 0x8200;
    static constexpr std::uint16_t VISIBILITY_BACKGROUND = 0x8400;
    static constexpr std::uint16_t VISIBILITY_VISIBLE = 0x8FFF;
    static constexpr std::int64_t SESSION_TIMEOUT_MS = 5000;
    static constexpr int MAX_SESSION_ATTEMPTS = 3;

    // Nothing is owned; every collaborator outlives the broker. The connector is the map
    // controller's: start adds the broker's listeners to it.
    BLMapCommandBroker(const ::qz::core::ResourcesBinder& binder, const std::string& name,
                       main::IInterfaceFactory* interfaceFactory,
                       const ViewModeConfiguration& viewModeConfig,
                       ILifecycleProvider* lifecycleProvider, LocalMapSettings* localMapSettings,
                       IBLMapController* mapController, IProxyConnector::Connector* connector);
    ~BLMapCommandBroker() override;

    // IBLMapCommandBroker.
    void start() override;
    void stop() override;
    void onConnectionChanged(bool connected) override;
    void setTimerMgr(const ::qz::comm::DynamicProxy<TimerMgr>& timerMgr) override;
    void setNaviStarted(bool started) override;
    void onConnectOutside() override;
    void setNavMiddleware(mw::IBLNavMiddleware* middleware) { m_navMiddleware = middleware; }
    void applySettings() override;
    void showAdasTheme() override;
    void showNormalTheme() override;
    void showMap(const ViewModeConfiguration& config) override;
    void setViewMode(const ViewModeConfiguration& config) override;
    void hideMap() override;
    MapViewAttributes* attributes() override { return &m_attributes; }

    void SwitchToLinkedMode(Call<Map::SwitchToLinkedModeRecord> call) override;
    void SwitchToFreeMode(Call<Map::SwitchToFreeModeRecord> call) override;
    void ZoomInStep(Call<Map::ZoomInStepRecord> call) override;
    void ZoomOutStep(Call<Map::ZoomOutStepRecord> call) override;
    void SetMapRepresentation(Call<Map::SetMapRepresentationRecord> call) override;
    void TriggerNominalScaleInfos(Call<Map::TriggerNominalScaleInfosRecord> call) override;
    void SetMapScale(Call<Map::SetMapScaleRecord> call) override;
    void SetMapDimensionMode(Call<Map::SetMapDimensionModeRecord> call) override;
    void SetMapScreenMode(Call<Map::SetMapScreenModeRecord> call) override;
    void RequestMapLightMode(Call<Map::RequestMapLightModeRecord> call) override;
    void ChangeCameraTiltAngle(Call<Map::ChangeCameraTiltAngleRecord> call) override;
    void GetCurrentCameraTiltAngle(Call<Map::GetCurrentCameraTiltAngleRecord> call) override;
    void GetMapCameraInfos(Call<Map::GetMapCameraInfosRecord> call) override;
    void SetWindowSize(Call<Map::SetWindowSizeRecord> call) override;
#define QZ_MAP_BROKER_DECLARE(Op) void Op(Call<Map::Op##Record> call) override;
    QZ_MAP_BROKER_GESTURE_OPERATIONS(QZ_MAP_BROKER_DECLARE)
    QZ_MAP_BROKER_STREET_VIEW_OPERATIONS(QZ_MAP_BROKER_DECLARE)
    QZ_MAP_BROKER_LOCATION_OPERATIONS(QZ_MAP_BROKER_DECLARE)
    QZ_MAP_BROKER_AVOID_AREA_OPERATIONS(QZ_MAP_BROKER_DECLARE)
    QZ_MAP_BROKER_TRACKING_OPERATIONS(QZ_MAP_BROKER_DECLARE)
#undef QZ_MAP_BROKER_DECLARE
    void dropRemovedAvoidAreas() override;

    // Tracking dots (main view only; without a tracker they only read the settings).
    bool setTrackingDotsDistance(std::int32_t metres) override;
    bool enableTrackingDots(bool enable) override;
    std::int32_t getTrackingDotsDistance() override;
    bool isTrackingDotsEnabled() override;
    TrackList exportTrackList() override;
    void importTrackList(const TrackList& list) override;
    void resetTrackingDots() override;
    // The settings are about to be written: the points go with them.
    void updateSettings(LocalMapSettings& settings) override;
    BLMapTracking* tracker() { return m_mapTracker.get(); }
    // The ring size the tracker is made with.
    std::uint32_t trackingMaxPoints() const { return m_mapTrackingMaxPoints; }
    // The first icon type of the tracking dots.
    std::uint32_t trackingExternalIconType() const { return m_mapTrackingExternalIconType; }
    // The main view tells it whether the view follows the vehicle; not owned. The first one
    // given stays.
    void setGuidanceViewBroker(BLGuidanceViewCommandBroker* broker) {
        if (m_guidanceViewBroker == nullptr) m_guidanceViewBroker = broker;
    }
    BLGuidanceViewCommandBroker* guidanceViewBroker() const { return m_guidanceViewBroker; }
    // The engine's guidance view is shown (or no longer): a linked full-width view moves its
    // vehicle to the right of it.
    void notifyGuidanceViewVisibility(bool shown) override;
    bool guidanceViewShown() const { return m_guidanceViewShown; }
    double pivotX() const { return m_pivotX; }
    // The driver's avoid areas of this view; always there.
    BLMapAvoidAreas& avoidAreas() { return *m_avoidAreas; }

    // Icons of other controllers, numbered location icons, POI categories, the light of the
    // vehicle and the HMI, traffic lights and VICS layers, the geo fence.
    void showIcon(double latitude, double longitude, double altitude, std::uint64_t id,
                  std::int32_t externalIconType) override;
    void showFavoriteIcon(double latitude, double longitude, double altitude, std::uint64_t id,
                          std::int32_t externalIconType) override;
    void removeIcon(std::uint64_t id) override;
    void removeFavoriteIcons(std::uint64_t id) override;
    void applyMapIconSettings() override;
    void onLocaleChanged(const std::string& languageCode) override;
    // The six standard POI categories with their ids of "map_poi_cat_to_std_cat_table" (0 for
    // a name it lacks), the value MapDynamicIconSettings holds.
    const std::vector<::qz::iface::mgr::com::quellor::navigation::MapSettings::PoiCategoryInfoList>&
    standardPoiCategories() const {
        return m_standardPoiCategories;
    }
    void setLocationSources(const LocationSources& sources) override { m_locationSources = sources; }
    void SetIllumiSwitch(bool day) override;
    void configureLightMode(std::int32_t lightMode) override;
    void setDistanceUnitSystem(std::int32_t unitSystem) override;
    void changeTrafficLightSetting(std::int32_t intersectionInfoMode) override;
    void setVicsSettings(const std::map<std::uint16_t, std::uint8_t>& items) override;
    void testGeoFence(bool circular) override;
    void onCreateIcons(Ticket ticket) override;
    void onCreateIconsError(Ticket ticket) override;
    void onCreateIconsNotProcessed(Ticket ticket) override;
    void onCreateIconsWithText(Ticket ticket) override;
    void onCreateIconsWithTextError(Ticket ticket) override;
    void onCreateIconsWithTextNotProcessed(Ticket ticket) override;
    void onSetPoiViewList(Ticket ticket) override;
    void onSetPoiViewListError(Ticket ticket) override;
    // The engine categories of the standard categories, asked for at view start.
    void onGetPoiCategoryIdsByStandardId(Ticket ticket, std::uint16_t standardId,
                                         const std::vector<std::uint16_t>& categoryIds) override;
    void onGetPoiCategoryIdsByStandardIdError(Ticket ticket) override;
    int pendingStandardCategoryAnswers() const { return m_pendingStandardCategoryAnswers; }
    // The engine icon type of a numbered icon by the length of its label, highlighted or not,
    // by day (light mode 0) or by night (1).
    static std::int32_t numberedIconType(std::size_t labelLength, bool highlighted,
                                         std::int32_t lightMode);
    // The two colours of a numbered icon's label, text and outline: black on white by night
    // (light mode 1), white on black in any other light.
    struct TextColours {
        ::qz::sdk::com::quellor::pellium::mapviewer::Colour first;
        ::qz::sdk::com::quellor::pellium::mapviewer::Colour second;
    };
    TextColours checkTextColor(std::int32_t lightMode) const;
    // The engine POI categories the HMI's POI category ids stand for; table A is the one of
    // "navi_country_location" 42. A single category comes with the entry 0 as well.
    static ::qz::sdk::com::quellor::pellium::mapviewer::PoiViewList poiViewList(
        const std::vector<std::int32_t>& hmiCategories, bool tableA);
    // A distance east-west in metres as longitude units (180/2^31 degree) at a latitude in the
    // same units; saturated at the 32-bit limit near the poles.
    static std::int32_t metersToLongitudeUnits(double metres, std::int32_t latitudeUnits);
    std::size_t locationIconCount() const { return m_locationIconIds.size(); }
    std::size_t geoFenceElementCount() const { return m_geoFenceElementIds.size(); }

    bool ShowRouteOverview(const Map::ShowRouteOverviewArg& arg) override;
    bool HighlightRoute(const Map::HighlightRouteArg& arg) override;
    void EnableDirectionLine(Call<Map::EnableDirectionLineRecord> call) override;
    void setRouteController(route::IBLRouteController* controller) override {
        m_routeController = controller;
    }
    void newRouteAvailable(const RouteContainerPtr& route) override;
    void removeRoute(const RouteContainerPtr& route) override;
    void guidedRouteChanged(const RouteContainerPtr& route) override;
    void displayRoute(const RouteContainerPtr& route) override;
    void hideRoutes() override;
    void showAvoidAreasInMap(const std::vector<route::LocalRouteSettings::AvoidAreaInfo>& areas) override;
    void hideAvoidAreasInMap() override;
    void createBlockingElementFromLocationId(const std::vector<LocationData>& locations) override;
    void destroyBlockingLine() override;
    void onCreateElementFromLocationId(Ticket ticket) override;
    void onCreateElementFromLocationIdError(Ticket ticket) override;
    void onCreateElementFromLocationIdNotProcessed(Ticket ticket) override;
    void onDestroyElements(Ticket ticket) override;
    void onDestroyElementsError(Ticket ticket) override;
    void onDestroyElementsNotProcessed(Ticket ticket) override;
    // The element id of the blocking line now in the map, empty without one.
    const ::qz::sdk::com::quellor::pellium::mapviewer::ElementId& blockingLineElementId() const {
        return m_blockingLineElementId;
    }
    std::size_t pendingBlockingTokens() const { return m_blockingTokens.size(); }
    void onCreatePolygon(Ticket ticket) override;
    void onCreatePolygonError(Ticket ticket) override;
    void onCreatePolygonNotProcessed(Ticket ticket) override;
    void onDisplayRouteEx(Ticket ticket) override;
    void onDisplayRouteExError(Ticket ticket) override;
    void onHideRoute(Ticket ticket) override;
    void onHideRouteError(Ticket ticket) override;
    // Picking's highlights: logged only.
    void onHighlightElements(Ticket ticket) override;
    void onHighlightElementsError(Ticket ticket) override;

    // The square of an avoid area: corners top-left, top-right, bottom-right, bottom-left.
    struct AvoidAreaPolygon {
        std::uint64_t elementId = 0;
        std::vector<::qz::sdk::com::quellor::pellium::mapviewer::GeoPosition> corners;
        double north = 0, west = 0, south = 0, east = 0;
        std::int32_t style = 0;
        ::qz::sdk::com::quellor::pellium::mapviewer::GeoPosition centre;
    };
    static constexpr std::int32_t ALLOW_FREEWAYS = 0;
    static constexpr std::int32_t DENY_FREEWAYS = 1;
    AvoidAreaPolygon makeAvoidAreaPolygon(double latitude, double longitude,
                                          std::uint32_t edgeLength, std::int32_t style) const;
    // The square of that edge (metres) around the centre, with no element id.
    static AvoidAreaPolygon avoidAreaSquare(double latitude, double longitude, double edgeLength);
    std::int32_t convertOperationToPreviewStyle(std::int32_t options) const;
    std::int32_t selectPolygonType(std::int32_t style) const;
    static std::int32_t displayStyle(const common::BLRouteContainer& route);
    std::vector<std::uint8_t> displayedRouteHandles() const;
    std::vector<std::uint8_t> availableRouteHandles() const;
    std::int32_t currentMapViewMode() const { return m_currentMapViewMode; }
    std::size_t routeAvoidAreaCount() const { return m_routeAvoidAreaPolygons.size(); }
    std::int32_t mapSetting(std::uint16_t id) const {
        const auto it = m_mapSettingList.find(id);
        return it == m_mapSettingList.end() ? -1 : it->second;
    }

    void setVehicleSource(const VehicleSource& source) override { m_vehicleSource = source; }
    void setGuidanceSource(const GuidanceSource& source) override { m_guidanceSource = source; }
    void setGuidanceLightSink(const GuidanceLightSink& sink) override { m_guidanceLight = sink; }
    void setDisplayTimeOffsetSource(const DisplayTimeOffsetSource& source) override {
        m_displayTimeOffset = source;
    }
    void configureCrossHair(MapInfos::CrossHairVisibility visibility) override;
    void requestCrosshairGeoPosition(ICrossHairRequester& requester) override;
    void onConvertPixelCoordsToGeoCoords(
        Ticket ticket,
        const std::vector<::qz::sdk::com::quellor::pellium::mapviewer::GeoPosition>& positions) override;
    void onConvertPixelCoordsToGeoCoordsError(Ticket ticket) override;
    void onConvertPixelCoordsToGeoCoordsNotProcessed(Ticket ticket) override;

    // Touch.
    bool handleTouchEvent(const TouchEvent& event) override;
    void configureTouch(const MapInfos::TouchActions& touchActions,
                        const MapInfos::PitchRange& pitchRange,
                        const MapInfos::MapScaleRange& mapScaleRange) override;

    // Icon files are opened only below these folders ("icon_resource_path" and the folders of
    // "icon_path_folders", separated by ';'); resolved at configuration.
    const std::vector<std::string>& iconFolders() const { return m_iconFolders; }
    // The resolved path of an icon file below one of the folders; empty for any other path.
    std::string allowedIconPath(const std::string& path) const;

    // Engine session.
    void onCreateSession(Ticket ticket, SessionHandle session) override;
    void onCreateSessionError(Ticket ticket) override;
    void onCreateSessionNotProcessed(Ticket ticket) override;
    // Engine view.
    void onCreateMapViewInstance(Ticket ticket, InstanceHandle instance) override;
    void onCreateMapViewInstanceError(Ticket ticket) override;
    void onGetScaleList(Ticket ticket, const ScaleList& scales) override;
    void onGetScaleListError(Ticket ticket) override;
    void onGetScaleListNotProcessed(Ticket ticket) override;
    void onSetMapViewScale(Ticket ticket) override;
    void onSetMapViewScaleError(Ticket ticket) override;
    void onSetMapViewScaleNotProcessed(Ticket ticket) override;
    void onSetMapViewVisibilityMode(Ticket ticket) override;
    void onSetMapViewVisibilityModeError(Ticket ticket) override;
    // Orientation requests: their replies are only logged.
    void onSetCameraHeadingTrackUp(Ticket ticket) override;
    void onSetCameraHeadingTrackUpError(Ticket ticket) override;
    void onSetCameraHeadingToTarget(Ticket ticket) override;
    void onSetCameraHeadingToTargetError(Ticket ticket) override;
    void onSetMapViewRotation(Ticket ticket) override;
    void onSetMapViewRotationError(Ticket ticket) override;
    void onSetMapViewRotationNotProcessed(Ticket ticket) override;
    void onMapViewVisibilityChanged(SessionHandle session, InstanceHandle instance,
                                    std::uint16_t visibilityMode) override;
    void onScaleChanged(SessionHandle session, InstanceHandle instance,
                        std::uint16_t scaleId) override;
    void onMapInstanceStateExtended(SessionHandle session, InstanceHandle instance,
                                    const MapValues& finalValues,
                                    const MapValues& currentValues) override;
    void onMapInstanceStateExtendedError() override;
    void onPickPosition(Ticket ticket,
                        const ::qz::sdk::com::quellor::pellium::mapviewer::PickedElements& elements) override;
    void onPickPositionError(Ticket ticket) override;
    void onPickPositionNotProcessed(Ticket ticket) override;
    // Location details of picked elements.
    void onResolveLocationId(std::uint32_t requestId, std::int32_t kind,
                             const ::qz::sdk::com::quellor::pellium::location::ResolvedLocation& answer) override;
    void onResolveLocationIdError(std::uint32_t requestId) override;
    void onResolveLocationIdNotProcessed(std::uint32_t requestId) override;
    // Traffic-message and parking details of picked icons.
    void onGetMessages(Ticket ticket,
                       const std::vector<::qz::sdk::com::quellor::pellium::traffic::Message>& messages) override;
    void onGetMessagesError(Ticket ticket) override;
    void onGetMessagesNotProcessed(Ticket ticket) override;
    void onGetSupportedMessageFieldTypes(Ticket ticket, const std::vector<std::int32_t>& types) override;
    void onGetSupportedMessageFieldTypesError(Ticket ticket) override;
    void onGetSupportedMessageFieldTypesNotProcessed(Ticket ticket) override;
    void onGetDynamicParkings(
        std::uint32_t requestId,
        const std::vector<::qz::sdk::com::quellor::pellium::location::DynamicParking>& parkings) override;
    void onGetDynamicParkingsError(std::uint32_t requestId) override;
    void onGetDynamicParkingsNotProcessed(std::uint32_t requestId) override;
    // The field types asked for with the message of a picked traffic flow.
    const std::vector<std::int32_t>& trafficMessageFields() const { return m_trafficMessageFields; }
    // Street and satellite pictures.
    void onCreateInstance(Ticket ticket,
                          ::qz::sdk::com::quellor::pellium::streetview::InstanceHandle instance) override;
    void onInitialize(Ticket ticket) override;
    void onInitializeError(Ticket ticket) override;
    void onInitializeNotProcessed(Ticket ticket) override;
    void onStatus(::qz::sdk::com::quellor::pellium::streetview::InstanceHandle instance,
                  std::uint8_t visibility, std::int32_t operationState, double headingAngle,
                  double zoomLevel,
                  const ::qz::sdk::com::quellor::pellium::mapviewer::GeoPosition& position,
                  const std::vector<double>& angles) override;
    void onStatusError() override;
    void onGoogleSatImageState(SessionHandle session, InstanceHandle instance,
                               std::int32_t operationState) override;
    void onGoogleSatImageStateError() override;
    // The picture status of an engine operation state: 4 complete, 10 a connection error,
    // anything else no data.
    static MapInfos::OnlineImageStatus onlineImageStatus(std::int32_t operationState);
    // The theme URL of the settings' colour style by day or by night ([IVI] style keys); the
    // main day style when the style's own is empty.
    static std::string getMapStyleUrl(const LocalMapSettings& settings, bool day);
    void onSetMapViewThemeUrl(Ticket ticket, bool applied) override;
    void onSetMapViewThemeUrlError(Ticket ticket) override;
    void onSetFontFactors(Ticket ticket) override;
    void onSetFontFactorsError(Ticket ticket) override;
    void onSetSunSimulation(Ticket ticket) override;
    void onSetSunSimulationError(Ticket ticket) override;
    std::int32_t lightMode() const { return m_mapLightMode; }
    // Turns the street-level pictures by the angle; the Map operation of that name is the
    // controller's, so only other BL parts reach this one.
    void RotateCamera(Call<Map::RotateCameraRecord> call);
    // Where StreetViewMove walks: the last heading turned by the arrow, below 360.
    static double streetViewDirection(double heading, MapInfos::ArrowDirection arrow);
    std::uint8_t streetViewInstance() const { return m_streetViewInstanceHandle; }
    bool satelliteViewActive() const { return m_satelliteViewActive; }

    void onMapWindowResize(const std::string& windowId,
                           const ::qz::sdk::com::quellor::pellium::mapviewer::WindowRectangle&
                               rectangle) override;
    void onMapWindowResizeError() override;

    // Timer manager.
    void onStatus(TimerSubscription& subscription,
                  const ::qz::iface::mgr::system::timer::TimerStatus& status);
    void onCancel(TimerSubscription& subscription);

    // Texts of the log lines.
    static const char* cameraModeToString(MapInfos::MapCameraMode mode);
    static const char* visibilityModeToString(std::uint16_t mode);
    // The scale-list entry's length in metres (kilometres counted in metres, other units as
    // they stand), its text ("500m", "2.5km", "1mi") and its bar width in pixels.
    static std::int32_t metricValue(const ::qz::sdk::com::quellor::pellium::mapviewer::ScaleEntry& e);
    static std::string formatMapScale(const ::qz::sdk::com::quellor::pellium::mapviewer::ScaleEntry& e);
    static std::uint16_t scaleBarWidth(const ::qz::sdk::com::quellor::pellium::mapviewer::ScaleEntry& e,
                                       double engineScaleValue);

    // What the tests look at.
    MapInfos::MapViewId mapViewId() const { return m_viewModeConfig.mapViewId; }
    MapInfos::MapCameraMode cameraMode() const { return m_viewModeConfig.mapCameraMode; }
    SessionHandle sessionHandle() const { return m_mapSessionHandle; }
    InstanceHandle instanceHandle() const { return m_mapViewInstanceHandle; }
    int viewerState() const { return m_mapViewerState; }
    std::uint16_t scaleId() const { return m_scaleId; }
    bool isLinked() const { return m_linkedMode == MapInfos::MapCameraMode::CARSOR; }
    std::int32_t operationState() const { return m_operationState; }
    const MapInfos::MapRepresentation& representation() const { return m_mapRepresentation; }
    std::size_t pendingScaleCalls() const { return m_scaleCalls.size(); }
    std::size_t zoomsAwaitingScales() const { return m_zoomsAwaitingScales.size(); }
    int longTouchState() const { return m_longTouchState; }
    double flickSpeed() const { return m_flickSpeed; }
    std::size_t pathIconCount() const { return m_pathIconIds.size(); }
    // Map element ids are process-wide; tests start them again.
    static void resetElementIds();

    // The heading in degrees counter-clockwise from north of a screen vector, less the map's
    // heading (the engine's scroll convention).
    static double directionFromVector(double x, double y, double mapHeading);
    // The scroll direction of a Map scroll direction value.
    static double scrollDirectionDegrees(MapInfos::ScrollDirection direction);
    // One line of a picked place: the city, then the street or else district and house number.
    static std::string formatPickedAddress(const std::string& city, const std::string& district,
                                           const std::string& houseNumber,
                                           const std::string& street);

protected:
    // The avoid areas drive the view's engine requests themselves.
    friend class BLMapAvoidAreas;

    // Gesture callbacks.
    void onStartGestureDetection(double x, double y) override;
    void onEndGestureDetection() override;
    void startMapTranslation(double x, double y) override;
    void translateMapRelative(int activities, double dX, double dY, double rotation,
                              double zoomFactor, const Point& centre) override;
    void finishMapTranslation() override;
    void mapTranslationActivitesChanged(bool isShifting, bool isTurning, bool isZooming) override;
    void handleTapGesture(float x, float y, int tapKind) override;

private:
    // A Map call waiting for the engine's answer to SetMapViewScale.
    struct ScaleCall {
        Call<Map::ZoomInStepRecord> zoomIn;
        Call<Map::ZoomOutStepRecord> zoomOut;
        Call<Map::SetMapScaleRecord> setScale;
    };

    bool instanceValid() const;
    bool engineViewReady() const;
    // A scroll of a finger held still.
    void scrollOnHold(double direction, double speed);
    void report(std::int32_t state);
    void readConfigurationFromIniFile();
    void requestSession();
    void initializeMapView();
    void createTracker();
    void destroyTracker();
    void applyMapTrackSettings();

    // Camera modes.
    void changeMapCameraMode(MapInfos::MapCameraMode mode);
    void enterMapCameraMode(MapInfos::MapCameraMode mode, MapInfos::MapCameraMode previous);
    void computeCameraPivot();
    void sendCameraPivot();
    void publishLinkedMode();
    void publishOnlineFeatures();
    void setFollowCar(bool on);

    // Scale.
    // Sends the view's scale id; the line says whether the settings' scale camera asked.
    void applyMapScale(bool enteringSettingsScale = false);
    Ticket holdScaleCall(ScaleCall call);
    void answerScaleCall(Ticket ticket, bool success);
    // The zooms out that came before the view's first scale list: run once it is there, failed
    // when the engine has none to give.
    void runZoomsAwaitingScales(bool listCame);
    void updateMapCameraInfos(const MapValues& currentValues, const MapValues& finalValues);
    void updateNominalSaleInfos(const MapValues& finalValues);
    void setMapScaleToLocalSettings();

    // Orientation and pitch.
    void changeMapOrientation(MapInfos::MapOrientation orientation);
    void changeMapDimension(MapInfos::MapDimensionMode mode);
    void changeMapPitch(MapInfos::MapPitch pitch);
    void setMapRepresentation(MapInfos::MapOrientation orientation, MapInfos::MapPitch pitch);
    void changeMapRepresentation(MapInfos::MapPitch pitch);
    void publishRepresentation();
    void publishMapSettings();
    void publishMapSettings(const LocalMapSettings::MapSettings& settings);
    std::int32_t mapViewForPitch(MapInfos::MapPitch pitch) const;

    // Settings application.
    void applyMapSettings();
    void applyChangeMapViewSettings();
    void applyMapViewSettings();
    void applyMapDetailTriggerSettings();
    void applyMapTextFilterSettings();
    void sendSettingList();
    void applyFontFactors();
    void applyLight();
    void setSunSimulationUtcOffset(std::int32_t hours);
    void sendTheme(const std::string& url);
    // The view turned to day or night: the main view's light is the guidance view's too.
    void tellGuidanceLight(bool night);

    // Screen modes and visibility.
    struct Window {
        double x = 0;
        double y = 0;
        double width = 800;
        double height = 480;
    };
    void setMapScreenMode(MapInfos::MapScreenMode mode);
    void setMapMode(bool split);
    void placeWindow(const Window& window, bool rightHalf);
    // lead: the log line's text up to the mapViewId, which the handles and the mode follow.
    void sendVisibility(std::uint16_t mode, const char* lead);
    void logVisibility(const char* lead, std::uint16_t mode) const;

    // Timers.
    bool startSessionTimer();
    void startNaviStopTimer();
    void stopNaviStopTimer();
    void changeMapViewVisibility(std::uint16_t mode) override;
    void publishVisibleAfterNaviStart(const char* line);
    void stopSessionTimer();
    TimerSubscription* startTimer(std::int64_t delayUs, std::int64_t periodUs);
    // The same with the period in seconds, and shown so on log.
    TimerSubscription* startTimerSeconds(std::int64_t delayUs, std::uint32_t periodSec);
    TimerSubscription* signInTimer(std::int64_t delayUs, std::int64_t periodUs, std::int64_t shown);
    void stopTimer(TimerSubscription*& timer);

    // Gestures and moving by hand.
    bool cameraOperationAllowed() const;
    bool guidanceActive() const { return m_guidanceSource && m_guidanceSource(); }
    bool isPointInMapView(int px, int py) const;
    void freeCamera();
    void translateMapRelativeToEngine(double dX, double dY, double rotation, double zoomFactor,
                                      const Point& centre);
    void setCameraTiltAngle(double dY);
    double touchScrollDirection() const;
    void onLongTouchTimer();
    void stopLongTouch();
    void setMapViewScroll(double direction, double speed);
    void scrollMapRelative(std::int32_t dx, std::int32_t dy, std::uint32_t speed);
    bool isAvailableTranslateScale(double factor) const;
    bool cameraFollowsHeadingUp() const;
    void convertScreenCentre();
    void translateToEngine(const Map::TranslateMapRelativeArg& arg);
    // A step of the flick, and the timer armed for the next unless it ended.
    void onFlickTimer();
    bool flickStep();
    void stopFlick();
    void publishFlickFinish();
    void publishTouchEvent(const MapInfos::TouchEventInfo& info);
    void readTouchConfiguration();
    void readIconConfiguration();

    // Numbered location icons and the locations the view shows.
    using Coordinates = std::vector<InfoTypes::GeoCoordinateDegree>;
    // Numbered icons of a list window; they are drawn again in the colours of a new light.
    void showLocationIcon(std::int16_t selected, const Coordinates& coordinates,
                          std::uint8_t startOffset);
    void showIconWithText(const InfoTypes::GeoCoordinateDegree& where, std::uint64_t id,
                          std::int32_t order, const std::string& label, bool highlighted);
    void removeLocationIcon();
    void redrawLocationIcons();
    void showHighwayEntryExitIcons(std::int32_t type, std::size_t selected,
                                   const Coordinates& coordinates);
    void requestFavoriteIcons();
    // line: the format of the log line, given the place's kind, the type and the id.
    void createIcon(const char* line, double latitude, double longitude, double altitude,
                    std::uint64_t id, std::int32_t group, std::int32_t type);
    // line: the format of the log line, given the id.
    void destroyIcon(const char* line, std::uint64_t id);
    std::int32_t checkRectangularIconsType(const std::string& label, bool highlighted) const;
    void setCameraToLocation(const InfoTypes::GeoCoordinateDegree& where);
    void fitToLocations(const Coordinates& coordinates);
    void setScaleForLocation(std::int32_t mapScale);
    bool locationAt(MapInfos::LocationInputType type, std::uint32_t index,
                    InfoTypes::GeoCoordinateDegree& where);
    // Location icons and the fence are left behind when the camera leaves their modes.
    void cleanUpLocationsAndFence(MapInfos::MapCameraMode mode, MapInfos::MapCameraMode previous);
    void removeGeoFenceElements();
    void applyIllumination(bool day);
    // Every numbered and motorway icon of the view, and the numbered icons by list window.
    std::vector<std::uint64_t> m_locationIconIds;
    struct NumberedIcons {
        std::vector<std::uint64_t> ids;
        std::int16_t selected = 0;
        Coordinates coordinates;
        std::uint8_t startOffset = 1;
    };
    std::vector<NumberedIcons> m_numberedIcons;
    // Logs "showLocationIcon" and draws one list window; the ids of its icons.
    std::vector<std::uint64_t> drawNumberedIcons(std::int16_t selected, const Coordinates& coordinates,
                                                 std::uint8_t startOffset);
    double m_iconFontDisplaySize = 10.0;
    double m_routeOverviewBorder = 10.0;
    bool m_poiTableA = false;
    void readPoiCategoryTable();
    void initStandardPoiCategories();
    // HMI category name to standard POI category id.
    std::map<std::string, std::int32_t> m_poiCategoryTable;
    std::vector<::qz::iface::mgr::com::quellor::navigation::MapSettings::PoiCategoryInfoList>
        m_standardPoiCategories;
    std::string m_languageCode;
    void requestPoiCategoriesByStandardId();
    void sendPoiViewList();
    // The POI view list sent; the main view tells the HMI the categories (logged as the
    // operation's).
    void refreshPoiCategories(const char* operation);
    ::qz::sdk::com::quellor::pellium::poi::POISearch* m_poiSearch = nullptr;
    // Standard category to its visibility, and what the engine said belongs to them: engine
    // category to the standard one's visibility, and to the standard one.
    std::map<std::uint16_t, std::uint8_t> m_standardCategoryVisibility;
    ::qz::sdk::com::quellor::pellium::mapviewer::PoiViewList m_poiCatVisibilityList;
    std::map<std::uint16_t, std::uint16_t> m_dbToStandardCategory;
    int m_pendingStandardCategoryAnswers = 0;
    LocationSources m_locationSources;
    std::vector<std::uint64_t> m_geoFenceElementIds;

    // Icons.
    static std::uint64_t nextElementId(std::uint64_t base);
    static ::qz::sdk::com::quellor::pellium::mapviewer::ElementId makeElementIdBytes(std::uint64_t id);

    // Picking.
    struct PickingEntry {
        std::uint32_t kind = 0;
        ::qz::sdk::com::quellor::pellium::mapviewer::ElementValue element;
        MapInfos::PickingResult result;
    };
    void resetPickingStore();
    // Air distance and direction of the pick's place and of each result from the vehicle;
    // false without a vehicle position.
    bool readVehicle(::qz::nav::geo::GeoPos& position, double& heading) const;
    void updatePickingResultDistances(MapInfos::PickingResults& results,
                                      const ::qz::nav::geo::GeoPos& vehicle) const;
    // position: where the vehicle was for the distances of results.
    void startDistanceTimer(const MapInfos::PickingResults& results,
                            const ::qz::nav::geo::GeoPos& position);
    void stopDistanceTimer();
    void onDistanceTimer();
    void propagatePickingResults();
    // PickPosition failed: one outstanding pick fewer, nothing published.
    void pickPositionFailed();
    // The entry of the current pick a detail answer belongs to; null (logged) for an answer of
    // an earlier pick or an index beyond the entries. The prefix starts the log lines.
    PickingEntry* pickingEntryOf(std::uint32_t requestId, const char* prefix);
    // One detail answer in: a result fills, an error lowers the answers expected; published
    // once every expected answer is in.
    void countPickingAnswer(bool success);
    void fillDetailsFromLocation(PickingEntry& entry, std::int32_t kind,
                                 const ::qz::sdk::com::quellor::pellium::location::ResolvedLocation& answer);
    void fillTrafficMessageDetails(
        PickingEntry& entry,
        const std::vector<::qz::sdk::com::quellor::pellium::traffic::Message>& messages);
    void fillParkingDetails(
        PickingEntry& entry,
        const std::vector<::qz::sdk::com::quellor::pellium::location::DynamicParking>& parkings);
    // A picked waypoint of the current route, complete without an engine request; false when
    // the route has no such waypoint.
    bool fillDestination(PickingEntry& entry,
                         const ::qz::sdk::com::quellor::pellium::mapviewer::ElementDestination& picked);
    // The ticket of a message request carries its request id; the request id of one of this
    // view's tickets, taken out of the list; false for any other ticket.
    Ticket holdMessageTicket(std::uint32_t requestId);
    bool takeMessageTicket(Ticket ticket, std::uint32_t& requestId);

    void displayRoutes(const std::vector<RouteContainerPtr>& routes, bool fitted);
    void displaySingleRoute(const RouteContainerPtr& route);
    void hideRoute(const RouteContainerPtr& route);
    void removeRoutesOfType(std::int32_t type);
    void updateRouteDisplay();
    void clearRouteLists();

    // What a blocking-line request is waiting for, held until its reply.
    enum class BlockingToken { CREATE_LINE, DESTROY_LINE, DESTROY_LAST_LINE };
    struct BlockingTicket {
        BlockingToken kind;
        ::qz::sdk::com::quellor::pellium::mapviewer::ElementId elementId;
    };
    Ticket holdBlockingTicket(BlockingToken kind,
                              const ::qz::sdk::com::quellor::pellium::mapviewer::ElementId& id);
    // The held ticket taken out of the list; false when the ticket is not one of them: every
    // view hears every reply, so such a ticket is another view's request and not this one's
    // (traced at DEBUG).
    bool takeBlockingTicket(Ticket ticket, BlockingTicket& held);
    void onBlockingLineDestroyed(Ticket ticket, const char* line, const char* lastLine);
    ::qz::sdk::com::quellor::pellium::mapviewer::ElementId m_blockingLineElementId;
    std::list<BlockingTicket> m_blockingTokens;
    std::int32_t m_manualBlockingLineId = 0;

    // Street and satellite pictures.
    void cancelStreetView();
    void cancelSatelliteView();
    void initializeStreetView();
    void connectStreetView();
    void disconnectStreetView();
    ::qz::sdk::com::quellor::pellium::streetview::StreetView* m_streetView = nullptr;
    std::uint8_t m_streetViewInstanceHandle = 0;
    bool m_streetViewCancelled = false;
    ::qz::sdk::com::quellor::pellium::mapviewer::GeoPosition m_streetViewPosition;
    double m_streetViewHeading = 0;
    MapInfos::OnlineImageStatus m_streetViewImageStatus = MapInfos::OnlineImageStatus::NO_DATA;
    bool m_satelliteViewCancelled = false;
    bool m_satelliteViewActive = false;
    MapInfos::OnlineImageStatus m_satelliteImageStatus = MapInfos::OnlineImageStatus::NO_DATA;

    route::IBLRouteController* m_routeController = nullptr;
    std::vector<RouteContainerPtr> m_displayedRoutes;
    std::vector<RouteContainerPtr> m_availableRoutes;
    RouteContainerPtr m_guidedRoute;
    RouteContainerPtr m_highlightedRoute;
    bool m_newRouteAdded = false;
    bool m_rubberAfterOverview = false;
    bool m_carsorEnteredFromFree = false;
    std::int32_t m_currentMapViewMode = 0;
    double m_routeOverviewArea[4] = {484.0, 0.0, 1747.0, 584.0};
    std::vector<AvoidAreaPolygon> m_routeAvoidAreaPolygons;

    common::BLLogContext m_logContext;
    // The main view's way from its session request to its first frame.
    common::BLKPI m_kpi{"MapCommandBroker"};
    main::IInterfaceFactory* const m_interfaceFactory;
    ILifecycleProvider* const m_lifecycleProvider;
    LocalMapSettings* const m_localMapSettings;
    IBLMapController* const m_mapController;
    IProxyConnector::Connector* const m_connector;
    ::qz::comm::DynamicProxy<TimerMgr> m_timerMgr;
    MapViewerControl* m_mapViewerControl = nullptr;
    MapSession* m_mapSession = nullptr;
    std::int32_t m_operationState = -1;

    ViewModeConfiguration m_viewModeConfig;
    SessionHandle m_mapSessionHandle = 0;
    InstanceHandle m_mapViewInstanceHandle = 0;
    // 0 no visibility report yet, 1 first frame drawn, 2 visible, 3 invisible or background.
    int m_mapViewerState = 0;
    MapInfos::MapCameraMode m_linkedMode = MapInfos::MapCameraMode::CARSOR;
    bool m_wasLinkedBeforeFree = true;
    double m_pivotX = 0.5;
    double m_pivotY = 0.5;
    std::uint16_t m_savedScaleId = 0;
    MapInfos::MapOrientation m_savedOrientation = MapInfos::MapOrientation::NORTH_UP;
    MapInfos::MapPitch m_savedPitch = MapInfos::MapPitch::_2D;
    ::qz::sdk::com::quellor::pellium::mapviewer::SettingList m_mapSettingList;
    bool m_mapLongRange = false;
    bool m_splitMapActive = false;
    std::int32_t m_mapLightMode = 0;
    // The view's light: the vehicle's illumination switch says night, the view shows day.
    bool m_isNightIllumination = false;
    bool m_isDayIllumination = true;
    // The moment the sun of the view is simulated at; year 0 until it is first set.
    ::qz::sdk::com::quellor::pellium::mapviewer::SunTime m_sunSimulationTime;
    double m_mapTextSizeSmall = 0.81;
    double m_mapTextSizeMedium = 1.0;
    double m_mapTextSizeLarge = 1.22;

    // Scale and camera.
    ScaleList m_scaleList;
    std::uint16_t m_maxScaleIndex = 0;
    std::uint16_t m_scaleId = 5;
    std::vector<MapInfos::NominalScaleInfo> m_nominalScaleInfos;
    MapInfos::MapCameraInfos m_mapCameraInfos;
    double m_tilt = 90.0;
    double m_mapHeading = 0.0;
    // Each travels as its own address, which no other view's request carries.
    std::list<ScaleCall> m_scaleCalls;
    // A GetScaleList asked and not answered yet; the zooms out that wait for its answer.
    bool m_scaleListAsked = false;
    std::vector<Call<Map::ZoomOutStepRecord>> m_zoomsAwaitingScales;

    // Orientation and pitch.
    MapInfos::MapRepresentation m_mapRepresentation;
    MapInfos::MapDimensionMode m_mapDimensionMode = MapInfos::MapDimensionMode::MAPDIMENSION_2D;
    double m_headingInDegreeForFreeMode = 0.0;

    // Screen.
    MapInfos::MapScreenMode m_mapScreenMode = MapInfos::MapScreenMode::SINGLE;
    std::uint16_t m_windowWidth = 0;
    std::uint16_t m_windowHeight = 0;
    bool m_mapDisplayAllowed = true;
    // Navigation stopped: the view is hidden when this timer expires.
    TimerSubscription* m_naviStopTimer = nullptr;
    // MapVisibleAfterNaviStart waits for the view's next VISIBLE report.
    bool m_visibleAfterNaviStartPending = false;
    Window m_mapWindow;
    Window m_clusterWindow;
    Window m_splitWindow;
    Window m_miniWindow;
    double m_initClusterScale = 2.0;

    // Session watchdog.
    TimerSubscription* m_sessionTimer = nullptr;
    int m_sessionAttempts = 0;
    bool m_connected = false;
    // The engine attributes signed in to at the connection (section IVI_REG_ENABLE): "map" the
    // view's scale, state, satellite and window attributes, "map_streetview" the street view
    // status; the events of an attribute not signed in to are not followed.
    bool m_mapAttributesSignedIn = false;
    bool m_streetViewStatusSignedIn = false;

    // Touch and gestures.
    GuidanceSource m_guidanceSource;
    GuidanceLightSink m_guidanceLight;
    DisplayTimeOffsetSource m_displayTimeOffset;
    MapInfos::TouchActions m_touchActions;
    MapInfos::PitchRange m_pitchRange;
    MapInfos::MapScaleRange m_mapScaleRange;
    // 0 none, 1 armed, 2 scrolling, 3 translating, 4 ended.
    int m_longTouchState = 0;
    int m_longTouchPointX = 0;
    int m_longTouchPointY = 0;
    double m_longTouchDirection = 0;
    unsigned m_longTouchTickCount = 0;
    TimerSubscription* m_longTouchTimer = nullptr;
    unsigned m_longTouchPeriod = 1;
    double m_longTouchSpeedDefault = 400.0;
    double m_longTouchSpeed = 400.0;
    double m_longTouchSpeedAcceleration = 200.0;
    double m_longTouchSpeedMax = 800.0;
    unsigned m_longTouchAccelerationInterval = 2;

    // Translation, scrolling and flick.
    bool m_isTranslationActive = false;
    // A heading-up view that follows the vehicle first places its camera on the screen
    // centre's geo position; the translation or scroll waits for it.
    bool m_isStartTranslationPending = false;
    bool m_isScrollToPointPending = false;
    std::int32_t m_scrollOffsetX = 0;
    std::int32_t m_scrollOffsetY = 0;
    double m_translationStartX = 0;
    double m_translationStartY = 0;
    std::uint16_t m_translationStartScaleId = 0;
    double m_flickSpeed = 0;
    double m_flickInitialSpeed = 0;
    double m_flickDirection = 0;
    TimerSubscription* m_flickTimer = nullptr;

    // Cross-hair and screen points to geo positions.
    MapInfos::CrossHairVisibility m_crossHairVisibility = MapInfos::CrossHairVisibility::OFF;
    std::uint32_t m_transformRequestId = 0;
    // Where the view's camera looks, as the engine reports it.
    ::qz::sdk::com::quellor::pellium::mapviewer::GeoPosition m_mapCenter;

    // Icons.
    std::vector<std::uint64_t> m_pathIconIds;
    std::vector<std::string> m_iconFolders;
    std::string m_iconResourcePath;

    // Picking: the elements of the current pick and what answered.
    ::qz::sdk::com::quellor::pellium::location::Location* m_location = nullptr;
    ::qz::sdk::com::quellor::pellium::traffic::TrafficMessages* m_trafficMessages = nullptr;
    ::qz::sdk::com::quellor::pellium::location::DynamicParkingDescription* m_dynamicParking = nullptr;
    std::vector<std::int32_t> m_trafficMessageFields = {52, 51, 44, 36, 38, 41};
    std::list<std::uint32_t> m_messageTickets;
    std::mutex m_pickingMutex;
    std::int32_t m_numberOfPickInMap = 0;
    bool m_pickInMapTriggered = false;
    std::vector<PickingEntry> m_pickingEntries;
    InfoTypes::GeoCoordinateDegree m_pickedGeoCoordinate;
    std::uint32_t m_itemsReceived = 0;
    std::uint32_t m_itemsAnswered = 0;
    std::uint16_t m_callCounter = 0;
    // The store holds a pick whose detail answers are still out; a reset drops that pick.
    bool m_pickAwaitingDetails = false;
    std::int32_t m_distanceUnitSystem = 0;
    VehicleSource m_vehicleSource;
    TimerSubscription* m_pickingDistanceTimer = nullptr;
    ::qz::nav::geo::GeoPos m_lastPickingPosition;
    double m_lastPickingHeading = 0;

    MapViewAttributes m_attributes;
    std::unique_ptr<BLMapAvoidAreas> m_avoidAreas;
    std::unique_ptr<BLMapTracking> m_mapTracker;
    BLGuidanceViewCommandBroker* m_guidanceViewBroker = nullptr;
    bool m_guidanceViewShown = false;
    // The HMI's start-up exchange ends once both hold.
    void checkIsDBExist() override;
    mw::IBLNavMiddleware* m_navMiddleware = nullptr;
    bool m_connectedOutside = false;
    bool m_ipcFinishReady = false;
    bool m_mapTrackerCreated = false;
    std::uint32_t m_mapTrackingMaxPoints = 3000;
    std::uint32_t m_mapTrackingExternalIconType = 0;
    bool m_mapTrackPositions = false;
};

}  // namespace map
}  // namespace mgr
}  // namespace bl
