#include "common/LoopbackConnect.h"

#include "config/Configuration.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bl {
namespace mgr {
namespace common {

int connectLoopback(std::uint16_t port, std::string& error) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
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
