// The route, road book, toll and blocking services.

#include "ServiceStandIn.h"

namespace qz::platform {

namespace pellium = sdk::com::quellor::pellium;

template MadeService<pellium::route::Routing> makePlainService(EngineCore&, const char*);
template MadeService<pellium::roadbook::Roadbook> makePlainService(EngineCore&, const char*);
template MadeService<pellium::toll::Toll> makePlainService(EngineCore&, const char*);
template MadeService<pellium::blocking::Blocking> makePlainService(EngineCore&, const char*);

}  // namespace qz::platform
