// The route, toll and blocking services.

#include "RoutingStandIn.h"

namespace qz::platform {

namespace pellium = sdk::com::quellor::pellium;

template MadeService<pellium::toll::Toll> makePlainService(EngineCore&, const char*);

MadeService<pellium::route::Routing> makeRoutingStandIn(EngineCore& core) {
    return makeStandIn<pellium::route::Routing, RoutingStandIn>(core);
}

}  // namespace qz::platform
