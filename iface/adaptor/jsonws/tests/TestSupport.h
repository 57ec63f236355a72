#pragma once

// Helpers of the transport's tests: a running agent, fake connection queues, a recorder of log
// lines, free ports and a WebSocket client on websocketpp that collects what it receives.

#include "core/Agent.h"
#include "core/AutoPtr.h"
#include "core/Memory.h"
#include "core/Procedure.h"
#include "core/RefCountedPtr.h"
#include "core/ThreadedAgentBuilder.h"
#include "jsonws/DefaultCommunicationTask.h"
#include "jsonws/IMessageQueue.h"
#include "log/Context.h"
#include "log/IMessageLogger.h"
#include "qztest/Loopback.h"
#include "log/LogGlobals.h"

#include <json/json.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {
namespace test {

// Generous bound for waits that only fail when the code under test is broken.
constexpr std::chrono::seconds FAILURE_BOUND(20);

// A started single-threaded agent that stops when the object goes: a LoopAgent when asked, or
// when the suite runs on the loop (QZ_JSONWS_TEST_LOOP).
class RunningAgent {
public:
    explicit RunningAgent(const char* name = "JsonWsTest", bool loop = false);
    ~RunningAgent();
    const core::Agent& agent() const { return m_Agent; }
    // Runs the function as a job on the agent and waits until it has run.
    void run(const std::function<void()>& function);
    // Waits until every job posted so far has run.
    void settle() {
        run([] {});
    }

private:
    core::Agent m_Agent;
};

// Collects the texts a connection would send.
class FakeQueue : public IMessageQueue {
public:
    void send(std::string text) override;
    std::vector<std::string> sent();
    void clear();
    // Waits until at least n texts were sent.
    bool waitCount(std::size_t n);
    // How often the task asked the endpoint to look at the flow again.
    void resumeReading() override { ++resumes; }
    std::atomic<int> resumes{0};
    // What the endpoint finds of the peer when the task asks (the server looks at the socket),
    // and how often the task had the peer asked (the server pings it).
    bool peerLeft() override { return hasClosed() || left.load(); }
    void askPeer() override { ++asked; }
    std::atomic<bool> left{false};
    std::atomic<int> asked{0};

private:
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
    std::vector<std::string> m_Sent;
};

core::memory::Model* testModel();

template <class T, class... Args>
core::AutoPtr<T> makeCounted(Args&&... args) {
    return core::AutoPtr<T>(core::memory::pointer::refcounted::RefCountedPtr<T>::create(
        testModel(), std::forward<Args>(args)...));
}

// The text lines logged while it is installed.
class LogRecorder : public base::log::IMessageLogger {
public:
    struct Line {
        std::string context;
        int level;
        std::string text;
        std::string argument;  // a limiter's report of the lines it dropped before this one
    };
    LogRecorder();
    ~LogRecorder() override;

    bool registerContext(const std::shared_ptr<base::log::Anchor>&, int, int) override {
        return true;
    }
    bool contextMessage(const std::shared_ptr<base::log::Anchor>&, uint16_t, const std::string&,
                        uint32_t, const NDltTender::DltTender&) override {
        return true;
    }
    bool logText(const std::shared_ptr<base::log::Anchor>& anchor, const std::string& text,
                 const std::string&, int level, uint32_t, const NDltTender::DltTender&) override;
    bool logMessage(const std::shared_ptr<base::log::Anchor>&, int,
                    const google::protobuf::MessageLite&, const NDltTender::DltTender&) override {
        return true;
    }
    bool logBinary(const std::shared_ptr<base::log::Anchor>&, uint32_t, const std::string&, int,
                   uint32_t, const NDltTender::DltTender&) override {
        return true;
    }

