#pragma once

// The engine's demonstration drive. Listener protocol as in pellium/common/Session.h; requests
// join as the BL comes to use them.

#include "pellium/Types.h"

namespace qz::sdk::com::quellor::pellium::pos {

class PositionDemoControl {
public:
    class IListener {
    public:
        virtual void onAvailable(PositionDemoControl* service) {}
        virtual void onUnavailable(PositionDemoControl* service) {}
        // From an engine thread; pull the events with dispatchEvents.
        virtual void onEventsPending(PositionDemoControl* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

protected:
    ~PositionDemoControl() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::pos
