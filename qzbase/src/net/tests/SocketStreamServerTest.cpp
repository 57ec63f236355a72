// The socket stream server's peer filter, with a stand-in adapter for peers the tests cannot
// bring onto a real socket, and the peer address the real adapter reports.

#include "net/BoostSocketServerAdapter.h"
#include "net/SocketServer.h"
#include "net/SocketStreamServer.h"
#include "net/StreamInterfaces.h"

#include "FakeConnection.h"
#include "qztest/LogCapture.h"
#include "TcpTestPeer.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

using qz::base::os::BoostSocketServerAdapter;
using qz::base::os::IServerStreamReceiver;
using qz::base::os::SocketServer;
using qz::base::os::SocketServerAdapter;
using qz::base::os::SocketStreamServer;
using namespace qztest;

// Records the connections the stream server asks it to close.
class FakeAdapter : public SocketServerAdapter {
public:
    void start(SocketServer*, bool) override {}
    void runServiceThread() override {}
    void closeAll() override {}
    std::size_t clientCount() const override { return 0; }
    void send(int, const void*, uint32_t) override {}
    // Only notes the id. It does not call back into the server, so a test has to report the
    // disconnect itself.
    void closeClient(int clientId) override { m_Closed.push_back(clientId); }
    uint16_t getPort() const override { return 0; }

    std::vector<int> m_Closed;
};

// Turns each callback into one line of text, so that a single vector comparison checks content and
// order together. The bytes 'h', 'i' on connection 3 become "data 3 hi".
class RecordingReceiver : public IServerStreamReceiver {
public:
    void data(int connection, const uint8_t* bytes, uint32_t length) override {
        // The bytes carry no terminating zero, so the length has to go into the string
        // constructor.
        m_Events.push_back("data " + std::to_string(connection) + " " +
                           std::string(reinterpret_cast<const char*>(bytes), length));
    }
    void connected(int connection, std::size_t) override {
        m_Events.push_back("connected " + std::to_string(connection));
    }
    void disconnected(int connection, std::size_t) override {
        m_Events.push_back("disconnected " + std::to_string(connection));
    }
    std::vector<std::string> m_Events;
};

