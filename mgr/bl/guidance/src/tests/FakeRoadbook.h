/*
 * Each recording method copies its arguments into a public vector and returns 1, whatever it was
 * given. No listener is called from here, so a test that needs an event delivers it itself through
 * the listeners set, taking the ticket from the recorded entry. The vectors with arguments are
 * kept per kind of request, while calls puts the names of subscription operations into one
 * sequence, so that a test can check their order across kinds.
 */
#pragma once

// A road book service that answers every request at once and records the subscriptions, the
// travel-time requests and the unsubscriptions, for the road-book handlers' tests.

#include "pellium/roadbook/Roadbook.h"

#include <cstdint>
#include <string>
#include <utility>
#include <set>
#include <vector>

namespace bl {
namespace mgr {
namespace guidance {
namespace testing {

class FakeRoadbook : public ::qz::sdk::com::quellor::pellium::roadbook::Roadbook {
public:
    using Ticket = ::qz::sdk::com::quellor::pellium::Ticket;
    using RequestId = ::qz::sdk::com::quellor::pellium::RequestId;
    using RouteHandle = ::qz::sdk::com::quellor::pellium::roadbook::RouteHandle;
    using RouteUid = ::qz::sdk::com::quellor::pellium::roadbook::RouteUid;
    struct Subscription {
        RouteHandle route;
        int32_t role;
        std::vector<int32_t> types;
        Ticket ticket;
    };
    struct Search {
        RouteHandle route;
        int32_t role;
        std::vector<int32_t> forward;
        std::vector<int32_t> backward;
        Ticket ticket;
    };
    struct TravelTimes {
        RouteHandle route;
        RouteUid uid;
        int32_t mode;
        std::vector<uint32_t> distances;
        Ticket ticket;
    };
    // The insertion stands left of the ||, so it runs before the result is forced to true; with
    // the operands swapped, short-circuiting would skip it. A listener added twice keeps one entry
    // and still gets true.
    bool addListener(IListener* listener) override { return listeners.insert(listener).second || true; }
    // True also for a listener that was not in the set; the erase runs first for the same reason
    // as the insertion above.
    bool removeListener(IListener* listener) override { return listeners.erase(listener) > 0 || true; }
    bool dispatchEvents(IListener*) override { return false; }
    RequestId getRemainingTravelTime(RouteHandle route, const RouteUid& uid, int32_t mode,
                                              const std::vector<uint32_t>& distances,
                                              Ticket ticket) override {
        travelTimes.push_back({route, uid, mode, distances, ticket});
        return 1;
    }
    RequestId getGeoPosition(RouteHandle, const RouteUid&, const std::vector<uint32_t>&,
                                      Ticket) override {
        return 1;
    }
    RequestId getLocation(RouteHandle, const RouteUid&,
                          const std::vector<::qz::sdk::com::quellor::pellium::roadbook::RouteSection>&,
                          Ticket) override {
        return 1;
    }
    // The LocationSearch argument is dropped, so a test can check route, role, both type lists and
    // ticket, but not the search options.
    RequestId searchLocationsOfTypes(RouteHandle route, int32_t role, const std::vector<int32_t>& forward,
                                     const std::vector<int32_t>& backward,
                                     const ::qz::sdk::com::quellor::pellium::roadbook::LocationSearch&,
                                     Ticket ticket) override {
        searches.push_back({route, role, forward, backward, ticket});
        return 1;
    }
    // Neither of these two leaves a trace in calls.
    RequestId subscribeVehiclePositionInformation() override { return 1; }
    RequestId unsubscribeVehiclePositionInformation() override { return 1; }
    // The pair of integers is not kept. One call adds an entry both here and in calls.
    RequestId subscribe(RouteHandle route, int32_t role, const std::vector<int32_t>& types,
                                 const std::pair<int32_t, int32_t>&, Ticket ticket) override {
        subscriptions.push_back({route, role, types, ticket});
        calls.push_back("Subscribe");
        return 1;
    }
    // Only the handle is kept. The entry in subscriptions stays, so that vector is a history and
    // not the set of live subscriptions.
    RequestId unsubscribe(uint32_t handle, Ticket) override {
        unsubscribed.push_back(handle);
        calls.push_back("Unsubscribe");
        return 1;
    }
    RequestId registerProgress() override { return call("RegisterProgress"); }
    RequestId unregisterProgress() override { return call("UnregisterProgress"); }
    RequestId registerSubscriptionUpdate() override { return call("RegisterSubscriptionUpdate"); }
    RequestId unregisterSubscriptionUpdate() override { return call("UnregisterSubscriptionUpdate"); }

    std::vector<Subscription> subscriptions;
    std::vector<TravelTimes> travelTimes;
    std::set<IListener*> listeners;
    std::vector<uint32_t> unsubscribed;
    std::vector<Search> searches;
    // The subscription operations in the order they came.
    std::vector<std::string> calls;

private:
    // The four register operations carry no arguments, so their name in calls is all there is to
    // record.
    RequestId call(const char* operation) {
        calls.push_back(operation);
        return 1;
    }
};

}  // namespace testing
}  // namespace guidance
}  // namespace mgr
}  // namespace bl
