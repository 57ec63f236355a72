#pragma once

// The engine's driver-assistance traffic data. Listener protocol as in pellium/common/Session.h;
// requests join as the BL comes to use them.

#include "pellium/Types.h"

namespace qz::sdk::com::quellor::pellium::adas {

class AdasTraffic {
public:
    class IListener {
    public:
        virtual void onAvailable(AdasTraffic* service) {}
        virtual void onUnavailable(AdasTraffic* service) {}
        // From an engine thread; pull the events with dispatchEvents.
        virtual void onEventsPending(AdasTraffic* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

protected:
    ~AdasTraffic() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::adas
