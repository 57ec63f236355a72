#pragma once

// The engine's map-viewer control: the map views of a session, what each shows and how its
// camera stands. A view instance is named by an 8-bit handle (0 is none) within its session;
// every view request names the session and the instance first and the caller's ticket last.
// Listener protocol of pellium/common/Session.h. Besides the answers, every listener hears the
// state of each view as it changes: its visibility, its scale and its camera.

#include "pellium/Types.h"
#include "pellium/mapviewer/Session.h"

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace qz::sdk::com::quellor::pellium::mapviewer {

typedef uint8_t InstanceHandle;

struct ViewPosition {
    uint16_t x = 0;
    uint16_t y = 0;
};

struct ViewSize {
    uint16_t width = 0;
    uint16_t height = 0;
};

// The visibility of a view, asked for and reported.
enum VisibilityMode : uint16_t {
    VISIBILITY_INVALID = 0,
    VISIBILITY_INVISIBLE = 0x8000,
    VISIBILITY_FIRST_FRAME = 0x8200,
    VISIBILITY_BACKGROUND = 0x8400,
    VISIBILITY_VISIBLE = 0x8FFF,
};

// One entry of a view's scale list; the list is ordered from the closest scale on, and a
// view's scale is the position of its entry (the scale id).
struct ScaleEntry {
    uint16_t scaleId = 0;
    // The length of the scale bar in unit: 1 metres, 2 kilometres, 3 miles, 4 yards, 5 feet.
    uint16_t scaleValue = 0;
    int32_t unit = 1;
    double millimetersPerPixel = 0;
};
typedef std::vector<ScaleEntry> ScaleList;

// Engine map settings by id, each 0 or 1 (or a small number).
typedef std::map<uint16_t, uint8_t> SettingList;

struct GeoPosition {
    double latitude = 0;
    double longitude = 0;
};

// The camera of a view: the final values are those it is moving to, the current ones where it
// stands now.
struct MapValues {
    uint8_t ScaleId = 0;
    double ScaleValue = 0;
    double MetersPerPixel = 0;
    // Degrees from the horizon; 90 looks straight down.
    double Tilt = 90;
    // Degrees, clockwise from north.
    double Orientation = 0;
    GeoPosition Position;
    ViewSize Geometry;
    struct {
        double X = 0.5;
        double Y = 0.5;
    } PivotPoint;
};

struct WindowRectangle {
    ViewPosition WindowPos;
    ViewSize WindowSize;
};

// A map element the BL places in a view is named by 8 bytes, the least significant first.
typedef std::vector<uint8_t> ElementId;

// An icon whose image is a file.
struct IconWithPath {
    ElementId id;
    double latitude = 0;
    double longitude = 0;
    double altitude = 0;
    int32_t reserved = 0;
    std::string path;
    int32_t width = 30;
    int32_t height = 30;
};

// An icon of the engine's own images: the group and the type pick the image.
struct Icon {
    ElementId id;
    double latitude = 0;
    double longitude = 0;
    double altitude = 0;
    int32_t group = 0;
    int32_t type = 0;
};

struct Colour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 0;
};

// An icon with a label drawn on it; icons of a higher order lie on top.
struct IconWithText {
    ElementId id;
    double latitude = 0;
    double longitude = 0;
    double altitude = 0;
    int32_t order = 0;
    int32_t type = 0;
    std::string text;
    double fontSize = 0;
    Colour textColour;
    Colour outlineColour;
    int16_t offsetX = 0;
    int16_t offsetY = 0;
};

// Engine POI category to visibility (1 shown).
typedef std::map<uint16_t, uint8_t> PoiViewList;

// A screen rectangle in pixels.
struct ScreenRectangle {
    uint16_t left = 0;
    uint16_t top = 0;
    uint16_t right = 0;
    uint16_t bottom = 0;
};

// A geo rectangle in degrees.
struct GeoBoundingBox {
    double north = 0;
    double west = 0;
    double south = 0;
    double east = 0;
};

