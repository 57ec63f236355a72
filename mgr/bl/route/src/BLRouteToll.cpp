// The route controller's toll fees: the engine's fee for each calculated route is collected by
// the toll handler, and the adopted route's fee reaches guidance as a text.

#include "route/BLRouteController.h"

#include <cmath>
#include <limits>
#include <utility>

namespace bl {
namespace mgr {
namespace route {

namespace {
namespace toll = ::qz::sdk::com::quellor::pellium::toll;

// Rounds a fee to a whole number, halves upwards: 2.5 gives 3 and 0.4 gives 0. Negative, NaN and
// infinite fees give 0.
std::uint32_t wholeFee(float fee) {
    if (!std::isfinite(fee) || fee <= 0.0F) return 0;
    const double rounded = std::round(static_cast<double>(fee));
    // Converting a number beyond the target range is undefined, so large fees stop at the maximum.
    // The comparison is made in double, which holds that limit exactly; float does not.
    if (rounded >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
        return std::numeric_limits<std::uint32_t>::max();
    }
    return static_cast<std::uint32_t>(rounded);
}
}  // namespace

// Handles the engine's reply for one route. Guidance gets a text just when the reply is for the
// current route, while the toll handler gets the fee for any route, so that alternatives are
// collected too.
void BLRouteController::onTollFeeCalculationSuccessful(toll::RouteHandle routeHandle,
                                                       std::uint32_t routeUid,
                                                       const toll::TollFee& fee) {
    m_logContext.debug(
        "onTollFeeCalculationSuccessful received with (routeHandle=%u, uid=%u, totalFee=%0.0f "
        "'%.40s'), valueIsUnknown=%d",
        routeHandle, routeUid, static_cast<double>(fee.fee), fee.currency.c_str(),
        fee.valueIsUnknown ? 1 : 0);
    RouteTollData data;
    data.fee = fee.valueIsUnknown ? 0 : wholeFee(fee.fee);
    data.currency = fee.currency;
    if (m_currentRoute && m_currentRoute->getRouteHandle() == routeHandle) {
        // An unknown fee is no fee of 0: guidance shows none.
        std::vector<std::string> texts;
        // The text is made from the fee as received, not from the rounded one. For an unknown fee
        // the empty list is still passed on.
        if (!fee.valueIsUnknown) texts.push_back(formatTollFee(fee.fee, fee.currency));
        if (m_guidance != nullptr) m_guidance->setTollDataForArrivalInfos(texts, routeHandle);
    } else {
        m_logContext.warn(" responded routeHandle is not match with current route (routeHandle=%u)",
                          m_currentRoute ? m_currentRoute->getRouteHandle() : 0u);
    }
    m_tollHandler.addRouteTollAlternativeState(routeHandle, data);
}

void BLRouteController::onTollFeeCalculationSuccessfulError() {
    m_logContext.error("onTollFeeCalculationSuccessfulError received");
}

void BLRouteController::addRouteTollAlternativeState(std::uint32_t routeHandle) {
    m_tollHandler.addRouteTollAlternativeState(routeHandle);
}

void BLRouteController::deleteTollData(std::uint32_t routeHandle) {
    m_tollHandler.deleteTollData(routeHandle);
}

void BLRouteController::setMultiRouteTollPending(bool pending) {
    m_tollHandler.setMultiRouteTollPending(pending);
}

void BLRouteController::setSimpleRouteTollPending(bool pending) {
    m_tollHandler.setSimpleRouteTollPending(pending);
}

// Without guidance there is nothing to compare the fees with, so the answer is not complete. The
// map is taken by value and moved on, which saves a second copy.
bool BLRouteController::isRouteTollAlternativesComplete(RouteTollDataMap tollData) {
    return m_guidance != nullptr && m_guidance->checkMutiArrivalInfoTollInfo(std::move(tollData));
}

bool BLRouteController::isRouteTollSimpleComplete(RouteTollDataMap tollData) {
    return m_guidance != nullptr && m_guidance->checkSimpleArrivalInfoTollInfo(std::move(tollData));
}

// The toll handler's notifications are passed to guidance; without guidance they are dropped.
void BLRouteController::onNotifyRouteTollAlternatives() {
    if (m_guidance != nullptr) m_guidance->notifyArrivalInfosAlternativesToll();
}

void BLRouteController::onNotifyRouteTollSimple() {
    if (m_guidance != nullptr) m_guidance->notifyArrivalInfosToll();
}

}  // namespace route
}  // namespace mgr
}  // namespace bl
