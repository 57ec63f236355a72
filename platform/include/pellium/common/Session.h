#pragma once

// The engine's session service: a client creates its session once the engine runs and hands the
// session handle to the session-bound services.
//
// Listener protocol, the same for every engine service: requests return at once with the
// engine's request number; each answer (on<Op>, on<Op>Error or on<Op>NotProcessed, with the
// caller's ticket) and each availability change waits in the listener's own queue. The engine
// calls onEventsPending from one of its threads whenever something waits; the listener then
// pulls with dispatchEvents, which runs one callback on the pulling thread and returns true
// while more wait. Answers go to every listener of the service.

#include "pellium/Types.h"

#include <cstdint>
#include <string>

namespace qz::sdk::com::quellor::pellium::common {

class Session {
public:
    class IListener {
    public:
        virtual void onCreateSession(Ticket ticket, uint8_t sessionHandle) {}
        virtual void onCreateSessionError(Ticket ticket) {}
        virtual void onCreateSessionNotProcessed(Ticket ticket) {}

        virtual void onAvailable(Session* service) {}
        virtual void onUnavailable(Session* service) {}
        // From an engine thread; pull the events with dispatchEvents.
        virtual void onEventsPending(Session* service) = 0;

    protected:
        ~IListener() = default;
    };

    // False for null or a listener already added. The listener learns the availability
    // through its queue.
    virtual bool addListener(IListener* listener) = 0;
    // False when the listener was not added. Undelivered events are dropped; when it returns,
    // no engine thread is inside a call to the listener (unless the caller is that thread).
    virtual bool removeListener(IListener* listener) = 0;
    // Delivers one waiting event on the calling thread; true while more wait.
    virtual bool dispatchEvents(IListener* listener) = 0;

    // Answer: onCreateSession with a handle other than 0.
    virtual RequestId CreateSession(const std::string& name, Ticket ticket) = 0;

protected:
    ~Session() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::common
