/*
 * Answers the route controller interface with nothing behind it, so a controller under test can
 * register and call it without a route being calculated. Two things are remembered, the set of
 * registered clients and the last waypoint flag, both public so that a test can read them. The
 * other calls are dropped or answered with null, 0, false or an empty value. Nothing is called on
 * a client from here, so a test that wants to deliver a route does so itself through the pointers
 * in the set.
 */
#pragma once

// The route controller as the controllers that follow its routes see it, for their tests: it
// keeps the registered clients (each once, as the route controller does) and has no route.

#include "route/IRouteCtrlClient.h"

#include <set>
#include <string>
#include <vector>

namespace routetest {

class FakeRouteController : public bl::mgr::route::IBLRouteController {
public:
    using Client = bl::mgr::route::IRouteCtrlClient;
    using RouteContainerPtr = Client::RouteContainerPtr;

    void registerRouteCtrlClient(Client* c) override {
        // Because the set holds a client once, a single deregister undoes repeated registrations.
        if (c != nullptr) clients.insert(c);
    }
    void deregisterRouteCtrlClient(Client* c) override { clients.erase(c); }
    void addBlockingHandlerObserver(bl::mgr::route::IBlockingHandlerObserver*) override {}
    void removeBlockingHandlerObserver(bl::mgr::route::IBlockingHandlerObserver*) override {}
    RouteContainerPtr getRouteContainerOfCriterion(std::int32_t) override { return nullptr; }
    const bl::mgr::common::BLRoute& getCalculatedRouteRef() override { return m_noRoute; }
    void selectCriterionOfAlternative(std::uint32_t) override {}
    void restoreRouteCriterion() override {}
    // Both output arguments are left as the caller set them.
    void getRouteOptionsAndCriterion(std::int32_t&,
                                     bl::mgr::route::LocalRouteSettings::RouteOptionsSettings&) override {}
    void setWaypointFlag(std::uint8_t flag) override { waypointFlag = flag; }
    std::uint8_t getWaypointFlag() override { return waypointFlag; }
    std::string getBlockageName(std::uint32_t) override { return std::string(); }
    std::uint32_t getBlockingIdOfRouteListElement() override { return 0; }
    ::qz::sdk::com::quellor::pellium::route::WaypointDescription getCalculatedRouteWaypoint(
        std::uint32_t) override {
        return {};
    }
    void updateCurrentDestinationIndex(std::uint32_t, bool) override {}
    const RouteContainerPtr& getCurrentRoute() override { return m_none; }
    // Returns 0 without touching the route passed in.
    int getCalculatedRoute(bl::mgr::common::BLRoute&) override { return 0; }
    bool calculateAlternativeRoutes(std::int32_t) override { return false; }
    RouteContainerPtr getAlternativeRoute(std::uint32_t) override { return nullptr; }
    bool activateHighlightedRoute(std::uint32_t) override { return false; }
    void setHighlightedRouteIndex(std::uint32_t) override {}
    void resetHighlightedRouteIndex() override {}
    void calculatePendingRoute() override {}
    bool startRouteCalculationFromCurrentPosition() override { return false; }
    void skipNextWaypoint() override {}
    void insertWaypointAndCalculate(std::uint32_t, const bl::mgr::common::BLLocation&) override {}
    void addRouteTollAlternativeState(std::uint32_t) override {}
    void deleteTollData(std::uint32_t) override {}
    void setMultiRouteTollPending(bool) override {}
    void setSimpleRouteTollPending(bool) override {}
    void setVehiclePositionInformation(
        const std::vector<::qz::sdk::com::quellor::pellium::roadbook::VehiclePosition>&) override {}
    void onSetAvoidAreaInfoFromMap(const std::vector<std::uint32_t>&) override {}

    // Borrowed pointers: a client has to deregister before it is destroyed, or a test walking the
    // set would follow a dangling one.
    std::set<Client*> clients;
    std::uint8_t waypointFlag = 0;

private:
    // getCurrentRoute returns a reference, so it needs a member to refer to; nothing here assigns
    // it.
    RouteContainerPtr m_none;
    bl::mgr::common::BLRoute m_noRoute;
};

}  // namespace routetest
