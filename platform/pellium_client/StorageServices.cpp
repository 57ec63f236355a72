// The destination storage and learning services.

#include "ServiceStandIn.h"

namespace qz::platform {

namespace pellium = sdk::com::quellor::pellium;

template MadeService<pellium::deststorage::Deststorage> makePlainService(EngineCore&, const char*);
template MadeService<pellium::learning::Learning> makePlainService(EngineCore&, const char*);

}  // namespace qz::platform
