#include "mainmanager/BLMainManager.h"

#include "application/DeployInfo.h"
#include "application/IManagerFactory.h"
#include "common/TrafficJamPilotSubscription.h"
#include "config/Configuration.h"
#include "mainmanager/ControllerSlots.h"
#include "mainmanager/GlobalProjectSettings.h"
#include "os/Directory.h"
#include "os/File.h"

#include <memory>
#include <typeinfo>

namespace bl {
namespace mgr {
namespace main {

const char* const BLMainManager::PELLIUM_STARTER_TAG = "PelliumStarterTag";
const char* const BLMainManager::DBU_STARTER_TAG = "DBUStarterTag";
const char* const BLMainManager::DBU_MONITOR_TAG = "DBUMonitorTag";
const char* const BLMainManager::TPEG_TRAFFIC_SLOT = "TpegTraffic";
const char* const BLMainManager::VICS_TRAFFIC_SLOT = "VicsTraffic";

BLMainManager::BLMainManager(const qz::core::ResourcesBinder& binder)
    : MainManagerFramework(binder),
      m_logContext(typeid(BLMainManager)),
      m_lifecycleController(binder, &m_interfaceFactory, nullptr),
      m_navMiddlewareController(binder, &m_ttsController),
      m_positionController(binder, &m_interfaceFactory, &m_lifecycleController,
                           &m_lifecycleController),
      m_routeController(binder, &m_interfaceFactory, &m_lifecycleController, displayClock()),
      m_timeProvider(&m_lifecycleController, &m_positionController, binder),
      m_dataBaseUpdateController(binder, &m_interfaceFactory, &m_lifecycleController),
      m_safetyController(binder, &m_interfaceFactory, &m_ttsController, &m_lifecycleController),
      m_destinationMemoryController(binder, &m_interfaceFactory, &m_lifecycleController),
      m_mapController(binder, &m_interfaceFactory, &m_lifecycleController),
      m_guidanceController(binder, &m_interfaceFactory, &m_lifecycleController,
                           &m_routeController, displayClock()),
      m_adasController(binder, &m_interfaceFactory, &m_lifecycleController, &m_guidanceController,
                       &m_positionController),
      m_moveICController(binder, &m_interfaceFactory, &m_lifecycleController),
      m_locationInputController(binder, &m_interfaceFactory, &m_lifecycleController,
                                &m_destinationMemoryController, &m_lifecycleController),
      m_engineeringController(&m_lifecycleController, engineeringSources()),
      m_ttsController(binder, &m_interfaceFactory, &m_lifecycleController, &m_lifecycleController),
      m_tpegController(binder, &m_interfaceFactory, &m_lifecycleController),
      m_vicsController(binder, &m_interfaceFactory, &m_lifecycleController, &m_ttsController,
                       vicsNeighbours()),
      m_freeTextSearchController(binder, &m_interfaceFactory, &m_lifecycleController,
                                 searchSources()),
      m_poiController(binder, &m_interfaceFactory, &m_lifecycleController),
      m_speechController(binder, &m_interfaceFactory, &m_lifecycleController, &m_ttsController),
      m_naviCloudManager(binder, &m_interfaceFactory, &m_destinationMemoryController,
                         &m_lifecycleController, &m_lifecycleController),
      m_evCsPPoiController(binder, &m_lifecycleController),
      m_slots(controllerSlots(binder)) {
    // The engineering menu's command channel and database information come from the engine.
    m_engineeringController.setEngine(binder, &m_interfaceFactory);
    // POI searches around the vehicle position; both controllers run on this agent.
    m_poiController.setPositionSource([this](double& latitude, double& longitude) {
        latitude = m_positionController.currentSample().latitude;
        longitude = m_positionController.currentSample().longitude;
        return true;
    });
    // The online traffic service is asked for the traffic around the vehicle.
    m_tpegController.setPositionSource([this](double& latitude, double& longitude) {
        latitude = m_positionController.currentSample().latitude;
        longitude = m_positionController.currentSample().longitude;
        return true;
    });
    // Along the route: from the vehicle through the calculated route's waypoints.
    m_poiController.setRouteSource([this](std::vector<poi::BLPoiController::PoiCoordinate>& points) {
        return calculatedRoutePoints(points);
    });
    // The motorway interchanges along the same route.
    m_moveICController.setRouteSource(
        [this](std::vector<poi::BLPoiController::PoiCoordinate>& points) {
            return calculatedRoutePoints(points);
        });
    m_routeController.registerRouteCtrlClient(&m_interchangesOnRouteChange);
    // The default entry/exit pair from the guided route's own first entry and last exit.
    m_guidanceController.registerRouteListClient(&m_highwayEndsOnScan);
    m_moveICController.setRouteEndsSource(
        [this](std::vector<std::uint8_t>& firstEntry, std::vector<std::uint8_t>& lastExit) {
            // Again each time: the guidance controller forgets its list clients when it stops.
            m_guidanceController.registerRouteListClient(&m_highwayEndsOnScan);
            std::uint32_t waypoint = 0;
            m_guidanceController.getFirstHighwayEntryOnRoute(firstEntry, waypoint);
            m_guidanceController.getLastHighwayExitOnRoute(lastExit, waypoint);
        });
    // A chosen POI becomes the current location, as a chosen address does.
    m_poiController.setLocationSink([this](const common::BLLocation& location) {
        m_locationInputController.setLocation(location);
    });
    // Picked objects in the map are measured from the vehicle.
    m_mapController.setVehicleSource([this](double& latitude, double& longitude, double& heading) {
        const auto& sample = m_positionController.currentSample();
        latitude = sample.latitude;
        longitude = sample.longitude;
        heading = sample.heading;
        return true;
    });
    m_mapController.setGuidanceSource([this] { return m_guidanceController.isGuidanceActive(); });
    // The guidance view's picture turns to day or night with the main map.
    m_mapController.setGuidanceLightSink(
        [this](std::int32_t night) { m_guidanceController.setGuidanceLightMode(night); });
    // The lists the map shows come from the controllers that keep them; the address book shows
    // its entries as icons of every view.
    m_mapController.setLocationSources(
        {[this](std::uint32_t index, double& latitude, double& longitude) {
             dm::IBLDestinationMemory::DestinationEntry entry;
             if (!m_destinationMemoryController.getAddressbookEntryByIndex(index, entry) ||
                 entry.locationList.empty())
                 return false;
             latitude = entry.locationList.front().latitude;
             longitude = entry.locationList.front().longitude;
             return true;
         },
         [this](std::uint32_t index, double& latitude, double& longitude) {
             poi::BLPoiItem item;
             if (!m_poiController.getPoiItemByIndex(index, item) || !item.positionValid) return false;
             latitude = item.latitude;
             longitude = item.longitude;
             return true;
         },
         [this](std::uint32_t index, double& latitude, double& longitude) {
             fts::FtsResultItem item;
             if (!m_freeTextSearchController.getFtsItemByIndex(index, item)) return false;
             latitude = item.GeoPosition2D.latitude;
             longitude = item.GeoPosition2D.longitude;
             return true;
         },
         [this](std::uint32_t index, double& latitude, double& longitude) {
             const auto position = m_moveICController.getCoordinateByIndex(static_cast<int>(index));
             if (!position) return false;
             latitude = position->getLatitude();
             longitude = position->getLongitude();
             return true;
         },
         [this](std::int32_t storage, std::int32_t offset, std::uint32_t count, std::int32_t sort) {
             m_destinationMemoryController.requestMapIconList(storage, offset, count, sort);
         }});
    m_destinationMemoryController.setMapIcons(
        {[this](double lat, double lon, double alt, std::uint64_t id, std::uint32_t type) {
             m_mapController.showIcon(lat, lon, alt, id, static_cast<std::int32_t>(type));
         },
         [this](double lat, double lon, double alt, std::uint64_t id, std::uint32_t type) {
             m_mapController.showFavoriteIcon(lat, lon, alt, id, static_cast<std::int32_t>(type));
         },
         [this](std::uint64_t id) { m_mapController.removeIcon(id); },
         [this](std::uint64_t id) { m_mapController.removeFavoriteIcon(id); }});
    // The warning icons of cameras and railway crossings, shown and removed on every map view.
    m_safetyController.setWarningIconSink(
        {[this](double lat, double lon, std::uint64_t id, std::uint32_t type) {
             m_mapController.showIcon(lat, lon, 0.0, id, static_cast<std::int32_t>(type));
         },
         [this](std::uint64_t id) { m_mapController.removeIcon(id); }});
    m_mapController.setConfigurationProvider(&m_lifecycleController);
    m_guidanceController.setTrafficLightSink(
        [this](std::int32_t mode) { m_mapController.setTrafficLightSettings(mode); });
    m_guidanceController.setTrafficAnnouncementSink(
        [this](bool on) { m_vicsController.setTrafficAnnouncementSettings(on); });
    // The traffic layers of VICS and TPEG go to the map views as their setting list.
    const auto showLayers = [this](const auto& layers) {
        std::map<std::uint16_t, std::uint8_t> items;
        for (const auto& layer : layers)
            items[static_cast<std::uint16_t>(layer.id)] = layer.on ? 1 : 0;
        m_mapController.setVicsSettings(items);
    };
    m_tpegController.setMapLayerSink(showLayers);
    m_vicsController.setMapLayerSink(showLayers);
    m_mapController.setDisplayTimeOffsetSource([this] { return m_timeProvider.getDisplayTimeOffset(); });
    m_routeController.setGuidance(&m_routeGuidance);
    m_routeController.setVehiclePositionSource([this](qz::nav::geo::GeoPos& position) {
        const auto& sample = m_positionController.currentSample();
        position = qz::nav::geo::GeoPos(sample.longitude, sample.latitude);
    });
    m_guidanceController.registerGuidanceCtrlClient(&m_pendingRoute);
    // The map views draw the calculated, alternative and guided routes and the avoid areas.
    m_mapController.setRouteController(&m_routeController);
    m_routeController.registerRouteCtrlClient(&m_mapController);
    m_guidanceController.registerGuidanceCtrlClient(&m_mapController);
    m_mapController.setGuidanceController(&m_guidanceController);
    // A started guidance's route becomes the last route, departing from the vehicle position.
    m_guidanceController.setDestinationMemory(&m_destinationMemoryController);
    // Announcement parts go to the local audio player, whose statuses drive the queue.
    m_audioPlayController.setTtsController(&m_ttsController);
    m_ttsController.setVoiceOutput(&m_audioPlayController);
    // The middleware hands out the audio channel, unmutes at StartNavi and tells the language.
    m_audioPlayController.setNavMiddleware(&m_navMiddlewareController);
    m_ttsController.setNavMiddleware(&m_navMiddlewareController);
    m_lifecycleController.setNavMiddleware(&m_navMiddlewareController);
    m_engineeringController.setNavMiddleware(&m_navMiddlewareController);
    // What the head unit orders through the middleware.
    m_navMiddlewareController.setTargets(
        {[this] { m_guidanceController.stopGuidance(); },
         [this] { m_lifecycleController.restoreFactorySettings(); },
         [this] { m_lifecycleController.executePersistSettings(); },
         [this](std::int32_t status) { m_tpegController.setNetworkStatus(status); },
         [this](std::int32_t speed) { m_positionController.setVelocity(speed); },
         [this] { m_mapController.StartNavi(); },
         [this] { m_mapController.StopNavi(); },
         [this](std::int32_t value) { m_mapController.SetIllumiSwitch(value); },
         [this](std::int32_t vehicleType, std::int32_t mileage, bool lowPower) {
             m_guidanceController.setResidualMileage(vehicleType, mileage, lowPower);
         },
         [this](std::int32_t status, const std::string& mountPath) {
             m_dataBaseUpdateController.devMediaInfoChanged(status, mountPath);
         },
         [this](std::int16_t (&fields)[6]) {
             const pos::GpsDateTime& t = m_positionController.getGpsDateTime();
             const std::int16_t values[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
             std::copy(values, values + 6, fields);
         }});
    // The favourites go to the head unit, again each time it connects.
    m_destinationMemoryController.setNavMiddleware(&m_navMiddlewareController);
    // The map tells the middleware when the HMI's start-up exchange is over.
    m_mapController.setNavMiddleware(&m_navMiddlewareController);
    m_navMiddlewareController.registerNavMiddlewareListener(&m_mapController);
    m_guidanceController.setTtsController(&m_ttsController);
    m_guidanceController.setIconLoader(&m_iconLoader);
    // The route list of Routing comes from the guidance controller's road book.
    m_routeController.setRouteListControl(&m_guidanceController);
    m_routeController.setBlockingLine(&m_blockingLine);
    // Routes start from the location the location input has chosen.
    m_routeController.setCurrentLocation(
        [this] { return m_locationInputController.getLocation(); },
        [this](const common::BLLocation& location) { m_locationInputController.setLocation(location); });
    m_routeController.addBlockingHandlerObserver(&m_routeListOnBlocking);
    // A spoken address, once matched, becomes the current location.
    m_speechController.setLocationInputController(&m_locationInputController);
    // The address form falls back to the prefecture the car is in.
    m_locationInputController.setSubcountrySource([this] {
        std::string name;
        std::string code;
        m_positionController.getCurrentSubcountry(name, code);
        return code;
    });
    // Railway-crossing warnings only while guidance runs.
    m_safetyController.setGuidanceController(&m_guidanceController);
    m_safetyController.setRouteController(&m_routeController);
    m_safetyController.setPositionController(&m_positionController, &m_positionController);
    m_positionController.setGuidanceController(&m_guidanceController);
    // The road on a highway and its speed limit, passed on by guidance.
    m_guidanceController.setPositionController(&m_positionController);
    m_guidanceController.setPositionProvider(&m_positionController);
    m_positionController.setNavMiddleware(&m_navMiddlewareController);
    m_destinationMemoryController.setCurrentPositionSource([this](qz::nav::geo::GeoPos& position) {
        const auto& sample = m_positionController.currentSample();
        position = qz::nav::geo::GeoPos(sample.longitude, sample.latitude);
    });
    // The location being entered is the one the destination memory stores; none while it is
    // empty.
    m_destinationMemoryController.setCurrentLocationSource([this](common::BLLocation& location) {
        location = m_locationInputController.getLocation();
        return location.hasCoordinate();
    });
    // Stored routes: the calculated route is stored, and a stored one calculated again.
    m_destinationMemoryController.setCalculatedRouteSource([this](common::BLRoute& route) {
        return m_routeController.getCalculatedRoute(route) != 0;
    });
    // Entries with a sound become the engine's custom hotspots, through the safety controller.
    m_destinationMemoryController.setSafetyController(&m_safetyController);
    m_safetyController.setCustomHotspotClient(&m_destinationMemoryController);
    m_routeController.setStoredRouteSource(
        [this](std::uint64_t id, common::BLRoute& route, route::LocalRouteSettings& settings, bool flag) {
            return m_destinationMemoryController.getStoredRoutePoints(id, route, settings, flag);
        });
    setUpWindows();
    m_lifecycleController.setClientOrder(clientOrder());
    reportOperationState(lcm::OPERATION_STATE_INITIAL);
}

std::function<std::int64_t()> BLMainManager::displayClock() {
    return [this] { return static_cast<std::int64_t>(m_timeProvider.getDisplayTimePlus(0)); };
}

std::vector<std::unique_ptr<ControllerSlot>> BLMainManager::controllerSlots(
    const qz::core::ResourcesBinder& binder) {
    using namespace slots;
    // Both traffic controllers serve Traffic and TrafficInfoExtension; only the proxy of the
    // one the configuration chooses publishes them (the TPEG controller's, unless [main]
    // traffic_source = vics). The other still runs.
    m_vicsServesTraffic = qz::base::config::Configuration::getSection("main")
                              .getValue("traffic_source")
                              .asString(0, "tpeg") == "vics";
    m_tpegController.setActive(!m_vicsServesTraffic);
    m_vicsController.setServesTraffic(m_vicsServesTraffic);
    std::vector<std::unique_ptr<ControllerSlot>> slots;
    // In the proxies' order, which is also the order of their lifecycle registration. The
    // guarded proxies pass calls only while the system is Ready.
    slots.push_back(makeMapSlot("Map", binder, &m_mapController, true));
    // Routing and RouteInfosExtension: one proxy; the highway entry/exit members of
    // RouteInfosExtension to their own controller.
    slots.push_back(makeRoutingSlot("Routing", binder, &m_routeController, &m_routeController,
                                    &m_moveICController, true));
    slots.push_back(makeGuidanceSlot("Guidance", binder, &m_guidanceController, true));
    slots.push_back(makePoiSlot("POI", binder, &m_poiController, true));
    slots.push_back(
        makeFreeTextSearchSlot("FreeTextSearch", binder, &m_freeTextSearchController, true));
    slots.push_back(makeDestinationMemorySlot("DestinationMemory", binder,
                                              &m_destinationMemoryController, true));
    slots.push_back(
        makeLocationInputSlot("LocationInput", binder, &m_locationInputController, true));
    // VicsOnHorizon, the ADAS controller's.
    slots.push_back(makeVicsOnHorizonSlot("VicsOnHorizon", binder, &m_adasController, true));
    slots.push_back(makeTpegTrafficSlot(TPEG_TRAFFIC_SLOT, binder, &m_tpegController,
                                        &m_tpegController, true));
    slots.push_back(makeVicsTrafficSlot(VICS_TRAFFIC_SLOT, binder, &m_vicsController,
                                        &m_vicsController, true));
    slots.push_back(
        makeNavDataUpdateSlot("NavDataUpdate", binder, &m_dataBaseUpdateController, true));
    // Position and NavigationExtAgent (the position controller's attributes, no calls, beside
    // the host's own): one proxy.
    std::pair<SlotPtr, SlotPtr> position =
        makePositionSlots("Position", "NavigationExtAgent", binder, &m_positionController,
                          &m_positionController, true);
    slots.push_back(std::move(position.first));
    slots.push_back(std::move(position.second));
    // Engineering: VICS debug commands to the VICS controller, DSSS ones to the safety
    // controller; each answers the call.
    using DebugCommandCall =
        qz::comm::InterfaceBase::Call<navigation::Engineering::ExecuteDebugCommandRecord>;
    slots.push_back(makeEngineeringSlot(
        "Engineering", binder, &m_engineeringController, true,
        [this](DebugCommandCall call) { m_vicsController.ExecuteDebugCommand(std::move(call)); },
        [this](DebugCommandCall call) { m_safetyController.executeDebugCommand(std::move(call)); }));
    slots.push_back(makeSafetyExtensionSlot("SafetyExtension", binder, &m_safetyController, true));
    // Speech: every call in every state.
    slots.push_back(makeSpeechSlot("Speech", binder, &m_speechController, true));
    // Lifecycle: served in every system state, and no lifecycle client.
    slots.push_back(makeLifecycleSlot("Lifecycle", binder, &m_lifecycleController, false));
    slots.push_back(makeNaviCloudSlot("NaviCloud", binder, &m_naviCloudManager, true));
    slots.push_back(makeEvCsPPoiSlot("EvCsPPoi", binder, &m_evCsPPoiController, true));
    // NavMiddleware: every call in every state (the head unit's heartbeat comes before the
    // engine runs); no lifecycle client.
    slots.push_back(
        makeNavMiddlewareSlot("NavMiddleware", binder, &m_navMiddlewareController, false));
    return slots;
}

bool BLMainManager::calculatedRoutePoints(
    std::vector<poi::BLPoiController::PoiCoordinate>& points) {
    common::BLRoute route;
    if (m_routeController.getCalculatedRoute(route) == 0) return false;
    const auto& sample = m_positionController.currentSample();
    points.push_back({sample.latitude, sample.longitude});
    for (const auto& waypoint : route.getWaypoints()) {
        const qz::nav::geo::GeoPos where = waypoint.location.getGeoCoordinate();
        points.push_back({where.getLatitude(), where.getLongitude()});
    }
    return true;
}

engineering::EngineeringSources BLMainManager::engineeringSources() {
    engineering::EngineeringSources sources;
    // The sensor page's presets go to the engine's positioning; it shows the HMI's angles.
    sources.setSensorMountingAngles = [this](double yaw, double pitch, double roll) {
        m_positionController.setSensorMountingAngles(static_cast<float>(yaw), static_cast<float>(pitch),
                                                     static_cast<float>(roll));
    };
    sources.hmiInstallation = [this] { return m_positionController.getMountingAnglesText(); };
    // Both controllers run on this agent.
    sources.demoModeActive = [this] { return m_positionController.isDemoModeActive(); };
    sources.setDemoMode = [this](bool active) { m_positionController.setDemoMode(active); };
    sources.statisticalTraffic = [this] { return m_routeController.getStatisticalTrafficInfo(); };
    sources.setStatisticalTraffic = [this](bool on) { m_routeController.setStatisticalTrafficInfo(on); };
    sources.testGeoFence = [this](bool circular) { m_mapController.testGeoFence(circular); };
    return sources;
}

vics::BLVicsController::Neighbours BLMainManager::vicsNeighbours() {
    vics::BLVicsController::Neighbours neighbours;
    neighbours.time = &m_timeProvider;
    neighbours.position = &m_positionController;
    neighbours.configuration = &m_lifecycleController;
    // Both controllers run on this agent.
    neighbours.dsssIrBeaconInformationEnabled = [this] {
        return m_safetyController.getSafetySettings().DSSSIRBeaconInformationEnabled;
    };
    return neighbours;
}

fts::SearchSources BLMainManager::searchSources() {
    fts::SearchSources sources;
    // The engine's latest sample: the provider publishes its position only from the first
    // position step on, and a search typed right after the start must have a place.
    sources.currentPosition = [this] {
        const pos::PositionSample& sample = m_positionController.currentSample();
        return qz::nav::geo::GeoPos(sample.longitude, sample.latitude);
    };
    sources.routeWaypointCount = [this] {
        common::BLRoute route;
        return m_routeController.getCalculatedRoute(route) != 0 ? route.getNumberOfWaypoints()
                                                                : std::size_t(0);
    };
    sources.routeWaypointPosition = [this](std::size_t index) {
        common::BLRoute route;
        m_routeController.getCalculatedRoute(route);
        return index < route.getNumberOfWaypoints()
                   ? route.getWaypoints()[index].location.getGeoCoordinate()
                   : qz::nav::geo::GeoPos();
    };
    // The chosen result becomes the current location, which is also the search centre's source.
    // Location input always holds a current location; one without a coordinate is still
    // compared with a hand-over's details by name and address.
    sources.getLocation = [this](common::BLLocation& location) {
        location = m_locationInputController.getLocation();
        return true;
    };
    sources.setLocation = [this](const common::BLLocation& location) {
        m_locationInputController.setLocation(location);
    };
    sources.utcTime = [this] { return static_cast<std::int64_t>(m_timeProvider.getUtcTime()); };
    return sources;
}

// The lifecycle waits for the reports of its clients to leave its start-up and shutdown
// states, and a shutdown with no report at all never ends. Until controllers report, the
// manager reports its own state as a controller does.
void BLMainManager::reportOperationState(std::int32_t state) {
    m_lifecycleController.setClientOperationState(getClientName(), state);
}

BLMainManager::~BLMainManager() {
    m_guidanceController.deregisterGuidanceCtrlClient(&m_pendingRoute);
    m_routeController.removeBlockingHandlerObserver(&m_routeListOnBlocking);
    // The proxies go first, the last created first.
    while (!m_slots.empty()) m_slots.pop_back();
    m_navMiddlewareController.unregisterNavMiddlewareListener(&m_mapController);
    m_navMiddlewareController.unregisterNavMiddlewareListener(&m_destinationMemoryController);
    m_mapController.setNavMiddleware(nullptr);
    m_guidanceController.deregisterGuidanceCtrlClient(&m_mapController);
    m_routeController.deregisterRouteCtrlClient(&m_mapController);
    m_routeController.deregisterRouteCtrlClient(&m_interchangesOnRouteChange);
    m_guidanceController.deregisterRouteListClient(&m_highwayEndsOnScan);
    // The engine and positioning clients outlive the deployment: they must not keep the
    // persistence objects released here.
    if (m_enginePersistence) m_interfaceFactory.setPersistenceProvider(nullptr);
    if (m_positioningPersistence) m_interfaceFactory.setPositioningPersistence(nullptr);
    m_dataBaseUpdateController.setPersistenceManager(nullptr);
    if (m_enginePersistence) m_enginePersistence->reset();
    if (m_positioningPersistence) m_positioningPersistence->reset();
    if (m_updatePersistence) m_updatePersistence->reset();
}

void BLMainManager::setUpWindows() {
    const std::string databasePath =
        common::GlobalProjectSettings::getIviConfiguration().getValue("database_path").asString(0, "");
    m_logContext.debug("BLMainManager database Patch: %s", databasePath.c_str());
    if (databasePath.empty() ||
        !(qz::base::os::Directory::exists(databasePath) || qz::base::os::File::exists(databasePath))) {
        m_logContext.debug("BLMainManager No DB data exist");
        return;
    }
    m_logContext.debug("BLMainManager DB data exist");
    setUpWindow("main", "window-x", "window-y");
    m_useCluster = qz::base::config::Configuration::getSection("main")
                       .getValue("use_cluster")
                       .asBool(0, false);
    if (m_useCluster) setUpWindow("cluster", "cluster-window-x", "cluster-window-y");
}

void BLMainManager::setUpWindow(const char* name, const char* xKey, const char* yKey) {
    const auto& ivi = common::GlobalProjectSettings::getIviConfiguration();
    const int x = static_cast<int>(ivi.getValue(xKey).asInt(0, 0));
    const int y = static_cast<int>(ivi.getValue(yKey).asInt(0, 0));
    m_renderWindow.placeWindow(name, x, y);
}

std::vector<ILifecycleClient*> BLMainManager::clientOrder() {
    std::vector<ILifecycleClient*> order{static_cast<ILifecycleClient*>(this),
                                         &m_adasController,
                                         &m_dataBaseUpdateController,
                                         &m_safetyController,
                                         &m_destinationMemoryController,
                                         &m_mapController,
                                         &m_guidanceController,
                                         &m_routeController,
                                         &m_moveICController,
                                         &m_locationInputController,
                                         &m_positionController,
                                         &m_engineeringController,
                                         &m_ttsController,
                                         &m_tpegController,
                                         &m_vicsController,
                                         &m_freeTextSearchController,
                                         &m_poiController,
                                         &m_speechController,
                                         &m_naviCloudManager,
                                         &m_evCsPPoiController};
    for (ILifecycleClient* proxy : lifecycleClients())
        if (proxy != static_cast<ILifecycleClient*>(this)) order.push_back(proxy);
    return order;
}

std::vector<ILifecycleClient*> BLMainManager::lifecycleClients() {
    // The manager itself first, then the proxies that are lifecycle clients, in slot order.
    std::vector<ILifecycleClient*> clients{static_cast<ILifecycleClient*>(this)};
    for (const std::unique_ptr<ControllerSlot>& slot : m_slots) {
        if (ILifecycleClient* client = slot->lifecycleClient()) clients.push_back(client);
    }
    return clients;
}

void BLMainManager::registerLifecycleClients() {
    for (ILifecycleClient* client : lifecycleClients())
        m_lifecycleController.registerLifecycleClient(client);
    // Only once the deployment has started: a client object that subscribes while the agents
    // may still be stopped unstarted could never sign out again. Their answers are drained on
    // this agent, where the lifecycle runs.
    attachPersistence();
    // The map-update controller checks the installed database and reports its status, which
    // lets the lifecycle load the engine (or recover it).
    m_dataBaseUpdateController.init();
}

void BLMainManager::finish() {
    // From Ready this shuts the system down; isDrained then waits for Stopped.
    m_lifecycleController.requestStop();
    MainManagerFramework::finish();
}

void BLMainManager::attachPersistence() {
    if (!m_persistence) return;
    m_routeController.setProviderPtr(m_persistence, getAgent());
    m_mapController.setProviderPtr(m_persistence, getAgent());
    m_guidanceController.setProviderPtr(m_persistence, getAgent());
    m_tpegController.setProviderPtr(m_persistence, getAgent());
    m_vicsController.setProviderPtr(m_persistence, getAgent());
    m_destinationMemoryController.setProviderPtr(m_persistence, getAgent());
    m_safetyController.setProviderPtr(m_persistence, getAgent());
    m_poiController.setProviderPtr(m_persistence, getAgent());
    m_evCsPPoiController.setProviderPtr(m_persistence, getAgent());
}

void BLMainManager::onSystemStateChanged(const std::int32_t& state) {
    // A restart (after a map update) brings the system up again from stopped: the
    // controllers need their settings back.
    if (state == lcm::OPERATION_STATE_INITIAL && m_systemState.load() == SYSTEM_STATE_STOPPED) {
        attachPersistence();
        m_dataBaseUpdateController.connectExtHall(m_extHall);
        m_dataBaseUpdateController.connectExtHallProperties(m_extHallProperties);
        m_vicsController.setExtHallProxy(m_extHall);
        m_adasController.setProxy(m_extCanMsgService);
        m_safetyController.setProxy(m_extCanMsgService);
        m_guidanceController.setExtCanMsgService(m_extCanMsgService);
    }
    if (state == SYSTEM_STATE_STOPPED) {
        // Every client has written its settings. The controllers' persistence clients sign
        // out of their Status subscriptions now, while the persistency manager's agent still
        // runs: once the agents are stopped the sign-out could never reach it, and the
        // subscription and the client would keep each other alive.
        m_destinationMemoryController.setProviderPtr(nullptr);
        m_routeController.setProviderPtr(nullptr);
        m_mapController.setProviderPtr(nullptr);
        m_guidanceController.setProviderPtr(nullptr);
        m_vicsController.setProviderPtr(nullptr);
        m_tpegController.setProviderPtr(nullptr);
        m_safetyController.setProviderPtr(nullptr);
        m_poiController.setProviderPtr(nullptr);
        m_evCsPPoiController.setProviderPtr(nullptr);
        // The same for the controllers' subscriptions to the host's services.
        m_dataBaseUpdateController.disconnectHost();
        m_vicsController.disconnectHost();
        m_adasController.disconnectHost();
        m_safetyController.disconnectHost();
        m_guidanceController.releaseExtCanMsgService();
    }
    // Last: the stopping thread may release the agents as soon as it sees the state.
    m_systemState = state;
}

bool BLMainManager::isDrained() {
    // The copy of the broadcast state: the controller's own is written on the agent.
    return m_systemState.load() == SYSTEM_STATE_STOPPED;
}

void BLMainManager::declareResources(qz::app::manager::DesireList& desires) {
    namespace Desire = qz::app::manager::Desire;
    Desire::addProxy<TimeServiceMgr>(desires);
    Desire::addProxy<TimerMgr>(desires);
    Desire::addProxy<ExtHall>(desires);
    Desire::addProxy<ExtHallProperties>(desires);
    Desire::addProxy<ExtCanMsgService>(desires);
    Desire::addAgent(desires, PELLIUM_STARTER_TAG, 0);
    Desire::addAgent(desires, DBU_STARTER_TAG, 0);
    Desire::addAgent(desires, DBU_MONITOR_TAG, 0);
    Desire::addPointer<PersistenceProvider>(desires);
    Desire::addPointer<PersistencyControlProvider>(desires);
    // Only the framework side serves Adas; without it nothing could meet the desire.
    if (bl::mgr::common::TrafficJamPilotSubscription::frameworkSideOn())
        Desire::addProxy<FrameworkAdas>(desires);
}

void BLMainManager::provideResources(qz::app::manager::ConjunctionList& resources) {
    // The publication order by slot; "Traffic" stands for the traffic slot of the chosen
    // source, publishing both of its interfaces. A second publication would only be reported as
    // ambiguous at every start: the deployment binds every consumer to the first.
    static const char* const order[] = {
        "NavDataUpdate", "DestinationMemory", "Engineering", "FreeTextSearch", "Guidance",
        "Lifecycle", "LocationInput", "Map", "POI", "Position", "Routing", "SafetyExtension",
        "Speech", "Traffic", "VicsOnHorizon", "NavigationExtAgent", "NaviCloud", "EvCsPPoi",
        "NavMiddleware"};
    const std::string trafficSlot = m_vicsServesTraffic ? VICS_TRAFFIC_SLOT : TPEG_TRAFFIC_SLOT;
    for (const std::string name : order) {
        for (const std::unique_ptr<ControllerSlot>& slot : m_slots) {
            if (slot->name() == (name == "Traffic" ? trafficSlot : name)) slot->publish(resources);
        }
    }
}

bool BLMainManager::connectResources(qz::app::deploy::DeployInfo& info) {
    bool result = true;
    // Every step runs, whatever the earlier ones found; each logs the running result.
    auto step = [&](bool found, const char* format) {
        result = result && found;
        m_logContext.debug(format, result ? 1 : 0);
    };

    step(info.getProxy(m_timeServiceMgr, std::string()), "timeServiceMgr result = %d");
    m_timeProvider.setTimeServiceManager(m_timeServiceMgr);
    step(info.getProxy(m_timerMgr, std::string()), "m_timerMgr result = %d");
    step(info.getProxy(m_extHall, std::string()), "extHallProxy result = %d");
    m_ttsController.setExtHallProxy(m_extHall);
    m_vicsController.setExtHallProxy(m_extHall);
    m_lifecycleController.setExtHallProxy(m_extHall);
    m_dataBaseUpdateController.connectExtHall(m_extHall);
    // The host announces update media through its HALL properties. The deployment already
    // checks that the service is there: its binding is not logged as a step of its own.
    info.getProxy(m_extHallProperties, std::string());
    m_dataBaseUpdateController.connectExtHallProperties(m_extHallProperties);
    step(info.getProxy(m_extCanMsgService, std::string()), "extCanMsgServiceProxy result = %d");
    m_safetyController.setProxy(m_extCanMsgService);
    m_guidanceController.setExtCanMsgService(m_extCanMsgService);
    m_adasController.setProxy(m_extCanMsgService);
    step(info.getAgent(PELLIUM_STARTER_TAG, m_pelliumStarterAgent), "PelliumStarterAgent result = %d");
    m_lifecycleController.setStarterAgent(m_pelliumStarterAgent);
    step(info.getAgent(DBU_STARTER_TAG, m_dbuStarterAgent), "DBUStarterAgent result = %d");
    m_dataBaseUpdateController.setDBUStarterAgent(m_dbuStarterAgent);

    std::shared_ptr<PersistenceProvider> persistence;
    step(info.getPointer(persistence, std::string()), "PersistencyProvider result = %d");
    if (persistence) {
        // One client object each for the engine client, the positioning client and the
        // map-data update.
        m_enginePersistence = persistence->createClient();
        m_positioningPersistence = persistence->createClient();
        m_updatePersistence = persistence->createClient();
        if (m_enginePersistence &&
            !m_interfaceFactory.setPersistenceProvider(m_enginePersistence.get())) {
            m_logContext.warn("the engine client did not take the persistence");
        }
        if (m_positioningPersistence)
            m_interfaceFactory.setPositioningPersistence(m_positioningPersistence.get());
        if (m_updatePersistence)
            m_dataBaseUpdateController.setPersistenceManager(m_updatePersistence.get());
    }
    m_persistence = persistence;

    std::shared_ptr<PersistencyControlProvider> persistencyControl;
    step(info.getPointer(persistencyControl, std::string()), "PersistencyControlProvider result = %d");
    if (persistencyControl) m_lifecycleController.setPersistencyControlPtr(persistencyControl);
    // Not handed on: asking for it makes the deployment create the agent.
    step(info.getAgent(DBU_MONITOR_TAG, m_dbuMonitorAgent), "DBUMonitorAgent result = %d");
    // Only the framework side serves Adas: its binding is not logged and does not enter the result.
    info.getProxy(m_frameworkAdas, std::string());
    return result;
}

const char* BLMainManager::getClientName() { return typeid(BLMainManager).name(); }

void BLMainManager::startClient() {
    m_logContext.debug("BLMainManager::start");
    m_timeProvider.start();
    if (m_timerMgr.isBound()) {
        m_mapController.setTimerMgr(m_timerMgr);
        m_positionController.setTimerMgr(m_timerMgr);
        m_lifecycleController.setTimerMgr(m_timerMgr);
        m_dataBaseUpdateController.setTimerMgr(m_timerMgr);
        m_safetyController.setTimerMgr(m_timerMgr);
        m_tpegController.setTimerMgr(m_timerMgr);
        m_vicsController.setTimerMgr(m_timerMgr);
        m_poiController.setTimerMgr(m_timerMgr);
        m_locationInputController.setTimerMgr(m_timerMgr);
        m_guidanceController.setTimerMgr(m_timerMgr);
        // Also the announcement queue's time-out check.
        m_ttsController.setTimerMgr(m_timerMgr);
    } else {
        m_logContext.error("No TimerMgr available to BLMainManager");
    }
    // Before the controllers start: they follow the framework's traffic-jam pilot from then on.
    m_guidanceController.setDemoStatus([this] { return m_positionController.getDemoStatus(); });
    m_guidanceController.setDemoStopFlag([this] { return m_positionController.isDemoStopped(); },
                                         [this](bool stopped) { m_positionController.setDemoStopped(stopped); });
    m_guidanceController.setConfigurationProvider(&m_lifecycleController);
    m_guidanceController.setNavMiddleware(&m_navMiddlewareController);
    m_guidanceController.setFrameworkAdas(m_frameworkAdas);
    m_mapController.setFrameworkAdas(m_frameworkAdas);
    m_mapTouchInput.start(getAgent());
    if (!m_interfaceFactory.setTtsEngine(&m_ttsController))
        m_logContext.error("Could not set ttsEngine!");
    reportOperationState(lcm::OPERATION_STATE_UP);
}

void BLMainManager::stopClient(int emergency) {
    (void)emergency;
    reportOperationState(lcm::OPERATION_STATE_STOPPING);
    m_logContext.warn("BLMainManager::stop");
    m_interfaceFactory.setTtsEngine(nullptr);
    // While the framework side's agent still takes the sign-outs; the next start subscribes anew.
    m_guidanceController.releaseFrameworkAdas();
    m_mapController.releaseFrameworkAdas();
    m_mapTouchInput.stop();
    m_timeProvider.stop();
    reportOperationState(lcm::OPERATION_STATE_DOWN);
}

namespace {

class ManagerFactoryBLMainManager : public qz::app::manager::IManagerFactory {
public:
    std::shared_ptr<qz::app::manager::Common> create(const qz::core::ResourcesBinder& binder) override {
        return std::make_shared<BLMainManager>(binder);
    }
    std::string getName() const override { return "BLMainManager"; }
    bool isInternal() const override { return false; }
};

const qz::app::manager::FactoryRegistration g_factory(std::make_shared<ManagerFactoryBLMainManager>());

}  // namespace

}  // namespace main
}  // namespace mgr
}  // namespace bl
