/*
 * Looks for a traffic alternative that beats the guided route and proposes it as a detour.
 * startGuidedRoute records the route to compare with, onTrafficAlternativeAvailable stores an
 * alternative and informs the observers, and UpdateTrafficRouteInfo has the minimal road book
 * handler measure it. The result comes back through onNotifyTimeToDestination, and
 * routeDataCompare hands a proposal to m_sink if enough time or distance is saved. The guided and
 * the alternative route are kept in two records that are cleared together when guidance stops,
 * while a new alternative replaces only its own.
 */
#include "guidance/BLTrafficAlternativeHandler.h"

#include "common/BLUnitFormatter.h"
#include "config/Configuration.h"
#include "mainmanager/IInterfaceFactory.h"
#include "common/ObserverWalk.h"

#include <cstdio>

namespace bl {
namespace mgr {
namespace guidance {

BLTrafficAlternativeHandler::BLTrafficAlternativeHandler(const qz::core::ResourcesBinder& binder,
                                                         main::IInterfaceFactory* factory,
                                                         DistanceFormatter formatDistance)
    : IListenerAdaptor(binder),
      m_logContext("bl::mgr::guidance::BLTrafficAlternativeHandler", 3343),
      m_interfaceFactory(factory),
      m_minimalRoadbookHandler(binder, factory),
      m_formatDistance(std::move(formatDistance)) {}

// Detaches from routing and from the inner road book handler, both of which have been given a
// pointer to this object.
BLTrafficAlternativeHandler::~BLTrafficAlternativeHandler() { stop(); }

// Read afresh each time: the switch may change while the system runs.
bool BLTrafficAlternativeHandler::trafficEnabled() {
    return ::qz::base::config::Configuration::getSection("IVI_REG_ENABLE").getValue("traffic").asBool(0, false);
}

// Unlike the traffic switch, the limits are read when the handler starts, so a changed setting
// takes effect at the next start. Time is compared in seconds and distance in centimetres; 300000
// cm are 3 km.
void BLTrafficAlternativeHandler::readThresholds() {
    const auto& section = ::qz::base::config::Configuration::getSection("IVI");
    m_minRouteCompareTimeS = section.getValue("min_route_compare_time_s").asUInt(0, 300);
    m_minRouteCompareDistanceCm = section.getValue("min_route_compare_distance_cm").asInt(0, 300000);
}

void BLTrafficAlternativeHandler::start() {
    // Without a factory nothing is started, and the limits are not read either.
    if (m_interfaceFactory == nullptr) return;
    start(m_interfaceFactory->getRouting(), m_interfaceFactory->getRoadbook());
}

// A null routing interface skips the subscription for alternatives but still starts the inner
// handler.
void BLTrafficAlternativeHandler::start(::qz::sdk::com::quellor::pellium::route::Routing* routing,
                                        ::qz::sdk::com::quellor::pellium::roadbook::Roadbook* roadBook) {
    readThresholds();
    m_routing = routing;
    if (m_routing != nullptr) {
        m_routing->addListener(this);
        const bool enabled = trafficEnabled();
        m_logContext.debug("reg_enable_traffic = %d", int(enabled));
        // The switch is checked once here. If it is turned on later, the subscription is not made
        // until the handler is started again, although startGuidedRoute reads the switch afresh.
        if (enabled) m_routing->subscribeTrafficAlternatives();
    }
    m_minimalRoadbookHandler.start(roadBook);
    m_minimalRoadbookHandler.registerObserver(this);
}

// The handler leaves the inner observer list before the inner handler stops, so no result can
// reach it during the teardown. The guided route is not forgotten here; stopGuidedRoute does that.
void BLTrafficAlternativeHandler::stop() {
    if (m_routing != nullptr) {
        m_routing->unsubscribeTrafficAlternatives();
        m_routing->removeListener(this);
    }
    m_routing = nullptr;
    m_minimalRoadbookHandler.deregisterObserver(this);
    m_minimalRoadbookHandler.stop();
}

void BLTrafficAlternativeHandler::registerObserver(IBLTrafficAlternativeHandlerObserver* observer) {
    if (observer != nullptr) m_observers.insert(observer);
}

void BLTrafficAlternativeHandler::deregisterObserver(IBLTrafficAlternativeHandlerObserver* observer) {
    m_observers.erase(observer);
}

// The pointer serves as a key to identify the client and is not dereferenced here, which is why an
// untyped one is enough.
void BLTrafficAlternativeHandler::registerDetourClient(void* client) {
    if (client == nullptr) return;
    m_logContext.debug("registerDetourClient");
    m_detourClients.insert(client);
}

void BLTrafficAlternativeHandler::deregisterDetourClient(void* client) {
    if (client == nullptr) return;
    m_logContext.debug("deregisterDetourClient");
    m_detourClients.erase(client);
}

// Forgets both routes and ends a running measurement. It also resets m_startGuidanceActive, so a
// caller that goes on guiding has to set the flag again afterwards.
void BLTrafficAlternativeHandler::clearRouteInfo() {
    m_startGuidanceActive = false;
    m_minimalRoadbookHandler.clearRouteInfo();
    m_guidedRouteInfo = RouteInfo();
    m_trafficRouteInfo = RouteInfo();
}

// Drops the alternative and its measurement but keeps the guided route, so the next alternative
// can still be compared with it.
void BLTrafficAlternativeHandler::clearTrafficRouteInfo() {
    m_minimalRoadbookHandler.clearRouteInfo();
    m_trafficRouteInfo = RouteInfo();
}

void BLTrafficAlternativeHandler::startGuidedRoute(const std::shared_ptr<common::BLRouteContainer>& route) {
    if (!route) {
        m_logContext.error("startGuidedRoute - routeContainerAutoPtr is empty.");
        return;
    }
    if (route->getRouteHandle() == 0) {
        m_logContext.error("startGuidedRoute - routehandle is 0");
        return;
    }
    // Starting the same route again must not go through the clearing below, which would throw away
    // an alternative already found and its running measurement.
    if (m_startGuidanceActive && route->getRouteHandle() == m_guidedRouteInfo.m_routeHandle &&
        m_guidedRouteInfo.m_routePathRole == 1) {
        m_logContext.debug("startGuidedRoute - routeHandle = %u have register， need not register again",
                           unsigned(route->getRouteHandle()));
        return;
    }
    if (!trafficEnabled()) return;
    // Has to precede the assignments, because it resets the flag and the record that they fill.
    clearRouteInfo();
    m_startGuidanceActive = true;
    m_guidedRouteInfo.m_routePathRole = 1;
    m_guidedRouteInfo.m_routeHandle = route->getRouteHandle();
    // Sharing ownership keeps the container alive until the comparison. Its time and distance are
    // read at that moment and not copied now.
    m_guidedRouteInfo.m_route = route;
}

void BLTrafficAlternativeHandler::stopGuidedRoute() {
    m_logContext.debug("stopGuidedRoute");
    clearRouteInfo();
}

// Starts the measurement of the stored alternative; onTrafficAlternativeAvailable itself only
// stores it. If there is none, the route handle is 0 and getTiRouteInfo returns without doing
// anything.
void BLTrafficAlternativeHandler::UpdateTrafficRouteInfo() {
    m_logContext.debug("UpdateTrafficRouteInfo");
    m_minimalRoadbookHandler.getTiRouteInfo(RouteInfo(m_trafficRouteInfo));
}

// Accepts an alternative only while guidance is active and only if it refers to the guided route.
// The uid then tells a new alternative from a repeated report.
void BLTrafficAlternativeHandler::onTrafficAlternativeAvailable(std::uint8_t referenceRouteHandle,
                                                                const RouteUid& uid,
                                                                const std::vector<Trigger>& triggers) {
    if (referenceRouteHandle == 0) {
        m_logContext.debug("onTrafficAlternativeAvailable - referenceRouteHandle_ is invalid");
        return;
    }
    if (!m_startGuidanceActive) {
        m_logContext.debug("onTrafficAlternativeAvailable - don't startGuidance");
        return;
    }
    if (referenceRouteHandle != m_guidedRouteInfo.m_routeHandle) return;
    // A repeated report must not restart the measurement or inform the observers again.
    if (uid.m_Uid == m_trafficRouteInfo.m_routeUid.m_Uid) {
        m_logContext.debug("onTrafficAlternativeAvailable - alternative %u already known", unsigned(uid.m_Uid));
        return;
    }
    m_logContext.debug("onTrafficAlternativeAvailable - route %u, alternative %u, triggers %zu",
                       unsigned(referenceRouteHandle), unsigned(uid.m_Uid), triggers.size());
    // Ends the measurement of the former alternative, whose result would no longer fit the record
    // stored below.
    clearTrafficRouteInfo();
    m_trafficRouteInfo = RouteInfo();
    // The alternative carries the handle of the route it refers to, so the handle does not
    // distinguish the two. The uid and path role 2, against 1 for the guided route, do.
    m_trafficRouteInfo.m_routeHandle = referenceRouteHandle;
    m_trafficRouteInfo.m_routeUid = uid;
    m_trafficRouteInfo.m_routePathRole = 2;
    // The record is complete before the observers are told, so one of them may call
    // UpdateTrafficRouteInfo straight from its callback.
    common::forEachLive(m_observers, [&](IBLTrafficAlternativeHandlerObserver* observer) {
        m_logContext.debug("notifyUpdateGuidanceRouteInfo");
        observer->updateDRGDestinationInfo();
    });
}

void BLTrafficAlternativeHandler::onTrafficAlternativesAvailableError() {
    m_logContext.error("BLGuidanceController::onTrafficAlternativesAvailableError");
}

// Receives the finished measurement. It is used only if guidance is still active and the route and
// uid are those of the current alternative, as either may have changed while the road book was
// working.
void BLTrafficAlternativeHandler::onNotifyTimeToDestination(RouteInfo& info) {
    if (!m_startGuidanceActive) {
        m_logContext.debug("onNotifyTimeToDestination - don't startGuidance");
        return;
    }
    if (info.m_routeHandle == 0) {
        m_logContext.error("onNotifyTimeToDestination - routeHandleOut is 0");
        return;
    }
    if (info.m_routeHandle != m_trafficRouteInfo.m_routeHandle ||
        info.m_routeUid.m_Uid != m_trafficRouteInfo.m_routeUid.m_Uid) {
        m_logContext.error(
            "onNotifyTimeToDestination - route handle mismatch! subscribeRouteInfo.m_routeHandle = %u, "
            "subscribeRouteInfo.m_routeUid.m_Uid = %u, m_trafficRouteInfo.m_routeHandle = %u, "
            "m_trafficRouteInfo.m_routeUid.m_Uid = %u",
            unsigned(info.m_routeHandle), unsigned(info.m_routeUid.m_Uid), unsigned(m_trafficRouteInfo.m_routeHandle),
            unsigned(m_trafficRouteInfo.m_routeUid.m_Uid));
        return;
    }
    // Adds the measured distance and travel time to the stored alternative. The comparison gets
    // copies, so its input stays the same even if the sink changes the handler's records.
    m_trafficRouteInfo = info;
    routeDataCompare(RouteInfo(m_guidedRouteInfo), RouteInfo(m_trafficRouteInfo));
}

// One sufficient saving is enough: a faster but longer route is proposed, and so is a shorter but
// slower one. Without either the last proposal stays as it is and the sink is not called.
void BLTrafficAlternativeHandler::routeDataCompare(const RouteInfo& guided, const RouteInfo& traffic) {
    if (traffic.m_routeHandle != guided.m_routeHandle) {
        m_logContext.debug("routeDataCompare: routeHandle difference. %u %u", unsigned(guided.m_routeHandle),
                           unsigned(traffic.m_routeHandle));
        return;
    }
    if (!guided.m_route) {
        m_logContext.error("routeDataCompare: guidance is empty pointer");
        return;
    }
    // Signed 32-bit differences, as the engine's values are.
    const std::int32_t shortenTime = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(guided.m_route->timeToDestinationS) - static_cast<std::uint32_t>(traffic.m_travelTime));
    const std::int32_t shortenDistance = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(guided.m_route->distanceCm) - static_cast<std::uint32_t>(traffic.m_distance));
    // The limit itself does not count as a saving: with a limit of 300 s, 300 is not enough and
    // 301 is. The limit is cast to signed because a negative difference would otherwise be
    // converted to a huge unsigned number and pass.
    const bool isTimeShorter = shortenTime > static_cast<std::int32_t>(m_minRouteCompareTimeS);
    const bool isDistanceShorter = shortenDistance > m_minRouteCompareDistanceCm;
    if (!isTimeShorter && !isDistanceShorter) {
        m_logContext.debug("routeDataCompare - TiRoute does not satisfy the detour condition");
        return;
    }
    m_logContext.debug(
        "routeDataCompare - TiRoute satisfy the detour condition! isTimeShorter = %s, shortenTime%d! "
        "isDistanceShorter = %s, shortenDistance%d",
        isTimeShorter ? "true" : "false", int(shortenTime), isDistanceShorter ? "true" : "false", int(shortenDistance));
    // Built from scratch, so no text from an earlier proposal remains in a field that does not
    // apply this time. The two valid flags tell the receiver which savings to show.
    DetourProposal proposal;
    proposal.routeHandle = traffic.m_routeHandle;
    if (isTimeShorter) {
        convertSecondsToTimeString(shortenTime, proposal.shortenTimeHoursNoUnit, proposal.shortenTimeMinutesNoUnit);
    }
    proposal.shortenTimeValid = isTimeShorter;
    if (isDistanceShorter && m_formatDistance) proposal.shortenDistance = m_formatDistance(double(shortenDistance));
    proposal.shortenDistanceValid = isDistanceShorter;
    m_routeUpdateForDRG = proposal;
    // The sink is optional; without one the proposal is still kept in m_routeUpdateForDRG.
    if (m_sink) m_sink(m_routeUpdateForDRG);
}

// Writes hours and minutes as separate numbers without units. Both outputs are set in every case,
// with "0" for a negative input.
void BLTrafficAlternativeHandler::convertSecondsToTimeString(std::int32_t seconds, std::string& hours,
                                                             std::string& minutes) {
    static common::BLLogContext log("bl::mgr::guidance::BLTrafficAlternativeHandler", 3343);
    if (seconds < 0) {
        log.error("convertSecondsToTimeString - time_s is negative number");
        hours = "0";
        minutes = "0";
        return;
    }
    const common::BLUnitFormatter::Duration duration = common::BLUnitFormatter::splitDuration(seconds);
    // There is no output for days, so they are folded into the hours: 95400 s are 1 day, 2 hours
    // and 30 minutes and become "26" and "30".
    hours = std::to_string(duration.sign * static_cast<std::int32_t>(duration.days * 24 + duration.hours));
    minutes = std::to_string(duration.minutes);
    log.debug("convertSecondsToTimeString - %s hours %s minutes", hours.c_str(), minutes.c_str());
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
