#pragma once

// The engine's guidance views (junction and lane pictures). Listener protocol as in
// pellium/common/Session.h; requests join as the BL comes to use them.

#include "pellium/Types.h"

namespace qz::sdk::com::quellor::pellium::guidanceviewer {

class GuidanceViewer {
public:
    class IListener {
    public:
        virtual void onAvailable(GuidanceViewer* service) {}
        virtual void onUnavailable(GuidanceViewer* service) {}
        // From an engine thread; pull the events with dispatchEvents.
        virtual void onEventsPending(GuidanceViewer* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

protected:
    ~GuidanceViewer() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::guidanceviewer
