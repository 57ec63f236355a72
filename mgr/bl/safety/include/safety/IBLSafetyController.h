#pragma once

// What the wrong-way detection and other controllers ask of the safety controller.

#include "pellium/warning/Warning.h"
#include "proto/LocalSafetySettings.h"

#include <cstdint>
#include <vector>

namespace bl {
namespace mgr {
namespace safety {

class IBLSafetyController {
public:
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
    // Custom hotspots with the engine's warning service; the answers go to the hotspot client.
    // Adding and updating are dropped (no answer) while the engine warnings are switched off;
    // removing always reaches the engine.
    virtual void addCustomHotspot(
        const ::qz::sdk::com::quellor::pellium::warning::CustomHotspotData& hotspot,
        std::uint32_t token) = 0;
    virtual void updateCustomHotspot(
        std::uint64_t warningId,
        const ::qz::sdk::com::quellor::pellium::warning::CustomHotspotData& hotspot, int token) = 0;
    virtual void removeCustomHotspot(const std::vector<std::uint64_t>& warningIds, int token) = 0;

protected:
    ~IBLSafetyController() = default;
};

}  // namespace safety
}  // namespace mgr
}  // namespace bl
