#pragma once

// The engine's personal points of interest. Listener protocol of pellium/BasicService.h; requests
// join as the BL comes to use them.

#include "pellium/BasicService.h"

namespace qz::sdk::com::quellor::pellium::poi {

class PersonalPoi : public BasicService<PersonalPoi> {
protected:
    ~PersonalPoi() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::poi
