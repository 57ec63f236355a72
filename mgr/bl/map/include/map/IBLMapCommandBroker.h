#pragma once

// How the map controller drives the broker of one map view. Every operation has a body, so a
// broker implements only what its view supports: a Map call it does not serve is answered with
// an error, any other request is ignored, and a broker without attributes keeps no
// subscriptions.

#include "comm/DynamicProxy.h"
#include "idl/mgr/navigation/Map.h"
#include "common/BLRouteContainer.h"
#include "map/IBLMapController.h"
#include "map/MapViewAttributes.h"
#include "map/TouchGestureDetector.h"
#include "proto/LocalMapSettings.h"
#include "proto/LocalRouteSettings.h"
#include "route/IRouteCtrlClient.h"
#include "timer/TimerMgr.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The operations of moving the map by hand, of icons and of picking a view serves.
#define QZ_MAP_BROKER_GESTURE_OPERATIONS(X) \
    X(StartMapTranslation)                  \
    X(TranslateMapRelative)                 \
    X(FinishMapTranslation)                 \
    X(StartScrollingMap)                    \
    X(StopScrollingMap)                     \
    X(ScrollToPoint)                        \
    X(ScrollByDirection)                    \
    X(StartFlick)                           \
    X(StopFlick)                            \
    X(CenterMapToViewCoordinate)            \
    X(CenterMapToGeoPosition)               \
    X(ShowIconWithPath)                     \
    X(HideIconWithPath)                     \
    X(RequestUserPoiIcons)                  \
    X(PickInMap)                            \
    X(RequestPickingDetails)                \
    X(ReleasePickInMap)                     \
    X(HighlightPickingResult)               \
    X(TransformViewPositions)

// Locations, numbered icons, POI categories and the geo fence of a view.
#define QZ_MAP_BROKER_LOCATION_OPERATIONS(X) \
    X(ShowLocationsInMapA)                    \
    X(ShowLocationsInMapB)                    \
    X(AddPOICategroyId)                       \
    X(DeletePOICategroyId)                    \
    X(ShowGeoFenceInMap)

// The street and satellite pictures of a view.
#define QZ_MAP_BROKER_STREET_VIEW_OPERATIONS(X) \
    X(PrepareStreetView)                        \
    X(CancelPrepareStreetView)                  \
    X(StreetViewMove)                           \
    X(StreetViewTranslate)                      \
    X(ShowStreetViewImagesInMap)                \
    X(PrepareSatelliteView)                     \
    X(CancelPrepareSatelliteView)               \
    X(ShowSatelliteImagesInMap)

// The avoid areas the driver draws in a view, and their preview.
#define QZ_MAP_BROKER_AVOID_AREA_OPERATIONS(X) \
    X(AddAvoidAreaPreview)                     \
    X(DeleteAvoidAreaPreview)                  \
    X(AddAvoidArea)                            \
    X(EditAvoidArea)                           \
    X(MapDeleteAvoidArea)                      \
    X(ShowAvoidArea)                           \
    X(HideAvoidArea)                           \
    X(GetAvoidArea)

// The tracking dots of the main view.
#define QZ_MAP_BROKER_TRACKING_OPERATIONS(X) \
    X(DeleteAllTrackingDots)                  \
    X(UpdateMapTrackingDotsSettings)

namespace bl {
namespace mgr {
namespace map {

namespace MapInfos = ::qz::iface::mgr::com::quellor::navigation::MapInfos;
namespace InfoTypes = ::qz::iface::mgr::com::quellor::navigation::InfoTypes;

class IBLMapCommandBroker : public ITouchHandler {
public:
    using Map = ::qz::iface::mgr::com::quellor::navigation::Map;
    using TimerMgr = ::qz::iface::mgr::system::timer::TimerMgr;
    using ViewModeConfiguration =
        ::qz::iface::mgr::com::quellor::navigation::MapInfos::ViewModeConfiguration;
    template <class Record>
    using Call = ::qz::comm::InterfaceBase::Call<Record>;

    explicit IBLMapCommandBroker(std::string name) : m_name(std::move(name)) {}
    ~IBLMapCommandBroker() override = default;
    IBLMapCommandBroker(const IBLMapCommandBroker&) = delete;
    IBLMapCommandBroker& operator=(const IBLMapCommandBroker&) = delete;

    const std::string& name() const { return m_name; }

    // Lifecycle of the view.
    virtual void start() = 0;
    virtual void stop() = 0;
    // Every engine service of every broker is there.
    virtual void onConnectionChanged(bool connected) = 0;
    virtual void setTimerMgr(const ::qz::comm::DynamicProxy<TimerMgr>&) {}
    // The head unit started (true) or stopped (false) navigation.
    virtual void setNaviStarted(bool) {}
    // The head unit's middleware reported itself connected.
    virtual void onConnectOutside() = 0;
    // Apply the shared map settings to the view.
    virtual void applySettings() {}
    // The cluster view's driver-assistance theme while the traffic-jam pilot operates, and
    // the normal theme again.
    virtual void showAdasTheme() {}
    virtual void showNormalTheme() {}

