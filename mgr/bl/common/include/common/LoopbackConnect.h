#pragma once

// A TCP client connection to a local service on 127.0.0.1 (the audio player, the head unit's
// middleware), shared by the links that keep one.

#include <cstdint>
#include <string>

namespace bl {
namespace mgr {
namespace common {

// How long a connection attempt waits for the server to take it.
constexpr unsigned LOOPBACK_CONNECT_BOUND_MS = 1000;

// A connected, blocking stream socket (close-on-exec), or -1 with the reason in `error`. The
// attempt gives up after LOOPBACK_CONNECT_BOUND_MS (a server that takes no more connections
// would otherwise hold the caller for minutes), or at once when `cancelFd` (if not negative)
// becomes readable; the caller tries again later. With no server on a port of the ephemeral
// range the kernel may connect the socket to itself; such a connection would read the link's
// own frames back, so it is refused too. `noSocket`, when given, tells whether no socket could
// be created at all.
int connectLoopback(std::uint16_t port, std::string& error, int cancelFd = -1,
                    bool* noSocket = nullptr);

// The port that section "IVI" key `key` names; `fallback` when the key is absent, 0 or not a
// port number.
std::uint16_t configuredPort(const char* key, std::uint16_t fallback);

}  // namespace common
}  // namespace mgr
}  // namespace bl
