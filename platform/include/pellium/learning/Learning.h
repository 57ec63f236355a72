#pragma once

// The engine's learnt routes and destinations: what it learns from the drives, and the
// deletion of what it has learnt. Requests return at once and have no answers; listener
// protocol of pellium/BasicService.h.

#include "pellium/BasicService.h"
#include "pellium/Types.h"

#include <cstdint>

namespace qz::sdk::com::quellor::pellium::learning {

// What deleteLearnedData forgets.
enum LearnedData : int32_t {
    LEARNED_ROUTES = 1,
    LEARNED_DESTINATIONS = 2,
};

class Learning : public BasicService<Learning> {
public:
    // What the engine learns from the drives from now on; the values are the engine's.
    virtual RequestId setLearningMode(int32_t mode, int32_t option) = 0;
    virtual RequestId deleteLearnedData(int32_t kind, int32_t option) = 0;

protected:
    ~Learning() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::learning
