// The location services; the address input has its stand-in in LocationInputStandIn.cpp.

#include "ServiceStandIn.h"

namespace qz::platform {

namespace pellium = sdk::com::quellor::pellium;

template MadeService<pellium::location::Location> makePlainService(EngineCore&, const char*);
template MadeService<pellium::location::DynamicParkingDescription> makePlainService(
    EngineCore&, const char*);

}  // namespace qz::platform
