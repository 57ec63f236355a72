// Round trip of a request through the JSON transport (WebSocket server, communication task,
// dispatcher, a trivial provider and back) with 1 and 16 clients, against a bare websocketpp
// echo server built the same way (asio without TLS, TCP_NODELAY, logging off), measured in the
// same run: latency p50 and p99 and round trips per second. A third server takes the whole road
// of a Lifecycle getter: the generated JSON provider reads the request, calls GetVersion on a
// manager-side Lifecycle on an agent of its own (the recording fake, answering at once without
// writing anything down) and writes the result back. Last, values pushed to one registered JSON
// peer: Guidance's next maneuver beside DestinationMemory's waypoint count, p50 from the push to
// the frame and pushes per second of a burst.
//
//   ./bench/jsonws/bench_jsonws [round trips with one client, default 4000 [rounds, default 5]]
//   ./bench/jsonws/bench_jsonws --only <road> [round trips [clients]]   one road, for profiles
// A quarter of the round trips is made by each of the 16 clients. The task runs on the agent the
// communication manager gives it, whose thread is also the server's event loop; the same two
// roads on a single-threaded agent with the server on a thread of its own ("handed" rows: every
// request handed to the task's thread and its answer back) are measured in the same rounds, and
// the Lifecycle road once more on a loop that sleeps at once also while a reply is awaited ("lc
// nospin" rows: the loop as it was before it polled for replies).
//
// Then, for the transport and the Lifecycle road, the one-client latency while another peer
// floods the server with requests and never reads its answers (it is reconnected whenever the
// server closes it), beside the quiet figure of the same run, and the CPU time the process
// spends while a server with a connected client has nothing to do.

#include "LoopbackPorts.h"
#include "comm/DynamicProxy.h"
#include "comm/LocalProxy.h"
#include "core/Agent.h"
#include "core/Memory.h"
#include "core/Procedure.h"
#include "core/RefCountedPtr.h"
#include "core/ThreadedAgentBuilder.h"
#include "jsonws/DefaultCommunicationTask.h"
#include "jsonws/InterfaceStatusProvider.h"
#include "jsonws/LoopAgent.h"
#include "jsonws/Provider.h"
#include "../DroppingLogger.h"
#include "log/IMessageLogger.h"
#include "log/LogGlobals.h"

#include "idl/jsonws/navigation/DestinationMemoryProvider.h"
#include "idl/jsonws/navigation/Guidance.h"
#include "idl/jsonws/navigation/GuidanceProvider.h"
#include "idl/jsonws/navigation/LifecycleProvider.h"
#include "idl/testing/navigation/DestinationMemory.h"
#include "idl/testing/navigation/Guidance.h"
#include "idl/testing/navigation/Lifecycle.h"

#include <websocketpp/client.hpp>
#include <websocketpp/config/asio_no_tls.hpp>
#include <websocketpp/config/asio_no_tls_client.hpp>
#include <websocketpp/server.hpp>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace qz::iface::adaptor::jsonws;
using Clock = std::chrono::steady_clock;
using Handle = websocketpp::connection_hdl;

const char* const COMPONENT = "PelliumBL";
const char* const INTERFACE = "com.quellor.bench.Bench";

using qzbench::freePort;

template <class Endpoint>
void quiet(Endpoint& endpoint) {
    endpoint.clear_access_channels(websocketpp::log::alevel::all);
    endpoint.clear_error_channels(websocketpp::log::elevel::all);
}

template <class Endpoint>
void noDelay(Endpoint& endpoint, Handle handle) {
    boost::system::error_code ignored;
    endpoint.get_con_from_hdl(handle)->get_raw_socket().set_option(
        boost::asio::ip::tcp::no_delay(true), ignored);
}

// The trivial provider: "Echo" answers with its args at once.
class BenchProvider : public Provider {
public:
    BenchProvider() : Provider(COMPONENT, INTERFACE) { setConnectedFlag(true); }
};

class EchoHandler : public MethodMessageHandler {
public:
    explicit EchoHandler(Provider* owner) : m_Owner(owner) {}
    std::string getComponent() const override { return m_Owner->getComponent(); }
    std::string getInterface() const override { return m_Owner->getInterface(); }
    std::string getName() const override { return "Echo"; }
    bool processRequest(const Json::Value& args, const Json::Value& token,
                        uint32_t connection) override {
        return m_Owner->sendResult(makeAddress(), args, token, connection);
    }

private:
    Provider* m_Owner;
};

// The agent of the task under test: the kind the communication manager gives it, whose thread
// runs the server's event loop too, or (the former road, for comparison in the same run) a
// single-threaded agent, with the server on a thread of its own.
// LOOP_NO_SPIN: the loop sleeps at once also while a reply is awaited (for comparison).
enum class TaskAgent { LOOP, HANDED_OVER, LOOP_NO_SPIN };

qz::core::exec::AgentProviderBase* newTaskAgent(TaskAgent kind) {
    if (kind == TaskAgent::LOOP) return new LoopAgent();
    if (kind == TaskAgent::LOOP_NO_SPIN) return new LoopAgent(false, std::chrono::microseconds(0));
    return new qz::core::exec::SingleThreadedAgent();
}

