// The speed socket, served on its thread as the position controller does, over real loopback
// connections: the texts back to back, every
// client in turn, dead and silent clients dropped, sending ones served on, closed ones freeing
// their places, the client cap and the places of clients that take nothing, and a setter that
// never waits.

#include "pos/socketex.h"

#include "pos/BLPositionController.h"
#include "pos/fthread.h"

#include "LoopbackClient.h"
#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using bl::mgr::pos::FThread;
using bl::mgr::pos::SocketEx;
using Clock = std::chrono::steady_clock;

std::string message(std::int32_t velocity) { return bl::mgr::pos::BLPositionController::speedMessage(velocity); }

// The socket served on a thread of its own, as the position controller runs it.
struct Server {
    explicit Server(std::chrono::milliseconds takeWithin = std::chrono::seconds(SocketEx::TAKE_WITHIN_S))
        : socket(takeWithin) {}
    bool start(std::uint16_t port) {
        if (!socket.create(port)) return false;
        thread.start([this] { while (socket.serve()) {} }, [this] { socket.interrupt(); }, "SpeedSocket");
        return true;
    }
    void stop() {
        thread.stop();
        socket.close();
    }
    void setVelocity(std::int32_t velocity) { socket.send(message(velocity)); }
    std::uint16_t port() const { return socket.port(); }
    std::size_t clientCount() const { return socket.clientCount(); }

    SocketEx socket;
    // Declared after the socket, so that it ends first.
    FThread thread;
};

// A small receive window, so that a client that does not read fills the server's buffers sooner.
int connectTo(std::uint16_t port) { return connectLoopback(port, 4096); }

// Whether the server closed the connection (an end of file, or a reset after unread data),
// within 5 s.
bool closedByServer(int s) {
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < end) {
        pollfd p{s, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char buffer[256];
        const ssize_t n = ::read(s, buffer, sizeof buffer);
        if (n <= 0) return true;
    }
    return false;
}

