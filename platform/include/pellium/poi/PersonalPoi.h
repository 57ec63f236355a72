#pragma once

// The engine's personal points of interest. Listener protocol as in pellium/common/Session.h;
// requests join as the BL comes to use them.

#include "pellium/Types.h"

namespace qz::sdk::com::quellor::pellium::poi {

class PersonalPoi {
public:
    class IListener {
    public:
        virtual void onAvailable(PersonalPoi* service) {}
        virtual void onUnavailable(PersonalPoi* service) {}
        // From an engine thread; pull the events with dispatchEvents.
        virtual void onEventsPending(PersonalPoi* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

protected:
    ~PersonalPoi() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::poi
