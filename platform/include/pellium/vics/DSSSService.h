#pragma once

// The engine's driving safety support information. Listener protocol of pellium/BasicService.h;
// requests join as the BL comes to use them.

#include "pellium/BasicService.h"

namespace qz::sdk::com::quellor::pellium::vics {

class DSSSService : public BasicService<DSSSService> {
protected:
    ~DSSSService() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::vics
