// The socket and IPC log outputs of the logger over real sockets on 127.0.0.1: the log socket
// server and client, the IPC log client and server, and peers that vanish, stop reading or
// send garbage.

#include "IPC.pb.h"
#include "ipc/IPCDecoder.h"
#include "ipc/IPCEncoder.h"
#include "ipc/IPCInterfaces.h"
#include "log/IPCLogClient.h"
#include "log/IPCLogServer.h"
#include "log/LogContentQueue.h"
#include "log/LogGlobals.h"
#include "log/LogSocketClient.h"
#include "log/LogSocketServer.h"
#include "log/LoggerImplementation.h"
#include "log/SocketLogOutputs.h"
#include "net/BoostSocketServerAdapter.h"
#include "net/SocketStreamServer.h"

#include "LoggerTestSupport.h"
#include "FakeConnection.h"
#include "TcpTestPeer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace qz::base::log;
using namespace qztest;
using qz::base::ipc::IPCDecoder;
using qz::base::ipc::IPCEncoder;
using qz::base::ipc::RequestEntry;
using qz::base::os::SocketServerAdapter;
using Bytes = std::vector<uint8_t>;

// One DLT frame of a log stream.
struct Frame {
    // This is the second header byte; clients of one server must see the same value for the same
    // message.
    uint8_t m_Counter = 0;
    // The body is what follows the four header bytes, so its size is the frame length minus 4.
    std::string m_Body;
    std::string m_Ecu;  // of the storage header, when there is one
};

// Takes the complete frames off the front of a byte stream.
std::vector<Frame> takeFrames(std::string& bytes, bool withStorageHeader) {
    // Works on whatever has arrived so far. Complete frames are copied out and a partial one at
    // the end stays in the string, so that the caller can append more bytes and call again.
    std::vector<Frame> frames;
    // The length field does not count the storage header, so it is skipped separately. With it, a
    // frame of length 34 takes 50 bytes of the stream and yields a body of 30.
    const size_t skip = withStorageHeader ? 16 : 0;
    size_t at = 0;
    // The four header bytes must be there before the length in bytes 2 and 3 can be read.
    while (at + skip + 4 <= bytes.size()) {
        Frame frame;
        if (withStorageHeader) {
            EXPECT_EQ(0, bytes.compare(at, 4, "DLT\x01"));
            // An id of four letters such as ECU7 fills the field and leaves no terminating zero,
            // so the search for the end is bounded by 4.
            frame.m_Ecu = std::string(bytes.data() + at + 12, strnlen(bytes.data() + at + 12, 4));
        }
        EXPECT_EQ(0x15, uint8_t(bytes[at + skip]));
        const size_t length = bigEndian16(bytes, at + skip + 2);
        // A length below 4 does not even cover the header, and length - 4 would wrap around as an
        // unsigned value. Parsing stops here and the test fails.
        if (length < 4) {
            ADD_FAILURE() << "frame length " << length;
            break;
        }
        // The rest of this frame has not come yet. The position still points at its start, so the
        // erase below keeps it.
        if (at + skip + length > bytes.size()) break;
        frame.m_Counter = uint8_t(bytes[at + skip + 1]);
        frame.m_Body = bytes.substr(at + skip + 4, length - 4);
        frames.push_back(frame);
        at += skip + length;
    }
    bytes.erase(0, at);
    return frames;
}

// The text of a body that carries a text line, else empty.
std::string textOf(const std::string& body) {
    const DltBody parsed = parseBody(body);
    // Protobuf bodies give an empty text: they keep their place in a list of texts but match no
    // line a test looks for.
    if (parsed.m_Header.isProtobufPayload()) return std::string();
    return parsed.text(0);
}

// Reads the frames a log stream sends to one TCP peer.
class FrameReader {
public:
    // The reader only borrows the descriptor, so the caller's Fd must stay open for as long as it
    // reads.
    FrameReader(int fd, bool withStorageHeader) : m_Fd(fd), m_WithStorageHeader(withStorageHeader) {}

