// The route, toll and blocking services.

#include "RoutingStandIn.h"
#include "GuidanceStandIn.h"
#include "TollStandIn.h"

namespace qz::platform {

namespace pellium = sdk::com::quellor::pellium;

TollStandIn::TollStandIn(EngineCore& core) : ServiceStandIn(core, "toll::Toll") {
    // Set before the engine thread calculates anything.
    core.routeCalculatedObserver() = [this](uint8_t route, const RoutePlan& plan) {
        // Plans calculated before the subscription bring no event later; they have to be
        // calculated again to be announced.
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

// Answers with one TollInfo for each group of location ids, in the order asked, whether or not a
// fee was found. The route uid is handed back as the caller gave it.
TollStandIn::RequestId TollStandIn::getTollInfo(
    RouteHandle route, const pellium::toll::RouteUid& uid,
    const std::vector<std::vector<std::vector<uint8_t>>>& locationIds, Ticket ticket) {
    std::vector<std::string> arguments{std::to_string(route), std::to_string(uid.m_Uid)};
    for (const auto& ids : locationIds) {
        // The journal shows the first id of a group, or an empty text for an empty group, so the
        // number of groups can still be read from it.
        arguments.emplace_back(ids.empty() ? std::string() : std::string(ids.front().begin(), ids.front().end()));
    }
    return request(
        "GetTollInfo", std::move(arguments), ticket,
        [this, route, uid, locationIds] {
            const auto plan = core().routePlans().find(route);
            if (route == 0 || plan == core().routePlans().end()) {
                return Reply([](Listener& l, Ticket t) { l.onGetTollInfoError(t); });
            }
            std::vector<pellium::toll::TollInfo> infos;
            for (const auto& ids : locationIds) {
                pellium::toll::TollInfo info;
                info.locationIds = ids;
                info.currency = kCurrency;
                float fee = 0;
                for (const auto& id : ids) {
                    // The first id that names the route's booth decides. Without a match the
                    // amount and flag keep the values a new TollInfo has.
                    if (boothFeeOf(plan->second, std::string(id.begin(), id.end()), fee)) {
                        info.amount = fee;
                        info.flag = 1;
                        break;
                    }
                }
                infos.push_back(info);
            }
            const uint32_t routeUid = uid.m_Uid;
            return Reply([route, routeUid, infos](Listener& l, Ticket t) {
                l.onGetTollInfo(t, route, routeUid, infos);
            });
        },
        [](Listener& l, Ticket t) { l.onGetTollInfoNotProcessed(t); });
}

// Finds the fee of a named booth on this plan. False means that the plan has no booth, has another
// one, or has no motorway span; fee is then left as it was.
bool TollStandIn::boothFeeOf(const RoutePlan& plan, const std::string& booth, float& fee) {
    std::string name;
    uint32_t position = 0;
    uint32_t entry = 0;
    uint32_t exit = 0;
    if (!tollBoothOf(plan, name, position) || name != booth || !motorwaySpanOf(plan, entry, exit)) {
        return false;
    }
    // Centimetres to kilometres: a span of 2,500,000 cm is 25 km, charged at 25 times
    // kFeePerKilometre.
    fee = static_cast<float>((entry - exit) / 100000.0 * kFeePerKilometre);
    return true;
}

// Charges the whole route, town and country roads included, whereas boothFeeOf charges just the
// motorway span. The two amounts for one route therefore differ as a rule.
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
