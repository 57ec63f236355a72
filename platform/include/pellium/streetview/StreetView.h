#pragma once

// The engine's street-level pictures. Listener protocol of pellium/BasicService.h; requests join
// as the BL comes to use them.

#include "pellium/BasicService.h"

namespace qz::sdk::com::quellor::pellium::streetview {

class StreetView : public BasicService<StreetView> {
protected:
    ~StreetView() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::streetview
