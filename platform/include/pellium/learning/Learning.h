#pragma once

// The engine's learnt routes and destinations. Listener protocol as in pellium/common/Session.h;
// requests join as the BL comes to use them.

#include "pellium/Types.h"

namespace qz::sdk::com::quellor::pellium::learning {

class Learning {
public:
    class IListener {
    public:
        virtual void onAvailable(Learning* service) {}
        virtual void onUnavailable(Learning* service) {}
        // From an engine thread; pull the events with dispatchEvents.
        virtual void onEventsPending(Learning* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

protected:
    ~Learning() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::learning
