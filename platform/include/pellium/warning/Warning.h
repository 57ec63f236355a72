#pragma once

// The engine's driving warnings. Listener protocol of pellium/BasicService.h; requests join as the
// BL comes to use them.

#include "pellium/BasicService.h"

namespace qz::sdk::com::quellor::pellium::warning {

class Warning : public BasicService<Warning> {
protected:
    ~Warning() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::warning
