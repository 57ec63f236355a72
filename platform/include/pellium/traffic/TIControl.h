#pragma once

// The engine's traffic-information control. Listener protocol as in pellium/common/Session.h;
// requests join as the BL comes to use them.

#include "pellium/Types.h"

namespace qz::sdk::com::quellor::pellium::traffic {

class TIControl {
public:
    class IListener {
    public:
        virtual void onAvailable(TIControl* service) {}
        virtual void onUnavailable(TIControl* service) {}
        // From an engine thread; pull the events with dispatchEvents.
        virtual void onEventsPending(TIControl* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

protected:
    ~TIControl() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::traffic
