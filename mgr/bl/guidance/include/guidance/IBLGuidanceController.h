#pragma once

// The guidance controller as the other controllers reach it, and what it tells the controllers
// that follow guidance. Every call comes on the main manager's agent. A client deregisters
// before it is destroyed.

#include "common/BLRouteContainer.h"
#include "guidance/IRouteListClient.h"
#include "idl/mgr/navigation/RouteInfos.h"
#include "route/BLRouteTollHandler.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace guidance {

class IGuidanceCtrlClient {
public:
    typedef std::shared_ptr<common::BLRouteContainer> RouteContainerPtr;

    virtual const char* getClientName() = 0;
    // The guided route changed; the holder is empty when guidance ended.
    virtual void guidedRouteChanged(const RouteContainerPtr& route) { (void)route; }
    virtual void guidanceStateChanged(bool active) { (void)active; }
    // The intersection of the decision point ahead, and the road name and number the vehicle
    // is on during guidance (empty once it left the road).
    virtual void currentIntersectionChanged(const std::string& name) { (void)name; }
    virtual void currentRoadNameChanged(const std::string& name) { (void)name; }
    virtual void currentRoadNumberChanged(const std::string& number) { (void)number; }
    // Guidance was cleaned up; the list is always empty.
    virtual void guidanceCleanedUp(const std::vector<std::uint32_t>& list) { (void)list; }
    // The engine's active route changed; the engine's cause (the vehicle off the route, a
    // route taken).
    virtual void activeRouteChanged(std::int32_t cause) { (void)cause; }
    // A destination reached while the demo drive runs.
    virtual void demoDestinationReached(bool isDestination) { (void)isDestination; }
    // The engine confirmed a guidance start.
    virtual void guidanceStarted() {}
    // The guided route's remaining distance and time changed.
    virtual void remainingTravelTime() {}

protected:
    ~IGuidanceCtrlClient() = default;
};

class IBLGuidanceController : public IBLRouteListControl {
public:
    typedef IGuidanceCtrlClient::RouteContainerPtr RouteContainerPtr;

    virtual void registerGuidanceCtrlClient(IGuidanceCtrlClient* client) = 0;
    virtual void deregisterGuidanceCtrlClient(IGuidanceCtrlClient* client) = 0;
    // Clients of detour proposals, kept by the traffic alternative handler; what they are to
    // receive is not settled yet.
    virtual void registerDetourClient(void* client) { (void)client; }
    virtual void deregisterDetourClient(void* client) { (void)client; }
    // Ends guidance on the engine and forgets the guided route.
    virtual void stopRouteGuidance() = 0;
    // The calculated route's current destination to the head unit, after it moved on.
    virtual void reportCurrentDestination() = 0;
    virtual bool isGuidanceActive() = 0;
    // Empty while no guidance is set up.
    virtual const RouteContainerPtr& getGuidedRoute() = 0;
    // The engine drives the guided route by itself (flag 1), or follows the vehicle again.
    virtual void startDemoGuidance(bool flag) = 0;
    virtual void stopDemoGuidance() = 0;
    // The maneuvers of the guided route read again (their names in a new language).
    virtual void requestManeuverList() {}
    // The current route's toll, as texts, for the arrival information.
    virtual void setTollDataForArrivalInfos(const std::vector<std::string>& texts,
                                            std::uint32_t routeHandle) = 0;
    // A calculated route's remaining distance and time, for the arrival information of a
    // route choice (an alternative) or of the single route; its toll is joined in later.
    virtual void notifyArrivalInfosAlternatives(std::int32_t distanceCm, std::int32_t timeS,
                                                const RouteContainerPtr& route) = 0;
    // The toll handler's fees written into the routes' arrival items: whether every
    // alternative has its toll, and whether the single route's was among them.
    virtual bool checkMutiArrivalInfoTollInfo(route::RouteTollDataMap tollData) = 0;
    virtual bool checkSimpleArrivalInfoTollInfo(route::RouteTollDataMap tollData) = 0;
    // The alternatives', or the single route's, arrival with toll published.
    virtual void notifyArrivalInfosAlternativesToll() = 0;
    virtual void notifyArrivalInfosToll() = 0;
    // The route's destinations as the HMI lists them.
    virtual void setDestinationInfos(
        const ::qz::iface::mgr::com::quellor::navigation::RouteInfos::DestinationInfos& infos) = 0;
    // What lies ahead on the horizon: avoid areas (flag: the second kind of approach), or a
    // stored location with its sound.
    virtual void approachAvoidArea(const std::vector<std::string>& names, bool flag) = 0;
    virtual void approachStoredLocation(const std::string& soundPath) = 0;
    // The vehicle's range: whether the fuel or charge is low, how far it goes (km) and the
    // vehicle type as FuelEmptyToDestination names it.
    virtual void setResidualMileage(std::int32_t vehicleType, std::int32_t distanceKm, bool lowPower) = 0;
    // The guidance view's theme (the light mode's value: 1 night, 0 day) for the engine's viewer.
    virtual void setGuidanceLightMode(std::int32_t value) = 0;

protected:
    ~IBLGuidanceController() = default;
};

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
