#pragma once

// The engine's guidance data for displays outside the map. Listener protocol of
// pellium/BasicService.h; requests join as the BL comes to use them.

#include "pellium/BasicService.h"

namespace qz::sdk::com::quellor::pellium::guidance {

class GuidanceExported : public BasicService<GuidanceExported> {
protected:
    ~GuidanceExported() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::guidance
