#pragma once

// Stand-in of the engine's toll fees: once subscribed, every route the route calculation
// stores gets a fee for the distance it drives, at one rate per kilometre, so that the fee of
// a route is the sum of the fees of its segments.

#include "ServiceStandIn.h"

namespace qz::platform {

class TollStandIn final : public ServiceStandIn<sdk::com::quellor::pellium::toll::Toll> {
public:
    static constexpr double kFeePerKilometre = 0.18;
    static constexpr const char* kCurrency = "EUR";

    explicit TollStandIn(EngineCore& core);
    ~TollStandIn() override;

    RequestId subscribeTollFeeCalculation() override;

    // The fee of a route plan.
    static float feeOf(const RoutePlan& plan);

private:
    // Engine thread only.
    bool m_subscribed = false;
};

}  // namespace qz::platform
