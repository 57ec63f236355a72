#pragma once

// The engine's demonstration drive. Listener protocol of pellium/BasicService.h; requests join as
// the BL comes to use them.

#include "pellium/BasicService.h"

namespace qz::sdk::com::quellor::pellium::pos {

class PositionDemoControl : public BasicService<PositionDemoControl> {
protected:
    ~PositionDemoControl() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::pos
