#pragma once

// Stand-in of the engine's toll fees: once subscribed, every route the route calculation
// stores gets a fee for the distance it drives, at one rate per kilometre, so that the fee of
// a route is the sum of the fees of its segments. A route's motorway stretch has a toll booth
// before the exit it is left by, where the stretch's fee is paid at the same rate.

#include "ServiceStandIn.h"

namespace qz::platform {

class TollStandIn final : public ServiceStandIn<sdk::com::quellor::pellium::toll::Toll> {
public:
    using RouteHandle = sdk::com::quellor::pellium::toll::RouteHandle;
    static constexpr double kFeePerKilometre = 0.18;
    static constexpr const char* kCurrency = "EUR";

    explicit TollStandIn(EngineCore& core);
    ~TollStandIn() override;

    RequestId subscribeTollFeeCalculation() override;
    // Booths the route does not have get a record without fee (flag 0).
    RequestId getTollInfo(RouteHandle route, const sdk::com::quellor::pellium::toll::RouteUid& uid,
                          const std::vector<std::vector<std::vector<uint8_t>>>& locationIds,
                          Ticket ticket) override;

    // The fee of a route plan.
    static float feeOf(const RoutePlan& plan);
    // The fee paid at the booth of that name on the route's motorway stretch (false: none).
    static bool boothFeeOf(const RoutePlan& plan, const std::string& booth, float& fee);

private:
    // Engine thread only.
    bool m_subscribed = false;
};

}  // namespace qz::platform
