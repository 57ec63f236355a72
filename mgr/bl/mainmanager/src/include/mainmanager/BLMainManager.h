#pragma once

// The BL's one manager in the deployment. It owns the interface factory, the controllers and
// the controller proxies as members, publishes each proxy as the navigation interface it
// serves, takes the framework services and agents the controllers need, and is a lifecycle
// client itself. Every member runs on the manager's agent.
//
// Adding a controller: a member (controllers before proxies), its place in the start and stop
// order (clientOrder), its rows in the wiring of BLMainManager.cpp (what it receives in
// connectResources, which interfaces its proxy publishes, whether the proxy is a lifecycle
// client).

#include "adas/BLAdasController.h"
#include "application/Common.h"
#include "application/Desire.h"
#include "cloud/NaviCloudManager.h"
#include "comm/Callback.h"
#include "comm/DynamicProxy.h"
#include "common/BLLogContext.h"
#include "destinationmemory/BLDestinationMemoryController.h"
#include "dbu/BLDataBaseUpdateController.h"
#include "engineering/BLEngineeringController.h"
#include "evcsppoi/BLEvCsPPoiController.h"
#include "guidance/BLGuidanceController.h"
#include "icon/BLIconLoader.h"
#include "safety/BLSafetyController.h"
#include "fts/BLFreeTextSearchController.h"
#include "locationinput/BLLocationInputController.h"
#include "core/Agent.h"
#include "lifecycle/BLLifecycleController.h"
#include "lifecycle/ILifecycleClient.h"
#include "lifecycle/ILifecycleProvider.h"
#include "lifecycle/LifecycleOperationState.h"
#include "map/BLMapController.h"
#include "map/BLMapTouchInput.h"
#include "map/BLRenderWindow.h"
#include "mw/BLNavMiddlewareController.h"
#include "mainmanager/CInterfaceFactory.h"
#include "mainmanager/ControllerSlot.h"
#include "moveic/BLMoveICController.h"
#include "poi/BLPoiController.h"
#include "pos/BLPositionController.h"
#include "pos/BLTimeProvider.h"
#include "route/BLRouteController.h"
#include "speech/BLSpeechController.h"
#include "tts/BLTtsController.h"
#include "tpeg/BLTpegController.h"
#include "ttsvoice/AudioPlayController.h"
#include "vics/BLVicsController.h"
#include "idl/fcallcpp/pellium/common/PersistenceProvider.h"
#include "idl/fcallcpp/persistency/PersistencyControlProvider.h"
#include "idl/mgr/framework/Adas.h"
#include "idl/mgr/navigation/ExtCanMsgService.h"
#include "idl/mgr/navigation/ExtHall.h"
#include "idl/mgr/navigation/ExtHallProperties.h"
#include "timer/TimerMgr.h"
#include "timeservice/TimeServiceMgr.h"

#include <memory>

#include <atomic>
#include <functional>
#include <cstdint>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace main {

class BLMainManager;

namespace detail {

// The framework side: the deploy's start hook registers the lifecycle clients.
class MainManagerFramework
    : public qz::comm::Callback<BLMainManager, qz::app::manager::Common> {
public:
    using Callback::Callback;
    void start() override { registerLifecycleClients(); }
    virtual void registerLifecycleClients() = 0;
};

// The lifecycle-client side, apart from the framework's start of the same signature.
class MainManagerClient : public ILifecycleClient {
public:
    void start() override { startClient(); }
    void stop(int emergency) override { stopClient(emergency); }
    virtual void startClient() = 0;
    virtual void stopClient(int emergency) = 0;

protected:
    ~MainManagerClient() = default;
};

}  // namespace detail

class BLMainManager : public detail::MainManagerFramework, public detail::MainManagerClient {
public:
    using TimerMgr = qz::iface::mgr::system::timer::TimerMgr;
    using TimeServiceMgr = qz::iface::mgr::system::timeservice::TimeServiceMgr;
    using ExtHall = qz::iface::mgr::com::quellor::navigation::ExtHall;
    using ExtHallProperties = qz::iface::mgr::com::quellor::navigation::ExtHallProperties;
    using ExtCanMsgService = qz::iface::mgr::com::quellor::navigation::ExtCanMsgService;
    using FrameworkAdas = qz::iface::mgr::com::quellor::framework::Adas;
    using PersistenceProvider =
        qz::iface::adaptor::fcallcpp::com::quellor::pellium::common::PersistenceProvider;
    using PersistencyControlProvider =
        qz::iface::adaptor::fcallcpp::com::quellor::persistency::PersistencyControlProvider;

