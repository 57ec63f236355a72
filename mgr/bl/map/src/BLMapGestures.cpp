// Moving a map view by hand: touch gestures of the map window, the HMI's own translation
// steps, scrolling, flicks and centring.

#include "map/BLMapCommandBroker.h"

#include "config/Configuration.h"
#include "common/LogPrivacy.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace bl {
namespace mgr {
namespace map {

namespace {

using Mode = MapInfos::MapCameraMode;

// Microseconds: a flick slows down in steps of 200 ms.
constexpr std::int64_t kFlickStepUs = 200 * 1000;

// The keys of the long-touch set end with one blank, as they were first written; the same
// name without it is another key and changes nothing.
double longTouchValue(const ::qz::base::config::Section& section, const std::string& key,
                      double fallback) {
    return section.getValue(key + " ").asDouble(0, fallback);
}

// The long-touch keys of whole numbers (their names end with a blank too).
unsigned longTouchCount(const ::qz::base::config::Section& section, const std::string& key,
                        unsigned fallback) {
    return section.getValue(key + " ").asUInt(0, fallback);
}

// A detector time in milliseconds, written as a 64-bit number: held in the detector's unsigned
// field, a negative or larger value at its nearest bound.
unsigned milliseconds(const ::qz::base::config::Section& section, const char* key, unsigned fallback) {
    // Read as a signed 64-bit number so that values outside the unsigned range can still be
    // recognised: -5 becomes 0 instead of wrapping to a huge time.
    const std::int64_t value = section.getValue(key).asInt64(0, fallback);
    if (value < 0) return 0;
    return value > std::numeric_limits<unsigned>::max() ? std::numeric_limits<unsigned>::max()
                                                        : static_cast<unsigned>(value);
}

}  // namespace

// Reads the touch settings from the IVI section in two groups: the thresholds of the gesture
// detector, and the long-touch values this class uses itself in onLongTouchTimer.
void BLMapCommandBroker::readTouchConfiguration() {
    const ::qz::base::config::Section& ivi = ::qz::base::config::Configuration::getSection("IVI");
    // Starts from the detector's present values and uses them as fallbacks, so a key that is not
    // set leaves its threshold as it was.
    Thresholds t = thresholds();
    t.distance = ivi.getValue("distance_threshold").asDouble(0, t.distance);
    t.rotation = ivi.getValue("rotation_threshold").asDouble(0, t.rotation);
    t.zoom = ivi.getValue("zoom_threshold").asDouble(0, t.zoom);
    t.historySize = static_cast<unsigned>(ivi.getValue("history_size").asUInt(0, t.historySize));
    t.historySpan = milliseconds(ivi, "history_span", t.historySpan);
    t.minEventInterval = milliseconds(ivi, "min_event_interval", t.minEventInterval);
    t.maxShortPressInterval = milliseconds(ivi, "max_short_press_interval", t.maxShortPressInterval);
    // Unlike its neighbours this one falls back to a fixed 50 ms, not to the detector's present
    // value.
    t.minLongPressInterval = milliseconds(ivi, "min_long_press_interval", 50);
    t.sameHorizontal =
        ivi.getValue("2xDragInSameHorizontal_threshold").asDouble(0, t.sameHorizontal);
    t.minVerticalMove =
        ivi.getValue("2xDragMinMoveVerticalDistance_threshold").asDouble(0, t.minVerticalMove);
    t.maxMoveApart = ivi.getValue("2xDragMaxMoveApartDistance_threshold").asDouble(0, t.maxMoveApart);
    setThresholds(t);
    m_logContext.debug(
        "readConfigurationFromIniFile() - touch config: distance_threshold=%f, rotation_threshold=%f"
        ", zoom_threshold=%f, history_size=%u, history_span=%u, min_event_interval=%u"
        ", min_long_press_interval=%u, max_short_press_interval=%u",
        t.distance, t.rotation, t.zoom, t.historySize, t.historySpan, t.minEventInterval,
        t.minLongPressInterval, t.maxShortPressInterval);
    // In seconds: onStartGestureDetection multiplies it by 1000000 to get the first delay in
    // microseconds.
    m_longTouchPeriod = longTouchCount(ivi, "long_touch_period", 1);
    m_longTouchSpeedDefault = longTouchValue(ivi, "long_touch_scroll_speed_default", 400.0);
    // The current speed grows while the finger holds, and stopLongTouch puts it back to the
    // default, which is why the two are kept apart.
    m_longTouchSpeed = m_longTouchSpeedDefault;
    m_longTouchSpeedAcceleration = longTouchValue(ivi, "long_touch_scroll_speed_acceleration", 200.0);
    m_longTouchSpeedMax = longTouchValue(ivi, "long_touch_scroll_speed_max", 800.0);
    // Counted in timer ticks, not in seconds: this many ticks pass without a change between two
    // rises of the speed.
    m_longTouchAccelerationInterval =
        longTouchCount(ivi, "long_touch_scroll_speed_acceleration_interval", 2);
}

// -- Touch -----------------------------------------------------------------------------------

bool BLMapCommandBroker::handleTouchEvent(const TouchEvent& event) {
    // The result is true on every path, even without a view instance or when the detector omits
    // the event. The detector's own answer affects the log text alone, so a caller can't learn
    // from the result whether a gesture was found.
    if (!instanceValid()) {
        m_logContext.debug(
            "error could not handle handleTouchEvent(), no valid m_mapViewInstanceHandle)");
        return true;
    }
    const bool handled = detectGesture(event);
    // Tested here so that the event is not turned into text when nobody reads it.
    if (m_logContext.isDebugEnabled()) {
        m_logContext.debug(handled ? "handleTouchEvent(): handled %s" : "handleTouchEvent(): OMITTED %s",
                           toString(event).c_str());
    }
    return true;
}

// Stores the settings without touching the engine. The gesture callbacks read m_touchActions
// afresh, so a change made during a touch takes effect at the next callback.
void BLMapCommandBroker::configureTouch(const MapInfos::TouchActions& touchActions,
                                        const MapInfos::PitchRange& pitchRange,
                                        const MapInfos::MapScaleRange& mapScaleRange) {
    m_logContext.debug("configureTouch");
    m_touchActions = touchActions;
    m_pitchRange = pitchRange;
    m_mapScaleRange = mapScaleRange;
    const MapInfos::TouchActions& a = m_touchActions;
    m_logContext.debug(
        "TouchActions: \nCamera Move operation enabled = %d\nCamera Scroll on Hold operation "
        "enabled = %d\nCamera Zoom operation enabled = %d\nCamera Rotate operation enabled = "
        "%d\nCamera Pitch operation enabled = %d\nTouch Gesture Tap operation enabled = "
        "%d\nTouch Gesture Swipe operation enabled = %d\nTouch Gesture Rotate operation enabled "
        "= %d\nTouch Gesture Pinch operation enabled = %d",
        a.touchActionMove, a.touchActionScrollOnHold, a.touchActionZoom, a.touchActionRotate,
        a.touchActionPitch, a.touchActionGestureTap, a.touchActionGestureSwipe,
        a.touchActionGestureRotate, a.touchActionGesturePinch);
}

// One enabled camera action is enough. The flags for reporting gestures to the HMI are not counted
// here, and several callers use that difference to decide between moving the map and merely
// reporting.
bool BLMapCommandBroker::cameraOperationAllowed() const {
    const MapInfos::TouchActions& a = m_touchActions;
    return a.touchActionMove || a.touchActionScrollOnHold || a.touchActionZoom ||
           a.touchActionRotate || a.touchActionPitch;
}

bool BLMapCommandBroker::isPointInMapView(int px, int py) const {
    const auto& view = m_viewModeConfig.viewDimensions;
    const auto& active = m_viewModeConfig.activeAreaDimensions;
    return view.left + active.left <= px && px <= view.left + view.width &&
           view.top + active.top <= py && py <= view.top + view.height;
}

void BLMapCommandBroker::publishTouchEvent(const MapInfos::TouchEventInfo& info) {
    Map::TouchEventInfoStatus status;
    status.mapViewId = mapViewId();
    status.touchEventInfo = info;
    m_attributes.get<Map::TouchEventInfoAttribute>().setValue(status);
}

// The position comes as fractions of the map window: x = 0.5 in a window 1920 wide is px 960. A
// touch that begins outside this view is left alone, so no long touch is armed for it.
void BLMapCommandBroker::onStartGestureDetection(double x, double y) {
    const int px = static_cast<int>(x * m_mapWindow.width);
    const int py = static_cast<int>(y * m_mapWindow.height);
    m_logContext.debug("onStartGestureDetection(%d,%d), mapViewId = %d", px, py,
                       static_cast<int>(mapViewId()));
    if (!isPointInMapView(px, py)) {
        m_logContext.debug("touchPoint not in %dview", static_cast<int>(mapViewId()));
        return;
    }
    const MapInfos::TouchActions& a = m_touchActions;
    // Swipe, rotate and pinch count here only while no camera action is enabled; a tap counts in
    // either case. Together with the test below, the method gives up just when none of the nine
    // touch actions is set.
    const bool gestureAllowed =
        a.touchActionGestureTap || ((a.touchActionGestureSwipe || a.touchActionGestureRotate ||
                                     a.touchActionGesturePinch) &&
                                    !cameraOperationAllowed());
    if (!cameraOperationAllowed() && !gestureAllowed) return;
    m_logContext.debug("onStartGestureDetection - send TOUCH mode to HMI");
    // Tells the HMI about the touch mode without calling changeMapCameraMode. The camera mode
    // itself changes when the touch ends, in onEndGestureDetection.
    Map::MapCameraModeInfoStatus status;
    status.mapViewId = mapViewId();
    status.mapCameraModeInfo.mapCameraMode = Mode::TOUCH;
    m_attributes.get<Map::MapCameraModeInfoAttribute>().setValue(status);
    m_longTouchPointX = px;
    m_longTouchPointY = py;
    // m_longTouchState runs through these values: 1 is armed and waiting for the timer, 2 is
    // scrolling on hold, 3 means the finger is moving the map, and 4 means the touch has ended.
    m_longTouchState = 1;
    // A timer left from an earlier touch has to stop before the new one is started, otherwise its
    // ticks would count for this touch too.
    stopTimer(m_longTouchTimer);
    m_longTouchTickCount = 0;
    // A period of 0 starts no timer (startTimerSeconds says so): the long touch stays armed.
    m_longTouchTimer = startTimerSeconds(static_cast<std::int64_t>(m_longTouchPeriod) * 1000000, m_longTouchPeriod);
}

// The engine goes on scrolling until it is told speed 0, so that is sent first, while the state
// still shows that a scroll runs. Speed and tick count are reset so that the next hold begins
// slowly again.
void BLMapCommandBroker::stopLongTouch() {
    if (m_longTouchState == 2) scrollOnHold(0, 0);
    m_longTouchState = 4;
    stopTimer(m_longTouchTimer);
    m_longTouchTickCount = 0;
    m_longTouchSpeed = m_longTouchSpeedDefault;
}

// There is no test of the position here, so the end is handled wherever the finger leaves the map.
// With gesture reporting alone the long touch is stopped but the camera mode stays; any enabled
// camera action also switches to FREE.
void BLMapCommandBroker::onEndGestureDetection() {
    m_logContext.debug("onEndGestureDetection()");
    const MapInfos::TouchActions& a = m_touchActions;
    const bool gestureAllowed =
        a.touchActionGestureTap || ((a.touchActionGestureSwipe || a.touchActionGestureRotate ||
                                     a.touchActionGesturePinch) &&
                                    !cameraOperationAllowed());
    if (cameraOperationAllowed() || gestureAllowed) stopLongTouch();
    if (cameraOperationAllowed()) changeMapCameraMode(Mode::FREE);
}

void BLMapCommandBroker::startMapTranslation(double x, double y) {
    m_logContext.debug("startMapTranslation(x = %f, y = %f)", x, y);
    if (cameraOperationAllowed() && engineViewReady())
        m_mapViewerControl->startMapTranslation(m_mapSessionHandle, m_mapViewInstanceHandle, x, y,
                                                nullptr);
}

// Decides between tilting and moving. On a 3D map without active guidance a step whose activities
// contain the PITCH bit changes only the tilt, and its dX, rotation and zoom are not used. With
// guidance active, or on a 2D map, the same step goes to the engine as a normal movement.
void BLMapCommandBroker::translateMapRelative(int activities, double dX, double dY,
                                              double rotation, double zoomFactor,
                                              const Point& centre) {
    m_logContext.debug(
        "translateMapRelative(), translationActivityType = %d, dX = %f, dY = %f, rotation = %f, "
        "zoomFactor = %f",
        activities, dX, dY, rotation, zoomFactor);
    if (!instanceValid() || m_mapSessionHandle == 0 || !cameraOperationAllowed()) return;
    if (m_mapRepresentation.mapPitch == MapInfos::MapPitch::_3D) {
        if (!guidanceActive() && (activities & PITCH) != 0) {
            setCameraTiltAngle(dY);
        } else {
            translateMapRelativeToEngine(dX, dY, rotation, zoomFactor, centre);
        }
    } else if (m_mapRepresentation.mapPitch == MapInfos::MapPitch::_2D) {
        translateMapRelativeToEngine(dX, dY, rotation, zoomFactor, centre);
    }
}

void BLMapCommandBroker::translateMapRelativeToEngine(double dX, double dY, double rotation,
                                                      double zoomFactor, const Point& centre) {
    m_logContext.debug("translateMapRelativeToPL()");
    if (!cameraOperationAllowed()) return;
    if (m_longTouchState == 2) {
        // While scrolling on hold the finger steers the scroll.
        m_longTouchPointX = static_cast<int>(centre.x * m_mapWindow.width);
        m_longTouchPointY = static_cast<int>(centre.y * m_mapWindow.height);
        // The direction follows the new finger position, while the speed reached so far is kept.
        // The step's own dX, dY, rotation and zoom are not applied while the scroll runs.
        m_longTouchDirection = touchScrollDirection();
        scrollOnHold(m_longTouchDirection, m_longTouchSpeed);
        return;
    }
    // Moving the finger ends the wait for a long touch: onLongTouchTimer acts on states 1 and 2,
    // so in state 3 its ticks have no effect.
    m_longTouchState = 3;
    if (engineViewReady())
        m_mapViewerControl->translateMapRelative(m_mapSessionHandle, m_mapViewInstanceHandle, dX,
                                                 dY, rotation, zoomFactor, nullptr);
}

// Repeats the conditions of its caller, so it is also a no-op when called directly on a 2D map or
// during guidance. m_tilt is read here but not written.
void BLMapCommandBroker::setCameraTiltAngle(double dY) {
    m_logContext.debug("setCameraTiltAngle()");
    if (!cameraOperationAllowed() || m_mapRepresentation.mapPitch != MapInfos::MapPitch::_3D ||
        guidanceActive() || !instanceValid() || m_mapSessionHandle == 0) {
        return;
    }
    // A dY of 1 stands for 90 degrees, so a step of 0.1 is 9 degrees. The result is held between
    // 10 and 80: from a tilt of 75, moving up by 0.1 gives 80, not 84.
    const double delta = std::fabs(dY) * 90.0;
    double value = m_tilt;
    if (dY > 0) {
        m_logContext.debug("move up, the tilt of the 3D map is increased");
        value = std::min(m_tilt + delta, 80.0);
    } else if (dY < 0) {
        m_logContext.debug("move down, the tilt of the 3D map is decreased");
        value = std::max(m_tilt - delta, 10.0);
    }
    m_logContext.debug("setCameraTiltAngle-[setCameraTiltAngle to PL], title = %fm_tilt = %f",
                       value, m_tilt);
    m_mapViewerControl->setCameraTiltAngle(m_mapSessionHandle, m_mapViewInstanceHandle, value,
                                           nullptr);
}

void BLMapCommandBroker::finishMapTranslation() {
    m_logContext.debug("finishMapTranslation()");
    if (cameraOperationAllowed() && engineViewReady())
        m_mapViewerControl->finishMapTranslation(m_mapSessionHandle, m_mapViewInstanceHandle,
                                                 nullptr);
}

// Turns the detector's activity flags into touch events for the HMI. Each one needs its own touch
// action besides the general permission. When several flags are set the events are written one
// after another to the same attribute, so a pinch replaces a rotation there, and that replaces a
// swipe.
void BLMapCommandBroker::mapTranslationActivitesChanged(bool isShifting, bool isTurning,
                                                        bool isZooming) {
    m_logContext.debug(
        "BLMapCommandBroker::mapTranslationActivitesChanged isShifting: %s; isTurning:  %s; "
        "isZooming:  %s (CameraOperation %s)",
        isShifting ? "true" : "false", isTurning ? "true" : "false", isZooming ? "true" : "false",
        cameraOperationAllowed() ? "enabled" : "disabled");
    if (!cameraOperationAllowed()) return;
    MapInfos::TouchEventInfo info;
    if (isShifting && m_touchActions.touchActionMove) {
        // Once the map shifts, the touch must not also end as a tap. The camera is then taken off
        // the car, so that following doesn't work against the finger.
        cancelTap();
        if (engineViewReady()) setFollowCar(false);
        info.touchGestureType = MapInfos::TouchGestureType::SWIPE;
        info.touchGestureTypeDetail = MapInfos::TouchGestureSwipe{};
        publishTouchEvent(info);
    }
    if (isTurning && m_touchActions.touchActionRotate) {
        info.touchGestureType = MapInfos::TouchGestureType::ROTATE;
        info.touchGestureTypeDetail = MapInfos::TouchGestureRotate{};
        publishTouchEvent(info);
    }
    if (isZooming && m_touchActions.touchActionZoom) {
        info.touchGestureType = MapInfos::TouchGestureType::PINCH;
        MapInfos::TouchGesturePinch pinch;
        // A constant: the event reports that a pinch is going on, not how far it went.
        pinch.pinchFactor = 1.0;
        info.touchGestureTypeDetail = pinch;
        publishTouchEvent(info);
    }
}

// Reports a tap to the HMI with its pixel position, and only if the tap lies in this view and tap
// reporting is enabled. Kind 0 is no tap, 1 is a single tap, and any other value is reported as a
// long tap.
void BLMapCommandBroker::handleTapGesture(float x, float y, int tapKind) {
    if (tapKind == 0) return;
    const int px = static_cast<int>(x * m_mapWindow.width);
    const int py = static_cast<int>(y * m_mapWindow.height);
    m_logContext.debug("handleTapGesture(%d,%d),in %dview", px, py, static_cast<int>(mapViewId()));
    if (!isPointInMapView(px, py)) {
        m_logContext.debug("Point not in %dview", static_cast<int>(mapViewId()));
        return;
    }
    if (!m_touchActions.touchActionGestureTap) return;
    MapInfos::TouchGestureTap tap;
    tap.touchGestureTapType = tapKind == 1 ? MapInfos::TouchGestureTapType::SINGLE_TAP
                                           : MapInfos::TouchGestureTapType::LONG_TAP;
    tap.touchEventScreenCoordinate.xPos = static_cast<std::uint32_t>(px);
    tap.touchEventScreenCoordinate.yPos = static_cast<std::uint32_t>(py);
    MapInfos::TouchEventInfo info;
    info.touchGestureType = MapInfos::TouchGestureType::TAPPED;
    info.touchGestureTypeDetail = tap;
    publishTouchEvent(info);
}

// Gives the scroll direction in degrees, counted counter-clockwise from the top of the screen: a
// finger above the reference point gives 0, to the left 90, below 180 and to the right 270. This
// is the same scale that directionFromVector and scrollDirectionDegrees use.
double BLMapCommandBroker::touchScrollDirection() const {
    const auto& view = m_viewModeConfig.viewDimensions;
    const auto& active = m_viewModeConfig.activeAreaDimensions;
    const double dx = m_longTouchPointX - (view.left + active.width / 2);
    const double dy = m_longTouchPointY - (view.top + active.height / 2);
    double direction = 0;
    if (std::fabs(dx) <= DBL_EPSILON && dy > 0) {
        direction = 180;
    } else {
        // Screen y grows downward, so a finger straight above has atan2 = -90 and 270 + 90 = 360,
        // which fmod brings to 0. The difference lies between 90 and 450, so the remainder can't
        // be negative. A finger exactly on the reference point gives 270.
        direction = std::fmod(270.0 - std::atan2(dy, dx) * 180.0 / M_PI, 360.0);
    }
    m_logContext.debug("calculateDirection() result: %f", direction);
    // On a turned or tilted map the top of the screen is not north, so the camera heading is taken
    // off. A direction of 90 with a heading of 120 gives -30, brought back into range as 330.
    if (m_mapRepresentation.mapOrientation == MapInfos::MapOrientation::HEAD_UP ||
        m_mapRepresentation.mapPitch == MapInfos::MapPitch::_3D) {
        direction -= m_mapCameraInfos.cameraHeading;
        if (direction < 0) direction += 360;
    }
    return direction;
}

// Runs on each tick of the timer set at the start of the touch. With the fallback settings the
// first tick begins to scroll at 400, the next two only count, the fourth raises the speed to 600
// and the seventh to 800. After that the speed stays.
void BLMapCommandBroker::onLongTouchTimer() {
    if (!cameraOperationAllowed()) return;
    if (m_longTouchState == 1) {
        // The direction is worked out once, at the start of the scroll. While the finger rests,
        // later ticks reuse it, and translateMapRelativeToEngine renews it when the finger moves.
        m_longTouchDirection = touchScrollDirection();
        m_longTouchState = 2;
        scrollOnHold(m_longTouchDirection, m_longTouchSpeed);
    } else if (m_longTouchState == 2) {
        if (m_longTouchTickCount < m_longTouchAccelerationInterval) {
            ++m_longTouchTickCount;
            return;
        }
        // At the maximum neither the speed nor the tick count changes any more, and nothing
        // further is sent: the engine keeps scrolling as last told.
        if (m_longTouchSpeed < m_longTouchSpeedMax) {
            m_longTouchSpeed += m_longTouchSpeedAcceleration;
            m_longTouchTickCount = 0;
            scrollOnHold(m_longTouchDirection, m_longTouchSpeed);
        }
    }
}

// -- Engine requests -------------------------------------------------------------------------

void BLMapCommandBroker::freeCamera() { setFollowCar(false); }

// The touch's own engine calls wait for both handles: a restarted view still holds its old
// instance before the new session is there.
bool BLMapCommandBroker::engineViewReady() const { return instanceValid() && m_mapSessionHandle != 0; }

// Adds the test for both handles that setMapViewScroll leaves out. The scrolls that come from
// touch go through here.
void BLMapCommandBroker::scrollOnHold(double direction, double speed) {
    if (engineViewReady()) setMapViewScroll(direction, speed);
}

// Speed 0 stops a running scroll, and that is how stopLongTouch, StopScrollingMap and stopFlick
// end one.
void BLMapCommandBroker::setMapViewScroll(double direction, double speed) {
    // A flick is handed to the engine service without asking for the view instance.
    if (m_mapViewerControl != nullptr)
        m_mapViewerControl->setMapViewScroll(m_mapSessionHandle, m_mapViewInstanceHandle,
                                             direction, speed, nullptr);
}

// Moves the map by a fixed number of pixels, in contrast to setMapViewScroll, which runs until it
// is stopped. Without a view instance the request is dropped and the caller isn't told.
void BLMapCommandBroker::scrollMapRelative(std::int32_t dx, std::int32_t dy, std::uint32_t speed) {
    if (instanceValid())
        m_mapViewerControl->scrollMapRelative(m_mapSessionHandle, m_mapViewInstanceHandle, dx, dy,
                                              speed, nullptr);
}

// Turns a screen vector, x to the right and y downward, into the scroll direction. Straight up is
// 0 and straight right is 270; x = 1, y = 1 has b = 45 and gives 225. The map heading is then
// taken off, so 45 with a heading of 90 becomes 315.
double BLMapCommandBroker::directionFromVector(double x, double y, double mapHeading) {
    double direction = 0;
    // A vertical vector is handled apart because the slope below divides by x. The zero vector
    // ends up here too and counts as up.
    if (std::fabs(x) <= DBL_EPSILON) {
        direction = y > 0 ? 180 : 0;
    } else {
        const double b = std::atan(std::fabs(y) / std::fabs(x)) * 180.0 / M_PI;
        if (x > 0) {
            direction = y >= 0 ? 270 - b : 270 + b;
        } else {
            direction = y >= 0 ? 90 + b : 90 - b;
        }
    }
    direction -= mapHeading;
    if (direction < 0) direction += 360;
    return direction;
}

// Compass directions on the counter-clockwise scale, so east is 270 and west is 90, the reverse of
// a usual compass. An unknown value scrolls north.
double BLMapCommandBroker::scrollDirectionDegrees(MapInfos::ScrollDirection direction) {
    switch (direction) {
        case MapInfos::ScrollDirection::NORTH: return 0;
        case MapInfos::ScrollDirection::NORTH_EAST: return 315;
        case MapInfos::ScrollDirection::EAST: return 270;
        case MapInfos::ScrollDirection::SOUTH_EAST: return 225;
        case MapInfos::ScrollDirection::SOUTH: return 180;
        case MapInfos::ScrollDirection::SOUTH_WEST: return 135;
        case MapInfos::ScrollDirection::WEST: return 90;
        case MapInfos::ScrollDirection::NORTH_WEST: return 45;
        default: return 0;
    }
}

// -- Map operations --------------------------------------------------------------------------

void BLMapCommandBroker::StartMapTranslation(Call<Map::StartMapTranslationRecord> call) {
    if (!instanceValid()) {
        m_logContext.debug(
            "ERR could not process Call<StartMapTranslation>, no valid m_mapViewInstanceHandle");
        refuse(call);
        return;
    }
    m_logContext.debug("Call<Map::StartMapTranslation> processed");
    freeCamera();
    // The start point is kept scaled to the window size. translateToEngine subtracts it from later
    // positions, which are scaled in the same way.
    m_translationStartX = call->m_Argument.posX / m_mapWindow.width;
    m_translationStartY = call->m_Argument.posY / m_mapWindow.height;
    // A heading-up camera on the vehicle first has to be placed at what the screen centre shows.
    // That takes an answer from the engine, so the translation itself starts in
    // onConvertPixelCoordsToGeoCoords. The HMI's call succeeds at once, before that answer.
    if (cameraFollowsHeadingUp()) {
        convertScreenCentre();
        m_isStartTranslationPending = true;
    } else {
        m_mapViewerControl->startMapTranslation(m_mapSessionHandle, m_mapViewInstanceHandle,
                                                m_translationStartX, m_translationStartY, nullptr);
        m_isTranslationActive = true;
    }
    // isAvailableTranslateScale measures zoom factors from the scale at the start, not from the
    // current one.
    m_translationStartScaleId = m_scaleId;
    ::qz::comm::succeedCallNoResult(call);
}

// Tells whether zooming by the factor stays within the entry just before m_maxScaleIndex. From a
// start scale of 5000 a factor of 0.5 asks for 10000, which is available if that entry is at least
// 10000. The first conditions keep both list indexes in range and the division away from zero.
bool BLMapCommandBroker::isAvailableTranslateScale(double factor) const {
    bool available = false;
    if (m_translationStartScaleId < m_maxScaleIndex && m_maxScaleIndex >= 1 &&
        m_maxScaleIndex <= m_scaleList.size() && factor > 0) {
        // Entries of unit 2 are multiplied by 1000, so that scales given in different units can be
        // compared.
        auto metric = [](const ::qz::sdk::com::quellor::pellium::mapviewer::ScaleEntry& e) {
            return e.unit == 2 ? e.scaleValue * 1000.0 : static_cast<double>(e.scaleValue);
        };
        const double start = metric(m_scaleList[m_translationStartScaleId]);
        const double last = metric(m_scaleList[m_maxScaleIndex - 1]);
        // Rounded to the nearest whole number, so that a target a fraction above the last scale is
        // still accepted.
        const auto target = static_cast<std::uint64_t>(std::floor(start / factor + 0.5));
        available = last >= static_cast<double>(target);
    }
    m_logContext.debug("isAvailableTranslateScale, isAvailableScale = %d", available ? 1 : 0);
    return available;
}

// Position, rotation and factor go out together. The shift is the whole distance from the start
// point, not from the previous call.
void BLMapCommandBroker::translateToEngine(const Map::TranslateMapRelativeArg& arg) {
    m_mapViewerControl->translateMapRelative(
        m_mapSessionHandle, m_mapViewInstanceHandle, arg.posX / m_mapWindow.width - m_translationStartX,
        arg.posY / m_mapWindow.height - m_translationStartY, arg.Rotation, arg.ScaleFactor, nullptr);
}

// Succeeds in every case, even when no translation is active, when the view has no instance or
// when the zoom is not available. The HMI can't tell from the result whether the map moved.
void BLMapCommandBroker::TranslateMapRelative(Call<Map::TranslateMapRelativeRecord> call) {
    m_logContext.debug("Call<Map::TranslateMapRelative> processed");
    if (m_isTranslationActive && instanceValid()) {
        const Map::TranslateMapRelativeArg& arg = call->m_Argument;
        const double f = arg.ScaleFactor;
        const std::uint16_t maxIndex = m_maxScaleIndex;
        auto setScale = [this](std::uint16_t id) {
            m_logContext.debug("SetMapScale-[setMapViewScale to PL], mapViewId = %dm_scaleId = %u",
                               static_cast<int>(mapViewId()), id);
            m_mapViewerControl->setMapViewScale(m_mapSessionHandle, m_mapViewInstanceHandle, id,
                                                nullptr);
        };
        // The last two scale indexes are changed by setting the scale, not by a free zoom. With
        // maxIndex 10, a factor of 0.8 at index 9 switches to 10, and a factor of 1.2 at index 10
        // switches back to 9. These steps leave out the shift and rotation of the request.
        if (maxIndex >= 1 && m_scaleId == maxIndex - 1) {
            if (f < 1) {
                setScale(maxIndex);
            } else if (isAvailableTranslateScale(f)) {
                translateToEngine(arg);
            }
        } else if (m_scaleId == maxIndex) {
            // A maxIndex of 0 has no neighbour to go back to; subtracting 1 and casting would turn
            // it into 65535.
            if (f > 1 && maxIndex >= 1) {
                setScale(static_cast<std::uint16_t>(maxIndex - 1));
            } else if (f == 1) {
                // At the last index a plain shift or rotation is still passed on. A factor below 1
                // has no further scale to go to, so nothing is sent.
                translateToEngine(arg);
            }
        } else if (isAvailableTranslateScale(f)) {
            translateToEngine(arg);
        }
    }
    ::qz::comm::succeedCallNoResult(call);
}

void BLMapCommandBroker::FinishMapTranslation(Call<Map::FinishMapTranslationRecord> call) {
    if (!instanceValid()) {
        m_logContext.debug(
            "ERR could not process Call<FinishMapTranslation>, no valid m_mapViewInstanceHandle");
        refuse(call);
        return;
    }
    m_logContext.debug("Call<Map::FinishMapTranslation> processed");
    m_mapViewerControl->finishMapTranslation(m_mapSessionHandle, m_mapViewInstanceHandle, nullptr);
    // From here on TranslateMapRelative moves nothing until a new start.
    m_isTranslationActive = false;
    ::qz::comm::succeedCallNoResult(call);
}

void BLMapCommandBroker::StartScrollingMap(Call<Map::StartScrollingMapRecord> call) {
    if (!instanceValid()) {
        m_logContext.debug(
            "could not process Call<StartScrollingMap>, no valid m_MapViewInstanceHandle or "
            "m_mapViewerControl)");
        refuse(call);
        return;
    }
    m_logContext.debug("process Call<StartScrollingMap>");
    const Map::StartScrollingMapArg& arg = call->m_Argument;
    // Scrolling by hand needs the free camera. The mode is changed only if it differs, so repeated
    // calls don't switch it again.
    if (m_viewModeConfig.mapCameraMode != Mode::FREE) changeMapCameraMode(Mode::FREE);
    // In 64 bits: an in-process caller may hand any 32-bit value, and 9 - s must not overflow.
    const std::int64_t divisor =
        std::max<std::int64_t>(1, 9 - static_cast<std::int64_t>(arg.scrollSpeed));
    // Pixels per second as a share of the window width. With 1920 pixels, scrollSpeed 1 gives 1920
    // / 8 = 240 and scrollSpeed 8 gives the full 1920. Larger values stay at that, since the
    // divisor is held at 1 or more.
    const auto speedPx = static_cast<std::uint32_t>(m_mapWindow.width / static_cast<double>(divisor));
    double direction = scrollDirectionDegrees(arg.scrollDirection);
    // A pixel limit makes one movement of fixed length, and 0 scrolls on until StopScrollingMap is
    // called.
    if (arg.maxScrollInPixels != 0) {
        // The map is pushed against the scroll direction, to bring in what lies there. NORTH with
        // 100 pixels has a = 90, so deltaX is 0 and deltaY is 100: the picture moves down. SOUTH
        // has a = 270 and gives deltaY -100.
        const double a = std::fmod(direction + 90, 360);
        const double radians = a * M_PI / 180.0;
        const auto deltaX = static_cast<std::int32_t>(-arg.maxScrollInPixels * std::cos(radians));
        const auto deltaY = static_cast<std::int32_t>(arg.maxScrollInPixels * std::sin(radians));
        m_logContext.debug(
            "process Call<StartScrollingMap>: ScrollMapRelative (fixed; direction (scroll/calc) = "
            "%f/%f, deltaX = %d, deltaY = %d, PxPerSecond = %u)",
            direction, a, deltaX, deltaY, speedPx);
        scrollMapRelative(deltaX, deltaY, speedPx);
    } else {
        // The endless scroll takes a direction on the map, so the camera heading is taken off when
        // the map is turned or tilted: NORTH with a heading of 30 becomes 330. The fixed scroll
        // above works in screen pixels and needs no such correction.
        if (m_mapRepresentation.mapPitch == MapInfos::MapPitch::_3D ||
            m_mapRepresentation.mapOrientation == MapInfos::MapOrientation::HEAD_UP) {
            direction -= m_mapCameraInfos.cameraHeading;
            if (direction < 0) direction += 360;
        }
        m_logContext.debug(
            "process Call<StartScrollingMap>: SetMapViewScroll (infinite; direction = %f, speed "
            "= %u)",
            direction, speedPx);
        setMapViewScroll(direction, speedPx);
    }
    ::qz::comm::succeedCallNoResult(call);
}

void BLMapCommandBroker::StopScrollingMap(Call<Map::StopScrollingMapRecord> call) {
    if (!instanceValid()) {
        m_logContext.debug(
            "could not process Call<StopScrollingMap>, no valid m_MapViewInstanceHandle or "
            "m_mapViewerControl)");
        refuse(call);
        return;
    }
    m_logContext.debug("process Call<StopScrollingMap>");
    setMapViewScroll(0, 0);
    ::qz::comm::succeedCallNoResult(call);
}

void BLMapCommandBroker::ScrollByDirection(Call<Map::ScrollByDirectionRecord> call) {
    if (!instanceValid()) {
        m_logContext.debug(
            "ERR could not process Call<ScrollByDrection>, no valid m_mapViewInstanceHandle");
        refuse(call);
        return;
    }
    const Map::ScrollByDirectionArg& arg = call->m_Argument;
    // STOP ends the scroll and leaves the camera as it is. Any other status scrolls on without a
    // limit.
    if (arg.Status == MapInfos::Status::STOP) {
        setMapViewScroll(0, 0);
    } else {
        // The direction is that from the middle of the window to the given point, so a point to
        // the right of the middle gives 270 before the heading is taken off.
        const double direction = directionFromVector(arg.posX - m_mapWindow.width * 0.5,
                                                     arg.posY - m_mapWindow.height * 0.5, m_mapHeading);
        freeCamera();
        setMapViewScroll(direction, arg.speed);
    }
    ::qz::comm::succeedCallNoResult(call);
}

void BLMapCommandBroker::ScrollToPoint(Call<Map::ScrollToPointRecord> call) {
    if (!instanceValid()) {
        m_logContext.debug("ERR could not process Call<ScrollToPoint>, no valid m_mapViewInstanceHandle");
        refuse(call);
        return;
    }
    freeCamera();
    // The shift that brings the point to the middle of the window: with a width of 1920 and posX
    // 1200 it is 960 - 1200 = -240. It is kept in members because the scroll may have to wait for
    // the engine's answer.
    m_scrollOffsetX = static_cast<std::int32_t>(m_mapWindow.width * 0.5 - call->m_Argument.posX);
    m_scrollOffsetY = static_cast<std::int32_t>(m_mapWindow.height * 0.5 - call->m_Argument.posY);
    // The point is already in the middle, so there is nothing to scroll or to convert.
    if (m_scrollOffsetX != 0 || m_scrollOffsetY != 0) {
        // The same detour as in StartMapTranslation: a heading-up camera is first placed at the
        // screen centre, and the answer then starts this scroll.
        if (cameraFollowsHeadingUp()) {
            convertScreenCentre();
            m_isScrollToPointPending = true;
        } else {
            scrollMapRelative(m_scrollOffsetX, m_scrollOffsetY, 600);
        }
    }
    m_logContext.debug("[BLMapCommandBroker] ScrollMapRelative MapViewId");
    ::qz::comm::succeedCallNoResult(call);
}

// Starts an endless scroll in the direction of the flick and a timer that slows it down. The call
// returns at once; the end is reported through the FlickFinish attribute.
void BLMapCommandBroker::StartFlick(Call<Map::StartFlickRecord> call) {
    if (m_mapViewerControl == nullptr) {
        m_logContext.debug("ERR could not process Call<StartFlick>, no m_mapViewerControl");
        refuse(call);
        return;
    }
    const Map::StartFlickArg& arg = call->m_Argument;
    // The length of the velocity vector: 300 across and 400 down give 500.
    const double speed = std::sqrt(arg.HorizontalVelocity * arg.HorizontalVelocity +
                                   arg.VerticalVelocity * arg.VerticalVelocity);
    // An infinite or NaN speed never slows down: the flick would never end.
    if (!std::isfinite(speed)) {
        m_logContext.warn("StartFlick: velocity not finite");
        refuse(call);
        return;
    }
    // Kept unchanged for the whole flick, because flickStep takes the same share of it off at each
    // step.
    m_flickInitialSpeed = speed;
    m_flickSpeed = m_flickInitialSpeed;
    m_flickDirection = directionFromVector(arg.HorizontalVelocity, arg.VerticalVelocity, m_mapHeading);
    freeCamera();
    setMapViewScroll(m_flickDirection, m_flickSpeed);
    m_logContext.debug("SetMapViewScroll StartFlick");
    // A flick may come while an older one still runs. Its timer is stopped first, so that one
    // timer slows down the new flick.
    stopTimer(m_flickTimer);
    m_flickTimer = startTimer(kFlickStepUs, kFlickStepUs);
    if (m_flickTimer != nullptr)
        m_logContext.debug("m_cyclicTimerSubscriptionOfStartFlick signIn success");
    ::qz::comm::succeedCallNoResult(call);
}

// Ends the scroll at once and reports it. Stopping the timer is left to the callers: StopFlick
// does so before, onFlickTimer after.
void BLMapCommandBroker::stopFlick() {
    m_flickSpeed = 0;
    setMapViewScroll(0, 0);
    publishFlickFinish();
}

void BLMapCommandBroker::publishFlickFinish() {
    Map::FlickFinishStatus status;
    status.mapViewId = mapViewId();
    auto& finish = m_attributes.get<Map::FlickFinishAttribute>();
    // Nothing is published while the attribute holds no entry.
    if (finish.size() > 0) finish.setValue(status);
}

// The order matters: the step comes first, and the timer is then stopped whether the flick goes on
// or not. Starting it again is what keeps the flick alive.
void BLMapCommandBroker::onFlickTimer() {
    const bool ended = flickStep();
    stopTimer(m_flickTimer);
    // Each step waits a whole step for the next, counted from now.
    if (!ended) m_flickTimer = startTimer(kFlickStepUs, kFlickStepUs);
}

// True when the flick has ended.
bool BLMapCommandBroker::flickStep() {
    // The tick after the speed has reached 0 stops the scroll and ends the flick. From 500 the
    // speeds are 400, 300, 200, 100 and 0 on the first five ticks, and the sixth tick comes here.
    if (m_flickSpeed == 0) {
        stopFlick();
        m_logContext.debug("ChangeFlickSpeed");
        return true;
    }
    // A fifth of the truncated initial speed, in doubles so that a speed past the int range
    // stays defined, and at least 1 so that a slow flick still comes to rest.
    m_flickSpeed -= std::max(1.0, std::trunc(std::trunc(m_flickInitialSpeed) / 5));
    m_logContext.debug("bm_FlickDeceleration:%f m_FlickSpeed %f", m_flickInitialSpeed, m_flickSpeed);
    // An uneven speed usually passes below 0 instead of hitting it. 503.7 loses 100 a step,
    // reaches 3.7 on the fifth tick and would be -96.3 on the sixth. It is set to exactly 0 so
    // that the test at the top recognises the end.
    if (m_flickSpeed <= 0) {
        // At rest: the HMI hears so now, and again when the next step stops the scroll.
        m_flickSpeed = 0;
        stopTimer(m_flickTimer);
        publishFlickFinish();
    }
    setMapViewScroll(m_flickDirection, m_flickSpeed);
    m_logContext.debug("SetMapViewScroll in ChangeFlickSpeed");
    return false;
}

void BLMapCommandBroker::StopFlick(Call<Map::StopFlickRecord> call) {
    if (m_mapViewerControl == nullptr) {
        m_logContext.debug("ERR could not process Call<StopFlick>, no m_mapViewerControl");
        refuse(call);
        return;
    }
    // Stopped before the scroll, so that no further step is taken for a flick that has ended.
    stopTimer(m_flickTimer);
    stopFlick();
    m_logContext.debug("Call<Map::StopFlick> processed");
    ::qz::comm::succeedCallNoResult(call);
}

void BLMapCommandBroker::CenterMapToViewCoordinate(Call<Map::CenterMapToViewCoordinateRecord> call) {
    if (!instanceValid()) {
        m_logContext.debug(
            "error could not process Call<CenterMapToViewCoordinate>, no valid "
            "m_mapViewInstanceHandle)");
        refuse(call);
        return;
    }
    const Map::CenterMapToViewCoordinateArg& arg = call->m_Argument;
    freeCamera();
    // The shift that brings the point to the view's pivot, given as fractions of the window. With
    // a pivot of 0.5 and 0.75 in a window of 1920 by 1080, the point (1200, 300) gives dx = 960 -
    // 1200 = -240 and dy = 810 - 300 = 510.
    const auto dx = static_cast<std::int32_t>(m_mapWindow.width * m_pivotX - arg.posX);
    const auto dy = static_cast<std::int32_t>(m_mapWindow.height * m_pivotY - arg.posY);
    m_logContext.debug(
        "CenterMapToViewCoordinate-mapViewId =%d, cameraAnimation = %d, posX = %u, posY = %u, "
        "deltaX = %d, deltaY = %d",
        static_cast<int>(mapViewId()), static_cast<int>(arg.cameraAnimation), arg.posX, arg.posY,
        dx, dy);
    // The speed is half the window width, so it grows with the window.
    scrollMapRelative(dx, dy, static_cast<std::uint32_t>(m_mapWindow.width * 0.5));
    ::qz::comm::succeedCallNoResult(call);
}

void BLMapCommandBroker::CenterMapToGeoPosition(Call<Map::CenterMapToGeoPositionRecord> call) {
    if (!instanceValid()) {
        m_logContext.debug(
            "error could not process Call<CenterMapToGeoPosition>, no valid m_MapViewInstanceHandle)");
        refuse(call);
        return;
    }
    const Map::CenterMapToGeoPositionArg& arg = call->m_Argument;
    // The place is the driver's: its kind, not its coordinates.
    m_logContext.debug(
        "CenterMapToGeoPosition-mapViewId =%d, geoCoordinate(%s), mapScale = %d, "
        "mapScaleValid = %d, cameraAnimation = %d",
        static_cast<int>(mapViewId()),
        common::positionKind(arg.geoCoordinate.latitude, arg.geoCoordinate.longitude), arg.mapScale,
        arg.mapScaleValid ? 1 : 0,
        static_cast<int>(arg.cameraAnimation));
    // The camera is taken off the car before the position is set, so that following doesn't
    // compete with the chosen place.
    freeCamera();
    ::qz::sdk::com::quellor::pellium::mapviewer::GeoPosition position;
    position.latitude = arg.geoCoordinate.latitude;
    position.longitude = arg.geoCoordinate.longitude;
    m_mapViewerControl->setCameraPosition(m_mapSessionHandle, m_mapViewInstanceHandle, position,
                                          nullptr);
    ::qz::comm::succeedCallNoResult(call);
}

// -- Cross-hair and screen points --------------------------------------------------------------

void BLMapCommandBroker::configureCrossHair(MapInfos::CrossHairVisibility visibility) {
    // An unchanged visibility sends nothing to the engine.
    if (visibility == m_crossHairVisibility) return;
    m_crossHairVisibility = visibility;
    // The cross-hair is entry 12 of the setting list, which is sent again as a whole.
    m_mapSettingList[12] = visibility == MapInfos::CrossHairVisibility::ON ? 1 : 0;
    sendSettingList();
}

// Answers within the call, with one callback: the failure without a view instance, otherwise the
// position. It takes the stored map centre and asks the engine nothing. GeoPos is given the
// longitude first.
void BLMapCommandBroker::requestCrosshairGeoPosition(ICrossHairRequester& requester) {
    if (!instanceValid()) {
        requester.onCrossHairPositionFailed();
        return;
    }
    m_logContext.debug("requestCrosshairGeoPosition: ");
    requester.onCrossHairPosition(::qz::nav::geo::GeoPos(m_mapCenter.longitude, m_mapCenter.latitude));
}

// Success means that the request went out. The geo positions come later, through
// TransformedViewPositionsInfo, and the HMI matches them by the request id stored here.
void BLMapCommandBroker::TransformViewPositions(Call<Map::TransformViewPositionsRecord> call) {
    if (!instanceValid()) {
        m_logContext.debug(
            "error could not process Call<TransformViewPositions>, no valid m_mapViewInstanceHandle)");
        refuse(call);
        return;
    }
    const Map::TransformViewPositionsArg& arg = call->m_Argument;
    m_transformRequestId = arg.requestId;
    m_logContext.debug(
        "TransformViewPositions: ConvertPixelCoordsToGeoCoords to Pellium, mapViewId = %d; ticket "
        "(requestID) = %u",
        static_cast<int>(mapViewId()), arg.requestId);
    std::vector<::qz::sdk::com::quellor::pellium::mapviewer::ViewPosition> points;
    for (const auto& p : arg.screenCoordinates) {
        ::qz::sdk::com::quellor::pellium::mapviewer::ViewPosition point;
        point.x = p.xPos;
        point.y = p.yPos;
        points.push_back(point);
    }
    // The token is this view's own: every view hears every answer.
    m_mapViewerControl->convertPixelCoordsToGeoCoords(m_mapSessionHandle, m_mapViewInstanceHandle,
                                                      points, reinterpret_cast<Ticket>(&m_transformRequestId));
    for (const auto& p : arg.screenCoordinates)
        m_logContext.debug("ConvertPixelCoordsToGeoCoords to PL, xPos:%i, yPos:%i", p.xPos, p.yPos);
    if (points.empty()) m_logContext.debug("screenCoordinates is empty");
    ::qz::comm::succeedCallNoResult(call);
}

// Both have to hold: a heading-up map in another camera mode, or a CARSOR camera with another
// orientation, needs no detour through the screen centre.
bool BLMapCommandBroker::cameraFollowsHeadingUp() const {
    return m_mapRepresentation.mapOrientation == MapInfos::MapOrientation::HEAD_UP &&
           m_viewModeConfig.mapCameraMode == Mode::CARSOR;
}

// StartMapTranslation and ScrollToPoint share this request and its ticket; which of them waits is
// told by their pending flags. They set the flag after this call returns, so the answer has to
// arrive later and not from within the call.
void BLMapCommandBroker::convertScreenCentre() {
    ::qz::sdk::com::quellor::pellium::mapviewer::ViewPosition centre;
    centre.x = static_cast<std::uint16_t>(m_mapWindow.width * 0.5);
    centre.y = static_cast<std::uint16_t>(m_mapWindow.height * 0.5);
    m_mapViewerControl->convertPixelCoordsToGeoCoords(m_mapSessionHandle, m_mapViewInstanceHandle,
                                                      {centre},
                                                      reinterpret_cast<Ticket>(&m_isStartTranslationPending));
}

// The ticket decides what an answer is for. The address of one member marks the screen centre and
// that of another the positions the HMI asked for. Any other ticket, such as that of another view,
// is ignored.
void BLMapCommandBroker::onConvertPixelCoordsToGeoCoords(
    Ticket ticket, const std::vector<::qz::sdk::com::quellor::pellium::mapviewer::GeoPosition>& positions) {
    if (ticket == reinterpret_cast<Ticket>(&m_isStartTranslationPending)) {
        // The camera position: the screen centre's geo position, then what waited for it.
        if (positions.empty()) return;
        m_logContext.debug("SetCameraPosition onConvertPixelCoordsToGeoCoords");
        if (!instanceValid()) return;
        // An answer that nobody waits for any more must not move the camera.
        if (!m_isStartTranslationPending && !m_isScrollToPointPending) return;
        // The camera is set to the place the screen centre already shows, and the pivot to the
        // middle of the window. Both come before the waiting movement, so that it starts from the
        // picture the user sees.
        m_mapViewerControl->setCameraPosition(m_mapSessionHandle, m_mapViewInstanceHandle,
                                              positions.front(), nullptr);
        m_mapViewerControl->setCameraPivot(m_mapSessionHandle, m_mapViewInstanceHandle, 0.5, 0.5,
                                           0.0, nullptr);
        // One answer serves one waiting request, with the translation first. A scroll that also
        // waits keeps its flag for the answer to its own conversion.
        if (m_isStartTranslationPending) {
            m_mapViewerControl->startMapTranslation(m_mapSessionHandle, m_mapViewInstanceHandle,
                                                    m_translationStartX, m_translationStartY,
                                                    nullptr);
            m_isStartTranslationPending = false;
            m_isTranslationActive = true;
        } else {
            scrollMapRelative(m_scrollOffsetX, m_scrollOffsetY, 600);
            m_isScrollToPointPending = false;
        }
        return;
    }
    if (ticket != reinterpret_cast<Ticket>(&m_transformRequestId)) return;
    m_logContext.debug("BLMapCommandBroker::onConvertPixelCoordsToGeoCoords");
    Map::TransformedViewPositionsInfoStatus status;
    status.transformedViewPositionsInfo.requestId = m_transformRequestId;
    // An empty answer is published too, so the HMI gets a reply with its request id even when
    // there are no positions.
    for (const auto& p : positions)
        status.transformedViewPositionsInfo.geoCoordinates.push_back({p.latitude, p.longitude});
    m_attributes.get<Map::TransformedViewPositionsInfoAttribute>().setValue(status);
    m_logContext.debug(
        "onConvertPixelCoordsToGeoCoords-send broadCast transformedViewPositionsInfo to HMI, "
        "requestId = %u",
        m_transformRequestId);
    // Places on the map the HMI asked about: their kind, not their coordinates.
    for (const auto& p : positions) {
        const char* where = common::positionKind(p.latitude, p.longitude);
        m_logContext.debug("onConvertPixelCoordsToGeoCoords received, latitude:%s, longitude:%s", where,
                           where);
    }
    if (positions.empty()) m_logContext.debug("transformedViewPositionsInfo.m_geoCoordinates is empty");
}

// Whatever the conversion was for (view positions, the camera, an avoid area): only logged.
void BLMapCommandBroker::onConvertPixelCoordsToGeoCoordsError(Ticket) {
    m_logContext.debug("BLMapCommandBroker::onConvertPixelCoordsToGeoCoordsError");
}

void BLMapCommandBroker::onConvertPixelCoordsToGeoCoordsNotProcessed(Ticket) {
    m_logContext.debug("BLMapCommandBroker::onConvertPixelCoordsToGeoCoordsNotProcessed");
}

}  // namespace map
}  // namespace mgr
}  // namespace bl
