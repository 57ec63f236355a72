#pragma once

// The stand-in host's external navigation agent. There is none on this machine: subscriptions
// are accepted and no position, velocity or dead-reckoning value is ever delivered.

#include "HostService.h"

#include "idl/sdk/navigation/NavigationExtAgent.h"

namespace qzhost {

class NavigationExtAgentStandIn
    : public HostService<qz::sdk::com::quellor::navigation::NavigationExtAgent> {
public:
    ~NavigationExtAgentStandIn() override;

    void subscribePosition() override {}
    void unsubscribePosition() override {}
    void subscribeVelocity() override {}
    void unsubscribeVelocity() override {}
    void subscribeDeadreckoning_info() override {}
    void unsubscribeDeadreckoning_info() override {}
};

}  // namespace qzhost
