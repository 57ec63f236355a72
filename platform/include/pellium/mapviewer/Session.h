#pragma once

// The engine's map-viewer session: one per engine window a client draws map views into. A
// session is named by an 8-bit handle (0 is none). Listener protocol of pellium/common/Session.h:
// requests return at once, answers reach every listener through its queue with the caller's
// ticket.

#include "pellium/Types.h"

#include <cstdint>
#include <string>

namespace qz::sdk::com::quellor::pellium::mapviewer {

typedef uint8_t SessionHandle;

class Session {
public:
    class IListener {
    public:
        virtual void onCreateSession(Ticket ticket, SessionHandle session) {}
        virtual void onCreateSessionError(Ticket ticket) {}
        virtual void onCreateSessionNotProcessed(Ticket ticket) {}

        virtual void onAvailable(Session* service) {}
        virtual void onUnavailable(Session* service) {}
        virtual void onEventsPending(Session* service) = 0;

    protected:
        ~IListener() = default;
    };

    virtual bool addListener(IListener* listener) = 0;
    virtual bool removeListener(IListener* listener) = 0;
    virtual bool dispatchEvents(IListener* listener) = 0;

    // A session in the named window ("MapWindow", "ClusterWindow", "MiniWindow").
    virtual RequestId createSession(const std::string& windowName, Ticket ticket) = 0;

protected:
    ~Session() = default;
};

}  // namespace qz::sdk::com::quellor::pellium::mapviewer
