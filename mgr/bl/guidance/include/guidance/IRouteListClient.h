#pragma once

// What the route list handler tells the controllers that show a route's lists (the route
// controller). Called on the main manager's agent; a client deregisters before it is destroyed.

#include "common/BLRouteContainer.h"
#include "idl/mgr/navigation/RouteInfosExtensionTypes.h"
#include "idl/mgr/navigation/RoutingTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace bl {
namespace mgr {
namespace guidance {

class IRouteListClient {
public:
    typedef ::qz::iface::mgr::com::quellor::navigation::RouteInfos::RouteListInfos RouteListInfos;
    typedef ::qz::iface::mgr::com::quellor::navigation::RouteInfosExtensionTypes::HighwayListInfos
        HighwayListInfos;

    virtual const char* getClientName() = 0;
    // The requested window of the route list (totalNumberOfElements 0xFFFF: the list is to
    // be asked for again after an avoidance calculation).
    virtual void notifyRouteList(const RouteListInfos& infos) = 0;
    // The requested window of the highway list: the motorway facilities ahead up to the end of
    // the motorway or toll road the car is on.
    virtual void notifyHighwayList(const HighwayListInfos& infos) = 0;
    virtual void notifyRouteScanFinished() {}
    // The road book followed now belongs to this route calculation (0: none).
    virtual void notifyGuidedRoutePathChanged(std::uint32_t routeUid) { (void)routeUid; }

protected:
    ~IRouteListClient() = default;
};

// A stretch of the route in road-book distances (cm to the end of the route).
struct RouteSection {
    std::int32_t m_Start = 0;
    std::int32_t m_End = 0;
};

// The route list operations of the guidance controller, as the route controller calls them.
class IBLRouteListControl {
public:
    typedef std::shared_ptr<common::BLRouteContainer> RouteContainerPtr;
    // The route-list element `index` (its indexInRouteList): the road book's calculation, the
    // stretch of its first item and the route; false when the list has no such element.
    virtual bool getRouteListElementInfo(std::uint32_t index, std::uint32_t& routeUid,
                                         std::uint32_t& watermark, RouteSection& section,
                                         RouteContainerPtr& route) = 0;
    virtual void registerRouteListClient(IRouteListClient* client) = 0;
    virtual void deregisterRouteListClient(IRouteListClient* client) = 0;
    virtual void startRouteListInfo(std::uint32_t index, std::int32_t configuration) = 0;
    virtual void requestRouteList(std::uint32_t index, std::uint32_t start, std::uint32_t num) = 0;
    virtual void isSendRouteInfo(bool on) = 0;
    virtual void stopRouteListInfo(std::uint32_t index) = 0;
    virtual void startHighwayListInfo() = 0;
    virtual void requestHighwayList(std::uint32_t index, std::uint32_t start, std::uint32_t num) = 0;
    virtual void stopHighwayListInfo() = 0;
    // The guided route's first motorway entry and last exit once notifyRouteScanFinished came:
    // the facility's location identifier and the route's first (last) waypoint index.
    virtual bool getFirstHighwayEntryOnRoute(std::vector<std::uint8_t>& locationId,
                                             std::uint32_t& waypointIndex) = 0;
    virtual bool getLastHighwayExitOnRoute(std::vector<std::uint8_t>& locationId,
                                           std::uint32_t& waypointIndex) = 0;

protected:
    ~IBLRouteListControl() = default;
};

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
