#pragma once

// The engine's route calculation. Listener protocol as in pellium/common/Session.h; requests join
// as the BL comes to use them.

#include "pellium/Types.h"

namespace qz::sdk::com::quellor::pellium::route {

class Routing {
public:
    class IListener {
    public:
        virtual void onAvailable(Routing* service) {}
        virtual void onUnavailable(Routing* service) {}
        // From an engine thread; pull the events with dispatchEvents.
        virtual void onEventsPending(Routing* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

protected:
    ~Routing() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::route
