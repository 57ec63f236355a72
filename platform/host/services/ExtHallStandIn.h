#pragma once

// The stand-in host's HALL services. There are no media: the start state and regions are
// accepted with success, a remount succeeds and is reported remounted to a subscriber of
// NaviSignalRemountStatus; an announcement status is delivered to a subscriber of
// NaviSigNaviAnnouncementStatus when the host reports one (announceStatus: the audio player
// ended a text). The FM multiplex tuner takes every station list with success; a list that
// names stations makes it report its server's status (succeeded) and one batch of DARC blocks
// received on the first station, one of three with a failed CRC, to their subscribers.

#include "HostService.h"

#include "idl/sdk/navigation/ExtHall.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qzhost {

class ExtHallStandIn : public HostService<qz::sdk::com::quellor::navigation::ExtHall> {
public:
    ~ExtHallStandIn() override;

    void NaviMethThirdPartyNaviStartState(std::int32_t s32State, void* callerToken) override;
    void NaviMethUpdateVicsStationList(const std::vector<std::uint32_t>& aU32VicsStationList,
                                       void* callerToken) override;
    void NaviMethUpdateCurrentRegion(std::uint32_t u32Region, std::uint32_t u32Value,
                                     void* callerToken) override;
    void NaviMethRemountPath(qz::sdk::com::quellor::navigation::ExtHallTypes::RemountType type,
                             const std::string& path, void* callerToken) override;
    void subscribeNaviSigNaviAnnouncementStatus() override;
    void unsubscribeNaviSigNaviAnnouncementStatus() override;
    void subscribeNaviSignalVicsDarcData() override;
    void unsubscribeNaviSignalVicsDarcData() override;
    void subscribeNaviSignalVicsTunerServerStatus() override;
    void unsubscribeNaviSignalVicsTunerServerStatus() override;
    void subscribeNaviSignalRemountStatus() override;
    void unsubscribeNaviSignalRemountStatus() override;

    // The outcome of an announcement part (0-4), for a subscriber of the status; any thread.
    void announceStatus(std::int32_t status);

private:
    bool m_RemountSubscribed = false;  // only on the service's thread
    bool m_AnnouncementSubscribed = false;  // likewise
    bool m_DarcSubscribed = false;  // likewise
    bool m_TunerStatusSubscribed = false;  // likewise
};

}  // namespace qzhost
