#pragma once

// The engine's learnt routes and destinations. Listener protocol of pellium/BasicService.h;
// requests join as the BL comes to use them.

#include "pellium/BasicService.h"

namespace qz::sdk::com::quellor::pellium::learning {

class Learning : public BasicService<Learning> {
protected:
    ~Learning() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::learning
