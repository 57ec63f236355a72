#pragma once

// The map controller: the BL's Map interface behind its proxy. It owns one command broker per
// map view (the main view, the third view and, with "main" "use_cluster", the cluster view),
// finds the broker of the view a call names and hands the call over; it answers a few
// operations itself, keeps the map settings shared by the brokers and persists them
// ("bl_mgr_map_settings"), and follows the lifecycle and the engine connection.
//
// Subscriptions are kept by the brokers: a subscriber of an attribute that every view
// publishes is signed in at every view and hears each view's values with their mapViewId.
//
// Everything runs on the main manager's agent.

#include "blpersistency/ILifecycleClientPersistence.h"
#include "common/BLLogContext.h"
#include "common/TrafficJamPilotSubscription.h"
#include "guidance/IBLGuidanceController.h"
#include "core/ResourcesBinder.h"
#include "idl/fcallcpp/pellium/common/PersistenceProvider.h"
#include "idl/mgr/navigation/Map.h"
#include "lifecycle/IBLConfigurationProvider.h"
#include "lifecycle/ILifecycleProvider.h"
#include "mainmanager/IInterfaceFactory.h"
#include "mainmanager/IProxyConnector.h"
#include "map/IBLMapCommandBroker.h"
#include "map/BLGuidanceViewCommandBroker.h"
#include "map/IBLMapController.h"
#include "map/MapOperationLists.h"
#include "mw/IBLNavMiddleware.h"
#include "proto/LocalMapSettings.h"
#include "route/IRouteCtrlClient.h"

#include <cstdint>
#include <map>
#include <memory>

