#pragma once
// A guidance service that records the maneuver-list requests, for the road-book handlers' tests.

#include "pellium/guidance/Guidance.h"

#include <cstdint>
#include <vector>

namespace bl {
namespace mgr {
namespace guidance {
namespace testing {

class FakeGuidance : public ::qz::sdk::com::quellor::pellium::guidance::Guidance {
public:
    using Ticket = ::qz::sdk::com::quellor::pellium::Ticket;
    using RequestId = ::qz::sdk::com::quellor::pellium::RequestId;
    using SessionHandle = ::qz::sdk::com::quellor::pellium::guidance::SessionHandle;
    using RouteHandle = ::qz::sdk::com::quellor::pellium::guidance::RouteHandle;
    using RouteCalculationMode = ::qz::sdk::com::quellor::pellium::guidance::RouteCalculationMode;
    struct ListRequest {
        uint16_t count, first;
        Ticket ticket;
    };
    bool addListener(IListener*) override { return true; }
    bool removeListener(IListener*) override { return true; }
    bool dispatchEvents(IListener*) override { return false; }
    RequestId setRouteCalculationMode(SessionHandle, const RouteCalculationMode&, Ticket) override { return 1; }
    RequestId startGuidance(SessionHandle, RouteHandle, const std::vector<int32_t>&, Ticket) override { return 1; }
    RequestId stopGuidance(SessionHandle, int32_t, Ticket) override { return 1; }
    RequestId getManeuversList(uint16_t count, uint16_t first, Ticket ticket) override {
        lists.push_back({count, first, ticket});
        return 1;
    }
    RequestId getDecisionPointInfo(const std::vector<std::vector<uint8_t>>& locationIds, Ticket ticket) override {
        decisionPoints.push_back({locationIds, ticket});
        return 1;
    }
    RequestId subscribeGuidanceStatusChanged() override { return 1; }
    RequestId unsubscribeGuidanceStatusChanged() override { return 1; }
    RequestId subscribeGuidanceManeuverInfo() override { return 1; }
    RequestId unsubscribeGuidanceManeuverInfo() override { return 1; }
    RequestId subscribeWaypointReached() override { return 1; }
    RequestId unsubscribeWaypointReached() override { return 1; }

    std::vector<ListRequest> lists;
    struct DecisionPointRequest {
        std::vector<std::vector<uint8_t>> locationIds;
        Ticket ticket;
    };
    std::vector<DecisionPointRequest> decisionPoints;
};

}  // namespace testing
}  // namespace guidance
}  // namespace mgr
}  // namespace bl
