#pragma once

// The engine's location service: location records and their details. Listener protocol as in
// pellium/common/Session.h; requests join as the BL comes to use them.

#include "pellium/Types.h"

namespace qz::sdk::com::quellor::pellium::location {

class Location {
public:
    class IListener {
    public:
        virtual void onAvailable(Location* service) {}
        virtual void onUnavailable(Location* service) {}
        // From an engine thread; pull the events with dispatchEvents.
        virtual void onEventsPending(Location* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

protected:
    ~Location() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::location