// What lies under a picked pixel, by kind: 1 geo position, 2 POI, 3 road, 6 and 10 traffic or
// parking icon, 7 traffic flow, 9 special POI, 11 destination. Location ids are the engine's
// opaque bytes, resolved by the location service.
struct ElementGeoPos {
    std::vector<uint8_t> locationId;
};
struct ElementPoi {
    std::vector<uint8_t> locationId;
};
struct ElementRoad {
    std::vector<uint8_t> locationId;
};
struct ElementTrafficIcon {
    uint32_t messageId = 0;
};
struct ElementParkingIcon {
    uint32_t parkingId = 0;
};
struct ElementTrafficFlow {
    uint32_t messageId = 0;
};
struct ElementSpecialPoi {
    uint32_t subtype = 0;
    std::vector<uint8_t> locationId;
};
struct ElementDestination {
    uint32_t destinationNumber = 0;
    uint64_t routeHandle = 0;
};
typedef std::variant<ElementGeoPos, ElementPoi, ElementRoad, ElementTrafficIcon,
                     ElementParkingIcon, ElementTrafficFlow, ElementSpecialPoi,
                     ElementDestination>
    ElementValue;
struct PickedElement {
    uint32_t kind = 0;
    GeoPosition position;
    ElementValue value;
};
typedef std::vector<PickedElement> PickedElements;

// A picked element handed back to the engine to be drawn highlighted (flag 1) or plain (0).
struct HighlightItem {
    uint32_t kind = 0;
    ElementValue value;
    uint8_t flag = 1;
};

struct PickOptions {
    uint16_t maxElements = 20;
    // showPopUpForPOIs, 1, 0, 0, tmcTrafficIcons, 0, 0, addressBookIcons,
    // destinationWaypointIcons, 0, 0, 0.
    uint8_t flags[12] = {};
};

// The size factor of the texts of one font class.
struct FontFactor {
    uint32_t fontClass = 0;
    double factor = 1.0;
};

// The moment whose sun lights the map (civil time of the map's place).
struct SunTime {
    uint16_t year = 0;
    uint8_t month = 0;
    uint8_t day = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
};

