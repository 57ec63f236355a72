#pragma once

// The engine's map-viewer session: the map views one client draws into. Listener protocol as in
// pellium/common/Session.h; requests join as the BL comes to use them.

#include "pellium/Types.h"

namespace qz::sdk::com::quellor::pellium::mapviewer {

class Session {
public:
    class IListener {
    public:
        virtual void onAvailable(Session* service) {}
        virtual void onUnavailable(Session* service) {}
        // From an engine thread; pull the events with dispatchEvents.
        virtual void onEventsPending(Session* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

protected:
    ~Session() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::mapviewer
