#pragma once

// The engine's point-of-interest search. Listener protocol of pellium/BasicService.h; requests
// join as the BL comes to use them.

#include "pellium/BasicService.h"

namespace qz::sdk::com::quellor::pellium::poi {

class POISearch : public BasicService<POISearch> {
protected:
    ~POISearch() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::poi
