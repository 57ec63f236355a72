#pragma once

// Stand-ins of the engine's map-viewer session and control. Sessions get handles 1, 2, ...;
// a view created in a session gets an instance handle of its own and reports its first frame
// (FIRST_FRAME) right after it exists. A view then answers its state as it changes: the
// visibility asked for (VISIBLE, INVISIBLE) is reported once it differs, a new scale is
// reported with onScaleChanged, and every change of scale, orientation, tilt or pivot with
// onMapInstanceStateExtended. The scale list is the same for every view: 25 m to 100 km.

#include "ServiceStandIn.h"
#include "pellium/mapviewer/MapViewerControl.h"
#include "pellium/mapviewer/Session.h"
#include "pellium/streetview/StreetView.h"

#include <cstdint>
#include <map>

namespace qz::platform {

class MapViewerSessionStandIn final
    : public ServiceStandIn<sdk::com::quellor::pellium::mapviewer::Session> {
public:
    explicit MapViewerSessionStandIn(EngineCore& core);
    RequestId createSession(const std::string& windowName, Ticket ticket) override;

private:
    // Engine thread only.
    uint8_t m_lastHandle = 0;
};

class MapViewerControlStandIn final
    : public ServiceStandIn<sdk::com::quellor::pellium::mapviewer::MapViewerControl> {
public:
    using SessionHandle = sdk::com::quellor::pellium::mapviewer::SessionHandle;
    using InstanceHandle = sdk::com::quellor::pellium::mapviewer::InstanceHandle;
    using ViewPosition = sdk::com::quellor::pellium::mapviewer::ViewPosition;
    using ViewSize = sdk::com::quellor::pellium::mapviewer::ViewSize;
    using GeoPosition = sdk::com::quellor::pellium::mapviewer::GeoPosition;
    using SettingList = sdk::com::quellor::pellium::mapviewer::SettingList;
    using ScaleList = sdk::com::quellor::pellium::mapviewer::ScaleList;

    // Where every view looks at first, and the heading of the stand-in's vehicle (degrees).
    static constexpr double kCentreLatitude = 48.137154;
    static constexpr double kCentreLongitude = 11.576124;
    static constexpr double kVehicleHeading = 45.0;
    // The scale of a new view.
    static constexpr uint16_t kStartScaleId = 5;
    // The map setting that shows satellite images; switching it reports the images' state
    // (4 shown, 7 off) to every listener.
    static constexpr uint16_t kSatelliteSetting = 6;

    explicit MapViewerControlStandIn(EngineCore& core);

    static const ScaleList& scaleList();

    // Journal arguments: handles and the values asked for.
    RequestId createMapViewInstance(SessionHandle session, const ViewPosition& position,
                                    const ViewSize& size, int32_t mapViewId,
                                    Ticket ticket) override;
    RequestId getScaleList(SessionHandle session, InstanceHandle instance, Ticket ticket) override;
    RequestId setMapViewScale(SessionHandle session, InstanceHandle instance, uint16_t scaleId,
                              Ticket ticket) override;
    RequestId setFollowCarMode(SessionHandle session, InstanceHandle instance, uint8_t on,
                               Ticket ticket) override;
    RequestId setCameraHeadingMode(SessionHandle session, InstanceHandle instance, int32_t mode,
                                   Ticket ticket) override;
    RequestId setCameraHeadingTrackUp(SessionHandle session, InstanceHandle instance,
                                      Ticket ticket) override;
    RequestId setCameraHeadingToTarget(SessionHandle session, InstanceHandle instance,
                                       const GeoPosition& target, Ticket ticket) override;
    RequestId setMapViewRotation(SessionHandle session, InstanceHandle instance, double rotation,
                                 double angle, Ticket ticket) override;
    RequestId setCameraPivot(SessionHandle session, InstanceHandle instance, double x, double y,
                             double z, Ticket ticket) override;
    RequestId setCameraTiltAngle(SessionHandle session, InstanceHandle instance, double degrees,
                                 Ticket ticket) override;
    RequestId setMapViewSettingList(SessionHandle session, InstanceHandle instance,
                                    const SettingList& settings, Ticket ticket) override;
    RequestId setGeometry(SessionHandle session, InstanceHandle instance,
                          const ViewPosition& position, const ViewSize& size, uint64_t options,
                          Ticket ticket) override;
    RequestId setMapViewVisibilityMode(SessionHandle session, InstanceHandle instance,
                                       uint16_t visibilityMode, Ticket ticket) override;
    // Journal arguments: the URL; the factors as class:factor; the time as
    // YYYY-MM-DD HH:MM:SS and the night flag. An empty URL is refused.
    RequestId setMapViewThemeUrl(SessionHandle session, InstanceHandle instance,
                                 const std::string& url, Ticket ticket) override;
    RequestId setFontFactors(SessionHandle session, InstanceHandle instance,
                             const std::vector<sdk::com::quellor::pellium::mapviewer::FontFactor>& factors,
                             Ticket ticket) override;
    RequestId setIconFontFactors(SessionHandle session, InstanceHandle instance,
                                 const std::vector<sdk::com::quellor::pellium::mapviewer::FontFactor>& factors,
                                 Ticket ticket) override;
    RequestId setSunSimulation(SessionHandle session, InstanceHandle instance,
                               const sdk::com::quellor::pellium::mapviewer::SunTime& time,
                               uint8_t night, Ticket ticket) override;
    // The camera follows translations and scrolls: a view keeps the geo position it looks at,
    // moved by the metres the offset covers at the view's scale.
    RequestId startMapTranslation(SessionHandle session, InstanceHandle instance, double x,
                                  double y, Ticket ticket) override;
    RequestId translateMapRelative(SessionHandle session, InstanceHandle instance, double dX,
                                   double dY, double rotation, double zoomFactor,
                                   Ticket ticket) override;
    RequestId finishMapTranslation(SessionHandle session, InstanceHandle instance,
                                   Ticket ticket) override;
    RequestId setMapViewScroll(SessionHandle session, InstanceHandle instance, double direction,
                               double speed, Ticket ticket) override;
    RequestId scrollMapRelative(SessionHandle session, InstanceHandle instance, int32_t deltaX,
                                int32_t deltaY, uint32_t speed, Ticket ticket) override;
    RequestId setCameraPosition(SessionHandle session, InstanceHandle instance,
                                const GeoPosition& position, Ticket ticket) override;
    RequestId convertPixelCoordsToGeoCoords(SessionHandle session, InstanceHandle instance,
                                            const std::vector<ViewPosition>& points,
                                            Ticket ticket) override;
    // Journal: the element id in hex and the path.
    RequestId createIconsWithPath(
        SessionHandle session, InstanceHandle instance,
        const std::vector<sdk::com::quellor::pellium::mapviewer::IconWithPath>& icons,
        Ticket ticket) override;
    // Journal: the element id in hex, then the group and type, or the label, order and type.
    RequestId createIcons(SessionHandle session, InstanceHandle instance,
                          const std::vector<sdk::com::quellor::pellium::mapviewer::Icon>& icons,
                          Ticket ticket) override;
    RequestId createIconsWithText(
        SessionHandle session, InstanceHandle instance,
        const std::vector<sdk::com::quellor::pellium::mapviewer::IconWithText>& icons,
        Ticket ticket) override;
    // Journal: the element id in hex, the centre, the radius and the polygon type; a radius of
    // 0 is refused.
    RequestId createCircle(SessionHandle session, InstanceHandle instance,
                           const sdk::com::quellor::pellium::mapviewer::ElementId& id,
                           const GeoPosition& centre, uint32_t radiusMetres, int32_t layer,
                           int32_t polygonType, int32_t options, Ticket ticket) override;
    // Journal: category:visibility for each entry.
    RequestId setPoiViewList(SessionHandle session, InstanceHandle instance,
                             const sdk::com::quellor::pellium::mapviewer::PoiViewList& categories,
                             Ticket ticket) override;
    RequestId destroyElements(SessionHandle session, InstanceHandle instance,
                              const std::vector<sdk::com::quellor::pellium::mapviewer::ElementId>& ids,
                              Ticket ticket) override;
    // Journal: the element id in hex, the polygon type and the corners.
    RequestId createPolygon(SessionHandle session, InstanceHandle instance,
                            const sdk::com::quellor::pellium::mapviewer::ElementId& id,
                            const std::vector<GeoPosition>& corners, int32_t layer,
                            int32_t polygonType, int32_t options, Ticket ticket) override;
    // Journal: the element id in hex, the location bytes in hex and the line style; an empty
    // location is refused.
    RequestId createElementFromLocationId(SessionHandle session, InstanceHandle instance,
                                          const sdk::com::quellor::pellium::mapviewer::ElementId& id,
                                          const std::vector<uint8_t>& location, int32_t reserved,
                                          int32_t lineStyle, Ticket ticket) override;
    // A view draws the routes asked for until they are hidden; handle 0 is refused.
    RequestId displayRouteEx(SessionHandle session, InstanceHandle instance, uint8_t routeHandle,
                             int32_t displayStyle, Ticket ticket) override;
    RequestId hideRoute(SessionHandle session, InstanceHandle instance, uint8_t routeHandle,
                        Ticket ticket) override;
    // Journal: the rectangle and the route handles; the camera is left where it is.
    RequestId fitMapViewToContent(SessionHandle session, InstanceHandle instance,
                                  const sdk::com::quellor::pellium::mapviewer::ScreenRectangle& rectangle,
                                  const std::vector<GeoPosition>& positions, int32_t flag1,
                                  int32_t flag2, const std::vector<uint8_t>& routeHandles,
                                  const std::vector<sdk::com::quellor::pellium::mapviewer::ElementId>& elements,
                                  Ticket ticket) override;
    // The camera moves to the box's middle; a box whose north lies below its south or whose
    // west lies right of its east is refused.
    RequestId setMapViewBoundingBox(SessionHandle session, InstanceHandle instance,
                                    const sdk::com::quellor::pellium::mapviewer::GeoBoundingBox& box,
                                    Ticket ticket) override;

    // Under any pixel: the geo position there, the stand-in's POI and its road, each with a
    // location id the location service resolves (see pickedLocationIds). Within
    // kPickRadiusPixels of the pixel also: the traffic messages' icons (with the traffic-icon
    // option), the parkings' icons, and the waypoints of the routes the view shows (with the
    // destination option), the final destination last.
    RequestId pickPosition(SessionHandle session, InstanceHandle instance,
                           const ViewPosition& point,
                           const sdk::com::quellor::pellium::mapviewer::PickOptions& options,
                           Ticket ticket) override;
    // Journals "HighlightElements" with each item as kind:id:flag (a waypoint's id is
    // routeHandle/number).
    RequestId highlightElements(
        SessionHandle session, InstanceHandle instance,
        const std::vector<sdk::com::quellor::pellium::mapviewer::HighlightItem>& items,
        Ticket ticket) override;
    static constexpr double kPickRadiusPixels = 30.0;

    // The location ids of the picked geo position, POI and road.
    static const std::vector<uint8_t>& pickedGeoPosId();
    static const std::vector<uint8_t>& pickedPoiId();
    static const std::vector<uint8_t>& pickedRoadId();
    // The parkings of the stand-in's map, which its parking descriptions describe.
    struct Parking {
        uint32_t id;
        const char* name;
        const char* description;
        double latitude;
        double longitude;
    };
    static const std::vector<Parking>& parkings();

private:
    struct View {
        SessionHandle session = 0;
        int32_t mapViewId = 0;
        ViewPosition position;
        ViewSize size;
        uint16_t visibility = 0;
        uint16_t scaleId = kStartScaleId;
        bool followCar = false;
        double orientation = 0;
        double tilt = 90;
        double pivotX = 0.5;
        double pivotY = 0.5;
        SettingList settings;
        std::string themeUrl;
        GeoPosition centre{kCentreLatitude, kCentreLongitude};
        // Where a translation started.
        GeoPosition translationCentre{kCentreLatitude, kCentreLongitude};
        double translationOrientation = 0;
        bool translating = false;
        // Element id to what the icon shows (its path, label or group and type).
        std::map<std::string, std::string> icons;
        sdk::com::quellor::pellium::mapviewer::PoiViewList poiCategories;
        // Route handle to display style, and polygon element id to polygon type.
        std::map<uint8_t, int32_t> routes;
        std::map<std::string, int32_t> polygons;
        std::map<std::string, int32_t> lines;
    };
    // For tests of a whole host: when QZ_MAP_JOURNAL names a file, what the views draw and
    // remove (routes, polygons, icons, fits, camera positions, themes) is appended to it, one line each, with the view's id.
    void journalFile(const View& view, const std::string& line) const;
    std::string m_journalFile;
    // The view's centre moved by a pixel offset (the map follows the offset).
    static GeoPosition moved(const View& view, const GeoPosition& from, double pixelsX,
                             double pixelsY);

    // Engine thread only.
    View* find(SessionHandle session, InstanceHandle instance);
    // A request on one view: `change` alters it; the answer is `done`, or `failed` without the
    // view. With `cameraMoved` the view's camera is reported afterwards.
    RequestId viewRequest(const char* operation, std::vector<std::string> arguments,
                          SessionHandle session, InstanceHandle instance, Ticket ticket,
                          std::function<void(View&)> change, Reply done, Reply failed,
                          Reply notProcessed, bool cameraMoved);
    static void reportCamera(Listener& listener, SessionHandle session, InstanceHandle instance,
                             const View& view);

    std::map<InstanceHandle, View> m_views;
    InstanceHandle m_lastInstance = 0;
};

// Stand-in of the street-level pictures: instances get handles 1, 2, ...; an initialised
// instance looks from the position it was given, and reports its status after Initialize and
// after every change (shown or hidden, a step, a turn). Pictures exist everywhere but near the
// poles (latitude beyond 85 degrees: operation state 7); otherwise the state is 4.
class StreetViewStandIn final
    : public ServiceStandIn<sdk::com::quellor::pellium::streetview::StreetView> {
public:
    using InstanceHandle = sdk::com::quellor::pellium::streetview::InstanceHandle;
    using Parameter = sdk::com::quellor::pellium::streetview::Parameter;
    using GeoPosition = sdk::com::quellor::pellium::mapviewer::GeoPosition;

    // How far one step walks, in metres.
    static constexpr double kStepMetres = 10.0;

    explicit StreetViewStandIn(EngineCore& core);

    RequestId createInstance(const sdk::com::quellor::pellium::mapviewer::ViewPosition& position,
                             const sdk::com::quellor::pellium::mapviewer::ViewSize& size,
                             Ticket ticket) override;
    RequestId releaseInstance(InstanceHandle instance, Ticket ticket) override;
    RequestId initialize(InstanceHandle instance, const Parameter& first,
                         const Parameter& second, Ticket ticket) override;
    RequestId setVisibility(InstanceHandle instance, uint8_t visible, Ticket ticket) override;
    RequestId moveToDirection(InstanceHandle instance, double direction, Ticket ticket) override;
    RequestId rotateView(InstanceHandle instance, double angle, double factor,
                         Ticket ticket) override;

private:
    struct Instance {
        bool initialized = false;
        uint8_t visible = 0;
        double heading = 0;
        double fieldOfView = 90;
        GeoPosition position;
    };
    // A change of an initialised instance, answered by its status; nothing for an unknown one.
    RequestId change(const char* operation, std::vector<std::string> arguments,
                     InstanceHandle instance, Ticket ticket, std::function<void(Instance&)> apply);
    static Reply status(InstanceHandle handle, const Instance& instance);

    // Engine thread only.
    std::map<InstanceHandle, Instance> m_instances;
    InstanceHandle m_lastInstance = 0;
};

}  // namespace qz::platform
