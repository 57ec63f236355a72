// The map view and street view services.

#include "MapViewerStandIn.h"

namespace qz::platform {

namespace pellium = sdk::com::quellor::pellium;

// Each factory pairs a service interface with its class and builds it on the engine core passed
// in.
MadeService<pellium::streetview::StreetView> makeStreetViewStandIn(EngineCore& core) {
    return makeStandIn<pellium::streetview::StreetView, StreetViewStandIn>(core);
}

// The session handles this service gives out are what the map viewer control takes as its session
// argument.
MadeService<pellium::mapviewer::Session> makeMapViewerSessionStandIn(EngineCore& core) {
    return makeStandIn<pellium::mapviewer::Session, MapViewerSessionStandIn>(core);
}

MadeService<pellium::mapviewer::MapViewerControl> makeMapViewerControlStandIn(EngineCore& core) {
    return makeStandIn<pellium::mapviewer::MapViewerControl, MapViewerControlStandIn>(core);
}

}  // namespace qz::platform
