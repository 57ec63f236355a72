#pragma once

// The engine's guidance data for displays outside the map. Listener protocol as in
// pellium/common/Session.h; requests join as the BL comes to use them.

#include "pellium/Types.h"

namespace qz::sdk::com::quellor::pellium::guidance {

class GuidanceExported {
public:
    class IListener {
    public:
        virtual void onAvailable(GuidanceExported* service) {}
        virtual void onUnavailable(GuidanceExported* service) {}
        // From an engine thread; pull the events with dispatchEvents.
        virtual void onEventsPending(GuidanceExported* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

protected:
    ~GuidanceExported() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::guidance
