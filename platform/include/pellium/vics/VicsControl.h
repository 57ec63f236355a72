#pragma once

// The engine's VICS traffic-information control. Listener protocol as in pellium/common/Session.h;
// requests join as the BL comes to use them.

#include "pellium/Types.h"

namespace qz::sdk::com::quellor::pellium::vics {

class VicsControl {
public:
    class IListener {
    public:
        virtual void onAvailable(VicsControl* service) {}
        virtual void onUnavailable(VicsControl* service) {}
        // From an engine thread; pull the events with dispatchEvents.
        virtual void onEventsPending(VicsControl* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

protected:
    ~VicsControl() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::vics