    // Agent tags of the engine starter, the map-update starter and the map-update monitor.
    static const char* const PELLIUM_STARTER_TAG;
    static const char* const DBU_STARTER_TAG;
    static const char* const DBU_MONITOR_TAG;
    // The slots of the TPEG and of the VICS controller's proxy; the one of the configured
    // traffic source publishes Traffic and TrafficInfoExtension.
    static const char* const TPEG_TRAFFIC_SLOT;
    static const char* const VICS_TRAFFIC_SLOT;
    // The lifecycle's system state at which the manager is drained.
    static constexpr std::int32_t SYSTEM_STATE_STOPPED = lcm::SYSTEM_STATE_STOPPED;

    explicit BLMainManager(const qz::core::ResourcesBinder& binder);
    ~BLMainManager() override;

    // Deployment.
    void registerLifecycleClients() override;
    // Hands the persistence to the controllers that keep settings.
    void attachPersistence();
    void finish() override;
    bool isDrained() override;
    void provideResources(qz::app::manager::ConjunctionList& resources) override;
    bool connectResources(qz::app::deploy::DeployInfo& info) override;
    void declareResources(qz::app::manager::DesireList& desires) override;

    // Lifecycle client.
    const char* getClientName() override;
    void startClient() override;
    void stopClient(int emergency) override;
    void onSystemStateChanged(const std::int32_t& state) override;

    lcm::BLLifecycleController& getLifecycleController() { return m_lifecycleController; }
    // The clients registered at deployment start, in registration order.
    std::vector<ILifecycleClient*> lifecycleClients();
    // The order in which the lifecycle reaches its clients: the manager, the controllers (in
    // the members' order, with the three exceptions told there), then the proxies that are
    // clients, in the table's order.
    std::vector<ILifecycleClient*> clientOrder();

    const qz::comm::DynamicProxy<TimerMgr>& getTimerMgr() const { return m_timerMgr; }
    const qz::comm::DynamicProxy<TimeServiceMgr>& getTimeServiceMgr() const {
        return m_timeServiceMgr;
    }
    bool usesCluster() const { return m_useCluster; }
    const qz::comm::DynamicProxy<ExtHall>& getExtHall() const { return m_extHall; }
    const qz::comm::DynamicProxy<ExtCanMsgService>& getExtCanMsgService() const {
        return m_extCanMsgService;
    }
    // Bound when the framework side serves Adas; unbound otherwise, which the wiring accepts.
    const qz::comm::DynamicProxy<FrameworkAdas>& getFrameworkAdas() const { return m_frameworkAdas; }
    tts::BLTtsController& getTtsController() { return m_ttsController; }
    vics::BLVicsController& getVicsController() { return m_vicsController; }
    adas::BLAdasController& getAdasController() { return m_adasController; }
    tpeg::BLTpegController& getTpegController() { return m_tpegController; }
    dbu::BLDataBaseUpdateController& getDataBaseUpdateController() {
        return m_dataBaseUpdateController;
    }
    guidance::BLGuidanceController& getGuidanceController() { return m_guidanceController; }
    icon::IBLIconLoader* getIconLoader() { return &m_iconLoader; }
    ITimeProvider& getTimeProvider() { return m_timeProvider; }
    pos::BLPositionController& getPositionController() { return m_positionController; }
    locationinput::BLLocationInputController& getLocationInputController() {
        return m_locationInputController;
    }
    // What the free-text search reads of the other controllers (public for the tests).
    fts::SearchSources searchSources();

