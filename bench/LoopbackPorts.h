#pragma once

// Loopback ports for a benchmark's BL or host: free ones, never the shipped fixed ones, so that
// two runs and a host can share a machine.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qzbench {

inline uint16_t freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// The loopback services' ports: the speed socket on one of the system's choice, the middleware
// and the audio player on free ones (a host's stand-ins listen there; an in-process BL finds no
// peer there, as it finds none on the shipped ports of a machine without them).
inline std::vector<std::string> servicePortArguments() {
    return {"--IVI.speed_socket_port=0", "--IVI.middleware_port=" + std::to_string(freePort()),
            "--IVI.audio_player_port=" + std::to_string(freePort())};
}

}  // namespace qzbench
