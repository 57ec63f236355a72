// The traffic message services.

#include "TrafficMessagesStandIn.h"

namespace qz::platform {

namespace pellium = sdk::com::quellor::pellium;

template MadeService<pellium::traffic::TIControl> makePlainService(EngineCore&, const char*);

MadeService<pellium::traffic::TrafficMessages> makeTrafficMessagesStandIn(EngineCore& core) {
    return makeStandIn<pellium::traffic::TrafficMessages, TrafficMessagesStandIn>(core);
}

}  // namespace qz::platform