    std::vector<Line> lines();
    // Lines at the level whose text contains the fragment.
    std::vector<std::string> find(int level, const std::string& fragment);
    std::size_t count(int level, const std::string& fragment) {
        return find(level, fragment).size();
    }
    bool waitFor(int level, const std::string& fragment, std::size_t times = 1);
    void clear();

private:
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
    std::vector<Line> m_Lines;
};

// Installs the recorder as the process's log back end for the lifetime of the object.
class ScopedLogRecorder {
public:
    ScopedLogRecorder();
    ~ScopedLogRecorder();
    LogRecorder& operator*() { return *m_Recorder; }
    LogRecorder* operator->() { return m_Recorder.get(); }

private:
    std::shared_ptr<LogRecorder> m_Recorder;
};

// A TCP port on 127.0.0.1 that was free a moment ago.
using qztest::freePort;

// Holds a listening socket on a port of 127.0.0.1 so that nobody else can listen there.
class PortBlocker {
public:
    PortBlocker();
    ~PortBlocker();
    PortBlocker(const PortBlocker&) = delete;
    PortBlocker& operator=(const PortBlocker&) = delete;
    uint16_t port() const { return m_Port; }

private:
    int m_Fd;
    uint16_t m_Port = 0;
};

// Parses a reply; null when it is not JSON.
Json::Value parseReply(const std::string& text);
// The compact form the transport writes (with its line feed).
std::string compact(const Json::Value& value);

// A WebSocket client on its own thread that collects received messages in order.
class TestClient {
public:
    // Connects to ws://127.0.0.1:<port>/ and waits until open (or failed).
    explicit TestClient(uint16_t port);
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    bool isOpen();
    // A text frame (binary when asked).
    void send(const std::string& text, bool binary = false);
    // The next received message, waiting up to the bound; false when none came.
    bool next(std::string& message, std::chrono::milliseconds wait = FAILURE_BOUND);
    // The next message parsed, or null.
    Json::Value nextJson(std::chrono::milliseconds wait = FAILURE_BOUND);
    // Sends a request of the built-in interface with the token and returns the reply that
    // carries it, skipping nothing: proves that nothing else was received before it.
    bool probe(int token);
    bool waitClosed(std::chrono::milliseconds wait = FAILURE_BOUND);
    // The close code and reason the server sent (0 / empty when none).
    int closeCode();
    std::string closeReason();
    void close(int code = 1000, const std::string& reason = std::string());

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

// A WebSocket peer that writes and reads frames by hand, for what a library client never sends.
class RawClient {
public:
    struct Frame {
        bool fin = false;
        uint8_t opcode = 0;
        bool masked = false;
        std::string header;  // the frame's bytes before its payload
        std::string payload;  // unmasked
    };
    enum : uint8_t {
        CONTINUATION = 0x0,
        TEXT = 0x1,
        BINARY = 0x2,
        CLOSE = 0x8,
        PING = 0x9,
        PONG = 0xA
    };

    // Connects to 127.0.0.1:<port> and performs the opening handshake (or sends the given bytes
    // instead). A receive buffer size other than 0 is set before connecting.
    explicit RawClient(uint16_t port, int receiveBuffer = 0,
                       const std::string& handshake = std::string());
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    // Whether the server answered the handshake with 101.
    bool isUpgraded() const { return m_Upgraded; }
    const std::string& handshakeResponse() const { return m_Response; }
    bool sendFrame(uint8_t opcode, const std::string& payload, bool fin = true, bool masked = true,
                   uint8_t rsv = 0);
    bool sendRaw(const std::string& bytes);
    // Writes what the socket takes at once; -1 when the connection is gone.
    long sendSome(const std::string& bytes);
    // The bytes of one frame as a client writes it (masked).
    static std::string encodeFrame(uint8_t opcode, const std::string& payload, bool fin = true,
                                   bool masked = true, uint8_t rsv = 0);
    // False at the end of the stream or when nothing complete came in time.
    bool readFrame(Frame& frame, std::chrono::milliseconds wait = FAILURE_BOUND);
    // Skips data frames up to a close frame and answers its status code; -1 when the stream
    // ended without one, 1005 for a close frame without a code.
    int readClose();
    // Text of the next data frame; empty when none.
    std::string readText();
    void closeSocket();

private:
    friend class RawServer;
    RawClient() = default;
    bool fill(std::size_t count, std::chrono::steady_clock::time_point deadline);

    int m_Fd = -1;
    bool m_Upgraded = false;
    std::string m_Response;
    std::string m_Buffer;
};

// A WebSocket server on a free port of 127.0.0.1 that answers opening handshakes by hand, for
// what a library server never sends. A receive buffer size other than 0 is set on its sockets.
class RawServer {
public:
    explicit RawServer(int receiveBuffer = 0);
    ~RawServer();
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;
    uint16_t port() const { return m_Port; }
    // The next connection, its handshake answered with 101; null when none came in time. Its
    // frames are written unmasked, as a server's.
    std::unique_ptr<RawClient> accept();

private:
    int m_Fd = -1;
    uint16_t m_Port = 0;
};

class TestProvider;

// A communication task with a server on the port (none for port 0), the availability provider
// and a connected provider "PelliumBL" / "com.quellor.navigation.Test" with "Echo" and
// "Status", run on an agent of its own.
class ServedTask {
public:
    explicit ServedTask(uint16_t port, const WebsocketSettings& settings = WebsocketSettings());
    ~ServedTask();
    ServedTask(const ServedTask&) = delete;
    ServedTask& operator=(const ServedTask&) = delete;

    DefaultCommunicationTask& task() { return *m_Task; }
    RunningAgent& runner() { return m_Runner; }
    TestProvider& provider() { return *m_Provider; }
    uint16_t port() const { return m_Port; }

    void start();
    void stop();
    // The number of open connections, read on the agent.
    std::size_t connections();
    // Waits until the task holds exactly n connections.
    bool waitConnections(std::size_t n);

private:
    uint16_t m_Port;
    RunningAgent m_Runner;
    std::unique_ptr<DefaultCommunicationTask> m_Task;
    core::AutoPtr<TestProvider> m_Provider;
};

}  // namespace test
}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
