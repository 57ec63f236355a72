// Round trip of a request through the JSON transport (WebSocket server, communication task,
// dispatcher, a trivial provider and back) with 1 and 16 clients, against a bare websocketpp
// echo server built the same way (asio without TLS, TCP_NODELAY, logging off), measured in the
// same run: latency p50 and p99 and round trips per second.
//
//   ./bench/jsonws/bench_jsonws [round trips with one client, default 4000 [rounds, default 5]]
// A quarter of the round trips is made by each of the 16 clients.

#include "core/Agent.h"
#include "core/Memory.h"
#include "core/Procedure.h"
#include "core/RefCountedPtr.h"
#include "core/ThreadedAgentBuilder.h"
#include "jsonws/DefaultCommunicationTask.h"
#include "jsonws/InterfaceStatusProvider.h"
#include "jsonws/Provider.h"
#include "log/IMessageLogger.h"
#include "log/LogGlobals.h"

#include <websocketpp/client.hpp>
#include <websocketpp/config/asio_no_tls.hpp>
#include <websocketpp/config/asio_no_tls_client.hpp>
#include <websocketpp/server.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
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

uint16_t freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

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

// Drops every log line, so that the figures show the transport and not the console.
class SilentLogger : public qz::base::log::IMessageLogger {
public:
    bool registerContext(const std::shared_ptr<qz::base::log::Anchor>&, int, int) override {
        return true;
    }
    bool contextMessage(const std::shared_ptr<qz::base::log::Anchor>&, uint16_t, const std::string&,
                        uint32_t, const NDltTender::DltTender&) override {
        return true;
    }
    bool logText(const std::shared_ptr<qz::base::log::Anchor>&, const std::string&,
                 const std::string&, int, uint32_t, const NDltTender::DltTender&) override {
        return true;
    }
    bool logMessage(const std::shared_ptr<qz::base::log::Anchor>&, int,
                    const google::protobuf::MessageLite&, const NDltTender::DltTender&) override {
        return true;
    }
    bool logBinary(const std::shared_ptr<qz::base::log::Anchor>&, uint32_t, const std::string&, int,
                   uint32_t, const NDltTender::DltTender&) override {
        return true;
    }
};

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

// The transport under test on its own agent.
class TransportServer {
public:
    explicit TransportServer(uint16_t port) : m_Agent(new qz::core::exec::SingleThreadedAgent()) {
        m_Agent.getImplementation()->start("JsonWsBench");
        m_Agent.getImplementation()->releaseStartup();
        WebsocketSettings settings;
        settings.maxConnections = 64;
        m_Task.reset(new DefaultCommunicationTask(qz::core::ResourcesBinder(&m_Model, m_Agent),
                                                  port, settings));
        using qz::core::memory::pointer::refcounted::RefCountedPtr;
        qz::core::AutoPtr<Provider> provider(RefCountedPtr<BenchProvider>::create(&m_Model));
        provider->addMethodHandler(
            "Echo", qz::core::AutoPtr<MethodMessageHandler>(
                        RefCountedPtr<EchoHandler>::create(&m_Model, provider.get())));
        m_Task->registerProvider(provider);
        onAgent([this] { m_Task->start(); });
    }
    ~TransportServer() {
        onAgent([this] {
            m_Task->stop();
            m_Task.reset();
        });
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
    BenchClient(uint16_t port, int warmup, int count) : m_Warmup(warmup), m_Count(count) {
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
            "{\"type\":\"request\",\"component\":\"PelliumBL\",\"method\":"
            "\"com.quellor.bench.Bench.Echo\",\"args\":{\"n\":" +
            std::to_string(m_Sent) + "},\"token\":" + std::to_string(m_Sent) + "}";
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
    std::promise<void> m_Opened;
    std::promise<void> m_Done;
    int m_Warmup;
    int m_Count;
    int m_Sent = 0;
    Clock::time_point m_Start;
    std::vector<double> m_Latencies;
};

struct Figures {
    double p50 = 0;
    double p99 = 0;
    double perSecond = 0;
};

Figures measure(uint16_t port, int clients, int count) {
    std::vector<std::unique_ptr<BenchClient>> peers;
    for (int i = 0; i < clients; ++i) peers.emplace_back(new BenchClient(port, count / 10, count));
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

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int single = argc > 1 ? std::max(100, std::atoi(argv[1])) : 4000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    qz::base::log::setMessageLogger(std::make_shared<SilentLogger>());
    qz::base::log::setContextMask(".*", qz::base::log::ENABLE_ERROR | qz::base::log::ENABLE_FATAL);
    qz::base::log::applyContextMasks();

    std::printf("medians of %d interleaved rounds, %d round trips per round with one client\n",
                rounds, single);
    std::printf("%-8s %-10s %10s %10s %12s\n", "clients", "server", "p50 us", "p99 us", "trips/s");
    for (int clients : {1, 16}) {
        const int count = clients == 1 ? single : std::max(100, single / 4);
        // Rounds alternate between the two servers, so that the load of a shared machine falls
        // on both alike.
        std::vector<double> t50, t99, tRate, b50, b99, bRate;
        for (int round = 0; round < rounds; ++round) {
            const uint16_t transportPort = freePort();
            {
                TransportServer server(transportPort);
                const Figures f = measure(transportPort, clients, count);
                t50.push_back(f.p50);
                t99.push_back(f.p99);
                tRate.push_back(f.perSecond);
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
        std::printf("%-8d %-10s %10.1f %10.1f %12.0f\n", clients, "transport", median(t50),
                    median(t99), median(tRate));
        std::printf("%-8d %-10s %10.1f %10.1f %12.0f\n", clients, "bare echo", median(b50),
                    median(b99), median(bRate));
        std::printf("%-8d %-10s %10.2f %10.2f %12.2f\n", clients, "ratio",
                    median(t50) / median(b50), median(t99) / median(b99),
                    median(bRate) / median(tRate));
    }
    return 0;
}
