#pragma once

// The engine's driver-assistance data of the road ahead. Listener protocol as in
// pellium/common/Session.h; requests join as the BL comes to use them.

#include "pellium/Types.h"

namespace qz::sdk::com::quellor::pellium::adas {

class AdasBranch {
public:
    class IListener {
    public:
        virtual void onAvailable(AdasBranch* service) {}
        virtual void onUnavailable(AdasBranch* service) {}
        // From an engine thread; pull the events with dispatchEvents.
        virtual void onEventsPending(AdasBranch* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

protected:
    ~AdasBranch() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::adas