// Whether the server closed the connection within 5 s, seen without reading from it.
bool hungUpByServer(int s) {
    pollfd p{s, POLLRDHUP, 0};
    return ::poll(&p, 1, 5000) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

bool waitForClients(const Server& server, std::size_t count) {
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < end) {
        if (server.clientCount() == count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(SocketEx, EveryClientGetsEveryTextBackToBack) {
    Server server;
    ASSERT_TRUE(server.start(0));
    ASSERT_NE(0, server.port());
    const int a = connectTo(server.port());
    const int b = connectTo(server.port());
    ASSERT_TRUE(waitForClients(server, 2));
    server.setVelocity(12);
    server.setVelocity(13);
    const std::string both = message(12) + message(13);
    EXPECT_EQ(both, readLoopback(a, both.size()));
    EXPECT_EQ(both, readLoopback(b, both.size()));

    // A client that connects later gets only the later texts.
    const int c = connectTo(server.port());
    ASSERT_TRUE(waitForClients(server, 3));
    server.setVelocity(-1);
    EXPECT_EQ(message(-1), readLoopback(c, message(-1).size()));
    for (int s : {a, b, c}) ::close(s);
}

// Served round by round: a client that connects after a text was set, before the round that
// sends it, gets only the later text.
TEST(SocketEx, AClientConnectingBetweenTwoTextsGetsOnlyTheLater) {
    SocketEx socket;
    ASSERT_TRUE(socket.create(0));
    const int early = connectTo(socket.port());
    for (int i = 0; i < 50 && socket.clientCount() == 0; ++i) ASSERT_TRUE(socket.serve());
    ASSERT_EQ(1u, socket.clientCount());
    socket.send(message(12));
    const int late = connectTo(socket.port());
    ASSERT_TRUE(socket.serve());
    socket.send(message(13));
    for (int i = 0; i < 50 && socket.clientCount() < 2; ++i) ASSERT_TRUE(socket.serve());
    ASSERT_TRUE(socket.serve());
    const std::string both = message(12) + message(13);
    EXPECT_EQ(both, readLoopback(early, both.size()));
    EXPECT_EQ(message(13), readLoopback(late, message(13).size()));
    socket.close();
    for (int s : {early, late}) ::close(s);
}

// A closed client is dropped at the first failing write (without SIGPIPE ending the test) and
// the others still get that text.
TEST(SocketEx, ClosedClientsAreDroppedAndTheOthersServed) {
    Server server;
    ASSERT_TRUE(server.start(0));
    const int gone = connectTo(server.port());
    const int stays = connectTo(server.port());
    ASSERT_TRUE(waitForClients(server, 2));
    ::close(gone);
    std::string expected;
    for (int v = 1; v <= 20; ++v) {
        server.setVelocity(v);
        expected += message(v);
    }
    EXPECT_EQ(expected, readLoopback(stays, expected.size()));
    EXPECT_TRUE(waitForClients(server, 1));
    ::close(stays);
}

// Beyond the cap a connection is closed at once, said once while the places are taken; a
// client that does not read never holds up the setter and is dropped once its writes time out.
TEST(SocketEx, ClientsAreCappedAndSilentOnesNeverBlockTheSetter) {
    qztest::LogCapture log;
    Server server;
    ASSERT_TRUE(server.start(0));
    std::vector<int> clients;
    for (std::size_t i = 0; i < SocketEx::MAX_CLIENTS + 2; ++i)
        clients.push_back(connectTo(server.port()));
    ASSERT_TRUE(waitForClients(server, SocketEx::MAX_CLIENTS));
    // The two beyond the cap are told by an end of file.
    for (std::size_t i = SocketEx::MAX_CLIENTS; i < clients.size(); ++i)
        EXPECT_TRUE(closedByServer(clients[i]));
    EXPECT_EQ(SocketEx::MAX_CLIENTS, server.clientCount());
    const std::string refusal = "speed socket: refusing a reader, 8 readers connected (limit 8)";
    EXPECT_EQ(1u, log.count(qz::base::log::LEVEL_WARN, refusal));

    // Nobody reads: the writes fill the buffers until they time out and the clients go. The
    // kernel's send buffers take megabytes of small texts: seconds alone, much more when loaded.
    Clock::duration slowest{};
    const auto end = Clock::now() + std::chrono::seconds(120);
    for (int i = 0; server.clientCount() > 0 && Clock::now() < end; ++i) {
        const auto before = Clock::now();
        server.setVelocity(i);
        slowest = std::max(slowest, Clock::now() - before);
        if (i % 1000 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(0u, server.clientCount());
    // A setter that waited for a client would take a whole send time-out at least.
    EXPECT_LT(slowest, std::chrono::milliseconds(SocketEx::SEND_TIMEOUT_MS));
    for (int s : clients) ::close(s);
}

// Connections closed without a write in between free their places: a full set opened and
// closed at once does not keep the next reader out. A client that sends (a request line first,
// or until the kernel takes no more) is kept and served, what it sent left unread; closed after
// sending it is dropped.
TEST(SocketEx, ClosedConnectionsFreeTheirPlacesAndSendersAreServed) {
    Server server;
    ASSERT_TRUE(server.start(0));
    std::vector<int> gone;
    for (std::size_t i = 0; i < SocketEx::MAX_CLIENTS; ++i)
        gone.push_back(connectTo(server.port()));
    ASSERT_TRUE(waitForClients(server, SocketEx::MAX_CLIENTS));
    for (int s : gone) ::close(s);
    EXPECT_TRUE(waitForClients(server, 0));

    const int asking = connectTo(server.port());
    const int chatty = connectTo(server.port());
    const int reader = connectTo(server.port());
    ASSERT_TRUE(waitForClients(server, 3));
    const std::string request = "?WATCH={\"enable\":true}\n";
    ASSERT_EQ(static_cast<ssize_t>(request.size()), ::send(asking, request.data(), request.size(), 0));
    // Nothing is read: the kernel's buffers fill and then take no more.
    const std::string noise(64 * 1024, 'x');
    std::size_t sent = 0;
    for (;;) {
        const ssize_t n = ::send(chatty, noise.data(), noise.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    EXPECT_GT(sent, 0u);
    for (std::int32_t velocity : {7, 8}) {
        server.setVelocity(velocity);
        const std::string text = message(velocity);
        for (int s : {asking, chatty, reader}) EXPECT_EQ(text, readLoopback(s, text.size())) << velocity;
    }
    EXPECT_EQ(3u, server.clientCount());
    // Gone: the one that asked is seen to hang up at once, the one whose data still waits to
    // be sent (its close cannot reach the server) when the next texts fail to reach it.
    ::close(asking);
    ::close(chatty);
    const auto end = Clock::now() + std::chrono::seconds(5);
    for (std::int32_t v = 0; server.clientCount() > 1 && Clock::now() < end; ++v) {
        server.setVelocity(v);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(1u, server.clientCount());
    ::close(reader);
}

// With every place taken, a new reader takes the place of the client connected longest of
// those that have taken nothing sent to them long enough ago; a reader that greeted and reads
// keeps its place, and so does everyone while nothing is sent.
TEST(SocketEx, ANewReaderTakesThePlaceOfOneThatTakesNothing) {
    qztest::LogCapture log;
    const auto takeWithin = std::chrono::milliseconds(300);
    Server server(takeWithin);
    ASSERT_TRUE(server.start(0));
    std::vector<int> silent;
    for (std::size_t i = 0; i + 1 < SocketEx::MAX_CLIENTS; ++i) {
        silent.push_back(connectTo(server.port()));
        ASSERT_TRUE(waitForClients(server, silent.size()));
    }
    const int greeting = connectTo(server.port());
    ASSERT_TRUE(waitForClients(server, SocketEx::MAX_CLIENTS));
    const std::string hello = "?WATCH={\"enable\":true}\n";
    ASSERT_EQ(static_cast<ssize_t>(hello.size()), ::send(greeting, hello.data(), hello.size(), 0));

    // Nothing sent yet: nobody has left anything untaken, the newcomer is refused.
    std::this_thread::sleep_for(takeWithin * 2);
    const int early = connectTo(server.port());
    EXPECT_TRUE(closedByServer(early));
    ::close(early);

    std::string expected;
    for (std::int32_t v = 1; v <= 5; ++v) {
        server.setVelocity(v);
        expected += message(v);
    }
    EXPECT_EQ(expected, readLoopback(greeting, expected.size()));
    std::this_thread::sleep_for(takeWithin * 2);

    const int newcomer = connectTo(server.port());
    // Watched, not read: a read would take what it was sent.
    EXPECT_TRUE(hungUpByServer(silent.front())) << "the silent client connected first";
    ASSERT_TRUE(waitForClients(server, SocketEx::MAX_CLIENTS));
    server.setVelocity(42);
    const std::string text = message(42);
    EXPECT_EQ(text, readLoopback(newcomer, text.size()));
    EXPECT_EQ(text, readLoopback(greeting, text.size()));
    EXPECT_EQ(1u, log.count(qz::base::log::LEVEL_WARN,
                            "speed socket: a reader that took nothing sent to it for 300 ms gave its "
                            "place to a new one"));
    for (int s : silent) ::close(s);
    for (int s : {greeting, newcomer}) ::close(s);
}

TEST(SocketEx, StopClosesEveryClient) {
    Server server;
    ASSERT_TRUE(server.start(0));
    const int s = connectTo(server.port());
    ASSERT_TRUE(waitForClients(server, 1));
    server.stop();
    char byte;
    EXPECT_EQ(0, ::read(s, &byte, 1));
    ::close(s);
    // A second server may bind the port of a stopped one.
    Server again;
    EXPECT_TRUE(again.start(0));
}

}  // namespace
