// Street-level and satellite pictures of the main view: the street view runs in an engine
// instance of its own over the map window, the satellite images are a map setting of the view.
// Both report their state to the HMI as an online image status.

#include "map/BLMapCommandBroker.h"

#include "common/LogPrivacy.h"

#include <cmath>

namespace bl {
namespace mgr {
namespace map {

namespace streetview = ::qz::sdk::com::quellor::pellium::streetview;

namespace {

// Key of the satellite images in the setting list: ShowSatelliteImagesInMap sends 1 under it,
// cancelSatelliteView stores 0.
constexpr std::uint16_t kSatelliteSetting = 6;
// What else the satellite images hide while they are shown.
constexpr std::uint16_t kSatelliteHiddenSettings[] = {4,    22,   23, 19, 1,  4097,
                                                      14,   4104, 4103, 12, 15, 20};
constexpr double kStreetViewFieldOfView = 90.0;

}  // namespace

// Shared by the street view and the satellite images. Only 4 and 10 have a meaning of their own
// here; every other state, 5 for instance, is reported as NO_DATA, so an unknown state cannot pass
// for a finished picture.
MapInfos::OnlineImageStatus BLMapCommandBroker::onlineImageStatus(std::int32_t operationState) {
    if (operationState == 4) return MapInfos::OnlineImageStatus::COMPLETE;
    if (operationState == 10) return MapInfos::OnlineImageStatus::CONNECTION_ERROR;
    return MapInfos::OnlineImageStatus::NO_DATA;
}

// Turns an arrow on the screen into an absolute direction: heading 300 with RIGHT gives 300 + 90 =
// 390, and less 360 that is 30. One subtraction is enough as long as the heading is below 360,
// since the sum then stays below 630.
double BLMapCommandBroker::streetViewDirection(double heading, MapInfos::ArrowDirection arrow) {
    // An arrow outside the four cases keeps this 0 and so acts like UP.
    double turn = 0;
    switch (arrow) {
        case MapInfos::ArrowDirection::UP: turn = 0; break;
        case MapInfos::ArrowDirection::RIGHT: turn = 90; break;
        case MapInfos::ArrowDirection::DOWN: turn = 180; break;
        case MapInfos::ArrowDirection::LEFT: turn = 270; break;
    }
    double direction = heading + turn;
    // The comparison includes 360 itself: heading 90 with LEFT gives 90 + 270 = 360, which becomes
    // 0.
    if (direction >= 360) direction -= 360;
    return direction;
}

// A second call while connected returns at once, so the listener is not added twice. If the
// factory yields no street view the pointer stays null, which is why the methods below test it
// before each use.
void BLMapCommandBroker::connectStreetView() {
    if (m_interfaceFactory == nullptr || m_streetView != nullptr) return;
    m_streetView = m_interfaceFactory->getStreetView();
    if (m_streetView != nullptr)
        m_streetView->addListener(listenerFor(m_streetView));
}

// The listener has to go while m_streetView is still set, because both the call and listenerFor
// need the pointer.
void BLMapCommandBroker::disconnectStreetView() {
    if (m_streetView != nullptr)
        m_streetView->removeListener(listenerFor(m_streetView));
    m_streetView = nullptr;
    // The engine's instances end with its life; a new view life creates its own.
    m_streetViewInstanceHandle = 0;
    // Both cancels end here too; left armed, they would strike the first instance or image state
    // after the next connect.
    m_streetViewCancelled = false;
    m_satelliteViewCancelled = false;
}

// Reached in two ways: from PrepareStreetView when an instance already exists, and from
// onCreateInstance when a new one arrives. Both count on m_streetViewPosition being filled
// beforehand. Without an engine or an instance it returns silently.
void BLMapCommandBroker::initializeStreetView() {
    if (m_streetView == nullptr || m_streetViewInstanceHandle == 0) return;
    // The engine tells the parameters apart by their number, not by their place in the call: 1
    // goes with the position, 10 with the field of view.
    streetview::Parameter position;
    position.number = 1;
    position.value = m_streetViewPosition;
    streetview::Parameter fieldOfView;
    fieldOfView.number = 10;
    fieldOfView.value = kStreetViewFieldOfView;
    m_streetView->initialize(m_streetViewInstanceHandle, position, fieldOfView, nullptr);
}

// The call is answered with success as soon as the request is on its way, before there is a
// picture. Progress reaches the HMI later, through the attribute that onStatus sets. The desired
// width and height are only logged; a new instance takes the size of the map window.
void BLMapCommandBroker::PrepareStreetView(Call<Map::PrepareStreetViewRecord> call) {
    const Map::PrepareStreetViewArg& arg = call->m_Argument;
    // The place and its address are the driver's: their kind and size only.
    m_logContext.debug(
        "PrepareStreetView - desiredWidthInPixels%u; desiredHeightInPixels%u; geoCoordinate(%s); "
        "address%s; addressValid%d",
        arg.desiredWidthInPixels, arg.desiredHeightInPixels,
        common::positionKind(arg.geoCoordinate.latitude, arg.geoCoordinate.longitude),
        common::sizeOf(arg.address).c_str(), arg.addressValid ? 1 : 0);
    if (!instanceValid()) {
        m_logContext.debug(
            "error could not process Call<PrepareStreetView>, no valid m_mapViewInstanceHandle");
        ::qz::comm::failCall(call);
        return;
    }
    // Stored before the branch below, since initializeStreetView reads it either right away or
    // only once onCreateInstance has run.
    m_streetViewPosition.latitude = arg.geoCoordinate.latitude;
    m_streetViewPosition.longitude = arg.geoCoordinate.longitude;
    // A new request lifts an earlier cancel. Otherwise onCreateInstance would release the new
    // instance, or the next onStatus would end the existing one.
    m_streetViewCancelled = false;
    // An existing instance is kept and only initialized again at the new position.
    if (m_streetViewInstanceHandle != 0) {
        initializeStreetView();
    } else {
        // The size is narrowed to 16 bits, so a window side above 65535 would not survive the
        // cast.
        const std::uint16_t width = static_cast<std::uint16_t>(m_mapWindow.width);
        const std::uint16_t height = static_cast<std::uint16_t>(m_mapWindow.height);
        m_logContext.debug("PrepareStreetView - [CreateInstance to PL], displayPos(0,0), viewSize(%u,%u)",
                           width, height);
        // The broker is the ticket: every street view listener hears the answer.
        if (m_streetView != nullptr) m_streetView->createInstance({0, 0}, {width, height}, this);
    }
    ::qz::comm::succeedCallNoResult(call);
}

// Second half of PrepareStreetView. The ticket is the broker's own address, so answers to requests
// of other listeners are dropped by the comparison.
void BLMapCommandBroker::onCreateInstance(Ticket ticket, streetview::InstanceHandle instance) {
    if (ticket != this) return;
    m_logContext.debug("onCreateInstance ");
    // A cancel before the instance arrived: it is not used.
    if (m_streetViewCancelled) {
        // The handle goes straight back without being stored. The member stays 0, so the next
        // PrepareStreetView asks for a fresh instance.
        if (m_streetView != nullptr) m_streetView->releaseInstance(instance, nullptr);
        return;
    }
    // Must come before the call below, which does nothing while the handle is 0.
    m_streetViewInstanceHandle = instance;
    initializeStreetView();
}

// The three answers to initialize are only logged; the image status for the HMI is taken from
// onStatus.
void BLMapCommandBroker::onInitialize(Ticket) { m_logContext.debug("onInitialize "); }

void BLMapCommandBroker::onInitializeError(Ticket) {
    m_logContext.debug("Initialize Error Received");
}

void BLMapCommandBroker::onInitializeNotProcessed(Ticket) {
    m_logContext.debug("Initialize NotProcessed");
}

// Passes through three gates: the status must be signed in, it must belong to this view's
// instance, and no cancel may be pending. Only then is the operation state translated and
// published.
void BLMapCommandBroker::onStatus(streetview::InstanceHandle instance, std::uint8_t visibility,
                                  std::int32_t operationState, double headingAngle,
                                  double zoomLevel,
                                  const ::qz::sdk::com::quellor::pellium::mapviewer::GeoPosition& position,
                                  const std::vector<double>& angles) {
    if (!m_streetViewStatusSignedIn) return;
    // The angles serve the log line only; nothing is kept of them.
    std::string angleText;
    for (double angle : angles) angleText += " " + std::to_string(angle);
    m_logContext.debug(
        "onStatus : instanceHandle = %u; visibility = %u; operationState = %d; headingAngle = %f; "
        "zoomLevel = %f; geoPos = (%s); angles.size = %zu%s",
        instance, visibility, operationState, headingAngle, zoomLevel,
        common::positionKind(position.latitude, position.longitude), angles.size(),
        angleText.c_str());
    // Only the instance of this view counts (another view's or a released one says nothing here).
    if (instance == 0 || instance != m_streetViewInstanceHandle) return;
    // StreetViewMove adds the arrow's turn to this value, so a move always starts from the last
    // heading reported here.
    m_streetViewHeading = headingAngle;
    // A cancel asked for while the instance exists is carried out here. cancelStreetView sets the
    // handle to 0, so later reports of the released instance end at the check above.
    if (m_streetViewCancelled) {
        cancelStreetView();
        return;
    }
    const MapInfos::OnlineImageStatus status = onlineImageStatus(operationState);
    m_logContext.debug("onStatus : broadCast PrepareStreetViewInfo = %d", static_cast<int>(status));
    m_streetViewImageStatus = status;
    Map::PrepareStreetViewStatusInfoStatus value;
    value.prepareStreetViewStatusInfo.onlineImageStatus = status;
    m_attributes.get<Map::PrepareStreetViewStatusInfoAttribute>().setValue(value);
}

void BLMapCommandBroker::onStatusError() { m_logContext.debug("onStatus Error Received"); }

// Hides the instance, then releases it, as both calls need the handle that is cleared at the end.
// With no instance yet it does nothing; onCreateInstance handles that case through the cancel
// flag.
void BLMapCommandBroker::cancelStreetView() {
    m_logContext.debug("cancelStreetView, instanceHandle = %u", m_streetViewInstanceHandle);
    if (m_streetView == nullptr || m_streetViewInstanceHandle == 0) return;
    m_streetView->setVisibility(m_streetViewInstanceHandle, 0, nullptr);
    m_streetView->releaseInstance(m_streetViewInstanceHandle, nullptr);
    // A released handle is no longer the engine's: the next PrepareStreetView creates one.
    // The cancel stays armed till then, for an instance still on its way.
    m_streetViewInstanceHandle = 0;
}

// Only arms the cancel. An existing instance is released at its next onStatus, one still being
// created in onCreateInstance.
void BLMapCommandBroker::CancelPrepareStreetView(Call<Map::CancelPrepareStreetViewRecord> call) {
    m_logContext.debug("CancelPrepareStreetView");
    if (!instanceValid()) {
        m_logContext.debug(
            "error could not process Call<CancelPrepareStreetView>, no valid m_mapViewInstanceHandle");
        ::qz::comm::failCall(call);
        return;
    }
    // This branch only logs; the release itself is made in cancelStreetView.
    if (m_streetViewInstanceHandle != 0) {
        m_logContext.debug("CancelPrepareStreetView - [ReleaseInstance to PL]instanceHandle = %u",
                           m_streetViewInstanceHandle);
    }
    // Also before the instance arrived: it is then dropped on arrival.
    m_streetViewCancelled = true;
    ::qz::comm::succeedCallNoResult(call);
}

// Without a street view instance the move is dropped, yet the call still succeeds.
void BLMapCommandBroker::StreetViewMove(Call<Map::StreetViewMoveRecord> call) {
    m_logContext.debug("Call<Map::StreetViewMove> processed");
    const double direction = streetViewDirection(m_streetViewHeading, call->m_Argument.ArrowDirection);
    if (m_streetView != nullptr && m_streetViewInstanceHandle != 0)
        m_streetView->moveToDirection(m_streetViewInstanceHandle, direction, nullptr);
    ::qz::comm::succeedCallNoResult(call);
}

void BLMapCommandBroker::StreetViewTranslate(Call<Map::StreetViewTranslateRecord> call) {
    m_logContext.debug("Call<Map::StreetViewTranslate> processed");
    // The gesture counts only in street view mode and with an instance; in any other case it is
    // ignored and the call succeeds all the same.
    if (cameraMode() == MapInfos::MapCameraMode::STREET_VIEW && m_streetView != nullptr &&
        m_streetViewInstanceHandle != 0) {
        m_streetView->rotateView(m_streetViewInstanceHandle, call->m_Argument.Rotation, 1.0, nullptr);
    }
    ::qz::comm::succeedCallNoResult(call);
}

// Unlike StreetViewMove and StreetViewTranslate, this call is refused when there is no instance.
// Of the arguments only the angle reaches the engine; view id, axis and rotation type are just
// logged.
void BLMapCommandBroker::RotateCamera(Call<Map::RotateCameraRecord> call) {
    const Map::RotateCameraArg& arg = call->m_Argument;
    if (!instanceValid() || m_streetView == nullptr || m_streetViewInstanceHandle == 0) {
        m_logContext.error("error could not process Call<RotateCamera>, no valid view or street view instance");
        refuse(call);
        return;
    }
    m_logContext.debug(
        "process Call<RotateCamera> - mapViewId = %d; angle = %u; coordinateAxis = %d; rotationType = %d",
        static_cast<int>(arg.mapViewId), arg.angle, static_cast<int>(arg.coordinateAxis),
        static_cast<int>(arg.rotationType));
    // The third argument is 0.0 here but 1.0 in StreetViewTranslate, so the two rotations must not
    // be merged without keeping that difference.
    m_streetView->rotateView(m_streetViewInstanceHandle, static_cast<double>(arg.angle), 0.0, nullptr);
    ::qz::comm::succeedCallNoResult(call);
}

// The camera mode must already be STREET_VIEW. A call made earlier succeeds without showing
// anything and is not remembered, so it has to be repeated after the mode change.
void BLMapCommandBroker::ShowStreetViewImagesInMap(Call<Map::ShowStreetViewImagesInMapRecord> call) {
    m_logContext.debug("ShowStreetViewImagesInMap");
    if (cameraMode() == MapInfos::MapCameraMode::STREET_VIEW) {
        m_logContext.debug("ShowStreetViewImagesInMap - [setVisibility to PL]instanceHandle = %u",
                           m_streetViewInstanceHandle);
        if (m_streetView != nullptr && m_streetViewInstanceHandle != 0)
            m_streetView->setVisibility(m_streetViewInstanceHandle, 1, nullptr);
    } else {
        m_logContext.debug("ShowStreetViewImagesInMap - not in street view mode");
    }
    ::qz::comm::succeedCallNoResult(call);
}

// Sends nothing to the engine: it only lifts a pending cancel, and the arguments are logged.
void BLMapCommandBroker::PrepareSatelliteView(Call<Map::PrepareSatelliteViewRecord> call) {
    const Map::PrepareSatelliteViewArg& arg = call->m_Argument;
    m_logContext.debug(
        "PrepareSatelliteView - desiredWidthInPixels%u; desiredHeightInPixels%u; geoCoordinate(%s); "
        "mapScales.size%zu",
        arg.desiredWidthInPixels, arg.desiredHeightInPixels,
        common::positionKind(arg.geoCoordinate.latitude, arg.geoCoordinate.longitude), arg.mapScales.size());
    if (!instanceValid()) {
        m_logContext.warn("PrepareSatelliteView - could not process Call<PrepareSatelliteView>, no "
                          "valid m_mapViewInstanceHandle");
        ::qz::comm::failCall(call);
        return;
    }
    // While the cancel is set, onGoogleSatImageState switches the images off instead of reporting
    // their status.
    m_satelliteViewCancelled = false;
    ::qz::comm::succeedCallNoResult(call);
}

// Arms the cancel only; the setting changes when the next image state of this view arrives. The
// flag is not cleared by that, so further states repeat the cancel until PrepareSatelliteView or
// disconnectStreetView resets it.
void BLMapCommandBroker::CancelPrepareSatelliteView(Call<Map::CancelPrepareSatelliteViewRecord> call) {
    m_logContext.debug("CancelPrepareSatelliteView");
    if (!instanceValid()) {
        m_logContext.warn("PrepareSatelliteView - could not process Call<CancelPrepareSatelliteView>, "
                          "no valid m_mapViewInstanceHandle");
        ::qz::comm::failCall(call);
        return;
    }
    m_satelliteViewCancelled = true;
    ::qz::comm::succeedCallNoResult(call);
}

// Satellite counterpart of onStatus, with the same order of checks: signed in, own view,
// cancelled, then published.
void BLMapCommandBroker::onGoogleSatImageState(SessionHandle session, InstanceHandle instance,
                                               std::int32_t operationState) {
    if (!m_mapAttributesSignedIn) return;
    m_logContext.debug("onGoogleSatImageState : sessionHandle = %u; mapViewInstanceHandle = %u; "
                       "operationState = %d",
                       session, instance, operationState);
    // Every listener of the engine hears every view's images: only this view's count.
    if (session != m_mapSessionHandle || instance != m_mapViewInstanceHandle) return;
    // Returns before the status is set, so a cancelled preparation reports no image status.
    if (m_satelliteViewCancelled) {
        cancelSatelliteView();
        return;
    }
    const MapInfos::OnlineImageStatus status = onlineImageStatus(operationState);
    m_logContext.debug("onGoogleSatImageState : broadCast PrepareSatelliteViewInfo = %d",
                       static_cast<int>(status));
    m_satelliteImageStatus = status;
    Map::PrepareSatelliteViewInfoStatus value;
    value.prepareSatelliteViewInfo.onlineImageStatus = status;
    m_attributes.get<Map::PrepareSatelliteViewInfoAttribute>().setValue(value);
}

void BLMapCommandBroker::onGoogleSatImageStateError() {
    m_logContext.debug("GoogleSatImageState Error Received");
}

void BLMapCommandBroker::cancelSatelliteView() {
    m_logContext.debug("cancelSatelliteView");
    if (!instanceValid()) {
        m_logContext.warn("cancelSatelliteView - no valid m_mapViewInstanceHandle");
        return;
    }
    // Written into the view's own list, so the images also stay off when that list is sent again
    // later.
    m_mapSettingList[kSatelliteSetting] = 0;
    m_logContext.debug("cancelSatelliteView - [SetMapViewSettingList to PL]");
    sendSettingList();
}

// Has an effect only while the satellite mode is active. The images are switched on with a list
// built for this one call, not with m_mapSettingList.
void BLMapCommandBroker::ShowSatelliteImagesInMap(Call<Map::ShowSatelliteImagesInMapRecord> call) {
    const Map::ShowSatelliteImagesInMapArg& arg = call->m_Argument;
    m_logContext.debug("ShowSatelliteImagesInMap - mapViewId = %d, geoCoordinate (lat/lon) = %s, "
                       "mapScale = %d",
                       static_cast<int>(arg.mapViewId),
                       common::positionKind(arg.geoCoordinate.latitude, arg.geoCoordinate.longitude),
                       static_cast<int>(arg.mapScale));
    if (!instanceValid()) {
        m_logContext.warn(
            "could not process Call<ShowSatelliteImagesInMap>, no valid m_mapViewInstanceHandle");
        ::qz::comm::failCall(call);
        return;
    }
    // The wrong mode is not an error for the caller: the call succeeds and nothing is sent.
    if (!m_satelliteViewActive) {
        m_logContext.debug("ShowSatelliteImagesInMap - map not in SATELLITE_VIEW mode");
        ::qz::comm::succeedCallNoResult(call);
        return;
    }
    // The view's own list stays as it is: leaving the mode sends it again.
    ::qz::sdk::com::quellor::pellium::mapviewer::SettingList settings;
    settings[kSatelliteSetting] = 1;
    // The satellite setting itself must stay out of this table, or the loop would overwrite the 1
    // set above with 0.
    for (std::uint16_t id : kSatelliteHiddenSettings) settings[id] = 0;
    m_logContext.debug("ShowSatelliteImagesInMap - [SetMapViewSettingList to PL]");
    m_mapViewerControl->setMapViewSettingList(m_mapSessionHandle, m_mapViewInstanceHandle, settings,
                                              nullptr);
    ::qz::comm::succeedCallNoResult(call);
}

}  // namespace map
}  // namespace mgr
}  // namespace bl
