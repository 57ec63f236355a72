#pragma once

// The engine's address input: step-by-step entry of countries, places and streets. Listener
// protocol of pellium/BasicService.h; requests join as the BL comes to use them.

#include "pellium/BasicService.h"

namespace qz::sdk::com::quellor::pellium::addr {

class LocationInput : public BasicService<LocationInput> {
protected:
    ~LocationInput() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::addr
