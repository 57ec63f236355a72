#pragma once

// What the wrong-way detection and other controllers ask of the safety controller.

#include "pellium/warning/Warning.h"
#include "proto/LocalSafetySettings.h"

#include <cstdint>
#include <vector>

namespace bl {
namespace mgr {
namespace safety {

// Who keeps the custom hotspots (the destination memory) hears the engine's answers; the
// request id is the one it gave.
class ICustomHotspotClient {
public:
    virtual void onAddCustomHotspot(std::uint64_t warningId, bool success, std::int32_t requestId) = 0;
    virtual void onUpdateCustomHotspot(bool success, std::int32_t requestId) = 0;
    virtual void onRemoveCustomHotspot(bool success, std::int32_t requestId) = 0;

protected:
    ~ICustomHotspotClient() = default;
};

class IBLSafetyController {
public:
    using CustomHotspotData = ::qz::sdk::com::quellor::pellium::warning::CustomHotspotData;

    // Speaks the wrong-way warning at once and repeats it every configured period.
    virtual void startWrongWayWarning() = 0;
    // Ends the repetition.
    virtual void stopWrongWayWarning() = 0;
    // Set or clear the wrong-way event and push the event set to the subscribers.
    virtual void setWrongWayDrivingFlag() = 0;
    virtual void clearWrongWayDrivingFlag() = 0;
    virtual void resetWrongWayActive() = 0;
    virtual LocalSafetySettings::SafetySettings getSafetySettings() = 0;
    // The destination memory's warning registration with the engine: sent once, now when the
    // engine is connected, otherwise at the next connection.
    virtual void registerWarning() = 0;
    // Custom hotspots to the engine's warning service, the answers to the hotspot client. The
    // engine's request number, 0 when nothing was sent (the warning features are off, or no
    // engine is connected); removing needs no warning features.
    virtual std::uint32_t addCustomHotspot(const CustomHotspotData& data, std::int32_t requestId) = 0;
    virtual std::uint32_t updateCustomHotspot(std::uint64_t warningId, const CustomHotspotData& data,
                                              std::int32_t requestId) = 0;
    virtual std::uint32_t removeCustomHotspot(const std::vector<std::uint64_t>& warningIds,
                                              std::int32_t requestId) = 0;

protected:
    ~IBLSafetyController() = default;
};

}  // namespace safety
}  // namespace mgr
}  // namespace bl
