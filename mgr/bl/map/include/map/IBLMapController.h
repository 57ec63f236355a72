#pragma once

// What other BL parts reach of the map controller; every call runs on the main manager's agent
// and returns at once.

#include "common/BLRouteContainer.h"
#include "geo/GeoPos.h"

#include <cstdint>
#include <map>
#include <memory>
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
    // One route on the main view, framed as its camera mode frames routes; an empty one is
    // not drawn. hideRoutes takes the main view's routes away.
    virtual void displayRoute(const std::shared_ptr<common::BLRouteContainer>& route) = 0;
    virtual void hideRoutes() = 0;
    // The route index of the last accepted HighlightRoute, 0 before any.
    virtual std::uint8_t getHighlightedRouteIndex() = 0;
    // Writes the map settings; false while they are still being read.
    virtual bool executePersistSettings() = 0;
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
    // Icons of other controllers on every map view, named by the caller's id; the favourites'
    // icons have their own group.
    virtual void showIcon(double latitude, double longitude, double altitude, std::uint64_t id,
                          std::int32_t externalIconType) = 0;
    virtual void showFavoriteIcon(double latitude, double longitude, double altitude,
                                  std::uint64_t id, std::int32_t externalIconType) = 0;
    virtual void removeIcon(std::uint64_t id) = 0;
    virtual void removeFavoriteIcon(std::uint64_t id) = 0;
    // The head unit's illumination switch (non-zero by day) reaches every view.
    virtual void SetIllumiSwitch(std::int32_t value) = 0;
    // The guidance's intersection information mode switches the traffic lights of every view.
    virtual void setTrafficLightSettings(std::int32_t intersectionInfoMode) = 0;
    // VICS display items (map setting id to value) for every view.
    virtual void setVicsSettings(const std::map<std::uint16_t, std::uint8_t>& items) = 0;
    // A fixed fence around the vehicle on the main view, a circle or a rectangle.
    virtual void testGeoFence(bool circular) = 0;

protected:
    ~IBLMapController() = default;
};

}  // namespace map
}  // namespace mgr
}  // namespace bl
