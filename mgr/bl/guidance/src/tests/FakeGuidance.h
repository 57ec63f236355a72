/*
 * Lets tests play the engine: a request is accepted with the fixed id 1, and those a test needs to
 * answer are stored with their arguments and ticket. No answer comes from here, so a test takes
 * the stored ticket and calls the handler's callback itself, when and with what it likes. The
 * records stay in call order and are not cleared, so sizes count the requests since the fake was
 * built.
 */
#pragma once
// A guidance service that records the maneuver-list requests, for the road-book handlers' tests;
// the exported guidance and the toll service recording theirs.

#include "pellium/guidance/Guidance.h"
#include "pellium/guidance/GuidanceExported.h"
#include "pellium/toll/Toll.h"

#include <cstdint>
#include <vector>

namespace bl {
namespace mgr {
namespace guidance {
namespace testing {

// Session, start, stop and subscription calls succeed without leaving a trace, so a test cannot
// tell from this class whether they were made.
class FakeGuidance : public ::qz::sdk::com::quellor::pellium::guidance::Guidance {
public:
    using Ticket = ::qz::sdk::com::quellor::pellium::Ticket;
    using RequestId = ::qz::sdk::com::quellor::pellium::RequestId;
    using SessionHandle = ::qz::sdk::com::quellor::pellium::guidance::SessionHandle;
    using RouteHandle = ::qz::sdk::com::quellor::pellium::guidance::RouteHandle;
    using RouteCalculationMode = ::qz::sdk::com::quellor::pellium::guidance::RouteCalculationMode;
    // Filled by position in getManeuversList, in the order of its parameters. Count and first have
    // the same type, so swapping them here would still compile and mix up the two.
    struct ListRequest {
        uint16_t count, first;
        Ticket ticket;
    };
    // The listener is not kept: events reach a handler by direct calls from the test, which is
    // also why dispatchEvents reports nothing done.
    bool addListener(IListener*) override { return true; }
    bool removeListener(IListener*) override { return true; }
    bool dispatchEvents(IListener*) override { return false; }
    RequestId setRouteCalculationMode(SessionHandle, const RouteCalculationMode&, Ticket) override { return 1; }
    RequestId startGuidance(SessionHandle, RouteHandle, const std::vector<int32_t>&, Ticket) override { return 1; }
    RequestId stopGuidance(SessionHandle, int32_t, Ticket) override { return 1; }
    RequestId getManeuversList(uint16_t count, uint16_t first, Ticket ticket) override {
        // Growing from 5 known maneuvers to 12 is recorded as count 7, first 5. A reference to an
        // earlier entry may dangle after this push.
        lists.push_back({count, first, ticket});
        return 1;
    }
    RequestId getDecisionPointInfo(const std::vector<std::vector<uint8_t>>& locationIds, Ticket ticket) override {
        // The ids come by reference and are copied, so the record stays valid after the caller's
        // vector is gone.
        decisionPoints.push_back({locationIds, ticket});
        return 1;
    }
    RequestId subscribeGuidanceStatusChanged() override { return 1; }
    RequestId unsubscribeGuidanceStatusChanged() override { return 1; }
    RequestId subscribeGuidanceManeuverInfo() override { return 1; }
    RequestId unsubscribeGuidanceManeuverInfo() override { return 1; }
    RequestId subscribeWaypointReached() override { return 1; }
    RequestId unsubscribeWaypointReached() override { return 1; }

    // The newest request is at back(), so a test has to make sure that the list is not empty
    // before reading it.
    std::vector<ListRequest> lists;
    struct DecisionPointRequest {
        std::vector<std::vector<uint8_t>> locationIds;
        Ticket ticket;
    };
    std::vector<DecisionPointRequest> decisionPoints;
};

// Separate from the class above because the meta information is asked for through its own service,
// after the maneuver list has been answered.
class FakeGuidanceExported : public ::qz::sdk::com::quellor::pellium::guidance::GuidanceExported {
public:
    using Ticket = ::qz::sdk::com::quellor::pellium::Ticket;
    using RequestId = ::qz::sdk::com::quellor::pellium::RequestId;
    using RouteHandle = ::qz::sdk::com::quellor::pellium::guidance::RouteHandle;
    struct MetaInfoRequest {
        RouteHandle route;
        std::vector<uint16_t> indices;
        Ticket ticket;
    };
    bool addListener(IListener*) override { return true; }
    bool removeListener(IListener*) override { return true; }
    bool dispatchEvents(IListener*) override { return false; }
    RequestId getManeuverMetaInfoListExported(RouteHandle route, const std::vector<uint16_t>& indices,
                                              Ticket ticket) override {
        // A request with no indices is recorded like any other: the maneuver handler also asks
        // after a list answer that stored nothing, and its test looks for that entry.
        metaInfos.push_back({route, indices, ticket});
        return 1;
    }
    std::vector<MetaInfoRequest> metaInfos;
};

class FakeToll : public ::qz::sdk::com::quellor::pellium::toll::Toll {
public:
    using Ticket = ::qz::sdk::com::quellor::pellium::Ticket;
    using RequestId = ::qz::sdk::com::quellor::pellium::RequestId;
    // The location ids are nested one level deeper than in the decision-point request: a list of
    // lists of byte strings. The record is filled by position, so its fields keep the order of
    // getTollInfo's parameters.
    struct TollRequest {
        uint8_t route;
        ::qz::sdk::com::quellor::pellium::toll::RouteUid uid;
        std::vector<std::vector<std::vector<uint8_t>>> locationIds;
        Ticket ticket;
    };
    bool addListener(IListener*) override { return true; }
    bool removeListener(IListener*) override { return true; }
    bool dispatchEvents(IListener*) override { return false; }
    RequestId subscribeTollFeeCalculation() override { return 1; }
    RequestId getTollInfo(uint8_t route, const ::qz::sdk::com::quellor::pellium::toll::RouteUid& uid,
                          const std::vector<std::vector<std::vector<uint8_t>>>& locationIds, Ticket ticket) override {
        requests.push_back({route, uid, locationIds, ticket});
        return 1;
    }
    std::vector<TollRequest> requests;
};

}  // namespace testing
}  // namespace guidance
}  // namespace mgr
}  // namespace bl
