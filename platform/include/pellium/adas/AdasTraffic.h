#pragma once

// The engine's driver-assistance traffic data. Listener protocol of pellium/BasicService.h;
// requests join as the BL comes to use them.

#include "pellium/BasicService.h"

namespace qz::sdk::com::quellor::pellium::adas {

class AdasTraffic : public BasicService<AdasTraffic> {
protected:
    ~AdasTraffic() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::adas
