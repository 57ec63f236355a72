#pragma once

// The engine's destination storage: address book and last destinations. Listener protocol as in
// pellium/common/Session.h; requests join as the BL comes to use them.

#include "pellium/Types.h"

namespace qz::sdk::com::quellor::pellium::deststorage {

class Deststorage {
public:
    class IListener {
    public:
        virtual void onAvailable(Deststorage* service) {}
        virtual void onUnavailable(Deststorage* service) {}
        // From an engine thread; pull the events with dispatchEvents.
        virtual void onEventsPending(Deststorage* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

protected:
    ~Deststorage() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::deststorage
