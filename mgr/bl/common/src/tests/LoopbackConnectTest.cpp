#include "common/LoopbackConnect.h"

#include "qztest/Loopback.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace bl {
namespace mgr {
namespace common {
namespace {

// A loopback server that accepts; closed with the object.
class Listener {
public:
    Listener() : m_fd(qztest::listenLoopback(4, m_port)) {}
    ~Listener() { ::close(m_fd); }
    std::uint16_t port() const { return m_port; }
    int fd() const { return m_fd; }

private:
    std::uint16_t m_port = 0;
    int m_fd = -1;
};

TEST(LoopbackConnect, ConnectsABlockingSocketToALocalServer) {
    Listener server;
    std::string error;
    const int fd = connectLoopback(server.port(), error);
    ASSERT_GE(fd, 0) << error;
    EXPECT_EQ(0, ::fcntl(fd, F_GETFL) & O_NONBLOCK);
    pollfd waiting{server.fd(), POLLIN, 0};
    ASSERT_EQ(1, ::poll(&waiting, 1, 20000));
    const int accepted = ::accept(server.fd(), nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    ASSERT_EQ(2, ::send(fd, "hi", 2, MSG_NOSIGNAL));
    char got[2] = {};
    EXPECT_EQ(2, ::recv(accepted, got, 2, MSG_WAITALL));
    ::close(accepted);
    ::close(fd);
}

TEST(LoopbackConnect, GivesUpOnAServerThatTakesNoMoreConnections) {
    qztest::FullListener full;
    std::string error;
    // Without its bound the attempt waits out the system's retries (about two minutes) and
    // says "Connection timed out".
    EXPECT_EQ(-1, connectLoopback(full.port(), error));
    EXPECT_EQ("not accepted within " + std::to_string(LOOPBACK_CONNECT_BOUND_MS) + " ms", error);

    // A readable cancel descriptor ends the attempt without waiting for the bound.
    const int cancel = ::eventfd(1, EFD_CLOEXEC);
    ASSERT_GE(cancel, 0);
    error.clear();
    EXPECT_EQ(-1, connectLoopback(full.port(), error, cancel));
    EXPECT_EQ("cancelled", error);
    ::close(cancel);
}

}  // namespace
}  // namespace common
}  // namespace mgr
}  // namespace bl
