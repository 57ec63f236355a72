// The traffic message services.

#include "ServiceStandIn.h"

namespace qz::platform {

namespace pellium = sdk::com::quellor::pellium;

template MadeService<pellium::traffic::TIControl> makePlainService(EngineCore&, const char*);
template MadeService<pellium::traffic::TrafficMessages> makePlainService(EngineCore&, const char*);

}  // namespace qz::platform
