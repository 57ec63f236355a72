#pragma once

// The listener protocol of an engine service that has no requests the BL uses yet: a service
// type S derives from BasicService<S> and gets S::IListener with the availability callbacks and
// the pull-model delivery of common/Session.h. A service that grows requests declares its own
// IListener, with its answers before these three callbacks, and its own addListener,
// removeListener and dispatchEvents.

namespace qz::sdk::com::quellor::pellium {

template <class S>
class BasicService {
public:
    class IListener {
    public:
        virtual void onAvailable(S* service) {}
        virtual void onUnavailable(S* service) {}
        // From an engine thread; pull the events with dispatchEvents.
        virtual void onEventsPending(S* service) = 0;

    protected:
        ~IListener() = default;
    };

    // False for null or a listener already added; the listener learns the availability
    // through its queue.
    virtual bool addListener(IListener* listener) = 0;
    // False when the listener was not added; its undelivered events are dropped.
    virtual bool removeListener(IListener* listener) = 0;
    // Delivers one waiting event on the calling thread; true while more wait.
    virtual bool dispatchEvents(IListener* listener) = 0;

protected:
    ~BasicService() = default;
};

}  // namespace qz::sdk::com::quellor::pellium