// The transport under test on its own agent.
class TransportServer {
public:
    // With the trivial provider.
    explicit TransportServer(uint16_t port, TaskAgent kind = TaskAgent::LOOP)
        : TransportServer(port, kind, [](TransportServer& server) {
        using qz::core::memory::pointer::refcounted::RefCountedPtr;
        qz::core::AutoPtr<Provider> provider(RefCountedPtr<BenchProvider>::create(&server.m_Model));
        provider->addMethodHandler(
            "Echo", qz::core::AutoPtr<MethodMessageHandler>(
                        RefCountedPtr<EchoHandler>::create(&server.m_Model, provider.get())));
        return provider;
    }) {}
    // With the provider that `make` builds on the task.
    TransportServer(uint16_t port, TaskAgent kind,
                    const std::function<qz::core::AutoPtr<Provider>(TransportServer&)>& make)
        : m_Agent(newTaskAgent(kind)) {
        m_Agent.getImplementation()->start("JsonWsBench");
        m_Agent.getImplementation()->releaseStartup();
        WebsocketSettings settings;
        settings.maxConnections = 64;
        m_Task.reset(new DefaultCommunicationTask(qz::core::ResourcesBinder(&m_Model, m_Agent),
                                                  port, settings));
        m_Task->registerProvider(make(*this));
        onAgent([this] { m_Task->start(); });
    }
    DefaultCommunicationTask* task() const { return m_Task.get(); }
    // Waits until the provider serves: its availability report has reached it on the agent.
    void waitConnected(const Provider& provider) {
        for (;;) {
            bool connected = false;
            onAgent([&] { connected = provider.isConnected(); });
            if (connected) return;
            std::this_thread::yield();
        }
    }
    // Stops the task and releases its providers; the agent keeps running.
    void shutDown() {
        onAgent([this] {
            if (!m_Task) return;
            m_Task->stop();
            m_Task.reset();
        });
    }
    // Lets the jobs queued so far run.
    void settle() {
        onAgent([] {});
    }
    ~TransportServer() {
        shutDown();
        m_Agent.getImplementation()->stop();
        m_Agent.getImplementation()->join();
        m_Agent.getImplementation()->detach();
    }

private:
    void onAgent(std::function<void()> function) {
        std::promise<void> done;
        qz::core::exec::Procedure procedure([&](bool run) {
            if (run) function();
            done.set_value();
        });
        m_Agent.post(procedure);
        done.get_future().wait();
    }

    qz::core::memory::DefaultModel m_Model;
    qz::core::Agent m_Agent;
    std::unique_ptr<DefaultCommunicationTask> m_Task;
};

// The whole road of a generated provider on the transport's task and the recording fake of its
// manager-side interface on an agent of its own: a Lifecycle getter, and pushed signal values.
template <class GeneratedProvider, class Fake>
class ProviderRoad {
public:
    using Mgr = typename GeneratedProvider::Interface;

    explicit ProviderRoad(uint16_t port, TaskAgent kind = TaskAgent::LOOP)
        : m_ServerAgent(startedAgent("JsonWsBenchServer")) {
        m_Fake.setAutoAnswer(1);
        m_Fake.setRecordEvents(false);
        const qz::comm::DynamicProxy<Mgr> proxy(
            qz::comm::LocalProxy<Mgr>(m_ServerAgent, qz::core::AutoPtr<Mgr>(&m_Fake, nullptr)));
        m_Transport.reset(new TransportServer(port, kind, [this, &proxy](TransportServer& server) {
            using qz::core::memory::pointer::refcounted::RefCountedPtr;
            m_Provider = qz::core::AutoPtr<Provider>(RefCountedPtr<GeneratedProvider>::create(
                server.task()->getModel(), server.task(), proxy, "PelliumBL",
                GeneratedProvider::INTERFACE_NAME));
            return m_Provider;
        }));
        m_Transport->waitConnected(*m_Provider);
    }
    ~ProviderRoad() {
        // Calls still on their way (a flooder's requests read before it went) are answered to
        // the provider, which must still be there: the task's queue, then the fake's answers,
        // a few times over for what the server still read from the closed flooder.
        for (int pass = 0; pass < 3; ++pass) {
            m_Transport->settle();
            settle();
        }
        // The provider signs its subscriptions out as it goes; their ends come back as jobs from
        // the task's memory, which must still be there when they run.
        m_Provider.reset();
        m_Transport->shutDown();
        settle(m_ServerAgent);
        m_Transport->settle();
        m_Transport.reset();
        m_ServerAgent.getImplementation()->stop();
        m_ServerAgent.getImplementation()->join();
        m_ServerAgent.getImplementation()->detach();
    }
    Fake& fake() { return m_Fake; }
    // Lets what the fake's agent and the task queued so far run.
    void settle() {
        settle(m_ServerAgent);
        m_Transport->settle();
    }

private:
    static void settle(const qz::core::Agent& agent) {
        std::promise<void> done;
        qz::core::exec::Procedure procedure([&](bool) { done.set_value(); });
        if (agent.post(procedure)) done.get_future().wait();
    }
    static qz::core::Agent startedAgent(const char* name) {
        qz::core::Agent agent(new qz::core::exec::SingleThreadedAgent());
        agent.getImplementation()->start(name);
        agent.getImplementation()->releaseStartup();
        return agent;
    }

