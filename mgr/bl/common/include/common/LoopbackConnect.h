#pragma once

// A TCP client connection to a local service on 127.0.0.1 (the audio player, the head unit's
// middleware), shared by the links that keep one.

#include <cstdint>
#include <string>

namespace bl {
namespace mgr {
namespace common {

// A connected stream socket (close-on-exec), or -1 with the system's error text in `error`.
// With no server on a port of the ephemeral range the kernel may connect the socket to itself;
// such a connection would read the link's own frames back, so it is refused too.
int connectLoopback(std::uint16_t port, std::string& error);

// The port that section "IVI" key `key` names; `fallback` when the key is absent, 0 or not a
// port number.
std::uint16_t configuredPort(const char* key, std::uint16_t fallback);

}  // namespace common
}  // namespace mgr
}  // namespace bl
