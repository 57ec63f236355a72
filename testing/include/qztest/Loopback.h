#pragma once

// Loopback TCP servers for the tests of the local links: a listening socket on a free port, and
// a server that takes no more connections (it never accepts and its queue is full, so the
// system drops every further handshake: a blocking connect would retry it for two minutes).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace qztest {

// A socket listening on 127.0.0.1 at a port the system chose (in `port`), -1 on failure.
inline int listenLoopback(int backlog, std::uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::listen(fd, backlog) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// A loopback port free at the time of the call (0 when none could be had): the system's choice
// for a socket bound and closed again.
inline std::uint16_t freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    std::uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

class FullListener {
public:
    FullListener() {
        // A queue of one or two: the fillers beyond it stay in their handshake.
        m_listen = listenLoopback(1, m_port);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(m_port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int i = 0; i < 4; ++i) {
            const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof(address));
            m_fillers.push_back(filler);
        }
    }
    ~FullListener() {
        for (int filler : m_fillers) ::close(filler);
        ::close(m_listen);
    }
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;

    std::uint16_t port() const { return m_port; }

    // The connections to this server still in their handshake (this process's and others'),
    // from /proc/net/tcp: one more than before shows a client trying.
    std::size_t handshakesWaiting() const {
        std::ifstream table("/proc/net/tcp");
        std::string line;
        std::getline(table, line);
        std::size_t count = 0;
        while (std::getline(table, line)) {
            unsigned remotePort = 0;
            unsigned state = 0;
            if (std::sscanf(line.c_str(), " %*d: %*8x:%*4x %*8x:%4x %2x", &remotePort, &state) ==
                    2 &&
                remotePort == m_port && state == 2) {
                ++count;
            }
        }
        return count;
    }

private:
    int m_listen = -1;
    std::uint16_t m_port = 0;
    std::vector<int> m_fillers;
};

}  // namespace qztest