    // Reads until a frame carries the text; false when none came within the limit.
    bool waitFor(const std::string& text) {
        // Texts of earlier reads are kept, so this returns at once when the line has already come.
        return readUntil([&] { return indexOf(text) >= 0; });
    }
    bool readUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + WAIT_LIMIT;
        // The condition is asked before the limit is checked, so a frame that came with the last
        // read still counts.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            // The short wait makes done() run again often. One test relies on that, as its
            // condition logs a fresh line each time.
            const std::string more = readUntilQuiet(m_Fd, std::chrono::milliseconds(20));
            m_Pending += more;
            for (const Frame& frame : takeFrames(m_Pending, m_WithStorageHeader)) {
                m_Frames.push_back(frame);
                // Pushed together with the frame, so that an index found in m_Texts is also the
                // index into m_Frames.
                m_Texts.push_back(textOf(frame.m_Body));
            }
        }
        return true;
    }
    // Compares whole texts and gives the first match, or -1. Check for -1 before using the result
    // as an index into frames().
    int indexOf(const std::string& text) const {
        for (size_t i = 0; i < m_Texts.size(); ++i) {
            if (m_Texts[i] == text) return int(i);
        }
        return -1;
    }
    bool startsWith(const std::string& prefix) const {
        for (const std::string& text : m_Texts) {
            if (text.compare(0, prefix.size(), prefix) == 0) return true;
        }
        return false;
    }
    // Texts that start with the prefix, in arrival order.
    std::vector<std::string> textsStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& text : m_Texts) {
            if (text.compare(0, prefix.size(), prefix) == 0) out.push_back(text);
        }
        return out;
    }
    const std::vector<Frame>& frames() const { return m_Frames; }

private:
    int m_Fd;
    bool m_WithStorageHeader;
    // Holds the bytes of a frame that is not complete yet, from one read to the next.
    std::string m_Pending;
    std::vector<Frame> m_Frames;
    std::vector<std::string> m_Texts;
};

// A listening socket on 127.0.0.1 on a given port, so that a peer can go away and come back.
class PortListener {
public:
    // The constructor does not fail by itself: listening() is true only when both bind and listen
    // worked. SO_REUSEADDR lets a second listener take the port while closed connections of the
    // first still linger in the system.
    explicit PortListener(uint16_t port) : m_Fd(::socket(AF_INET, SOCK_STREAM, 0)) {
        const int on = 1;
        ::setsockopt(m_Fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address = loopback(port);
        m_Listening = ::bind(m_Fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                      ::listen(m_Fd.get(), 16) == 0;
    }
    bool listening() const { return m_Listening; }
    Fd accept() {
        pollfd ready{m_Fd.get(), POLLIN, 0};
        const int limit = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(WAIT_LIMIT).count());
        // On a timeout or an error the caller gets an Fd without a socket and can assert on
        // valid(), where a plain accept would hang the test.
        if (::poll(&ready, 1, limit) != 1) return Fd();
        return Fd(::accept(m_Fd.get(), nullptr, nullptr));
    }

private:
    Fd m_Fd;
    bool m_Listening = false;
};

// Builds the expected lines: numbered("held ", 3) gives "held 0", "held 1", "held 2".
std::vector<std::string> numbered(const std::string& prefix, int count) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) texts.push_back(prefix + std::to_string(i));
    return texts;
}

// Must match the server's line word for word, because waitFor() and indexOf() compare whole texts.
const std::string COMPANION =
    "Connected as companion logger, previous log output done to first logger only";

// Each test starts with the socket outputs installed and without a logger. makeLogger() creates
// one, and a further call replaces it.
class SocketLogOutputsTest : public ::testing::Test {
protected:
    void SetUp() override { installSocketLogOutputs(); }
    // The logger goes first, while the outputs it was given are still installed. Then the global
    // message logger and the installed outputs are cleared, so that nothing is carried into the
    // next test.
    void TearDown() override {
        m_Logger.reset();
        setMessageLogger(nullptr);
        ISocketLogOutputs::install(nullptr);
    }
    // Tests that log many lines while nothing is connected pass a capacity above the default of
    // 10000, so that the queue can hold them all.
    LoggerImplementation& makeLogger(uint32_t capacity = 10000) {
        m_Logger = std::make_unique<LoggerImplementation>("APPL", "the application", "ECU7",
                                                          std::vector<std::string>(),
                                                          0xD0F & ~0x100u, 10024, capacity, true,
                                                          false);
        return *m_Logger;
    }

