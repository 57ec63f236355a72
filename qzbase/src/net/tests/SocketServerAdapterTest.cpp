/*
 * Drives BoostSocketServerAdapter over real TCP connections and checks both what its SocketServer
 * is told and what bytes the peers get. A test sets its configuration keys first, since creating
 * the adapter reads them, then creates the adapter, attaches a recording server with start and
 * connects peers to the port the adapter reports. Callbacks arrive on the adapter's service thread
 * and store events under a mutex, while the test thread polls copies of them through eventually.
 * Clients are addressed by the number the adapter gave them, so a test that sends or closes
 * depends on the order in which its peers connected.
 */
#include "net/BoostSocketServerAdapter.h"
#include "net/SocketServer.h"

#include "qztest/CaseName.h"
#include "qztest/LogCapture.h"
#include "TcpTestPeer.h"
#include "config/Configuration.h"
#include "os/IThread.h"
#include "os/ThreadId.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

using qz::base::config::Configuration;
using qz::base::os::BoostSocketServerAdapter;
using qz::base::os::IThread;
using qz::base::os::ThreadHandle;
using qz::base::os::SocketServer;
using qz::base::os::SocketServerAdapter;
using namespace qztest;
using namespace qz::base::log;

// Only its typeid is used, as the owner type that create asks for.
struct Owner {};

// Records what the adapter reports, per client id.
class RecordingServer : public SocketServer {
public:
    using SocketServer::SocketServer;
    // A destructor body runs before the members are destroyed, so detaching here happens while the
    // mutex and the records still exist. Left to the base class it would come after they are gone,
    // and a late callback would write into dead members.
    ~RecordingServer() override { detach(); }

    void onReceive(int clientId, const uint8_t* data, uint32_t length) override {
        std::lock_guard<std::mutex> lock(m_Events);
        // TCP keeps no message borders, so one send may arrive in several calls. Appending per
        // client lets a test compare the whole text whatever the pieces were.
        m_Received[clientId].append(reinterpret_cast<const char*>(data), length);
    }
    void onClientConnected(int clientId,
                           const std::shared_ptr<SocketServerAdapter::Connection>& connection) override {
        std::lock_guard<std::mutex> lock(m_Events);
        m_Connected.push_back(clientId);
        // Once set, the flag stays set, so a single check at any later time covers every connect
        // so far. A null connection counts as a mismatch too.
        if (!connection || connection->getClientId() != clientId) m_Mismatch = true;
    }
    void onClientDisconnected(int clientId) override {
        std::lock_guard<std::mutex> lock(m_Events);
        m_Disconnected.push_back(clientId);
    }

    std::vector<int> connected() const {
        std::lock_guard<std::mutex> lock(m_Events);
        return m_Connected;
    }
    std::vector<int> disconnected() const {
        std::lock_guard<std::mutex> lock(m_Events);
        return m_Disconnected;
    }
    std::string received(int clientId) const {
        std::lock_guard<std::mutex> lock(m_Events);
        // A client that has sent nothing yields an empty string. Using find keeps the lookup from
        // adding an entry, which operator[] would do and a const method cannot.
        const auto it = m_Received.find(clientId);
        return it == m_Received.end() ? std::string() : it->second;
    }
    bool mismatch() const {
        std::lock_guard<std::mutex> lock(m_Events);
        return m_Mismatch;
    }

private:
    // Guards all the records below. It is mutable so that the const getters can lock it; they
    // return copies, so a test never holds a reference into a container that the service thread is
    // changing.
    mutable std::mutex m_Events;
    std::vector<int> m_Connected;
    std::vector<int> m_Disconnected;
    std::map<int, std::string> m_Received;
    bool m_Mismatch = false;
};

// Each test sets the keys it needs and leaves an empty configuration behind.
class ServerAdapterTest : public ::testing::Test {
protected:
    // Runs even when a failed ASSERT ended the test early, so a key set by one test cannot change
    // the mode or address of the next.
    void TearDown() override { Configuration::clear(); }

    // Must be called before serve() to have an effect on that adapter. For example, the key
    // socket_transfer_mode with the value sync becomes a [main] section holding
    // "socket_transfer_mode = sync".
    static void configure(const std::string& key, const std::string& value) {
        Configuration::loadString("[main]\n" + key + " = " + value + "\n");
    }

    // Port 0 lets the system pick a free port, which tests then read with getPort(). A failed
    // creation is recorded here but still returns null, because ASSERT cannot be used in a
    // function that returns a value.
    static std::shared_ptr<BoostSocketServerAdapter> serve(uint32_t limit = 100) {
        auto adapter = BoostSocketServerAdapter::create(typeid(Owner), 0, limit);
        EXPECT_TRUE(adapter != nullptr);
        return adapter;
    }
};

