#pragma once

// The engine's parking descriptions with their changing occupancy. Listener protocol as in
// pellium/common/Session.h; requests join as the BL comes to use them.

#include "pellium/Types.h"

namespace qz::sdk::com::quellor::pellium::location {

class DynamicParkingDescription {
public:
    class IListener {
    public:
        virtual void onAvailable(DynamicParkingDescription* service) {}
        virtual void onUnavailable(DynamicParkingDescription* service) {}
        // From an engine thread; pull the events with dispatchEvents.
        virtual void onEventsPending(DynamicParkingDescription* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

protected:
    ~DynamicParkingDescription() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::location
