#pragma once

// Stand-in of the engine's learning: it learns nothing, so there is nothing to forget; the
// journal tells what was asked.

#include "ServiceStandIn.h"

namespace qz::platform {

class LearningStandIn final : public ServiceStandIn<sdk::com::quellor::pellium::learning::Learning> {
public:
    explicit LearningStandIn(EngineCore& core);

    RequestId setLearningMode(int32_t mode, int32_t option) override;
    RequestId deleteLearnedData(int32_t kind, int32_t option) override;
};

}  // namespace qz::platform
