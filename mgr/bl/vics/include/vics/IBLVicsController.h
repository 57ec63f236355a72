#pragma once

// What other controllers ask of the VICS controller, on the main manager's agent: the beacon and
// ETC 2.0 receptions the head unit reports, the source connection, and the VICS settings.

#include "idl/mgr/navigation/TrafficInfoExtension.h"

#include <cstdint>
#include <vector>

namespace bl {
namespace mgr {
namespace vics {

class IBLVicsController {
public:
    using VicsSettings =
        ::qz::iface::mgr::com::quellor::navigation::TrafficInfoExtensionSettings::VicsSettings;

    // Passed through to the engine's VICS control (its own numbering).
    virtual void forwardToVicsControl(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) = 0;
    // Entering and leaving an ETC 2.0 area; leaving it ends a running push phase.
    virtual void setEtcConnectionStatus(bool connected) = 0;
    // One push data of an ETC 2.0 roadside unit.
    virtual void setEtcPushDataReceived(const std::vector<std::uint8_t>& data) = 0;
    virtual void clearEtcMemory(std::uint32_t value) = 0;
    virtual void setTrafficAnnouncementSettings(bool trafficAnnouncementsOn) = 0;
    // An infrared beacon in reach (again) or gone.
    virtual void setIRConnectionStatus(bool connected) = 0;
    // source: a VicsSource number.
    virtual void setVicsSourceConnectionStatus(std::int32_t source, bool connected) = 0;
    virtual void getVicsSettings(VicsSettings& settings) const = 0;

protected:
    ~IBLVicsController() = default;
};

}  // namespace vics
}  // namespace mgr
}  // namespace bl
