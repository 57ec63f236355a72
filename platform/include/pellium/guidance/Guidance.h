#pragma once

// The engine's route guidance. Listener protocol of pellium/BasicService.h; requests join as the
// BL comes to use them.

#include "pellium/BasicService.h"

namespace qz::sdk::com::quellor::pellium::guidance {

class Guidance : public BasicService<Guidance> {
protected:
    ~Guidance() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::guidance
