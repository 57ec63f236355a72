#pragma once

// The engine's vehicle position. Listener protocol of pellium/BasicService.h; requests join as the
// BL comes to use them.

#include "pellium/BasicService.h"

namespace qz::sdk::com::quellor::pellium::pos {

class Positioning : public BasicService<Positioning> {
protected:
    ~Positioning() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::pos
