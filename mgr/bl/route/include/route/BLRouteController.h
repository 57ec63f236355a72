#pragma once

// The route controller: serves Routing and RouteInfosExtension for the main manager (behind
// its proxy) and is the BL's one user of the engine's route calculation. It keeps the edited
// waypoint list, the route being calculated and the adopted route, each engine route held by
// a shared BLRouteContainer that deletes it in the engine when its last holder lets go, and
// publishes every calculation's progress through the Routing attributes: IN_PROGRESS when it
// starts, and always one final status (completed, failed with the engine's code, or
// cancelled). It is a lifecycle client with persisted route settings.
//
// Everything runs on the main manager's agent: calls through the proxy, lifecycle hooks and
// the engine's replies, which the listener adaptor pulls there.
//
// Personal data (place names, addresses, phone numbers, coordinates) stays out of the log
// (mgr/bl/README.md): lines name waypoints by index.

#include "blpersistency/ILifecycleClientPersistence.h"
#include "common/BLLocation.h"
#include "common/BLLogContext.h"
#include "common/BLRoute.h"
#include "common/BLRouteContainer.h"
#include "common/IRouteDeleter.h"
#include "core/ResourcesBinder.h"
#include "guidance/IBLGuidanceController.h"
#include "guidance/IRouteListClient.h"
#include "idl/controller/navigation/RouteInfosExtensionControllerBase.h"
#include "idl/controller/navigation/RoutingControllerBase.h"
#include "idl/fcallcpp/pellium/common/PersistenceProvider.h"
#include "lifecycle/ILifecycleProvider.h"
#include "mainmanager/IInterfaceFactory.h"
#include "mainmanager/IListenerAdaptor.h"
#include "mainmanager/IProxyConnector.h"
#include "pellium/learning/Learning.h"
#include "pellium/route/Routing.h"
#include "pellium/toll/Toll.h"
#include "proto/LocalRouteSettings.h"
#include "route/BLRouteAvoidAreas.h"
#include "route/BLRouteBlockingHandler.h"
#include "route/BLRouteControllerTicket.h"
#include "route/BLRouteSettings.h"
#include "route/BLRouteTollHandler.h"
#include "route/ConfigFromIni.h"
#include "route/IRouteCtrlClient.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace bl {
namespace mgr {
namespace route {

class BLRouteController;

namespace detail {
namespace pellium = ::qz::sdk::com::quellor::pellium;
typedef ILifecycleClientPersistence<
    BLRouteController,
    ::qz::iface::adaptor::fcallcpp::com::quellor::pellium::common::PersistenceProvider,
    pellium::common::Persistence, proto::settings::route::RouteControllerSettings>
    SettingsClient;
// The blocking and road-book events are the blocking handler's; the controller's own
// listeners on them (and on learning) let the connection wait for those services.
typedef IListenerAdaptor::EngineListeners<pellium::route::Routing, pellium::toll::Toll,
                                          pellium::learning::Learning, pellium::blocking::Blocking,
                                          pellium::roadbook::Roadbook>
    EngineListeners;
}  // namespace detail

class BLRouteController
    : public ::qz::iface::mgr::com::quellor::navigation::RoutingControllerBase,
      public ::qz::iface::mgr::com::quellor::navigation::RouteInfosExtensionControllerBase,
      public IBLRouteController,
      public common::IRouteDeleter,
      public IBlockingHandlerObserver,
      public detail::SettingsClient,
      public detail::EngineListeners,
      public IBLRouteTollHandlerObserver,
      public IProxyConnector::IConnectorConsumer,
      public guidance::IRouteListClient,
      public guidance::IGuidanceCtrlClient {
public:
    using Routing = ::qz::iface::mgr::com::quellor::navigation::Routing;
    using RouteInfosExtension = ::qz::iface::mgr::com::quellor::navigation::RouteInfosExtension;
    using EngineRouting = ::qz::sdk::com::quellor::pellium::route::Routing;
    using Ticket = ::qz::sdk::com::quellor::pellium::Ticket;
    using RouteHandle = ::qz::sdk::com::quellor::pellium::route::RouteHandle;
    using RouteContainerPtr = IRouteCtrlClient::RouteContainerPtr;
    using WayPointData = ::qz::iface::mgr::com::quellor::navigation::RouteInfos::WayPointData;

    static constexpr const char* CLIENT_NAME = "bl.mgr.route.BLRouteController";
    // The transportation means of every calculation (a car).
    static constexpr std::int32_t TRANSPORTATION_MEANS_CAR = 384;
    // The overview keys asked for, in this order.
    static const std::vector<std::uint16_t> OVERVIEW_KEYS;

    // The factory and the lifecycle provider are borrowed; the main manager owns them. The
    // clock gives the display time in seconds (etaTime); the system clock without one.
    BLRouteController(const qz::core::ResourcesBinder& binder,
                      main::IInterfaceFactory* interfaceFactory,
                      ILifecycleProvider* lifecycleProvider,
                      std::function<std::int64_t()> clock = nullptr);
    ~BLRouteController() override;
    BLRouteController(const BLRouteController&) = delete;
    BLRouteController& operator=(const BLRouteController&) = delete;

    // Routing.
    void GetVersion(Call<Routing::GetVersionRecord> call) override;
    // The engine forgets the routes and destinations it learnt; always answered with result.
    void DeleteLearnedRoutes(Call<DeleteLearnedRoutesRecord> call) override;
    // Stored and marked changed; applySettings pushes and writes them.
    void UpdateRouteCriteriaSettings(Call<UpdateRouteCriteriaSettingsRecord> call) override;
    void UpdateRouteOptionSettings(Call<UpdateRouteOptionSettingsRecord> call) override;
    void UpdateVehicleProfileSettings(Call<UpdateVehicleProfileSettingsRecord> call) override;
    void CancelRouteCalculation(Call<CancelRouteCalculationRecord> call) override;
    // Not served: each writes its own line and is answered with result and the default record,
    // as every operation the controller does not serve.
    void ApplySettingsToRoute(Call<ApplySettingsToRouteRecord> call) override;
    void SetStartPosition(Call<SetStartPositionRecord> call) override;
    void DeleteStartPosition(Call<DeleteStartPositionRecord> call) override;
    void StopRouteCalculation(Call<StopRouteCalculationRecord> call) override;
    void StartRangePredictionAtWaypointOrDestination(
        Call<StartRangePredictionAtWaypointOrDestinationRecord> call) override;
    void StopRangePredictionAtWaypointOrDestination(
        Call<StopRangePredictionAtWaypointOrDestinationRecord> call) override;
    void SkipWaypoint(Call<SkipWaypointRecord> call) override;
    void SetRouteCriterionForOptimization(Call<SetRouteCriterionForOptimizationRecord> call) override;
    void SetTimeWindowsForAllWaypoints(Call<SetTimeWindowsForAllWaypointsRecord> call) override;
    void SetFinalDestinationForOptimization(Call<SetFinalDestinationForOptimizationRecord> call) override;
    void SetOptimizationRange(Call<SetOptimizationRangeRecord> call) override;
    void ApplyRouteOptimization(Call<ApplyRouteOptimizationRecord> call) override;
    void CancelRouteOptimization(Call<CancelRouteOptimizationRecord> call) override;
    void SetOptimizationSettingsForRoute(Call<SetOptimizationSettingsForRouteRecord> call) override;
    void AcceptTrafficImpactRouteAlternative(Call<AcceptTrafficImpactRouteAlternativeRecord> call) override;
    void RejectTrafficImpactRouteAlternative(Call<RejectTrafficImpactRouteAlternativeRecord> call) override;
    void StartStoredRouteCalculation(Call<StartStoredRouteCalculationRecord> call) override;
    void AddAvoidAreaB(Call<AddAvoidAreaBRecord> call) override;
    void ModifyAvoidAreaB(Call<ModifyAvoidAreaBRecord> call) override;
    // A set of routes is calculated and chosen through the map (calculateAlternativeRoutes,
    // activateHighlightedRoute): these two only write their lines and answer with result.
    void CalculateMoreRoutes(Call<CalculateMoreRoutesRecord> call) override;
    void ActivateHighlightedRoute(Call<ActivateHighlightedRouteRecord> call) override;
    void RequestWaypointList(Call<RequestWaypointListRecord> call) override;
    void ApplyWaypointListChange(Call<ApplyWaypointListChangeRecord> call) override;
    // The location input's current location as the destination: StartRouteCalculation lists
    // it (NotifyCalcMulitRoute: the map's route overview calculates the routes to it),
    // RestoreRouteCalculation calculates the route to it. Without a location (0, 0) the HMI
    // sees the calculation UNDEFINED and failed. Always answered with result.
    void StartRouteCalculation(Call<StartRouteCalculationRecord> call) override;
    void RestoreRouteCalculation(Call<RestoreRouteCalculationRecord> call) override;
    // The current location inserted at newIndex (a VIA point replaces the one there is), or
    // put in place of the waypoint at index; an error for an index of a passed waypoint or
    // beyond the list.
    void InsertWaypoint(Call<InsertWaypointRecord> call) override;
    void ReplaceWaypointLocation(Call<ReplaceWaypointLocationRecord> call) override;
    // Where the current location is read and where a VIA point is handed back to; without
    // them there is no current location.
    using LocationRead = std::function<common::BLLocation()>;
    using LocationWrite = std::function<void(const common::BLLocation&)>;
    void setCurrentLocation(LocationRead read, LocationWrite write) {
        m_readLocation = std::move(read);
        m_writeLocation = std::move(write);
    }
    void DeleteWaypoints(Call<DeleteWaypointsRecord> call) override;
    void MoveWaypoint(Call<MoveWaypointRecord> call) override;
    void SetRouteCriterionForWaypoint(Call<SetRouteCriterionForWaypointRecord> call) override;
    void CancelEditWaypointsMode(Call<CancelEditWaypointsModeRecord> call) override;
    void StartTourCalculation(Call<StartTourCalculationRecord> call) override;
    // Calculates a stored route of the destination memory; an error when it cannot be read.
    void StartStoredRouteCalculationWithDestinationMemoryId(
        Call<StartStoredRouteCalculationWithDestinationMemoryIdRecord> call) override;
    void RequestDestinationInfo(Call<RequestDestinationInfoRecord> call) override;
    void RequestWaypointInfo(Call<RequestWaypointInfoRecord> call) override;
    // Answered with an error only for values no avoid area can have: a name already stored
    // or an id that names no area change nothing and complete.
    void AddAvoidAreaA(Call<AddAvoidAreaARecord> call) override;
    void ModifyAvoidAreaA(Call<ModifyAvoidAreaARecord> call) override;
    void DeleteAvoidArea(Call<DeleteAvoidAreaRecord> call) override;
    void DeleteAllAvoidAreas(Call<DeleteAllAvoidAreasRecord> call) override;
    void RemoveUnusedRoutes(Call<RemoveUnusedRoutesRecord> call) override;
    // The route list, from the guidance controller's route list handler.
    void StartRouteListInfo(Call<StartRouteListInfoRecord> call) override;
    void StopRouteListInfo(Call<StopRouteListInfoRecord> call) override;
    void RequestRouteList(Call<RequestRouteListRecord> call) override;
    void IsSendRouteInfo(Call<IsSendRouteInfoRecord> call) override;
    // Where the route list comes from; borrowed, may stay unset (the operations do nothing).
    void setRouteListControl(guidance::IBLRouteListControl* control) {
        m_routeListControl = control;
        m_blockingHandler.setRouteListControl(control);
    }
    // RouteInfosExtension: the highway list, from the same route list handler.
    void StartHighwayListInfo(Call<RouteInfosExtension::StartHighwayListInfoRecord> call) override;
    void StopHighwayListInfo(Call<RouteInfosExtension::StopHighwayListInfoRecord> call) override;
    void RequestHighwayList(Call<RouteInfosExtension::RequestHighwayListRecord> call) override;
    // The highway entries and exits are the highway entry/exit controller's: never answered
    // here and without a line, so a caller hears not processed.
    void StartHighwayEntryExit(Call<RouteInfosExtension::StartHighwayEntryExitRecord>) override {}
    void StopHighwayEntryExit(Call<RouteInfosExtension::StopHighwayEntryExitRecord>) override {}
    void RequestHighwayEntryExitList(Call<RouteInfosExtension::RequestHighwayEntryExitListRecord>) override {}
    void SelectHighwayEntryExitElement(Call<RouteInfosExtension::SelectHighwayEntryExitElementRecord>) override {}
    void HighlightHighwayEntryExitElement(
        Call<RouteInfosExtension::HighlightHighwayEntryExitElementRecord>) override {}
    // IRouteListClient.
    void notifyRouteList(const RouteListInfos& infos) override;
    void notifyHighwayList(const HighwayListInfos& infos) override;

    // The destination memory's stored routes: fills the route with the waypoints of the stored
    // route with that id, each with a copy of the settings and the flag; false when it cannot
    // be read. Without one every stored route is unreadable.
    using StoredRouteSource = std::function<bool(std::uint64_t, common::BLRoute&, LocalRouteSettings&, bool)>;
    void setStoredRouteSource(StoredRouteSource source) { m_storedRoutes = std::move(source); }
    // While a route is guided: ends guidance and keeps the route's waypoints for
    // calculatePendingRoute. Always answered with result.
    void ReRouteCalculate(Call<ReRouteCalculateRecord> call) override;
    // Where the vehicle is, read when a route is adopted: ReverseRoute leads back there.
    // Without one the place is unknown and nothing can be reversed.
    using PositionSource = std::function<void(qz::nav::geo::GeoPos&)>;
    void setVehiclePositionSource(PositionSource source) { m_vehiclePosition = std::move(source); }
    // While a route is guided and the place it was adopted at is known: ends guidance and
    // keeps a route back to that place for calculatePendingRoute. Always answered with result.
    void ReverseRoute(Call<ReverseRouteRecord> call) override;

    // IBLRouteController.
    void registerRouteCtrlClient(IRouteCtrlClient* client) override;
    void deregisterRouteCtrlClient(IRouteCtrlClient* client) override;
    void updateCurrentDestinationIndex(std::uint32_t index, bool isFinalDestination) override;
    void onMapViewInitialized(bool initialized) override;
    const RouteContainerPtr& getCurrentRoute() override;
    RouteContainerPtr getRouteContainerOfCriterion(std::int32_t criterion) override;
    int getCalculatedRoute(common::BLRoute& route) override;
    const common::BLRoute& getCalculatedRouteRef() override { return m_calculatedRoute; }
    bool calculateAlternativeRoutes(std::int32_t moreRoutesType) override;
    RouteContainerPtr getAlternativeRoute(std::uint32_t index) override;
    bool activateHighlightedRoute(std::uint32_t index) override;
    void setHighlightedRouteIndex(std::uint32_t index) override;
    void resetHighlightedRouteIndex() override;
    void selectCriterionOfAlternative(std::uint32_t index) override;
    void restoreRouteCriterion() override { m_currentCriterion = m_routeSettings.routeCriterion; }
    void getRouteOptionsAndCriterion(std::int32_t& criterion,
                                     LocalRouteSettings::RouteOptionsSettings& options) override {
        criterion = m_routeSettings.routeCriterion;
        options = m_routeSettings.routeOptions;
    }
    void setWaypointFlag(std::uint8_t flag) override { m_waypointFlag = flag; }
    std::uint8_t getWaypointFlag() override { return m_waypointFlag; }
    std::string getBlockageName(std::uint32_t blockageId) override {
        return m_avoidAreas.getBlockageName(blockageId);
    }
    ::qz::sdk::com::quellor::pellium::route::WaypointDescription getCalculatedRouteWaypoint(
        std::uint32_t index) override;
    std::int32_t currentCriterion() const { return m_currentCriterion; }
    void calculatePendingRoute() override;
    bool startRouteCalculationFromCurrentPosition() override;
    void skipNextWaypoint() override;
    void insertWaypointAndCalculate(std::uint32_t index, const common::BLLocation& location) override;
    void addRouteTollAlternativeState(std::uint32_t routeHandle) override;
    void deleteTollData(std::uint32_t routeHandle) override;
    void setMultiRouteTollPending(bool pending) override;
    void setSimpleRouteTollPending(bool pending) override;
    void onSetAvoidAreaInfoFromMap(const std::vector<std::uint32_t>& blockageIds) override;
    // As the toll handler's observer: guidance decides whether the fees it waits for are
    // there and publishes the arrival information with toll (never complete without guidance).
    bool isRouteTollAlternativesComplete(RouteTollDataMap tollData) override;
    bool isRouteTollSimpleComplete(RouteTollDataMap tollData) override;
    void onNotifyRouteTollAlternatives() override;
    void onNotifyRouteTollSimple() override;

    // Borrowed; may stay null (no guidance: nothing is guided).
    void setGuidance(IRouteGuidance* guidance) {
        m_guidance = guidance;
        m_blockingHandler.setGuidance(guidance);
    }
    // Besides the blocking handler, which always hears how a reroute ended.
    void setRerouteObserver(IRerouteObserver* observer) { m_rerouteObserver = observer; }
    // Borrowed; may stay null (the jam ahead is not drawn).
    void setBlockingLine(IBlockingLine* line) { m_blockingHandler.setBlockingLine(line); }
    // Other controllers (the route list) follow the blockings.
    void addBlockingHandlerObserver(IBlockingHandlerObserver* observer) override {
        m_blockingHandler.addBlockingHandlerObserver(observer);
    }
    void removeBlockingHandlerObserver(IBlockingHandlerObserver* observer) override {
        m_blockingHandler.removeBlockingHandlerObserver(observer);
    }
    std::uint32_t getBlockingIdOfRouteListElement() override {
        return m_blockingHandler.getBlockingIdOfRouteListElement();
    }
    void setVehiclePositionInformation(
        const std::vector<::qz::sdk::com::quellor::pellium::roadbook::VehiclePosition>& positions)
        override;
    void setWaypointTravelTimes(const WaypointTravelTimes& times) override { m_waypointTravelTimes = times; }
    const WaypointTravelTimes& waypointTravelTimes() const { return m_waypointTravelTimes; }
    // Read by the waypoint records (WaypointInfo, DistanceETAChanged) until the next ones come
    // or another route is adopted.
    void setWaypointArrivalInfos(const WaypointArrivalInfos& infos) override {
        m_waypointArrivalInfos = infos;
    }
    void setStatisticalTrafficInfo(bool on) override { m_waypointFlag = on ? 1 : 0; }
    bool getStatisticalTrafficInfo() const override { return m_waypointFlag != 0; }
    // Jam ahead and avoided route-list elements, by the blocking handler; always answered
    // with result, what became of them in JamAheadListInfo.
    void AvoidRouteListElements(Call<AvoidRouteListElementsRecord> call) override;
    void CancelAvoidRouteListElements(Call<CancelAvoidRouteListElementsRecord> call) override;
    void RequestJamAheadList(Call<RequestJamAheadListRecord> call) override;
    void ReleaseJamAheadList(Call<ReleaseJamAheadListRecord> call) override;
    void SelectJamAheadListEntry(Call<SelectJamAheadListEntryRecord> call) override;
    void CancelJamAhead(Call<CancelJamAheadRecord> call) override;

    // Recalculates the guided (or, for route-list elements without guidance, the adopted)
    // route on its engine route for a reroute reason 1-4; the observer hears how it ended.
    void recalculateRoute(std::int32_t reason);

    // IRouteDeleter: the last holder of a container let go of its engine route.
    void deleteRoute(std::uint8_t routeHandle) override;

    // IBlockingHandlerObserver: a detour or avoided route-list elements (or their cancel)
    // recalculate the route; an avoid area's blockage coming or going writes the settings.
    void onNewBlockage(std::int32_t reason) override;
    void onBlockageRemoved(std::int32_t reason) override;

    // Lifecycle, and as guidance's client.
    const char* getClientName() override { return CLIENT_NAME; }
    void onStart() override;
    void onStop(int emergency) override;
    void onSessionHandleChanged(std::uint8_t sessionHandle) override;
    void executePersistSettings() override;
    // With force, or when a settings operation changed something: pushes the three settings
    // attributes, tells the clients the route options and writes the settings.
    void applySettings(std::int32_t force) override;
    // 0 (everything) and 1 (route) bring back the built-in settings.
    void resetOperation(std::int32_t resetType) override;

    // IConnectorConsumer.
    void onConnectionChanged(bool allConnected) override;

    // IGuidanceCtrlClient: the remaining distance and time of the guided route changed;
    // rebuilds DistanceETAChanged, one record per waypoint still ahead, then the destination.
    void remainingTravelTime() override;

    // Engine replies and notifications.
    void onCreateRoute(Ticket ticket, RouteHandle route) override;
    void onCreateRouteError(Ticket ticket) override;
    void onCreateRouteNotProcessed(Ticket ticket) override;
    void onSetWaypointsWithRouteOptions(Ticket ticket) override;
    void onSetWaypointsWithRouteOptionsError(Ticket ticket) override;
    void onSetWaypointsWithRouteOptionsNotProcessed(Ticket ticket) override;
    void onSetTransportationMeans(Ticket ticket) override;
    void onSetTransportationMeansError(Ticket ticket) override;
    void onSetTransportationMeansNotProcessed(Ticket ticket) override;
    void onSetEcoConsumptionParameter(Ticket ticket) override;
    void onSetEcoConsumptionParameterError(Ticket ticket) override;
    void onSetEcoConsumptionParameterNotProcessed(Ticket ticket) override;
    void onSetNumberOfAlternatives(Ticket ticket) override;
    void onSetNumberOfAlternativesError(Ticket ticket) override;
    void onSetNumberOfAlternativesNotProcessed(Ticket ticket) override;
    void onGetAlternativeRoutes(Ticket ticket, RouteHandle mainRoute,
                                const std::vector<RouteHandle>& alternatives) override;
    void onGetAlternativeRoutesError(Ticket ticket) override;
    void onGetAlternativeRoutesNotProcessed(Ticket ticket) override;
    void onCalculateRoute(Ticket ticket) override;
    void onCalculateRouteError(Ticket ticket, std::int32_t errorCode) override;
    void onCalculateRouteNotProcessed(Ticket ticket) override;
    void onDeleteRoute(Ticket ticket) override;
    void onGetRouteOverview(Ticket ticket,
                            const ::qz::sdk::com::quellor::pellium::route::RouteOverview& overview)
        override;
    void onGetRouteOverviewError(Ticket ticket) override;
    void onRouteCalculationSuccessful(
        RouteHandle route,
        const ::qz::sdk::com::quellor::pellium::route::CalculationResult& result) override;
    void onRouteCalculationFailed(RouteHandle route, std::int32_t errorCode) override;
    void onRouteCalculationProgressUpdate(RouteHandle route, std::int32_t status,
                                          std::int32_t progress) override;
    // What the routing can do, asked at connection: logged.
    void onGetRoutingCapabilities(
        Ticket ticket,
        const ::qz::sdk::com::quellor::pellium::route::RoutingCapabilities& capabilities) override;
    void onGetSupportedTransportationMeans(Ticket ticket,
                                           const std::vector<std::int32_t>& means) override;
    // The toll service: the current route's fee goes to guidance as a text; every fee is
    // collected.
    void onTollFeeCalculationSuccessful(
        ::qz::sdk::com::quellor::pellium::toll::RouteHandle route, std::uint32_t routeUid,
        const ::qz::sdk::com::quellor::pellium::toll::TollFee& fee) override;
    void onTollFeeCalculationSuccessfulError() override;

    // What the tests look at.
    std::int32_t getOperationState() const { return m_operationState; }
    const RouteContainerPtr& newRoute() const { return m_newRoute; }
    const common::BLRoute& editRoutePoints() const { return m_editRoutePoints; }
    std::size_t pendingTickets() const { return m_tickets.size(); }
    const LocalRouteSettings& routeSettings() const { return m_routeSettings; }
    std::int32_t moreRoutesType() const { return m_moreRoutesType; }
    const BLRouteAvoidAreas& avoidAreas() const { return m_avoidAreas; }
    std::size_t alternativeRouteCount() const { return m_alternativeRouteHandle.size(); }
    bool rerouteRunning() const {
        return m_jamAheadRecalculation || m_cancelJamAheadRecalculation ||
               m_avoidElementsRecalculation || m_cancelAvoidElementsRecalculation;
    }
    const common::BLRoute& savedRoute() const { return m_savedRoute; }
    const BLRouteTollHandler& tollHandler() const { return m_tollHandler; }
    const BLRouteBlockingHandler& blockingHandler() const { return m_blockingHandler; }
    const ConfigFromIni& configFromIni() const { return m_configFromIni; }

protected:
    void logNotServed(const char* line) override { m_logContext.debug("%s", line); }
    template <class Record>
    void notServedWith(Call<Record>& call, const char* line) {
        logNotServed(line);
        qz::comm::succeedCallNoResult(call);
    }

private:
    // The tests start the calculations no operation starts.
    friend struct BLRouteControllerTestAccess;

    // Shared steps of the calculations.
    // pushStatus false: the next route of a set already reported IN_PROGRESS.
    void sendCreateRoute(BLRouteControllerTicket::Kind kind, bool pushStatus = true);
    // The edited waypoints as guidance's destination list, at every calculation request.
    void setDestinationInfos();
    BLRouteControllerTicket* findTicket(Ticket ticket, const char* reply);
    BLRouteControllerTicket* findChainTicket(Ticket ticket);
    void destroyTicket(BLRouteControllerTicket* ticket);
    bool checkRouteHandle(const BLRouteControllerTicket* ticket);
    // A reply of a chain that is no longer the one in progress: its ticket ends quietly.
    void updateState(BLRouteControllerTicket* ticket);
    // A request of the chain in progress was refused: the calculation ends as failed.
    void calculateRouteError(BLRouteControllerTicket* ticket, bool hasCode, std::int32_t code);
    // An error reply's own line (null: the caller wrote it), and the line it gets when it is
    // outdated, with their levels.
    struct ChainErrorLines {
        const char* received;
        bool receivedIsError;
        const char* outdated;
        bool outdatedIsError;
    };
    void chainError(Ticket ticket, const char* reply, const ChainErrorLines& lines, bool hasCode,
                    std::int32_t code);
    // The last steps of the chain: the consumption model when a waypoint is ECONOMIC, then
    // the calculation.
    void sendEcoConsumptionOrCalculate(BLRouteControllerTicket* ticket);
    void sendCalculateRoute(BLRouteControllerTicket* ticket);
    void resetNewRouteInstance();
    bool isGuidanceActive() const;
    // Ends a recalculation for changed route settings once guidance is no longer active
    // (ticket may be null once the engine has it no more).
    void endSettingsRecalculation(BLRouteControllerTicket* ticket);
    void notifyRemoveRoute(const RouteContainerPtr& route);
    void notifyNewRouteAvailable(const RouteContainerPtr& route);
    bool checkWaypointIndexValid(std::uint32_t index, const common::BLRoute& route) const;
    void updateRouteArrivalInfo(std::int32_t distanceCm, std::int32_t timeS,
                                const RouteContainerPtr& route);

    // The final statuses the HMI sees.
    void publishStarted();
    void publishCompleted(const ::qz::sdk::com::quellor::pellium::route::CalculationResult& result,
                          const ::qz::iface::mgr::com::quellor::navigation::RouteInfos::RouteCalculationInfo& info);
    void publishFailed(bool hasCode, std::int32_t code);
    void publishCancelled();

    // Sets of routes.
    void onSetRouteCalculated(RouteContainerPtr route,
                              const ::qz::sdk::com::quellor::pellium::route::CalculationResult& result);
    void clearAlternativeRoutesHandle();
    // The final status of a whole set, listing its routes.
    void publishSetCompleted();

    // Recalculation for a reroute reason.
    void dispatchRecalculation(std::unique_ptr<BLRouteControllerTicket> ticket);
    bool doRecalculateRoute(std::unique_ptr<BLRouteControllerTicket> ticket,
                            const RouteContainerPtr& container);
    void adoptRecalculatedRoute();
    bool jamAheadRunning() const { return m_jamAheadRecalculation || m_cancelJamAheadRecalculation; }
    bool avoidElementsRunning() const {
        return m_avoidElementsRecalculation || m_cancelAvoidElementsRecalculation;
    }
    // Each reports the failure for the running reason of its family and clears the family.
    void jamAheadFailed();
    void avoidElementsFailed();
    void initJamAheadState();
    void initAvoidRouteListElementsState();
    void reportReroute(bool succeeded, std::int32_t reason);

    // Settings.
    void publishSettings();
    void notifyRouteOptionsChanged();

    // Waypoint lists.
    common::BLLocation currentLocation() const;
    // The edited list becomes the current location alone; false, with the failure published,
    // when there is no location.
    bool startWithCurrentLocation(bool restore);
    void logStoredWaypoint(const common::BLLocation& location) const;
    void prepareEditRoute();
    // The edited list's position of the waypoint the HMI's list shows at that index; the
    // list's size just past it, UINT32_MAX beyond.
    std::uint32_t listPosition(std::uint32_t shownIndex) const;
    void publishWaypointInfos(const common::BLRoute& route);
    void updateWaypointList(common::BLRoute& route);
    void applyWaypointListChange();
    const common::BLRoute& waypointSource() const;
    // Every record is built here: a waypoint by the HMI's index, the destination by its position.
    void getWaypointData(bool isDestination, const common::BLRoute& route, std::uint32_t index,
                         WayPointData& data) const;
    // The record of the waypoint at that position of the route (passed ones counted), with the
    // whole route's figures when isDestination, else guidance's for that waypoint.
    void fillWaypointData(bool isDestination, const common::BLRoute& route, std::size_t position,
                          WayPointData& data) const;
    void logWaypointData(const WayPointData& data) const;

    template <class Record>
    void answerIndexError(Call<Record>& call, const char* line);

    main::IInterfaceFactory* const m_interfaceFactory;
    EngineRouting* m_pRouting = nullptr;
    ::qz::sdk::com::quellor::pellium::blocking::Blocking* m_pBlocking = nullptr;
    ::qz::sdk::com::quellor::pellium::roadbook::Roadbook* m_pRoadbook = nullptr;
    ::qz::sdk::com::quellor::pellium::toll::Toll* m_pToll = nullptr;
    ::qz::sdk::com::quellor::pellium::learning::Learning* m_pLearning = nullptr;
    BLRouteTollHandler m_tollHandler;
    common::BLLogContext m_logContext;
    LocalRouteSettings m_routeSettings;
    StoredRouteSource m_storedRoutes;
    // What the persistence client reads into and writes from: m_routeSettings, checked.
    CheckedRouteSettings m_checkedSettings{m_routeSettings, m_logContext};
    bool m_criteriaChanged = false;
    bool m_optionsChanged = false;
    bool m_vehicleProfileChanged = false;
    // Copies of the stored moreRoutesType and criterion, taken at start and by applySettings.
    std::int32_t m_moreRoutesType = 0;
    std::int32_t m_currentCriterion = 0;
    std::uint32_t m_highlightedRouteIndex = 0;
    std::uint8_t m_sessionHandle = 0;
    std::function<std::int64_t()> m_clock;
    std::set<IRouteCtrlClient*> m_routeCtrlClients;
    IRouteGuidance* m_guidance = nullptr;
    IRerouteObserver* m_rerouteObserver = nullptr;
    // True from the start of a recalculation for that reason until its end is reported.
    bool m_jamAheadRecalculation = false;
    bool m_cancelJamAheadRecalculation = false;
    bool m_avoidElementsRecalculation = false;
    bool m_cancelAvoidElementsRecalculation = false;
    common::BLRoute m_savedRoute;
    common::BLRoute m_reverseRoute;
    PositionSource m_vehiclePosition;
    LocationRead m_readLocation;
    LocationWrite m_writeLocation;
    common::BLLocation m_vehicleLocation;
    // The avoid areas' blockings reach every observer of the blocking handler, as its own do.
    struct AvoidAreaNotices : IBlockingHandlerObserver {
        explicit AvoidAreaNotices(IBlockingHandlerPublisher& to) : publisher(to) {}
        void onNewBlockage(std::int32_t reason) override { publisher.notifyNewBlockage(reason); }
        void onBlockageRemoved(std::int32_t reason) override { publisher.notifyBlockageRemoved(reason); }
        IBlockingHandlerPublisher& publisher;
    };
    AvoidAreaNotices m_avoidAreaNotices{m_blockingHandler};
    BLRouteAvoidAreas m_avoidAreas;
    common::BLRoute m_calculatedRoute;
    common::BLRoute m_editRoutePoints;
    std::uint8_t m_waypointFlag = 0;
    WaypointArrivalInfos m_waypointArrivalInfos;
    bool m_isMapViewInitialized = false;
    std::int32_t m_calculationErrorCode = 0;
    // The tickets of requests still unanswered, by the engine ticket they travel as.
    std::map<Ticket, std::unique_ptr<BLRouteControllerTicket>> m_tickets;
    // The ticket of the newest calculation until its chain ends; replies of older ones end
    // their chains quietly.
    BLRouteControllerTicket* m_latestTicket = nullptr;
    bool m_calculationInProgress = false;
    IProxyConnector::Connector m_connector;
    // The current set of routes in listing order (entry 0 the main route of an ALTERNATIVE
    // set) with the waypoints each was calculated for.
    std::vector<RouteContainerPtr> m_alternativeRouteHandle;
    std::vector<common::BLRoute> m_alternativeRoutePoints;
    std::int32_t m_remainingRouteCount = 0;
    std::vector<std::int32_t> m_sortedCostModels;
    ::qz::sdk::com::quellor::pellium::route::CalculationResult m_setResult;
    // Containers last: their engine routes are deleted while the service is still known.
    RouteContainerPtr m_currentRoute;
    RouteContainerPtr m_newRoute;
    // Reads the current route's holder above; its table is filled at start.
    ConfigFromIni m_configFromIni;
    BLRouteBlockingHandler m_blockingHandler;
    WaypointTravelTimes m_waypointTravelTimes;
    guidance::IBLRouteListControl* m_routeListControl = nullptr;
    bool m_isRouteListInfoActive = false;
    bool m_isHighwayListInfoActive = false;
};

}  // namespace route
}  // namespace mgr
}  // namespace bl