namespace bl {
namespace mgr {
namespace map {

class BLMapController;

namespace detail {
typedef ILifecycleClientPersistence<
    BLMapController,
    ::qz::iface::adaptor::fcallcpp::com::quellor::pellium::common::PersistenceProvider,
    ::qz::sdk::com::quellor::pellium::common::Persistence,
    proto::settings::map::MapControllerSettings>
    MapSettingsClient;

// The lifecycle's hook and the map service to other controllers share the name
// executePersistSettings, the one without a result and the other with: each is overridden on
// its own side, and both write through writeMapSettings.
class MapSettingsLifecycle : public MapSettingsClient {
public:
    using MapSettingsClient::MapSettingsClient;
    void executePersistSettings() final { writeMapSettings(); }

protected:
    virtual bool writeMapSettings() = 0;
};

class MapControllerService : public IBLMapController {
public:
    bool executePersistSettings() final { return writeMapSettings(); }

protected:
    virtual bool writeMapSettings() = 0;
    ~MapControllerService() = default;
};
}  // namespace detail

class BLMapController : public ::qz::iface::mgr::com::quellor::navigation::Map,
                        public detail::MapControllerService,
                        public detail::MapSettingsLifecycle,
                        public IProxyConnector::IConnectorConsumer,
                        public ITouchHandler,
                        public route::IRouteCtrlClient,
                        public guidance::IGuidanceCtrlClient,
                        public IBLConfigurationObserver,
                        public mw::INavMiddlewareListener {
public:
    using Map = ::qz::iface::mgr::com::quellor::navigation::Map;
    using RouteContainerPtr = IBLMapCommandBroker::RouteContainerPtr;

    // The routes every view shows come from the route controller, the guided one from the
    // guidance controller; the owner registers this controller with both.
    void setRouteController(route::IBLRouteController* controller);
    void newRouteAvailable(const RouteContainerPtr& route) override;
    void removeRoute(const RouteContainerPtr& route) override;
    void showAvoidAreas(const std::vector<route::LocalRouteSettings::AvoidAreaInfo>& areas) override;
    void hideAvoidAreas() override;
    void guidedRouteChanged(const RouteContainerPtr& route) override;
    // Handed to the guidance viewer's broker, which is its client while started. Set before the
    // start.
    void setGuidanceController(guidance::IBLGuidanceController* controller) {
        m_guidanceViewBroker->setGuidanceController(controller);
    }

    // A touch event of the map window, offered to every view.
    bool handleTouchEvent(const TouchEvent& event) override;
    // The event offered to each view in the order of their ids; the last view's answer, false
    // without a view.
    static bool offerTouchEvent(const std::map<int, IBLMapCommandBroker*>& views,
                                const TouchEvent& event);
    // The vehicle's position and heading for every view's picked objects.
    void setVehicleSource(const IBLMapCommandBroker::VehicleSource& source);
    void setGuidanceSource(const IBLMapCommandBroker::GuidanceSource& source);
    // Told the main view's light whenever it turns (0 day, 1 night).
    void setGuidanceLightSink(const IBLMapCommandBroker::GuidanceLightSink& sink);
    void setDisplayTimeOffsetSource(const IBLMapCommandBroker::DisplayTimeOffsetSource& source);
    using TimerMgr = IBLMapCommandBroker::TimerMgr;

    static constexpr const char* CLIENT_NAME = "bl.mgr.map.BLMapController";
    static constexpr const char* MAIN_BROKER = "bl::mgr::map::BLMapCommandBroker::main";
    static constexpr const char* CLUSTER_BROKER = "bl::mgr::map::BLMapCommandBroker::cluster";
    static constexpr const char* THREE_BROKER = "bl::mgr::map::BLMapCommandBroker::three";
    static constexpr const char* GUIDANCE_VIEW_BROKER = "bl::mgr::map::BLMapCommandBroker::guidance";
    BLGuidanceViewCommandBroker& guidanceViewBroker() { return *m_guidanceViewBroker; }

    // The factory and the lifecycle provider are borrowed; the main manager owns them.
    BLMapController(const ::qz::core::ResourcesBinder& binder,
                    main::IInterfaceFactory* interfaceFactory,
                    ILifecycleProvider* lifecycleProvider);
    ~BLMapController() override;
    BLMapController(const BLMapController&) = delete;
    BLMapController& operator=(const BLMapController&) = delete;

#define QZ_MAP_DECLARE_OPERATION(Op, ...) void Op(Call<Op##Record> call) override;
    QZ_MAP_BY_VIEW(QZ_MAP_DECLARE_OPERATION)
    QZ_MAP_BY_VIEW_WITH_SETTINGS(QZ_MAP_DECLARE_OPERATION)
    QZ_MAP_PRIMARY_VIEW(QZ_MAP_DECLARE_OPERATION)
    QZ_MAP_FIRST_BROKER(QZ_MAP_DECLARE_OPERATION)
    QZ_MAP_NOT_SERVED(QZ_MAP_DECLARE_OPERATION)
    QZ_MAP_OWN(QZ_MAP_DECLARE_OPERATION)
#undef QZ_MAP_DECLARE_OPERATION

#define QZ_MAP_DECLARE_ATTRIBUTE(Attr)                                   \
    void signIn##Attr(Registration<Attr##Record> registration) override; \
    void signOut##Attr(Attr##Record* record) override;
    QZ_MAP_EVERY_VIEW_ATTRIBUTES(QZ_MAP_DECLARE_ATTRIBUTE)
    QZ_MAP_MAIN_VIEW_ATTRIBUTES(QZ_MAP_DECLARE_ATTRIBUTE)
    QZ_MAP_SILENT_ATTRIBUTES(QZ_MAP_DECLARE_ATTRIBUTE)
#undef QZ_MAP_DECLARE_ATTRIBUTE

    // IBLMapController.
    void displayRoute(const RouteContainerPtr& route) override;
    void hideRoutes() override;
    std::uint8_t getHighlightedRouteIndex() override { return m_highlightedRouteIndex; }
    void requestCrossHairPosition(ICrossHairRequester& requester) override;
    void createBlockingElementFromLocationId(
        const std::vector<std::vector<std::uint8_t>>& locations) override;
    void destroyBlockingLine() override;
    void StartNavi() override;
    void StopNavi() override;
    void showIcon(double latitude, double longitude, double altitude, std::uint64_t id,
                  std::int32_t externalIconType) override;
    void showFavoriteIcon(double latitude, double longitude, double altitude, std::uint64_t id,
                          std::int32_t externalIconType) override;
    void removeIcon(std::uint64_t id) override;
    void removeFavoriteIcon(std::uint64_t id) override;
    void SetIllumiSwitch(std::int32_t value) override;
    void setTrafficLightSettings(std::int32_t intersectionInfoMode) override;
    void setVicsSettings(const std::map<std::uint16_t, std::uint8_t>& items) override;
    void testGeoFence(bool circular) override;
    // Where every view finds the locations of the lists ShowLocationsInMapB names, and whom it
    // asks for the address book's icons.
    void setLocationSources(const IBLMapCommandBroker::LocationSources& sources);
    // The HMI's language and light mode (night or day) are followed from the configuration,
    // while started.
    void setConfigurationProvider(IBLConfigurationProvider* provider) {
        m_configurationProvider = provider;
    }
    void onUpdate(const TConfigurationPropertyIds& propertyId) override;
    // The middleware link hears from the main view when the HMI's start-up exchange may end:
    // once the middleware is connected and the main view has drawn its first frame (or there is
    // no map database). Not owned; the main manager registers the controller as its listener.
    void setNavMiddleware(mw::IBLNavMiddleware* middleware);
    void onConnectOutside() override;
    void onSetSysFgBg(bool background) override;
    void onSetNavFgBg(int naviForeBack) override;

    // Lifecycle.
    const char* getClientName() override { return CLIENT_NAME; }
    void onStart() override;
    void onStop(int emergency) override;
    void applySettings(std::int32_t force) override;
    void resetOperation(std::int32_t resetType) override;
    void setIsEngineerMode(bool engineerMode) override;
    void setTimerMgr(const ::qz::comm::DynamicProxy<TimerMgr>& timerMgr);
    // The framework's Adas: the traffic-jam pilot state switches the cluster view's theme.
    void setFrameworkAdas(const ::qz::comm::DynamicProxy<common::TrafficJamPilotSubscription::Adas>& adas);
    // At system stop: the traffic-jam pilot subscription ends until the next setFrameworkAdas.
    void releaseFrameworkAdas() { m_trafficJamPilot.end(); }
    // A traffic-jam pilot state as the subscription delivers it (0 operating, 1 deactivating).
    void onTrafficJamPilotState(std::int32_t state);

    // IConnectorConsumer.
    void onConnectionChanged(bool allConnected) override;

    // What the tests look at.
    std::int32_t getOperationState() const { return m_operationState; }
    LocalMapSettings& settings() { return m_localMapSettings; }
    // The broker of a view, or null.
    IBLMapCommandBroker* broker(MapInfos::MapViewId view) const;
    void setNaviStarted(bool started);
    bool usesCluster() const { return m_useCluster; }

private:
    // Both executePersistSettings hooks: the write request of the persistence part.
    bool writeMapSettings() override;
    template <class Tag>
    void byView(Call<typename Tag::Record>& call, MapInfos::MapViewId view, int line,
                const char* name, int entry);
    template <class Tag>
    void toBroker(IBLMapCommandBroker* broker, Call<typename Tag::Record>& call);
    template <class Tag>
    void signInEvery(Registration<typename Tag::Record> registration);
    template <class Tag>
    void signOutEvery(typename Tag::Record* record);
    IBLMapCommandBroker* firstBroker() const;
    void applyToBrokers();

    common::BLLogContext m_logContext;
    main::IInterfaceFactory* const m_interfaceFactory;
    LocalMapSettings m_localMapSettings;
    // By creation index, and the map views by mapViewId (filled at start).
    std::map<int, std::unique_ptr<IBLMapCommandBroker>> m_commandBrokers;
    std::map<int, IBLMapCommandBroker*> m_mapViewBrokers;
    // Beside the views' brokers: it serves no view, so the loops over them leave it out.
    std::unique_ptr<BLGuidanceViewCommandBroker> m_guidanceViewBroker;
    bool m_mapSettingsChanged = false;
    bool m_mapViewChanged = false;
    bool m_splitModeChanged = false;
    bool m_trackingDotsChanged = false;
    bool m_poiCategoriesChanged = false;
    bool m_detailTriggersChanged = false;
    std::uint8_t m_highlightedRouteIndex = 0;
    // Borrowed; SelectHighlightedRoute adopts its highlighted route.
    route::IBLRouteController* m_routeController = nullptr;
    bool m_useCluster = false;
    common::TrafficJamPilotSubscription m_trafficJamPilot;
    bool m_isEngineerMode = false;
    IBLConfigurationProvider* m_configurationProvider = nullptr;
    // Last: the brokers' listener handlers live in it, and it reports on the agent.
    IProxyConnector::Connector m_connector;
};

}  // namespace map
}  // namespace mgr
}  // namespace bl
