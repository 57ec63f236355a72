/*
 * A test drives this double from both ends: it hands it to the controller under test, then calls
 * setActive or guide to change what that controller sees. setActive tells the clients at once, on
 * the caller's thread, whereas guide only swaps the route that getGuidedRoute returns. Demo calls
 * and maneuver list requests are recorded; the remaining operations do nothing or return false.
 */
#pragma once

// The guidance controller as the controllers that follow guidance see it, for their tests: it
// keeps the registered clients, says whether guidance is active, and tells the clients when a
// test changes that. The route list is nobody's business here.

#include "guidance/IBLGuidanceController.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace guidancetest {

class FakeGuidanceController : public bl::mgr::guidance::IBLGuidanceController {
public:
    using Client = bl::mgr::guidance::IGuidanceCtrlClient;

    // No check for duplicates: a client registered twice is told twice.
    void registerGuidanceCtrlClient(Client* c) override { clients.push_back(c); }
    // Removes every entry of the client, so one call undoes a double registration; an unknown
    // client changes nothing.
    void deregisterGuidanceCtrlClient(Client* c) override {
        clients.erase(std::remove(clients.begin(), clients.end(), c), clients.end());
    }
    // Leaves active as it is and tells nobody; a test that wants guidance to end calls
    // setActive(false).
    void stopRouteGuidance() override {}
    void reportCurrentDestination() override {}
    bool isGuidanceActive() override { return active; }
    // A reference to the member: after a later guide call it shows the new route, so a caller that
    // needs the old one must copy the pointer.
    const RouteContainerPtr& getGuidedRoute() override { return m_route; }
    void startDemoGuidance(bool flag) override { demoCalls.push_back(flag ? "start 1" : "start 0"); }
    void stopDemoGuidance() override { demoCalls.push_back("stop"); }
    void setTollDataForArrivalInfos(const std::vector<std::string>&, std::uint32_t) override {}
    void notifyArrivalInfosAlternatives(std::int32_t, std::int32_t, const RouteContainerPtr&) override {}
    bool checkMutiArrivalInfoTollInfo(bl::mgr::route::RouteTollDataMap) override { return false; }
    bool checkSimpleArrivalInfoTollInfo(bl::mgr::route::RouteTollDataMap) override { return false; }
    void notifyArrivalInfosAlternativesToll() override {}
    void notifyArrivalInfosToll() override {}
    void setDestinationInfos(const ::qz::iface::mgr::com::quellor::navigation::RouteInfos::DestinationInfos&) override {}
    void approachAvoidArea(const std::vector<std::string>&, bool) override {}
    void approachStoredLocation(const std::string&) override {}
    void setResidualMileage(std::int32_t, std::int32_t, bool) override {}
    void setGuidanceLightMode(std::int32_t) override {}
    // The output arguments are left untouched, so only the false may be relied on.
    bool getRouteListElementInfo(std::uint32_t, std::uint32_t&, std::uint32_t&,
                                 bl::mgr::guidance::RouteSection&, RouteContainerPtr&) override {
        return false;
    }
    void registerRouteListClient(bl::mgr::guidance::IRouteListClient*) override {}
    void deregisterRouteListClient(bl::mgr::guidance::IRouteListClient*) override {}
    void startRouteListInfo(std::uint32_t, std::int32_t) override {}
    void requestRouteList(std::uint32_t, std::uint32_t, std::uint32_t) override {}
    void isSendRouteInfo(bool) override {}
    void stopRouteListInfo(std::uint32_t) override {}
    void startHighwayListInfo() override {}
    void requestHighwayList(std::uint32_t, std::uint32_t, std::uint32_t) override {}
    void stopHighwayListInfo() override {}
    bool getFirstHighwayEntryOnRoute(std::vector<std::uint8_t>&, std::uint32_t&) override { return false; }
    bool getLastHighwayExitOnRoute(std::vector<std::uint8_t>&, std::uint32_t&) override { return false; }
    void requestManeuverList() override { ++maneuverListRequests; }

    // Guidance starts or ends; every client hears it.
    void setActive(bool on) {
        // Set before the clients are told, so one that asks isGuidanceActive from inside the
        // callback gets the new value. Setting the same value again still notifies.
        active = on;
        // Goes over a copy, since a client may register or deregister from its callback and would
        // otherwise invalidate the loop. One removed during the round is still called in it, so it
        // must stay alive until the round ends.
        for (Client* c : std::vector<Client*>(clients)) c->guidanceStateChanged(on);
    }
    // The client registered last, or null when there is none.
    Client* client() const { return clients.empty() ? nullptr : clients.back(); }

    // Guides a route with the handle (0: none).
    void guide(std::uint8_t handle) {
        // Each nonzero handle makes a new container, so guide(5) twice gives two different
        // pointers with the same handle.
        m_route = handle == 0 ? RouteContainerPtr()
                              : std::make_shared<bl::mgr::common::BLRouteContainer>(nullptr, handle);
    }

    bool active = false;
    std::vector<Client*> clients;
    // "start 1", "start 0" and "stop", in order.
    std::vector<std::string> demoCalls;
    int maneuverListRequests = 0;

private:
    RouteContainerPtr m_route;
};

}  // namespace guidancetest
