#pragma once

// The engine's guidance views (junction and lane pictures). Listener protocol of
// pellium/BasicService.h; requests join as the BL comes to use them.

#include "pellium/BasicService.h"

namespace qz::sdk::com::quellor::pellium::guidanceviewer {

class GuidanceViewer : public BasicService<GuidanceViewer> {
protected:
    ~GuidanceViewer() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::guidanceviewer
