/*
 * Answers session requests on the engine thread, where a one-byte counter yields the handle that
 * the reply then carries to the listener.
 */
#pragma once

// Stand-in of the engine's session service: every CreateSession gets a new handle (1, 2, ...,
// never 0).

#include "ServiceStandIn.h"
#include "pellium/common/Session.h"

#include <cstdint>

namespace qz::platform {

class SessionStandIn final : public ServiceStandIn<sdk::com::quellor::pellium::common::Session> {
public:
    explicit SessionStandIn(EngineCore& core) : ServiceStandIn(core, "common::Session") {}

    RequestId CreateSession(const std::string& name, Ticket ticket) override {
        return request(
            "CreateSession", {name}, ticket,
            [this] {
                // Taken here and not in the reply, so that a request uses up one handle even if
                // its reply runs for several listeners.
                const uint8_t handle = nextHandle();
                return Reply([handle](Listener& l, Ticket t) { l.onCreateSession(t, handle); });
            },
            [](Listener& l, Ticket t) { l.onCreateSessionNotProcessed(t); });
    }

private:
    // Engine thread only.
    uint8_t nextHandle() {
        // After 255 the counter wraps to 0, and the second increment makes it 1; from then on
        // handles repeat.
        if (++m_lastHandle == 0) {
            ++m_lastHandle;
        }
        return m_lastHandle;
    }

    uint8_t m_lastHandle = 0;
};

}  // namespace qz::platform
