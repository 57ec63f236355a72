#include "VicsOnHorizonStandIn.h"

namespace qzhost {

namespace types = qz::sdk::com::quellor::navigation::VicsOnHorizonTypes;

VicsOnHorizonStandIn::~VicsOnHorizonStandIn() { shutdown(); }

void VicsOnHorizonStandIn::ClientRegister(void* callerToken) {
    post([this, callerToken] {
        const std::uint32_t client = ++m_LastClient;
        deliver([=](Listener& l) { l.onClientRegister(callerToken, client); });
    });
}

void VicsOnHorizonStandIn::ClientUnregister(std::uint32_t, void* callerToken) {
    post([this, callerToken] { deliver([=](Listener& l) { l.onClientUnregister(callerToken); }); });
}

void VicsOnHorizonStandIn::SetUpdateScope(std::uint32_t, const std::vector<std::uint64_t>&,
                                          const std::vector<std::uint64_t>&, void* callerToken) {
    post([this, callerToken] { deliver([=](Listener& l) { l.onSetUpdateScope(callerToken); }); });
}

void VicsOnHorizonStandIn::GetLinkTraffic(const std::vector<std::uint64_t>& linkIds,
                                          void* callerToken) {
    std::vector<types::MessagesOnLink> links(linkIds.size());
    for (std::size_t i = 0; i < linkIds.size(); ++i) links[i].linkId = linkIds[i];
    post([this, links, callerToken] {
        deliver([=](Listener& l) { l.onGetLinkTraffic(callerToken, links); });
    });
}

void VicsOnHorizonStandIn::GetTrafficInformation(std::uint32_t messageId, void* callerToken) {
    post([this, messageId, callerToken] {
        deliver([=](Listener& l) { l.onGetTrafficInformation(callerToken, messageId, {}); });
    });
}

void VicsOnHorizonStandIn::subscribeErrorInformation() {
    post([this] { deliver([](Listener& l) { l.onErrorInformation(0); }); });
}

}  // namespace qzhost
