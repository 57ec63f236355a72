#include "log/Assertion.h"
#include "net/BoostSocketClientAdapter.h"
#include "net/SocketClient.h"
#include "os/IThread.h"
#include "os/ThreadId.h"

#include "qztest/LogCapture.h"
#include "TcpTestPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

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

// Also notes what isActive says as each connect and disconnect is reported.
class ActivityClient : public RecordingClient {
public:
    using RecordingClient::RecordingClient;
    // Detached before its notes go: a disconnect reported meanwhile would write into them.
    ~ActivityClient() override { detach(); }

    void onConnected() override {
        note(m_ActiveAtConnect);
        RecordingClient::onConnected();
    }
    void onDisconnected() override {
        note(m_ActiveAtDisconnect);
        RecordingClient::onDisconnected();
    }
    std::vector<bool> activeAtConnect() const {
        std::lock_guard<std::mutex> lock(m_NoteMutex);
        return m_ActiveAtConnect;
    }
    std::vector<bool> activeAtDisconnect() const {
        std::lock_guard<std::mutex> lock(m_NoteMutex);
        return m_ActiveAtDisconnect;
    }

private:
    void note(std::vector<bool>& notes) {
        std::lock_guard<std::mutex> lock(m_NoteMutex);
        notes.push_back(m_Adapter->isActive());
    }

    mutable std::mutex m_NoteMutex;
    std::vector<bool> m_ActiveAtConnect;
    std::vector<bool> m_ActiveAtDisconnect;
};

std::shared_ptr<BoostSocketClientAdapter> adapterTo(uint16_t port, uint32_t limit = 5000) {
    auto adapter = BoostSocketClientAdapter::create(typeid(ClientOwner), "127.0.0.1", port, limit);
    EXPECT_TRUE(adapter != nullptr);
    return adapter;
}

// The assertion handler drops a repeat of the text it wrote last; another text first makes the
// next report independent of the tests that ran before.
void forgetLastAssertion() {
    qz::base::log::assertionFailed("test", 0, "an unrelated expression", nullptr);
}

