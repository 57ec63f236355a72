#pragma once

// The engine's driver-assistance data of the road ahead. Listener protocol of
// pellium/BasicService.h; requests join as the BL comes to use them.

#include "pellium/BasicService.h"

namespace qz::sdk::com::quellor::pellium::adas {

class AdasBranch : public BasicService<AdasBranch> {
protected:
    ~AdasBranch() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::adas
