#pragma once

// The engine's road blockings that route calculation avoids. Listener protocol of
// pellium/BasicService.h; requests join as the BL comes to use them.

#include "pellium/BasicService.h"

namespace qz::sdk::com::quellor::pellium::blocking {

class Blocking : public BasicService<Blocking> {
protected:
    ~Blocking() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::blocking
