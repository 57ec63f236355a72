#pragma once

// Who asked the safety controller for the warning registration and the custom hotspots, and
// gets the engine's answers (the destination memory). Called on the main manager's agent.

#include <cstdint>

namespace bl {
namespace mgr {
namespace safety {

class ICustomHotspotClient {
public:
    virtual void onRegisterWarning(bool success) = 0;
    // An error or a request the engine did not process comes as success false, warning id 0.
    virtual void onAddCustomHotspot(std::uint64_t warningId, bool success, std::uint32_t token) = 0;
    virtual void onUpdateCustomHotspot(bool success, int token) = 0;
    virtual void onRemoveCustomHotspot(bool success, int token) = 0;

protected:
    ~ICustomHotspotClient() = default;
};

}  // namespace safety
}  // namespace mgr
}  // namespace bl
