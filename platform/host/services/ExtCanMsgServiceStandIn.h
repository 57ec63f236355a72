/*
 * Turns each CAN request into a log line and an acknowledgement by way of one template, accept.
 * The line is written on the caller's thread before the request returns; the acknowledgement is
 * posted to the service's thread, queued there for every registered listener and run when that
 * listener calls dispatchNext. The caller token is handed back as it came, so a listener can match
 * the acknowledgement to its request.
 */
#pragma once

// The stand-in host's CAN messages. There is no bus: every message is accepted and written to
// the host's log as "qz_host: CAN <operation> <values>", and no branch flag, brake-lamp state
// or automated-driving status is ever delivered.

#include "HostService.h"

#include "idl/sdk/navigation/ExtCanMsgService.h"

#include <cstdint>
#include <initializer_list>

namespace qzhost {

class ExtCanMsgServiceStandIn
    : public HostService<qz::sdk::com::quellor::navigation::ExtCanMsgService> {
public:
    ~ExtCanMsgServiceStandIn() override;

    // Values are logged in parameter order and without a range check: distance 10, direction 2 and
    // flag 1 end the line with "10 2 1".
    void NaviMethSelfPositioningCorrection(std::uint8_t distance, std::uint8_t direction,
                                           std::uint8_t flag, void* callerToken) override {
        accept("NaviMethSelfPositioningCorrection", {distance, direction, flag},
               &Listener::onNaviMethSelfPositioningCorrection, callerToken);
    }
    void NaviMethRoutingFlag(std::uint8_t inGuidingRoute, std::uint8_t routeGuiding,
                             void* callerToken) override {
        accept("NaviMethRoutingFlag", {inGuidingRoute, routeGuiding},
               &Listener::onNaviMethRoutingFlag, callerToken);
    }
    void NaviMethDistDivergence(std::uint8_t distance, void* callerToken) override {
        accept("NaviMethDistDivergence", {distance}, &Listener::onNaviMethDistDivergence,
               callerToken);
    }
    void NaviMethDistTollgate(std::uint8_t distance, void* callerToken) override {
        accept("NaviMethDistTollgate", {distance}, &Listener::onNaviMethDistTollgate, callerToken);
    }
    void NaviMethMatchingStatus(std::uint8_t status, void* callerToken) override {
        accept("NaviMethMatchingStatus", {status}, &Listener::onNaviMethMatchingStatus,
               callerToken);
    }
    void NaviMethRoadLinkType(std::uint8_t roadType, std::uint8_t linkType,
                              void* callerToken) override {
        accept("NaviMethRoadLinkType", {roadType, linkType}, &Listener::onNaviMethRoadLinkType,
               callerToken);
    }
    void NaviMethGPSPositionStatus(std::uint8_t status, void* callerToken) override {
        accept("NaviMethGPSPositionStatus", {status}, &Listener::onNaviMethGPSPositionStatus,
               callerToken);
    }
    void NaviMethRD1MatchingPlanRoad(std::uint8_t flag, void* callerToken) override {
        accept("NaviMethRD1MatchingPlanRoad", {flag}, &Listener::onNaviMethRD1MatchingPlanRoad,
               callerToken);
    }
    void NaviMethMatchingResetFlag(std::uint8_t flag, void* callerToken) override {
        accept("NaviMethMatchingResetFlag", {flag}, &Listener::onNaviMethMatchingResetFlag,
               callerToken);
    }
    // Subscriptions record nothing because no code here raises these signals. A signal added later
    // would need a flag that is set through post, as in ExtHallStandIn.
    void subscribeNaviSignalCopData6() override {}
    void unsubscribeNaviSignalCopData6() override {}
    void subscribeNaviSignalBrakeLampStatus() override {}
    void unsubscribeNaviSignalBrakeLampStatus() override {}
    void subscribeNaviSignalADStatus() override {}
    void unsubscribeNaviSignalADStatus() override {}

private:
    // Writes the message to the log.
    static void journal(const char* operation, std::initializer_list<std::uint8_t> values);

    // Result is a pointer to a Listener method that takes the caller token alone; an
    // acknowledgement with a further argument, such as a success flag, does not fit this template.
    template <class Result>
    void accept(const char* operation, std::initializer_list<std::uint8_t> values, Result result,
                void* callerToken) {
        journal(operation, values);
        // The values are left out of the capture on purpose: the array behind an initializer_list
        // ends with the call, so they may be used only before this point. After shutdown post
        // refuses the work, and the message is then logged but not acknowledged.
        post([this, result, callerToken] {
            deliver([=](Listener& l) { (l.*result)(callerToken); });
        });
    }
};

}  // namespace qzhost
