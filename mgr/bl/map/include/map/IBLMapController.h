#pragma once

// What other BL parts reach of the map controller; every call runs on the main manager's agent
// and returns at once.

#include "geo/GeoPos.h"

#include <cstdint>
#include <vector>

namespace bl {
namespace mgr {
namespace map {

// Asks for the geo position under the map's cross-hair; exactly one of the two is called, at
// once.
class ICrossHairRequester {
public:
    virtual void onCrossHairPosition(const ::qz::nav::geo::GeoPos& position) = 0;
    virtual void onCrossHairPositionFailed() = 0;

protected:
    ~ICrossHairRequester() = default;
};

class IBLMapController {
public:
    // The route index of the last accepted HighlightRoute, 0 before any.
    virtual std::uint8_t getHighlightedRouteIndex() = 0;
    // Writes the map settings; false while they are still being read.
    virtual bool persistSettings() = 0;
    // The main view's centre: failed while it has no view instance; nothing without a main view.
    virtual void requestCrossHairPosition(ICrossHairRequester& requester) = 0;
    // The blocked stretch of a jam ahead drawn as one line on the main view, each entry the
    // engine's location bytes; a new line replaces the old one.
    virtual void createBlockingElementFromLocationId(
        const std::vector<std::vector<std::uint8_t>>& locations) = 0;
    virtual void destroyBlockingLine() = 0;
    // The head unit started or stopped navigation: the main and the third view are shown again,
    // or hidden a moment later; the cluster view is left as it is.
    virtual void StartNavi() = 0;
    virtual void StopNavi() = 0;

protected:
    ~IBLMapController() = default;
};

}  // namespace map
}  // namespace mgr
}  // namespace bl
