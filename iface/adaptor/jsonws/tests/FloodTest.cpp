// One peer on 127.0.0.1 sends requests as fast as it can and never reads: the server must keep
// answering the others promptly, keep its memory bounded, close the flooder once its unsent
// answers pass the cap, and stop promptly afterwards. The strict latency figures are measured in
// bench/jsonws; the bounds here only fail when nothing bounds the flood.

#include "TestProviders.h"
#include "TestSupport.h"

#include "core/Procedure.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {
namespace test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

// Answers through another agent and back, as a manager's call completes.
class RelayedEcho : public MethodMessageHandler {
public:
    RelayedEcho(Provider* owner, core::Agent home, core::Agent worker)
        : m_Owner(owner), m_Home(std::move(home)), m_Worker(std::move(worker)) {}
    std::string getComponent() const override { return m_Owner->getComponent(); }
    std::string getInterface() const override { return m_Owner->getInterface(); }
    std::string getName() const override { return "Relayed"; }
    bool processRequest(const Json::Value& args, const Json::Value& token,
                        uint32_t connection) override {
        Provider* owner = m_Owner;
        const MessageAddress address = makeAddress();
        core::Agent home = m_Home;
        core::exec::Procedure there(
            [=](bool run) {
                if (!run) return;
                core::exec::Procedure back(
                    [=](bool run) {
                        if (run) owner->sendResult(address, args, token, connection);
                    },
                    typeid(RelayedEcho));
                home.post(back);
            },
            typeid(RelayedEcho));
        return m_Worker.post(there);
    }

private:
    Provider* m_Owner;
    core::Agent m_Home;
    core::Agent m_Worker;
};

// Answers every small request with 8 KiB, so that the answers pass the kernel's buffers and
// then the cap long before the requests fill anything.
class BigAnswer : public MethodMessageHandler {
public:
    explicit BigAnswer(Provider* owner) : m_Owner(owner) {}
    std::string getComponent() const override { return m_Owner->getComponent(); }
    std::string getInterface() const override { return m_Owner->getInterface(); }
    std::string getName() const override { return "Big"; }
    bool processRequest(const Json::Value&, const Json::Value& token,
                        uint32_t connection) override {
        static const Json::Value big(std::string(8192, 'x'));
        return m_Owner->sendResult(makeAddress(), big, token, connection);
    }

private:
    Provider* m_Owner;
};

