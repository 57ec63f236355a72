#pragma once

// The guidance controller: serves Guidance for the main manager (behind its proxy) and runs
// route guidance on the engine. It guides the route the route controller adopted: a start
// sets the engine's route calculation mode, then starts guidance on the route's handle; the
// engine's status makes GuidanceActive true or false. While guidance runs it turns the engine's
// maneuver notifications into NextManeuverInfos and LaneInfos, the vehicle's position on the
// road book into the remaining distance and time of ArrivalInfos, and the waypoint
// notifications into the current destination index and FinalDestinationReached. A stop, the
// destination or the loss of the engine clears what the HMI would otherwise show stale. It is a
// lifecycle client with persisted guidance settings.
//
// Everything runs on the main manager's agent: calls through the proxy, lifecycle hooks, the
// route controller's notifications and the engine's events, which the listener adaptors pull
// there.

#include "blpersistency/ILifecycleClientPersistence.h"
#include "common/BLLogContext.h"
#include "common/AttributeSubscription.h"
#include "common/BLRoute.h"
#include "common/TrafficJamPilotSubscription.h"
#include "core/ResourcesBinder.h"
#include "destinationmemory/IBLDestinationMemory.h"
#include "guidance/ArrivalInfosAlternativesWithToll.h"
#include "guidance/BLManeuverDataHandler.h"
#include "guidance/BLManeuverInfoHandler.h"
#include "guidance/BLManeuverListHandler.h"
#include "guidance/BLRouteListHandler.h"
#include "guidance/BLSimpleManeuverHandler.h"
#include "guidance/BLTrafficAlternativeHandler.h"
#include "guidance/BLTrafficManeuverListHandler.h"
#include "guidance/BLWaypointHandler.h"
#include "guidance/IBLGuidanceController.h"
#include "idl/controller/navigation/GuidanceControllerBase.h"
#include "idl/fcallcpp/pellium/common/PersistenceProvider.h"
#include "idl/mgr/navigation/ExtCanMsgService.h"
#include "lifecycle/IBLConfigurationProvider.h"
#include "lifecycle/ILifecycleProvider.h"
#include "mainmanager/IInterfaceFactory.h"
#include "mainmanager/IListenerAdaptor.h"
#include "mainmanager/IProxyConnector.h"
#include "mw/IBLNavMiddleware.h"
#include "mw/INavMiddlewareListener.h"
#include "pellium/guidance/Guidance.h"
#include "pellium/guidance/GuidanceExported.h"
#include "pellium/guidanceviewer/GuidanceViewer.h"
#include "pellium/location/Location.h"
#include "pellium/roadbook/Roadbook.h"
#include "pos/IBLPositionController.h"
#include "proto/LocalGuidanceSettings.h"
#include "route/IRouteCtrlClient.h"
#include "tts/IBLTtsController.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace bl {
namespace mgr {
namespace icon {
class IBLIconLoader;
}  // namespace icon
namespace guidance {

class BLGuidanceController;

namespace detail {
namespace pellium = ::qz::sdk::com::quellor::pellium;
typedef ILifecycleClientPersistence<
    BLGuidanceController,
    ::qz::iface::adaptor::fcallcpp::com::quellor::pellium::common::PersistenceProvider,
    pellium::common::Persistence, proto::settings::guidance::GuidanceControllerSettings>
    SettingsClient;
typedef IListenerAdaptor::EngineListeners<pellium::guidance::Guidance,
                                          pellium::guidance::GuidanceExported,
                                          pellium::roadbook::Roadbook,
                                          pellium::guidanceviewer::GuidanceViewer,
                                          pellium::location::Location>
    EngineListeners;
}  // namespace detail

class BLGuidanceController : public ::qz::iface::mgr::com::quellor::navigation::GuidanceControllerBase,
                             public IBLGuidanceController,
                             public route::IRouteCtrlClient,
                             public detail::SettingsClient,
                             public detail::EngineListeners,
                             public IBLConfigurationObserver,
                             public IProxyConnector::IConnectorConsumer,
                             public IBLManeuverListHandlerObserver,
                             public IBLRouteTollObserver,
                             public IBLTrafficAlternativeHandlerObserver,
                             public IBLTrafficManeuverListHandlerObserver,
                             public mw::INavMiddlewareListener,
                             public pos::IPositionCtrlClient {
public:
    using Guidance = ::qz::iface::mgr::com::quellor::navigation::Guidance;
    using EngineGuidance = ::qz::sdk::com::quellor::pellium::guidance::Guidance;
    using EngineRoadbook = ::qz::sdk::com::quellor::pellium::roadbook::Roadbook;
    using Ticket = ::qz::sdk::com::quellor::pellium::Ticket;
    using Maneuver = ::qz::sdk::com::quellor::pellium::guidance::Maneuver;
    using ArrivalInfos = ::qz::iface::mgr::com::quellor::navigation::RouteInfos::ArrivalInfos;
    using ArrivalInfosAlternatives =
        ::qz::iface::mgr::com::quellor::navigation::RouteInfos::ArrivalInfosAlternatives;
    using NextManeuverInfos =
        ::qz::iface::mgr::com::quellor::navigation::GuidanceInfos::NextManeuverInfos;
    using LaneInfos = ::qz::iface::mgr::com::quellor::navigation::GuidanceInfos::LaneInfos;
    using RouteContainerPtr = IBLGuidanceController::RouteContainerPtr;
    using RoadBookUid = ::qz::sdk::com::quellor::pellium::roadbook::RouteUid;
    using RoadBookProgress = ::qz::sdk::com::quellor::pellium::roadbook::ProgressInformation;
    using RoadBookItem = ::qz::sdk::com::quellor::pellium::roadbook::UpdateInformation;
    using TravelTime = ::qz::sdk::com::quellor::pellium::roadbook::TravelTime;
    using ArrivalInfosAlternativeItem = ArrivalInfosAlternativesWithToll::Item;

    static constexpr const char* CLIENT_NAME = "bl.mgr.guidance.BLGuidanceController";
    // The system language codes that name a waypoint their own way, and the initial one.
    static constexpr std::int32_t ENGLISH_US = 15;
    static constexpr std::int32_t RUSSIAN = 42;
    static constexpr std::int32_t VIETNAMESE = 54;

    // The borrowed collaborators outlive the controller (the main manager owns them). The
    // clock gives the display time in seconds (the arrival times, the route list's too); the
    // system clock without.
    BLGuidanceController(const qz::core::ResourcesBinder& binder,
                         main::IInterfaceFactory* interfaceFactory,
                         ILifecycleProvider* lifecycleProvider,
                         route::IBLRouteController* routeController,
                         std::function<std::int64_t()> clock = nullptr);
    ~BLGuidanceController() override;
    BLGuidanceController(const BLGuidanceController&) = delete;
    BLGuidanceController& operator=(const BLGuidanceController&) = delete;

    // Guidance: answered at once without effect.
    void GetVersion(Call<Guidance::GetVersionRecord> call) override;
    void RestartGuidanceToLastDestination(Call<RestartGuidanceToLastDestinationRecord> call) override;
    void SetSpeedLimitData(Call<SetSpeedLimitDataRecord> call) override;
    void SpeakSamplePhrase(Call<SpeakSamplePhraseRecord> call) override;
    void SpeakPoiAlert(Call<SpeakPoiAlertRecord> call) override;
    void UpdateSafetyGuidanceSettings(Call<UpdateSafetyGuidanceSettingsRecord> call) override;
    void UpdateSafetyCameraSettings(Call<UpdateSafetyCameraSettingsRecord> call) override;
    // Voice guidance: the engine repeats its current announcement.
    void RetriggerAcousticOutput(Call<RetriggerAcousticOutputRecord> call) override;
    // Guidance start and stop.
    void StartGuidance(Call<StartGuidanceRecord> call) override;
    // The current location as the destination; guidance starts on the route the HMI then
    // chooses. An error without a current location.
    void StartRouteCalculationAndGuidance(Call<StartRouteCalculationAndGuidanceRecord> call) override;
    void StopGuidance(Call<StopGuidanceRecord> call) override;
    // The engine stops guiding; the guided route stays.
    void StopGuidanceNoCancelRoute(Call<StopGuidanceNoCancelRouteRecord> call) override;
    // The head unit stopped the navigation: the voice is muted and Carplay tells whether the
    // demo drive runs; guidance goes on.
    void stopGuidance();
    void SetRerouteOption(Call<SetRerouteOptionRecord> call) override;
    void stopNavi(Call<stopNaviRecord> call) override;
    void IsUpdateGuidedRoute(Call<IsUpdateGuidedRouteRecord> call) override;
    // Whether guidance ran when the settings were last stored.
    void RequestGuidanceRouteRecorveryStatus(
        Call<RequestGuidanceRouteRecorveryStatusRecord> call) override;
    // Settings.
    void UpdateGuidanceSettings(Call<UpdateGuidanceSettingsRecord> call) override;
    void UpdateGuidanceExtensionSettings(Call<UpdateGuidanceExtensionSettingsRecord> call) override;
    // Arrival.
    void SetDistanceToDestinationDisplay(Call<SetDistanceToDestinationDisplayRecord> call) override;
    void SetEstimatedArrivalTimeDisplay(Call<SetEstimatedArrivalTimeDisplayRecord> call) override;
    void SetDistanceToFuelEmpty(Call<SetDistanceToFuelEmptyRecord> call) override;
    void GetEtaToDestination(Call<GetEtaToDestinationRecord> call) override;
    // The arrival display of a route choice: arrival time or time to go, via or destination.
    void SwitchArrivalTimeType(Call<SwitchArrivalTimeTypeRecord> call) override;
    void SetDistanceToViaOrDestination(Call<SetDistanceToViaOrDestinationRecord> call) override;
    void SwitchArrivalTimeTypeAlternative(Call<SwitchArrivalTimeTypeAlternativeRecord> call) override;
    void SetDistanceToViaOrDestinationAlternative(
        Call<SetDistanceToViaOrDestinationAlternativeRecord> call) override;
    // The guidance view: the engine's picture of the next junction, shown or hidden.
    void SetGuidanceViewVisible(Call<SetGuidanceViewVisibleRecord> call) override;
    void SuppressGuidanceView(Call<SuppressGuidanceViewRecord> call) override;
    void SetEnlargeViewDisable(Call<SetEnlargeViewDisableRecord> call) override;
    // Maneuver lists: a window of the road book ahead, published as GuidanceManeuverList.
    void RequestGuidanceManeuverList(Call<RequestGuidanceManeuverListRecord> call) override;
    void RequestGuidanceManeuverNoRouteList(Call<RequestGuidanceManeuverNoRouteListRecord> call) override;
    // Travel times to points of the guided route, published as DistanceTraveTimeList.
    void RequestDistanceTraveTimeList(Call<RequestDistanceTraveTimeListRecord> call) override;

    // IBLManeuverListHandlerObserver.
    void onNextManeuver(const ManeuverStorage& storage) override;
    void onManeuverList(std::int32_t kind, std::uint32_t count,
                        const std::vector<ManeuverInfo>& list) override;
    void onClearTurnList() override;
    // A traffic alternative wants the guided route's remainder measured afresh.
    void updateDRGDestinationInfo() override;
    BLTrafficAlternativeHandler& trafficAlternativeHandler() { return m_trafficAlternativeHandler; }
    void onDistanceTraveTimeList(const std::vector<ManeuverTraveTime>& list) override;
    void onGeneralNoRoute(const GeneralNoRouteData& data) override;
    // Published as RouteUpdate.
    void onSubscribeUpdate(std::uint8_t routeHandle) override;
    // The waypoint table goes to the route controller, which keeps its copy.
    void onWaypointTravelTimes(const route::WaypointTravelTimes& times) override;
    // IBLTrafficManeuverListHandlerObserver: published as TrafficFlowList (in metres) and
    // DistanceToDestination.
    void onTrafficFlowList(const std::vector<TrafficFlowData>& list) override;
    void onDistanceToDestination(std::uint32_t distanceToEnd, std::uint32_t currentDistanceToEnd) override;
    BLTrafficManeuverListHandler& trafficManeuverListHandler() { return m_trafficManeuverListHandler; }
    BLWaypointHandler& waypointHandler() { return m_waypointHandler; }
    BLManeuverInfoHandler& maneuverInfoHandler() { return m_maneuverInfoHandler; }

    // IBLGuidanceController.
    void registerGuidanceCtrlClient(IGuidanceCtrlClient* client) override;
    // Where a started guidance's route goes as the last route; borrowed, may stay unset.
    void setDestinationMemory(dm::IBLDestinationMemory* destinationMemory) {
        m_destinationMemory = destinationMemory;
    }
    // The voice guidance setting mutes and unmutes it; borrowed, may stay unset.
    void setTtsController(tts::IBLTtsController* tts) { m_tts = tts; }
    // The main manager's icon loader; kept, not called.
    void setIconLoader(icon::IBLIconLoader* iconLoader) { m_iconLoader = iconLoader; }
    icon::IBLIconLoader* iconLoader() const { return m_iconLoader; }
    // Monotonic milliseconds, for the repeat's throttle (tests); the steady clock without.
    void setMonotonicClock(std::function<std::int64_t()> clock);
    void deregisterGuidanceCtrlClient(IGuidanceCtrlClient* client) override;
    void registerDetourClient(void* client) override {
        m_trafficAlternativeHandler.registerDetourClient(client);
    }
    void deregisterDetourClient(void* client) override {
        m_trafficAlternativeHandler.deregisterDetourClient(client);
    }
    void stopRouteGuidance() override;
    void reportCurrentDestination() override { sendDestinationNameToMiddleware(); }
    bool isGuidanceActive() override;
    const RouteContainerPtr& getGuidedRoute() override { return m_guidedRoute; }
    void startDemoGuidance(bool flag) override;
    void stopDemoGuidance() override;
    void requestManeuverList() override;
    // Published in ArrivalInfos at once, guided or not; valid while there is a text.
    void setTollDataForArrivalInfos(const std::vector<std::string>& texts,
                                    std::uint32_t routeHandle) override;
    void notifyArrivalInfosAlternatives(std::int32_t distanceCm, std::int32_t timeS,
                                        const RouteContainerPtr& route) override;
    bool checkMutiArrivalInfoTollInfo(route::RouteTollDataMap tollData) override {
        return m_arrivalInfosWithToll.checkMutiArrivalInfoTollInfo(tollData);
    }
    bool checkSimpleArrivalInfoTollInfo(route::RouteTollDataMap tollData) override {
        return m_arrivalInfosWithToll.checkSimpleArrivalInfoTollInfo(tollData);
    }
    void notifyArrivalInfosAlternativesToll() override;
    void notifyArrivalInfosToll() override;
    void setDestinationInfos(
        const ::qz::iface::mgr::com::quellor::navigation::RouteInfos::DestinationInfos& infos) override {
        setAttributeDestinationInfos({infos});
    }
    void approachAvoidArea(const std::vector<std::string>& names, bool flag) override;
    void approachStoredLocation(const std::string& soundPath) override;
    void setResidualMileage(std::int32_t vehicleType, std::int32_t distanceKm, bool lowPower) override;
    void setGuidanceLightMode(std::int32_t value) override;
    // IBLRouteTollObserver: the route controller keeps a route's toll until guidance took it.
    void onRouteTollDeleteRequest(std::uint8_t routeHandle) override;
    // The route list, kept by its handler.
    void registerRouteListClient(IRouteListClient* client) override;
    void deregisterRouteListClient(IRouteListClient* client) override;
    void startRouteListInfo(std::uint32_t index, std::int32_t configuration) override;
    void requestRouteList(std::uint32_t index, std::uint32_t start, std::uint32_t num) override;
    void isSendRouteInfo(bool on) override;
    void stopRouteListInfo(std::uint32_t index) override;
    void startHighwayListInfo() override { m_routeListHandler.startHighwayListInfo(); }
    void requestHighwayList(std::uint32_t index, std::uint32_t start, std::uint32_t num) override {
        m_routeListHandler.requestHighwayList(index, start, num);
    }
    void stopHighwayListInfo() override { m_routeListHandler.stopHighwayListInfo(); }
    bool getFirstHighwayEntryOnRoute(std::vector<std::uint8_t>& locationId,
                                     std::uint32_t& waypointIndex) override {
        return m_routeListHandler.getFirstHighwayEntryOnRoute(locationId, waypointIndex);
    }
    bool getLastHighwayExitOnRoute(std::vector<std::uint8_t>& locationId,
                                   std::uint32_t& waypointIndex) override {
        return m_routeListHandler.getLastHighwayExitOnRoute(locationId, waypointIndex);
    }
    bool getRouteListElementInfo(std::uint32_t index, std::uint32_t& routeUid, std::uint32_t& watermark,
                                 RouteSection& section, RouteContainerPtr& route) override {
        return m_routeListHandler.getRouteListIndex(index, routeUid, watermark, section, route);
    }
    // The main manager's timers (the route list's refresh).
    void setTimerMgr(const qz::comm::DynamicProxy<BLRouteListHandler::TimerMgr>& timerMgr) {
        m_logContext.debug("setTimerMgr");
        m_routeListHandler.setTimerMgr(timerMgr);
    }
    BLRouteListHandler& routeListHandler() { return m_routeListHandler; }
    // The framework's Adas: its traffic-jam pilot state switches the autonomous-driving start
    // option and restarts the running guidance with it.
    void setFrameworkAdas(const qz::comm::DynamicProxy<common::TrafficJamPilotSubscription::Adas>& adas);
    // At system stop: the traffic-jam pilot subscription ends until the next setFrameworkAdas.
    void releaseFrameworkAdas() { m_trafficJamPilot.end(); }
    // The host's CAN messages: their automated-driving status switches the option too, and
    // restarts a running guidance with it.
    using ExtCanMsgService = ::qz::iface::mgr::com::quellor::navigation::ExtCanMsgService;
    void setExtCanMsgService(const qz::comm::DynamicProxy<ExtCanMsgService>& proxy) {
        m_logContext.debug("setProxy");
        m_adStatus.setProxy(proxy);
    }
    // At system stop, while the host's agent still takes the sign-out.
    void releaseExtCanMsgService() { m_adStatus.end(); }
    // An automated-driving status as the CAN message carries it (0 inactive, 1 active).
    void onAdStatus(std::uint8_t status);
    // The head unit learns that guidance starts and stops, and the destination's name;
    // borrowed, may stay unset.
    void setNavMiddleware(mw::IBLNavMiddleware* middleware) { m_navMiddleware = middleware; }
    // INavMiddlewareListener: a name the head unit missed goes out now.
    void onConnectOutside() override;
    // The system language names a waypoint ahead in the next-maneuver panel.
    void onSystemLanguageChanged(const int32_t& languageCode) override;
    // The navigation back in the foreground speaks again (after the head unit's StopNavi).
    void onSetSysFgBg(bool background) override;
    void onSetNavFgBg(int naviForeBack) override;
    // Its light mode switches the guidance view's theme; borrowed, may stay unset.
    void setConfigurationProvider(IBLConfigurationProvider* provider) {
        m_configurationProvider = provider;
        m_routeListHandler.setConfigurationProvider(provider);
    }
    // IBLConfigurationObserver.
    void onUpdate(const TConfigurationPropertyIds& propertyId) override;
    // The road the vehicle is on comes from it (RoadOnHighway, SpeedLimit); registered with
    // while the controller runs. Borrowed, may stay unset.
    void setPositionController(pos::IBLPositionController* positionController) {
        m_positionController = positionController;
    }
    // IPositionCtrlClient: published only while the system is ready (the highway flag) or
    // guidance is active (the speed limit), and only when the value changed.
    void onRoadAttributesChanged(const pos::RoadAttributes& attributes) override;
    void onSpeedLimitChanged(std::int32_t speedLimit) override;
    // Its current position tells the simple maneuver handler whether the vehicle moved;
    // observed from the start on. Borrowed, may stay unset.
    void setPositionProvider(pos::IBLPositionProvider* provider) { m_positionProvider = provider; }
    // A position announcement: property 0 compares the current position with the remembered one.
    void onPositionUpdate(pos::TPositionPropertyIds propertyId);
    bool isVehicleMoved() const { return m_simpleManeuverHandler.isMoved(); }
    void onSystemStateChanged(const std::int32_t& systemState) override { m_systemState = systemState; }
    // Whether the position controller's demo drive runs; none means never.
    void setDemoStatus(std::function<bool()> demoRunning) { m_demoRunning = std::move(demoRunning); }
    // The position controller's flag of a demo drive stopped: reached waypoints count as the
    // demo's while it is set, and every guidance status change clears it. None means never set.
    void setDemoStopFlag(std::function<bool()> isStopped, std::function<void(bool)> setStopped) {
        m_demoStopped = std::move(isStopped);
        m_setDemoStopped = std::move(setStopped);
    }
    // Where the intersection information mode goes with every publication of the settings (the
    // map's traffic lights).
    void setTrafficLightSink(std::function<void(std::int32_t)> sink) {
        m_trafficLightSink = std::move(sink);
    }
    // Where the traffic announcement setting goes at every apply (the traffic controller).
    void setTrafficAnnouncementSink(std::function<void(bool)> sink) {
        m_trafficAnnouncementSink = std::move(sink);
    }
    // A traffic-jam pilot state as the subscription delivers it (0 operating, 1 deactivating).
    void onTrafficJamPilotState(std::int32_t state);
    // Starts guidance on the current route anew, from a clean guided-route state.
    void restartGuidance();
    bool isAutonomousDrivingActive() const { return m_autonomousDrivingIsActive; }

    // IRouteCtrlClient.
    void newRouteAvailable(const RouteContainerPtr& route) override;
    void removeRoute(const RouteContainerPtr& route) override;

    // Lifecycle.
    const char* getClientName() override { return CLIENT_NAME; }
    void onStart() override;
    void onStop(int emergency) override;
    void onSessionHandleChanged(std::uint8_t sessionHandle) override;
    void applySettings(std::int32_t force) override;
    void resetOperation(std::int32_t resetType) override;
    void executePersistSettings() override;

    // IConnectorConsumer.
    void onConnectionChanged(bool allConnected) override;

    // Engine guidance.
    void onSetRouteCalculationMode(Ticket ticket) override;
    void onSetRouteCalculationModeError(Ticket ticket) override;
    void onSetRouteCalculationModeNotProcessed(Ticket ticket) override;
    void onStartGuidance(Ticket ticket) override;
    void onStartGuidanceError(Ticket ticket) override;
    void onStartGuidanceNotProcessed(Ticket ticket) override;
    void onStopGuidance(Ticket ticket, std::int32_t value) override;
    void onStopGuidanceError(Ticket ticket) override;
    void onStopGuidanceNotProcessed(Ticket ticket) override;
    void onGuidanceStatusChanged(std::int32_t status) override;
    void onGuidanceManeuverInfo(bool valid, std::uint8_t route, std::int16_t maneuverHandle,
                                std::int32_t distanceCm, std::int32_t phase,
                                std::int32_t nextPhase, std::uint16_t calculatedNumber) override;
    void onWaypointReached(bool isDestination) override;
    // The maneuver lists the handlers asked for.
    void onGetManeuversList(Ticket ticket, std::uint16_t numberOfManeuvers,
                            const std::vector<Maneuver>& maneuvers) override;
    void onGetManeuversListError(Ticket ticket) override;
    void onGetManeuverMetaInfoListExported(
        Ticket ticket,
        const std::map<std::uint16_t, ::qz::sdk::com::quellor::pellium::guidance::ManeuverMetaInfo>& metaInfos)
        override;
    // NotifyActiveRouteChange: off the route until a route is taken again or guidance ends.
    void onActiveRouteChanged(std::int32_t cause) override;
    // Engine road book.
    void onGetRemainingTravelTime(
        Ticket ticket, std::uint8_t route, ::qz::sdk::com::quellor::pellium::roadbook::RouteUid uid,
        const std::vector<::qz::sdk::com::quellor::pellium::roadbook::TravelTime>& times) override;
    void onGetRemainingTravelTimeError(Ticket ticket) override;
    void onVehiclePositionInformation(
        const std::vector<::qz::sdk::com::quellor::pellium::roadbook::VehiclePosition>& positions)
        override;
    // The guided route's own road book: its waypoints and where it starts.
    void onSubscribe(Ticket ticket, std::uint32_t subscriptionHandle, std::uint8_t route,
                     RoadBookUid uid, std::int32_t routePathRole,
                     const std::vector<RoadBookProgress>& progress) override;
    void onSubscribeError(Ticket ticket) override;
    void onSubscribeNotProcessed(Ticket ticket) override;
    void onUnsubscribe(Ticket ticket, std::uint32_t subscriptionHandle) override;
    void onUnsubscribeError(Ticket ticket) override;
    void onUnsubscribeNotProcessed(Ticket ticket) override;
    void onProgressNotification(std::uint8_t route, RoadBookUid uid,
                                const std::vector<RoadBookProgress>& progress) override;
    void onProgressNotificationError() override;
    void onSubscriptionUpdate(const std::vector<std::uint32_t>& subscriptionHandles,
                              std::uint8_t route, RoadBookUid uid) override;
    void onSubscriptionUpdateError() override;
    void onVehiclePositionInformationError() override;

    // Engine guidance viewer.
    void onGuidanceViewWindow(std::int16_t maneuverHandle, std::int32_t visibilityMode,
                              std::int32_t viewKind) override;
    void onGuidanceViewWindowError() override;
    void onSetViewKindDisplaySettingList(Ticket ticket) override;
    void onSetViewKindDisplaySettingListError(Ticket ticket) override;

    // The decision point ahead: its intersection name goes to the clients, its lanes become
    // LaneInfos shortly before it.
    void onGetDecisionPointInfo(
        Ticket ticket,
        const std::vector<::qz::sdk::com::quellor::pellium::guidance::DecisionPointInfo>& infos) override;
    void onGetDecisionPointInfoError(Ticket ticket) override;
    // The announcement configuration's answers are only logged; a failure is not repeated.
    void onSetAnnouncementConfig(Ticket ticket) override;
    void onSetAnnouncementConfigError(Ticket ticket) override;
    // Engine location: the names of the road and road number the vehicle is on.
    void onResolveLocationId(std::uint32_t requestId, std::int32_t kind,
                             const ::qz::sdk::com::quellor::pellium::location::ResolvedLocation& answer) override;
    void onResolveLocationIdError(std::uint32_t requestId) override;
    void onResolveLocationIdNotProcessed(std::uint32_t requestId) override;

    // The maneuver shown as next: what NextManeuverInfos carries (a record of its own, so that
    // the conversion can be tested apart). Its lines go to `log`, the controller's context.
    static NextManeuverInfos nextManeuverInfos(const common::BLLogContext& log, const Maneuver& maneuver,
                                               std::uint32_t distanceMetres,
                                               std::uint32_t travelTimeS, std::uint32_t etaTime,
                                               std::uint32_t waypointIndex,
                                               std::int32_t systemLanguage = ENGLISH_US,
                                               const SimpleManeuverMetaInfo& metaInfo = SimpleManeuverMetaInfo(),
                                               std::int16_t maneuverHandle = -1);

    // What the tests look at.
    std::int32_t getOperationState() const { return m_operationState; }
    const LocalGuidanceSettings& settings() const { return m_guidanceSettings; }
    // The guided route's waypoints not yet reached, the destination last.
    const std::vector<RoadBookItem>& waypointsAhead() const { return m_waypointInfoList; }
    // The guided route's road-book subscription and the calculation it follows.
    std::uint32_t roadBookSubscriptionHandle() const { return m_roadBookSubscriptionHandle; }
    const RoadBookUid& routeIdentification() const { return m_routeIdentification; }
    // The maneuver data's road-book subscription of the guided route.
    std::uint32_t maneuverRoadBookHandle() const { return m_maneuverDataHandler.subscriptionHandle(); }

protected:
    void logNotServed(const char* line) override { m_logContext.debug("%s", line); }

private:
    void startGuidance(const RouteContainerPtr& route);
    // The mode a start asked for was refused: the start fails.
    void modeRequestFailed();
    // The maneuver data handler's road book of the guided route, and the list made from it.
    void releaseManeuverRoadBook();
    void cleanUpGuidance();
    void resetArrivalState();
    // What a new start on the guided route begins again: maneuvers, car position, arrival.
    void resetTracking();
    void finishStop();
    void subscribeEngine();
    void subscribeRoadBookNotifications();
    void unsubscribeEngine();
    void notifyGuidedRouteChanged();
    void notifyGuidanceStateChanged(bool active);
    void persistGuidanceActive(bool active);
    // The next maneuver and arrival, published from the engine's figures.
    // The record's entries from a remaining distance and time to the end: one per destination
    // of the guided route, or one for the route's end.
    void fillArrivalInfos(std::uint32_t distanceCm, std::uint32_t timeS, ArrivalInfos& record,
                          bool withWaypoints);
    void fillArrivalInfo(std::int32_t distanceCm, std::int32_t timeS,
                         ::qz::iface::mgr::com::quellor::navigation::RouteInfos::ArrivalInfo& info);
    ::qz::iface::mgr::com::quellor::navigation::RouteInfos::DateTime arrivalTime(std::int32_t timeS) const;
    // A route's arrival for a route choice, next and final destination the same.
    ArrivalInfosAlternativeItem alternativeArrivalItem(std::int32_t distanceCm, std::int32_t timeS,
                                                       const RouteContainerPtr& route) const;
    void publishArrivalInfosAlternatives(ArrivalInfosAlternatives& record);
    // Published only when it changes.
    void publishFuelEmpty(bool empty);
    // The guided route's road book: subscribed when the engine guides it, dropped with it.
    // Path role 1 the guided route's road book, 3 the road names of free driving.
    void subscribeRouteRoadBook(std::int32_t pathRole = 1);
    void dropRouteRoadBook();
    // The waypoints and the vehicle's place on the route collected so far.
    void forgetRouteRoadBook();
    void processNotificationSet(std::uint8_t route, RoadBookUid uid,
                                const std::vector<RoadBookProgress>& progress);
    // A set and its items, at debug level.
    void logNotificationSet(const RoadBookProgress& set) const;
    void updateDestinationInfo(std::uint32_t distanceCm);
    // The guided route's remaining travel time from distanceCm to the end, answered under ticket.
    void requestTimeToEnd(std::uint32_t distanceCm, Ticket ticket);
    // The guided route's remainder from the vehicle, for the traffic alternative's comparison.
    void requestDrgDestinationInfo();
    // The position entries to the route list and the route controller, once the vehicle moved
    // more than 10 m since they last had them.
    void forwardVehiclePosition(
        const std::vector<::qz::sdk::com::quellor::pellium::roadbook::VehiclePosition>& positions,
        std::uint32_t distanceCm);
    // The road-book items of free driving or the guided route that are not waypoints.
    void collectRoadBookItems(const RoadBookProgress& set);
    // The road name or number item (type) the vehicle at distanceCm is on, its name asked for.
    void updateCurrentRoadbookItem(std::uint32_t distanceCm, std::int32_t type,
                                   std::vector<RoadBookItem>& items);
    void resolveLocationName(std::int32_t type, const std::vector<std::uint8_t>& locationId);
    // The road name (type 1510) or number (1511) to every client.
    void notifyRoadText(std::int32_t type, const std::string& text);
    void updateDecisionPoints(std::uint32_t distanceCm);
    void requestDecisionPointInfo(const std::vector<std::uint8_t>& locationId);
    // One of this controller's decision-point requests, wanted or not.
    static bool ownDecisionPointTicket(Ticket ticket);
    void notifyLaneInfos(const LaneInfos& lanes);
    // Decision points, road names and numbers collected, and what was made of them.
    void forgetRoadBookElements();
    // The locale changed: the names of the current road and decision point anew.
    void refreshLocationNames();
    void skipWayPoint(std::uint32_t distanceCm);
    void removeWaypoint();
    void notifyArrivalInfos();
    void publishSettings();
    void applyVoiceGuidanceMode();
    // The lane voice guidance switch (in the engine's announcement configuration) and the
    // traffic announcements (to the traffic controller), at the start and each connection.
    void sendAnnouncementSettings();
    // The voice (male or female) to the speech output, at the start or by the apply step.
    void applyAudioTone(bool atStart);
    // To the head unit, while it is connected: guidance starting (0, 0) or stopping (0, 1).
    void sendGuidanceInfo(std::int32_t mode, std::int32_t action);
    void unmuteInForeground();
    void sendDestinationNameToMiddleware();
    // The guidance view.
    void startGuidanceViewer();
    void stopGuidanceViewer();
    void setEnlargeViewMode(bool enable);
    void updateGuidanceLightMode();
    void setGuidanceViewVisible(std::int32_t mode);
    void publishManeuverView(std::int32_t viewKind);
    void startRoadBookHandlers();
    void stopRoadBookHandlers();
    void subscribeGuidedRoadBook();
    // The route controller's calculated route, or the one guidance started with when it has
    // none.
    bool calculatedRoute(common::BLRoute& route) const;

    main::IInterfaceFactory* const m_interfaceFactory;
    route::IBLRouteController* const m_routeController;
    EngineGuidance* m_guidanceControl = nullptr;
    EngineRoadbook* m_roadBook = nullptr;
    ::qz::sdk::com::quellor::pellium::guidance::GuidanceExported* m_guidanceExport = nullptr;
    ::qz::sdk::com::quellor::pellium::guidanceviewer::GuidanceViewer* m_guidanceViewer = nullptr;
    IBLConfigurationProvider* m_configurationProvider = nullptr;
    mw::IBLNavMiddleware* m_navMiddleware = nullptr;
    // The destination's name waits for the head unit to connect.
    bool m_waypointNamePending = false;
    // The guidance view: the HMI's last visibility and suppression, and the engine's view kind
    // last reported visible (0 none).
    std::int32_t m_VisibilityMode = 0x8FFF;
    std::int32_t m_SuppressMode = 2;
    std::int32_t m_lastViewKind = 0;
    const std::uint8_t m_guidanceViewHandle = 0;
    common::BLLogContext m_logContext;
    std::function<std::int64_t()> m_clock;
    std::uint8_t m_sessionHandle = 0;
    LocalGuidanceSettings m_guidanceSettings;
    bool m_settingsChanged = false;
    bool m_voiceGuidanceModeChanged = false;
    bool m_crossPointDisplayedChanged = false;
    bool m_settingsReset = false;
    std::set<IGuidanceCtrlClient*> m_guidanceCtrlClients;
    Call<StartGuidanceRecord> m_pendingStartGuidanceCall;
    bool m_startGuidanceAfterCalculation = false;
    Call<StopGuidanceRecord> m_pendingStopGuidanceCall;
    // The engine's mode reply starts guidance only after a start asked for the mode.
    bool m_startAfterMode = false;
    bool m_stopPending = false;
    // The engine went away: nothing it would answer is waited for.
    bool m_engineLost = false;
    std::int32_t m_lastGuidanceStatus = 0x60;
    // The maneuver handle that the view's maneuverId and the next-maneuver line show: -1, which
    // the clean-ups set again; the engine's handles go to the simple maneuver handler.
    std::int16_t m_currentManeuverHandle = -1;
    // Where the vehicle is on the guided route; none before the first position.
    bool m_hasCarPosition = false;
    std::uint32_t m_currentCarPosition = 0;
    std::int64_t m_lastPositionUpdateMs = 0;
    RoadBookUid m_routeIdentification;
    // The guided route's decision points, road names and road numbers ahead, in road-book
    // order; the item of each type the vehicle is on (the decision point asked for under 3).
    std::vector<RoadBookItem> m_decisionPointList;
    std::vector<RoadBookItem> m_roadNameList;
    std::vector<RoadBookItem> m_roadNumberList;
    std::map<std::int32_t, RoadBookItem> m_currentRoadbookItems;
    // The engine's last answer for the decision point ahead; whether it was asked for; 3 while
    // its lanes are shown as LaneInfos, 0 otherwise.
    std::vector<::qz::sdk::com::quellor::pellium::guidance::DecisionPointInfo> m_decisionPointInfoList;
    bool m_firstDecision = false;
    std::int32_t m_decisionLaneState = 0;
    // The one decision-point request whose answer is still wanted (null: none); each request
    // has a ticket of its own, so a late answer to one let go cannot pass for a later one.
    Ticket m_decisionPointTicket = nullptr;
    std::uintptr_t m_lastDecisionPointRequest = 0;
    ::qz::sdk::com::quellor::pellium::location::Location* m_location = nullptr;
    // Name requests in flight: request id to the element type it names.
    std::map<std::uint32_t, std::int32_t> m_resolveRequests;
    std::uint32_t m_lastResolveRequest = 0;
    // "guid_roadbook": without it nothing is subscribed and no travel time asked for.
    bool m_roadBookEnabled = false;
    std::uint32_t m_roadBookSubscriptionHandle = 0;
    bool m_roadBookSubscribing = false;
    std::uint32_t m_roadBookSubscribesInFlight = 0;
    // The waypoints ahead in arrival order, the destination (at 0) last; how many the road
    // book gave, and the furthest one's distance to the end and the vehicle's distance to it.
    std::vector<RoadBookItem> m_waypointInfoList;
    std::size_t m_waypointsReceived = 0;
    std::int64_t m_dist2destfirstWaypoint = 0;
    std::int64_t m_dist2firstWaypoint = 0;
    std::int64_t m_waypointArrivalThresholdCm = 0;  // read from the configuration at start
    // Each waypoint's distance to the end and the travel time from there to the end.
    std::vector<TravelTime> m_travelTimeList;
    // The route calculation those travel times are of.
    std::uint8_t m_travelTimeRoute = 0;
    RoadBookUid m_travelTimeUid;
    ArrivalInfos m_arrivalInfos;
    // The route the toll texts of m_arrivalInfos were given for (0: none).
    std::uint32_t m_tollTextsRouteHandle = 0;
    // The arrival of a single route of a route choice, and of the choice's routes (with their
    // toll) and of the single calculated route (with its toll).
    ArrivalInfos m_alternativeArrivalInfos;
    ArrivalInfosAlternatives m_arrivalInfosAlternatives;
    ArrivalInfosAlternatives m_routeArrivalInfosAlternatives;
    ArrivalInfosAlternativesWithToll m_arrivalInfosWithToll;
    // The vehicle's range as last reported, and the fuel-empty warning last published.
    std::int32_t m_residualMileageKm = 10000;
    std::int32_t m_vehicleType = 0;
    bool m_lowPower = false;
    bool m_fuelEmptyPublished = false;
    IProxyConnector::Connector m_connector;
    // Last: its engine route is deleted while the route controller is still there.
    RouteContainerPtr m_guidedRoute;
    dm::IBLDestinationMemory* m_destinationMemory = nullptr;
    // The calculated route's waypoints when guidance was started: stored as the last route.
    // The current destination's place in the route's waypoint list.
    std::uint32_t hmiWaypointIndex() const;
    common::BLRoute m_locationList;
    // The road book of the guided route and the maneuver list over it.
    BLManeuverDataHandler m_maneuverDataHandler;
    BLManeuverTraveTime m_maneuverTraveTime;
    BLManeuverUpdateHandler m_maneuverUpdateHandler;
    BLManeuverListHandler m_maneuverListHandler;
    BLSimpleManeuverHandler m_simpleManeuverHandler;
    bool m_roadBookHandlersStarted = false;
    // The traffic along the guided route (constructed and observed, not started), the
    // waypoints' travel times and the travel time to the next maneuver.
    BLTrafficManeuverListHandler m_trafficManeuverListHandler;
    BLWaypointHandler m_waypointHandler;
    BLManeuverInfoHandler m_maneuverInfoHandler;
    // The route list of the guided route.
    BLRouteListHandler m_routeListHandler;
    bool m_roadBookSubscribed = false;
    // Detour proposals (RouteUpdateForDRG) from the engine's traffic alternatives.
    BLTrafficAlternativeHandler m_trafficAlternativeHandler;
    // The traffic alternative waits for the guided route's remainder: asked for at the next
    // position when there was none yet.
    bool m_drgDestinationPending = false;
    // Metres the vehicle moved since the position went out to the route list and the route
    // controller, from the last position entry taken.
    std::int64_t m_forwardedMovementM = 0;
    bool m_hasLastPositionEntry = false;
    std::uint32_t m_lastPositionEntryCm = 0;
    // Voice guidance.
    tts::IBLTtsController* m_tts = nullptr;
    icon::IBLIconLoader* m_iconLoader = nullptr;
    std::int32_t m_systemLanguage = ENGLISH_US;
    std::function<std::int64_t()> m_monotonicMs;
    std::int64_t m_lastRetriggerTime = 0;
    pos::IBLPositionController* m_positionController = nullptr;
    // The position provider's announcements reach onPositionUpdate through this observer.
    class PositionObserver : public pos::IBLPositionObserver {
    public:
        explicit PositionObserver(BLGuidanceController& owner) : m_owner(owner) {}
        void onUpdate(const pos::TPositionPropertyIds& propertyId) override { m_owner.onPositionUpdate(propertyId); }

    private:
        BLGuidanceController& m_owner;
    };
    pos::IBLPositionProvider* m_positionProvider = nullptr;
    PositionObserver m_positionObserver{*this};
    // Where the vehicle last counted as moved; back to 0/0 when guidance stops.
    qz::nav::geo::GeoPos m_lastMovedPosition;
    std::int32_t m_systemState = 0;
    // The RoadOnHighway and SpeedLimit values last published (0: no limit since guidance began).
    bool m_lastHighwayFlag = false;
    std::uint32_t m_lastSpeedLimit = 0;
    // Automated driving reported active: every guidance start asks for its option.
    bool m_autonomousDrivingIsActive = false;
    std::function<bool()> m_demoRunning;
    std::function<bool()> m_demoStopped;
    std::function<void(bool)> m_setDemoStopped;
    std::function<void(std::int32_t)> m_trafficLightSink;
    std::function<void(bool)> m_trafficAnnouncementSink;
    common::TrafficJamPilotSubscription m_trafficJamPilot;
    common::AttributeSubscription<ExtCanMsgService::NaviSignalADStatusAttribute> m_adStatus;
};

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
