#pragma once

// The engine's parking descriptions with their changing occupancy. Listener protocol of
// pellium/BasicService.h; requests join as the BL comes to use them.

#include "pellium/BasicService.h"

namespace qz::sdk::com::quellor::pellium::location {

class DynamicParkingDescription : public BasicService<DynamicParkingDescription> {
protected:
    ~DynamicParkingDescription() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::location
