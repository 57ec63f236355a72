#pragma once

// The engine's traffic messages. Listener protocol as in pellium/common/Session.h; requests join
// as the BL comes to use them.

#include "pellium/Types.h"

namespace qz::sdk::com::quellor::pellium::traffic {

class TrafficMessages {
public:
    class IListener {
    public:
        virtual void onAvailable(TrafficMessages* service) {}
        virtual void onUnavailable(TrafficMessages* service) {}
        // From an engine thread; pull the events with dispatchEvents.
        virtual void onEventsPending(TrafficMessages* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

protected:
    ~TrafficMessages() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::traffic
