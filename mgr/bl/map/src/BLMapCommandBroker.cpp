// The life of one map view: services and listeners, the engine session and view instance,
// the first configuration of the view, its visibility reports, the session watchdog and stop.

#include "map/BLMapCommandBroker.h"
#include "map/BLMapTracking.h"

#include "common/LifecycleNumbers.h"
#include "config/Configuration.h"
#include "map/BLMapAvoidAreas.h"
#include "map/BLGuidanceViewCommandBroker.h"

#include <cmath>
#include <unistd.h>

namespace bl {
namespace mgr {
namespace map {

namespace {
namespace pellium = ::qz::sdk::com::quellor::pellium;
// Whether the primary view, not the third one, was made visible last; the brokers of all views
// share it on the main manager's agent.
bool s_primaryViewActive = true;

// The tracker keeps its ring of points whole from the start: beyond this it would take more
// memory than a drive can fill. The map settings keep no more dots than this either.
constexpr std::int64_t kMaxTrackingPoints = LocalMapSettings::kMaxTrackDots;

// A whole number of section IVI from lowest to highest; an absent key gives the default
// quietly, anything else outside (a text that is no number too) with a warning.
std::uint32_t boundedIviNumber(common::BLLogContext& log, const char* key, std::int64_t lowest,
                               std::int64_t highest, std::uint32_t fallback) {
    // Reads the number for callers such as readConfigurationFromIniFile(). The text is fetched
    // first so that an absent key, which gives no warning, can be told apart from a bad value,
    // which does.
    const ::qz::base::config::Value value =
        ::qz::base::config::Configuration::getSection("IVI").getValue(key);
    const std::string text = value.asString(0, "");
    if (text.empty()) return fallback;
    // The fallback lies one below the range, so a text that is no number fails the check that
    // follows. With lowest = 1, "abc" reads as 0, is reported and gives the default.
    const std::int64_t number = value.asInt64(0, lowest - 1);
    // Both ends are allowed. The bounds themselves must fit into 32 unsigned bits, or the cast
    // would change the number.
    if (number >= lowest && number <= highest) return static_cast<std::uint32_t>(number);
    log.warn("%s = %s is outside %lld..%lld, %u used", key, text.c_str(),
             static_cast<long long>(lowest), static_cast<long long>(highest), fallback);
    return fallback;
}
}  // namespace

// Keeps the given pointers without taking them over and publishes the linked and database states.
// Services are fetched in start(), not here. The destructor still calls localMapSettings, so that
// object has to outlive the broker.
BLMapCommandBroker::BLMapCommandBroker(const ::qz::core::ResourcesBinder& binder,
                                       const std::string& name,
                                       main::IInterfaceFactory* interfaceFactory,
                                       const ViewModeConfiguration& viewModeConfig,
                                       ILifecycleProvider* lifecycleProvider,
                                       LocalMapSettings* localMapSettings,
                                       IBLMapController* mapController,
                                       IProxyConnector::Connector* connector)
    : IBLMapCommandBroker(name),
      Callback(binder.getModel(), binder.getAgent()),
      detail::EngineListeners(binder),
      m_logContext(name.c_str()),
      m_interfaceFactory(interfaceFactory),
      m_lifecycleProvider(lifecycleProvider),
      m_localMapSettings(localMapSettings),
      m_mapController(mapController),
      m_connector(connector),
      m_viewModeConfig(viewModeConfig) {
    m_viewModeConfig.mapCameraMode = MapInfos::MapCameraMode::INVALID;
    // The view's own linked state from the start, named by its own id.
    Map::LinkedModeStatus linked;
    linked.mapViewId = mapViewId();
    // initializeMapView() reads this attribute back: if it already says linked, the linked mode is
    // not published a second time.
    linked.isInLinkedMode = m_linkedMode == MapInfos::MapCameraMode::CARSOR;
    m_attributes.get<Map::LinkedModeAttribute>().setValue(linked, false);
    m_avoidAreas.reset(new BLMapAvoidAreas(binder, *this));
    checkIsDBExist();
}

// Publishes whether the configured database path exists. An empty or absent path counts as no
// database. F_OK tests existence alone, so a file that cannot be read still counts as present.
void BLMapCommandBroker::checkIsDBExist() {
    const std::string path =
        ::qz::base::config::Configuration::getSection("IVI").getValue("database_path").asString(0, "");
    m_logContext.debug("checkIsDBExist database Patch: %s", path.c_str());
    Map::IsDatabaseExistInfoStatus status;
    status.isExist = !path.empty() && ::access(path.c_str(), F_OK) == 0;
    if (!status.isExist) {
        m_logContext.debug("Notify HMI No DB data exist");
        m_attributes.get<Map::IsDatabaseExistInfoAttribute>().setValue(status);
        // Without a database no first frame is waited for.
        m_ipcFinishReady = true;
        // From the constructor the outside connection is normally still to come;
        // onConnectOutside() then finds the ready flag set and sends the message itself.
        if (m_connectedOutside && m_navMiddleware != nullptr) m_navMiddleware->setIPCfinished();
        return;
    }
    m_logContext.debug("Notify HMI DB data exist");
    m_attributes.get<Map::IsDatabaseExistInfoAttribute>().setValue(status);
}

// setIPCfinished() needs two things that may come in either order: this connection, and readiness
// through a missing database or the primary view's first frame. Each place that sets one flag
// checks the other, so whichever comes last sends the message.
void BLMapCommandBroker::onConnectOutside() {
    m_logContext.debug("onConnectOutside");
    m_connectedOutside = true;
    if (m_ipcFinishReady && m_navMiddleware != nullptr) m_navMiddleware->setIPCfinished();
}

// Repeats the sign-offs of stop() for a broker destroyed without it. After a stop() the timers and
// service pointers are null and those steps do nothing; removeSettingsListener() is then called a
// second time.
BLMapCommandBroker::~BLMapCommandBroker() {
    destroyTracker();
    if (m_localMapSettings != nullptr) m_localMapSettings->removeSettingsListener(this);
    stopSessionTimer();
    stopTimer(m_naviStopTimer);
    stopTimer(m_longTouchTimer);
    stopTimer(m_flickTimer);
    stopTimer(m_pickingDistanceTimer);
    if (m_location != nullptr) m_location->removeListener(listenerFor(m_location));
    if (m_poiSearch != nullptr) m_poiSearch->removeListener(listenerFor(m_poiSearch));
    if (m_trafficMessages != nullptr)
        m_trafficMessages->removeListener(listenerFor(m_trafficMessages));
    if (m_dynamicParking != nullptr)
        m_dynamicParking->removeListener(listenerFor(m_dynamicParking));
    disconnectStreetView();
}

// Remembers the state and passes it on under the broker's name. Without a lifecycle provider it is
// just remembered.
void BLMapCommandBroker::report(std::int32_t state) {
    m_operationState = state;
    if (m_lifecycleProvider != nullptr) m_lifecycleProvider->setClientOperationState(name(), state);
}

// A handle of 0 means that the engine has given no view instance yet. The service is checked too,
// because stop() drops it without touching the instance handle.
bool BLMapCommandBroker::instanceValid() const {
    return m_mapViewInstanceHandle != 0 && m_mapViewerControl != nullptr;
}

// An unknown mode gives an empty text, not null, so the result can go straight into a %s of the
// log.
const char* BLMapCommandBroker::visibilityModeToString(std::uint16_t mode) {
    switch (mode) {
        case 0: return "INVALID";
        case VISIBILITY_INVISIBLE: return "INVISIBLE";
        case VISIBILITY_FIRST_FRAME: return "FIRST_FRAME";
        case VISIBILITY_BACKGROUND: return "BACKGROUND";
        case VISIBILITY_VISIBLE: return "VISIBLE";
        default: return "";
    }
}

// Fetches the services and registers the listeners, but asks the engine for no session; that waits
// for onConnectionChanged(). The null checks on the optional services keep a second start() from
// registering the same listener twice.
void BLMapCommandBroker::start() {
    m_logContext.debug("start");
    if (m_interfaceFactory != nullptr) {
        m_mapViewerControl = m_interfaceFactory->getMapViewerControl();
        m_mapSession = m_interfaceFactory->getMapViewerSession();
    }
    // Picking details are asked for when the service is there; the view does not wait for it.
    if (m_interfaceFactory != nullptr && m_location == nullptr) {
        m_location = m_interfaceFactory->getLocation();
        if (m_location != nullptr) m_location->addListener(listenerFor(m_location));
    }
    if (m_interfaceFactory != nullptr && m_trafficMessages == nullptr) {
        m_trafficMessages = m_interfaceFactory->getTrafficMessages();
        if (m_trafficMessages != nullptr)
            m_trafficMessages->addListener(listenerFor(m_trafficMessages));
    }
    if (m_interfaceFactory != nullptr && m_dynamicParking == nullptr) {
        m_dynamicParking = m_interfaceFactory->getDynamicParkingDescription();
        if (m_dynamicParking != nullptr)
            m_dynamicParking->addListener(listenerFor(m_dynamicParking));
    }
    // So are the engine categories of the standard POI categories.
    if (m_interfaceFactory != nullptr && m_poiSearch == nullptr) {
        m_poiSearch = m_interfaceFactory->getPOISearch();
        if (m_poiSearch != nullptr) m_poiSearch->addListener(listenerFor(m_poiSearch));
    }
    connectStreetView();
    m_avoidAreas->start();
    // The pointers fetched above serve as the keys here, so both services have to be fetched
    // before this step.
    if (m_connector != nullptr) {
        m_connector->addListener(m_mapViewerControl, listenerFor(m_mapViewerControl));
        m_connector->addListener(m_mapSession, listenerFor(m_mapSession));
    }
    // Every view hears the settings written; the main view adds its tracking dots to them.
    if (m_localMapSettings != nullptr) m_localMapSettings->addSettingsListener(this);
    m_sessionAttempts = 0;
    report(lcm::OPERATION_STATE_INITIAL);
}

// Undoes start() and forgets the session. STOPPING is reported first and DOWN last, after the
// timers, listeners, waiting calls and handles have been dealt with.
void BLMapCommandBroker::stop() {
    m_logContext.debug("stop");
    report(lcm::OPERATION_STATE_STOPPING);
    // A view that stops waits for no session any more.
    stopSessionTimer();
    // A stop after the head unit's StopNavi: the view is not hidden any more later on.
    stopTimer(m_naviStopTimer);
    stopTimer(m_longTouchTimer);
    stopTimer(m_flickTimer);
    stopTimer(m_pickingDistanceTimer);
    // Gesture state is cleared along with its timers; otherwise a touch or flick cut off by the
    // stop would still count as running after the next start().
    m_longTouchState = 0;
    m_flickSpeed = 0;
    m_isTranslationActive = false;
    m_isStartTranslationPending = false;
    m_isScrollToPointPending = false;
    clearRouteLists();
    // The tracker's dots belong to the ending session; its points stay in the settings.
    destroyTracker();
    if (m_localMapSettings != nullptr) m_localMapSettings->removeSettingsListener(this);
    m_avoidAreas->stop();
    disconnectStreetView();
    // The listener goes first, because listenerFor() and removeListener() need the pointer. Null
    // afterwards lets start() fetch the service and register again; the services below follow the
    // same pattern.
    if (m_location != nullptr) {
        m_location->removeListener(listenerFor(m_location));
        m_location = nullptr;
    }
    if (m_poiSearch != nullptr) {
        m_poiSearch->removeListener(listenerFor(m_poiSearch));
        m_poiSearch = nullptr;
    }
    if (m_trafficMessages != nullptr) {
        m_trafficMessages->removeListener(listenerFor(m_trafficMessages));
        m_trafficMessages = nullptr;
    }
    if (m_dynamicParking != nullptr) {
        m_dynamicParking->removeListener(listenerFor(m_dynamicParking));
        m_dynamicParking = nullptr;
    }
    m_pendingStandardCategoryAnswers = 0;
    // Without this the next connection report would count as a repeat in onConnectionChanged(),
    // and no new session would be requested.
    m_connected = false;
    // Signed out with the connection: the next one signs in again.
    m_mapAttributesSignedIn = false;
    m_streetViewStatusSignedIn = false;
    // The answers these calls wait for belong to the ending session. They are failed before the
    // list is cleared, so the callers get a reply instead of waiting on.
    for (ScaleCall& pending : m_scaleCalls) {
        ::qz::comm::failCall(pending.zoomIn);
        ::qz::comm::failCall(pending.zoomOut);
        ::qz::comm::failCall(pending.setScale);
    }
    m_scaleCalls.clear();
    m_scaleListAsked = false;
    for (auto& waiting : m_zoomsAwaitingScales) ::qz::comm::failCall(waiting);
    m_zoomsAwaitingScales.clear();
    m_mapViewerControl = nullptr;
    m_mapSession = nullptr;
    // 0 stands for no session. onCreateSession() accepts a new handle only in that state, and
    // onMapViewVisibilityChanged() drops reports while it lasts, so late reports of the old
    // session change nothing.
    m_mapSessionHandle = 0;
    // Back to 0, so the first visibility report of the next session announces OPERATION_STATE_UP
    // again.
    m_mapViewerState = 0;
    report(lcm::OPERATION_STATE_DOWN);
}

void BLMapCommandBroker::setTimerMgr(const ::qz::comm::DynamicProxy<TimerMgr>& timerMgr) {
    m_logContext.debug("setTimerMgr in BLMapCommandBroker, mapViewId = %d",
                       static_cast<int>(mapViewId()));
    // Skips assigning the proxy to itself when the caller passes this broker's own one. Timers
    // already signed in are not renewed here.
    if (&timerMgr != &m_timerMgr) m_timerMgr = timerMgr;
}

// Runs on each accepted connection report, before a session is requested, because the window sizes
// are needed in onCreateSession() and the scale, text and tracking values when the view is set up.
void BLMapCommandBroker::readConfigurationFromIniFile() {
    // The POI table first; the touch thresholds with their line, and the long touch, last.
    readPoiCategoryTable();
    readIconConfiguration();
    // Every window shares the same defaults: a section without its keys gives 800 by 480 at
    // position 0, 0, the mini and cluster windows included.
    auto window = [](const char* section, Window& w) {
        const ::qz::base::config::Section& s = ::qz::base::config::Configuration::getSection(section);
        w.x = s.getValue("x").asDouble(0, 0.0);
        w.y = s.getValue("y").asDouble(0, 0.0);
        w.width = s.getValue("width").asDouble(0, 800.0);
        w.height = s.getValue("height").asDouble(0, 480.0);
    };
    window("MapWindow", m_mapWindow);
    window("ClusterWindow", m_clusterWindow);
    window("SplitWindow", m_splitWindow);
    window("MiniWindow", m_miniWindow);
    m_initClusterScale = ::qz::base::config::Configuration::getSection("IVI")
                             .getValue("init-cluster-scale")
                             .asDouble(0, 2.0);
    m_manualBlockingLineId = ::qz::base::config::Configuration::getSection("IVI")
                                 .getValue("map_manual_blocking_line_id")
                                 .asInt(0, 0);
    // Where on the screen a route overview frames the routes.
    const char* overviewKeys[4] = {"route_overview_lux", "route_overview_luy",
                                   "route_overview_rbx", "route_overview_rby"};
    // Paired with overviewKeys by index, so both arrays must keep the same order: i = 2 reads
    // route_overview_rbx and falls back to 1747.
    const double overviewDefaults[4] = {484.0, 0.0, 1747.0, 584.0};
    for (int i = 0; i < 4; ++i)
        m_routeOverviewArea[i] = ::qz::base::config::Configuration::getSection("IVI")
                                     .getValue(overviewKeys[i])
                                     .asDouble(0, overviewDefaults[i]);
    const ::qz::base::config::Section& ivi = ::qz::base::config::Configuration::getSection("IVI");
    m_mapTextSizeSmall = ivi.getValue("map_text_size_small").asDouble(0, 0.81);
    m_mapTextSizeMedium = ivi.getValue("map_text_size_medium").asDouble(0, 1.0);
    m_mapTextSizeLarge = ivi.getValue("map_text_size_large").asDouble(0, 1.22);
    // A configured 0 lies below the range, so it is reported and 3000 is used; an absent key gives
    // 3000 without a warning.
    m_mapTrackingMaxPoints =
        boundedIviNumber(m_logContext, "map_tracking_max_points", 1, kMaxTrackingPoints, 3000);
    m_mapTrackingExternalIconType = ivi.getValue("map_tracking_external_icon_type").asUInt(0, 0);
    m_mapTrackPositions = ::qz::base::config::Configuration::getSection("IVI_REG_ENABLE")
                              .getValue("map_track_pos")
                              .asBool(0, false);
    readTouchConfiguration();
}

// Start of the chain that brings a view up: requestSession(), then onCreateSession(), then
// onCreateMapViewInstance(), then initializeMapView(). It needs both services, so reports before
// start() or after stop() are ignored, as is the loss of a connection.
void BLMapCommandBroker::onConnectionChanged(bool connected) {
    if (!connected || m_mapViewerControl == nullptr || m_mapSession == nullptr) return;
    const ::qz::base::config::Section& enabled = ::qz::base::config::Configuration::getSection("IVI_REG_ENABLE");
    // Sign-in flags and configuration are read before the check for a repeat, so a repeated report
    // still refreshes them. With the keys absent, the map attributes are on and street view is
    // off.
    m_mapAttributesSignedIn = enabled.getValue("map").asBool(0, true);
    m_streetViewStatusSignedIn = enabled.getValue("map_streetview").asBool(0, false);
    readConfigurationFromIniFile();
    // A repeated report of the same connection asks for nothing again.
    if (m_connected) return;
    m_connected = true;
    // A session is still held, so no second one is requested; the view is configured again with
    // the handles already known.
    if (m_mapSessionHandle != 0) {
        m_logContext.error("error BLMapController::start() called twice");
        initializeMapView();
        return;
    }
    // Each new connection gets the full number of attempts, whatever an earlier one used up.
    m_sessionAttempts = 0;
    requestSession();
}

// Asks for a session under the window name of this view, both for the first request and for the
// watchdog's repeats. A view without a window returns early: no attempt is counted and no timer
// started.
void BLMapCommandBroker::requestSession() {
    const char* window = nullptr;
    switch (mapViewId()) {
        case MapInfos::MapViewId::THREE: window = "MiniWindow"; break;
        case MapInfos::MapViewId::FOUR: window = "ClusterWindow"; break;
        case MapInfos::MapViewId::PRIMARY:
            m_kpi.start("CreateMapSession(MapViewId::PRIMARY)");
            window = "MapWindow";
            break;
        default: return;
    }
    ++m_sessionAttempts;
    m_logContext.debug("-> [PL:CreateSession] %s (attempt %d)", window, m_sessionAttempts);
    // The broker's own address is the ticket. It is only compared when the answer comes, which is
    // how onCreateSession() tells its own answers from those of other views.
    m_mapSession->createSession(window, reinterpret_cast<Ticket>(this));
    // On a repeat the periodic timer is still running. Starting another would overwrite the
    // pointer to the first, which could then no longer be signed out.
    if (m_sessionTimer == nullptr) startSessionTimer();
}

// Takes the session and asks for the view instance in it. After a repeated request two answers may
// come; the first sets the handle and the second is dropped, because the handle is no longer 0.
void BLMapCommandBroker::onCreateSession(Ticket ticket, SessionHandle session) {
    // Answers reach every listener of the service: the broker's own carry it as their ticket.
    if (ticket != reinterpret_cast<Ticket>(this) || m_mapSessionHandle != 0 ||
        m_mapViewerControl == nullptr) {
        return;
    }
    m_logContext.debug("created mapviewer session (SessionHandle = %u)", session);
    m_mapSessionHandle = session;
    // The watchdog guards the session request alone; the request for the instance below runs
    // without a timer.
    stopSessionTimer();
    const Window* size = nullptr;
    switch (mapViewId()) {
        case MapInfos::MapViewId::PRIMARY: size = &m_mapWindow; break;
        case MapInfos::MapViewId::THREE: size = &m_miniWindow; break;
        case MapInfos::MapViewId::FOUR: size = &m_clusterWindow; break;
        default: return;
    }
    pellium::mapviewer::ViewPosition position;
    position.x = static_cast<std::uint16_t>(m_mapWindow.x);
    position.y = static_cast<std::uint16_t>(m_mapWindow.y);
    pellium::mapviewer::ViewSize viewSize;
    // The cast drops fractions, so a configured 480.9 asks for 480. The values must lie within 0
    // to 65535, since the conversion from double is defined only there.
    viewSize.width = static_cast<std::uint16_t>(size->width);
    viewSize.height = static_cast<std::uint16_t>(size->height);
    m_mapViewerControl->createMapViewInstance(session, position, viewSize,
                                              static_cast<std::int32_t>(mapViewId()),
                                              reinterpret_cast<Ticket>(this));
}

void BLMapCommandBroker::onCreateSessionError(Ticket ticket) {
    if (ticket != reinterpret_cast<Ticket>(this)) return;
    // Only the watchdog decides: it asks again or gives the view up.
    m_logContext.error("onCreateSessionError");
}

// Handled like an error: the running watchdog repeats the request at its next expiry.
void BLMapCommandBroker::onCreateSessionNotProcessed(Ticket ticket) { onCreateSessionError(ticket); }

void BLMapCommandBroker::onCreateMapViewInstance(Ticket ticket, InstanceHandle instance) {
    // The broker's own request carries the broker as its ticket.
    if (ticket != reinterpret_cast<Ticket>(this)) return;
    m_logContext.debug("created mapviewer instance (MapViewInstanceHandle = %u)", instance);
    // The handle must be stored before initializeMapView(), which passes it along with every
    // request to the engine.
    m_mapViewInstanceHandle = instance;
    initializeMapView();
}

// Nothing asks again here, because the watchdog was stopped when the session arrived. The
// lifecycle learns of it through the DOWN state.
void BLMapCommandBroker::onCreateMapViewInstanceError(Ticket ticket) {
    if (ticket != reinterpret_cast<Ticket>(this)) return;
    m_logContext.error("the engine refused the view of session %u: view given up",
                       m_mapSessionHandle);
    report(lcm::OPERATION_STATE_DOWN);
}

// Sends the whole first configuration of the view. It runs after a new instance and also when a
// connection is reported while a session is still held, so each step has to bear being repeated.
void BLMapCommandBroker::initializeMapView() {
    if (m_mapViewerControl == nullptr) return;
    initStandardPoiCategories();
    requestPoiCategoriesByStandardId();
    // The scale has to be chosen before applyMapScale() below. The primary view takes the stored
    // one and therefore needs m_localMapSettings to be set. The configured cluster scale loses its
    // fraction: 2.7 gives 2.
    switch (mapViewId()) {
        case MapInfos::MapViewId::PRIMARY: m_scaleId = m_localMapSettings->mapScaleId; break;
        case MapInfos::MapViewId::THREE: m_scaleId = 2; break;
        case MapInfos::MapViewId::FOUR: m_scaleId = static_cast<std::uint16_t>(m_initClusterScale); break;
        default: break;
    }
    m_scaleListAsked = true;
    m_mapViewerControl->getScaleList(m_mapSessionHandle, m_mapViewInstanceHandle,
                                     reinterpret_cast<Ticket>(this));
    applyMapSettings();
    applyMapViewSettings();
    applyMapScale();
    applyMapDetailTriggerSettings();
    applyMapTextFilterSettings();
    applyMapIconSettings();
    // Set together with the engine's follow mode, so that the broker's own state and the view
    // agree before the linked mode is published further down.
    m_linkedMode = MapInfos::MapCameraMode::CARSOR;
    m_mapViewerControl->setFollowCarMode(m_mapSessionHandle, m_mapViewInstanceHandle, 1, nullptr);
    // These entries are written after the settings methods above, so these values stand even if
    // one of those touched the same entry. Further fixed entries belong before sendSettingList(),
    // which sends the list once.
    m_mapSettingList[12] = 0;
    m_mapSettingList[8] = 1;
    m_mapSettingList[20] = 0;
    m_mapSettingList[43] = 1;
    sendSettingList();
    m_mapViewerControl->hideRoute(m_mapSessionHandle, m_mapViewInstanceHandle, 1, nullptr);
    m_logContext.debug("force setting MapOnlineFeatureAvailabilityInfoStatus AVAILABLE");
    publishOnlineFeatures();
    applyChangeMapViewSettings();
    // A view linked since its start tells its subscribers nothing new; were it told again, a
    // subscriber of every view would keep whichever view came up last.
    if (!m_attributes.get<Map::LinkedModeAttribute>().value().isInLinkedMode)
        publishLinkedMode();
    else if (mapViewId() == MapInfos::MapViewId::PRIMARY && m_guidanceViewBroker != nullptr)
        m_guidanceViewBroker->setLinkedMode(1);
    createTracker();
    // The route controller's stored avoid areas can be drawn now.
    if (m_routeController != nullptr) m_routeController->onMapViewInitialized(true);
}

// The engine's reports, not the broker's requests, decide between visible and hidden in
// m_mapViewerState: 0 is no report yet, 1 first frame drawn, 2 visible, 3 hidden or in the
// background.
void BLMapCommandBroker::onMapViewVisibilityChanged(SessionHandle session, InstanceHandle instance,
                                                    std::uint16_t mode) {
    m_logContext.debug(
        "onMapViewVisibilityChanged: mapViewId = %d, sessionHandle = %u, mapViewInstanceHandle = "
        "%u, visibilityMode = %s",
        static_cast<int>(mapViewId()), session, instance, visibilityModeToString(mode));
    // The test for 0 is needed in its own right: before a session exists the members are 0 as
    // well, and a report with zero handles would otherwise match.
    if (session != m_mapSessionHandle || instance != m_mapViewInstanceHandle || session == 0) {
        m_logContext.debug(
            "onMapViewVisibilityChanged: session or instance not matching members "
            "(m_mapSessionHandle = %u, m_mapViewInstanceHandle = %u)",
            m_mapSessionHandle, m_mapViewInstanceHandle);
        return;
    }
    // Must come before the switch, which moves the state away from 0. The view thus counts as up
    // from its first matching report, not from the creation of the instance.
    if (m_mapViewerState == 0) report(lcm::OPERATION_STATE_UP);
    switch (mode) {
        case VISIBILITY_INVISIBLE:
        case VISIBILITY_BACKGROUND:
            m_mapViewerState = 3;
            break;
        case VISIBILITY_FIRST_FRAME: {
            // Only the primary view ends the start-up measurement begun in requestSession() and
            // counts as the awaited first frame. The other views draw theirs without setting the
            // ready flag.
            if (mapViewId() == MapInfos::MapViewId::PRIMARY) {
                m_kpi.stop("FIRST_FRAME of MapViewId::PRIMARY");
                m_ipcFinishReady = true;
                if (m_connectedOutside && m_navMiddleware != nullptr) m_navMiddleware->setIPCfinished();
            }
            m_logContext.debug(
                "onMapViewVisibilityChanged: trigger [SetMapViewVisibilityMode to PL], "
                "visibilityMode = VISIBLE");
            // Stays at 1 until the engine confirms VISIBLE, so setNaviStarted() does not yet take
            // the map for visible.
            m_mapViewerState = 1;
            // View THREE is sent back to invisible after its first frame, so it is ready but not
            // shown until asked for; the other views are shown at once.
            m_mapViewerControl->setMapViewVisibilityMode(
                m_mapSessionHandle, m_mapViewInstanceHandle,
                mapViewId() == MapInfos::MapViewId::THREE ? VISIBILITY_INVISIBLE
                                                          : VISIBILITY_VISIBLE,
                nullptr);
            m_logContext.debug("Notify HMI MapFirstFrameFinish mapViewId = %d",
                               static_cast<int>(mapViewId()));
            Map::MapFirstFrameFinishStatus status;
            status.mapViewId = mapViewId();
            m_attributes.get<Map::MapFirstFrameFinishAttribute>().setValue(status);
            break;
        }
        case VISIBILITY_VISIBLE:
            m_mapViewerState = 2;
            // View FOUR leaves the flag alone. Once THREE has reported VISIBLE, a later request to
            // show the map brings back THREE and not the primary view.
            if (mapViewId() == MapInfos::MapViewId::PRIMARY) s_primaryViewActive = true;
            if (mapViewId() == MapInfos::MapViewId::THREE) s_primaryViewActive = false;
            // Completes a setNaviStarted(true) that came while the view was not visible yet.
            if (m_visibleAfterNaviStartPending)
                publishVisibleAfterNaviStart("Notify HMI MapVisibleAfterNaviStart mapViewId = %d");
            break;
        default:
            break;
    }
    // Published after each matching report, whatever its mode. The map view comes from the stored
    // settings and not from the report.
    Map::ChangeMapViewSettingsStatus view;
    view.changeMapViewSettings.mapView =
        static_cast<::qz::iface::mgr::com::quellor::navigation::MapSettings::MapView>(
            m_localMapSettings->mapView);
    m_attributes.get<Map::ChangeMapViewSettingsAttribute>().setValue(view);
}

// The line is used as the format of the log call and must hold exactly one %d for the view id. The
// pending flag is cleared first, so one start of navigation is announced once.
void BLMapCommandBroker::publishVisibleAfterNaviStart(const char* line) {
    m_visibleAfterNaviStartPending = false;
    m_logContext.debug(line, static_cast<int>(mapViewId()));
    Map::MapVisibleAfterNaviStartStatus status;
    status.mapViewId = mapViewId();
    m_attributes.get<Map::MapVisibleAfterNaviStartAttribute>().setValue(status);
}

// Asks the engine to hide or show this view and skips the request if the last report already
// matches. Modes other than INVISIBLE and VISIBLE are ignored.
void BLMapCommandBroker::changeMapViewVisibility(std::uint16_t mode) {
    if (mode == VISIBILITY_INVISIBLE) {
        // The state follows the engine's report.
        if (m_mapViewerState != 3) sendVisibility(mode, "changeMapViewVisibility - [SetMapViewVisibilityMode to PL], mapViewId = ");
        return;
    }
    if (mode != VISIBILITY_VISIBLE || m_mapViewerState == 2) return;
    // Only the view that was visible last comes back.
    const MapInfos::MapViewId active =
        s_primaryViewActive ? MapInfos::MapViewId::PRIMARY : MapInfos::MapViewId::THREE;
    // The active view is PRIMARY or THREE, so view FOUR does not match and is not shown this way.
    if (mapViewId() == active) sendVisibility(mode, "changeMapViewVisibility - [SetMapViewVisibilityMode to PL], mapViewId = ");
}

// Hiding is delayed and showing is immediate. With the default of 500 ms, a stop followed by a
// start 200 ms later cancels the timer, and the map stays visible without a flicker.
void BLMapCommandBroker::setNaviStarted(bool started) {
    if (!started) {
        // A timer already running is left alone, so repeated stops do not push the hiding further
        // back.
        if (m_naviStopTimer == nullptr) startNaviStopTimer();
        return;
    }
    // Set before the view is asked to show itself, because the VISIBLE report looks at this flag
    // to decide whether to announce the start.
    m_visibleAfterNaviStartPending = true;
    m_mapDisplayAllowed = true;
    stopNaviStopTimer();
    // A view already visible gets no request and so no new VISIBLE report to wait for; in that
    // case the announcement is made directly below.
    if (m_mapViewerState != 2) {
        // MapVisibleAfterNaviStart follows with the VISIBLE report.
        changeMapViewVisibility(VISIBILITY_VISIBLE);
        return;
    }
    publishVisibleAfterNaviStart(
        "Notify HMI MapVisibleAfterNaviStart when map is visible mapViewId = %d");
}

void BLMapCommandBroker::startNaviStopTimer() {
    m_logContext.debug("startTimerOfNaviStop");
    // Milliseconds to microseconds: 500 becomes 500000. The cast comes before the multiplication,
    // since 5000000 ms would already exceed 32 bits. A configured 0 is refused by signInTimer(),
    // and then the view is not hidden.
    const std::int64_t periodUs =
        static_cast<std::int64_t>(::qz::base::config::Configuration::getSection("IVI")
                                      .getValue("navi_stop_in_ms")
                                      .asUInt(0, 500)) *
        1000;
    // The first expiry comes one period after the stop.
    m_naviStopTimer = startTimer(periodUs, periodUs);
    if (m_naviStopTimer == nullptr) m_logContext.debug("startTimer failed");
}

void BLMapCommandBroker::stopNaviStopTimer() {
    if (m_naviStopTimer == nullptr) return;
    m_logContext.debug("stopTimerOfNaviStop");
    // Also sets the member to null, which setNaviStarted(false) needs to see before it starts the
    // timer again.
    stopTimer(m_naviStopTimer);
}

// Confirms that the request was taken and changes no state; the logged value is the one from the
// last visibility report.
void BLMapCommandBroker::onSetMapViewVisibilityMode(Ticket) {
    m_logContext.debug("onSetMapViewVisibilityMode: %d", m_mapViewerState);
}

void BLMapCommandBroker::onSetMapViewVisibilityModeError(Ticket) {
    m_logContext.error("error : SetMapViewVisibilityMode failed ! ");
}

// -- Session watchdog ------------------------------------------------------------------------

bool BLMapCommandBroker::startSessionTimer() {
    m_logContext.debug("startTimerCreateSession");
    // Delay and period are equal, so an expiry comes every SESSION_TIMEOUT_MS until the timer is
    // signed out. If it cannot be started, the session request already sent still stands, but
    // nothing repeats it.
    m_sessionTimer = startTimer(SESSION_TIMEOUT_MS * 1000, SESSION_TIMEOUT_MS * 1000);
    if (m_sessionTimer == nullptr) m_logContext.debug("startTimer failed");
    return m_sessionTimer != nullptr;
}

void BLMapCommandBroker::stopSessionTimer() {
    if (m_sessionTimer == nullptr) return;
    m_logContext.debug("stopTimerOfCreateSession");
    m_sessionTimer->signOut();
    m_sessionTimer = nullptr;
}

// Both times are in microseconds. Null means that no timer runs, so callers have to check the
// result.
BLMapCommandBroker::TimerSubscription* BLMapCommandBroker::startTimer(std::int64_t delayUs,
                                                                     std::int64_t periodUs) {
    // The period shown in milliseconds.
    return signInTimer(delayUs, periodUs, periodUs / 1000);
}

// Here the delay is in microseconds but the period in seconds. The period is widened before
// multiplying, because 5000 s is 5000000000 us and exceeds 32 bits.
BLMapCommandBroker::TimerSubscription* BLMapCommandBroker::startTimerSeconds(std::int64_t delayUs,
                                                                            std::uint32_t periodSec) {
    // The period shown in seconds.
    return signInTimer(delayUs, static_cast<std::int64_t>(periodSec) * 1000000, periodSec);
}

// Common end of both start methods. The shown value goes to the log alone and carries the caller's
// unit: 500 means milliseconds from startTimer() and seconds from startTimerSeconds(). A period of
// 0 or less, or a missing timer manager, gives null.
BLMapCommandBroker::TimerSubscription* BLMapCommandBroker::signInTimer(std::int64_t delayUs,
                                                                      std::int64_t periodUs,
                                                                      std::int64_t shown) {
    if (periodUs <= 0) {
        m_logContext.debug("Less than 0, timeSec = %lld", static_cast<long long>(shown));
        return nullptr;
    }
    if (!m_timerMgr.isAvailable()) {
        m_logContext.debug("no TimerMgr available");
        return nullptr;
    }
    m_logContext.debug("signIn<TimerSubscription>, timeSec = %lld", static_cast<long long>(shown));
    const ::qz::iface::mgr::system::timer::TimerArgument argument{delayUs, periodUs};
    return makeSubscription<TimerMgr::TimerAttribute>(m_timerMgr, argument);
}

// Takes the caller's member by reference and clears it before signing out. Should signOut() lead
// back into this broker, onCancel() and a nested stopTimer() find null and do nothing twice.
void BLMapCommandBroker::stopTimer(TimerSubscription*& timer) {
    if (timer == nullptr) return;
    TimerSubscription* running = timer;
    timer = nullptr;
    running->signOut();
}

// All timers of the broker end up here and are told apart by the address of their subscription. A
// stopped timer's member is null, so a late expiry of it matches nothing and is merely logged.
void BLMapCommandBroker::onStatus(TimerSubscription& subscription,
                                  const ::qz::iface::mgr::system::timer::TimerStatus&) {
    if (&subscription == m_longTouchTimer) {
        onLongTouchTimer();
        return;
    }
    if (&subscription == m_pickingDistanceTimer) {
        onDistanceTimer();
        return;
    }
    if (&subscription == m_naviStopTimer) {
        m_logContext.debug("m_cyclicTimerSubscriptionOfNaviStop in onStatus");
        // A start still waiting for its VISIBLE report is dropped, so a later unrelated showing of
        // the map is not announced as the result of that start.
        m_visibleAfterNaviStartPending = false;
        m_mapDisplayAllowed = false;
        changeMapViewVisibility(VISIBILITY_INVISIBLE);
        // The timer is periodic; stopping it at its first expiry makes it a single delay.
        // Otherwise the view would be hidden again every period.
        stopNaviStopTimer();
        return;
    }
    if (&subscription == m_flickTimer) {
        m_logContext.debug("m_cyclicTimerSubscriptionStartFlick in onStatus");
        onFlickTimer();
        return;
    }
    if (&subscription != m_sessionTimer) {
        m_logContext.debug("Uncorrelated with PickingResultDistanceUpdate");
        return;
    }
    m_logContext.debug("m_cyclicTimerSubscriptionOfCreateSession in onStatus");
    // The session has arrived or stop() has dropped the service, so there is nothing left to wait
    // for.
    if (m_mapSessionHandle != 0 || m_mapSession == nullptr) {
        stopSessionTimer();
        return;
    }
    // requestSession() counts the first request too. With a limit of 3, requests go out at 0, 1
    // and 2 periods, and the view is given up at the third expiry, so the last request also gets a
    // full period to be answered.
    if (m_sessionAttempts < MAX_SESSION_ATTEMPTS) {
        m_logContext.warn("no map session within %lld ms: asking again",
                          static_cast<long long>(SESSION_TIMEOUT_MS));
        // The timer keeps running across the repeat, and its next expiry judges the new request.
        requestSession();
        return;
    }
    // Never end the host for it: the view is given up and the lifecycle hears so.
    m_logContext.error("no map session after %d requests: view given up", m_sessionAttempts);
    stopSessionTimer();
    report(lcm::OPERATION_STATE_DOWN);
}

// The subscription has ended from the other side, so the matching member is just cleared and not
// signed out. A pointer left behind would make setNaviStarted() and requestSession() believe that
// their timer still runs.
void BLMapCommandBroker::onCancel(TimerSubscription& subscription) {
    m_logContext.debug("TimerSubscription onCancel");
    if (&subscription == m_sessionTimer) m_sessionTimer = nullptr;
    if (&subscription == m_longTouchTimer) m_longTouchTimer = nullptr;
    if (&subscription == m_flickTimer) m_flickTimer = nullptr;
    if (&subscription == m_naviStopTimer) m_naviStopTimer = nullptr;
    if (&subscription == m_pickingDistanceTimer) m_pickingDistanceTimer = nullptr;
}

}  // namespace map
}  // namespace mgr
}  // namespace bl
