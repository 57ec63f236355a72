#pragma once

// The engine's map-viewer control: what a map view shows and how it moves. Listener protocol of
// pellium/BasicService.h; requests join as the BL comes to use them.

#include "pellium/BasicService.h"

namespace qz::sdk::com::quellor::pellium::mapviewer {

class MapViewerControl : public BasicService<MapViewerControl> {
protected:
    ~MapViewerControl() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::mapviewer