    // A logger whose output is a plain socket server on a free port; null if none could be made.
    std::shared_ptr<LogSocketServer> plainServer() {
        // Port 0 lets the system pick a free port, which the tests then ask of the adapter. The
        // cast also gives null if the output stream is of another type.
        LoggerImplementation& logger = makeLogger();
        if (!logger.addSocketServer(0, false)) return nullptr;
        return std::dynamic_pointer_cast<LogSocketServer>(logger.outputStream());
    }

    std::unique_ptr<LoggerImplementation> m_Logger;
};

// The parameter tells whether the server puts a storage header before each frame.
class LogSocketServerTest : public SocketLogOutputsTest,
                            public ::testing::WithParamInterface<bool> {};

// Goes through the life of a server: output held with no client, a first client that gets it, a
// companion that gets live lines only, then no client at all and a new first one.
TEST_P(LogSocketServerTest, FirstClientGetsTheHeldOutputLaterOnesOnlyTheLiveOutput) {
    const bool withStorageHeader = GetParam();
    ContextStandard context("qz::test::LogServer");
    LoggerImplementation& logger = makeLogger();
    ASSERT_TRUE(logger.addSocketServer(0, withStorageHeader));
    auto server = std::dynamic_pointer_cast<LogSocketServer>(logger.outputStream());
    ASSERT_TRUE(server);
    EXPECT_FALSE(logger.isReady()) << "no client yet";
    context.warn("before any client");
    const uint16_t port = server->getAdapter()->getPort();

    Fd first = connectTo(port);
    ASSERT_TRUE(first.valid());
    FrameReader one(first.get(), withStorageHeader);
    ASSERT_TRUE(one.waitFor("before any client"));
    EXPECT_TRUE(one.startsWith("Queue saved:"));
    // The logger turns ready on another thread's work, so the state is polled instead of read
    // once.
    ASSERT_TRUE(eventually([&] { return logger.isReady(); }));

    Fd second = connectTo(port);
    ASSERT_TRUE(second.valid());
    FrameReader two(second.get(), withStorageHeader);
    // The companion line shows that the server has taken the second client in. Without this wait
    // "live" could be logged too early to reach it.
    ASSERT_TRUE(two.waitFor(COMPANION));
    context.warn("live");
    ASSERT_TRUE(one.waitFor("live"));
    ASSERT_TRUE(two.waitFor("live"));
    // The companion line is an ordinary log line, so the first client gets it too, ahead of what
    // is logged afterwards.
    EXPECT_LT(one.indexOf(COMPANION), one.indexOf("live"));
    EXPECT_EQ(-1, two.indexOf("before any client")) << "held output goes to the first client only";
    EXPECT_EQ(one.frames()[one.indexOf("live")].m_Counter,
              two.frames()[two.indexOf("live")].m_Counter)
        << "every client sees the same counter for one message";
    if (withStorageHeader) {
        // The id comes from makeLogger(), which names the ECU.
        EXPECT_EQ("ECU7", one.frames()[0].m_Ecu);
    }

    // Once the last client is gone the queue holds again, and the next client is a first one.
    first.reset();
    second.reset();
    ASSERT_TRUE(eventually([&] { return !logger.isReady(); }));
    context.warn("while nobody listens");
    // At least one and not exactly one, since the logger can add lines of its own to the queue.
    EXPECT_GE(logger.queuedCount(), 1u);
    Fd third = connectTo(port);
    FrameReader three(third.get(), withStorageHeader);
    ASSERT_TRUE(three.waitFor("while nobody listens"));
    // With everybody gone the third client counts as a first one, so it gets no companion line,
    // and "live" was delivered long before it came.
    EXPECT_EQ(-1, three.indexOf(COMPANION));
    EXPECT_EQ(-1, three.indexOf("live"));
}

INSTANTIATE_TEST_SUITE_P(StorageHeader, LogSocketServerTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "WithStorageHeader" : "Plain";
                         });

