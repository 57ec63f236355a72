#pragma once

// The engine's route guidance. Listener protocol as in pellium/common/Session.h; requests join as
// the BL comes to use them.

#include "pellium/Types.h"

namespace qz::sdk::com::quellor::pellium::guidance {

class Guidance {
public:
    class IListener {
    public:
        virtual void onAvailable(Guidance* service) {}
        virtual void onUnavailable(Guidance* service) {}
        // From an engine thread; pull the events with dispatchEvents.
        virtual void onEventsPending(Guidance* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

protected:
    ~Guidance() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::guidance