std::size_t linesWith(const LogCapture& capture, int level, const std::string& part) {
    const std::vector<std::string> texts = capture.texts(level);
    return static_cast<std::size_t>(
        std::count_if(texts.begin(), texts.end(),
                      [&](const std::string& text) { return text.find(part) != std::string::npos; }));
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

// Before the first connection the adapter counts as active through every attempt and every
// pause between attempts.
TEST(BoostSocketClientAdapter, IsActiveThroughTheAttemptsBeforeTheFirstConnection) {
    LogCapture capture;
    const uint16_t port = unusedPort();
    auto adapter = adapterTo(port);
    ActivityClient client(adapter);
    EXPECT_FALSE(adapter->isActive());
    adapter->start();
    ASSERT_TRUE(eventually([&] { return adapter->isActive(); }));

    // The first two failures are both logged, with a full pause between them.
    const std::string failed = "failed to connect to 127.0.0.1:" + std::to_string(port);
    int inactive = 0;
    ASSERT_TRUE(eventually([&] {
        if (!adapter->isActive()) ++inactive;
        return linesWith(capture, LEVEL_WARN, failed) >= 2;
    }));
    EXPECT_EQ(0, inactive);

    TestListener peer(0, port);
    Fd connection = peer.accept();
    ASSERT_TRUE(connection.valid());
    ASSERT_TRUE(eventually([&] { return client.connects() == 1; }));
    EXPECT_TRUE(adapter->isActive());
    EXPECT_EQ(std::vector<bool>{true}, client.activeAtConnect());
}

// Once a connection has ended the adapter is inactive, also while it tries to connect again,
// until the next connection is up. The peer's full queue holds the next attempt in its connect.
TEST(BoostSocketClientAdapter, IsInactiveFromTheEndOfAConnectionUntilTheNextIsUp) {
    LogCapture capture;
    TestListener peer(0, 0, 0);
    auto adapter = adapterTo(peer.port());
    ActivityClient client(adapter);
    adapter->start();
    Fd first = peer.accept();
    ASSERT_TRUE(first.valid());
    ASSERT_TRUE(eventually([&] { return client.connects() == 1; }));
    EXPECT_TRUE(adapter->isActive());

    Fd filler = connectTo(peer.port());
    ASSERT_TRUE(filler.valid());
    const std::string tried = "Try connect 127.0.0.1:" + std::to_string(peer.port());
    ASSERT_EQ(1u, linesWith(capture, LEVEL_DEBUG, tried));
    first.reset();
    ASSERT_TRUE(eventually([&] { return client.disconnects() == 1; }));

    int active = 0;
    ASSERT_TRUE(eventually([&] {
        if (adapter->isActive()) ++active;
        return linesWith(capture, LEVEL_DEBUG, tried) == 2;
    }));
    // The attempt is under way; it cannot complete while the filler waits in the queue.
    const auto watchEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < watchEnd) {
        if (adapter->isActive()) ++active;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(0, active);
    EXPECT_EQ(1, client.connects());

    // Taking the filler makes room; the attempt's repeated SYN then gets through.
    Fd fillerEnd = peer.accept();
    ASSERT_TRUE(fillerEnd.valid());
    Fd second = peer.accept();
    ASSERT_TRUE(second.valid());
    ASSERT_TRUE(eventually([&] { return client.connects() == 2; }));
    EXPECT_TRUE(adapter->isActive());
    EXPECT_EQ((std::vector<bool>{true, true}), client.activeAtConnect());
    EXPECT_EQ(std::vector<bool>{false}, client.activeAtDisconnect());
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

// How the adapter is started again after its listener stopped it inside onConnected.
enum class Restart {
    LATER,             // start from another thread once the worker has ended
    IN_CALLBACK,       // start right after the stop, in the same callback
    STOP_AGAIN_LATER,  // stop once more (the worker is gone already), then start
};

// A listener that gives up on its first connection from inside its own callback.
class StoppingClient : public RecordingClient {
public:
    StoppingClient(std::shared_ptr<BoostSocketClientAdapter> adapter, bool startAgain)
        : RecordingClient(std::move(adapter)), m_StartAgain(startAgain) {}
    ~StoppingClient() override { detach(); }
    void onConnected() override {
        RecordingClient::onConnected();
        if (connects() != 1) return;
        m_Adapter->stop();
        if (m_StartAgain) m_Adapter->start();
    }

private:
    const bool m_StartAgain;
};

TEST(BoostSocketClientAdapter, StopFromInsideACallbackEndsTheWorkerAndStartConnectsAgain) {
    for (const Restart restart :
         {Restart::LATER, Restart::IN_CALLBACK, Restart::STOP_AGAIN_LATER}) {
        SCOPED_TRACE(static_cast<int>(restart));
        LogCapture capture;
        TestListener peer;
        auto adapter = adapterTo(peer.port());
        StoppingClient client(adapter, restart == Restart::IN_CALLBACK);
        adapter->start();
        Fd first = peer.accept();
        ASSERT_TRUE(first.valid());
        EXPECT_TRUE(waitForClose(first.get()));
        EXPECT_TRUE(eventually([&] { return client.disconnects() == 1; }));

        if (restart != Restart::IN_CALLBACK) {
            EXPECT_FALSE(adapter->send("x", 1));
            EXPECT_FALSE(adapter->isActive());
            EXPECT_FALSE(peer.accept(std::chrono::milliseconds(1500)).valid());
            if (restart == Restart::STOP_AGAIN_LATER) {
                forgetLastAssertion();
                adapter->stop();
                EXPECT_TRUE(capture.contains(LEVEL_FATAL, "m_WorkerThread != 0"));
            }
            adapter->start();
        }
        Fd second = peer.accept();
        ASSERT_TRUE(second.valid());
        ASSERT_TRUE(eventually([&] { return client.connects() == 2; }));
        EXPECT_TRUE(adapter->send("again", 5));
        EXPECT_EQ("again", readBytes(second.get(), 5));
        EXPECT_FALSE(capture.contains(LEVEL_FATAL, "m_WorkerThread == 0"));
        if (restart != Restart::STOP_AGAIN_LATER) {
            EXPECT_FALSE(capture.contains(LEVEL_FATAL, "m_WorkerThread != 0"));
        }

        adapter->stop();
        EXPECT_TRUE(waitForClose(second.get()));
        EXPECT_FALSE(adapter->isActive());
    }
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
