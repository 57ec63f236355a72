#pragma once

// The engine's point-of-interest search. Listener protocol as in pellium/common/Session.h;
// requests join as the BL comes to use them.

#include "pellium/Types.h"

namespace qz::sdk::com::quellor::pellium::poi {

class POISearch {
public:
    class IListener {
    public:
        virtual void onAvailable(POISearch* service) {}
        virtual void onUnavailable(POISearch* service) {}
        // From an engine thread; pull the events with dispatchEvents.
        virtual void onEventsPending(POISearch* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

protected:
    ~POISearch() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::poi