// A client that connects again and again cannot flood the log with the companion line.
TEST_F(SocketLogOutputsTest, CompanionLinesOfClientsThatComeAgainAndAgainAreLimited) {
    ContextStandard context("qz::test::Companions");
    auto server = plainServer();
    ASSERT_TRUE(server);
    const uint16_t port = server->getAdapter()->getPort();
    Fd first = connectTo(port);
    ASSERT_TRUE(first.valid());
    FrameReader one(first.get(), false);
    context.warn("first is in");
    ASSERT_TRUE(one.waitFor("first is in"));
    const int companions = 40;
    for (int i = 0; i < companions; ++i) {
        // The connection ends with each turn of the loop, when this Fd goes out of scope, so the
        // next client is again a newcomer beside the first.
        Fd again = connectTo(port);
        ASSERT_TRUE(again.valid());
        FrameReader reader(again.get(), false);
        // Each one stays until the server serves it, so that every connection counts.
        const std::string mark = "companion " + std::to_string(i);
        ASSERT_TRUE(reader.readUntil([&] {
            // Logged again each time the reader asks, because a copy logged before the server took
            // this client in does not reach it.
            context.warn("companion %d", i);
            return reader.indexOf(mark) >= 0;
        }));
    }
    context.warn("all came");
    // Lines reach the first client in the order they were logged, so once this one is in, the
    // companion lines before it are in as well.
    ASSERT_TRUE(one.waitFor("all came"));
    const std::size_t lines = one.textsStartingWith(COMPANION).size();
    // 40 connections must leave between 1 and 39 companion lines: the limit thins them out but
    // does not silence them.
    EXPECT_GE(lines, 1u);
    EXPECT_LT(lines, static_cast<std::size_t>(companions));
}

TEST_F(SocketLogOutputsTest, AClientThatStopsReadingBlocksNeitherLoggingNorOtherClients) {
    ContextStandard context("qz::test::Stalled");
    auto server = plainServer();
    ASSERT_TRUE(server);
    const uint16_t port = server->getAdapter()->getPort();
    Fd stalled = connectTo(port, 1024);  // never read
    // Waiting for each client in turn makes the stalled peer the first one and the reader its
    // companion.
    ASSERT_TRUE(eventually([&] { return server->clients().size() == 1; }));
    Fd reader = connectTo(port);
    ASSERT_TRUE(eventually([&] { return server->clients().size() == 2; }));

    const std::string filler(400, 'x');
    // 3000 lines of more than 400 characters make over 1.2 million bytes, all logged before the
    // reader reads its first byte. If a full connection blocked the logging call, the test would
    // hang in this loop.
    for (int i = 0; i < 3000; ++i) context.warn("line %d %s", i, filler.c_str());
    context.warn("last");
    FrameReader reading(reader.get(), false);
    ASSERT_TRUE(reading.waitFor("last"));
    const std::vector<std::string> lines = reading.textsStartingWith("line ");
    // The reader must get all of the lines, 0 to 2999, although the other peer takes none.
    ASSERT_EQ(3000u, lines.size());
    EXPECT_EQ("line 2999 " + filler, lines.back());
}

