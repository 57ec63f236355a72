// The sensor input, command channel and demo drive services.

#include "MpdConsumerStandIn.h"
#include "PosInputStandIn.h"
#include "PositionDemoControlStandIn.h"

namespace qz::platform {

namespace pellium = sdk::com::quellor::pellium;

MadeService<pellium::pos::PosInput> makePosInputStandIn(EngineCore& core) {
    return makeStandIn<pellium::pos::PosInput, PosInputStandIn>(core);
}

MadeService<pellium::mpd::MpdConsumer> makeMpdConsumerStandIn(EngineCore& core) {
    return makeStandIn<pellium::mpd::MpdConsumer, MpdConsumerStandIn>(core);
}

MadeService<pellium::pos::PositionDemoControl> makePositionDemoControlStandIn(EngineCore& core) {
    return makeStandIn<pellium::pos::PositionDemoControl, PositionDemoControlStandIn>(core);
}

}  // namespace qz::platform
