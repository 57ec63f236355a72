#include "common/LoopbackConnect.h"

#include "config/Configuration.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bl {
namespace mgr {
namespace common {

namespace {

// Waits until the connection started on `fd` is made or refused, the bound is over, or
// `cancelFd` becomes readable. True once connected; false with the reason in `error`.
bool finishConnect(int fd, int cancelFd, std::string& error) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(LOOPBACK_CONNECT_BOUND_MS);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            error = "not accepted within " + std::to_string(LOOPBACK_CONNECT_BOUND_MS) + " ms";
            return false;
        }
        // A negative descriptor is left out by poll.
        pollfd fds[2] = {{fd, POLLOUT, 0}, {cancelFd, POLLIN, 0}};
        const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            error = std::strerror(errno);
            return false;
        }
        if (ready == 0) continue;
        if (fds[1].revents != 0) {
            error = "cancelled";
            return false;
        }
        int result = 0;
        socklen_t length = sizeof(result);
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &result, &length) != 0) result = errno;
        if (result != 0) {
            error = std::strerror(result);
            return false;
        }
        return true;
    }
}

}  // namespace

int connectLoopback(std::uint16_t port, std::string& error, int cancelFd, bool* noSocket) {
    if (noSocket != nullptr) *noSocket = false;
    // Not blocking while it connects: a local server whose queue of connections is full drops
    // the handshake, and the system would retry it for about two minutes, holding the link's
    // thread and with it any stop that waits for that thread.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = std::strerror(errno);
        if (noSocket != nullptr) *noSocket = true;
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        const int failure = errno;
        if (failure != EINPROGRESS) error = std::strerror(failure);
        if (failure != EINPROGRESS || !finishConnect(fd, cancelFd, error)) {
            ::close(fd);
            return -1;
        }
    }
    // The links read and write blocking.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    sockaddr_in local{}, peer{};
    socklen_t localLength = sizeof(local), peerLength = sizeof(peer);
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) == 0 &&
        ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0 &&
        local.sin_port == peer.sin_port && local.sin_addr.s_addr == peer.sin_addr.s_addr) {
        error = "connected to itself";
        ::close(fd);
        return -1;
    }
    return fd;
}

std::uint16_t configuredPort(const char* key, std::uint16_t fallback) {
    const std::uint32_t value =
        ::qz::base::config::Configuration::getSection("IVI").getValue(key).asUInt(0, fallback);
    return value == 0 || value > 0xFFFF ? fallback : static_cast<std::uint16_t>(value);
}

}  // namespace common
}  // namespace mgr
}  // namespace bl
