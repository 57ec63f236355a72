// The route, toll and blocking services.

#include "RoutingStandIn.h"
#include "TollStandIn.h"

namespace qz::platform {

namespace pellium = sdk::com::quellor::pellium;

TollStandIn::TollStandIn(EngineCore& core) : ServiceStandIn(core, "toll::Toll") {
    // Set before the engine thread calculates anything.
    core.routeCalculatedObserver() = [this](uint8_t route, const RoutePlan& plan) {
        if (!m_subscribed) return;
        pellium::toll::TollFee fee;
        fee.fee = feeOf(plan);
        fee.currency = kCurrency;
        const uint32_t uid = plan.uid;
        broadcastEvent([route, uid, fee](Listener& l) {
            l.onTollFeeCalculationSuccessful(route, uid, fee);
        });
    };
}

TollStandIn::~TollStandIn() {
    // The engine thread has stopped by now: nothing calls the observer any more.
    core().routeCalculatedObserver() = nullptr;
}

TollStandIn::RequestId TollStandIn::subscribeTollFeeCalculation() {
    return request(
        "SubscribeTollFeeCalculation", {}, nullptr,
        [this] {
            m_subscribed = true;
            return Reply();
        },
        Reply());
}

float TollStandIn::feeOf(const RoutePlan& plan) {
    return static_cast<float>(plan.lengthCm() / 100000.0 * kFeePerKilometre);
}

MadeService<pellium::toll::Toll> makeTollStandIn(EngineCore& core) {
    return makeStandIn<pellium::toll::Toll, TollStandIn>(core);
}

MadeService<pellium::route::Routing> makeRoutingStandIn(EngineCore& core) {
    return makeStandIn<pellium::route::Routing, RoutingStandIn>(core);
}

}  // namespace qz::platform
