#pragma once

// The engine's toll information along the route. Listener protocol as in pellium/common/Session.h;
// requests join as the BL comes to use them.

#include "pellium/Types.h"

namespace qz::sdk::com::quellor::pellium::toll {

class Toll {
public:
    class IListener {
    public:
        virtual void onAvailable(Toll* service) {}
        virtual void onUnavailable(Toll* service) {}
        // From an engine thread; pull the events with dispatchEvents.
        virtual void onEventsPending(Toll* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

protected:
    ~Toll() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::toll
