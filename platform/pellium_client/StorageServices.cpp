// The destination storage and learning services.

#include "DeststorageStandIn.h"

namespace qz::platform {

namespace pellium = sdk::com::quellor::pellium;

template MadeService<pellium::learning::Learning> makePlainService(EngineCore&, const char*);

MadeService<pellium::deststorage::Deststorage> makeDeststorageStandIn(EngineCore& core) {
    return makeStandIn<pellium::deststorage::Deststorage, DeststorageStandIn>(
        core, DestinationStore::defaultPath());
}

}  // namespace qz::platform