TEST_F(ServerAdapterTest, NumbersClientsAndReportsTheirDataAndDisconnects) {
    auto adapter = serve();
    RecordingServer server(adapter);
    adapter->start(&server, true);

    Fd first = connectTo(adapter->getPort());
    // Waiting for each connect before making the next one fixes the numbering: first is client 0
    // and second is client 1.
    ASSERT_TRUE(eventually([&] { return server.connected().size() == 1; }));
    Fd second = connectTo(adapter->getPort());
    ASSERT_TRUE(eventually([&] { return server.connected().size() == 2; }));
    EXPECT_EQ((std::vector<int>{0, 1}), server.connected());
    EXPECT_FALSE(server.mismatch());
    EXPECT_EQ(2u, adapter->clientCount());

    ASSERT_TRUE(sendAll(first.get(), "hello"));
    EXPECT_TRUE(eventually([&] { return server.received(0) == "hello"; }));
    adapter->send(1, "to second", 9);
    EXPECT_EQ("to second", readBytes(second.get(), 9));

    first.reset();
    ASSERT_TRUE(eventually([&] { return server.disconnected().size() == 1; }));
    EXPECT_EQ(std::vector<int>{0}, server.disconnected());
    // Read without polling, so the adapter must have removed the client by the time it reports the
    // disconnect.
    EXPECT_EQ(1u, adapter->clientCount());

    // The first client left by an orderly close; this one ends with a reset, which must be
    // reported in the same way.
    resetConnection(second);
    ASSERT_TRUE(eventually([&] { return server.disconnected().size() == 2; }));
    EXPECT_EQ(0u, adapter->clientCount());
    // Sends to gone or unknown clients do nothing.
    adapter->send(1, "x", 1);
    adapter->send(77, "x", 1);
}