TEST(SocketStreamServer, APeerFilterKeepsRefusedConnectionsAwayFromTheReceiver) {
    // One row per situation: loopbackOnly decides whether a filter is set, withConnection whether
    // the server gets a connection object at all, and served is the outcome expected.
    struct Case {
        const char* what;
        bool loopbackOnly;
        const char* address;
        bool loopback;
        bool withConnection;
        bool served;
    } cases[] = {
        {"no filter, any peer", false, "192.0.2.7", false, true, true},
        {"loopback peer", true, "127.0.0.1", true, true, true},
        {"IPv6 loopback peer", true, "::1", true, true, true},
        {"peer on another host", true, "192.0.2.7", false, true, false},
        {"connection not reported", true, "", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Adapter, receiver and server are new for each row, so no event or close of an earlier
        // row can satisfy a later one.
        auto adapter = std::make_shared<FakeAdapter>();
        auto receiver = std::make_shared<RecordingReceiver>();
        SocketStreamServer server(adapter, receiver);
        if (c.loopbackOnly) server.setPeerFilter(SocketStreamServer::loopbackOnly);

        // Stays null in the last row. With the filter set, a peer that cannot be judged has to be
        // refused, not let through.
        std::shared_ptr<SocketServerAdapter::Connection> connection;
        if (c.withConnection) connection = std::make_shared<FakeConnection>(3, c.address, c.loopback);
        server.onClientConnected(3, connection);
        const uint8_t bytes[] = {'h', 'i'};
        // Data and the disconnect are reported for refused connections too, because the receiver
        // must hear nothing of those either, not just miss the "connected" event.
        server.onReceive(3, bytes, sizeof bytes);
        server.onClientDisconnected(3);

        if (c.served) {
            EXPECT_EQ((std::vector<std::string>{"connected 3", "data 3 hi", "disconnected 3"}),
                      receiver->m_Events);
            EXPECT_TRUE(adapter->m_Closed.empty());
        } else {
            EXPECT_TRUE(receiver->m_Events.empty());
            // Exactly one close is expected: the data that arrives after the refusal must not lead
            // to a second request.
            EXPECT_EQ(std::vector<int>{3}, adapter->m_Closed);
        }

        // The id may come back for a later connection; it is judged afresh.
        server.onClientConnected(3, std::make_shared<FakeConnection>(3, "127.0.0.1", true));
        EXPECT_FALSE(receiver->m_Events.empty());
        // In a served row this is the fourth event, in a refused row the first, so only the last
        // one is compared. A refusal of id 3 that outlived its disconnect would show up here.
        EXPECT_EQ("connected 3", receiver->m_Events.back());
    }
}

// A refused peer may connect as often as it likes: the first refusals are written, then fewer
// and fewer, each after dropped ones carrying their count.
TEST(SocketStreamServer, RefusalLinesOfAPeerThatKeepsConnectingAreLimited) {
    constexpr int ATTEMPTS = 1000;
    auto adapter = std::make_shared<FakeAdapter>();
    auto receiver = std::make_shared<RecordingReceiver>();
    SocketStreamServer server(adapter, receiver);
    server.setPeerFilter(SocketStreamServer::loopbackOnly);
    // Has to exist before the first attempt, since the earliest refusals are the ones sure to be
    // written.
    LogCapture capture;
    // Every attempt has a new id but the same address, so a limit kept per connection id would not
    // hold the lines back.
    for (int k = 0; k < ATTEMPTS; ++k)
        server.onClientConnected(k, std::make_shared<FakeConnection>(k, "192.0.2.7", false));
    // The limit applies to the log alone: all 1000 connections must still be closed, whether or
    // not a line was written for them.
    EXPECT_EQ(static_cast<std::size_t>(ATTEMPTS), adapter->m_Closed.size());
    std::size_t written = 0;
    bool counted = false;
    for (const LogLine& line : capture.lines()) {
        if (line.m_Text.find("from '192.0.2.7' refused") == std::string::npos) continue;
        EXPECT_EQ(qz::base::log::LEVEL_WARN, line.m_Level);
        ++written;
        // It is enough that one of the written lines carries the limiter's text in its argument,
        // as the first ones have nothing dropped before them to count.
        counted = counted || line.m_Argument.find("LimitExponentially") != std::string::npos;
    }
    EXPECT_GE(written, 1u);
    // At most 99 lines for 1000 attempts. The lower bound above keeps a server that logs nothing
    // from passing.
    EXPECT_LT(written, static_cast<std::size_t>(ATTEMPTS) / 10);
    EXPECT_TRUE(counted);
}

// Keeps the connections the real adapter reports.
class ConnectionKeeper : public SocketServer {
public:
    using SocketServer::SocketServer;
    // Detaches here because the overrides and the members they use are still alive. By the time
    // the base destructor runs, m_Lock and m_Connections are already gone.
    ~ConnectionKeeper() override { detach(); }
    void onReceive(int, const uint8_t*, uint32_t) override {}
    void onClientConnected(int,
                           const std::shared_ptr<SocketServerAdapter::Connection>& connection) override {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Connections.push_back(connection);
    }
    void onClientDisconnected(int) override {}
    // Hands out a copy, so the caller looks at it without the lock while the shared pointers keep
    // the connections alive.
    std::vector<std::shared_ptr<SocketServerAdapter::Connection>> connections() {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Connections;
    }

private:
    std::mutex m_Lock;
    std::vector<std::shared_ptr<SocketServerAdapter::Connection>> m_Connections;
};

TEST(BoostSocketServerAdapter, ReportsThePeerAddressOfEachConnection) {
    struct Owner {};
    auto adapter = BoostSocketServerAdapter::create(typeid(Owner), 0, 10);
    ASSERT_TRUE(adapter);
    // Declared after the adapter and therefore destroyed first, so the adapter still exists when
    // the keeper detaches.
    ConnectionKeeper keeper(adapter);
    adapter->start(&keeper, true);
    Fd peer = connectTo(adapter->getPort());
    ASSERT_TRUE(peer.valid());
    // connect() can succeed as soon as the system has queued the connection, before the adapter
    // reports it, hence the wait. The ASSERT also keeps the element accesses below off an empty
    // list.
    ASSERT_TRUE(eventually([&] { return keeper.connections().size() == 1; }));
    EXPECT_EQ("127.0.0.1", keeper.connections()[0]->getRemoteAddress());
    EXPECT_TRUE(keeper.connections()[0]->isLoopbackPeer());
}

}  // namespace