    // SetMapCameraAndViewModes: a listed view is shown, then takes the entry's mode.
    virtual void showMap(const ViewModeConfiguration&) {}
    virtual void setViewMode(const ViewModeConfiguration&) {}
    virtual void hideMap() {}
    // ConfigureTouch and ConfigureCrossHair are answered by the controller.
    virtual void configureCrossHair(MapInfos::CrossHairVisibility) {}
    virtual void requestCrosshairGeoPosition(ICrossHairRequester& requester) {
        requester.onCrossHairPositionFailed();
    }
    // Which touch actions the view carries out.
    virtual void configureTouch(const MapInfos::TouchActions&, const MapInfos::PitchRange&,
                                const MapInfos::MapScaleRange&) {}
    // Where the vehicle is (degrees) and where it heads (degrees clockwise from north); false
    // while unknown. Picked objects get their distance and direction from it.
    using VehicleSource = std::function<bool(double& latitude, double& longitude, double& heading)>;
    virtual void setVehicleSource(const VehicleSource&) {}
    // Whether guidance runs: a two-finger drag tilts a 3D map only outside guidance.
    using GuidanceSource = std::function<bool()>;
    virtual void setGuidanceSource(const GuidanceSource&) {}
    // Where the main view's light goes when it turns (0 day, 1 night): the guidance view's
    // picture takes the same theme.
    using GuidanceLightSink = std::function<void(std::int32_t night)>;
    virtual void setGuidanceLightSink(const GuidanceLightSink&) {}
    // The display time's offset from UTC in seconds (the time provider's); the sun simulation
    // takes its whole hours.
    using DisplayTimeOffsetSource = std::function<std::int32_t()>;
    virtual void setDisplayTimeOffsetSource(const DisplayTimeOffsetSource&) {}
    // A touch event of the map window; a view without gestures takes none (not handled).
    bool handleTouchEvent(const TouchEvent&) override { return false; }

    // The view's attributes; null for a broker that publishes none.
    virtual MapViewAttributes* attributes() { return nullptr; }

