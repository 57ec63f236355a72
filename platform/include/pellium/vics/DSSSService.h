#pragma once

// The engine's driving safety support information. Listener protocol as in
// pellium/common/Session.h; requests join as the BL comes to use them.

#include "pellium/Types.h"

namespace qz::sdk::com::quellor::pellium::vics {

class DSSSService {
public:
    class IListener {
    public:
        virtual void onAvailable(DSSSService* service) {}
        virtual void onUnavailable(DSSSService* service) {}
        // From an engine thread; pull the events with dispatchEvents.
        virtual void onEventsPending(DSSSService* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

protected:
    ~DSSSService() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::vics
