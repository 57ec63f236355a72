#pragma once

// The engine's free-text search. Listener protocol as in pellium/common/Session.h; requests join
// as the BL comes to use them.

#include "pellium/Types.h"

namespace qz::sdk::com::quellor::pellium::fts {

class FreeTextSearch {
public:
    class IListener {
    public:
        virtual void onAvailable(FreeTextSearch* service) {}
        virtual void onUnavailable(FreeTextSearch* service) {}
        // From an engine thread; pull the events with dispatchEvents.
        virtual void onEventsPending(FreeTextSearch* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

protected:
    ~FreeTextSearch() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::fts
