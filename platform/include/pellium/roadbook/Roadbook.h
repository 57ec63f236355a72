#pragma once

// The engine's road book: the list of manoeuvres along the route. Listener protocol as in
// pellium/common/Session.h; requests join as the BL comes to use them.

#include "pellium/Types.h"

namespace qz::sdk::com::quellor::pellium::roadbook {

class Roadbook {
public:
    class IListener {
    public:
        virtual void onAvailable(Roadbook* service) {}
        virtual void onUnavailable(Roadbook* service) {}
        // From an engine thread; pull the events with dispatchEvents.
        virtual void onEventsPending(Roadbook* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

protected:
    ~Roadbook() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::roadbook