    // Map operations handed over by the controller; each answers its call.
    virtual void SwitchToLinkedMode(Call<Map::SwitchToLinkedModeRecord> call) { refuse(call); }
    virtual void SwitchToFreeMode(Call<Map::SwitchToFreeModeRecord> call) { refuse(call); }
    virtual void ZoomInStep(Call<Map::ZoomInStepRecord> call) { refuse(call); }
    virtual void ZoomOutStep(Call<Map::ZoomOutStepRecord> call) { refuse(call); }
    virtual void SetMapRepresentation(Call<Map::SetMapRepresentationRecord> call) { refuse(call); }
    virtual void TriggerNominalScaleInfos(Call<Map::TriggerNominalScaleInfosRecord> call) {
        refuse(call);
    }
    virtual void SetMapScale(Call<Map::SetMapScaleRecord> call) { refuse(call); }
    virtual void SetMapDimensionMode(Call<Map::SetMapDimensionModeRecord> call) { refuse(call); }
    virtual void SetMapScreenMode(Call<Map::SetMapScreenModeRecord> call) { refuse(call); }
    // Handed to every view with the same call: the first answer counts.
    virtual void RequestMapLightMode(Call<Map::RequestMapLightModeRecord> call) { refuse(call); }
    virtual void ChangeCameraTiltAngle(Call<Map::ChangeCameraTiltAngleRecord> call) {
        refuse(call);
    }
    virtual void GetCurrentCameraTiltAngle(Call<Map::GetCurrentCameraTiltAngleRecord> call) {
        refuse(call);
    }
    virtual void GetMapCameraInfos(Call<Map::GetMapCameraInfosRecord> call) { refuse(call); }
    virtual void SetWindowSize(Call<Map::SetWindowSizeRecord> call) { refuse(call); }
#define QZ_MAP_BROKER_DEFAULT(Op) \
    virtual void Op(Call<Map::Op##Record> call) { refuse(call); }
    QZ_MAP_BROKER_GESTURE_OPERATIONS(QZ_MAP_BROKER_DEFAULT)
    QZ_MAP_BROKER_STREET_VIEW_OPERATIONS(QZ_MAP_BROKER_DEFAULT)
    QZ_MAP_BROKER_LOCATION_OPERATIONS(QZ_MAP_BROKER_DEFAULT)
    QZ_MAP_BROKER_AVOID_AREA_OPERATIONS(QZ_MAP_BROKER_DEFAULT)
    QZ_MAP_BROKER_TRACKING_OPERATIONS(QZ_MAP_BROKER_DEFAULT)
#undef QZ_MAP_BROKER_DEFAULT
    // Stored avoid areas were deleted (on any view): the view removes the ones it drew.
    virtual void dropRemovedAvoidAreas() {}
    // The controller answers these two from the result.
    virtual bool ShowRouteOverview(const Map::ShowRouteOverviewArg&) { return true; }
    virtual bool HighlightRoute(const Map::HighlightRouteArg&) { return true; }
    virtual void EnableDirectionLine(Call<Map::EnableDirectionLineRecord> call) { refuse(call); }

    // The routes of the navigation, as the route and guidance controllers report them.
    using RouteContainerPtr = std::shared_ptr<common::BLRouteContainer>;
    virtual void setRouteController(route::IBLRouteController*) {}
    virtual void newRouteAvailable(const RouteContainerPtr&) {}
    virtual void removeRoute(const RouteContainerPtr&) {}
    virtual void guidedRouteChanged(const RouteContainerPtr&) {}
    // Another controller shows one route with the view fitted to it, or hides all routes.
    virtual void displayRoute(const RouteContainerPtr&) {}
    virtual void hideRoutes() {}
    // The route controller's avoid areas drawn as squares, or removed.
    virtual void showAvoidAreasInMap(const std::vector<route::LocalRouteSettings::AvoidAreaInfo>&) {}
    virtual void hideAvoidAreasInMap() {}
    // The blocked stretch of a jam ahead as one line (the location bytes of its first entry),
    // replacing the previous line; and the line removed.
    using LocationData = std::vector<std::uint8_t>;
    virtual void createBlockingElementFromLocationId(const std::vector<LocationData>&) {}
    virtual void destroyBlockingLine() {}

    // Icons other controllers place by their own ids (the address book's entries); the
    // external icon type picks the icon.
    virtual void showIcon(double, double, double, std::uint64_t, std::int32_t) {}
    virtual void showFavoriteIcon(double, double, double, std::uint64_t, std::int32_t) {}
    virtual void removeIcon(std::uint64_t) {}
    virtual void removeFavoriteIcons(std::uint64_t) {}
    // The POI categories of the settings shown on the view.
    virtual void applyMapIconSettings() {}
    // The language of the HMI changed (its code, for example "eng").
    virtual void onLocaleChanged(const std::string&) {}
    // Where ShowLocationsInMapB finds the locations of a list, by list index: false when the
    // index gives none. The favourite icons are asked for with (storage, offset, count, sort).
    struct LocationSources {
        using Source = std::function<bool(std::uint32_t index, double& latitude, double& longitude)>;
        Source address;
        Source poi;
        Source fts;
        Source motorway;
        std::function<void(std::int32_t, std::int32_t, std::uint32_t, std::int32_t)> requestMapIcons;
    };
    virtual void setLocationSources(const LocationSources&) {}
    // The light: the vehicle's illumination switch (true day), the HMI's light mode (1 night).
    virtual void SetIllumiSwitch(bool) {}
    virtual void configureLightMode(std::int32_t) {}
    // The unit system picked places' air distances are written in (0 metric, 1/2 imperial).
    virtual void setDistanceUnitSystem(std::int32_t) {}
    // Traffic lights by intersection information mode, and the VICS display items.
    virtual void changeTrafficLightSetting(std::int32_t) {}
    virtual void setVicsSettings(const std::map<std::uint16_t, std::uint8_t>&) {}
    // A fixed test fence around the vehicle.
    virtual void testGeoFence(bool) {}
    // Between the main view's broker and the guidance view broker: the guidance view shown or
    // not, the main view linked (1) or free (0), the guidance viewer's POI categories.
    virtual void notifyGuidanceViewVisibility(bool) {}
    virtual void setLinkedMode(std::int32_t) {}
    virtual void setPoiViewList(const std::map<std::uint16_t, std::uint8_t>&) {}
    // The map database's presence and the view's visibility, from the broker's own callers.
    virtual void checkIsDBExist() {}
    virtual void changeMapViewVisibility(std::uint16_t) {}

    // The tracking dots, recorded by the main view only: a view without them takes no
    // setting (false) and reports dots 50 m apart, hidden, and no points.
    using TrackList = std::vector<LocalMapSettings::TrackDot>;
    virtual bool setTrackingDotsDistance(std::int32_t) { return false; }
    virtual bool enableTrackingDots(bool) { return false; }
    virtual std::int32_t getTrackingDotsDistance() { return 50; }
    virtual bool isTrackingDotsEnabled() { return false; }
    // The recorded points into the settings' track list, oldest first; that list.
    virtual TrackList exportTrackList() { return {}; }
    virtual void importTrackList(const TrackList&) {}
    // Every recorded point and its dots gone (the factory reset).
    virtual void resetTrackingDots() {}

protected:
    template <class Record>
    static void refuse(Call<Record>& call) {
        ::qz::comm::failCall(call);
    }

private:
    const std::string m_name;
};

}  // namespace map
}  // namespace mgr
}  // namespace bl
