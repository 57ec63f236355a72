#pragma once

// The engine's VICS traffic-information control. Listener protocol of pellium/BasicService.h;
// requests join as the BL comes to use them.

#include "pellium/BasicService.h"

namespace qz::sdk::com::quellor::pellium::vics {

class VicsControl : public BasicService<VicsControl> {
protected:
    ~VicsControl() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::vics
