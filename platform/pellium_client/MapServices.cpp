// The map view and street view services.

#include "ServiceStandIn.h"

namespace qz::platform {

namespace pellium = sdk::com::quellor::pellium;

template MadeService<pellium::mapviewer::Session> makePlainService(EngineCore&, const char*);
template MadeService<pellium::mapviewer::MapViewerControl> makePlainService(
    EngineCore&, const char*);
template MadeService<pellium::streetview::StreetView> makePlainService(EngineCore&, const char*);

}  // namespace qz::platform
