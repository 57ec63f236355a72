// The search and personal POI services.

#include "ServiceStandIn.h"

namespace qz::platform {

namespace pellium = sdk::com::quellor::pellium;

template MadeService<pellium::poi::PersonalPoi> makePlainService(EngineCore&, const char*);

}  // namespace qz::platform
