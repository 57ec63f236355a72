#pragma once

// The engine's VICS text and simple-graphic information. Listener protocol of
// pellium/BasicService.h; requests join as the BL comes to use them.

#include "pellium/BasicService.h"

namespace qz::sdk::com::quellor::pellium::vics {

class VicsL1L2 : public BasicService<VicsL1L2> {
protected:
    ~VicsL1L2() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::vics
