#pragma once

// What the route controller tells the controllers that follow its routes (guidance, the map,
// safety): a route calculated or dropped, the route options, the avoid areas to show. Every
// call comes on the main manager's agent. A client deregisters before it is destroyed.

#include "common/BLRoute.h"
#include "common/BLRouteContainer.h"
#include "guidance/IBLGuidanceController.h"
#include "idl/mgr/navigation/RouteInfos.h"
#include "pellium/roadbook/Roadbook.h"
#include "pellium/route/WaypointDescription.h"
#include "proto/LocalRouteSettings.h"
#include "route/BLRouteCalculateOption.h"
#include "route/BLRouteTollHandler.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bl {
namespace mgr {
namespace route {

class IBlockingHandlerObserver;

class IRouteCtrlClient {
public:
    typedef std::shared_ptr<common::BLRouteContainer> RouteContainerPtr;

    virtual const char* getClientName() = 0;
    virtual void newRouteAvailable(const RouteContainerPtr& route) = 0;
    // The route is no longer valid; the holder may be empty.
    virtual void removeRoute(const RouteContainerPtr& route) = 0;
    virtual void showAvoidAreas(const std::vector<LocalRouteSettings::AvoidAreaInfo>& areas) {
        (void)areas;
    }
    virtual void hideAvoidAreas() {}
    virtual void routeOptionsChanged(const LocalRouteSettings::RouteOptionsSettings& options) {
        (void)options;
    }

protected:
    ~IRouteCtrlClient() = default;
};

// The distance (cm) and travel time (s) from the vehicle to a waypoint of the guided route,
// by the waypoint's distance to the end of the route (cm).
struct WaypointTravelTime {
    std::uint32_t m_distance = 0;
    std::uint32_t m_travelTime = 0;
};
typedef std::map<std::uint32_t, WaypointTravelTime> WaypointTravelTimes;

// What is left to drive to one waypoint of the guided route.
struct WaypointArrivalInfo {
    std::int32_t distanceCm = 0;
    std::int32_t timeToWaypointS = 0;
};
// By the waypoint's position in the calculated route (counting from 0, passed ones included);
// the waypoints the vehicle has passed have none.
typedef std::map<std::uint32_t, WaypointArrivalInfo> WaypointArrivalInfos;

// The route controller as the other controllers reach it, on the main manager's agent.
class IBLRouteController {
public:
    virtual void registerRouteCtrlClient(IRouteCtrlClient* client) = 0;
    virtual void deregisterRouteCtrlClient(IRouteCtrlClient* client) = 0;
    // Hear what becomes of the blockings (the blocking handler's observers).
    virtual void addBlockingHandlerObserver(IBlockingHandlerObserver* observer) = 0;
    virtual void removeBlockingHandlerObserver(IBlockingHandlerObserver* observer) = 0;
    // Guidance moved on to the waypoint at index of the adopted route; at the final
    // destination (or when guidance ends) the route is dropped.
    virtual void updateCurrentDestinationIndex(std::uint32_t index, bool isFinalDestination) = 0;
    // The route most recently calculated and adopted; empty when there is none.
    virtual const IRouteCtrlClient::RouteContainerPtr& getCurrentRoute() = 0;
    // The route of the current set calculated with that criterion; empty when the criterion is
    // not below the set's size or no route of the set has it.
    virtual IRouteCtrlClient::RouteContainerPtr getRouteContainerOfCriterion(std::int32_t criterion) = 0;
    // Fills route with the adopted route's waypoints; 1 when it has any, else 0.
    virtual int getCalculatedRoute(common::BLRoute& route) = 0;
    // The adopted route's waypoints, without a copy.
    virtual const common::BLRoute& getCalculatedRouteRef() = 0;
    // A set of routes for the adopted route's waypoints: 1 the engine's alternatives beside
    // one route, 0 one route per criterion. False when there is no adopted route or the kind
    // is neither.
    virtual bool calculateAlternativeRoutes(std::int32_t moreRoutesType) = 0;
    // The route of the set at that place, or empty.
    virtual IRouteCtrlClient::RouteContainerPtr getAlternativeRoute(std::uint32_t index) = 0;
    // Makes the route of the set at that place the adopted route; false when there is none.
    virtual bool activateHighlightedRoute(std::uint32_t index) = 0;
    // The route of the set the HMI highlights (Routing ActivateHighlightedRoute adopts it):
    // an index beyond the set is taken as the first route; reset back to the first.
    virtual void setHighlightedRouteIndex(std::uint32_t index) = 0;
    virtual void resetHighlightedRouteIndex() = 0;
    // The criterion of the next calculation: that of the route at index of the set (the index
    // itself for 0 to 3, else the stored criterion), or the stored criterion without one.
    virtual void selectCriterionOfAlternative(std::uint32_t index) = 0;
    virtual void restoreRouteCriterion() = 0;
    // Copies of the stored route options and criterion.
    virtual void getRouteOptionsAndCriterion(std::int32_t& criterion,
                                             LocalRouteSettings::RouteOptionsSettings& options) = 0;
    // What every waypoint added to a route carries from then on.
    virtual void setWaypointFlag(std::uint8_t flag) = 0;
    virtual std::uint8_t getWaypointFlag() = 0;
    // The name of the avoid area blocked by that blockage; empty when none is.
    virtual std::string getBlockageName(std::uint32_t blockageId) = 0;
    // The blockage of the avoided route-list elements, 0 when there is none.
    virtual std::uint32_t getBlockingIdOfRouteListElement() = 0;
    // The engine's description of the adopted route's waypoint at that place (counting from
    // 0); an empty one when the route has no waypoint there.
    virtual ::qz::sdk::com::quellor::pellium::route::WaypointDescription getCalculatedRouteWaypoint(
        std::uint32_t index) = 0;
    // Calculates the waypoints ReRouteCalculate saved, when there are any.
    virtual void calculatePendingRoute() = 0;
    // The current location as the destination, as StartRouteCalculation: listed for a set of
    // routes, whose chosen one the clients get. False without a current location.
    virtual bool startRouteCalculationFromCurrentPosition() = 0;
    // The adopted route calculated again without its next waypoint, one left behind.
    virtual void skipNextWaypoint() = 0;
    // A waypoint at index of the edited list, calculated at once; nothing for an index of a
    // passed waypoint or beyond the list.
    virtual void insertWaypointAndCalculate(std::uint32_t index, const common::BLLocation& location) = 0;
    // The toll fees of the routes, kept by route handle: a route announced as an
    // alternative, a fee no longer wanted, and whether the fees of a set of alternatives or
    // of the single route are awaited.
    virtual void addRouteTollAlternativeState(std::uint32_t routeHandle) = 0;
    virtual void deleteTollData(std::uint32_t routeHandle) = 0;
    virtual void setMultiRouteTollPending(bool pending) = 0;
    virtual void setSimpleRouteTollPending(bool pending) = 0;
    // A route criterion as the engine's cost model with its options, and back: the
    // calculation option's mapping, the same for every route controller.
    virtual void criterionToCostModel(std::int32_t criterion, std::int32_t& costModel,
                                      BLRouteCalculateOption::CostModelOptions& options) {
        BLRouteCalculateOption::getInstance().criterionToCostModel(criterion, costModel, options);
    }
    virtual void costModelToCriterion(std::int32_t costModel,
                                      const BLRouteCalculateOption::CostModelOptions& options,
                                      std::int32_t& criterion) {
        BLRouteCalculateOption::getInstance().costModelToCriterion(costModel, options, criterion);
    }
    // Where the vehicle is on the guided route, as the road book tells guidance.
    virtual void setVehiclePositionInformation(
        const std::vector<::qz::sdk::com::quellor::pellium::roadbook::VehiclePosition>& positions) = 0;
    // Guidance's table of the waypoints ahead; the controller keeps a copy.
    virtual void setWaypointTravelTimes(const WaypointTravelTimes& times) { (void)times; }
    // Guidance's figures for the waypoints ahead, replaced as a whole each time it has new ones.
    virtual void setWaypointArrivalInfos(const WaypointArrivalInfos& infos) { (void)infos; }
    // Whether the route calculation uses statistical traffic information: carried by every
    // waypoint added to a route from then on.
    virtual void setStatisticalTrafficInfo(bool on) { (void)on; }
    virtual bool getStatisticalTrafficInfo() const { return false; }
    // The blockages of the avoid areas the map keeps itself, all of them each time; the route
    // option for avoid areas then applies to them too.
    virtual void onSetAvoidAreaInfoFromMap(const std::vector<std::uint32_t>& blockageIds) = 0;
    // The map view can draw now: the stored avoid areas are shown on it, at once and at each
    // later start. False changes nothing.
    virtual void onMapViewInitialized(bool initialized) { (void)initialized; }

protected:
    ~IBLRouteController() = default;
};

// What the route controller needs of guidance. Guidance is built on the route controller, so
// the main manager hands this in rather than the route controller knowing guidance.
class IRouteGuidance {
public:
    virtual bool isGuidanceActive() = 0;
    // Empty while no route is guided.
    virtual const IRouteCtrlClient::RouteContainerPtr& getGuidedRoute() = 0;
    virtual void stopRouteGuidance() = 0;
    // The current route's toll fee text, for the arrival information.
    virtual void setTollDataForArrivalInfos(const std::vector<std::string>& texts,
                                            std::uint32_t routeHandle) = 0;
    // The adopted route's current destination to the head unit.
    virtual void reportCurrentDestination() = 0;
    // The destinations of the route being calculated, one per waypoint, as guidance lists them.
    virtual void publishDestinationInfos(
        const ::qz::iface::mgr::com::quellor::navigation::RouteInfos::DestinationInfos& infos) {
        (void)infos;
    }
    // A route's remaining distance (cm) and time (s) once the engine's overview tells them:
    // the arrival information of the route, or of a route of a set.
    virtual void notifyArrivalInfosAlternatives(std::int32_t distanceCm, std::int32_t timeS,
                                                const IRouteCtrlClient::RouteContainerPtr& route) = 0;
    // The collected fees joined to the routes' arrival information: whether the set's, or the
    // single route's, are all there; then the arrival information with toll published.
    virtual bool checkMutiArrivalInfoTollInfo(RouteTollDataMap tollData) = 0;
    virtual bool checkSimpleArrivalInfoTollInfo(RouteTollDataMap tollData) = 0;
    virtual void notifyArrivalInfosAlternativesToll() = 0;
    virtual void notifyArrivalInfosToll() = 0;
    // The route controller follows the guided drive (remainingTravelTime) as guidance's client.
    virtual void registerGuidanceCtrlClient(guidance::IGuidanceCtrlClient* client) { (void)client; }
    virtual void deregisterGuidanceCtrlClient(guidance::IGuidanceCtrlClient* client) { (void)client; }

protected:
    ~IRouteGuidance() = default;
};

// IRouteGuidance over any guidance controller with these operations.
template <class Guidance>
class RouteGuidanceAdaptor : public IRouteGuidance {
public:
    explicit RouteGuidanceAdaptor(Guidance& guidance) : m_guidance(guidance) {}
    bool isGuidanceActive() override { return m_guidance.isGuidanceActive(); }
    const IRouteCtrlClient::RouteContainerPtr& getGuidedRoute() override {
        return m_guidance.getGuidedRoute();
    }
    void stopRouteGuidance() override { m_guidance.stopRouteGuidance(); }
    void setTollDataForArrivalInfos(const std::vector<std::string>& texts,
                                    std::uint32_t routeHandle) override {
        m_guidance.setTollDataForArrivalInfos(texts, routeHandle);
    }
    void reportCurrentDestination() override { m_guidance.reportCurrentDestination(); }
    void publishDestinationInfos(
        const ::qz::iface::mgr::com::quellor::navigation::RouteInfos::DestinationInfos& infos) override {
        m_guidance.setDestinationInfos(infos);
    }
    void notifyArrivalInfosAlternatives(std::int32_t distanceCm, std::int32_t timeS,
                                        const IRouteCtrlClient::RouteContainerPtr& route) override {
        m_guidance.notifyArrivalInfosAlternatives(distanceCm, timeS, route);
    }
    bool checkMutiArrivalInfoTollInfo(RouteTollDataMap tollData) override {
        return m_guidance.checkMutiArrivalInfoTollInfo(std::move(tollData));
    }
    bool checkSimpleArrivalInfoTollInfo(RouteTollDataMap tollData) override {
        return m_guidance.checkSimpleArrivalInfoTollInfo(std::move(tollData));
    }
    void notifyArrivalInfosAlternativesToll() override { m_guidance.notifyArrivalInfosAlternativesToll(); }
    void notifyArrivalInfosToll() override { m_guidance.notifyArrivalInfosToll(); }
    void registerGuidanceCtrlClient(guidance::IGuidanceCtrlClient* client) override {
        m_guidance.registerGuidanceCtrlClient(client);
    }
    void deregisterGuidanceCtrlClient(guidance::IGuidanceCtrlClient* client) override {
        m_guidance.deregisterGuidanceCtrlClient(client);
    }

private:
    Guidance& m_guidance;
};

// Hears how a recalculation for a reroute reason (a detour, avoided route-list elements, or
// their cancel) ended, with that reason.
class IRerouteObserver {
public:
    virtual void onRerouteSucceeded(std::int32_t reason) = 0;
    virtual void onRerouteFailed(std::int32_t reason) = 0;

protected:
    ~IRerouteObserver() = default;
};

}  // namespace route
}  // namespace mgr
}  // namespace bl
