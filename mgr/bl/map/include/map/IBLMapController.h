#pragma once

// What other BL parts reach of the map controller; every call runs on the main manager's agent
// and returns at once.

#include <cstdint>

namespace bl {
namespace mgr {
namespace map {

class IBLMapController {
public:
    // The route index of the last accepted HighlightRoute, 0 before any.
    virtual std::uint8_t getHighlightedRouteIndex() = 0;
    // Writes the map settings; false while they are still being read.
    virtual bool persistSettings() = 0;

protected:
    ~IBLMapController() = default;
};

}  // namespace map
}  // namespace mgr
}  // namespace bl
