#pragma once

// The engine's map-viewer session: the map views one client draws into. Listener protocol of
// pellium/BasicService.h; requests join as the BL comes to use them.

#include "pellium/BasicService.h"

namespace qz::sdk::com::quellor::pellium::mapviewer {

class Session : public BasicService<Session> {
protected:
    ~Session() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::mapviewer
