#pragma once

// The engine's traffic messages. Listener protocol of pellium/BasicService.h; requests join as the
// BL comes to use them.

#include "pellium/BasicService.h"

namespace qz::sdk::com::quellor::pellium::traffic {

class TrafficMessages : public BasicService<TrafficMessages> {
protected:
    ~TrafficMessages() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::traffic
