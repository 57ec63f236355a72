#pragma once

// The engine's toll information along the route. Listener protocol of pellium/BasicService.h;
// requests join as the BL comes to use them.

#include "pellium/BasicService.h"

namespace qz::sdk::com::quellor::pellium::toll {

class Toll : public BasicService<Toll> {
protected:
    ~Toll() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::toll
