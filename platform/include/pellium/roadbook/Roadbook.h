#pragma once

// The engine's road book: the list of manoeuvres along the route. Listener protocol of
// pellium/BasicService.h; requests join as the BL comes to use them.

#include "pellium/BasicService.h"

namespace qz::sdk::com::quellor::pellium::roadbook {

class Roadbook : public BasicService<Roadbook> {
protected:
    ~Roadbook() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::roadbook
