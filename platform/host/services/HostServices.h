#pragma once

// The services the stand-in host implements for the BL, handed in through the application
// object's setters when constructed (before or after start) and withdrawn (null) when
// destroyed. Destroy it after the BL has stopped or before, never while a setter runs.

#include <memory>

namespace qz {
namespace sdk {
class PelliumBL;
}
}  // namespace qz

namespace qzhost {

class LocationStandIn;
class SpeechServiceStandIn;

class HostServices {
public:
    explicit HostServices(qz::sdk::PelliumBL& bl);
    ~HostServices();
    HostServices(const HostServices&) = delete;
    HostServices& operator=(const HostServices&) = delete;

private:
    qz::sdk::PelliumBL& m_Bl;
    std::unique_ptr<LocationStandIn> m_Location;
    std::unique_ptr<SpeechServiceStandIn> m_Speech;
};

}  // namespace qzhost