// The logger is the connecting side here, so the test plays the server: it accepts, goes away,
// lets the queue fill, listens again on the same port and checks what arrives and in which order.
TEST_F(SocketLogOutputsTest, HeldBodiesGoFirstAfterEveryReconnectEvenBeyondThePendingLimit) {
    const uint16_t port = unusedPort();
    auto listener = std::make_unique<PortListener>(port);
    ASSERT_TRUE(listener->listening());
    ContextStandard context("qz::test::LogClient");
    LoggerImplementation& logger = makeLogger(20000);
    ASSERT_TRUE(logger.addSocketClient("127.0.0.1", port, false));
    ASSERT_TRUE(std::dynamic_pointer_cast<LogSocketClient>(logger.outputStream()));

    Fd first = listener->accept();
    ASSERT_TRUE(first.valid());
    ASSERT_TRUE(eventually([&] { return logger.isReady(); }));
    context.warn("connected once");
    FrameReader one(first.get(), false);
    ASSERT_TRUE(one.waitFor("connected once"));

    // The peer goes away altogether; what is logged meanwhile waits in the queue, more bodies
    // than the adapter takes sends.
    first.reset();
    // The listener has to go as well. With only the accepted socket closed, the client could
    // connect again at once and the lines below would not be held.
    listener.reset();
    ASSERT_TRUE(eventually([&] { return !logger.isReady(); }));
    // Goes 3000 bodies beyond the pending limit, so that handing the whole queue to the adapter in
    // one go would not be enough.
    const int held = int(SocketLogOutputs::CLIENT_PENDING_LIMIT) + 3000;
    for (int i = 0; i < held; ++i) context.warn("held %d", i);
    EXPECT_GE(logger.queuedCount(), uint32_t(held));

    listener = std::make_unique<PortListener>(port);
    ASSERT_TRUE(listener->listening());
    Fd second = listener->accept();  // the client tries again every second
    ASSERT_TRUE(second.valid());
    FrameReader two(second.get(), false);
    // Waiting for the last held line is enough, because the lists compared below show whether the
    // others came before it.
    ASSERT_TRUE(two.waitFor("held " + std::to_string(held - 1)));
    context.warn("after");
    ASSERT_TRUE(two.waitFor("after"));
    // Comparing whole lists catches a lost, a doubled and a misplaced line alike.
    EXPECT_EQ(numbered("held ", held), two.textsStartingWith("held "));
    const std::vector<std::string> saved = two.textsStartingWith("Queue saved:");
    ASSERT_FALSE(saved.empty());
    EXPECT_NE(std::string::npos, saved.front().find(" lost:0"));
    // The line that sums up the saved queue has to come ahead of the first held body.
    EXPECT_LT(two.indexOf(saved.front()), two.indexOf("held 0"));
}

