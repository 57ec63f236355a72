#pragma once

// The engine's vehicle position. Listener protocol as in pellium/common/Session.h; requests join
// as the BL comes to use them.

#include "pellium/Types.h"

namespace qz::sdk::com::quellor::pellium::pos {

class Positioning {
public:
    class IListener {
    public:
        virtual void onAvailable(Positioning* service) {}
        virtual void onUnavailable(Positioning* service) {}
        // From an engine thread; pull the events with dispatchEvents.
        virtual void onEventsPending(Positioning* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

protected:
    ~Positioning() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::pos