class MapViewerControl {
public:
    class IListener {
    public:
        virtual void onCreateMapViewInstance(Ticket ticket, InstanceHandle instance) {}
        virtual void onCreateMapViewInstanceError(Ticket ticket) {}
        virtual void onCreateMapViewInstanceNotProcessed(Ticket ticket) {}
        virtual void onGetScaleList(Ticket ticket, const ScaleList& scales) {}
        virtual void onGetScaleListError(Ticket ticket) {}
        virtual void onGetScaleListNotProcessed(Ticket ticket) {}
        virtual void onSetMapViewScale(Ticket ticket) {}
        virtual void onSetMapViewScaleError(Ticket ticket) {}
        virtual void onSetMapViewScaleNotProcessed(Ticket ticket) {}
        virtual void onSetMapViewVisibilityMode(Ticket ticket) {}
        virtual void onSetMapViewVisibilityModeError(Ticket ticket) {}
        virtual void onSetMapViewVisibilityModeNotProcessed(Ticket ticket) {}
        virtual void onSetCameraHeadingTrackUp(Ticket ticket) {}
        virtual void onSetCameraHeadingTrackUpError(Ticket ticket) {}
        virtual void onSetCameraHeadingTrackUpNotProcessed(Ticket ticket) {}
        virtual void onSetCameraHeadingToTarget(Ticket ticket) {}
        virtual void onSetCameraHeadingToTargetError(Ticket ticket) {}
        virtual void onSetCameraHeadingToTargetNotProcessed(Ticket ticket) {}
        virtual void onSetMapViewRotation(Ticket ticket) {}
        virtual void onSetMapViewRotationError(Ticket ticket) {}
        virtual void onSetMapViewRotationNotProcessed(Ticket ticket) {}
        virtual void onPickPosition(Ticket ticket, const PickedElements& elements) {}
        virtual void onPickPositionError(Ticket ticket) {}
        virtual void onPickPositionNotProcessed(Ticket ticket) {}
        virtual void onHighlightElements(Ticket ticket) {}
        virtual void onHighlightElementsError(Ticket ticket) {}
        virtual void onConvertPixelCoordsToGeoCoords(Ticket ticket,
                                                     const std::vector<GeoPosition>& positions) {}
        virtual void onConvertPixelCoordsToGeoCoordsError(Ticket ticket) {}
        virtual void onConvertPixelCoordsToGeoCoordsNotProcessed(Ticket ticket) {}
        virtual void onCreateIconsWithPath(Ticket ticket) {}
        virtual void onCreateIconsWithPathError(Ticket ticket) {}
        virtual void onCreateIcons(Ticket ticket) {}
        virtual void onCreateIconsError(Ticket ticket) {}
        virtual void onCreateIconsNotProcessed(Ticket ticket) {}
        virtual void onCreateIconsWithText(Ticket ticket) {}
        virtual void onCreateIconsWithTextError(Ticket ticket) {}
        virtual void onCreateIconsWithTextNotProcessed(Ticket ticket) {}
        virtual void onCreateCircle(Ticket ticket) {}
        virtual void onCreateCircleError(Ticket ticket) {}
        virtual void onSetPoiViewList(Ticket ticket) {}
        virtual void onSetPoiViewListError(Ticket ticket) {}
        virtual void onDestroyElements(Ticket ticket) {}
        virtual void onDestroyElementsError(Ticket ticket) {}
        virtual void onDestroyElementsNotProcessed(Ticket ticket) {}
        virtual void onCreateElementFromLocationId(Ticket ticket) {}
        virtual void onCreateElementFromLocationIdError(Ticket ticket) {}
        virtual void onCreateElementFromLocationIdNotProcessed(Ticket ticket) {}
        virtual void onDisplayRouteEx(Ticket ticket) {}
        virtual void onDisplayRouteExError(Ticket ticket) {}
        virtual void onHideRoute(Ticket ticket) {}
        virtual void onHideRouteError(Ticket ticket) {}
        virtual void onFitMapViewToContent(Ticket ticket) {}
        virtual void onFitMapViewToContentError(Ticket ticket) {}
        virtual void onSetMapViewBoundingBox(Ticket ticket) {}
        virtual void onSetMapViewBoundingBoxError(Ticket ticket) {}
        virtual void onSetMapViewBoundingBoxNotProcessed(Ticket ticket) {}
        virtual void onCreatePolygon(Ticket ticket) {}
        virtual void onCreatePolygonError(Ticket ticket) {}
        virtual void onCreatePolygonNotProcessed(Ticket ticket) {}
        virtual void onSetMapViewThemeUrl(Ticket ticket, bool applied) {}
        virtual void onSetMapViewThemeUrlError(Ticket ticket) {}
        virtual void onSetFontFactors(Ticket ticket) {}
        virtual void onSetFontFactorsError(Ticket ticket) {}
        virtual void onSetSunSimulation(Ticket ticket) {}
        virtual void onSetSunSimulationError(Ticket ticket) {}

        // The state of a view, as it changes.
        virtual void onMapViewVisibilityChanged(SessionHandle session, InstanceHandle instance,
                                                uint16_t visibilityMode) {}
        virtual void onScaleChanged(SessionHandle session, InstanceHandle instance,
                                    uint16_t scaleId) {}
        virtual void onMapInstanceStateExtended(SessionHandle session, InstanceHandle instance,
                                                const MapValues& finalValues,
                                                const MapValues& currentValues) {}
        virtual void onMapInstanceStateExtendedError() {}
        // The satellite images of a view (map setting 6): operation state 4 they are shown,
        // 7 they are off.
        virtual void onGoogleSatImageState(SessionHandle session, InstanceHandle instance,
                                           int32_t operationState) {}
        virtual void onGoogleSatImageStateError() {}
        // The engine window "main" (or another) was given a new rectangle.
        virtual void onMapWindowResize(const std::string& windowId,
                                       const WindowRectangle& rectangle) {}
        virtual void onMapWindowResizeError() {}