TEST_F(SocketLogOutputsTest, PortsThatCannotBeUsedLeaveTheLoggerUnchanged) {
    TestListener taken;
    LoggerImplementation& logger = makeLogger();
    // The result of this call depends on a message logger being held, not just on the port. None
    // is held here, so it is false; after addFileStream() the same call gives true.
    EXPECT_FALSE(logger.addSocketServer(taken.port(), false)) << "no message logger held yet";
    EXPECT_FALSE(logger.outputStream());
    EXPECT_FALSE(logger.startIpcServer(taken.port()));

    const std::string path = ::testing::TempDir() + "socket-outputs-kept.dlt";
    ASSERT_TRUE(logger.addFileStream(path, false));
    const std::shared_ptr<ILogStream> stream = logger.outputStream();
    // Each case asks for an output that cannot be set up: a port already taken, or one outside 0
    // to 65535, such as 70000, -1 and 65536.
    struct Case {
        const char* what;
        std::function<bool()> call;
    } cases[] = {
        {"server on a taken port", [&] { return logger.addSocketServer(taken.port(), false); }},
        {"server port too big", [&] { return logger.addSocketServer(70000, false); }},
        {"client port negative", [&] { return logger.addSocketClient("127.0.0.1", -1, false); }},
        {"ipc client port too big", [&] { return logger.useIpcClient("127.0.0.1", 65536); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.call()) << "the file stream's logger is still held";
        // The stream must be the very same object, which shows that the file output was not closed
        // and opened again.
        EXPECT_EQ(stream, logger.outputStream());
        EXPECT_TRUE(logger.isReady());
    }
    // Unlike the calls in the table, this one gives false even though a message logger is held,
    // and no server is left behind.
    EXPECT_FALSE(logger.startIpcServer(-3));
    EXPECT_FALSE(logger.ipcLogServer());
    std::remove(path.c_str());
}

// An IPC log server of the test: records the token and body of every LogMessage it takes.
class RecordingLogServer : public IPCLogServerBase {
public:
    RecordingLogServer() : IPCLogServerBase(typeid(RecordingLogServer)) {}

    // onLogMessage() is handed the bytes alone, so the token is noted here, before the base class
    // passes the request on.
    bool handleRequest(int connection, IPCDecoder& decoder) override {
        m_Token = decoder.token();
        return IPCLogServerBase::handleRequest(connection, decoder);
    }
    // Returns a copy, so that the test thread can walk through it while the service thread goes on
    // adding entries.
    std::vector<std::pair<uint32_t, std::string>> received() const {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Received;
    }
    bool hasText(const std::string& text) const {
        for (const auto& entry : received()) {
            if (textOf(entry.second) == text) return true;
        }
        return false;
    }

protected:
    void onLogMessage(const Bytes& bytes) override {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Received.push_back({m_Token, std::string(bytes.begin(), bytes.end())});
    }

private:
    uint32_t m_Token = 0;  // on the service thread only
    mutable std::mutex m_Mutex;
    std::vector<std::pair<uint32_t, std::string>> m_Received;
};

// Starts the client with nobody listening, fills the queue beyond the pending limit, then brings
// up a server and checks order and tokens of what it takes.
TEST_F(SocketLogOutputsTest, IpcClientBeforeItsServerSendsTheHeldBodiesInOrderWithRisingTokens) {
    const uint16_t port = unusedPort();
    ContextStandard context("qz::test::IpcClient");
    LoggerImplementation& logger = makeLogger(20000);
    // This succeeds without a server: the output is in place at once and the connection comes
    // later.
    ASSERT_TRUE(logger.useIpcClient("127.0.0.1", port));
    auto client = std::dynamic_pointer_cast<IPCLogClient>(logger.outputStream());
    ASSERT_TRUE(client);
    EXPECT_FALSE(logger.isReady());
    const int held = int(SocketLogOutputs::CLIENT_PENDING_LIMIT) + 1000;
    for (int i = 0; i < held; ++i) context.warn("held %d", i);
    EXPECT_EQ(0u, client->lastToken()) << "nothing is sent while disconnected";

    // The server comes up on the port the client keeps trying.
    auto server = std::make_shared<RecordingLogServer>();
    auto adapter = qz::base::os::BoostSocketServerAdapter::create(typeid(*this), port, 100);
    ASSERT_TRUE(adapter);
    auto socketServer = std::make_shared<qz::base::os::SocketStreamServer>(adapter, server);
    // The server needs the sender for its answers, so it is set before start() lets clients in.
    server->setStreamSender(socketServer);
    adapter->start(socketServer.get(), true);

    // The last held body is the sign that the backlog is through. Only then is a live line logged,
    // which has to come after it.
    ASSERT_TRUE(eventually([&] { return server->hasText("held " + std::to_string(held - 1)); }));
    context.warn("live");
    ASSERT_TRUE(eventually([&] { return server->hasText("live"); }));

    const auto received = server->received();
    std::vector<std::string> texts;
    for (size_t i = 0; i < received.size(); ++i) {
        // The entry at index i must carry token i + 1, so the first has 1. A gap or a repeated
        // token shows at the first index that is off.
        EXPECT_EQ(uint32_t(i + 1), received[i].first) << "tokens rise from 1 without gaps";
        const std::string text = textOf(received[i].second);
        // The logger's own lines travel the same way and use up tokens too, so they count above
        // but are left out of the list of held texts.
        if (text.compare(0, 5, "held ") == 0) texts.push_back(text);
    }
    EXPECT_EQ(numbered("held ", held), texts);
    EXPECT_EQ("live", textOf(received.back().second));
    // As tokens start at 1 without gaps, the last one the client gave out equals the number of
    // messages received.
    EXPECT_EQ(uint32_t(received.size()), client->lastToken());
    EXPECT_TRUE(logger.isReady());
    // The server's thread ends before the server goes, so that it is not released there.
    socketServer->stop();
}

// Answers a raw peer collects from a server.
class AnswerRecorder : public qz::base::ipc::IIPCClient {
public:
    void onEvent(IPCDecoder&) override {}
    void onAttached(IPCDecoder&) override {}
    void onAttachFailed(IPCDecoder&) override {}
    // Keeps the request id first and the token second, the order in which the test lists the
    // refusals it expects.
    void onRequestFailed(IPCDecoder& d) override { m_Failed.push_back({d.id(), d.token()}); }
    void onResponse(IPCDecoder&) override { ++m_Responses; }

    std::vector<std::pair<uint32_t, uint32_t>> m_Failed;
    int m_Responses = 0;
};

// Frames of the test's thread-safe callback output. The callback shares what it writes into:
// the logger, a fixture member, outlives the test body, and its server's thread still logs
// peers going away.
class CallbackFrames {
public:
    LogCallback callback() {
        return [written = m_Written](const uint8_t* data, uint32_t length) {
            std::lock_guard<std::mutex> lock(written->mutex);
            written->bytes.append(reinterpret_cast<const char*>(data), length);
        };
    }
    // Parses a copy, since takeFrames() erases what it takes and the shared bytes must stay whole
    // for the next call. Each call therefore gives all bodies since the start, and a frame still
    // being written is left out.
    std::vector<std::string> bodies() {
        std::string bytes;
        {
            std::lock_guard<std::mutex> lock(m_Written->mutex);
            bytes = m_Written->bytes;
        }
        std::vector<std::string> out;
        for (const Frame& frame : takeFrames(bytes, false)) out.push_back(frame.m_Body);
        return out;
    }
    bool has(const std::string& body) {
        for (const std::string& b : bodies()) {
            if (b == body) return true;
        }
        return false;
    }

private:
    struct Written {
        std::mutex mutex;
        std::string bytes;
    };
    std::shared_ptr<Written> m_Written = std::make_shared<Written>();
};

// A null body makes a request with no argument at all, which the server has to refuse.
std::string logRequest(uint32_t token, const std::string* body) {
    IPCEncoder request(IPCLogServerBase::logMessageEntry(), token);
    if (body != nullptr) request.writeBytes(body->data(), body->size());
    Bytes frame;
    EXPECT_TRUE(request.finish(frame));
    return std::string(frame.begin(), frame.end());
}

TEST_F(SocketLogOutputsTest, IpcServerWritesPeerBodiesIntoItsOutputAndRefusesTheRest) {
    LoggerImplementation& logger = makeLogger();
    CallbackFrames output;
    ASSERT_TRUE(logger.setCallback(output.callback()));
    ASSERT_TRUE(logger.startIpcServer(0));
    ASSERT_TRUE(logger.ipcLogServer());
    const uint16_t port = logger.socketStreamServer()->getAdapter()->getPort();
    Fd peer = connectTo(port);
    ASSERT_TRUE(peer.valid());
    // Waits until the server counts the peer, so that the steps below run against a connection it
    // has taken in.
    ASSERT_TRUE(eventually([&] { return logger.ipcLogServer()->clientCount() == 1; }));

    // Bodies stand in for DLT messages of another process; the server does not look inside.
    const std::string taken(30, 'a');
    const std::string short5(5, 'b');
    const std::string afterGarbage = std::string("ECU3") + std::string(40, 'c');
    Bytes other;
    // The id 5 and the token 8 are what the refusal of this request must name.
    IPCEncoder(RequestEntry("Other", 5), 8).finish(other);
    // Tokens 7 and 11 belong to the bodies that must get through; 8, 9 and 10 to the requests that
    // must be refused. The last step also shows that the server finds the next frame after stray
    // bytes.
    struct Step {
        const char* what;
        std::string bytes;
    } steps[] = {
        {"a body", logRequest(7, &taken)},
        {"another request", std::string(other.begin(), other.end())},
        {"no argument", logRequest(9, nullptr)},
        {"too short for a DLT message", logRequest(10, &short5)},
        {"garbage, then a body", std::string("\x00\xFF\x5B\x41", 4) + logRequest(11, &afterGarbage)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(sendAll(peer.get(), step.bytes));
    }
    // All steps went over one connection in this order, so once the last body is written the
    // earlier ones have been dealt with. That gives the check that short5 is absent its meaning.
    ASSERT_TRUE(eventually([&] { return output.has(afterGarbage); }));
    EXPECT_TRUE(output.has(taken));
    EXPECT_FALSE(output.has(short5));

    AnswerRecorder answers;
    IPCDecoder decoder(nullptr, &answers);
    ASSERT_TRUE(eventually([&] {
        const std::string replies = readUntilQuiet(peer.get(), std::chrono::milliseconds(10));
        // Answers may come in several reads, so each turn feeds the same decoder and the refusals
        // add up in the recorder.
        decoder.decode(reinterpret_cast<const uint8_t*>(replies.data()), replies.size());
        return answers.m_Failed.size() >= 3;
    }));
    // Each pair is a request id and a token: the other request comes back under its own id 5, the
    // two bad log messages under id 0.
    const std::vector<std::pair<uint32_t, uint32_t>> refused = {{5, 8}, {0, 9}, {0, 10}};
    EXPECT_EQ(refused, answers.m_Failed);
    // Accepted bodies get no answer either, so the peer sees nothing but refusals.
    EXPECT_EQ(0, answers.m_Responses);

    // A peer's flood of refusals is thinned out; a line after dropped ones carries their count.
    for (uint32_t token = 20; token < 40; ++token)
        ASSERT_TRUE(sendAll(peer.get(), logRequest(token, nullptr)));
    // The server's own lines reach the same output: {refusal lines, those with a dropped count}.
    const auto refusals = [&] {
        std::size_t lines = 0, counted = 0;
        for (const std::string& body : output.bodies()) {
            // Keeps only the server's own lines about a missing argument; the peer's bodies and
            // other lines share this output.
            if (body.find("refused: no argument") == std::string::npos) continue;
            ++lines;
            if (body.find("LimitExponentially") != std::string::npos) ++counted;
        }
        return std::make_pair(lines, counted);
    };
    EXPECT_TRUE(eventually([&] { return refusals().second > 0; }));
    // The step without an argument and the 20 tokens from 20 to 39 make 21 refusals, so fewer
    // lines than that means some were dropped.
    EXPECT_LT(refusals().first, 21u);

    // A peer that lies about its frame size is dropped; others are still served.
    ASSERT_TRUE(sendAll(peer.get(), std::string("\x5B\x26\xFF\xFF\xFF\x7F", 6)));
    // The server has to close this connection by itself; the test keeps its own end open.
    EXPECT_TRUE(waitForClose(peer.get()));
    Fd next = connectTo(port);
    const std::string still = std::string(25, 'd');
    ASSERT_TRUE(sendAll(next.get(), logRequest(1, &still)));
    EXPECT_TRUE(eventually([&] { return output.has(still); }));
}

// Covers both settings of the remote flag with a peer outside loopback, which is served only when
// the flag is set. The loopback peer is served without it.
TEST_F(SocketLogOutputsTest, IpcServerServesLoopbackPeersOnlyUnlessRemotePeersAreAllowed) {
    struct Case {
        bool remotePeers;
        const char* address;
        bool loopback;
        bool served;
    } cases[] = {
        {false, "127.0.0.1", true, true},
        {false, "192.0.2.7", false, false},
        {true, "192.0.2.7", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.address) + (c.remotePeers ? " remote allowed" : ""));
        LoggerImplementation& logger = makeLogger();
        ASSERT_TRUE(logger.startIpcServer(0, c.remotePeers));
        // The adapter's callback, with a peer the test cannot bring onto a real socket.
        const int id = 4711;
        logger.socketStreamServer()->onClientConnected(
            id, std::make_shared<FakeConnection>(id, c.address, c.loopback));
        // The count of the log server tells whether the peer was passed on to it or turned away.
        EXPECT_EQ(c.served ? 1u : 0u, logger.ipcLogServer()->clientCount());
        // Also called for the peer that was turned away, for which the count must simply stay at
        // 0.
        logger.socketStreamServer()->onClientDisconnected(id);
        EXPECT_EQ(0u, logger.ipcLogServer()->clientCount());
        // Ends this logger and its server before the next turn. Otherwise makeLogger() would build
        // the new one while the old one still runs.
        m_Logger.reset();
    }
}

TEST_F(SocketLogOutputsTest, WithoutTheOutputsInstalledNothingChanges) {
    // Takes back what SetUp() installed; every socket or IPC output must then be refused and no
    // stream may appear.
    ISocketLogOutputs::install(nullptr);
    LoggerImplementation& logger = makeLogger();
    EXPECT_FALSE(logger.addSocketServer(0, false));
    EXPECT_FALSE(logger.addSocketClient("127.0.0.1", 1, false));
    EXPECT_FALSE(logger.useIpcClient("127.0.0.1", 1));
    EXPECT_FALSE(logger.startIpcServer(0));
    EXPECT_FALSE(logger.outputStream());
    installSocketLogOutputs();
    // Installing twice must do no harm, and the logger made before the install can use the outputs
    // from now on.
    installSocketLogOutputs();
    EXPECT_TRUE(ISocketLogOutputs::installed());
    EXPECT_TRUE(logger.addSocketServer(0, false));
}

}  // namespace
