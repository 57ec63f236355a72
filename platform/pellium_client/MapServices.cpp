// The map view and street view services.

#include "MapViewerStandIn.h"

namespace qz::platform {

namespace pellium = sdk::com::quellor::pellium;

template MadeService<pellium::streetview::StreetView> makePlainService(EngineCore&, const char*);

MadeService<pellium::mapviewer::Session> makeMapViewerSessionStandIn(EngineCore& core) {
    return makeStandIn<pellium::mapviewer::Session, MapViewerSessionStandIn>(core);
}

MadeService<pellium::mapviewer::MapViewerControl> makeMapViewerControlStandIn(EngineCore& core) {
    return makeStandIn<pellium::mapviewer::MapViewerControl, MapViewerControlStandIn>(core);
}

}  // namespace qz::platform