    qz::core::Agent m_ServerAgent;
    Fake m_Fake;
    qz::core::AutoPtr<Provider> m_Provider;
    std::unique_ptr<TransportServer> m_Transport;
};

using LifecycleRoad =
    ProviderRoad<qz::iface::adaptor::jsonws::com::quellor::navigation::LifecycleProvider,
                 qz::iface::testing::com::quellor::navigation::LifecycleFakeServer>;

// The baseline: answers every message with its own payload, on the endpoint thread.
class BareEchoServer {
public:
    explicit BareEchoServer(uint16_t port) {
        quiet(m_Server);
        m_Server.init_asio();
        m_Server.set_reuse_addr(true);
        m_Server.set_tcp_post_init_handler([this](Handle h) { noDelay(m_Server, h); });
        m_Server.set_message_handler([this](Handle h, Server::message_ptr message) {
            websocketpp::lib::error_code ec;
            m_Server.send(h, message->get_payload(), message->get_opcode(), ec);
        });
        m_Server.set_listen_backlog(128);
        m_Server.listen(
            boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
        m_Server.start_accept();
        m_Thread = std::thread([this] { m_Server.run(); });
    }
    ~BareEchoServer() {
        m_Server.stop();
        m_Thread.join();
    }

private:
    using Server = websocketpp::server<websocketpp::config::asio>;
    Server m_Server;
    std::thread m_Thread;
};

// One client on its own thread doing closed-loop round trips: the next request leaves when the
// reply to the previous one came in.
class BenchClient {
public:
    // method: the interface and operation; echo: args that the trivial provider sends back.
    BenchClient(uint16_t port, int warmup, int count, const std::string& method, bool echo)
        : m_Method(method), m_Echo(echo), m_Warmup(warmup), m_Count(count) {
        quiet(m_Client);
        m_Client.init_asio();
        m_Client.set_tcp_post_init_handler([this](Handle h) { noDelay(m_Client, h); });
        m_Client.set_open_handler([this](Handle) { m_Opened.set_value(); });
        m_Client.set_message_handler([this](Handle h, Client::message_ptr) { onReply(h); });
        m_Latencies.reserve(static_cast<std::size_t>(count));
        websocketpp::lib::error_code ec;
        auto connection =
            m_Client.get_connection("ws://127.0.0.1:" + std::to_string(port) + "/", ec);
        m_Handle = connection->get_handle();
        m_Client.connect(connection);
        m_Thread = std::thread([this] { m_Client.run(); });
        m_Opened.get_future().wait();
    }
    ~BenchClient() {
        m_Client.stop();
        m_Thread.join();
    }

    void go() {
        m_Client.get_io_service().post([this] { sendNext(); });
    }
    void wait() { m_Done.get_future().wait(); }
    const std::vector<double>& latencies() const { return m_Latencies; }

private:
    using Client = websocketpp::client<websocketpp::config::asio_client>;

    void sendNext() {
        ++m_Sent;
        const std::string request =
            "{\"type\":\"request\",\"component\":\"PelliumBL\",\"method\":\"" + m_Method +
            "\"," + (m_Echo ? "\"args\":{\"n\":" + std::to_string(m_Sent) + "}," : std::string()) +
            "\"token\":" + std::to_string(m_Sent) + "}";
        m_Start = Clock::now();
        websocketpp::lib::error_code ec;
        m_Client.send(m_Handle, request, websocketpp::frame::opcode::text, ec);
    }
    void onReply(Handle) {
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - m_Start).count();
        if (m_Sent > m_Warmup) m_Latencies.push_back(us);
        if (m_Sent < m_Warmup + m_Count)
            sendNext();
        else
            m_Done.set_value();
    }

    Client m_Client;
    std::thread m_Thread;
    Handle m_Handle;
    std::string m_Method;
    bool m_Echo;
    std::promise<void> m_Opened;
    std::promise<void> m_Done;
    int m_Warmup;
    int m_Count;
    int m_Sent = 0;
    Clock::time_point m_Start;
    std::vector<double> m_Latencies;
};

// One peer registered for one signal; counts the signals that arrive and when the last came.
class SignalClient {
public:
    SignalClient(uint16_t port, const std::string& signal) {
        quiet(m_Client);
        m_Client.init_asio();
        m_Client.set_tcp_post_init_handler([this](Handle h) { noDelay(m_Client, h); });
        m_Client.set_open_handler([this](Handle) { m_Opened.set_value(); });
        m_Client.set_message_handler([this](Handle, Client::message_ptr) {
            std::lock_guard<std::mutex> lock(m_Mutex);
            ++m_Count;
            m_Last = Clock::now();
            m_Changed.notify_all();
        });
        websocketpp::lib::error_code ec;
        auto connection =
            m_Client.get_connection("ws://127.0.0.1:" + std::to_string(port) + "/", ec);
        m_Handle = connection->get_handle();
        m_Client.connect(connection);
        m_Thread = std::thread([this] { m_Client.run(); });
        m_Opened.get_future().wait();
        m_Client.send(m_Handle,
                      "{\"type\":\"register\",\"component\":\"PelliumBL\",\"signal\":\"" + signal +
                          "\",\"forceSend\":true}",
                      websocketpp::frame::opcode::text, ec);
    }
    ~SignalClient() {
        m_Client.stop();
        m_Thread.join();
    }
    long count() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Count;
    }
    // When the count-th signal arrived.
    Clock::time_point waitFor(long count) {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [&] { return m_Count >= count; });
        return m_Last;
    }

