// The guidance services.

#include "ServiceStandIn.h"

namespace qz::platform {

namespace pellium = sdk::com::quellor::pellium;

template MadeService<pellium::guidance::Guidance> makePlainService(EngineCore&, const char*);
template MadeService<pellium::guidance::GuidanceExported> makePlainService(
    EngineCore&, const char*);
template MadeService<pellium::guidanceviewer::GuidanceViewer> makePlainService(
    EngineCore&, const char*);

}  // namespace qz::platform
