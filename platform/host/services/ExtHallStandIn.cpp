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

void ExtHallStandIn::subscribeNaviSigNaviAnnouncementStatus() {
    post([this] { m_AnnouncementSubscribed = true; });
}

void ExtHallStandIn::unsubscribeNaviSigNaviAnnouncementStatus() {
    post([this] { m_AnnouncementSubscribed = false; });
}

void ExtHallStandIn::announceStatus(std::int32_t status) {
    post([this, status] {
        if (!m_AnnouncementSubscribed) return;
        const auto value = static_cast<qz::sdk::com::quellor::navigation::ExtHallTypes::NaviAnnouncementStatus>(status);
        deliver([value](Listener& l) { l.onNaviSigNaviAnnouncementStatus(value); });
    });
}

}  // namespace qzhost