private:
    using Client = websocketpp::client<websocketpp::config::asio_client>;
    Client m_Client;
    std::thread m_Thread;
    Handle m_Handle;
    std::promise<void> m_Opened;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    long m_Count = 0;
    Clock::time_point m_Last;
};

struct PushFigures {
    double p50 = 0;
    double perSecond = 0;
};

// Pushes of one attribute from the fake's side to one registered peer: the p50 from push to
// frame, one at a time, then the rate of a burst.
template <class Attribute, class Road>
PushFigures measurePushes(Road& road, const std::string& signal,
                          const typename Attribute::Record::status_type& value, int count) {
    SignalClient peer(road.port, signal);
    // Registered once the forced first signal came back.
    long seen = 1;
    peer.waitFor(seen);
    std::vector<double> micros;
    for (int i = 0; i < count; ++i) {
        const Clock::time_point start = Clock::now();
        road.road.fake().template push<Attribute>(value);
        const Clock::time_point arrived = peer.waitFor(++seen);
        micros.push_back(std::chrono::duration<double, std::micro>(arrived - start).count());
    }
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < count; ++i) road.road.fake().template push<Attribute>(value);
    peer.waitFor(seen + count);
    PushFigures figures;
    std::sort(micros.begin(), micros.end());
    figures.p50 = micros[micros.size() / 2];
    figures.perSecond = count / std::chrono::duration<double>(Clock::now() - start).count();
    return figures;
}

template <class R>
struct PortedRoad {
    PortedRoad() : port(freePort()), road(port) {}
    uint16_t port;
    R road;
};

struct Figures {
    double p50 = 0;
    double p99 = 0;
    double perSecond = 0;
};

const char* const ECHO_METHOD = "com.quellor.bench.Bench.Echo";
const char* const GET_VERSION = "com.quellor.navigation.Lifecycle.GetVersion";

Figures measure(uint16_t port, int clients, int count, const char* method = ECHO_METHOD) {
    std::vector<std::unique_ptr<BenchClient>> peers;
    for (int i = 0; i < clients; ++i)
        peers.emplace_back(new BenchClient(port, count / 10, count, method, method == ECHO_METHOD));
    const Clock::time_point start = Clock::now();
    for (auto& peer : peers) peer->go();
    for (auto& peer : peers) peer->wait();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (auto& peer : peers)
        all.insert(all.end(), peer->latencies().begin(), peer->latencies().end());
    std::sort(all.begin(), all.end());
    Figures figures;
    figures.p50 = all[all.size() / 2];
    figures.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    // Warm-up round trips included in the rate: they ran in the same wall time.
    figures.perSecond = clients * (count + count / 10) / seconds;
    return figures;
}

// A peer that writes request frames as fast as its socket takes them and never reads; a
// connection the server closes is replaced by a new one.
// A peer of the server's own making: a socket that has done the WebSocket handshake and
// reads no further (a receive buffer of `receiveBuffer` bytes when not 0); -1 on failure.
int connectRawPeer(std::uint16_t port, int receiveBuffer) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const std::string handshake =
        "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    std::string response;
    char c;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::send(fd, handshake.data(), handshake.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(handshake.size())) {
        ::close(fd);
        return -1;
    }
    while (response.find("\r\n\r\n") == std::string::npos && ::recv(fd, &c, 1, 0) == 1)
        response += c;
    return fd;
}

