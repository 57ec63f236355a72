#pragma once

// The engine's road blockings that route calculation avoids. Listener protocol as in
// pellium/common/Session.h; requests join as the BL comes to use them.

#include "pellium/Types.h"

namespace qz::sdk::com::quellor::pellium::blocking {

class Blocking {
public:
    class IListener {
    public:
        virtual void onAvailable(Blocking* service) {}
        virtual void onUnavailable(Blocking* service) {}
        // From an engine thread; pull the events with dispatchEvents.
        virtual void onEventsPending(Blocking* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

protected:
    ~Blocking() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::blocking
