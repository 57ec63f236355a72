#pragma once

// The engine's driving warnings. Listener protocol as in pellium/common/Session.h; requests join
// as the BL comes to use them.

#include "pellium/Types.h"

namespace qz::sdk::com::quellor::pellium::warning {

class Warning {
public:
    class IListener {
    public:
        virtual void onAvailable(Warning* service) {}
        virtual void onUnavailable(Warning* service) {}
        // From an engine thread; pull the events with dispatchEvents.
        virtual void onEventsPending(Warning* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

protected:
    ~Warning() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::warning