TEST_F(ServerAdapterTest, TransferModeComesFromTheConfiguration) {
    // A null value leaves the key unset, and a null debugLine or assertion means that it is not
    // checked. The rows show that case is ignored and that both an unknown value and async_thread
    // fall back to the queue mode, the former with a debug line, the latter with an assertion.
    struct Case {
        const char* value;
        BoostSocketServerAdapter::TransferMode mode;
        const char* debugLine;
        const char* assertion;
    } cases[] = {
        {nullptr, BoostSocketServerAdapter::STM_ASYNC_QUEUE, nullptr, nullptr},
        {"sync", BoostSocketServerAdapter::STM_SYNC, nullptr, nullptr},
        {"ASYNC", BoostSocketServerAdapter::STM_ASYNC, nullptr, nullptr},
        {"Async_Queue", BoostSocketServerAdapter::STM_ASYNC_QUEUE, nullptr, nullptr},
        {"fast", BoostSocketServerAdapter::STM_ASYNC_QUEUE,
         "Unknown value for socket_transfer_mode: fast", nullptr},
        {"async_thread", BoostSocketServerAdapter::STM_ASYNC_QUEUE, nullptr, "not implemented"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        // Drops the key of the previous row, so each row starts from an unset one.
        Configuration::clear();
        if (c.value) configure("socket_transfer_mode", c.value);
        // Must exist before serve(), because the lines looked for are logged while the adapter is
        // created.
        LogCapture capture;
        auto adapter = serve();
        ASSERT_TRUE(adapter);
        EXPECT_EQ(c.mode, adapter->getTransferMode());
        if (c.debugLine) {
            EXPECT_EQ(1u, capture.count(LEVEL_DEBUG, c.debugLine));
        }
        if (c.assertion) {
            EXPECT_TRUE(capture.contains(LEVEL_FATAL, c.assertion));
        }
    }
}

class ServerTransferModes : public ServerAdapterTest,
                            public ::testing::WithParamInterface<const char*> {};

// Many sends of different sizes reach a reading peer whole and in order in every mode.
TEST_P(ServerTransferModes, DeliverEverySendWholeAndInOrder) {
    configure("socket_transfer_mode", GetParam());
    // The limit is well above the 300 sends, so the queue mode has no reason to drop any of them
    // even if none has been written yet.
    auto adapter = serve(1000);
    RecordingServer server(adapter);
    adapter->start(&server, true);
    Fd peer = connectTo(adapter->getPort());
    // A send to an unknown client does nothing, so the first chunks would be lost without this
    // wait.
    ASSERT_TRUE(eventually([&] { return adapter->clientCount() == 1; }));

    std::string expected;
    for (uint32_t k = 0; k < 300; ++k) {
        // Sizes run from 8 to at most 3007 bytes and jump about: k = 1 gives 105, k = 30 gives
        // 2918 and k = 31 wraps round to 15.
        const std::string bytes = chunk(k, 8 + (k * 97) % 3000);
        expected += bytes;
        adapter->send(0, bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    EXPECT_EQ(expected, readBytes(peer.get(), expected.size()));
}

INSTANTIATE_TEST_SUITE_P(Modes, ServerTransferModes,
                         ::testing::Values("sync", "async", "async_queue"), qztest::textName);

// A peer that does not read fills its queue; data for it are then dropped while the others
// are served, and what was queued arrives whole and in order.
TEST_F(ServerAdapterTest, QueueModeDropsOnlyForAPeerThatDoesNotRead) {
    constexpr std::size_t CHUNK = 64 * 1024;
    // 600 chunks of 64 KiB are 37.5 MiB, while the 100 chunks the queue may hold are 6.25 MiB.
    constexpr uint32_t SENT = 600;
    auto adapter = serve(100);
    RecordingServer server(adapter);
    adapter->start(&server, true);
    Fd stuck = connectTo(adapter->getPort(), 4096);
    // The stuck peer has to be counted before the reader connects, so that it is client 0 and the
    // reader client 1.
    ASSERT_TRUE(eventually([&] { return adapter->clientCount() == 1; }));
    Fd reader = connectTo(adapter->getPort());
    ASSERT_TRUE(eventually([&] { return adapter->clientCount() == 2; }));

    for (uint32_t k = 0; k < SENT; ++k) {
        const std::string bytes = chunk(k, CHUNK);
        adapter->send(0, bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    adapter->send(1, "still served", 12);
    EXPECT_EQ("still served", readBytes(reader.get(), 12));

    const std::string got = readUntilQuiet(stuck.get(), std::chrono::milliseconds(500));
    // A remainder would mean that a chunk was cut short; a chunk is either dropped whole or
    // delivered whole.
    ASSERT_EQ(0u, got.size() % CHUNK);
    const std::size_t chunks = got.size() / CHUNK;
    // Fewer than were sent proves that some were dropped. More than 100 must arrive, since the
    // full queue comes on top of what had already been written to the socket.
    EXPECT_LT(chunks, SENT);
    EXPECT_GT(chunks, 100u);
    uint32_t previous = 0;
    for (std::size_t k = 0; k < chunks; ++k) {
        const uint32_t number = chunkNumber(got, k * CHUNK);
        ASSERT_EQ(chunk(number, CHUNK), got.substr(k * CHUNK, CHUNK));
        if (k > 0) {
            // Gaps are allowed, repeats and swaps are not: 0, 1, 2, 250 passes, while 0, 2, 1
            // fails. The first chunk has no predecessor to compare with.
            ASSERT_GT(number, previous);
        }
        previous = number;
    }
}

// A blocking write gives up on a peer that stops reading and drops that peer.
TEST_F(ServerAdapterTest, SyncModeDropsAPeerThatStopsReading) {
    configure("socket_transfer_mode", "sync");
    auto adapter = serve();
    RecordingServer server(adapter);
    adapter->start(&server, true);
    Fd stuck = connectTo(adapter->getPort(), 4096);
    ASSERT_TRUE(eventually([&] { return adapter->clientCount() == 1; }));

    const std::string bytes = chunk(1, 256 * 1024);
    // Up to 100 MiB are offered, but the loop ends as soon as the adapter has dropped the client.
    for (int k = 0; k < 400 && adapter->clientCount() == 1; ++k) {
        adapter->send(0, bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    EXPECT_TRUE(eventually([&] { return server.disconnected() == std::vector<int>{0}; }));
    EXPECT_EQ(0u, adapter->clientCount());
}

TEST_F(ServerAdapterTest, ListensOnLoopbackUnlessConfiguredOtherwise) {
    auto loopbackOnly = serve();
    ASSERT_TRUE(loopbackOnly);
    const uint16_t port = loopbackOnly->getPort();
    // Another loopback address with the same port is free only when the first adapter did
    // not take every address.
    EXPECT_TRUE(BoostSocketServerAdapter::create(typeid(Owner), port, 10, "127.0.0.2"));

    configure("socket_bind_address", "0.0.0.0");
    auto everywhere = serve();
    ASSERT_TRUE(everywhere);
    LogCapture capture;
    EXPECT_FALSE(BoostSocketServerAdapter::create(typeid(Owner), everywhere->getPort(), 10,
                                                  "127.0.0.2"));
}

TEST_F(ServerAdapterTest, TakenPortOrBadAddressGivesNoAdapterAndAnErrorLine) {
    auto first = serve();
    ASSERT_TRUE(first);
    const uint16_t port = first->getPort();
    struct Case {
        const char* what;
        const char* address;
    } cases[] = {{"port taken", "127.0.0.1"}, {"not an address", "no-such-address"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture capture;
        EXPECT_FALSE(BoostSocketServerAdapter::create(typeid(Owner), port, 10, c.address));
        // The match stops at "err=", leaving the reason open, as the two rows fail for different
        // causes.
        EXPECT_TRUE(capture.contains(
            LEVEL_ERROR, "Error opening tcp socket! port=" + std::to_string(port) + ", err="));
    }
}

TEST_F(ServerAdapterTest, ClosingOneClientOrAllOfThem) {
    auto adapter = serve();
    RecordingServer server(adapter);
    adapter->start(&server, true);
    Fd first = connectTo(adapter->getPort());
    Fd second = connectTo(adapter->getPort());
    Fd third = connectTo(adapter->getPort());
    ASSERT_TRUE(eventually([&] { return adapter->clientCount() == 3; }));

    adapter->closeClient(1);
    EXPECT_TRUE(waitForClose(second.get()));
    EXPECT_TRUE(eventually([&] { return server.disconnected() == std::vector<int>{1}; }));

    adapter->closeAll();
    // Checked at once, so closeAll must have emptied the client list before it returns.
    EXPECT_EQ(0u, adapter->clientCount());
    EXPECT_TRUE(waitForClose(first.get()));
    EXPECT_TRUE(waitForClose(third.get()));
    // closeAll ends connections without reporting them one by one.
    EXPECT_EQ(std::vector<int>{1}, server.disconnected());
}

TEST_F(ServerAdapterTest, ServesOnlyOnceTheServiceThreadRuns) {
    LogCapture capture;
    auto adapter = serve();
    RecordingServer server(adapter);
    // With false the adapter only listens. The system still completes the peer's connect from its
    // backlog, so the peer is valid although no client is counted.
    adapter->start(&server, false);
    Fd peer = connectTo(adapter->getPort());
    ASSERT_TRUE(peer.valid());
    // Accepted by the system, but not served yet.
    EXPECT_EQ(0u, adapter->clientCount());
    adapter->runServiceThread();
    EXPECT_TRUE(eventually([&] { return adapter->clientCount() == 1; }));

    RecordingServer other(adapter);
    // A second start while a server is attached is reported as an assertion in the log, and the
    // test carries on after it.
    adapter->start(&other, true);
    EXPECT_TRUE(capture.contains(LEVEL_FATAL, "m_Server == 0"));
}

// Holds the last reference to its adapter and lets go of it inside the data callback.
class DroppingServer : public RecordingServer {
public:
    using RecordingServer::RecordingServer;

    void onReceive(int clientId, const uint8_t* data, uint32_t length) override {
        RecordingServer::onReceive(clientId, data, length);
        // Data may come in more than one call; only the first one still has a reference to drop.
        if (!m_Adapter) return;
        m_Adapter.reset();
        // Set after the release, so a test that sees a handle other than 0 knows that the
        // reference is already gone. This object itself lives on, as the test owns it.
        m_Worker = qz::base::os::currentThreadHandle();
    }
    ThreadHandle worker() const { return m_Worker; }

private:
    std::atomic<ThreadHandle> m_Worker{0};
};

// The service thread cannot join itself: another thread must. A thread never joined stays
// in the thread-name registry for good.
TEST_F(ServerAdapterTest, LastOwnerLettingGoInACallbackEndsAndJoinsTheServiceThread) {
    auto adapter = serve();
    // Read now, because the test gives up its own pointer before it connects.
    const uint16_t port = adapter->getPort();
    DroppingServer server(adapter);
    adapter->start(&server, true);
    // Leaves the server's reference as the last one, so the reset in onReceive destroys the
    // adapter on its own service thread.
    adapter.reset();
    Fd peer = connectTo(port);
    ASSERT_TRUE(peer.valid());
    ASSERT_TRUE(sendAll(peer.get(), "bye"));
    ASSERT_TRUE(eventually([&] { return server.worker() != 0; }));
    EXPECT_TRUE(waitForClose(peer.get()));

    const std::string name = "BoostSocketServerAdapter|" + std::to_string(port);
    EXPECT_TRUE(eventually([&] {
        std::string registered;
        // The system may give the handle of an ended thread to a new one, so a handle registered
        // under another name also counts as gone.
        return !IThread::getThreadName(server.worker(), registered) || registered != name;
    }));
    // The listening socket must have closed together with the adapter.
    EXPECT_FALSE(connectTo(port).valid());
}

}  // namespace