    // The table of controller slots, in creation order.
    const std::vector<std::unique_ptr<ControllerSlot>>& slots() const { return m_slots; }

private:
    // The slots of the table, in creation order: the one place a new controller is added.
    std::vector<std::unique_ptr<ControllerSlot>> controllerSlots(
        const qz::core::ResourcesBinder& binder);
    void reportOperationState(std::int32_t state);
    void setUpWindows();
    // The window at the position of the two keys of section "IVI" (default 0 each).
    void setUpWindow(const char* name, const char* xKey, const char* yKey);
    // The time provider's display time in seconds: the clock of the arrival times of the route
    // and guidance controllers (constructed after the time provider).
    std::function<std::int64_t()> displayClock();
    // What the engineering menu reaches of the other controllers.
    engineering::EngineeringSources engineeringSources();
    // What the VICS controller reads of the other controllers (all constructed before it).
    vics::BLVicsController::Neighbours vicsNeighbours();
    // The calculated route from the vehicle on: the vehicle position, then the waypoints; false
    // without a calculated route.
    bool calculatedRoutePoints(std::vector<poi::BLPoiController::PoiCoordinate>& points);

    // Members. The lifecycle starts and stops the controllers in their order here, with three
    // exceptions, and then the proxies in the table's order (clientOrder gives the lifecycle
    // that order; it would otherwise go by address). The three are declared elsewhere than
    // their place in that order, since destructors still reach them or reach from them: the
    // position and route controllers come right after the middleware controller (their place:
    // after the location input and after guidance), since the time provider, the safety,
    // guidance, ADAS and VICS controllers leave the position controller's observers and guidance
    // the route controller's clients when they go; the ADAS controller comes after guidance
    // (its place: after the icon loader), whose clients its speed assistance leaves.
    common::BLLogContext m_logContext;
    CInterfaceFactory m_interfaceFactory;
    qz::comm::DynamicProxy<TimerMgr> m_timerMgr;
    qz::comm::DynamicProxy<FrameworkAdas> m_frameworkAdas;
    qz::comm::DynamicProxy<TimeServiceMgr> m_timeServiceMgr;
    qz::comm::DynamicProxy<ExtHall> m_extHall;
    qz::comm::DynamicProxy<ExtHallProperties> m_extHallProperties;
    qz::comm::DynamicProxy<ExtCanMsgService> m_extCanMsgService;
    // Controllers: the lifecycle controller first, since the others register with it.
    lcm::BLLifecycleController m_lifecycleController;
    // The head unit's middleware: before the controllers that use it, so that it goes after
    // them (it only keeps the TTS controller's address until a message comes).
    mw::BLNavMiddlewareController m_navMiddlewareController;
    // Observed by controllers declared after it.
    pos::BLPositionController m_positionController;
    // Guidance is one of its clients.
    route::BLRouteController m_routeController;
    // After both providers it observes, so that it goes before them.
    time::BLTimeProvider m_timeProvider;
    // Icon files read once; handed to the guidance controller.
    icon::BLIconLoader m_iconLoader;
    // Reports the map database's status to the lifecycle.
    dbu::BLDataBaseUpdateController m_dataBaseUpdateController;
    safety::BLSafetyController m_safetyController;
    dm::BLDestinationMemoryController m_destinationMemoryController;
    map::BLMapController m_mapController;
    // Guides the route controller's routes and follows the position: after both.
    guidance::BLGuidanceController m_guidanceController;
    // Follows guidance and the position: after both.
    adas::BLAdasController m_adasController;
    // The highway entry/exit members of RouteInfosExtension.
    moveic::BLMoveICController m_moveICController;
    // Keeps the current location the free-text search hands over.
    locationinput::BLLocationInputController m_locationInputController;
    // The engineering menu; its VICS debug commands go to the VICS controller.
    engineering::BLEngineeringController m_engineeringController;
    tts::BLTtsController m_ttsController;
    // Online traffic; serves Traffic and TrafficInfoExtension unless [main] traffic_source is
    // "vics".
    tpeg::BLTpegController m_tpegController;
    // Announces emergency messages through the TTS controller: after it.
    vics::BLVicsController m_vicsController;
    fts::BLFreeTextSearchController m_freeTextSearchController;
    poi::BLPoiController m_poiController;
    speech::BLSpeechController m_speechController;
    // NaviCloud: the login and vehicle tokens for the cloud's requests, the profile request on a
    // change of user profile.
    cloud::NaviCloudManager m_naviCloudManager;
    map::BLRenderWindow m_renderWindow{&m_interfaceFactory};
    evcsppoi::BLEvCsPPoiController m_evCsPPoiController;
    bool m_useCluster = false;
    // [main] traffic_source = vics: the VICS controller's proxy publishes the traffic
    // interfaces. Set while the slots are made.
    bool m_vicsServesTraffic = false;

