/*
 * Answers HALL requests and raises the signals that follow from them. Requests and subscription
 * changes are all posted to the service's thread, so the flags need no lock and change in call
 * order: a signal goes out only if its subscription was posted before the work that raises it. The
 * flags belong to the service, not to a listener, so one subscription opens the signal to every
 * registered listener and one unsubscription closes it for all.
 */
#include "ExtHallStandIn.h"

namespace qzhost {

ExtHallStandIn::~ExtHallStandIn() { shutdown(); }

void ExtHallStandIn::NaviMethThirdPartyNaviStartState(std::int32_t, void* callerToken) {
    post([this, callerToken] {
        deliver([=](Listener& l) { l.onNaviMethThirdPartyNaviStartState(callerToken); });
    });
}

void ExtHallStandIn::NaviMethUpdateVicsStationList(const std::vector<std::uint32_t>& aU32VicsStationList,
                                                   void* callerToken) {
    // The list is copied because the caller's vector may be gone by the time the work runs.
    post([this, callerToken, stations = aU32VicsStationList] {
        // Queued first, so that a listener gets the reply before the signals it causes. An empty
        // list is also answered with true, but raises no signal.
        deliver([=](Listener& l) { l.onNaviMethUpdateVicsStationList(callerToken, true); });
        if (stations.empty()) return;
        if (m_TunerStatusSubscribed)
            deliver([](Listener& l) { l.onNaviSignalVicsTunerServerStatus(0, 1); });
        if (!m_DarcSubscribed) return;
        using Block = qz::sdk::com::quellor::navigation::ExtHallTypes::VicsDarcData;
        const std::vector<Block> blocks = {
            {2, 1, {0x10, 0x21, 0x32, 0x43}},
            {0, 2, {0x54, 0x65}},
            {2, 3, {0x76, 0x87, 0x98}},
        };
        // The empty list has returned above, so front is valid. For the stations {800, 900} the
        // blocks are reported once, on 800.
        const std::uint32_t frequency = stations.front();
        deliver([=](Listener& l) { l.onNaviSignalVicsDarcData(frequency, blocks); });
    });
}

void ExtHallStandIn::subscribeNaviSignalVicsDarcData() {
    post([this] { m_DarcSubscribed = true; });
}

void ExtHallStandIn::unsubscribeNaviSignalVicsDarcData() {
    post([this] { m_DarcSubscribed = false; });
}

void ExtHallStandIn::subscribeNaviSignalVicsTunerServerStatus() {
    post([this] { m_TunerStatusSubscribed = true; });
}

void ExtHallStandIn::unsubscribeNaviSignalVicsTunerServerStatus() {
    post([this] { m_TunerStatusSubscribed = false; });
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
        // The flag is read when the work runs, not when announceStatus is called, which is what
        // lets other threads call it. Without a subscription the status is dropped, not kept for
        // later.
        if (!m_AnnouncementSubscribed) return;
        const auto value = static_cast<qz::sdk::com::quellor::navigation::ExtHallTypes::NaviAnnouncementStatus>(status);
        deliver([value](Listener& l) { l.onNaviSigNaviAnnouncementStatus(value); });
    });
}

}  // namespace qzhost