        virtual void onAvailable(MapViewerControl* service) {}
        virtual void onUnavailable(MapViewerControl* service) {}
        virtual void onEventsPending(MapViewerControl* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

    // A view in the session's window; its first frame is reported as FIRST_FRAME.
    virtual RequestId createMapViewInstance(SessionHandle session, const ViewPosition& position,
                                            const ViewSize& size, int32_t mapViewId,
                                            Ticket ticket) = 0;
    virtual RequestId getScaleList(SessionHandle session, InstanceHandle instance,
                                   Ticket ticket) = 0;
    virtual RequestId setMapViewScale(SessionHandle session, InstanceHandle instance,
                                      uint16_t scaleId, Ticket ticket) = 0;
    // 1: the camera follows the vehicle; 0: it stays where it is.
    virtual RequestId setFollowCarMode(SessionHandle session, InstanceHandle instance,
                                       uint8_t on, Ticket ticket) = 0;
    // 1 north up, 2 heading up.
    virtual RequestId setCameraHeadingMode(SessionHandle session, InstanceHandle instance,
                                           int32_t mode, Ticket ticket) = 0;
    // The map turns with the vehicle.
    virtual RequestId setCameraHeadingTrackUp(SessionHandle session, InstanceHandle instance,
                                              Ticket ticket) = 0;
    // The map turns to face the target: {90, 0} is north.
    virtual RequestId setCameraHeadingToTarget(SessionHandle session, InstanceHandle instance,
                                               const GeoPosition& target, Ticket ticket) = 0;
    virtual RequestId setMapViewRotation(SessionHandle session, InstanceHandle instance,
                                         double rotation, double angle, Ticket ticket) = 0;
    // Fractions of the view's width and height.
    virtual RequestId setCameraPivot(SessionHandle session, InstanceHandle instance, double x,
                                     double y, double z, Ticket ticket) = 0;
    virtual RequestId setCameraTiltAngle(SessionHandle session, InstanceHandle instance,
                                         double degrees, Ticket ticket) = 0;
    virtual RequestId setMapViewSettingList(SessionHandle session, InstanceHandle instance,
                                            const SettingList& settings, Ticket ticket) = 0;
    virtual RequestId setGeometry(SessionHandle session, InstanceHandle instance,
                                  const ViewPosition& position, const ViewSize& size,
                                  uint64_t options, Ticket ticket) = 0;
    virtual RequestId setMapViewVisibilityMode(SessionHandle session, InstanceHandle instance,
                                               uint16_t visibilityMode, Ticket ticket) = 0;

    // The look of a view: its theme (a style file's URL), the size of its texts (map texts,
    // and the texts of icons) and the sun that lights it; night 1 draws the night sky.
    virtual RequestId setMapViewThemeUrl(SessionHandle session, InstanceHandle instance,
                                         const std::string& url, Ticket ticket) = 0;
    virtual RequestId setFontFactors(SessionHandle session, InstanceHandle instance,
                                     const std::vector<FontFactor>& factors, Ticket ticket) = 0;
    virtual RequestId setIconFontFactors(SessionHandle session, InstanceHandle instance,
                                         const std::vector<FontFactor>& factors,
                                         Ticket ticket) = 0;
    virtual RequestId setSunSimulation(SessionHandle session, InstanceHandle instance,
                                       const SunTime& time, uint8_t night, Ticket ticket) = 0;

    // Moving the map by hand. A translation starts at a point (fractions of the view) and each
    // step moves it by the offset from there, turns it by the rotation (degrees) and scales it
    // by the zoom factor.
    virtual RequestId startMapTranslation(SessionHandle session, InstanceHandle instance,
                                          double x, double y, Ticket ticket) = 0;
    virtual RequestId translateMapRelative(SessionHandle session, InstanceHandle instance,
                                           double dX, double dY, double rotation,
                                           double zoomFactor, Ticket ticket) = 0;
    virtual RequestId finishMapTranslation(SessionHandle session, InstanceHandle instance,
                                           Ticket ticket) = 0;
    // A continuous scroll: direction in degrees counter-clockwise from north; speed 0 stops.
    virtual RequestId setMapViewScroll(SessionHandle session, InstanceHandle instance,
                                       double direction, double speed, Ticket ticket) = 0;
    // Scrolls by a pixel offset at a speed in pixels per second.
    virtual RequestId scrollMapRelative(SessionHandle session, InstanceHandle instance,
                                        int32_t deltaX, int32_t deltaY, uint32_t speed,
                                        Ticket ticket) = 0;
    virtual RequestId setCameraPosition(SessionHandle session, InstanceHandle instance,
                                        const GeoPosition& position, Ticket ticket) = 0;

    // The geo positions of pixels of the view, in the order asked for.
    virtual RequestId convertPixelCoordsToGeoCoords(SessionHandle session, InstanceHandle instance,
                                                    const std::vector<ViewPosition>& points,
                                                    Ticket ticket) = 0;

    // Map elements of the view.
    virtual RequestId createIconsWithPath(SessionHandle session, InstanceHandle instance,
                                          const std::vector<IconWithPath>& icons,
                                          Ticket ticket) = 0;
    virtual RequestId createIcons(SessionHandle session, InstanceHandle instance,
                                  const std::vector<Icon>& icons, Ticket ticket) = 0;
    virtual RequestId createIconsWithText(SessionHandle session, InstanceHandle instance,
                                          const std::vector<IconWithText>& icons,
                                          Ticket ticket) = 0;
    // A filled circle of the radius in metres; the type picks its fill.
    virtual RequestId createCircle(SessionHandle session, InstanceHandle instance,
                                   const ElementId& id, const GeoPosition& centre,
                                   uint32_t radiusMetres, int32_t layer, int32_t polygonType,
                                   int32_t options, Ticket ticket) = 0;
    // Which engine POI categories the view shows.
    virtual RequestId setPoiViewList(SessionHandle session, InstanceHandle instance,
                                     const PoiViewList& categories, Ticket ticket) = 0;
    virtual RequestId destroyElements(SessionHandle session, InstanceHandle instance,
                                      const std::vector<ElementId>& ids, Ticket ticket) = 0;
    // A filled polygon through the corner points; the type (1 or 3) picks its fill.
    virtual RequestId createPolygon(SessionHandle session, InstanceHandle instance,
                                    const ElementId& id, const std::vector<GeoPosition>& corners,
                                    int32_t layer, int32_t polygonType, int32_t options,
                                    Ticket ticket) = 0;

    // A line along the road stretch of an engine location (its opaque bytes), drawn in the
    // line style given.
    virtual RequestId createElementFromLocationId(SessionHandle session, InstanceHandle instance,
                                                  const ElementId& id,
                                                  const std::vector<uint8_t>& location,
                                                  int32_t reserved, int32_t lineStyle,
                                                  Ticket ticket) = 0;

    // Routes of the view, by engine route handle; a route drawn again comes to the front.
    virtual RequestId displayRouteEx(SessionHandle session, InstanceHandle instance,
                                     uint8_t routeHandle, int32_t displayStyle, Ticket ticket) = 0;
    virtual RequestId hideRoute(SessionHandle session, InstanceHandle instance,
                                uint8_t routeHandle, Ticket ticket) = 0;
    // Moves the camera so that the positions, routes and elements fill the rectangle.
    virtual RequestId fitMapViewToContent(SessionHandle session, InstanceHandle instance,
                                          const ScreenRectangle& rectangle,
                                          const std::vector<GeoPosition>& positions,
                                          int32_t flag1, int32_t flag2,
                                          const std::vector<uint8_t>& routeHandles,
                                          const std::vector<ElementId>& elements,
                                          Ticket ticket) = 0;
    // Moves the camera so that the box fills the view; north above south, west left of east.
    virtual RequestId setMapViewBoundingBox(SessionHandle session, InstanceHandle instance,
                                            const GeoBoundingBox& box, Ticket ticket) = 0;

    // What lies under a pixel of the view.
    virtual RequestId pickPosition(SessionHandle session, InstanceHandle instance,
                                   const ViewPosition& point, const PickOptions& options,
                                   Ticket ticket) = 0;
    // Draws these picked elements highlighted, and no others.
    virtual RequestId highlightElements(SessionHandle session, InstanceHandle instance,
                                        const std::vector<HighlightItem>& items,
                                        Ticket ticket) = 0;

protected:
    ~MapViewerControl() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::mapviewer
