// The destination storage and learning services.

#include "DeststorageStandIn.h"
#include "LearningStandIn.h"

#include <string>

namespace qz::platform {

namespace pellium = sdk::com::quellor::pellium;

LearningStandIn::LearningStandIn(EngineCore& core) : ServiceStandIn(core, "learning::Learning") {}

// Mode and option serve just as the request's arguments, in text form: mode 1 with option 0 gives
// {"1", "0"}. The work changes no state, and both replies are empty, so no listener callback is
// made from here.
LearningStandIn::RequestId LearningStandIn::setLearningMode(int32_t mode, int32_t option) {
    return request(
        "SetLearningMode", {std::to_string(mode), std::to_string(option)}, nullptr,
        [] { return Reply(); }, Reply());
}

// Works like setLearningMode: nothing is deleted, as this class keeps no learned data, and the
// listener gets no callback from either reply.
LearningStandIn::RequestId LearningStandIn::deleteLearnedData(int32_t kind, int32_t option) {
    return request(
        "DeleteLearnedData", {std::to_string(kind), std::to_string(option)}, nullptr,
        [] { return Reply(); }, Reply());
}

MadeService<pellium::learning::Learning> makeLearningStandIn(EngineCore& core) {
    return makeStandIn<pellium::learning::Learning, LearningStandIn>(core);
}

MadeService<pellium::deststorage::Deststorage> makeDeststorageStandIn(EngineCore& core) {
    // In memory until the client starts and names its folder.
    return makeStandIn<pellium::deststorage::Deststorage, DeststorageStandIn>(core, std::string());
}

}  // namespace qz::platform
