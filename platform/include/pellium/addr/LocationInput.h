#pragma once

// The engine's address input: step-by-step entry of countries, places and streets. Listener
// protocol as in pellium/common/Session.h; requests join as the BL comes to use them.

#include "pellium/Types.h"

namespace qz::sdk::com::quellor::pellium::addr {

class LocationInput {
public:
    class IListener {
    public:
        virtual void onAvailable(LocationInput* service) {}
        virtual void onUnavailable(LocationInput* service) {}
        // From an engine thread; pull the events with dispatchEvents.
        virtual void onEventsPending(LocationInput* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

protected:
    ~LocationInput() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::addr
