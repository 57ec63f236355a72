#pragma once

// The stand-in host's CAN messages. There is no bus: every message is accepted, and no branch
// flag, brake-lamp state or automated-driving status is ever delivered.

#include "HostService.h"

#include "idl/sdk/navigation/ExtCanMsgService.h"

#include <cstdint>

namespace qzhost {

class ExtCanMsgServiceStandIn
    : public HostService<qz::sdk::com::quellor::navigation::ExtCanMsgService> {
public:
    ~ExtCanMsgServiceStandIn() override;

    void NaviMethSelfPositioningCorrection(std::uint8_t, std::uint8_t, std::uint8_t,
                                           void* callerToken) override {
        accept(&Listener::onNaviMethSelfPositioningCorrection, callerToken);
    }
    void NaviMethRoutingFlag(std::uint8_t, std::uint8_t, void* callerToken) override {
        accept(&Listener::onNaviMethRoutingFlag, callerToken);
    }
    void NaviMethDistDivergence(std::uint8_t, void* callerToken) override {
        accept(&Listener::onNaviMethDistDivergence, callerToken);
    }
    void NaviMethDistTollgate(std::uint8_t, void* callerToken) override {
        accept(&Listener::onNaviMethDistTollgate, callerToken);
    }
    void NaviMethMatchingStatus(std::uint8_t, void* callerToken) override {
        accept(&Listener::onNaviMethMatchingStatus, callerToken);
    }
    void NaviMethRoadLinkType(std::uint8_t, std::uint8_t, void* callerToken) override {
        accept(&Listener::onNaviMethRoadLinkType, callerToken);
    }
    void NaviMethGPSPositionStatus(std::uint8_t, void* callerToken) override {
        accept(&Listener::onNaviMethGPSPositionStatus, callerToken);
    }
    void NaviMethRD1MatchingPlanRoad(std::uint8_t, void* callerToken) override {
        accept(&Listener::onNaviMethRD1MatchingPlanRoad, callerToken);
    }
    void NaviMethMatchingResetFlag(std::uint8_t, void* callerToken) override {
        accept(&Listener::onNaviMethMatchingResetFlag, callerToken);
    }
    void subscribeNaviSignalCopData6() override {}
    void unsubscribeNaviSignalCopData6() override {}
    void subscribeNaviSignalBrakeLampStatus() override {}
    void unsubscribeNaviSignalBrakeLampStatus() override {}
    void subscribeNaviSignalADStatus() override {}
    void unsubscribeNaviSignalADStatus() override {}

private:
    template <class Result>
    void accept(Result result, void* callerToken) {
        post([this, result, callerToken] {
            deliver([=](Listener& l) { (l.*result)(callerToken); });
        });
    }
};

}  // namespace qzhost
