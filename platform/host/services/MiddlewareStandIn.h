#pragma once

// The head unit's middleware as the stand-in host offers it: a TCP server on the loopback
// address that takes the BL's frames (int32 total length, int32 message id, payload, little-
// endian), journals each as "message <id>" (QZ_MIDDLEWARE_JOURNAL), and reports itself connected
// (SetConnected, 275) to every new connection ("connection" in the journal). Every second it
// reports the vehicle's velocity (SetVelocity, 272; not journaled): 0, the vehicle stands, until
// a request line gives another. What the head unit would report besides comes from a request
// file (QZ_MIDDLEWARE_REQUESTS): every line appended to it, "<name> [value]" with a name of
// StartNavi, StopNavi, SetSystemLanguage, SetIllumiSwitch, SetConnected, RequestGPSDatetime or
// SetVelocity, is sent as that message ("sent <name>"); a line it does not know is journaled and
// skipped.

#include "LoopbackStandIn.h"

#include <cstdint>
#include <string>

namespace qzhost {

class MiddlewareStandIn : public LoopbackStandIn {
public:
    static constexpr std::uint16_t DEFAULT_PORT = 22550;

    // Port 0: DEFAULT_PORT when it is free, else one the system picks.
    explicit MiddlewareStandIn(std::uint16_t port);
    ~MiddlewareStandIn() override;

    // The port a host command line asks for ("--IVI.middleware_port=N"), else 0.
    static constexpr const char* PORT_OPTION = "--IVI.middleware_port=";
    static std::uint16_t portFromArguments(int argc, char** argv) {
        return LoopbackStandIn::portFromArguments(argc, argv, PORT_OPTION);
    }

    // The frame of one request line; empty when the line names no message.
    static std::string requestFrame(const std::string& line);

private:
    bool serve(int client) override;
    // Sends the request lines appended since the last look; false when the peer went away.
    bool sendRequests(int client);

    std::string m_requestFile;
    // How far the request file has been read, and a line not yet complete.
    std::size_t m_requestsRead = 0;
    std::string m_pendingRequest;
    // The velocity it reports every second (the serving thread's own).
    std::int32_t m_velocity = 0;
};

}  // namespace qzhost