class Flooder {
public:
    Flooder(uint16_t port, const std::string& method) : m_Port(port) {
        const std::string payload =
            "{\"type\":\"request\",\"component\":\"PelliumBL\",\"method\":\"" + method +
            "\",\"token\":1}";
        std::string frame;
        frame += static_cast<char>(0x81);
        frame += static_cast<char>(0x80 | payload.size());  // payloads stay below 126 bytes
        const char key[4] = {0x11, 0x22, 0x33, 0x44};
        frame.append(key, 4);
        for (std::size_t i = 0; i < payload.size(); ++i)
            frame += static_cast<char>(payload[i] ^ key[i % 4]);
        for (int i = 0; i < 64; ++i) m_Batch += frame;
        m_Thread = std::thread([this] { run(); });
    }
    ~Flooder() {
        m_Stop = true;
        m_Thread.join();
    }
    std::size_t connections() const { return m_Connections; }

private:
    int connect() {
        const int fd = connectRawPeer(m_Port, 4096);
        if (fd < 0) return -1;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ++m_Connections;
        return fd;
    }
    void run() {
        int fd = -1;
        std::size_t offset = 0;
        while (!m_Stop) {
            if (fd < 0 && (fd = connect()) < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            const ssize_t n = ::send(fd, m_Batch.data() + offset, m_Batch.size() - offset,
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                offset = (offset + static_cast<std::size_t>(n)) % m_Batch.size();
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                pollfd descriptor{fd, POLLOUT, 0};
                ::poll(&descriptor, 1, 10);
            } else {
                ::close(fd);  // closed by the server: the next connection starts on a frame
                fd = -1;
                offset = 0;
            }
        }
        if (fd >= 0) ::close(fd);
    }

    uint16_t m_Port;
    std::string m_Batch;
    std::atomic<bool> m_Stop{false};
    std::atomic<std::size_t> m_Connections{0};
    std::thread m_Thread;
};

// A peer that sends large texts within the bounds back to back: requests of GetVersion whose
// args are an array of `values` zeros (1,190,000 by default: 2.4 MB, just under the values a
// message may hold), written as fast as its socket takes them, and reads every answer.
class BigTexts {
public:
    BigTexts(uint16_t port, std::size_t values = 1190000) : m_Port(port) {
        std::string payload = "{\"type\":\"request\",\"component\":\"PelliumBL\",\"method\":\"" +
                              std::string(GET_VERSION) + "\",\"token\":1,\"args\":[";
        payload.reserve(payload.size() + 2 * values + 2);
        for (std::size_t i = 0; i < values; ++i) payload += i ? ",0" : "0";
        payload += "]}";
        // Masked with the key 0: the payload as it is.
        m_Frame += static_cast<char>(0x81);
        m_Frame += static_cast<char>(0x80 | 127);
        for (int shift = 56; shift >= 0; shift -= 8)
            m_Frame += static_cast<char>((payload.size() >> shift) & 0xff);
        m_Frame.append(4, '\0');
        m_Frame += payload;
        m_Thread = std::thread([this] { run(); });
    }
    ~BigTexts() {
        m_Stop = true;
        m_Thread.join();
    }
    std::size_t answered() const { return m_Answered; }
    std::size_t bytes() const { return m_Frame.size(); }

private:
    int connect() { return connectRawPeer(m_Port, 0); }
    // Writes texts back to back and reads whatever comes, as both are possible; false when the
    // server closed the connection.
    bool serve(int fd) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        std::size_t offset = 0;
        char buffer[65536];
        while (!m_Stop) {
            pollfd descriptor{fd, POLLIN | POLLOUT, 0};
            if (::poll(&descriptor, 1, 50) <= 0) continue;
            if (descriptor.revents & POLLIN) {
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return false;
                // Answers are small: a read that holds a frame's start counts one (close enough).
                if (n > 0) ++m_Answered;
            }
            if (descriptor.revents & POLLOUT) {
                const ssize_t n = ::send(fd, m_Frame.data() + offset, m_Frame.size() - offset,
                                         MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
                if (n > 0) offset = (offset + static_cast<std::size_t>(n)) % m_Frame.size();
            }
            if (descriptor.revents & (POLLERR | POLLHUP)) return false;
        }
        return false;
    }
    void run() {
        while (!m_Stop) {
            const int fd = connect();
            if (fd < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            serve(fd);
            ::close(fd);
        }
    }

    uint16_t m_Port;
    std::string m_Frame;
    std::atomic<bool> m_Stop{false};
    std::atomic<std::size_t> m_Answered{0};
    std::thread m_Thread;
};

// The one-client figures of the Lifecycle road while `peers` peers send large texts.
Figures measureBesideBigTexts(uint16_t port, int count, int peers, std::size_t& answered) {
    std::vector<std::unique_ptr<BigTexts>> senders;
    for (int i = 0; i < peers; ++i) senders.emplace_back(new BigTexts(port));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Figures figures = measure(port, 1, count, GET_VERSION);
    for (const auto& sender : senders) answered += sender->answered();
    return figures;
}

// The one-client figures while a flooder runs against the same server.
Figures measureFlooded(uint16_t port, int count, const char* method, std::size_t& floods) {
    Flooder flooder(port, method);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const Figures figures = measure(port, 1, count, method);
    floods += flooder.connections();
    return figures;
}

double processCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Percent of one core the whole process uses over the window while nothing happens.
double idlePercent(std::chrono::milliseconds window) {
    const double cpu = processCpuSeconds();
    const Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(window);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    return 100.0 * (processCpuSeconds() - cpu) / wall;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

// One road alone, one client, for instruction counts (valgrind --tool=callgrind): the count of
// two runs with different numbers of round trips, divided by the difference, is one round
// trip's, whatever the machine's load.
// Also the voluntary context switches of the whole process per round trip, warm-up included
// (every sleep of a thread that is woken again, the bench client's too): a count the load
// hardly changes.
long voluntarySwitches() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

// Time on a processor of every thread of the process (/proc/self/task/*/schedstat, ns), with
// its name: with many clients the server's busiest thread bounds the rate, and how much of the
// wall time it is busy tells whether it waits for another thread.
struct ThreadTime {
    std::string name;
    unsigned long long ns = 0;
    long switches = 0;  // voluntary
};
std::map<long, ThreadTime> threadTimes() {
    std::map<long, ThreadTime> out;
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) return out;
    while (dirent* entry = ::readdir(tasks)) {
        const long tid = std::atol(entry->d_name);
        if (tid <= 0) continue;
        const std::string dir = std::string("/proc/self/task/") + entry->d_name;
        ThreadTime time;
        if (std::FILE* file = std::fopen((dir + "/schedstat").c_str(), "r")) {
            if (std::fscanf(file, "%llu", &time.ns) != 1) time.ns = 0;
            std::fclose(file);
        }
        if (std::FILE* file = std::fopen((dir + "/status").c_str(), "r")) {
            char line[256];
            while (std::fgets(line, sizeof(line), file))
                if (std::sscanf(line, "voluntary_ctxt_switches: %ld", &time.switches) == 1) break;
            std::fclose(file);
        }
        if (std::FILE* file = std::fopen((dir + "/comm").c_str(), "r")) {
            char name[64] = {};
            if (std::fgets(name, sizeof(name), file)) time.name = name;
            std::fclose(file);
            if (!time.name.empty() && time.name.back() == '\n') time.name.pop_back();
        }
        out[tid] = time;
    }
    ::closedir(tasks);
    return out;
}

int runOnly(const std::string& road, int count, int clients) {
    const uint16_t port = freePort();
    Figures f;
    long switches = 0;
    struct Busy {
        unsigned long long ns;
        long switches;
        std::string name;
        bool operator<(const Busy& other) const { return ns < other.ns; }
    };
    std::vector<Busy> busiest;
    double wallNs = 0;
    const auto measured = [&](auto&&... arguments) {
        const long before = voluntarySwitches();
        const std::map<long, ThreadTime> times = threadTimes();
        const Clock::time_point start = Clock::now();
        Figures figures = measure(arguments...);
        wallNs = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        for (const auto& entry : threadTimes()) {
            const auto was = times.find(entry.first);
            const bool known = was != times.end();
            busiest.push_back(Busy{entry.second.ns - (known ? was->second.ns : 0),
                                   entry.second.switches - (known ? was->second.switches : 0),
                                   entry.second.name});
        }
        std::sort(busiest.rbegin(), busiest.rend());
        switches = voluntarySwitches() - before;
        return figures;
    };
    if (road == "transport") {
        TransportServer server(port);
        f = measured(port, clients, count);
    } else if (road == "lifecycle") {
        LifecycleRoad server(port);
        f = measured(port, clients, count, GET_VERSION);
    } else if (road == "transport-nospin") {
        TransportServer server(port, TaskAgent::LOOP_NO_SPIN);
        f = measured(port, clients, count);
    } else if (road == "lifecycle-nospin") {
        LifecycleRoad server(port, TaskAgent::LOOP_NO_SPIN);
        f = measured(port, clients, count, GET_VERSION);
    } else if (road == "handed") {
        TransportServer server(port, TaskAgent::HANDED_OVER);
        f = measured(port, clients, count);
    } else if (road == "handed-lifecycle") {
        LifecycleRoad server(port, TaskAgent::HANDED_OVER);
        f = measured(port, clients, count, GET_VERSION);
    } else if (road == "echo") {
        BareEchoServer server(port);
        f = measured(port, clients, count);
    } else if (road == "big") {
        // Here `clients` is the number of peers sending large texts beside the one client.
        LifecycleRoad server(port);
        const Figures quiet = measure(port, 1, count, GET_VERSION);
        std::size_t answered = 0;
        const Clock::time_point start = Clock::now();
        const Figures big = measureBesideBigTexts(port, count, clients, answered);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("lifecycle, 1 client, %d round trips: quiet p50 %.1f us p99 %.1f us; beside %d "
                    "peer(s) sending 2.4 MB texts: p50 %.1f us p99 %.1f us (%.1f texts/s answered)\n",
                    count, quiet.p50, quiet.p99, clients, big.p50, big.p99, answered / seconds);
        return 0;
    } else {
        std::fprintf(stderr, "unknown road '%s'\n", road.c_str());
        return 2;
    }
    std::printf("%s, %d client(s), %d round trips each: p50 %.1f us, %.0f trips/s, %.2f voluntary "
                "switches per round trip\n",
                road.c_str(), clients, count, f.p50, f.perSecond,
                static_cast<double>(switches) / (static_cast<double>(count + count / 10) * clients));
    const double trips = static_cast<double>(count + count / 10) * clients;
    for (std::size_t i = 0; i < busiest.size() && i < 3; ++i)
        std::printf("  thread %-16s %6.2f us on a processor per round trip, %5.1f %% of the time, "
                    "%.2f voluntary switches per round trip\n",
                    busiest[i].name.c_str(), busiest[i].ns / 1000.0 / trips,
                    100.0 * busiest[i].ns / wallNs, busiest[i].switches / trips);
    return 0;
}

int main(int argc, char** argv) {
    qz::base::log::setMessageLogger(std::make_shared<qzbench::DroppingLogger>());
    qz::base::log::setContextMask(".*", qz::base::log::ENABLE_ERROR | qz::base::log::ENABLE_FATAL);
    qz::base::log::applyContextMasks();
    //   bench_jsonws --only <transport|lifecycle|transport-nospin|lifecycle-nospin|handed|
    //                        handed-lifecycle|echo|big>
    //                [round trips [clients, or for big the peers sending large texts]]
    if (argc > 2 && std::string(argv[1]) == "--only")
        return runOnly(argv[2], argc > 3 ? std::max(10, std::atoi(argv[3])) : 1000,
                       argc > 4 ? std::max(1, std::atoi(argv[4])) : 1);
    const int single = argc > 1 ? std::max(100, std::atoi(argv[1])) : 4000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    std::printf("medians of %d interleaved rounds, %d round trips per round with one client\n",
                rounds, single);
    std::printf("p50 and p99: lower is better; trips/s: higher is better. A ratio row gives the road's p50\n"
                "and p99 as multiples of the bare echo's (lower is better) and its trips/s as a share\n"
                "of the echo's (higher is better)\n");
    std::printf("%-8s %-10s %10s %10s %12s\n", "clients", "server", "p50 us", "p99 us", "trips/s");
    for (int clients : {1, 16}) {
        const int count = clients == 1 ? single : std::max(100, single / 4);
        // Rounds alternate between the servers, so that the load of a shared machine falls on
        // all alike.
        std::vector<double> t50, t99, tRate, l50, l99, lRate, b50, b99, bRate;
        std::vector<double> h50, h99, hRate, hl50, hl99, hlRate;  // the former, handed-over road
        std::vector<double> n50, n99, nRate;  // the Lifecycle road, the loop never polling
        for (int round = 0; round < rounds; ++round) {
            const uint16_t transportPort = freePort();
            {
                TransportServer server(transportPort);
                const Figures f = measure(transportPort, clients, count);
                t50.push_back(f.p50);
                t99.push_back(f.p99);
                tRate.push_back(f.perSecond);
            }
            const uint16_t lifecyclePort = freePort();
            {
                LifecycleRoad server(lifecyclePort);
                const Figures f = measure(lifecyclePort, clients, count, GET_VERSION);
                l50.push_back(f.p50);
                l99.push_back(f.p99);
                lRate.push_back(f.perSecond);
            }
            const uint16_t noSpinPort = freePort();
            {
                LifecycleRoad server(noSpinPort, TaskAgent::LOOP_NO_SPIN);
                const Figures f = measure(noSpinPort, clients, count, GET_VERSION);
                n50.push_back(f.p50);
                n99.push_back(f.p99);
                nRate.push_back(f.perSecond);
            }
            const uint16_t handedPort = freePort();
            {
                TransportServer server(handedPort, TaskAgent::HANDED_OVER);
                const Figures f = measure(handedPort, clients, count);
                h50.push_back(f.p50);
                h99.push_back(f.p99);
                hRate.push_back(f.perSecond);
            }
            const uint16_t handedLifecyclePort = freePort();
            {
                LifecycleRoad server(handedLifecyclePort, TaskAgent::HANDED_OVER);
                const Figures f = measure(handedLifecyclePort, clients, count, GET_VERSION);
                hl50.push_back(f.p50);
                hl99.push_back(f.p99);
                hlRate.push_back(f.perSecond);
            }
            const uint16_t barePort = freePort();
            {
                BareEchoServer server(barePort);
                const Figures f = measure(barePort, clients, count);
                b50.push_back(f.p50);
                b99.push_back(f.p99);
                bRate.push_back(f.perSecond);
            }
        }
        const auto row = [clients](const char* server, const std::vector<double>& p50,
                                   const std::vector<double>& p99,
                                   const std::vector<double>& rate) {
            std::printf("%-8d %-10s %10.1f %10.1f %12.0f\n", clients, server, median(p50),
                        median(p99), median(rate));
        };
        // Against the echo: latencies as multiples, throughput as a share of the echo's.
        const auto ratio = [&](const char* name, const std::vector<double>& p50,
                               const std::vector<double>& p99, const std::vector<double>& rate) {
            std::printf("%-8d %-10s %10.2f %10.2f %12.2f\n", clients, name,
                        median(p50) / median(b50), median(p99) / median(b99),
                        median(rate) / median(bRate));
        };
        row("transport", t50, t99, tRate);
        row("lifecycle", l50, l99, lRate);
        row("bare echo", b50, b99, bRate);
        ratio("ratio", t50, t99, tRate);
        ratio("ratio lc", l50, l99, lRate);
        row("lc nospin", n50, n99, nRate);
        ratio("ratio lcns", n50, n99, nRate);
        row("handed tr", h50, h99, hRate);
        row("handed lc", hl50, hl99, hlRate);
        ratio("ratio htr", h50, h99, hRate);
        ratio("ratio hlc", hl50, hl99, hlRate);
    }

    // One client, quiet and flooded, in the same rounds.
    const int flooded = std::max(100, single / 4);
    std::vector<double> q50, q99, f50, f99, lq50, lq99, lf50, lf99;
    std::size_t floods = 0;
    for (int round = 0; round < rounds; ++round) {
        {
            const uint16_t port = freePort();
            TransportServer server(port);
            Figures f = measure(port, 1, flooded);
            q50.push_back(f.p50);
            q99.push_back(f.p99);
            f = measureFlooded(port, flooded, ECHO_METHOD, floods);
            f50.push_back(f.p50);
            f99.push_back(f.p99);
        }
        {
            const uint16_t port = freePort();
            LifecycleRoad server(port);
            Figures f = measure(port, 1, flooded, GET_VERSION);
            lq50.push_back(f.p50);
            lq99.push_back(f.p99);
            f = measureFlooded(port, flooded, GET_VERSION, floods);
            lf50.push_back(f.p50);
            lf99.push_back(f.p99);
        }
    }
    std::printf("\none client while another peer floods and never reads (%zu flooding "
                "connections in all; lower is better)\n",
                floods);
    std::printf("%-10s %-8s %10s %10s\n", "server", "case", "p50 us", "p99 us");
    std::printf("%-10s %-8s %10.1f %10.1f\n", "transport", "quiet", median(q50), median(q99));
    std::printf("%-10s %-8s %10.1f %10.1f\n", "transport", "flooded", median(f50), median(f99));
    std::printf("%-10s %-8s %10.1f %10.1f\n", "lifecycle", "quiet", median(lq50), median(lq99));
    std::printf("%-10s %-8s %10.1f %10.1f\n", "lifecycle", "flooded", median(lf50), median(lf99));

    // One client beside one and three peers sending large texts within the bounds.
    std::vector<double> one50, one99, three50, three99;
    std::size_t answered = 0;
    for (int round = 0; round < rounds; ++round) {
        const uint16_t port = freePort();
        LifecycleRoad server(port);
        Figures f = measureBesideBigTexts(port, flooded, 1, answered);
        one50.push_back(f.p50);
        one99.push_back(f.p99);
        f = measureBesideBigTexts(port, flooded, 3, answered);
        three50.push_back(f.p50);
        three99.push_back(f.p99);
    }
    std::printf("\none client beside peers sending 2.4 MB texts of 1.19 M values (%zu answered; lower is "
                "better)\n",
                answered);
    std::printf("%-10s %-8s %10.1f %10.1f\n", "lifecycle", "1 peer", median(one50), median(one99));
    std::printf("%-10s %-8s %10.1f %10.1f\n", "lifecycle", "3 peers", median(three50),
                median(three99));

    // Idle: the Lifecycle road with one connected client that sends nothing.
    {
        const uint16_t port = freePort();
        LifecycleRoad server(port);
        BenchClient idle(port, 0, 1, GET_VERSION, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::printf("\nidle host (Lifecycle road, one connected client): %.3f %% of one core (lower is "
                    "better)\n",
                    idlePercent(std::chrono::milliseconds(3000)));
    }

    // A pushed value to one JSON subscriber: DestinationMemory's count of waypoints reached beside
    // Guidance's next maneuver (a record with four lanes) of the same rounds.
    namespace mgr = qz::iface::mgr::com::quellor::navigation;
    namespace fake = qz::iface::testing::com::quellor::navigation;
    using DestinationMemoryRoad =
        ProviderRoad<qz::iface::adaptor::jsonws::com::quellor::navigation::DestinationMemoryProvider,
                     fake::DestinationMemoryFakeServer>;
    using GuidanceRoad =
        ProviderRoad<qz::iface::adaptor::jsonws::com::quellor::navigation::GuidanceProvider,
                     fake::GuidanceFakeServer>;
    mgr::Guidance::NextManeuverInfosStatus next;
    fillSample(next.nextManeuverInfos, 3);
    next.nextManeuverInfos.LaneInfos.LaneInfos.resize(4);
    for (int i = 0; i < 4; ++i) fillSample(next.nextManeuverInfos.LaneInfos.LaneInfos[i], i);
    std::vector<double> d50, dRate, g50, gRate;
    const int pushes = std::max(100, single / 4);
    for (int round = 0; round < rounds; ++round) {
        {
            PortedRoad<DestinationMemoryRoad> road;
            const PushFigures f =
                measurePushes<mgr::DestinationMemory::LastGuidedRouteNumberOfWaypointsReachedAttribute>(
                    road, "com.quellor.navigation.DestinationMemory.LastGuidedRouteNumberOfWaypointsReached",
                    {7}, pushes);
            d50.push_back(f.p50);
            dRate.push_back(f.perSecond);
        }
        {
            PortedRoad<GuidanceRoad> road;
            const PushFigures f = measurePushes<mgr::Guidance::NextManeuverInfosAttribute>(
                road, "com.quellor.navigation.Guidance.NextManeuverInfos", next, pushes);
            g50.push_back(f.p50);
            gRate.push_back(f.perSecond);
        }
    }
    std::printf("\npushes to one JSON subscriber, medians of %d rounds of %d pushes (p50: lower is better; "
                "pushes/s: higher is better; the ratio row: the next maneuver's p50 as a multiple of\n"
                "the u32's and its rate as a share of the u32's)\n", rounds, pushes);
    std::printf("%-30s %10s %12s\n", "value", "p50 us", "pushes/s");
    std::printf("%-30s %10.1f %12.0f\n", "destination memory (u32)", median(d50), median(dRate));
    std::printf("%-30s %10.1f %12.0f\n", "guidance next maneuver", median(g50), median(gRate));
    std::printf("%-30s %10.2f %12.2f\n", "ratio", median(g50) / median(d50),
                median(gRate) / median(dRate));
    // What the larger value adds by itself: written as JSON once and as the frame's text.
    const int conversions = 20000;
    double written = 0;
    std::vector<double> c50;
    for (int round = 0; round < rounds; ++round) {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < conversions; ++i) {
            Json::Value args;
            qz::iface::adaptor::jsonws::toJson(args, next);
            written += static_cast<double>(Json::FastWriter().write(args).size());
        }
        c50.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
                      conversions);
    }
    std::printf("%-30s %10.1f %12s (%.0f bytes)\n", "guidance value to JSON text", median(c50), "",
                written / (rounds * conversions));
    return 0;
}
