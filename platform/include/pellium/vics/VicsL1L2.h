#pragma once

// The engine's VICS text and simple-graphic information. Listener protocol as in
// pellium/common/Session.h; requests join as the BL comes to use them.

#include "pellium/Types.h"

namespace qz::sdk::com::quellor::pellium::vics {

class VicsL1L2 {
public:
    class IListener {
    public:
        virtual void onAvailable(VicsL1L2* service) {}
        virtual void onUnavailable(VicsL1L2* service) {}
        // From an engine thread; pull the events with dispatchEvents.
        virtual void onEventsPending(VicsL1L2* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

protected:
    ~VicsL1L2() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::vics