    // What joins the controllers, after all of them (and so gone before them).
    // The main map window's touches to the map controller, from start to stop.
    map::BLMapTouchInput m_mapTouchInput{&m_interfaceFactory, m_mapController};
    // Searches the new route's interchanges again when the route changes.
    struct InterchangesOnRouteChange : route::IRouteCtrlClient {
        explicit InterchangesOnRouteChange(moveic::BLMoveICController& interchanges)
            : interchanges(interchanges) {}
        const char* getClientName() override { return "bl.mgr.main.InterchangesOnRouteChange"; }
        void newRouteAvailable(const RouteContainerPtr&) override { interchanges.routeChanged(); }
        void removeRoute(const RouteContainerPtr&) override { interchanges.routeChanged(); }
        moveic::BLMoveICController& interchanges;
    } m_interchangesOnRouteChange{m_moveICController};
    // The end of the road book's scan of the guided route, to the same controller.
    struct HighwayEndsOnScan : guidance::IRouteListClient {
        explicit HighwayEndsOnScan(moveic::BLMoveICController& interchanges) : interchanges(interchanges) {}
        const char* getClientName() override { return "bl.mgr.main.HighwayEndsOnScan"; }
        void notifyRouteList(const RouteListInfos&) override {}
        void notifyHighwayList(const HighwayListInfos&) override {}
        void notifyRouteScanFinished() override { interchanges.routeScanFinished(); }
        moveic::BLMoveICController& interchanges;
    } m_highwayEndsOnScan{m_moveICController};
    // Goes (its reader thread joined) before the TTS controller it reports to.
    tts::AudioPlayController m_audioPlayController;
    // What the route controller reads of guidance (recalculations, ReRouteCalculate).
    route::RouteGuidanceAdaptor<guidance::BLGuidanceController> m_routeGuidance{m_guidanceController};
    // Once guidance let go of its route, the waypoints ReRouteCalculate kept are calculated.
    struct PendingRouteOnGuidanceEnd : guidance::IGuidanceCtrlClient {
        explicit PendingRouteOnGuidanceEnd(route::BLRouteController& routes) : routes(routes) {}
        const char* getClientName() override { return "bl.mgr.main.PendingRouteOnGuidanceEnd"; }
        void guidedRouteChanged(const RouteContainerPtr& route) override {
            if (!route) routes.calculatePendingRoute();
        }
        route::BLRouteController& routes;
    } m_pendingRoute{m_routeController};
    // The map draws the blocked stretch of a jam ahead.
    route::BlockingLineAdaptor<map::BLMapController> m_blockingLine{m_mapController};
    // The route list hears how avoiding its elements goes.
    struct RouteListOnBlocking : route::IBlockingHandlerObserver {
        explicit RouteListOnBlocking(guidance::BLRouteListHandler& list) : list(list) {}
        void onAvoidElementsStatus(std::uint32_t status) override { list.onAvoidElementsStatus(status); }
        void onRecalculateForAvoidElementsStatus(std::uint32_t status) override {
            list.onRecalculateForAvoidElementsStatus(status);
        }
        guidance::BLRouteListHandler& list;
    } m_routeListOnBlocking{m_guidanceController.routeListHandler()};
    qz::core::Agent m_pelliumStarterAgent;
    qz::core::Agent m_dbuStarterAgent;
    qz::core::Agent m_dbuMonitorAgent;
    // Persistence client objects handed to the engine client, the positioning client and the
    // map-update controller.
    PersistenceProvider::ClientPtr m_enginePersistence;
    PersistenceProvider::ClientPtr m_positioningPersistence;
    PersistenceProvider::ClientPtr m_updatePersistence;
    // Taken while the resources are connected, handed to the controllers when the manager starts.
    std::shared_ptr<PersistenceProvider> m_persistence;
    // The controllers' proxies in the order of the table (controllerSlots), after every
    // controller.
    std::vector<std::unique_ptr<ControllerSlot>> m_slots;
    // The broadcast system state; isDrained reads it from the stopping thread.
    std::atomic<std::int32_t> m_systemState{0};
};

}  // namespace main
}  // namespace mgr
}  // namespace bl
