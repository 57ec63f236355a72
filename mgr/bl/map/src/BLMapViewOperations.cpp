// What a map view does for the Map operations that address it: camera modes and the linked
// camera, scale and zoom, orientation and pitch, the shared settings applied to the view,
// screen modes and visibility.

#include "map/BLMapCommandBroker.h"
#include "map/BLGuidanceViewCommandBroker.h"
#include "config/Configuration.h"
#include "common/LogPrivacy.h"
#include "map/BLMapAvoidAreas.h"
#include "map/MapSettingsRecords.h"

#include "window/WindowManager.h"

#include <cmath>
#include <cstdio>

namespace bl {
namespace mgr {
namespace map {

namespace {

// A positive value in whole units; beyond 32 bits the plain conversion is undefined, so the
// 32-bit limit stands for it. Not a number and anything not above zero are 0.
std::uint32_t wholeUnsigned(double value) {
    // Written as a negated comparison because any comparison with a NaN is false: a test for value
    // <= 0 would let it through to the cast. So -3 and NaN give 0, 12.9 gives 12 and 5e9 gives
    // 4294967295.
    if (!(value > 0)) return 0;
    return value >= 4294967295.0 ? UINT32_MAX : static_cast<std::uint32_t>(value);
}

namespace pellium = ::qz::sdk::com::quellor::pellium;
namespace navigation = ::qz::iface::mgr::com::quellor::navigation;
using Mode = MapInfos::MapCameraMode;
using MapView = navigation::MapSettings::MapView;
}  // namespace

// -- Camera modes ----------------------------------------------------------------------------

const char* BLMapCommandBroker::cameraModeToString(Mode mode) {
    // The position in this table is the enum value plus one, so INVALID stands for -1, FREE for 0
    // and ROUTE_RUBBER for 22. A new mode must be added here at the matching place, or the names
    // after it shift.
    static const char* const names[] = {
        "INVALID", "FREE", "CARSOR", "PREPARE_ROUTE_OVERVIEW", "ROUTE_OVERVIEW",
        "TRAFFIC_OVERVIEW", "ROUTE_FLIGHT", "TOUCH", "CONTINUOUS_MOVEMENT", "SETTINGS_VIEW",
        "LOCATION_OVERVIEW", "WEATHER_OVERVIEW", "INTERSECTION_MAP", "WIDGET", "COMPASS_NAVI",
        "TRAFFIC_DETOUR", "SETTINGS_LEFT_MAP_SCALE", "SATELLITE_VIEW", "STREET_VIEW",
        "AVOIDAREA_OVERVIEW", "REACHABLEAREA_OVERVIEW", "MODE_WHERE_AM_I", "GEO_FENCE",
        "ROUTE_RUBBER"};
    const int index = static_cast<int>(mode) + 1;
    // Values outside the table give an empty string rather than a null pointer, so the result can
    // go straight into a %s of the log calls.
    if (index < 0 || index >= static_cast<int>(sizeof names / sizeof names[0])) return "";
    return names[index];
}

// Records the link state even when there is no view instance; only the request to the engine needs
// one. Nothing is published here, so a caller that wants clients to hear of the change calls
// publishLinkedMode as well.
void BLMapCommandBroker::setFollowCar(bool on) {
    m_linkedMode = on ? Mode::CARSOR : Mode::FREE;
    if (instanceValid())
        m_mapViewerControl->setFollowCarMode(m_mapSessionHandle, m_mapViewInstanceHandle,
                                             on ? 1 : 0, nullptr);
}

// Derives the published flag from m_linkedMode, so setFollowCar has to run first. The main view
// also passes the state to the guidance view, as 1 for linked and 0 for free.
void BLMapCommandBroker::publishLinkedMode() {
    Map::LinkedModeStatus status;
    status.mapViewId = mapViewId();
    status.isInLinkedMode = m_linkedMode == Mode::CARSOR;
    m_attributes.get<Map::LinkedModeAttribute>().setValue(status);
    if (mapViewId() == MapInfos::MapViewId::PRIMARY && m_guidanceViewBroker != nullptr)
        m_guidanceViewBroker->setLinkedMode(status.isInLinkedMode ? 1 : 0);
}

// Reports the three features as available without checking anything. The two satellite fields use
// the same enum type as the street view field. Runs when the FREE mode is entered with a viewer
// control.
void BLMapCommandBroker::publishOnlineFeatures() {
    Map::MapOnlineFeatureAvailabilityInfosStatus status;
    MapInfos::MapOnlineFeatureAvailabilityInfos& infos = status.mapOnlineFeatureAvailabilityInfos;
    infos.streetViewFeatureStatus = MapInfos::StreetViewFeatureStatus::AVAILABLE;
    infos.staticSatelliteViewFeatureStatus = MapInfos::StreetViewFeatureStatus::AVAILABLE;
    infos.dynamicSatelliteViewFeatureStatus = MapInfos::StreetViewFeatureStatus::AVAILABLE;
    m_attributes.get<Map::MapOnlineFeatureAvailabilityInfosAttribute>().setValue(status);
}

// The common way into a camera mode. A real change runs enterMapCameraMode and then the route
// display; a repeated CARSOR only links the camera again if it was released in the meantime. The
// mode is published in both cases, so a repeated request is visible to clients too.
void BLMapCommandBroker::changeMapCameraMode(Mode mode) {
    m_logContext.debug("changeMapCameraMode: %s", cameraModeToString(mode));
    const Mode previous = m_viewModeConfig.mapCameraMode;
    if (mode != previous) {
        // Stored before the mode is entered, because computeCameraPivot reads the mode from here
        // on the way. The old mode is therefore handed on as an argument.
        m_viewModeConfig.mapCameraMode = mode;
        enterMapCameraMode(mode, previous);
        updateRouteDisplay();
    } else if (mode == Mode::CARSOR && m_linkedMode == Mode::FREE && m_mapViewerControl != nullptr) {
        setFollowCar(true);
    }
    Map::MapCameraModeInfoStatus status;
    status.mapViewId = mapViewId();
    status.mapCameraModeInfo.mapCameraMode = m_viewModeConfig.mapCameraMode;
    m_attributes.get<Map::MapCameraModeInfoAttribute>().setValue(status);
}

// Undoes what the previous mode left running, then sets up the camera for the new one. Modes that
// have no case in the switch keep the current camera and get only the flags set above it. It
// expects m_viewModeConfig to hold the new mode already.
void BLMapCommandBroker::enterMapCameraMode(Mode mode, Mode previous) {
    m_logContext.debug("enterMapCameraMode: %s", cameraModeToString(mode));
    // Worked out anew at every mode change, so it is true only while CARSOR is the current mode
    // and FREE was the one directly before it.
    m_carsorEnteredFromFree = mode == Mode::CARSOR && previous == Mode::FREE;
    if (previous == Mode::STREET_VIEW && mode != Mode::STREET_VIEW) cancelStreetView();
    if (previous == Mode::SATELLITE_VIEW && mode != Mode::SATELLITE_VIEW) {
        // The flag is cleared before the view is cancelled, and the setting list goes out last so
        // that the engine has the view's own settings back.
        m_satelliteViewActive = false;
        cancelSatelliteView();
        m_logContext.debug("enterMapCameraMode - [SetMapViewSettingList to PL], restore mapSettingList");
        sendSettingList();
    }
    if (mode == Mode::SATELLITE_VIEW) m_satelliteViewActive = true;
    // Entering the overview clears the flag and going from there straight to ROUTE_RUBBER sets it.
    // Every other change leaves it as it was.
    if (mode == Mode::ROUTE_OVERVIEW) m_rubberAfterOverview = false;
    if (mode == Mode::ROUTE_RUBBER && previous == Mode::ROUTE_OVERVIEW) m_rubberAfterOverview = true;
    const bool primary = mapViewId() == MapInfos::MapViewId::PRIMARY;
    // Stores the values in the member before the call for two reasons: setMapRepresentation
    // returns at once for views other than PRIMARY, which would otherwise not record them, and for
    // PRIMARY it works out the map view from the pitch in the member, not from its argument.
    auto represent = [this](MapInfos::MapOrientation orientation, MapInfos::MapPitch pitch) {
        m_mapRepresentation.mapOrientation = orientation;
        m_mapRepresentation.mapPitch = pitch;
        setMapRepresentation(orientation, pitch);
    };
    // The camera that the route, rubber, location and fence modes share: flat, north up and no
    // longer following the vehicle. Heading mode 1 is the value changeMapPitch sends for 2D. The
    // guidance view is told here because setFollowCar does not do so.
    auto freeOverviewCamera = [this, primary, &represent] {
        if (m_mapViewerControl == nullptr) return;
        represent(MapInfos::MapOrientation::NORTH_UP, MapInfos::MapPitch::_2D);
        if (instanceValid())
            m_mapViewerControl->setCameraHeadingMode(m_mapSessionHandle, m_mapViewInstanceHandle,
                                                     1, nullptr);
        if (primary && m_guidanceViewBroker != nullptr) m_guidanceViewBroker->setLinkedMode(0);
        setFollowCar(false);
    };
    switch (mode) {
        case Mode::FREE:
            if (m_mapViewerControl == nullptr) break;
            m_logContext.debug("force setting MapOnlineFeatureAvailabilityInfoStatus AVAILABLE");
            publishOnlineFeatures();
            // SwitchToFreeMode has already released the camera when it gets here, so the check
            // avoids sending the same request twice.
            if (m_linkedMode != Mode::FREE) setFollowCar(false);
            break;
        case Mode::CARSOR: {
            if (m_mapViewerControl == nullptr) break;
            // Linking comes first. The orientation and pitch chosen below go to the engine through
            // represent, and changeMapOrientation picks its request by m_linkedMode: with CARSOR
            // set, heading up means that the map keeps turning with the vehicle.
            setFollowCar(true);
            // These defaults stand for the views other than PRIMARY, for which represent only
            // records them.
            MapInfos::MapOrientation orientation = MapInfos::MapOrientation::NORTH_UP;
            MapInfos::MapPitch pitch = MapInfos::MapPitch::_2D;
            if (primary) {
                if (m_guidanceViewBroker != nullptr) m_guidanceViewBroker->setLinkedMode(1);
                const LocalMapSettings& settings = *m_localMapSettings;
                m_scaleId = settings.mapScaleId;
                orientation = static_cast<MapInfos::MapOrientation>(settings.mapSettings.mapOrientation);
                // The stored map view decides the pitch, split or not. A stored value that is none
                // of the four keeps the pitch the view has now.
                pitch = m_mapRepresentation.mapPitch;
                if (settings.mapView == static_cast<int>(MapView::MAPVIEW_3D) ||
                    settings.mapView == static_cast<int>(MapView::MAPVIEW_3D_SPLIT)) {
                    pitch = MapInfos::MapPitch::_3D;
                } else if (settings.mapView == static_cast<int>(MapView::MAPVIEW_2D) ||
                           settings.mapView == static_cast<int>(MapView::MAPVIEW_2D_SPLIT)) {
                    pitch = MapInfos::MapPitch::_2D;
                }
                if (previous == Mode::ROUTE_OVERVIEW) {
                    // Back from the overview: its view comes back first, then its scale.
                    orientation = m_savedOrientation;
                    pitch = m_savedPitch;
                    represent(orientation, pitch);
                    // The settings cannot give this scale back: setMapScaleToLocalSettings also
                    // stores scales reached in ROUTE_OVERVIEW, so mapScaleId may already hold the
                    // overview's one.
                    m_scaleId = m_savedScaleId;
                    applyMapScale();
                }
            }
            // What the mode left behind goes after the camera actions.
            cleanUpLocationsAndFence(mode, previous);
            represent(orientation, pitch);
            // The pivot depends on pitch and orientation, and setMapRepresentation puts the wanted
            // orientation back only after changeMapPitch has sent a pivot. Computing it again here
            // uses the final values. For the views other than PRIMARY this is the one pivot sent
            // on entering the mode.
            computeCameraPivot();
            sendCameraPivot();
            break;
        }
        case Mode::ROUTE_OVERVIEW:
            // Saved before freeOverviewCamera, which overwrites orientation and pitch with north
            // up and 2D. Leaving the overview for CARSOR reads these three values back.
            m_savedOrientation = m_mapRepresentation.mapOrientation;
            m_savedPitch = m_mapRepresentation.mapPitch;
            m_savedScaleId = m_scaleId;
            freeOverviewCamera();
            cleanUpLocationsAndFence(mode, previous);
            // changeMapCameraMode updates the route display next.
            m_logContext.debug("triggering RouteDisplay update!");
            break;
        case Mode::ROUTE_RUBBER:
            freeOverviewCamera();
            cleanUpLocationsAndFence(mode, previous);
            m_logContext.debug("triggering RouteDisplay update!");
            break;
        case Mode::LOCATION_OVERVIEW:
        case Mode::GEO_FENCE:
            freeOverviewCamera();
            cleanUpLocationsAndFence(mode, previous);
            break;
        case Mode::SETTINGS_LEFT_MAP_SCALE:
            applyMapScale(true);
            break;
        case Mode::AVOIDAREA_OVERVIEW:
            m_logContext.debug("enterMapCameraMode AVOIDAREA_OVERVIEW");
            // Only stops following the vehicle; orientation, pitch and scale stay as they are,
            // unlike in the overview modes above.
            setFollowCar(false);
            break;
        default:
            break;
    }
}

// Works out the point of the view around which the camera is placed, as fractions of the view's
// width and height. It only fills m_pivotX and m_pivotY; sendCameraPivot passes them on. It reads
// mode, pitch, orientation, long range, split and guidance state, so those must be up to date
// before the call.
void BLMapCommandBroker::computeCameraPivot() {
    const MapInfos::ViewDimensions& view = m_viewModeConfig.viewDimensions;
    const MapInfos::ViewDimensions& area = m_viewModeConfig.activeAreaDimensions;
    // An empty view would divide by zero: the pivot stays where it was.
    if (view.width == 0 || view.height == 0) return;
    // Beside a shown guidance view the vehicle sits in the right part of a full-width view.
    const double a = m_guidanceViewShown && !m_splitMapActive &&
                             m_viewModeConfig.mapCameraMode == Mode::CARSOR && area.width == 800
                         ? 0.75
                         : 0.5;
    // The share is taken of the active area and then related to the whole view. An area with left
    // 400 and width 400 in a view 800 wide gives (400 + 200) / 800 = 0.75; a full area of 800
    // beside the guidance view gives 600 / 800 = 0.75 as well.
    m_pivotX = (area.left + area.width * a) / view.width;
    // In 3D, or heading up with long range, the pivot moves down so that more of the map ahead is
    // visible. The FREE mode keeps the middle.
    const bool raised = m_viewModeConfig.mapCameraMode != Mode::FREE &&
                        (m_mapRepresentation.mapPitch == MapInfos::MapPitch::_3D ||
                         (m_mapRepresentation.mapOrientation == MapInfos::MapOrientation::HEAD_UP &&
                          m_mapLongRange));
    const double b = raised ? 0.66 : 0.5;
    // With top 60 and height 420 in a view 480 high, a raised pivot gives (60 + 277.2) / 480 =
    // 0.7025, and the middle gives (60 + 210) / 480 = 0.5625.
    m_pivotY = (area.top + area.height * b) / view.height;
    // Views THREE and FOUR have a fixed height for the pivot that replaces the computed one; their
    // horizontal value stays computed. For an empty view the method has returned before this
    // point, so they too keep the old pivot.
    if (mapViewId() == MapInfos::MapViewId::THREE) m_pivotY = 0.5;
    if (mapViewId() == MapInfos::MapViewId::FOUR) m_pivotY = 0.66;
}

void BLMapCommandBroker::notifyGuidanceViewVisibility(bool shown) {
    m_logContext.debug("notifyGuidanceViewVisibility, bshow = %d", shown ? 1 : 0);
    // Set before the pivot is computed, since the flag takes part in choosing between 0.75 and 0.5
    // of the width.
    m_guidanceViewShown = shown;
    computeCameraPivot();
    sendCameraPivot();
}

// Sends whatever pivot was computed last, so computeCameraPivot belongs directly before it.
// Without an instance the values stay in the members and nothing is sent.
void BLMapCommandBroker::sendCameraPivot() {
    if (!instanceValid()) return;
    m_mapViewerControl->setCameraPivot(m_mapSessionHandle, m_mapViewInstanceHandle, m_pivotX,
                                       m_pivotY, 0.0, nullptr);
}

void BLMapCommandBroker::SwitchToFreeMode(Call<Map::SwitchToFreeModeRecord> call) {
    if (!instanceValid()) {
        m_logContext.debug(
            "error could not process Call<SwitchToFreeMode>, no valid m_mapViewInstanceHandle)");
        ::qz::comm::failCall(call);
        return;
    }
    m_logContext.debug("process Call<SwitchToFreeMode>");
    // Has to be read before setFollowCar overwrites m_linkedMode. changeMapOrientation uses it to
    // take the vehicle's heading once after the camera was released.
    m_wasLinkedBeforeFree = m_linkedMode != Mode::FREE;
    setFollowCar(false);
    // changeMapCameraMode publishes the camera mode but not the link state, so the latter is
    // published here.
    publishLinkedMode();
    changeMapCameraMode(Mode::FREE);
    ::qz::comm::succeedCallNoResult(call);
}

void BLMapCommandBroker::SwitchToLinkedMode(Call<Map::SwitchToLinkedModeRecord> call) {
    m_logContext.debug("SwitchToLinkedMode");
    if (!instanceValid()) {
        m_logContext.debug(
            "error could not process Call<SwitchToLinkedMode>, no valid m_mapViewInstanceHandle)");
        ::qz::comm::failCall(call);
        return;
    }
    // Links the camera before the mode change. If the mode is CARSOR already, changeMapCameraMode
    // then finds the camera linked and only publishes the mode again.
    setFollowCar(true);
    publishLinkedMode();
    changeMapCameraMode(Mode::CARSOR);
    ::qz::comm::succeedCallNoResult(call);
}

void BLMapCommandBroker::setViewMode(const ViewModeConfiguration& config) {
    const MapInfos::ViewDimensions& d = config.viewDimensions;
    const MapInfos::ViewDimensions& a = config.activeAreaDimensions;
    m_logContext.debug("setViewMode(): dimensions %u/%u/%u/%u (left/top/width/height)", d.left,
                       d.top, d.width, d.height);
    m_logContext.debug("setViewMode(): activeArea %u/%u/%u/%u (left/top/width/height)", a.left,
                       a.top, a.width, a.height);
    // The sizes go in before the mode, because entering CARSOR computes the pivot from them. The
    // mode itself is left to changeMapCameraMode, which must still see the old one to notice a
    // change. The engine's geometry is not touched here; showMap sends it.
    m_viewModeConfig.viewDimensions = d;
    m_viewModeConfig.activeAreaDimensions = a;
    changeMapCameraMode(config.mapCameraMode);
}

// -- Scale and zoom --------------------------------------------------------------------------

std::int32_t BLMapCommandBroker::metricValue(const pellium::mapviewer::ScaleEntry& e) {
    return e.unit == 2 ? static_cast<std::int32_t>(e.scaleValue) * 1000 : e.scaleValue;
}

std::string BLMapCommandBroker::formatMapScale(const pellium::mapviewer::ScaleEntry& e) {
    char text[48];
    switch (e.unit) {
        case 1:
            if (e.scaleValue < 1000) {
                std::snprintf(text, sizeof text, "%um", e.scaleValue);
            } else {
                // %.15g drops trailing zeros, so 1500 m reads 1.5km and 2000 m reads 2km. Below
                // 1000 the metres are written as they are.
                std::snprintf(text, sizeof text, "%.15gkm", e.scaleValue / 1000.0);
            }
            break;
        case 2: std::snprintf(text, sizeof text, "%ukm", e.scaleValue); break;
        case 3: std::snprintf(text, sizeof text, "%umi", e.scaleValue); break;
        case 4: std::snprintf(text, sizeof text, "%uyd", e.scaleValue); break;
        case 5: std::snprintf(text, sizeof text, "%uft", e.scaleValue); break;
        // An unknown unit still gives the bare number, so the text is never empty.
        default: std::snprintf(text, sizeof text, "%u", e.scaleValue); break;
    }
    return text;
}

// Gives the width in pixels that stands for the entry's length at the engine's current scale. The
// entry is first turned into metres by its unit; unit 1 and unknown units count as metres already.
std::uint16_t BLMapCommandBroker::scaleBarWidth(const pellium::mapviewer::ScaleEntry& e,
                                                double engineScaleValue) {
    double factor = 1.0;
    switch (e.unit) {
        case 2: factor = 1000.0; break;
        case 3: factor = 1609.344; break;
        case 4: factor = 0.9144; break;
        case 5: factor = 0.3048; break;
        default: break;
    }
    const double length = e.scaleValue * factor;
    // Guards the division below against an entry with scale value 0.
    if (length <= 0) return 0;
    // The bar is 120 pixels wide when engineScaleValue / 100 equals the entry's length and changes
    // in proportion. For an entry of 500 m, an engine value of 50000 gives 120 and one of 25000
    // gives 60.
    const double width = engineScaleValue / 100.0 / length * 120.0;
    return static_cast<std::uint16_t>(wholeUnsigned(width));
}

// Sends the scale already in m_scaleId; the argument only selects the log line. No caller waits
// for the result, so the ticket is null and answerScaleCall ignores the reply.
void BLMapCommandBroker::applyMapScale(bool enteringSettingsScale) {
    // The mode's line is written with or without a view; only the request needs one.
    if (enteringSettingsScale) {
        if (instanceValid())
            m_mapViewerControl->setMapViewScale(m_mapSessionHandle, m_mapViewInstanceHandle,
                                                m_scaleId, nullptr);
        m_logContext.debug(
            "enterMapCameraMode - SETTINGS_LEFT_MAP_SCALE [setMapViewScale to PL]- mapViewId = %d, mapScale = %u",
            static_cast<int>(mapViewId()), m_scaleId);
        return;
    }
    if (!instanceValid()) return;
    m_logContext.debug("applyMapScale [setMapViewScale to PL]- mapViewId = %d, mapScale = %u",
                       static_cast<int>(mapViewId()), m_scaleId);
    m_mapViewerControl->setMapViewScale(m_mapSessionHandle, m_mapViewInstanceHandle, m_scaleId,
                                        nullptr);
}

// Keeps the client's call until the engine answers and returns the address of the stored entry as
// its ticket. The container must therefore not move its entries when others are added or removed,
// or a ticket would no longer find its call.
BLMapCommandBroker::Ticket BLMapCommandBroker::holdScaleCall(ScaleCall call) {
    m_scaleCalls.push_back(std::move(call));
    return static_cast<Ticket>(&m_scaleCalls.back());
}

void BLMapCommandBroker::answerScaleCall(Ticket ticket, bool success) {
    // Scale requests made by applyMapScale carry a null ticket, because no client call belongs to
    // them.
    if (ticket == nullptr) return;
    for (auto it = m_scaleCalls.begin(); it != m_scaleCalls.end(); ++it) {
        if (static_cast<Ticket>(&*it) != ticket) continue;
        // The call is taken out and its entry erased before the answer goes out, so a second reply
        // with the same ticket finds no entry and the call is answered once.
        ScaleCall held = std::move(*it);
        m_scaleCalls.erase(it);
        // A held entry has one of its three calls filled: ZoomInStep, ZoomOutStep and SetMapScale
        // each set their own. On success the filled one is picked by isEmpty.
        if (success) {
            if (!held.zoomIn.isEmpty()) ::qz::comm::succeedCallNoResult(held.zoomIn);
            if (!held.zoomOut.isEmpty()) ::qz::comm::succeedCallNoResult(held.zoomOut);
            if (!held.setScale.isEmpty()) ::qz::comm::succeedCallNoResult(held.setScale);
        } else {
            ::qz::comm::failCall(held.zoomIn);
            ::qz::comm::failCall(held.zoomOut);
            ::qz::comm::failCall(held.setScale);
        }
        return;
    }
    // Another client's ticket, or one answered already: nothing held for it.
    m_logContext.debug("CallBaseTicket unknown");
}

// Zooming in means going to a smaller scale id. The call is not answered here when the request is
// sent: it waits in m_scaleCalls until one of the onSetMapViewScale replies comes back with its
// ticket.
void BLMapCommandBroker::ZoomInStep(Call<Map::ZoomInStepRecord> call) {
    if (!instanceValid()) {
        m_logContext.debug("error could not process Call<ZoomInStep>, no valid m_mapViewInstanceHandle)");
        ::qz::comm::failCall(call);
        return;
    }
    const std::uint32_t steps = call->m_Argument.stepCount;
    m_logContext.debug("BL receive the ZoomIn, stepCount = %u", steps);
    // Stops at scale 0. From id 3, two steps give 1 and five steps give 0; a plain unsigned
    // subtraction would wrap and end up at 65534.
    m_scaleId = m_scaleId < steps ? 0 : static_cast<std::uint16_t>(m_scaleId - steps);
    ScaleCall held;
    held.zoomIn = call;
    m_mapViewerControl->setMapViewScale(m_mapSessionHandle, m_mapViewInstanceHandle, m_scaleId,
                                        holdScaleCall(std::move(held)));
    m_logContext.debug(
        "process Call<ZoomInStep>: mapViewId = %d, stepCount = %u, zoomType = %s, m_scaleId = %u",
        static_cast<int>(mapViewId()), steps,
        static_cast<int>(call->m_Argument.zoomType) != 0 ? "Sub-scales" : "Nominal scales", m_scaleId);
}

void BLMapCommandBroker::ZoomOutStep(Call<Map::ZoomOutStepRecord> call) {
    if (!instanceValid()) {
        m_logContext.debug("error could not process Call<ZoomOutStep>, no valid m_MapViewInstanceHandle)");
        ::qz::comm::failCall(call);
        return;
    }
    const std::uint32_t steps = call->m_Argument.stepCount;
    // Held back while the scale list is still on its way. runZoomsAwaitingScales calls this method
    // again once the list has come, or fails the call if it does not come.
    if (m_scaleList.empty() && m_scaleListAsked) {
        // The view is up before its scales are known: without them the zoom would be lost.
        m_logContext.debug("ZoomOutStep waits for the view's scale list, stepCount = %u", steps);
        m_zoomsAwaitingScales.push_back(call);
        return;
    }
    m_logContext.debug("BL receive the ZoomOut, stepCount = %u", steps);
    // Never past the last scale the view has (an empty or missing list keeps the scale).
    const std::uint32_t wanted = static_cast<std::uint32_t>(m_scaleId) + steps;
    if (!m_scaleList.empty()) {
        // With 20 scales the last index is 19, so five steps from id 17 would be 22 and end at 19.
        m_scaleId = static_cast<std::uint16_t>(std::min<std::uint32_t>(wanted, m_maxScaleIndex));
    }
    ScaleCall held;
    held.zoomOut = call;
    // Sent even if the scale did not change, at the last scale or without a list, because the
    // engine's reply to this request is what completes the held call.
    m_mapViewerControl->setMapViewScale(m_mapSessionHandle, m_mapViewInstanceHandle, m_scaleId,
                                        holdScaleCall(std::move(held)));
    m_logContext.debug(
        "process Call<ZoomOutStep>: mapViewId = %d, stepCount = %u, zoomType = %s, m_scaleId = %u",
        static_cast<int>(mapViewId()), steps,
        static_cast<int>(call->m_Argument.zoomType) != 0 ? "Sub-scales" : "Nominal scales", m_scaleId);
}

// Selects the scale by its length instead of by steps. The value is expected in the form of
// metricValue, which is what NominalScaleInfos publishes.
void BLMapCommandBroker::SetMapScale(Call<Map::SetMapScaleRecord> call) {
    if (m_scaleList.empty()) {
        // Without the view's scales no value can be matched: the caller hears so.
        ::qz::comm::failCall(call);
        return;
    }
    if (!instanceValid()) {
        m_logContext.debug("error could not process Call<SetMapScale>, no valid m_MapViewInstanceHandle");
        ::qz::comm::failCall(call);
        return;
    }
    const std::int32_t wanted = call->m_Argument.mapScale;
    m_logContext.debug("BL receive the SetMapScale, MapScale = %d", wanted);
    for (std::size_t i = 0; i < m_scaleList.size(); ++i) {
        // Only an exact match counts, and the first one wins: 5000 finds an entry of 5 km. The id
        // is taken from the entry, not from its position. A value that matches nothing leaves
        // m_scaleId as it was, and that scale is sent again.
        if (metricValue(m_scaleList[i]) == wanted) {
            m_scaleId = m_scaleList[i].scaleId;
            break;
        }
    }
    ScaleCall held;
    held.setScale = call;
    m_mapViewerControl->setMapViewScale(m_mapSessionHandle, m_mapViewInstanceHandle, m_scaleId,
                                        holdScaleCall(std::move(held)));
    m_logContext.debug("SetMapScale-[setMapViewScale to PL], mapViewId = %dm_scaleId = %u",
                       static_cast<int>(mapViewId()), m_scaleId);
}

void BLMapCommandBroker::onSetMapViewScale(Ticket ticket) {
    m_logContext.debug("SetMapViewScale successfully");
    answerScaleCall(ticket, true);
}

// The request failed, so the held call is failed as well. m_scaleId keeps the value asked for
// until the engine reports a scale through one of the state events.
void BLMapCommandBroker::onSetMapViewScaleError(Ticket ticket) {
    m_logContext.error("SetMapViewScaleError");
    answerScaleCall(ticket, false);
}

void BLMapCommandBroker::onSetMapViewScaleNotProcessed(Ticket ticket) {
    // The held call must not wait for an answer that never comes.
    m_logContext.warn("SetMapViewScale not processed");
    answerScaleCall(ticket, false);
}

// Takes over the view's scales and everything derived from them: the zoom limit, the published
// nominal scales and the zoom-out calls that waited for the list. Answers whose ticket is not this
// broker's own address belong to another view and are ignored.
void BLMapCommandBroker::onGetScaleList(Ticket ticket, const ScaleList& scales) {
    if (ticket != reinterpret_cast<Ticket>(this)) return;
    if (scales.empty()) m_logContext.debug("GetScaleList onResult received, empty");
    for (const auto& e : scales) {
        m_logContext.debug("GetScaleList onResult received, scaleId:%i, , scaleValue:%i, millimetersPerPixel:%i",
                           e.scaleId, e.scaleValue, static_cast<int>(e.millimetersPerPixel));
    }
    m_scaleList = scales;
    // The upper limit for ZoomOutStep, which reads it only when the list is not empty.
    m_maxScaleIndex = static_cast<std::uint16_t>(scales.size() - 1);
    m_nominalScaleInfos.clear();
    // One entry per scale in the same order, since updateNominalSaleInfos uses the scale id as the
    // index into both lists. The pitch starts at 90 and is replaced by the reported tilt once the
    // engine names that scale.
    for (const auto& e : scales) {
        MapInfos::NominalScaleInfo info;
        info.mapScale = metricValue(e);
        info.autoPitch = 90;
        m_nominalScaleInfos.push_back(info);
    }
    Map::NominalScaleInfosStatus status;
    status.mapViewId = mapViewId();
    status.nominalScaleInfos.nominalScaleInfo = m_nominalScaleInfos;
    m_attributes.get<Map::NominalScaleInfosAttribute>().setValue(status);
    m_logContext.debug("onGetScaleList(): updated NominalScaleInfos (%zu entries)", scales.size());
    // Comes last because the waiting calls go through ZoomOutStep, which needs the new list and
    // its limit.
    runZoomsAwaitingScales(true);
}

void BLMapCommandBroker::onGetScaleListError(Ticket ticket) {
    if (ticket != reinterpret_cast<Ticket>(this)) return;
    m_logContext.error("GetScaleListError");
    // Without a list the waiting zooms cannot be limited, so their callers get a failure instead
    // of waiting on.
    runZoomsAwaitingScales(false);
}

void BLMapCommandBroker::onGetScaleListNotProcessed(Ticket ticket) {
    if (ticket != reinterpret_cast<Ticket>(this)) return;
    m_logContext.warn("GetScaleList not processed");
    runZoomsAwaitingScales(false);
}

void BLMapCommandBroker::runZoomsAwaitingScales(bool listCame) {
    // Cleared before the calls run again: with the flag still set and an empty list, ZoomOutStep
    // would put each call back into the queue.
    m_scaleListAsked = false;
    std::vector<Call<Map::ZoomOutStepRecord>> waiting;
    // Swapped into a local vector so that the loop does not walk over a member that ZoomOutStep
    // can add to.
    waiting.swap(m_zoomsAwaitingScales);
    for (auto& call : waiting) {
        if (listCame) {
            ZoomOutStep(call);
        } else {
            ::qz::comm::failCall(call);
        }
    }
}

void BLMapCommandBroker::TriggerNominalScaleInfos(Call<Map::TriggerNominalScaleInfosRecord> call) {
    m_logContext.debug("process Call<TriggerNominalScaleInfos>");
    // Before the first scale list the holder's value does not name this view yet.
    Map::NominalScaleInfosStatus status;
    status.mapViewId = mapViewId();
    status.nominalScaleInfos.nominalScaleInfo = m_nominalScaleInfos;
    m_attributes.get<Map::NominalScaleInfosAttribute>().setValue(status);
    ::qz::comm::succeedCallNoResult(call);
}

// Answers from the values published last, without asking the engine. Until the first state event
// that matches the scale list, these are the initial values.
void BLMapCommandBroker::GetMapCameraInfos(Call<Map::GetMapCameraInfosRecord> call) {
    Map::GetMapCameraInfosRes result;
    result.outMapViewId = mapViewId();
    result.mapCameraInfos = m_mapCameraInfos;
    ::qz::comm::succeedCall(call, result);
}

// Follows scale changes reported by the engine, whoever caused them, so that the next zoom step
// starts from the scale really shown.
void BLMapCommandBroker::onScaleChanged(SessionHandle session, InstanceHandle instance,
                                        std::uint16_t scaleId) {
    if (!m_mapAttributesSignedIn) return;
    // The events can concern other views, so both handles must match. The extra test for 0 is
    // needed because a broker without a session holds 0 itself and would otherwise accept an event
    // with handle 0.
    if (session != m_mapSessionHandle || instance != m_mapViewInstanceHandle || session == 0) return;
    m_scaleId = scaleId;
    auto& holder = m_attributes.get<Map::MapScaleIdAttribute>();
    if (holder.size() > 0) {
        Map::MapScaleIdStatus status;
        status.mapViewId = mapViewId();
        status.mapScaleId = scaleId;
        holder.setValue(status);
    }
    m_logContext.debug("onScaleChanged (MapViewInstanceHandle = %u, scale = %u)", instance, scaleId);
}

void BLMapCommandBroker::onMapInstanceStateExtendedError() {
    m_logContext.debug("onMapInstanceStateExtendedError");
}

// Takes the camera state from the engine and spreads it. The compass angle is published with every
// event, while the two update methods at the end compare first and publish only changes.
void BLMapCommandBroker::onMapInstanceStateExtended(SessionHandle session, InstanceHandle instance,
                                                    const MapValues& finalValues,
                                                    const MapValues& currentValues) {
    if (!m_mapAttributesSignedIn) return;
    if (session != m_mapSessionHandle || instance != m_mapViewInstanceHandle || session == 0) return;
    // The camera's place is the vehicle's while it follows it: kept out of the log.
    const char* where =
        common::positionKind(currentValues.Position.latitude, currentValues.Position.longitude);
    m_logContext.verbose(
        "onMapInstanceStateExtended (MapViewInstance/SessionHandle = %u / %u): finalMapValues.ScaleId = "
        "%u, finalMapValues.ScaleValue = %f, finalMapValues.MetersPerPixel = %f, "
        "currentMapValuesOrientation = %f, finalMapValues.Tilt = %f, currentMapValues.Position (lat "
        "= %s, lon = %s), currentMapValues.Geometry (horiz = %u, vert = %u), "
        "currentMapValues.PivotPoint (X = %f, Y = %f)",
        instance, session, finalValues.ScaleId, finalValues.ScaleValue, finalValues.MetersPerPixel,
        currentValues.Orientation, finalValues.Tilt, where, where, currentValues.Geometry.width,
        currentValues.Geometry.height, currentValues.PivotPoint.X, currentValues.PivotPoint.Y);
    // The tilt comes from the final values, the state the camera is moving to; heading and centre
    // come from the current ones and so follow a running movement.
    m_tilt = finalValues.Tilt;
    m_mapHeading = currentValues.Orientation;
    m_mapCenter = currentValues.Position;
    Map::CompassAngleChangedStatus compass;
    compass.mapViewId = mapViewId();
    compass.angle = currentValues.Orientation;
    m_attributes.get<Map::CompassAngleChangedAttribute>().setValue(compass);
    updateMapCameraInfos(currentValues, finalValues);
    updateNominalSaleInfos(finalValues);
}

void BLMapCommandBroker::updateMapCameraInfos(const MapValues& current, const MapValues& final) {
    // The engine's scale id indexes the view's list; one outside it is not believed.
    if (final.ScaleId >= m_scaleList.size()) return;
    const auto& entry = m_scaleList[final.ScaleId];
    MapInfos::MapCameraInfos infos;
    infos.cameraHeading = 360.0 - current.Orientation;
    // Rounds the heading to steps of ten degrees, 0 to 35. An orientation of 87 gives 273, then
    // 278 / 10 = 27. An orientation of 2 gives 358, then 363 / 10 = 36, which the modulo turns
    // into 0, the same as straight north.
    infos.cameraHeadingValue = ((static_cast<int>(360.0 - current.Orientation)) + 5) / 10 % 36;
    infos.mapScale = metricValue(entry);
    infos.formattedMapScale = formatMapScale(entry);
    infos.scaleBarWidthInPixel = scaleBarWidth(entry, final.ScaleValue);
    // The exact cameraHeading is left out of the comparison on purpose of volume: only a new
    // ten-degree step, scale, text or bar width is published. Between such changes the stored
    // exact heading stays at its last published value.
    if (infos.cameraHeadingValue == m_mapCameraInfos.cameraHeadingValue &&
        infos.mapScale == m_mapCameraInfos.mapScale &&
        infos.formattedMapScale == m_mapCameraInfos.formattedMapScale &&
        infos.scaleBarWidthInPixel == m_mapCameraInfos.scaleBarWidthInPixel) {
        return;
    }
    // Must be worked out before m_mapCameraInfos is overwritten. The text is compared as well
    // because metricValue does not convert miles, yards or feet: 500 m and 500 yd have the same
    // mapScale but a different text.
    const bool scaleChanged = infos.mapScale != m_mapCameraInfos.mapScale ||
                              infos.formattedMapScale != m_mapCameraInfos.formattedMapScale;
    m_scaleId = final.ScaleId;
    m_mapCameraInfos = infos;
    Map::MapCameraInfosStatus status;
    status.mapViewId = mapViewId();
    status.mapCameraInfos = m_mapCameraInfos;
    m_attributes.get<Map::MapCameraInfosAttribute>().setValue(status);
    m_logContext.verbose(
        "updateMapCameraInfos-[broadcastMapCameraInfos to HMI],mapViewId = %d, mapScale = %d"
        ", formattedMapScale = %s, scaleBarWidthInPixel = %u, cameraHeading = %f",
        static_cast<int>(mapViewId()), m_mapCameraInfos.mapScale,
        m_mapCameraInfos.formattedMapScale.c_str(), m_mapCameraInfos.scaleBarWidthInPixel,
        m_mapCameraInfos.cameraHeading);
    // Turning the map or a new bar width alone does not write the settings. m_scaleId has been
    // updated above, since that is the value stored.
    if (scaleChanged) setMapScaleToLocalSettings();
}

// Replaces the pitch and scale of the one entry the engine is at and then publishes the whole
// list. Both lists are checked for the index, because they are separate members.
void BLMapCommandBroker::updateNominalSaleInfos(const MapValues& final) {
    if (final.ScaleId >= m_scaleList.size() || final.ScaleId >= m_nominalScaleInfos.size()) return;
    MapInfos::NominalScaleInfo& info = m_nominalScaleInfos[final.ScaleId];
    const std::int32_t metric = metricValue(m_scaleList[final.ScaleId]);
    // The tilt is cut to whole degrees, so 45.7 and 45.2 both give 45 and a small movement in
    // between publishes nothing.
    const std::uint32_t pitch = wholeUnsigned(final.Tilt);
    if (info.autoPitch == pitch && info.mapScale == metric) return;
    info.autoPitch = pitch;
    info.mapScale = metric;
    Map::NominalScaleInfosStatus status;
    status.mapViewId = mapViewId();
    status.nominalScaleInfos.nominalScaleInfo = m_nominalScaleInfos;
    m_attributes.get<Map::NominalScaleInfosAttribute>().setValue(status);
    m_logContext.debug("MapCommandBroker::updateNominalSaleInfos notifyNominalScaleInfos successful");
}

// Keeps the scale for the next start, but only for the four modes named below. A scale reached in
// any other mode, such as LOCATION_OVERVIEW, leaves the stored one alone.
void BLMapCommandBroker::setMapScaleToLocalSettings() {
    const Mode mode = m_viewModeConfig.mapCameraMode;
    if (mode != Mode::FREE && mode != Mode::CARSOR && mode != Mode::ROUTE_OVERVIEW &&
        mode != Mode::SETTINGS_LEFT_MAP_SCALE) {
        m_logContext.debug("setMapScaleToLocalSettings - not followCarMode, not to persisted mapScale ");
        return;
    }
    if (mapViewId() == MapInfos::MapViewId::PRIMARY) {
        // CARSOR reads this value back when the main view enters it. View THREE has its own field
        // inside mapSettings, so there the settings are published too; other views change neither
        // field.
        m_localMapSettings->mapScaleId = m_scaleId;
    } else if (mapViewId() == MapInfos::MapViewId::THREE) {
        m_localMapSettings->mapSettings.mapLeftViewMapScale = m_scaleId;
        publishMapSettings();
        m_logContext.debug("setMapScaleToLocalSettings - boadCast mapSettingsChanged to HMI");
    }
    m_logContext.debug(
        "setMapScaleToLocalSettings - persisted mapScale, scaleId = %u, leftViewMapScale = %umapCameraMode = %s",
        m_localMapSettings->mapScaleId, m_localMapSettings->mapSettings.mapLeftViewMapScale,
        cameraModeToString(mode));
    if (m_mapController != nullptr) m_mapController->executePersistSettings();
}

// -- Orientation, pitch and tilt -------------------------------------------------------------

void BLMapCommandBroker::changeMapOrientation(MapInfos::MapOrientation orientation) {
    if (!instanceValid()) return;
    if (orientation == MapInfos::MapOrientation::HEAD_UP) {
        if (m_linkedMode == Mode::CARSOR) {
            m_mapViewerControl->setCameraHeadingTrackUp(m_mapSessionHandle, m_mapViewInstanceHandle,
                                                        nullptr);
            m_logContext.debug("changeMapOrientation-[PL:SetCameraHeadingTrackUp] : set HeadingUp to Pellium when in followCarMode");
            return;
        }
        if (m_wasLinkedBeforeFree) {
            // Heading up is the vehicle's heading up, taken once per free period: the map's own
            // orientation would leave a north-up map where it is.
            ::qz::nav::geo::GeoPos vehicle;
            double heading = 0;
            readVehicle(vehicle, heading);
            // The map turns against the vehicle: a heading of 90 gives a rotation of 270. Clearing
            // the flag afterwards makes later heading-up requests in the same free period reuse
            // this angle, even if the vehicle has turned since.
            m_headingInDegreeForFreeMode = 360.0 - heading;
            m_wasLinkedBeforeFree = false;
        }
        m_mapViewerControl->setMapViewRotation(m_mapSessionHandle, m_mapViewInstanceHandle,
                                               m_headingInDegreeForFreeMode, 0.0, nullptr);
        m_logContext.debug("changeMapOrientation-[PL:SetMapViewRotation] : set HeadingUp to Pellium when in unfollowCarMode, m_headingInDegreeForFreeMode = %f",
                           m_headingInDegreeForFreeMode);
        return;
    }
    // North up is expressed as a target to look at: latitude 90 is the north pole, where the
    // longitude makes no difference.
    pellium::mapviewer::GeoPosition north;
    north.latitude = 90.0;
    north.longitude = 0.0;
    m_mapViewerControl->setCameraHeadingToTarget(m_mapSessionHandle, m_mapViewInstanceHandle, north,
                                                 nullptr);
    m_logContext.debug("changeMapOrientation-[PL:SetCameraHeadingToTarget] : set NorthUp to Pellium");
}

// This reply and the ones below for target and rotation are only logged. Their requests are sent
// with a null ticket, so no client call waits for them.
void BLMapCommandBroker::onSetCameraHeadingTrackUp(Ticket) {
    m_logContext.debug("SetCameraHeadingTrackUp onResult received");
}

void BLMapCommandBroker::onSetCameraHeadingTrackUpError(Ticket) {
    m_logContext.debug("SetCameraHeadingTrackUpError");
}

void BLMapCommandBroker::onSetCameraHeadingToTarget(Ticket) {
    m_logContext.debug("SetCameraHeadingToTarget onResult received");
}

void BLMapCommandBroker::onSetCameraHeadingToTargetError(Ticket) {
    m_logContext.debug("SetCameraHeadingToTargetError");
}

void BLMapCommandBroker::onSetMapViewRotation(Ticket) {
    m_logContext.debug("BLMapCommandBroker::onSetMapViewRotation");
}

void BLMapCommandBroker::onSetMapViewRotationError(Ticket) {
    m_logContext.debug("BLMapCommandBroker::onSetMapViewRotationError");
}

void BLMapCommandBroker::onSetMapViewRotationNotProcessed(Ticket) {
    m_logContext.debug("BLMapCommandBroker::onSetMapViewRotationNotProcessed");
}

// Switches between the flat and the 3D camera for SetMapDimensionMode. Heading mode 1 stands for
// 2D and 2 for 3D; any other mode sends 0 and changes neither orientation nor pivot.
void BLMapCommandBroker::changeMapDimension(MapInfos::MapDimensionMode mode) {
    if (!instanceValid()) return;
    // 3D is shown heading up, so the orientation is replaced before computeCameraPivot reads it.
    // The other modes keep the orientation they have.
    m_mapRepresentation.mapOrientation = mode == MapInfos::MapDimensionMode::MAPDIMENSION_3D
                                             ? MapInfos::MapOrientation::HEAD_UP
                                             : m_mapRepresentation.mapOrientation;
    std::int32_t value = 0;
    if (mode == MapInfos::MapDimensionMode::MAPDIMENSION_2D) {
        changeMapOrientation(m_mapRepresentation.mapOrientation);
        computeCameraPivot();
        sendCameraPivot();
        value = 1;
    } else if (mode == MapInfos::MapDimensionMode::MAPDIMENSION_3D) {
        computeCameraPivot();
        sendCameraPivot();
        changeMapOrientation(MapInfos::MapOrientation::HEAD_UP);
        value = 2;
    }
    m_mapViewerControl->setCameraHeadingMode(m_mapSessionHandle, m_mapViewInstanceHandle, value,
                                             nullptr);
}

// Brings orientation, pivot, setting list and heading mode in line with a pitch. It does not store
// the pitch: callers put it into m_mapRepresentation beforehand, because computeCameraPivot reads
// it from there.
void BLMapCommandBroker::changeMapPitch(MapInfos::MapPitch pitch) {
    if (!instanceValid()) return;
    std::int32_t value = 0;
    if (pitch == MapInfos::MapPitch::_2D) {
        changeMapOrientation(m_mapRepresentation.mapOrientation);
        computeCameraPivot();
        sendCameraPivot();
        // Entries 1 and 11 are switched off in 2D and switched on in 3D only if the settings have
        // isThreeDBuildingEnabled. They reach the engine with the list sent at the end.
        m_mapSettingList[1] = 0;
        m_mapSettingList[11] = 0;
        value = 1;
    } else if (pitch == MapInfos::MapPitch::_3D) {
        // 3D forces heading up, and the member must say so before the pivot is computed.
        // setMapRepresentation writes the orientation asked for back afterwards.
        m_mapRepresentation.mapOrientation = MapInfos::MapOrientation::HEAD_UP;
        computeCameraPivot();
        sendCameraPivot();
        changeMapOrientation(MapInfos::MapOrientation::HEAD_UP);
        if (m_localMapSettings->mapSettings.isThreeDBuildingEnabled) {
            m_mapSettingList[1] = 1;
            m_mapSettingList[11] = 1;
        }
        value = 2;
    }
    m_mapViewerControl->setCameraHeadingMode(m_mapSessionHandle, m_mapViewInstanceHandle, value,
                                             nullptr);
    sendSettingList();
}

// Translates a pitch into the map view to store, keeping whether the screen is split: a stored 2D
// split view becomes 3D split for 3D, and a plain 3D view becomes plain 2D for 2D. A pitch that is
// neither gives plain 2D.
std::int32_t BLMapCommandBroker::mapViewForPitch(MapInfos::MapPitch pitch) const {
    const int v = m_localMapSettings->mapView;
    const bool split = v == static_cast<int>(MapView::MAPVIEW_2D_SPLIT) ||
                       v == static_cast<int>(MapView::MAPVIEW_3D_SPLIT);
    if (pitch == MapInfos::MapPitch::_2D)
        return static_cast<int>(split ? MapView::MAPVIEW_2D_SPLIT : MapView::MAPVIEW_2D);
    // An unknown stored view counts as split for 3D (and as plain for 2D).
    const bool plain = v == static_cast<int>(MapView::MAPVIEW_2D) || v == static_cast<int>(MapView::MAPVIEW_3D);
    if (pitch == MapInfos::MapPitch::_3D)
        return static_cast<int>(plain ? MapView::MAPVIEW_3D : MapView::MAPVIEW_3D_SPLIT);
    return static_cast<int>(MapView::MAPVIEW_2D);
}

void BLMapCommandBroker::publishRepresentation() {
    Map::MapRepresentationInfoStatus status;
    status.mapViewId = mapViewId();
    status.mapRepresentationInfo.mapViewId = mapViewId();
    status.mapRepresentationInfo.mapRepresentation = m_mapRepresentation;
    m_attributes.get<Map::MapRepresentationInfoAttribute>().setValue(status);
}

void BLMapCommandBroker::publishMapSettings() { publishMapSettings(m_localMapSettings->mapSettings); }

// Takes the settings as an argument so that setMapRepresentation can announce a changed copy while
// the shared settings still hold the old values.
void BLMapCommandBroker::publishMapSettings(const LocalMapSettings::MapSettings& settings) {
    Map::MapSettingsChangedStatus status;
    status.mapSettings = toRecord(settings);
    m_attributes.get<Map::MapSettingsChangedAttribute>().setValue(status);
}

void BLMapCommandBroker::setMapRepresentation(MapInfos::MapOrientation orientation,
                                              MapInfos::MapPitch pitch) {
    // The other views do not touch the camera, the shared settings or the published state here.
    // What their callers wrote into m_mapRepresentation stays.
    if (mapViewId() != MapInfos::MapViewId::PRIMARY) return;
    // Announced first; stored once everything is told, just before it is written.
    LocalMapSettings::MapSettings announced = m_localMapSettings->mapSettings;
    announced.mapOrientation = static_cast<std::int32_t>(orientation);
    announced.mapPitch = static_cast<std::int32_t>(pitch);
    // Uses the pitch in the member, not the argument, so callers must have stored it there first.
    // It also has to run before settings.mapView is replaced below, because the old value tells
    // whether the view is split.
    const std::int32_t view = mapViewForPitch(m_mapRepresentation.mapPitch);
    Map::ChangeMapViewSettingsStatus change;
    change.changeMapViewSettings.mapView = static_cast<MapView>(view);
    m_logContext.debug(
        "setMapRepresentation-notify broadCastChangeMapViewSettings to HMIchangeMapViewSettings = %d",
        view);
    m_attributes.get<Map::ChangeMapViewSettingsAttribute>().setValue(change);
    changeMapPitch(pitch);
    // The orientation asked for stands, whatever the pitch made of it on the way.
    m_mapRepresentation.mapOrientation = orientation;
    m_mapRepresentation.mapPitch = pitch;
    m_logContext.debug("setMapRepresentation-notify broadCastChangeMapViewSettings to HMI");
    publishRepresentation();
    m_logContext.debug("setMapRepresentation-notify broadCastMapSettingsChanged to HMI");
    publishMapSettings(announced);
    m_logContext.debug("setMapRepresentation-broadcast mapRepresentationInfo to HMI, mapViewId =%d, mapOrientation =%d, mapPitch =%d",
                       static_cast<int>(mapViewId()), static_cast<int>(orientation),
                       static_cast<int>(pitch));
    LocalMapSettings& settings = *m_localMapSettings;
    settings.mapView = view;
    settings.mapSettings.mapOrientation = static_cast<std::int32_t>(orientation);
    settings.mapSettings.mapPitch = static_cast<std::int32_t>(pitch);
    // Written last, when map view, orientation and pitch are all in the shared settings, so that
    // one write covers them together.
    if (m_mapController != nullptr) m_mapController->executePersistSettings();
}

// Applies a pitch that comes from the stored settings, so unlike setMapRepresentation it writes
// nothing back to them. The published orientation is read after changeMapPitch, which turns it to
// heading up for 3D.
void BLMapCommandBroker::changeMapRepresentation(MapInfos::MapPitch pitch) {
    m_mapRepresentation.mapPitch = pitch;
    changeMapPitch(pitch);
    m_logContext.debug("changeMapRepresentation-send broadCast mapRepresentationInfo to HMI, mapPitch = %d, mapOrientation = %d",
                       static_cast<int>(pitch), static_cast<int>(m_mapRepresentation.mapOrientation));
    publishRepresentation();
}

void BLMapCommandBroker::SetMapRepresentation(Call<Map::SetMapRepresentationRecord> call) {
    if (!instanceValid()) {
        m_logContext.debug("error could not process Call<SetMapRepresentation>, no valid m_MapViewInstanceHandle)");
        ::qz::comm::failCall(call);
        return;
    }
    const MapInfos::MapRepresentation wanted = call->m_Argument.mapRepresentation;
    m_logContext.debug("SetMapRepresentation: (%d, %d)", static_cast<int>(wanted.mapOrientation),
                       static_cast<int>(wanted.mapPitch));
    // Needed before the call, since setMapRepresentation reads the pitch from the member. For
    // views other than PRIMARY this assignment is the whole effect, and the call still succeeds.
    m_mapRepresentation = wanted;
    setMapRepresentation(wanted.mapOrientation, wanted.mapPitch);
    ::qz::comm::succeedCallNoResult(call);
}

void BLMapCommandBroker::SetMapDimensionMode(Call<Map::SetMapDimensionModeRecord> call) {
    m_logContext.debug("SetMapDimensionMode called");
    const MapInfos::MapDimensionMode mode = call->m_Argument.MapDimensionMode;
    if (instanceValid()) {
        // A new mode is recorded and published by each view but moves only the main view's camera.
        // A mode equal to the recorded one is applied again by whichever view gets it. Without an
        // instance nothing is recorded, and the answer is still success.
        if (mode == m_mapDimensionMode) {
            changeMapDimension(mode);
        } else {
            m_mapDimensionMode = mode;
            if (mapViewId() == MapInfos::MapViewId::PRIMARY) {
                changeMapDimension(mode);
                m_logContext.debug("call changeMapDimension in BLMapCommandBroker");
            }
            m_logContext.debug("call mapdimensionmode broadcast");
            Map::MapDimensionModeChangeStatus status;
            status.MapDimensionMode = mode;
            m_attributes.get<Map::MapDimensionModeChangeAttribute>().setValue(status);
        }
    }
    ::qz::comm::succeedCallNoResult(call);
}

// Success means that the request was passed on or that there is no viewer control, not that the
// tilt is reached. The new angle shows up in m_tilt with the next state event.
void BLMapCommandBroker::ChangeCameraTiltAngle(Call<Map::ChangeCameraTiltAngleRecord> call) {
    m_logContext.debug("Call<Map::ChangeCameraTiltAngle> processed");
    if (m_mapViewerControl != nullptr) {
        m_mapViewerControl->setCameraTiltAngle(m_mapSessionHandle, m_mapViewInstanceHandle,
                                               call->m_Argument.TiltAngle, nullptr);
    }
    ::qz::comm::succeedCallNoResult(call);
}

void BLMapCommandBroker::GetCurrentCameraTiltAngle(Call<Map::GetCurrentCameraTiltAngleRecord> call) {
    m_logContext.debug("Call<Map::GetCurrentCameraTiltAngle> processed");
    Map::GetCurrentCameraTiltAngleRes result;
    // The last final tilt the engine reported, which may differ from the angle asked for in
    // ChangeCameraTiltAngle.
    result.CurrentTileAngle = m_tilt;
    ::qz::comm::succeedCall(call, result);
}

// -- Settings applied to the view ------------------------------------------------------------

void BLMapCommandBroker::sendSettingList() {
    // Sends the complete list each time. Entries changed while there is no instance are kept in
    // m_mapSettingList and go out with the next successful send.
    if (!instanceValid()) return;
    m_mapViewerControl->setMapViewSettingList(m_mapSessionHandle, m_mapViewInstanceHandle,
                                              m_mapSettingList, nullptr);
}

void BLMapCommandBroker::sendTheme(const std::string& url) {
    if (!instanceValid()) return;
    m_mapViewerControl->setMapViewThemeUrl(m_mapSessionHandle, m_mapViewInstanceHandle, url, nullptr);
}

// Only the main view tells the guidance view about the light, as 1 for night and 0 for day, the
// same coding as m_mapLightMode.
void BLMapCommandBroker::tellGuidanceLight(bool night) {
    if (mapViewId() == MapInfos::MapViewId::PRIMARY && m_guidanceLight) m_guidanceLight(night ? 1 : 0);
}

// Shows the main night style whatever the light and colour style are. The recorded light state is
// not changed, so showNormalTheme can work out the usual style again from the settings.
void BLMapCommandBroker::showAdasTheme() {
    m_logContext.debug("showAdasTheme called");
    sendTheme(::qz::base::config::Configuration::getSection("IVI")
                  .getValue("map_style_main_night")
                  .asString(0, ""));
}

void BLMapCommandBroker::showNormalTheme() {
    m_logContext.debug("showNormalTheme called");
    sendTheme(getMapStyleUrl(*m_localMapSettings, m_isDayIllumination));
}

std::string BLMapCommandBroker::getMapStyleUrl(const LocalMapSettings& settings, bool day) {
    static const char* const keys[4][2] = {
        {"map_style_main_day", "map_style_main_night"},
        {"map_style_Emphasize_Roads_Day", "map_style_Emphasize_Roads_Night"},
        {"map_style_Emphasize_Text_Day", "map_style_Emphasize_Text_Night"},
        {"map_style_Emphasize_Traffic_Day", "map_style_Emphasize_Traffic_Night"}};
    const int style = settings.mapSettings.mapColorStyle;
    // The first index is the colour style, the second 0 for day and 1 for night: style 2 at night
    // reads map_style_Emphasize_Text_Night. A style outside 0 to 3 uses the main pair.
    const char* key = keys[style >= 0 && style < 4 ? style : 0][day ? 0 : 1];
    const ::qz::base::config::Section& ivi = ::qz::base::config::Configuration::getSection("IVI");
    const std::string url = ivi.getValue(key).asString(0, "");
    // A style that is not configured falls back to the main day style, even at night. That one can
    // be empty as well, which applyLight checks for.
    return url.empty() ? ivi.getValue("map_style_main_day").asString(0, "") : url;
}

void BLMapCommandBroker::applyFontFactors() {
    double factor = 0;
    bool known = true;
    // The codes are not in order of size: 0 is medium, 1 large and 2 small.
    switch (m_localMapSettings->mapSettings.mapTextSize) {
        case 0: factor = m_mapTextSizeMedium; break;
        case 1: factor = m_mapTextSizeLarge; break;
        case 2: factor = m_mapTextSizeSmall; break;
        default: known = false; break;
    }
    // Only a text size outside the three gives empty lists; a factor configured as 0 is sent.
    std::vector<::qz::sdk::com::quellor::pellium::mapviewer::FontFactor> factors;
    // Two points of a curve, with the factor at 0 and 60 percent of it at 100: a factor of 1.5
    // gives 1.5 and 0.9. The same points are used for the text and for the icon text.
    if (known) factors = {{0, factor}, {100, factor * 0.6}};
    if (!instanceValid()) return;
    m_mapViewerControl->setFontFactors(m_mapSessionHandle, m_mapViewInstanceHandle, factors, nullptr);
    m_mapViewerControl->setIconFontFactors(m_mapSessionHandle, m_mapViewInstanceHandle, factors,
                                           nullptr);
}

void BLMapCommandBroker::setSunSimulationUtcOffset(std::int32_t hours) {
    // The remainder keeps the sign of its left operand, so 24 is added before the second one. An
    // offset of -5 gives 19 and one of 26 gives 2.
    const std::int32_t hour = ((hours % 24) + 24) % 24;
    // The day is fixed and only the hour varies. The year is not 0 from here on, which is how
    // applyLight knows that the offset has been set.
    m_sunSimulationTime = {2015, 6, 1, static_cast<std::uint8_t>(hour), 0, 0};
    m_logContext.debug("set utc offset for sun simulation: %d", hour);
}

void BLMapCommandBroker::applyLight() {
    // The sun is simulated at the display time's offset, taken once.
    if (m_sunSimulationTime.year == 0)
        setSunSimulationUtcOffset(m_displayTimeOffset ? m_displayTimeOffset() / 3600 : 0);
    ::qz::sdk::com::quellor::pellium::mapviewer::SunTime sun = m_sunSimulationTime;
    // By day the simulated hour is moved by twelve, so 3 becomes 15 and 20 becomes 8. This changes
    // the local copy only, and the stored time stays valid for the next call. The result false
    // means not night.
    auto byDay = [&] {
        sun.hour = static_cast<std::uint8_t>((sun.hour + 12) % 24);
        m_isDayIllumination = true;
        return false;
    };
    bool night = false;
    // Light mode 1 is fixed day, 2 is fixed night, and 0 follows the illumination signal. Any
    // other value counts as day here but leaves m_isDayIllumination, and with it the choice of
    // style, as it was.
    switch (m_localMapSettings->mapSettings.mapLightMode) {
        case 1: night = byDay(); break;
        case 2:
            m_isDayIllumination = false;
            night = true;
            break;
        case 0:
            if (m_isNightIllumination) {
                m_isDayIllumination = false;
                night = true;
            } else {
                night = byDay();
            }
            break;
        default: break;
    }
    // The engine is asked only when the light really changes, so calling this with every
    // applyMapSettings costs nothing.
    if ((night ? 1 : 0) == m_mapLightMode) return;
    const std::string url = getMapStyleUrl(*m_localMapSettings, m_isDayIllumination);
    // Without a style the recorded light stays old, so the next call does not stop at the
    // comparison above and tries again. The sun simulation below is sent in either case.
    if (url.empty()) {
        m_logContext.error("themeUrl is empty");
    } else {
        m_mapLightMode = night ? 1 : 0;
        sendTheme(url);
        tellGuidanceLight(night);
        // Entry 46 is 1 by day and 0 by night. It is only noted here; applyMapSettings sends the
        // list after this method.
        m_mapSettingList[46] = night ? 0 : 1;
    }
    // The broker's own address goes along as the ticket, by which onSetSunSimulation recognises
    // the answer to its own request.
    if (instanceValid())
        m_mapViewerControl->setSunSimulation(m_mapSessionHandle, m_mapViewInstanceHandle, sun,
                                             night ? 1 : 0, reinterpret_cast<Ticket>(this));
}

void BLMapCommandBroker::onSetMapViewThemeUrl(Ticket, bool applied) {
    m_logContext.debug("SetMapViewThemeUrl success: %d", applied ? 1 : 0);
}

void BLMapCommandBroker::onSetMapViewThemeUrlError(Ticket) {
    m_logContext.error("error : SetMapViewThemeUrl failed ! ");
}

void BLMapCommandBroker::onSetFontFactors(Ticket) { m_logContext.debug("onSetFontFactors"); }

void BLMapCommandBroker::onSetFontFactorsError(Ticket) { m_logContext.debug("onSetFontFactorsError"); }

void BLMapCommandBroker::onSetSunSimulation(Ticket ticket) {
    // Every view hears every view's answer: only its own light change redraws its icons.
    if (ticket != reinterpret_cast<Ticket>(this)) return;
    // The icons wait for this answer instead of being redrawn in applyLight, when the new light
    // has only been asked for.
    redrawLocationIcons();
}

void BLMapCommandBroker::onSetSunSimulationError(Ticket ticket) {
    if (ticket != reinterpret_cast<Ticket>(this)) return;
    m_logContext.warn("SetSunSimulation responded with an error");
}

// Puts all stored settings onto a view that has a session and an instance. The order matters for
// the main view: applyMapSettings applies the stored pitch, and applyChangeMapViewSettings then
// has the last word with the pitch that belongs to the stored map view.
void BLMapCommandBroker::applySettings() {
    if (m_mapSessionHandle == 0 || m_mapViewInstanceHandle == 0) return;
    m_logContext.debug("applySettings");
    applyMapSettings();
    applyChangeMapViewSettings();
    applyMapViewSettings();
    applyMapTrackSettings();
    applyMapScale();
    applyMapDetailTriggerSettings();
    applyMapTextFilterSettings();
}

void BLMapCommandBroker::applyMapSettings() {
    const LocalMapSettings::MapSettings& s = m_localMapSettings->mapSettings;
    // The main view takes orientation and pitch from the settings, while THREE is fixed to north
    // up in 2D. FOUR only records and publishes heading up here; its pitch is applied by
    // applyChangeMapViewSettings.
    switch (mapViewId()) {
        case MapInfos::MapViewId::PRIMARY:
            m_mapRepresentation.mapOrientation = static_cast<MapInfos::MapOrientation>(s.mapOrientation);
            m_mapRepresentation.mapPitch = static_cast<MapInfos::MapPitch>(s.mapPitch);
            // 3D turns the map heading up, whatever orientation the settings hold.
            changeMapPitch(m_mapRepresentation.mapPitch);
            m_logContext.debug("applyMapSettings-Primary : change mapOrientation, send broadCast mapRepresentation to HMI");
            publishRepresentation();
            m_mapLongRange = s.mapLongRange;
            break;
        case MapInfos::MapViewId::THREE:
            m_mapRepresentation.mapOrientation = MapInfos::MapOrientation::NORTH_UP;
            m_mapRepresentation.mapPitch = MapInfos::MapPitch::_2D;
            changeMapPitch(m_mapRepresentation.mapPitch);
            m_logContext.debug("applyMapSettings-Three : change mapOrientation, send broadCast mapRepresentation to HMI");
            publishRepresentation();
            m_mapLongRange = s.mapLeftViewLongRange;
            break;
        case MapInfos::MapViewId::FOUR:
            m_mapRepresentation.mapOrientation = MapInfos::MapOrientation::HEAD_UP;
            m_logContext.debug("applyMapSettings-Four : change mapOrientation, send broadCast mapRepresentation to HMI");
            publishRepresentation();
            break;
        default:
            break;
    }
    // changeMapPitch sent a pivot before m_mapLongRange was updated, and FOUR has not sent one
    // yet. This second computation uses the complete set of values.
    computeCameraPivot();
    sendCameraPivot();
    // Entry 4097 follows the auto zoom setting in the main view and is off in FOUR. Other views
    // leave it as it is.
    if (mapViewId() == MapInfos::MapViewId::PRIMARY) {
        m_mapSettingList[4097] = s.isAutoZoomEnabled ? 1 : 0;
    } else if (mapViewId() == MapInfos::MapViewId::FOUR) {
        m_mapSettingList[4097] = 0;
    }
    m_mapSettingList[14] = m_mapSettingList[15] = s.isShowAllFreewayExitsOnMapEnabled ? 1 : 0;
    const LocalMapSettings::MapTextFilterSettings& f = m_localMapSettings->mapTextFilterSettings;
    // The text filters cover entries 24 to 35 without a gap: 24 to 29 for place names, 30 and 31
    // for facilities, 32 for roads and 33 to 35 for intersections. This is how the filters reach
    // the engine.
    for (std::uint16_t id = 24; id <= 29; ++id) m_mapSettingList[id] = f.placeNameFilter ? 1 : 0;
    m_mapSettingList[30] = m_mapSettingList[31] = f.facilityNameFilter ? 1 : 0;
    m_mapSettingList[32] = f.roadNameFilter ? 1 : 0;
    for (std::uint16_t id = 33; id <= 35; ++id) m_mapSettingList[id] = f.intersectionNameFilter ? 1 : 0;
    m_mapSettingList[3] = s.isShowMapSatelliteViewEnabled ? 1 : 0;
    m_logContext.debug("SAT_IMAGES: %d", m_mapSettingList[3]);
    // Entries 4120 and 4122 are switched together by the direction line setting, and 4121 between
    // them is kept at 0.
    m_mapSettingList[4120] = s.isDirectionLineEnabled ? 1 : 0;
    m_mapSettingList[4121] = 0;
    m_mapSettingList[4122] = s.isDirectionLineEnabled ? 1 : 0;
    applyFontFactors();
    applyLight();
    // The list goes out after applyLight, which may have changed entry 46. The list that
    // changeMapPitch sent earlier did not yet hold the entries set above.
    sendSettingList();
    m_logContext.debug(
        "applyMapSettings-send broadCast mapSettings to HMI, mapOrientation = %d, mapPitch = %d"
        ", mapLongRange = %d, mapColorStyle = %d, mapLightMode = %d, isAutoZoomEnabled = %d"
        ", mapLeftViewOrientation = %d, mapLeftViewLongRange = %d, mapLeftViewMapScale = %u"
        ", isJunctionViewEnabled = %d, m_isThreeDBuildingEnabled = %d"
        ", m_isThreeDLandmarkEnabled = %d, isSmallStepZoomingOnMapEnabled = %d"
        ", isShowMapSatelliteViewEnabled = %d, isDirectionLineEnabled = %d",
        s.mapOrientation, s.mapPitch, s.mapLongRange ? 1 : 0, s.mapColorStyle, s.mapLightMode,
        s.isAutoZoomEnabled ? 1 : 0, s.mapLeftViewOrientation, s.mapLeftViewLongRange ? 1 : 0,
        s.mapLeftViewMapScale, s.isJunctionViewEnabled ? 1 : 0, s.isThreeDBuildingEnabled ? 1 : 0,
        s.isThreeDLandmarkEnabled ? 1 : 0, s.isSmallStepZoomingOnMapEnabled ? 1 : 0,
        s.isShowMapSatelliteViewEnabled ? 1 : 0, s.isDirectionLineEnabled ? 1 : 0);
    publishMapSettings();
}

// Turns the stored map view into pitch, split state and window placement. For 2D, 3D and 3D split
// only the main view changes its pitch, whereas 2D split makes every view flat.
void BLMapCommandBroker::applyChangeMapViewSettings() {
    const int v = m_localMapSettings->mapView;
    const bool primary = mapViewId() == MapInfos::MapViewId::PRIMARY;
    switch (static_cast<MapView>(v)) {
        case MapView::MAPVIEW_2D:
            if (primary) changeMapRepresentation(MapInfos::MapPitch::_2D);
            m_splitMapActive = false;
            break;
        case MapView::MAPVIEW_2D_SPLIT:
            changeMapRepresentation(MapInfos::MapPitch::_2D);
            m_splitMapActive = true;
            break;
        case MapView::MAPVIEW_3D:
        case MapView::MAPVIEW_3D_SPLIT:
            if (primary) {
                changeMapRepresentation(MapInfos::MapPitch::_3D);
                publishMapSettings();
            }
            m_splitMapActive = static_cast<MapView>(v) == MapView::MAPVIEW_3D_SPLIT;
            break;
        default:
            break;
    }
    // m_splitMapActive has been set by the switch and now chooses between the full window and its
    // right half. A stored value outside 0 to 3 leaves the window alone.
    if (v >= 0 && v <= 3) setMapMode(m_splitMapActive);
    if (primary) {
        m_logContext.debug("applyChangeMapViewSettings-send broadCast changeMapViewSettings to HMI, mapView = %d", v);
        Map::ChangeMapViewSettingsStatus status;
        status.changeMapViewSettings.mapView = static_cast<MapView>(v);
        m_attributes.get<Map::ChangeMapViewSettingsAttribute>().setValue(status);
    }
    // View FOUR does not follow the stored map view: whatever the switch made of it, the view ends
    // up flat and not split.
    if (mapViewId() == MapInfos::MapViewId::FOUR) {
        changeMapRepresentation(MapInfos::MapPitch::_2D);
        m_splitMapActive = false;
        setMapMode(false);
    }
}

void BLMapCommandBroker::applyMapViewSettings() {
    m_logContext.debug("applyMapViewSettings-send broadCast updateMapViewSettings to HMI, mapViewSettings = %d",
                       m_localMapSettings->mapHMISplitMode);
    Map::MapViewSettingsStatus status;
    status.mMapViewSettings.mapHMISplitMode =
        static_cast<navigation::MapSettings::MapHMISplitMode>(m_localMapSettings->mapHMISplitMode);
    m_attributes.get<Map::MapViewSettingsAttribute>().setValue(status);
}

// Only publishes the stored values, and only from the main view, so that clients hear of the
// shared settings once and not from every view. No request goes to the engine.
void BLMapCommandBroker::applyMapDetailTriggerSettings() {
    if (mapViewId() != MapInfos::MapViewId::PRIMARY) {
        m_logContext.debug("the mapViewId is not PRIMARY, current mapViewId = %d",
                           static_cast<int>(mapViewId()));
        return;
    }
    const LocalMapSettings::MapDetailTriggerSettings& t = m_localMapSettings->mapDetailTriggerSettings;
    Map::MapDetailTriggerSettingsStatus status;
    auto& r = status.mapDetailTriggerSettings;
    r.addressBookIcons = t.addressBookIcons;
    r.tmcTrafficIcons = t.tmcTrafficIcons;
    r.destinationWaypointIcons = t.destinationWaypointIcons;
    r.showPopUpForPOIs = t.showPopUpForPOIs;
    r.latLongInfo = t.latLongInfo;
    r.streets = t.streets;
    m_logContext.debug(
        "Send MapDetailTriggerSettingschange to HMI:  MapViewId : %d, AddressBookIcons : %d"
        ", TmcTrafficIcons : %d, DestinationWaypointIcons : %d, ShowPopUpForPOIs : %d"
        ", LatLongInfo : %d, Streets : %d",
        static_cast<int>(mapViewId()), t.addressBookIcons ? 1 : 0, t.tmcTrafficIcons ? 1 : 0,
        t.destinationWaypointIcons ? 1 : 0, t.showPopUpForPOIs ? 1 : 0, t.latLongInfo ? 1 : 0,
        t.streets ? 1 : 0);
    m_attributes.get<Map::MapDetailTriggerSettingsAttribute>().setValue(status);
}

// Tells clients about the filters; the engine receives them as entries 24 to 35 from
// applyMapSettings. Unlike the detail settings, these are published by every view that has an
// instance.
void BLMapCommandBroker::applyMapTextFilterSettings() {
    if (!instanceValid()) {
        m_logContext.debug("error could not applyMapTextFilterSettings, no valid m_mapViewInstanceHandle");
        return;
    }
    const LocalMapSettings::MapTextFilterSettings& f = m_localMapSettings->mapTextFilterSettings;
    Map::MapTextFilterSettingsStatus status;
    auto& r = status.mapTextFilterSettings;
    r.roadNameFilter = f.roadNameFilter;
    r.facilityNameFilter = f.facilityNameFilter;
    r.placeNameFilter = f.placeNameFilter;
    r.intersectionNameFilter = f.intersectionNameFilter;
    m_logContext.debug(
        "applyMapTextFilterSettings, Send MapDetailTriggerSettingschange to HMI:  MapViewId : %d"
        ", RoadNameFilter : %d, FacilityNameFilter : %d, PlaceNameFilter : %d"
        ", IntersectionNameFilter : %d",
        static_cast<int>(mapViewId()), f.roadNameFilter ? 1 : 0, f.facilityNameFilter ? 1 : 0,
        f.placeNameFilter ? 1 : 0, f.intersectionNameFilter ? 1 : 0);
    m_attributes.get<Map::MapTextFilterSettingsAttribute>().setValue(status);
}

void BLMapCommandBroker::RequestMapLightMode(Call<Map::RequestMapLightModeRecord> call) {
    m_logContext.debug("Call<Map::RequestMapLightMode> processed");
    Map::MapLightModeChangedStatus status;
    // Publishes the light applied last, 0 for day and 1 for night, which stays unchanged while no
    // style could be found for a new light.
    status.mapLightMode = static_cast<MapInfos::ActiveStyle>(m_mapLightMode);
    m_attributes.get<Map::MapLightModeChangedAttribute>().setValue(status);
    // The same call goes to every view; only the first answer reaches the caller.
    if (!call.isEmpty() && call->m_Status == 0) ::qz::comm::succeedCallNoResult(call);
}

// -- Screen modes, window and visibility -----------------------------------------------------

void BLMapCommandBroker::placeWindow(const Window& w, bool rightHalf) {
    if (!instanceValid()) return;
    pellium::mapviewer::ViewPosition position;
    pellium::mapviewer::ViewSize size;
    // For the right half, the window starts at its middle and is half as wide: x 100 and width 800
    // become x 500 and width 400. Fractions are cut off, so an odd width of 801 also gives 400.
    position.x = static_cast<std::uint16_t>(rightHalf ? w.x + w.width * 0.5 : w.x);
    position.y = static_cast<std::uint16_t>(w.y);
    size.width = static_cast<std::uint16_t>(rightHalf ? w.width * 0.5 : w.width);
    size.height = static_cast<std::uint16_t>(w.height);
    m_mapViewerControl->setGeometry(m_mapSessionHandle, m_mapViewInstanceHandle, position, size, 0,
                                    nullptr);
}

void BLMapCommandBroker::sendVisibility(std::uint16_t mode, const char* lead) {
    if (!instanceValid()) return;
    m_mapViewerControl->setMapViewVisibilityMode(m_mapSessionHandle, m_mapViewInstanceHandle, mode,
                                                 nullptr);
    // Logged only after the request was sent; without an instance there is neither a request nor a
    // log line.
    logVisibility(lead, mode);
}

void BLMapCommandBroker::logVisibility(const char* lead, std::uint16_t mode) const {
    m_logContext.debug("%s%d, m_mapSessionHandle = %u, m_mapViewInstanceHandle = %u, visibilityMode = %s",
                       lead, static_cast<int>(mapViewId()), m_mapSessionHandle,
                       m_mapViewInstanceHandle, visibilityModeToString(mode));
}

// Places the view for one or two maps on the screen. The main view fills its window for SINGLE and
// takes the right half for DOUBLE. Any other view uses the split window for DOUBLE and is hidden
// for SINGLE.
void BLMapCommandBroker::setMapScreenMode(MapInfos::MapScreenMode mode) {
    const bool primary = mapViewId() == MapInfos::MapViewId::PRIMARY;
    std::uint16_t visibility = 0;
    switch (mode) {
        case MapInfos::MapScreenMode::SINGLE:
        case MapInfos::MapScreenMode::DOUBLE: {
            const bool twin = mode == MapInfos::MapScreenMode::DOUBLE;
            m_logContext.debug(twin ? "setMapScreenMode in BLMapCommandBroker - MapInfos::MapScreenMode::DOUBLE"
                                    : "setMapScreenMode in BLMapCommandBroker - MapInfos::MapScreenMode::SINGLE");
            if (primary) {
                placeWindow(m_mapWindow, twin);
                // State 0 means that neither showMap nor hideMap has set the visibility yet. Only
                // then is the first-frame mode requested; later the window is moved and its
                // visibility left as it is.
                if (m_mapViewerState != 0) {
                    m_logContext.debug("do not call SetMapViewVisibilityMode since m_mapViewerState = %d",
                                       m_mapViewerState);
                    return;
                }
                visibility = VISIBILITY_FIRST_FRAME;
            } else if (twin) {
                placeWindow(m_splitWindow, false);
                // Another view may have been hidden by SINGLE, so it has to be made visible again
                // here even when its state is no longer 0.
                visibility = m_mapViewerState != 0 ? VISIBILITY_VISIBLE : VISIBILITY_FIRST_FRAME;
            } else {
                visibility = VISIBILITY_INVISIBLE;
            }
            break;
        }
        default:
            return;
    }
    sendVisibility(visibility,
                   "setMapScreenMode in BLMapCommandBroker - [SetMapViewVisibilityMode to PL], mapViewId = ");
}

void BLMapCommandBroker::setMapMode(bool split) {
    const MapInfos::MapViewId id = mapViewId();
    std::uint16_t visibility = 0;
    // Moves the window in every case, but returns false once the state is no longer 0. The callers
    // then leave without sending a visibility, so a map already shown or hidden stays so.
    auto placed = [this, &visibility](const Window& window, bool half) {
        placeWindow(window, half);
        if (m_mapViewerState != 0) {
            m_logContext.debug("do not call SetMapViewVisibilityMode since m_mapViewerState = %d",
                               m_mapViewerState);
            return false;
        }
        visibility = VISIBILITY_FIRST_FRAME;
        return true;
    };
    // FOUR has a window of its own and ignores the split flag.
    if (id == MapInfos::MapViewId::FOUR) {
        if (!placed(m_clusterWindow, false)) return;
    } else if (!split) {
        m_logContext.debug("setMapMode - MapInfos::MapSplitMode::FULLMAP");
        if (id == MapInfos::MapViewId::PRIMARY || id == MapInfos::MapViewId::THREE) {
            if (!placed(m_mapWindow, false)) return;
        } else {
            // Views other than PRIMARY and THREE have no place beside a full map. They skip the
            // placement helper, so they are hidden whatever their state is.
            visibility = VISIBILITY_INVISIBLE;
        }
    } else {
        m_logContext.debug("setMapMode - MapInfos::MapSplitMode::SPLITMAP");
        // In split mode only the main view moves, to its right half; the others keep their window
        // and visibility.
        if (id != MapInfos::MapViewId::PRIMARY) return;
        if (!placed(m_mapWindow, true)) return;
    }
    sendVisibility(visibility, "setMapMode - [SetMapViewVisibilityMode to PL], mapViewId = ");
}

void BLMapCommandBroker::SetMapScreenMode(Call<Map::SetMapScreenModeRecord> call) {
    const MapInfos::MapScreenMode mode = call->m_Argument.MapScreenMode;
    if (instanceValid()) {
        // Works like SetMapDimensionMode: a new mode is recorded and published by each view but
        // applied only by the main view, while a repeated mode is applied again by the view that
        // gets it.
        if (mode == m_mapScreenMode) {
            setMapScreenMode(mode);
        } else {
            m_mapScreenMode = mode;
            if (mapViewId() == MapInfos::MapViewId::PRIMARY) setMapScreenMode(mode);
            m_logContext.debug("MapScreenModeChange broadcast");
            Map::MapScreenModeChangeStatus status;
            status.MapScreenMode = mode;
            m_attributes.get<Map::MapScreenModeChangeAttribute>().setValue(status);
        }
    }
    ::qz::comm::succeedCallNoResult(call);
}

void BLMapCommandBroker::SetWindowSize(Call<Map::SetWindowSizeRecord> call) {
    m_logContext.debug("Call<Map::SetWindowSize> processed");
    const std::uint16_t width = call->m_Argument.WindowWidth;
    const std::uint16_t height = call->m_Argument.WindowHeight;
    // A size equal to the recorded one succeeds at once, without asking for a window manager.
    if (width != m_windowWidth || height != m_windowHeight) {
        m_logContext.debug(" [resize window size to PL], width = %u, height = %u)", width, height);
        main::IInterfaceFactory::Handle<::qz::sdk::WindowManager> windows =
            m_interfaceFactory != nullptr ? m_interfaceFactory->getWindowManager()
                                          : main::IInterfaceFactory::Handle<::qz::sdk::WindowManager>();
        if (!windows) {
            m_logContext.warn("SetWindowSize: no window manager");
            ::qz::comm::failCall(call);
            return;
        }
        // Any result other than 0 counts as a refusal. The size is recorded only after this check,
        // so the same request is tried again after a failure instead of being taken as done.
        if (windows->setWindowSize("main", width, height, 0, 160) != 0) {
            m_logContext.warn("SetWindowSize: the window manager refused %ux%u", width, height);
            ::qz::comm::failCall(call);
            return;
        }
        m_windowWidth = width;
        m_windowHeight = height;
    }
    ::qz::comm::succeedCallNoResult(call);
}

// Sends the position and size on every call and asks for visibility only if the map is not shown
// yet. The configuration is compared for the log only; storing it is the task of setViewMode.
void BLMapCommandBroker::showMap(const ViewModeConfiguration& config) {
    const MapInfos::ViewDimensions& d = config.viewDimensions;
    if (d != m_viewModeConfig.viewDimensions)
        m_logContext.debug("showMap(): viewModeConfig != m_viewModeConfig");
    if (instanceValid()) {
        pellium::mapviewer::ViewPosition position;
        position.x = d.left;
        position.y = d.top;
        pellium::mapviewer::ViewSize size;
        size.width = d.width;
        size.height = d.height;
        m_mapViewerControl->setGeometry(m_mapSessionHandle, m_mapViewInstanceHandle, position, size,
                                        0, nullptr);
        m_logContext.debug(
            "showMap - [SetGeometry to PL], mapViewId = %d , displayPos(%u, %u) , mapViewSize: width = "
            "%u, height = %u)",
            static_cast<int>(mapViewId()), d.left, d.top, d.width, d.height);
    }
    // State 2 means shown. While display is not allowed or there is no instance the state stays as
    // it was, so a later showMap makes up for it.
    if (m_mapViewerState != 2 && m_mapDisplayAllowed && instanceValid()) {
        m_mapViewerState = 2;
        sendVisibility(VISIBILITY_VISIBLE,
                       "displayMapScreen - [SetMapViewVisibilityMode to PL], mapViewId = ");
    }
    // Requested at every showMap, even if the map was visible already, so that favourites and
    // avoid areas are on the map afterwards.
    requestFavoriteIcons();
    m_avoidAreas->showStoredAreas();
}

void BLMapCommandBroker::hideMap() {
    // View FOUR stays visible: the request is only logged and its state does not change.
    if (mapViewId() == MapInfos::MapViewId::FOUR) {
        logVisibility("!!!! do not hideMap - [SetMapViewVisibilityMode to PL], mapViewId = ",
                      VISIBILITY_INVISIBLE);
        return;
    }
    // State 3 means hidden, and a second request has nothing to do. Without an instance the state
    // is not set either, so the map can still be hidden once there is one. showMap sees the 3 and
    // makes the map visible again.
    if (m_mapViewerState == 3 || !instanceValid()) return;
    m_mapViewerState = 3;
    sendVisibility(VISIBILITY_INVISIBLE, "hideMap - [SetMapViewVisibilityMode to PL], mapViewId = ");
}

void BLMapCommandBroker::onMapWindowResizeError() {
    m_logContext.debug("MapWindowResize Error Received");
}

void BLMapCommandBroker::onMapWindowResize(
    const std::string& windowId, const pellium::mapviewer::WindowRectangle& rectangle) {
    // The event names a window and no map view, so only the main view passes it on; otherwise each
    // broker would publish the same change.
    if (!m_mapAttributesSignedIn || mapViewId() != MapInfos::MapViewId::PRIMARY) return;
    m_logContext.debug(
        "onMapWindowResize : windowID = %s; windowRectangle.WindowPos.X = %u; windowRectangle.WindowPos.Y = "
        "%u; windowRectangle.WindowSize.XHorizontalSize = %u; windowRectangle.WindowSize.VerticalSize = %u",
        windowId.c_str(), rectangle.WindowPos.x, rectangle.WindowPos.y, rectangle.WindowSize.width,
        rectangle.WindowSize.height);
    // The id that SetWindowSize uses for its own request. Changes of other windows are logged but
    // not published.
    if (windowId != "main") return;
    m_logContext.debug("Notify HMI MapWindowResize mapViewId = %d", static_cast<int>(mapViewId()));
    Map::MapWindowResizeStatus status;
    status.mapViewId = mapViewId();
    status.windowRectangle.windowPos.xPos = rectangle.WindowPos.x;
    status.windowRectangle.windowPos.yPos = rectangle.WindowPos.y;
    status.windowRectangle.windowSize.horizontalSize = rectangle.WindowSize.width;
    status.windowRectangle.windowSize.verticalSize = rectangle.WindowSize.height;
    m_attributes.get<Map::MapWindowResizeAttribute>().setValue(status);
}

}  // namespace map
}  // namespace mgr
}  // namespace bl
