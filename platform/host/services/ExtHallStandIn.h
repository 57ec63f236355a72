#pragma once

// The stand-in host's HALL services. There is no tuner and no media: the start state, station
// lists and regions are accepted with success, a remount succeeds and is reported remounted to
// a subscriber of NaviSignalRemountStatus; no DARC data, tuner status or announcement status is
// ever delivered.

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
    void subscribeNaviSigNaviAnnouncementStatus() override {}
    void unsubscribeNaviSigNaviAnnouncementStatus() override {}
    void subscribeNaviSignalVicsDarcData() override {}
    void unsubscribeNaviSignalVicsDarcData() override {}
    void subscribeNaviSignalVicsTunerServerStatus() override {}
    void unsubscribeNaviSignalVicsTunerServerStatus() override {}
    void subscribeNaviSignalRemountStatus() override;
    void unsubscribeNaviSignalRemountStatus() override;

private:
    bool m_RemountSubscribed = false;  // only on the service's thread
};

}  // namespace qzhost
