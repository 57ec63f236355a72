#pragma once

// The engine's route calculation. Listener protocol of pellium/BasicService.h; requests join as
// the BL comes to use them.

#include "pellium/BasicService.h"

namespace qz::sdk::com::quellor::pellium::route {

class Routing : public BasicService<Routing> {
protected:
    ~Routing() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::route
