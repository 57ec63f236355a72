#pragma once

// The engine's traffic-information control. Listener protocol of pellium/BasicService.h; requests
// join as the BL comes to use them.

#include "pellium/BasicService.h"

namespace qz::sdk::com::quellor::pellium::traffic {

class TIControl : public BasicService<TIControl> {
protected:
    ~TIControl() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::traffic
