#pragma once

// The engine's map-viewer control: what a map view shows and how it moves. Listener protocol as in
// pellium/common/Session.h; requests join as the BL comes to use them.

#include "pellium/Types.h"

namespace qz::sdk::com::quellor::pellium::mapviewer {

class MapViewerControl {
public:
    class IListener {
    public:
        virtual void onAvailable(MapViewerControl* service) {}
        virtual void onUnavailable(MapViewerControl* service) {}
        // From an engine thread; pull the events with dispatchEvents.
        virtual void onEventsPending(MapViewerControl* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

protected:
    ~MapViewerControl() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::mapviewer