std::size_t residentBytes() {
    long pages = 0, resident = 0;
    FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file) return 0;
    if (std::fscanf(file, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(file);
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Writes request frames without ever reading, until the time or the count is used up or the
// server drops the connection.
class Flooder {
public:
    Flooder(uint16_t port, const std::string& request)
        : m_Peer(port, 4096), m_Batch() {
        const std::string frame = RawClient::encodeFrame(RawClient::TEXT, request);
        m_FrameSize = frame.size();
        for (int i = 0; i < 64; ++i) m_Batch += frame;
    }
    bool isUpgraded() const { return m_Peer.isUpgraded(); }
    std::size_t frameSize() const { return m_FrameSize; }

    void start(milliseconds duration, std::size_t maxFrames) {
        m_Thread = std::thread([this, duration, maxFrames] {
            const auto end = Clock::now() + duration;
            std::size_t offset = 0;
            std::size_t bytes = 0;
            while (Clock::now() < end && bytes / m_FrameSize < maxFrames) {
                const long n = m_Peer.sendSome(m_Batch.substr(offset));
                if (n < 0) {
                    m_Dropped = true;
                    break;
                }
                if (n == 0) {
                    std::this_thread::sleep_for(milliseconds(1));
                    continue;
                }
                bytes += static_cast<std::size_t>(n);
                offset = (offset + static_cast<std::size_t>(n)) % m_Batch.size();
            }
            m_Frames = bytes / m_FrameSize;
        });
    }
    void join() {
        if (m_Thread.joinable()) m_Thread.join();
    }
    ~Flooder() { join(); }
    std::size_t frames() const { return m_Frames; }
    bool dropped() const { return m_Dropped; }

private:
    RawClient m_Peer;
    std::string m_Batch;
    std::size_t m_FrameSize = 0;
    std::thread m_Thread;
    std::atomic<std::size_t> m_Frames{0};
    std::atomic<bool> m_Dropped{false};
};

const std::string RELAYED =
    "{\"type\":\"request\",\"component\":\"PelliumBL\","
    "\"method\":\"com.quellor.navigation.Test.Relayed\",\"token\":7}";

TEST(Flood, OthersAreAnsweredPromptlyAndMemoryStaysBounded) {
    ServedTask served(freePort());
    RunningAgent worker("JsonWsFloodWorker");
    served.provider().addMethodHandler(
        "Relayed", makeCounted<RelayedEcho>(&served.provider(), served.runner().agent(),
                                            worker.agent()));
    served.start();
    const std::size_t limit = served.task().getSettings().maxInFlight;

    Flooder flooder(served.port(), RELAYED);
    ASSERT_TRUE(flooder.isUpgraded());
    ASSERT_TRUE(served.waitConnections(1));
    TestClient other(served.port());
    ASSERT_TRUE(other.isOpen());
    ASSERT_TRUE(served.waitConnections(2));

    const std::size_t before = residentBytes();
    flooder.start(milliseconds(2500), 2000000);
    std::size_t peakResident = before;
    uint32_t peakInFlight = 0;
    auto slowest = milliseconds(0);
    int probes = 0;
    for (const auto end = Clock::now() + milliseconds(2500); Clock::now() < end;) {
        const auto sent = Clock::now();
        ASSERT_TRUE(other.probe(100 + probes));
        slowest = std::max(slowest,
                           std::chrono::duration_cast<milliseconds>(Clock::now() - sent));
        ++probes;
        served.runner().run([&] {
            auto queue = served.task().findConnection(1);
            if (queue) peakInFlight = std::max(peakInFlight, queue->getInFlight());
        });
        peakResident = std::max(peakResident, residentBytes());
        std::this_thread::sleep_for(milliseconds(20));
    }
    flooder.join();

    EXPECT_GT(flooder.frames(), limit);  // the flood did reach the server
    // Reading stops above the limit; the library still hands out what its 16 KiB read buffer
    // holds (and the frame that began in the buffer before).
    EXPECT_LE(peakInFlight, limit + 16384 / flooder.frameSize() + 2);
    // Unbounded, the other client waited 5 to 10 s; bench/jsonws measures the real figure.
    EXPECT_LT(slowest.count(), 1000) << probes << " probes";
    // Unbounded, the process grew by more than a gigabyte. The sanitizers keep freed memory.
    if (!SANITIZED) {
        EXPECT_LT(peakResident - before, std::size_t(100) << 20);
    }

    // During a flood from a peer that does not read: the stop must not wait on it long.
    flooder.start(milliseconds(4000), 2000000);
    std::this_thread::sleep_for(milliseconds(200));
    const auto stopping = Clock::now();
    served.stop();
    EXPECT_LT(std::chrono::duration_cast<milliseconds>(Clock::now() - stopping).count(), 3000);
    EXPECT_EQ(0u, served.connections());
    flooder.join();
}

TEST(Flood, APeerThatNeverReadsIsClosedAtTheCapWhateverItSends) {
    ScopedLogRecorder log;
    WebsocketSettings settings;
    settings.maxBufferedBytes = 64 * 1024;
    ServedTask served(freePort(), settings);
    served.provider().addMethodHandler("Big", makeCounted<BigAnswer>(&served.provider()));
    served.start();
    const std::string request =
        "{\"type\":\"request\",\"component\":\"PelliumBL\","
        "\"method\":\"com.quellor.navigation.Test.Big\",\"token\":1}";
    Flooder flooder(served.port(), request);
    ASSERT_TRUE(flooder.isUpgraded());
    ASSERT_TRUE(served.waitConnections(1));
    flooder.start(FAILURE_BOUND, 1000000);
    EXPECT_TRUE(log->waitFor(base::log::LEVEL_WARN, "closing connection whose peer does not read"));
    EXPECT_TRUE(served.waitConnections(0));
    flooder.join();
    TestClient other(served.port());
    EXPECT_TRUE(other.probe(2));
}

}  // namespace
}  // namespace test
}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
