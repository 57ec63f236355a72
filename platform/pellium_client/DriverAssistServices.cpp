// The ADAS and warning services.

#include "ServiceStandIn.h"

namespace qz::platform {

namespace pellium = sdk::com::quellor::pellium;

template MadeService<pellium::adas::AdasBranch> makePlainService(EngineCore&, const char*);
template MadeService<pellium::adas::AdasTraffic> makePlainService(EngineCore&, const char*);
template MadeService<pellium::warning::Warning> makePlainService(EngineCore&, const char*);

}  // namespace qz::platform
