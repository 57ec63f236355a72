#include "net/BoostSocketClientAdapter.h"
#include "net/SocketClient.h"
#include "os/IThread.h"
#include "os/ThreadId.h"

#include "qztest/LogCapture.h"
#include "TcpTestPeer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>

namespace {

using qz::base::os::BoostSocketClientAdapter;
using qz::base::os::IThread;
using qz::base::os::SocketClient;
using qz::base::os::ThreadHandle;
using namespace qztest;
using namespace qz::base::log;

struct ClientOwner {};

// Records what the adapter reports.
class RecordingClient : public SocketClient {
public:
    using SocketClient::SocketClient;
    ~RecordingClient() override { detach(); }

    void onReceive(const uint8_t* data, uint32_t length) override {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Received.append(reinterpret_cast<const char*>(data), length);
    }
    void onConnected() override {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_Connects;
    }
    void onDisconnected() override {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_Disconnects;
    }

    int connects() const {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Connects;
    }
    int disconnects() const {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Disconnects;
    }
    std::string received() const {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Received;
    }

private:
    mutable std::mutex m_Mutex;
    int m_Connects = 0;
    int m_Disconnects = 0;
    std::string m_Received;
};

std::shared_ptr<BoostSocketClientAdapter> adapterTo(uint16_t port, uint32_t limit = 5000) {
    auto adapter = BoostSocketClientAdapter::create(typeid(ClientOwner), "127.0.0.1", port, limit);
    EXPECT_TRUE(adapter != nullptr);
    return adapter;
}

TEST(BoostSocketClientAdapter, ExchangesBytesWithItsPeer) {
    TestListener peer;
    auto adapter = adapterTo(peer.port());
    RecordingClient client(adapter);
    adapter->start();
    Fd connection = peer.accept();
    ASSERT_TRUE(connection.valid());
    ASSERT_TRUE(eventually([&] { return client.connects() == 1; }));
    EXPECT_TRUE(adapter->isActive());

    ASSERT_TRUE(sendAll(connection.get(), "from peer"));
    EXPECT_TRUE(eventually([&] { return client.received() == "from peer"; }));

    EXPECT_TRUE(adapter->send("first,", 6));
    EXPECT_TRUE(adapter->send("second", 6));
    EXPECT_EQ("first,second", readBytes(connection.get(), 12));
}

TEST(BoostSocketClientAdapter, RefusesDataWhileNothingListensAndKeepsTrying) {
    LogCapture capture;
    const uint16_t port = unusedPort();
    auto adapter = adapterTo(port);
    RecordingClient client(adapter);
    adapter->start();
    const std::string failed = "failed to connect to 127.0.0.1:" + std::to_string(port);
    ASSERT_TRUE(eventually([&] { return capture.contains(LEVEL_WARN, failed); }));
    EXPECT_TRUE(capture.contains(LEVEL_DEBUG, "Try connect 127.0.0.1:" + std::to_string(port)));
    EXPECT_FALSE(adapter->send("lost", 4));
    EXPECT_EQ(0, client.connects());
    adapter->stop();
    EXPECT_FALSE(adapter->isActive());
}

TEST(BoostSocketClientAdapter, ReconnectsAfterThePeerCloses) {
    TestListener peer;
    auto adapter = adapterTo(peer.port());
    RecordingClient client(adapter);
    adapter->start();
    {
        Fd first = peer.accept();
        ASSERT_TRUE(first.valid());
        ASSERT_TRUE(eventually([&] { return client.connects() == 1; }));
    }
    ASSERT_TRUE(eventually([&] { return client.disconnects() == 1; }));
    EXPECT_FALSE(adapter->send("gap", 3));

    Fd second = peer.accept();
    ASSERT_TRUE(second.valid());
    ASSERT_TRUE(eventually([&] { return client.connects() == 2; }));
    EXPECT_EQ(1, client.disconnects());
    EXPECT_TRUE(adapter->send("again", 5));
    EXPECT_EQ("again", readBytes(second.get(), 5));
}

TEST(BoostSocketClientAdapter, ReconnectsAfterAReset) {
    TestListener peer;
    auto adapter = adapterTo(peer.port());
    RecordingClient client(adapter);
    adapter->start();
    Fd first = peer.accept();
    ASSERT_TRUE(eventually([&] { return client.connects() == 1; }));
    resetConnection(first);
    ASSERT_TRUE(eventually([&] { return client.disconnects() == 1; }));
    Fd second = peer.accept();
    EXPECT_TRUE(second.valid());
    EXPECT_TRUE(eventually([&] { return client.connects() == 2; }));
}

// The peer does not read, so writes pile up until the limit; what was taken must arrive
// whole and in order once the peer reads, and nothing else.
TEST(BoostSocketClientAdapter, PendingLimitRefusesFurtherSendsAndKeepsTakenOnesInOrder) {
    constexpr uint32_t LIMIT = 8;
    constexpr std::size_t CHUNK = 64 * 1024;
    TestListener peer(4096);
    auto adapter = adapterTo(peer.port(), LIMIT);
    RecordingClient client(adapter);
    adapter->start();
    Fd connection = peer.accept();
    ASSERT_TRUE(eventually([&] { return client.connects() == 1; }));

    // Refusals may come and go while the worker catches up; a run of them means the writes
    // are stuck behind the peer.
    uint32_t taken = 0;
    int refusedInARow = 0;
    for (int attempt = 0; attempt < 20000 && refusedInARow < 20; ++attempt) {
        const std::string bytes = chunk(taken, CHUNK);
        if (adapter->send(bytes.data(), static_cast<uint32_t>(bytes.size()))) {
            ++taken;
            refusedInARow = 0;
        } else {
            ++refusedInARow;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ASSERT_EQ(20, refusedInARow);

    const std::string all = readBytes(connection.get(), taken * CHUNK);
    ASSERT_EQ(taken * CHUNK, all.size());
    for (uint32_t k = 0; k < taken; ++k) {
        ASSERT_EQ(chunk(k, CHUNK), all.substr(k * CHUNK, CHUNK)) << "chunk " << k;
    }
    EXPECT_EQ("", readBytes(connection.get(), 1, std::chrono::milliseconds(50)));
    // Drained: sends are taken again.
    EXPECT_TRUE(eventually([&] { return adapter->send("x", 1); }));
}

TEST(BoostSocketClientAdapter, StopEndsTheConnectionAndStartConnectsAgain) {
    LogCapture capture;
    TestListener peer;
    auto adapter = adapterTo(peer.port());
    RecordingClient client(adapter);
    adapter->start();
    Fd first = peer.accept();
    ASSERT_TRUE(eventually([&] { return client.connects() == 1; }));

    adapter->stop();
    EXPECT_TRUE(waitForClose(first.get()));
    EXPECT_EQ(1, client.disconnects());
    EXPECT_FALSE(adapter->send("x", 1));
    EXPECT_FALSE(adapter->isActive());

    adapter->start();
    Fd second = peer.accept();
    EXPECT_TRUE(second.valid());
    EXPECT_TRUE(eventually([&] { return client.connects() == 2; }));

    adapter->start();
    EXPECT_TRUE(capture.contains(LEVEL_FATAL, "m_WorkerThread == 0"));
}

TEST(BoostSocketClientAdapter, StopWithoutStartIsReported) {
    LogCapture capture;
    auto adapter = adapterTo(unusedPort());
    adapter->stop();
    EXPECT_TRUE(capture.contains(LEVEL_FATAL, "m_WorkerThread != 0"));
    EXPECT_FALSE(adapter->isActive());
}

TEST(BoostSocketClientAdapter, ClosingTheConnectionLeadsToANewOne) {
    TestListener peer;
    auto adapter = adapterTo(peer.port());
    RecordingClient client(adapter);
    adapter->start();
    Fd first = peer.accept();
    ASSERT_TRUE(eventually([&] { return client.connects() == 1; }));
    adapter->closeConnection();
    EXPECT_TRUE(waitForClose(first.get()));
    Fd second = peer.accept();
    EXPECT_TRUE(second.valid());
    EXPECT_TRUE(eventually([&] { return client.connects() == 2 && client.disconnects() == 1; }));
}

TEST(BoostSocketClientAdapter, NoCallbackReachesADetachedListener) {
    TestListener peer;
    auto adapter = adapterTo(peer.port());
    auto client = std::make_unique<RecordingClient>(adapter);
    adapter->start();
    Fd connection = peer.accept();
    ASSERT_TRUE(eventually([&] { return client->connects() == 1; }));
    client.reset();
    // Data and the close now find no listener; the adapter carries on.
    ASSERT_TRUE(sendAll(connection.get(), "nobody hears this"));
    connection.reset();
    Fd again = peer.accept();
    EXPECT_TRUE(again.valid());
}

// A listener that gives up on the connection from inside its own callback.
class StoppingClient : public RecordingClient {
public:
    using RecordingClient::RecordingClient;
    void onConnected() override {
        RecordingClient::onConnected();
        m_Adapter->stop();
    }
};

TEST(BoostSocketClientAdapter, StopFromInsideACallbackEndsTheWorker) {
    TestListener peer;
    auto adapter = adapterTo(peer.port());
    StoppingClient client(adapter);
    adapter->start();
    Fd connection = peer.accept();
    ASSERT_TRUE(connection.valid());
    EXPECT_TRUE(waitForClose(connection.get()));
    EXPECT_TRUE(eventually([&] { return client.disconnects() == 1; }));
    EXPECT_FALSE(adapter->send("x", 1));
    EXPECT_FALSE(peer.accept(std::chrono::milliseconds(1500)).valid());
}

// The moment at which the last owner lets go, inside the adapter's callback of that name.
enum class DropIn { CONNECTED, RECEIVED, DISCONNECTED };

// What the test learns about the adapter's worker once the listener is gone.
struct DropSeen {
    std::atomic<ThreadHandle> worker{0};
};

// Holds the last reference to itself, and with it the last one to its adapter, and drops it
// inside one of the adapter's callbacks, as an owner released elsewhere during a callback does.
class SelfDroppingClient : public SocketClient {
public:
    SelfDroppingClient(std::shared_ptr<BoostSocketClientAdapter> adapter, DropIn moment,
                       std::shared_ptr<DropSeen> seen)
        : SocketClient(std::move(adapter)), m_Moment(moment), m_Seen(std::move(seen)) {}
    ~SelfDroppingClient() override { detach(); }

    void keepAlive(std::shared_ptr<SelfDroppingClient> self) { m_Self = std::move(self); }

    void onReceive(const uint8_t*, uint32_t) override { dropIf(DropIn::RECEIVED); }
    void onConnected() override { dropIf(DropIn::CONNECTED); }
    void onDisconnected() override { dropIf(DropIn::DISCONNECTED); }

private:
    void dropIf(DropIn moment) {
        if (moment != m_Moment || !m_Self) return;
        m_Seen->worker = qz::base::os::currentThreadHandle();
        // This object and the adapter are gone once the local lets go.
        std::shared_ptr<SelfDroppingClient> last = std::move(m_Self);
    }

    const DropIn m_Moment;
    std::shared_ptr<DropSeen> m_Seen;
    std::shared_ptr<SelfDroppingClient> m_Self;
};

// The worker cannot join itself: another thread must, and the worker must still find the
// adapter's state alive until it ends. A worker never joined stays in the thread-name
// registry for good.
TEST(BoostSocketClientAdapter, LastOwnerLettingGoInACallbackEndsAndJoinsTheWorker) {
    for (const DropIn moment : {DropIn::CONNECTED, DropIn::RECEIVED, DropIn::DISCONNECTED}) {
        SCOPED_TRACE(static_cast<int>(moment));
        TestListener peer;
        auto seen = std::make_shared<DropSeen>();
        {
            auto adapter = adapterTo(peer.port());
            auto client = std::make_shared<SelfDroppingClient>(adapter, moment, seen);
            client->keepAlive(client);
            adapter->start();
        }
        Fd connection = peer.accept();
        ASSERT_TRUE(connection.valid());
        if (moment == DropIn::RECEIVED) {
            ASSERT_TRUE(sendAll(connection.get(), "last words"));
        }
        if (moment == DropIn::DISCONNECTED) connection.reset();
        ASSERT_TRUE(eventually([&] { return seen->worker != 0; }));
        if (connection.valid()) {
            EXPECT_TRUE(waitForClose(connection.get()));
        }

        const std::string name =
            "BoostSocketClientAdapter|127.0.0.1|" + std::to_string(peer.port());
        EXPECT_TRUE(eventually([&] {
            std::string registered;
            return !IThread::getThreadName(seen->worker, registered) || registered != name;
        }));
    }
}

}  // namespace
