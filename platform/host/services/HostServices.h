#pragma once

// The services the stand-in host implements for the BL, handed in through the application
// object's setters when constructed (before or after start) and withdrawn (null) when
// destroyed. Destroy it after the BL has stopped or before, never while a setter runs.

#include <cstdint>
#include <memory>

namespace qz {
namespace sdk {
class PelliumBL;
}
}  // namespace qz

namespace qzhost {

class ExtCanMsgServiceStandIn;
class ExtHallPropertiesStandIn;
class ExtHallStandIn;
class LocationStandIn;
class NavigationExtAgentStandIn;
class SpeechServiceStandIn;
class VicsOnHorizonStandIn;

class HostServices {
public:
    explicit HostServices(qz::sdk::PelliumBL& bl);
    ~HostServices();
    HostServices(const HostServices&) = delete;
    HostServices& operator=(const HostServices&) = delete;

    // The outcome of an announcement part as the head unit's HALL reports it; any thread.
    void announceStatus(std::int32_t status);

private:
    qz::sdk::PelliumBL& m_Bl;
    std::unique_ptr<LocationStandIn> m_Location;
    std::unique_ptr<SpeechServiceStandIn> m_Speech;
    std::unique_ptr<VicsOnHorizonStandIn> m_VicsOnHorizon;
    std::unique_ptr<NavigationExtAgentStandIn> m_NavigationExtAgent;
    std::unique_ptr<ExtHallStandIn> m_ExtHall;
    std::unique_ptr<ExtHallPropertiesStandIn> m_ExtHallProperties;
    std::unique_ptr<ExtCanMsgServiceStandIn> m_ExtCanMsgService;
};

}  // namespace qzhost
