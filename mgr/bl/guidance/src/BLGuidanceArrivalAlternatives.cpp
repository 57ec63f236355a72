// The arrival information of a route choice: each calculated route's remaining distance and
// time as an item of ArrivalInfosAlternatives, joined with the toll the route controller found
// for it, and the arrival display switches of the route choice.

#include "guidance/BLGuidanceController.h"

#include "BLGuidanceInternal.h"

#include "common/BLUnitFormatter.h"
#include "common/LogPrivacy.h"

namespace bl {
namespace mgr {
namespace guidance {

namespace {

namespace RouteInfos = navigation::RouteInfos;
using Container = common::BLRouteContainer;

// The route colours of a route choice by colour index; any other index is red.
navigation::InfoTypes::Color routeColor(std::int32_t index) {
    static const std::uint8_t colours[][3] = {
        {0, 0, 153}, {76, 20, 255}, {255, 0, 128}, {0, 156, 72}, {88, 210, 180}};
    navigation::InfoTypes::Color colour;
    colour.alpha = 255;
    if (index < 0 || index > 4) {
        colour.red = 255;
        return colour;
    }
    colour.red = colours[index][0];
    colour.green = colours[index][1];
    colour.blue = colours[index][2];
    return colour;
}

}  // namespace

BLGuidanceController::ArrivalInfosAlternativeItem BLGuidanceController::alternativeArrivalItem(
    std::int32_t d, std::int32_t t, const RouteContainerPtr& route) const {
    ArrivalInfosAlternativeItem item;
    item.timeToNextDestination =
        common::BLUnitFormatter::formatTime(t, common::BLUnitFormatter::TIME_LAYOUT_DURATION);
    item.timeToFinalDestination = item.timeToNextDestination;
    item.timeToNextDestinationSecond = static_cast<std::uint32_t>(std::max(0, t));
    item.timeToFinalDestinationSecond = item.timeToNextDestinationSecond;
    // The arrival's clock time (hours of the day and minutes).
    item.etaToNextDestination = common::BLUnitFormatter::formatTime(
        static_cast<std::int32_t>(((m_clock() + t) % 86400 + 86400) % 86400),
        common::BLUnitFormatter::TIME_LAYOUT_TIME_OF_DAY);
    item.etaToFinalDestination = item.etaToNextDestination;
    std::string value;
    std::int32_t unit = 0;
    common::BLUnitFormatter::formatDistanceValueAndUnit(d, value, unit, item.distanceToNextDestination);
    item.distanceToFinalDestination =
        m_pLifecycleProvider != nullptr ? m_pLifecycleProvider->formatDistance(static_cast<double>(d))
                                        : common::BLUnitFormatter::formatDistance(d, 0);
    item.distanceToNextDestinationMeter =
        static_cast<std::uint32_t>(common::BLUnitFormatter::roundDistance(d));
    item.distanceToFinalDestinationMeter = item.distanceToNextDestinationMeter;
    item.timeOfFinalDestination = arrivalTime(t);
    item.indexOfReferencedAlternative = 0;
    if (route) {
        item.routeCriterion =
            static_cast<navigation::RouteInfos::RouteCriterion>(route->routeCriterion);
        item.routeColor = routeColor(route->routeIndex);
    }
    return item;
}

void BLGuidanceController::publishArrivalInfosAlternatives(ArrivalInfosAlternatives& record) {
    record.isUseDestination = m_guidanceSettings.guidanceSettings.isUseDestination;
    record.isETA = m_guidanceSettings.guidanceSettings.isETA;
    record.indexActiveAlternative = 0;
    record.alternativeCalculationStatusNextDest = RouteInfos::AlternativeCalculationStatus::COMPLETED;
    record.alternativeCalculationStatusFinalDest = RouteInfos::AlternativeCalculationStatus::COMPLETED;
    record.ecoRatingToNextDestination = RouteInfos::EcoRating::RATING_1;
    record.ecoRatingToFinalDestination = RouteInfos::EcoRating::RATING_1;
    record.ecoRatingToNextDestinationValid = false;
    record.ecoRatingToFinalDestinationValid = false;
    setAttributeArrivalInfosAlternatives({record});
}

// While a route is guided ArrivalInfos shows the guided route's destinations: a route's or a
// set's arrival then only goes to the arrival items (a recalculation's overview would replace
// the guided record with one without its waypoints until the next update).
void BLGuidanceController::notifyArrivalInfosAlternatives(std::int32_t distanceCm, std::int32_t timeS,
                                                          const RouteContainerPtr& route) {
    const std::uint32_t d = static_cast<std::uint32_t>(std::max(0, distanceCm));
    const std::uint32_t t = static_cast<std::uint32_t>(std::max(0, timeS));
    if (route && route->routeType == Container::ROUTE_TYPE_ALTERNATIVE) {
        // The first route of a choice starts the choice's lists afresh.
        if (route->setPosition < 2) {
            m_alternativeArrivalInfos.arrivalInfos.clear();
            m_arrivalInfosAlternatives.arrivalInfosAlternatives.clear();
            m_arrivalInfosWithToll.clearAlternativeArrivalInfos();
        }
        fillArrivalInfos(d, t, m_alternativeArrivalInfos, false);
        m_arrivalInfosWithToll.addAlternativeArrivalInfo(route->getRouteHandle(),
                                                         alternativeArrivalItem(distanceCm, timeS, route));
        notifyArrivalInfosAlternativesToll();
        // A single route, or the last of the choice: the choice's arrival items are all
        // there, so the route controller's toll handler may join their fees now.
        if (route->setPosition == 0 || route->setPosition == 3) {
            if (!m_guidedRoute) setAttributeArrivalInfos({m_alternativeArrivalInfos});
            if (m_routeController != nullptr) m_routeController->setMultiRouteTollPending(true);
        }
        return;
    }
    m_arrivalInfosWithToll.clearSimpleArrivalInfos();
    m_routeArrivalInfosAlternatives.arrivalInfosAlternatives.clear();
    ArrivalInfos single;
    fillArrivalInfos(d, t, single, false);
    // The route's fee text may have come before its overview: it stays shown.
    if (route && route->getRouteHandle() != 0 && route->getRouteHandle() == m_tollTextsRouteHandle) {
        single.tollToDestination = m_arrivalInfos.tollToDestination;
        single.tollToDestinationValid = m_arrivalInfos.tollToDestinationValid;
    }
    if (!m_guidedRoute) setAttributeArrivalInfos({single});
    m_arrivalInfosWithToll.addSimpleArrivalInfo(route ? route->getRouteHandle() : 0,
                                                alternativeArrivalItem(distanceCm, timeS, route));
    if (m_routeController != nullptr) m_routeController->setSimpleRouteTollPending(true);
}

void BLGuidanceController::notifyArrivalInfosAlternativesToll() {
    m_arrivalInfosAlternatives.arrivalInfosAlternatives = m_arrivalInfosWithToll.getAlternativeArrivalInfos();
    publishArrivalInfosAlternatives(m_arrivalInfosAlternatives);
}

void BLGuidanceController::notifyArrivalInfosToll() {
    m_routeArrivalInfosAlternatives.arrivalInfosAlternatives.push_back(
        m_arrivalInfosWithToll.getSimpleArrivalInfo());
    publishArrivalInfosAlternatives(m_routeArrivalInfosAlternatives);
}

void BLGuidanceController::publishFuelEmpty(bool empty) {
    if (empty == m_fuelEmptyPublished) return;
    m_fuelEmptyPublished = empty;
    setAttributeFuelEmptyToDestination(
        {empty, static_cast<navigation::GuidanceInfos::VehicleType>(m_vehicleType)});
}

void BLGuidanceController::setResidualMileage(std::int32_t vehicleType, std::int32_t distanceKm,
                                              bool lowPower) {
    // Told with the vehicle type known so far.
    if (lowPower != m_lowPower) publishFuelEmpty(lowPower);
    m_residualMileageKm = distanceKm;
    m_vehicleType = vehicleType;
    m_lowPower = lowPower;
}

void BLGuidanceController::approachAvoidArea(const std::vector<std::string>& names, bool flag) {
    std::string joined;
    // The driver named the areas: the line gives each name's size, not the name.
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : ", ") + common::sizeOf(name);
    m_logContext.debug("approachAvoidArea: %s", joined.c_str());
    navigation::GuidanceInfos::HorizonEventInfo info;
    info.horizonEventTypeMask = flag ? 2 : 1;
    info.approachingAvoidAreaNameList = names;
    setAttributeHorizonEventInfo({info});
}

void BLGuidanceController::approachStoredLocation(const std::string& soundPath) {
    m_logContext.debug("approachStoredLocation");
    navigation::GuidanceInfos::HorizonEventInfo info;
    info.horizonEventTypeMask = 4;
    info.listOfSoundFilePaths = {soundPath};
    setAttributeHorizonEventInfo({info});
}

void BLGuidanceController::onRouteTollDeleteRequest(std::uint8_t routeHandle) {
    if (m_routeController != nullptr) m_routeController->deleteTollData(routeHandle);
}

// While a route is guided ArrivalInfos shows the guided route: the switch goes to what is
// shown rather than replacing it with a route choice's record.
void BLGuidanceController::SwitchArrivalTimeType(Call<SwitchArrivalTimeTypeRecord> call) {
    m_alternativeArrivalInfos.isETA = call->m_Argument.isETA;
    if (m_guidedRoute) {
        m_arrivalInfos.isETA = call->m_Argument.isETA;
        setAttributeArrivalInfos({m_arrivalInfos});
    } else {
        setAttributeArrivalInfos({m_alternativeArrivalInfos});
    }
    answer(call);
}

void BLGuidanceController::SetDistanceToViaOrDestination(Call<SetDistanceToViaOrDestinationRecord> call) {
    m_alternativeArrivalInfos.isUseDestination = call->m_Argument.isUseDestination;
    if (m_guidedRoute) {
        m_arrivalInfos.isUseDestination = call->m_Argument.isUseDestination;
        setAttributeArrivalInfos({m_arrivalInfos});
    } else {
        setAttributeArrivalInfos({m_alternativeArrivalInfos});
    }
    answer(call);
}

void BLGuidanceController::SwitchArrivalTimeTypeAlternative(
    Call<SwitchArrivalTimeTypeAlternativeRecord> call) {
    m_arrivalInfosAlternatives.isETA = call->m_Argument.isETA;
    setAttributeArrivalInfosAlternatives({m_arrivalInfosAlternatives});
    answer(call);
}

void BLGuidanceController::SetDistanceToViaOrDestinationAlternative(
    Call<SetDistanceToViaOrDestinationAlternativeRecord> call) {
    m_arrivalInfosAlternatives.isUseDestination = call->m_Argument.isUseDestination;
    setAttributeArrivalInfosAlternatives({m_arrivalInfosAlternatives});
    answer(call);
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
