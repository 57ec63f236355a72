// The sensor input, command channel and positioning services.

#include "MpdConsumerStandIn.h"
#include "PosInputStandIn.h"

namespace qz::platform {

namespace pellium = sdk::com::quellor::pellium;

MadeService<pellium::pos::PosInput> makePosInputStandIn(EngineCore& core) {
    return makeStandIn<pellium::pos::PosInput, PosInputStandIn>(core);
}

MadeService<pellium::mpd::MpdConsumer> makeMpdConsumerStandIn(EngineCore& core) {
    return makeStandIn<pellium::mpd::MpdConsumer, MpdConsumerStandIn>(core);
}

template MadeService<pellium::pos::PositionDemoControl> makePlainService(EngineCore&,
                                                                          const char*);

}  // namespace qz::platform
