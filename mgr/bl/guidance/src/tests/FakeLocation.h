#pragma once
// A location service that records what it is asked to resolve, for the road-book handlers'
// tests; the tests answer in the listener's name.

#include "pellium/location/Location.h"

#include <cstdint>
#include <vector>

namespace bl {
namespace mgr {
namespace guidance {
namespace testing {

class FakeLocation : public ::qz::sdk::com::quellor::pellium::location::Location {
public:
    using RequestId = ::qz::sdk::com::quellor::pellium::RequestId;
    struct Resolve {
        std::vector<uint8_t> locationId;
        uint32_t requestId;
    };
    bool addListener(IListener*) override { return true; }
    bool removeListener(IListener*) override { return true; }
    bool dispatchEvents(IListener*) override { return false; }
    RequestId resolveLocationId(const std::vector<uint8_t>& locationId, uint32_t requestId) override {
        resolves.push_back({locationId, requestId});
        return 1;
    }
    RequestId subscribeWhereAmIAddress() override { return 1; }
    RequestId unsubscribeWhereAmIAddress() override { return 1; }
    RequestId subscribeWhereAmIRoadAttributes() override { return 1; }
    RequestId unsubscribeWhereAmIRoadAttributes() override { return 1; }
    RequestId subscribeWhereAmISpeedLimit() override { return 1; }
    RequestId unsubscribeWhereAmISpeedLimit() override { return 1; }

    std::vector<Resolve> resolves;
};

}  // namespace testing
}  // namespace guidance
}  // namespace mgr
}  // namespace bl
