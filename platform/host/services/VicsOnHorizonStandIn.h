#pragma once

// The stand-in host's traffic information on the road ahead. There is no traffic: clients are
// registered with increasing numbers, scopes are accepted, every asked link has no messages, a
// message has no events, no tile ever changes and the error code is 0 (sent on subscription).

#include "HostService.h"

#include "idl/sdk/navigation/VicsOnHorizon.h"

#include <cstdint>
#include <vector>

namespace qzhost {

class VicsOnHorizonStandIn : public HostService<qz::sdk::com::quellor::navigation::VicsOnHorizon> {
public:
    ~VicsOnHorizonStandIn() override;

    void ClientRegister(void* callerToken) override;
    void ClientUnregister(std::uint32_t clientId, void* callerToken) override;
    void SetUpdateScope(std::uint32_t clientId, const std::vector<std::uint64_t>& firstIds,
                        const std::vector<std::uint64_t>& secondIds, void* callerToken) override;
    void GetLinkTraffic(const std::vector<std::uint64_t>& linkIds, void* callerToken) override;
    void GetTrafficInformation(std::uint32_t messageId, void* callerToken) override;
    void subscribeTrafficUpdate() override {}
    void unsubscribeTrafficUpdate() override {}
    void subscribeErrorInformation() override;
    void unsubscribeErrorInformation() override {}

private:
    std::uint32_t m_LastClient = 0;  // only on the service's thread
};

}  // namespace qzhost
