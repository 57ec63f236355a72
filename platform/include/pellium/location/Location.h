#pragma once

// The engine's location service: location records and their details. Listener protocol of
// pellium/BasicService.h; requests join as the BL comes to use them.

#include "pellium/BasicService.h"

namespace qz::sdk::com::quellor::pellium::location {

class Location : public BasicService<Location> {
protected:
    ~Location() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::location
