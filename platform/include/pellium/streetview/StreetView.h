#pragma once

// The engine's street-level pictures. Listener protocol as in pellium/common/Session.h; requests
// join as the BL comes to use them.

#include "pellium/Types.h"

namespace qz::sdk::com::quellor::pellium::streetview {

class StreetView {
public:
    class IListener {
    public:
        virtual void onAvailable(StreetView* service) {}
        virtual void onUnavailable(StreetView* service) {}
        // From an engine thread; pull the events with dispatchEvents.
        virtual void onEventsPending(StreetView* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

protected:
    ~StreetView() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::streetview
