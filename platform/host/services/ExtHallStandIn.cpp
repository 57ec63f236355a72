#include "ExtHallStandIn.h"

namespace qzhost {

ExtHallStandIn::~ExtHallStandIn() { shutdown(); }

void ExtHallStandIn::NaviMethThirdPartyNaviStartState(std::int32_t, void* callerToken) {
    post([this, callerToken] {
        deliver([=](Listener& l) { l.onNaviMethThirdPartyNaviStartState(callerToken); });
    });
}

void ExtHallStandIn::NaviMethUpdateVicsStationList(const std::vector<std::uint32_t>&,
                                                   void* callerToken) {
    post([this, callerToken] {
        deliver([=](Listener& l) { l.onNaviMethUpdateVicsStationList(callerToken, true); });
    });
}

void ExtHallStandIn::NaviMethUpdateCurrentRegion(std::uint32_t, std::uint32_t, void* callerToken) {
    post([this, callerToken] {
        deliver([=](Listener& l) { l.onNaviMethUpdateCurrentRegion(callerToken, true); });
    });
}

void ExtHallStandIn::NaviMethRemountPath(qz::sdk::com::quellor::navigation::ExtHallTypes::RemountType,
                                         const std::string&, void* callerToken) {
    post([this, callerToken] {
        deliver([=](Listener& l) { l.onNaviMethRemountPath(callerToken, true); });
        if (m_RemountSubscribed) deliver([](Listener& l) { l.onNaviSignalRemountStatus(1); });
    });
}

void ExtHallStandIn::subscribeNaviSignalRemountStatus() {
    post([this] { m_RemountSubscribed = true; });
}

void ExtHallStandIn::unsubscribeNaviSignalRemountStatus() {
    post([this] { m_RemountSubscribed = false; });
}

}  // namespace qzhost
