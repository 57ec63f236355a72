// The VICS services.

#include "ServiceStandIn.h"

namespace qz::platform {

namespace pellium = sdk::com::quellor::pellium;

template MadeService<pellium::vics::VicsControl> makePlainService(EngineCore&, const char*);
template MadeService<pellium::vics::VicsL1L2> makePlainService(EngineCore&, const char*);
template MadeService<pellium::vics::DSSSService> makePlainService(EngineCore&, const char*);

}  // namespace qz::platform
