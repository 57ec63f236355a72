#include "../src/TrimHeap.h"
#include "TestProviders.h"
#include "TestSupport.h"

#include "jsonws/Facade.h"
#include "jsonws/Sensitive.h"
#include "jsonws/WebsocketppEndpoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {
namespace test {
namespace {

const std::string ECHO =
    "{\"type\":\"request\",\"component\":\"PelliumBL\","
    "\"method\":\"com.quellor.navigation.Test.Echo\",\"token\":";

// Registers the client for the test provider's signal and waits until the task has taken the
// registration (the answer to a probe sent behind it has come).
void registerStatus(TestClient& client, int token) {
    client.send(
        "{\"type\":\"register\",\"component\":\"PelliumBL\","
        "\"signal\":\"com.quellor.navigation.Test.Status\"}");
    ASSERT_EQ("signal", client.nextJson()["type"].asString());
    ASSERT_TRUE(client.probe(token));
}

// What the framework side does with every peer that connects: it asks which interfaces the
// peer serves and registers for their changes (at connections 1, 2, ... of the task).
class Unheard : public IMethodCallResultHandler, public ISignalReceiveHandler {
public:
    void onResult(const Json::Value&) override {}
    void onCustomError(const Json::Value&) override {}
    void onBuiltinError(int) override {}
    void onSignal(const Json::Value&) override {}
    void onInvalid() override {}
};
void registerAtPeers(ServedTask& served, std::initializer_list<uint32_t> connections) {
    const MessageAddress update("Framework", "qz.iface.adaptor.jsonws.Interface",
                                "UpdateInterface");
    const MessageAddress available("Framework", "qz.iface.adaptor.jsonws.Interface",
                                   "GetAvailableInterfaces");
    served.runner().run([&] {
        for (uint32_t connection : connections) {
            auto handler = makeCounted<Unheard>();
            EXPECT_TRUE(served.task().sendRequest(handler, available, Json::Value(), connection));
            EXPECT_TRUE(served.task().registerSignal(handler, update, connection, true));
        }
    });
}

// As the framework side's peer: answers this side's request (it comes before the registration)
// offering the interface, and waits until the task has read the answer.
void answerAsked(TestClient& peer, const std::string& interface) {
    const Json::Value request = peer.nextJson();
    ASSERT_EQ("request", request["type"].asString());
    ASSERT_EQ("register", peer.nextJson()["type"].asString());
    Json::Value result(Json::objectValue);
    result["type"] = "result";
    result["component"] = request["component"];
    result["method"] = request["method"];
    result["token"] = request["token"];
    Json::Value offered(Json::objectValue);
    offered["component"] = "Framework";
    offered["interfaces"].append(interface);
    result["args"]["list"].append(offered);
    peer.send(compact(result));
    ASSERT_TRUE(peer.probe(1));
}

// A binary frame of UTF-8 is read as the same text frame; one that is no UTF-8 (which a text
// frame cannot carry) is no JSON text and goes no further.
TEST(Server, AnswersTextAndBinaryFramesAlikeAndBinaryThatIsNoUtf8AsNoJson) {
    ScopedLogRecorder log;
    ServedTask served(freePort());
    served.start();
    TestClient client(served.port());
    ASSERT_TRUE(client.isOpen());
    client.send(ECHO + "1}");
    client.send(ECHO + "2,\"args\":{\"b\":true}}", true);
    const Json::Value text = client.nextJson();
    const Json::Value binary = client.nextJson();
    EXPECT_EQ(1, text["token"].asInt());
    EXPECT_EQ(2, binary["token"].asInt());
    EXPECT_TRUE(binary["args"]["b"].asBool());
    for (const std::string& payload :
         {std::string("\xff\xfe"), ECHO + "3,\"args\":{\"name\":\"Bad\xff\xfeName\"}}"}) {
        client.send(payload, true);
        std::string reply;
        ASSERT_TRUE(client.next(reply));
        EXPECT_EQ("{\"builtinError\":\"MalformedMessage\",\"type\":\"error\"}\n", reply);
    }
    EXPECT_EQ(2u, log->count(base::log::LEVEL_WARN, "binary message that is not UTF-8"));
    EXPECT_TRUE(client.probe(4));
}

// Browsers send the Origin of the page that opens the WebSocket; HMI clients send none. A
// page is let in only from an origin the configuration allows.
TEST(Server, RefusesHandshakesFromOriginsNotAllowed) {
    ScopedLogRecorder log;
    WebsocketSettings settings;
    settings.allowedOrigins = {"http://127.0.0.1:8080"};
    ServedTask served(freePort(), settings);
    served.start();
    const auto handshake = [&](const std::string& headers) {
        return "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(served.port()) + "\r\n" +
               headers +
               "Upgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    };
    // In an order whose lines all pass the limit of peers' lines (the 1st, 2nd and 4th of a
    // kind within a second).
    const struct {
        const char* what;
        std::string headers;
        bool upgraded;
    } cases[] = {
        {"no origin", "", true},
        {"the allowed origin", "Origin: http://127.0.0.1:8080\r\n", true},
        {"a forged origin", "Origin: http://evil.example\r\n", false},
        {"a local file's opaque origin", "Origin: null\r\n", false},
        {"the allowed host on another port", "Origin: http://127.0.0.1:8081\r\n", false},
        {"the header of the older drafts", "Sec-WebSocket-Origin: http://evil.example\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawClient client(served.port(), 0, handshake(c.headers));
        EXPECT_EQ(c.upgraded, client.isUpgraded()) << client.handshakeResponse();
        if (!c.upgraded) {
            EXPECT_EQ(0u, client.handshakeResponse().rfind("HTTP/1.1 403", 0))
                << client.handshakeResponse();
        }
    }
    EXPECT_EQ(2u, log->count(base::log::LEVEL_WARN,
                             "refusing connection from a page of origin 'http://evil.example'"));
    EXPECT_EQ(1u, log->count(base::log::LEVEL_WARN, "of origin 'null'"));
    TestClient client(served.port());
    EXPECT_TRUE(client.probe(1));
}

// Peers coming in numbers cannot fill the log: of their lines of one kind the 1st, 2nd, 4th,
// 8th ... pass, and then about one a second, each after dropped ones with their count.
TEST(Server, LinesOfPeersRefusedOrNotAnsweringTheCloseAreLimited) {
    constexpr int PEERS = 64;
    const std::string forged =
        "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://evil.example\r\n"
        "Upgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    const struct {
        const char* what;
        const char* line;
        // Makes PEERS peers that each cause the line once.
        std::function<void(ServedTask&)> peers;
    } cases[] = {
        {"handshakes from a page not allowed", "refusing connection from a page of origin",
         [&](ServedTask& served) {
             for (int i = 0; i < PEERS; ++i) {
                 RawClient peer(served.port(), 0, forged);
                 ASSERT_FALSE(peer.isUpgraded());
             }
         }},
        {"peers that never answer the closing frame of their idle time",
         "dropping connection whose peer does not answer the closing frame",
         [](ServedTask& served) {
             std::vector<std::unique_ptr<RawClient>> peers;
             for (int i = 0; i < PEERS; ++i) {
                 peers.emplace_back(new RawClient(served.port()));
                 ASSERT_TRUE(peers.back()->isUpgraded());
             }
             for (auto& peer : peers) EXPECT_EQ(1000, peer->readClose());
             ASSERT_TRUE(served.waitConnections(0));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedLogRecorder log;
        WebsocketSettings settings;
        settings.allowedOrigins = {"http://127.0.0.1:8080"};
        settings.idleTimeoutMs = 100;
        ServedTask served(freePort(), settings);
        served.start();
        const auto began = std::chrono::steady_clock::now();
        c.peers(served);
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::steady_clock::now() - began)
                                 .count();
        std::size_t lines = 0;
        bool counted = false;
        for (const LogRecorder::Line& line : log->lines()) {
            if (line.level != base::log::LEVEL_WARN || line.text.find(c.line) != 0) continue;
            ++lines;
            counted = counted || !line.argument.empty();
        }
        // 1, 2, 4 ... 64, and at most one a second beside them.
        EXPECT_LE(lines, 7u + static_cast<std::size_t>(seconds) + 1u);
        EXPECT_GE(lines, 7u);
        EXPECT_TRUE(counted) << "no line tells of those dropped before it";
        TestClient client(served.port());
        EXPECT_TRUE(client.probe(1));
    }
}

// Only the connection limit makes room, never the idle time.
WebsocketSettings limitOnly(std::size_t connections) {
    WebsocketSettings settings;
    settings.maxConnections = connections;
    settings.idleTimeoutMs = 0;
    return settings;
}

// Idle peers cannot hold every place: at the limit the connection idle the longest (no
// registration, nothing in flight) gives way to the new client, and those that hold a
// registration keep theirs.
TEST(Server, AtTheLimitTheLongestIdleConnectionGivesWayToANewClient) {
    ScopedLogRecorder log;
    ServedTask served(freePort(), limitOnly(3));
    served.start();
    TestClient registered(served.port());
    registerStatus(registered, 1);
    TestClient oldest(served.port());
    ASSERT_TRUE(served.waitConnections(2));
    TestClient newer(served.port());
    ASSERT_TRUE(served.waitConnections(3));
    ASSERT_TRUE(newer.probe(2));  // heard after the oldest

    TestClient fresh(served.port());
    ASSERT_TRUE(fresh.isOpen());
    EXPECT_TRUE(fresh.probe(3));
    ASSERT_TRUE(oldest.waitClosed());
    EXPECT_EQ(1000, oldest.closeCode());
    EXPECT_EQ("idle, room for a new client", oldest.closeReason());
    EXPECT_TRUE(newer.probe(4));
    EXPECT_TRUE(registered.probe(5));
    EXPECT_EQ(1u, log->count(base::log::LEVEL_WARN,
                             "closing a connection without registration or request"));
    EXPECT_EQ(0u, log->count(base::log::LEVEL_WARN, "refusing connection"));
}

// A connection that neither holds a registration nor sends anything goes once the idle time
// is over; one that holds a registration stays, however long it says nothing.
TEST(Server, ClosesConnectionsIdlePastTheTime) {
    ScopedLogRecorder log;
    WebsocketSettings settings;
    settings.idleTimeoutMs = 200;
    ServedTask served(freePort(), settings);
    served.start();
    TestClient registered(served.port());
    registerStatus(registered, 1);
    TestClient idle(served.port());
    ASSERT_TRUE(idle.isOpen());
    ASSERT_TRUE(idle.waitClosed());
    EXPECT_EQ(1000, idle.closeCode());
    EXPECT_EQ("idle", idle.closeReason());
    // Several idle times more.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_TRUE(registered.probe(2));
    ASSERT_TRUE(served.waitConnections(1));
    EXPECT_EQ(1u, log->count(base::log::LEVEL_WARN,
                             "closing a connection without registration or request"));
}

TEST(Server, APortInUseFailsOnceWithoutRetry) {
    ScopedLogRecorder log;
    PortBlocker blocker;
    ServedTask served(0);
    WebsocketppServer server(&served.task(), blocker.port());
    EXPECT_EQ(WebsocketppBase::IDLE, server.getState());
    ASSERT_TRUE(server.start());
    EXPECT_FALSE(server.start());
    EXPECT_FALSE(server.waitForStart());
    EXPECT_EQ(WebsocketppBase::FAILED, server.getState());
    EXPECT_EQ(1u, log->count(base::log::LEVEL_ERROR,
                             "failed to start websocket server (websocketpp error:"));
}

TEST(Server, WaitForStartBlocksUntilTheServerListens) {
    ServedTask served(0);
    const uint16_t port = freePort();
    WebsocketppServer server(&served.task(), port);
    ASSERT_TRUE(server.start());
    EXPECT_TRUE(server.waitForStart());
    EXPECT_EQ(WebsocketppBase::RUNNING, server.getState());
    RawClient client(port);
    EXPECT_TRUE(client.isUpgraded()) << client.handshakeResponse();
}

TEST(Server, AnEndpointThatNeverStartedGoesAtOnce) {
    ScopedLogRecorder log;
    ServedTask served(0);
    // A port where somebody listens: a client that ran would connect and a server would fail.
    ServedTask remote(freePort());
    remote.start();
    log->clear();
    auto server = std::make_unique<WebsocketppServer>(&served.task(), remote.port());
    auto client = std::make_unique<WebsocketppClient>(
        &served.task(), "ws://127.0.0.1:" + std::to_string(remote.port()));
    const auto begin = std::chrono::steady_clock::now();
    server.reset();
    client.reset();
    const auto took = std::chrono::steady_clock::now() - begin;
    // Nothing ran: no thread, no socket, no shutdown to wait for.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 1000);
    EXPECT_TRUE(log->find(base::log::LEVEL_DEBUG, "websocket server on port").empty());
    EXPECT_TRUE(log->find(base::log::LEVEL_DEBUG, "websocket client").empty());
    EXPECT_TRUE(log->find(base::log::LEVEL_ERROR, "failed to start websocket server").empty());
    remote.runner().settle();
    EXPECT_EQ(0u, remote.connections());
}

TEST(Server, ListensOnTheConfiguredAddressOnly) {
    // 127.0.0.2 is loopback too, but not the address the server bound to.
    WebsocketSettings settings;
    settings.address = "127.0.0.2";
    ServedTask served(freePort(), settings);
    served.start();
    RawClient wrong(served.port());
    EXPECT_FALSE(wrong.isUpgraded());

    ScopedLogRecorder log;
    settings.address = "not an address";
    ServedTask invalid(freePort(), settings);
    invalid.start();
    EXPECT_EQ(1u, log->count(base::log::LEVEL_ERROR, "invalid listen address"));
}

TEST(Server, StoppingClosesEveryConnectionWithGoingAway) {
    ScopedLogRecorder log;
    ServedTask served(freePort());
    served.start();
    TestClient first(served.port());
    TestClient second(served.port());
    ASSERT_TRUE(served.waitConnections(2));
    served.stop();
    for (TestClient* client : {&first, &second}) {
        ASSERT_TRUE(client->waitClosed());
        EXPECT_EQ(1001, client->closeCode());
        EXPECT_EQ("bye bye...", client->closeReason());
    }
    EXPECT_EQ(0u, served.connections());
    served.runner().settle();
    EXPECT_EQ(0u, log->count(base::log::LEVEL_ERROR, "invalid message queue"));
    EXPECT_EQ(1u, log->count(base::log::LEVEL_DEBUG, "stopped websocket server on port"));
}

// Peers that serve this side (they hold its registration and offer an interface it uses) never
// give way: beyond the limit a new client is refused until one of them goes.
TEST(Server, RefusesConnectionsBeyondTheLimitWhenEveryPeerServesThisSide) {
    WebsocketSettings settings;
    settings.maxConnections = 2;
    ServedTask served(freePort(), settings);
    // With a facade every peer is asked what it serves, as on the framework side.
    auto facade = makeCounted<Facade>("Framework", "com.quellor.navigation.Remote");
    served.runner().run([&] { EXPECT_TRUE(served.task().registerFacade(facade)); });
    served.start();
    auto first = std::make_unique<TestClient>(served.port());
    TestClient second(served.port());
    ASSERT_TRUE(first->isOpen() && second.isOpen());
    ASSERT_TRUE(served.waitConnections(2));
    answerAsked(*first, "com.quellor.navigation.Remote");
    answerAsked(second, "com.quellor.navigation.Other");
    RawClient third(served.port());
    EXPECT_FALSE(third.isUpgraded());
    EXPECT_NE(std::string::npos, third.handshakeResponse().find("503"))
        << third.handshakeResponse();
    first.reset();
    ASSERT_TRUE(served.waitConnections(1));
    TestClient fourth(served.port());
    EXPECT_TRUE(fourth.isOpen());
    answerAsked(fourth, "com.quellor.navigation.Remote");  // served, after it was asked
    EXPECT_TRUE(second.probe(2));
    served.runner().run([&] { served.task().unregisterFacade(facade); });
}

// Silent peers cannot lock a new client out, whatever holds them: those that only listen (a
// registration of their own, nothing since), and those that never said anything, however much
// this side asked of them (its request, its registration). At the limit the new client is
// served: a peer that never spoke gives way first, else the listener that came last, and the
// listeners there before keep their places.
TEST(Server, AtTheLimitSilentPeersGiveWayToANewClient) {
    struct Case {
        const char* name;
        bool listen;       // each peer registers and says nothing more
        bool askedByUs;    // this side asks each peer and registers at it
    } cases[] = {
        {"listeners", true, false},
        {"peers this side asked", false, true},
        {"listeners this side asked too", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedLogRecorder log;
        const WebsocketSettings settings = limitOnly(4);
        ServedTask served(freePort(), settings);
        served.start();
        std::vector<std::unique_ptr<TestClient>> peers;
        for (std::size_t i = 0; i < settings.maxConnections; ++i) {
            peers.push_back(std::make_unique<TestClient>(served.port()));
            ASSERT_TRUE(served.waitConnections(i + 1));
            if (c.listen) registerStatus(*peers.back(), 1);
        }
        if (c.askedByUs) registerAtPeers(served, {1, 2, 3, 4});
        TestClient fresh(served.port());
        ASSERT_TRUE(fresh.isOpen());
        EXPECT_TRUE(fresh.probe(3));
        // Of listeners the last one goes; of peers that never spoke the one silent longest.
        TestClient& gone = c.listen ? *peers.back() : *peers.front();
        ASSERT_TRUE(gone.waitClosed());
        EXPECT_EQ(c.listen ? 1013 : 1000, gone.closeCode());
        EXPECT_NE(std::string::npos, gone.closeReason().find("room for a new client"));
        ASSERT_TRUE(served.waitConnections(settings.maxConnections));
        if (c.listen && !c.askedByUs) {
            for (std::size_t i = 0; i + 1 < peers.size(); ++i) EXPECT_TRUE(peers[i]->probe(4));
        }
        EXPECT_EQ(0u, log->count(base::log::LEVEL_WARN, "refusing connection"));
    }
}

// Under a sanitizer the process's memory is mostly the sanitizer's (shadow, quarantine) and
// every step is many times slower: memory is not measured there, and waits are allowed more.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool MEMORY_MEASURED = false;
constexpr long long WAIT_BOUND_MS = 10000;
#else
constexpr bool MEMORY_MEASURED = true;
constexpr long long WAIT_BOUND_MS = 3000;
#endif

// A figure of this process's /proc status in kB ("VmRSS:", "VmHWM:"); -1 when not there.
long statusKb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, key.size(), key) == 0) return std::stol(line.substr(key.size()));
    }
    return -1;
}

// A request of the test provider whose args are an array of that many ones.
std::string manyOnes(std::size_t count) {
    std::string text = ECHO + "1,\"args\":[";
    text.reserve(text.size() + 2 * count + 2);
    for (std::size_t i = 0; i < count; ++i) text += i ? ",1" : "1";
    return text + "]}";
}

// One loop thread reads for every client. A frame over the limit (the 29.6 MB of a hostile
// run) is refused by its header; one under it with far more values than a message may hold
// is refused before a tree is made: the memory it takes stays bounded and is given back, and
// a client asking meanwhile waits little. The bounds are many times what the code takes and
// a fraction of what reading such frames whole took (1.5 GB, seconds).
TEST(Server, ALargeFrameTakesBoundedMemoryAndOtherClientsWaitLittle) {
    ServedTask served(freePort());
    served.start();
    TestClient other(served.port());
    ASSERT_TRUE(other.probe(1));
    const long before = statusKb("VmRSS:");
    ASSERT_GT(before, 0);
    {
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    }
    const long peakReset = statusKb("VmHWM:");

    // Probes go on while the large frames are read: the longest wait of one.
    std::atomic<bool> probing{true};
    std::atomic<long long> longestMs{0};
    std::atomic<int> failed{0};
    std::thread prober([&] {
        for (int token = 2; probing.load(); ++token) {
            const auto sent = std::chrono::steady_clock::now();
            if (!other.probe(token)) {
                ++failed;
                return;
            }
            const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - sent)
                                     .count();
            longestMs.store(std::max(longestMs.load(), ms));
        }
    });
    {
        RawClient huge(served.port());
        ASSERT_TRUE(huge.isUpgraded());
        huge.sendFrame(RawClient::TEXT, manyOnes(14800000));  // 29.6 MB
        EXPECT_EQ(1009, huge.readClose());  // too big
    }
    {
        RawClient many(served.port());
        ASSERT_TRUE(many.isUpgraded());
        const std::string text = manyOnes(4000000);  // 8 MB
        ASSERT_LT(text.size(), WebsocketSettings().maxMessageSize);
        ASSERT_TRUE(many.sendFrame(RawClient::TEXT, text));
        EXPECT_EQ("MalformedMessage", parseReply(many.readText())["builtinError"].asString());
    }
    probing = false;
    prober.join();
    EXPECT_EQ(0, failed.load());
    EXPECT_LT(longestMs.load(), WAIT_BOUND_MS);
    if (MEMORY_MEASURED) {
        const long peak = statusKb("VmHWM:");
        EXPECT_LT(peak - std::max(before, peakReset), 400 * 1024) << "peak " << peak << " kB";
        // Given back: resident again near where it was.
        EXPECT_LT(statusKb("VmRSS:") - before, 150 * 1024);
    }
    EXPECT_TRUE(other.probe(1));
}

// A large text keeps its place among its connection's messages wherever it is read (on a loop,
// beside it): the answers come in the order of the requests, the large one's whole, and
// another client is served all the same.
TEST(Server, ALargeTextKeepsItsPlaceAmongItsConnectionsMessages) {
    ServedTask served(freePort());
    served.start();
    TestClient large(served.port());
    TestClient other(served.port());
    ASSERT_TRUE(other.probe(1));
    std::string values;
    for (int i = 0; i < 200000; ++i) values += (i ? "," : "") + std::to_string(i % 10);
    const std::string text = ECHO + "1,\"args\":[" + values + "]}";
    ASSERT_GE(text.size(), DefaultCommunicationTask::READ_APART_TEXT);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        large.send(text);
        large.send(ECHO + "2}");
        large.send(ECHO + "3}");
        EXPECT_TRUE(other.probe(2));
        const Json::Value first = large.nextJson();
        EXPECT_EQ(1, first["token"].asInt());
        ASSERT_EQ(200000u, first["args"].size());
        EXPECT_EQ(9, first["args"][199999].asInt());
        EXPECT_EQ(2, large.nextJson()["token"].asInt());
        EXPECT_EQ(3, large.nextJson()["token"].asInt());
    }
}

// More large texts at once than the reader takes: those beyond wait with their connections,
// and each connection's answers still come whole and in the order of its requests.
TEST(Server, LargeTextsBeyondTheReadersRoomWaitAndKeepTheirPlaces) {
    ServedTask served(freePort());
    served.start();
    TestClient other(served.port());
    ASSERT_TRUE(other.probe(1));
    std::string values;
    for (int i = 0; i < 200000; ++i) values += (i ? "," : "") + std::to_string(i % 10);
    const std::string text = ECHO + "1,\"args\":[" + values + "]}";
    std::vector<std::unique_ptr<TestClient>> peers;
    for (std::size_t i = 0; i < DefaultCommunicationTask::APART_TEXTS + 3; ++i)
        peers.emplace_back(new TestClient(served.port()));
    for (auto& peer : peers) {
        peer->send(text);
        peer->send(ECHO + "2}");
        peer->send(text);
    }
    EXPECT_TRUE(other.probe(2));
    for (std::size_t i = 0; i < peers.size(); ++i) {
        SCOPED_TRACE(i);
        const Json::Value first = peers[i]->nextJson();
        EXPECT_EQ(1, first["token"].asInt());
        EXPECT_EQ(200000u, first["args"].size());
        EXPECT_EQ(2, peers[i]->nextJson()["token"].asInt());
        EXPECT_EQ(200000u, peers[i]->nextJson()["args"].size());
    }
    EXPECT_TRUE(other.probe(3));
}

// Peers that ping without reading leave the server megabytes of small pong frames each, under
// the cap that would close them; once they are gone that memory goes back to the system.
TEST(Server, MemoryOfPeersThatPingedWithoutReadingIsGivenBackOnceTheyAreGone) {
    if (!MEMORY_MEASURED) GTEST_SKIP() << "memory is the sanitizer's";
    ServedTask served(freePort());
    served.start();
    TestClient other(served.port());
    ASSERT_TRUE(other.probe(1));
    const long before = statusKb("VmRSS:");
    std::string pings;
    for (int i = 0; i < 7000; ++i) pings += RawClient::encodeFrame(RawClient::PING, std::string());
    {
        std::vector<std::unique_ptr<RawClient>> peers;
        for (int i = 0; i < 40; ++i) {
            peers.emplace_back(new RawClient(served.port(), 4096));
            ASSERT_TRUE(peers.back()->isUpgraded());
            ASSERT_TRUE(peers.back()->sendRaw(pings));
        }
        ASSERT_TRUE(other.probe(2));  // every ping before it was answered (queued)
        EXPECT_GT(statusKb("VmRSS:") - before, 40 * 1024) << "the pongs took less than thought";
    }
    ASSERT_TRUE(served.waitConnections(1));
    const auto end = std::chrono::steady_clock::now() + FAILURE_BOUND;
    while (statusKb("VmRSS:") - before > 20 * 1024 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_LT(statusKb("VmRSS:") - before, 20 * 1024);
    EXPECT_TRUE(other.probe(3));
}

// The names of the threads the heap was trimmed on while a TrimsSeen is there.
class TrimsSeen {
public:
    TrimsSeen() { m_Before = detail::HeapTrimmer::replaceTrim(&seen); }
    ~TrimsSeen() { detail::HeapTrimmer::replaceTrim(m_Before); }
    // Waits until the heap was trimmed that often; the threads' names.
    static std::vector<std::string> waitFor(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex());
        condition().wait_for(lock, FAILURE_BOUND, [count] { return threads().size() >= count; });
        return threads();
    }

private:
    static void seen() {
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        std::lock_guard<std::mutex> lock(mutex());
        threads().push_back(name);
        condition().notify_all();
    }
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::condition_variable& condition() {
        static std::condition_variable c;
        return c;
    }
    static std::vector<std::string>& threads() {
        static std::vector<std::string> t;
        return t;
    }
    detail::HeapTrimmer::Trim m_Before;
};

// Handing freed memory back to the system holds every heap arena it merges for up to 200 ms:
// never on the thread that reads for every client (nor on the task's agent), whatever freed
// it: a large text read (beside the loop, or by the task where no loop reads), a connection
// that had much unsent, gone.
TEST(Server, FreedMemoryIsHandedBackOnlyOnTheTrimmersThread) {
    TrimsSeen trims;
    const std::size_t before = TrimsSeen::waitFor(0).size();
    ServedTask served(freePort());
    served.start();
    TestClient other(served.port());
    ASSERT_TRUE(other.probe(1));
    // Over a MiB: trimmed after wherever it is read.
    other.send(manyOnes(600000));
    EXPECT_EQ(600000u, other.nextJson()["args"].size());
    std::vector<std::string> threads = TrimsSeen::waitFor(before + 1);
    ASSERT_LT(before, threads.size()) << "no trim after a large text";
    {
        RawClient peer(served.port(), 4096);
        ASSERT_TRUE(peer.isUpgraded());
        std::string pings;
        for (int i = 0; i < 7000; ++i)
            pings += RawClient::encodeFrame(RawClient::PING, std::string());
        ASSERT_TRUE(peer.sendRaw(pings));
        ASSERT_TRUE(other.probe(2));  // the pongs wait unread behind the peer's small buffer
    }
    threads = TrimsSeen::waitFor(threads.size() + 1);
    ASSERT_LT(before + 1, threads.size()) << "no trim after a close";
    for (std::size_t i = before; i < threads.size(); ++i)
        EXPECT_EQ(detail::HeapTrimmer::THREAD_NAME, threads[i]);
}

// A raw peer holding a registration of its own, so that it is never idle.
std::unique_ptr<RawClient> registeredPeer(uint16_t port) {
    auto peer = std::make_unique<RawClient>(port);
    EXPECT_TRUE(peer->isUpgraded());
    peer->sendFrame(RawClient::TEXT,
                    "{\"type\":\"register\",\"component\":\"PelliumBL\","
                    "\"signal\":\"com.quellor.navigation.Test.Status\"}");
    EXPECT_EQ("signal", parseReply(peer->readText())["type"].asString());
    return peer;
}

// What peers have begun and not finished is bounded over all connections, registrations or
// not: beyond the budget the connection holding the most (of equals the oldest) is closed,
// the others and a well-behaved client go on. A message not finished within the idle time
// closes its connection too, where a registration alone keeps it.
TEST(Server, UnfinishedMessagesAreBoundedInAllAndInTime) {
    ScopedLogRecorder log;
    {
        WebsocketSettings settings;
        settings.maxUnfinishedBytes = std::size_t(1) << 20;
        settings.idleTimeoutMs = 0;
        ServedTask served(freePort(), settings);
        served.start();
        TestClient other(served.port());
        ASSERT_TRUE(other.probe(1));
        auto shortFrame = registeredPeer(served.port());
        auto fragments = registeredPeer(served.port());
        auto smaller = registeredPeer(served.port());
        ASSERT_TRUE(served.waitConnections(4));
        // A frame one byte short of 600 KiB + 1; three fragments of 100 KiB without the last;
        // a frame one byte short of 200 KiB + 1: 1.07 MiB begun in all. The server reads them
        // in whatever order and pieces: whenever the total is over the budget, the first holds
        // more than the other two could (over 524 KiB), so it is the one closed.
        const std::string big = RawClient::encodeFrame(RawClient::TEXT, std::string(614401, 'x'));
        ASSERT_TRUE(shortFrame->sendRaw(big.substr(0, big.size() - 1)));
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(fragments->sendFrame(i == 0 ? RawClient::TEXT : RawClient::CONTINUATION,
                                             std::string(102400, 'x'), false));
        const std::string less = RawClient::encodeFrame(RawClient::TEXT, std::string(204801, 'x'));
        ASSERT_TRUE(smaller->sendRaw(less.substr(0, less.size() - 1)));
        ASSERT_TRUE(served.waitConnections(3));
        EXPECT_EQ(1u, log->count(base::log::LEVEL_WARN,
                                 "bytes (over the budget of unfinished messages)"));
        // The others finish theirs and are answered.
        ASSERT_TRUE(smaller->sendRaw(less.substr(less.size() - 1)));
        EXPECT_EQ("MalformedMessage", parseReply(smaller->readText())["builtinError"].asString());
        ASSERT_TRUE(fragments->sendFrame(RawClient::CONTINUATION, "x", true));
        EXPECT_EQ("MalformedMessage", parseReply(fragments->readText())["builtinError"].asString());
        EXPECT_TRUE(other.probe(2));
        EXPECT_EQ(3u, served.connections());
    }
    {
        WebsocketSettings settings;
        settings.idleTimeoutMs = 300;
        ServedTask served(freePort(), settings);
        served.start();
        auto stalled = registeredPeer(served.port());
        auto listener = registeredPeer(served.port());
        ASSERT_TRUE(served.waitConnections(2));
        const std::string frame = RawClient::encodeFrame(RawClient::TEXT, std::string(1000, 'x'));
        ASSERT_TRUE(stalled->sendRaw(frame.substr(0, 500)));
        ASSERT_TRUE(served.waitConnections(1));
        EXPECT_EQ(1u, log->count(base::log::LEVEL_WARN,
                                 "closing a connection whose unfinished message holds 492 bytes "
                                 "(not finished within the idle time)"));
        // Several idle times more: the listener stays.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        listener->sendFrame(RawClient::TEXT,
                            "{\"type\":\"request\",\"component\":\"PelliumBL\","
                            "\"method\":\"com.quellor.navigation.Test.Echo\",\"token\":5}");
        EXPECT_EQ("result", parseReply(listener->readText())["type"].asString());
    }
}

// The lowest limit of descriptors under which this process has that many free.
int limitLeavingFree(int free) {
    int fd = 0;
    for (; free > 0; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1) --free;
    }
    return fd;
}

// Out of descriptors the server neither spins nor goes quiet: one WARN for the spell, accepting
// waits, the oldest connections without a handshake make room first, and once the peers are
// gone a new client is served. The peers are a child process's, so that only the server runs
// short.
TEST(Server, OutOfDescriptorsAcceptingWaitsAndServesOnceThereIsRoom) {
    ScopedLogRecorder log;
    ServedTask served(freePort());
    served.start();
    {
        TestClient warmUp(served.port());  // the client's own descriptors are made once
        ASSERT_TRUE(warmUp.probe(1));
    }
    // Its close is served before the shortage: a sanitizer's checks on that road need
    // descriptors of their own, which the shortage would deny them.
    ASSERT_TRUE(log->waitFor(base::log::LEVEL_DEBUG, "connection closed (connectionId=1)"));
    constexpr int PEERS = 40;
    int go[2], report[2];
    ASSERT_EQ(0, ::pipe(go));
    ASSERT_EQ(0, ::pipe(report));
    const uint16_t port = served.port();
    const pid_t child = ::fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
        // Only what is safe after a fork of a threaded process.
        char byte;
        if (::read(go[0], &byte, 1) != 1) ::_exit(1);
        int peers[PEERS];
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(port);
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int& fd : peers) {
            fd = ::socket(AF_INET, SOCK_STREAM, 0);
            if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0)
                ::_exit(2);
        }
        if (::read(go[0], &byte, 1) != 1) ::_exit(1);
        // '1' for each connection the server has closed.
        char closed[PEERS];
        for (int i = 0; i < PEERS; ++i) {
            pollfd descriptor{peers[i], POLLIN, 0};
            char data;
            closed[i] = ::poll(&descriptor, 1, 0) == 1 && ::recv(peers[i], &data, 1, 0) <= 0
                            ? '1'
                            : '0';
        }
        if (::write(report[1], closed, PEERS) != PEERS) ::_exit(3);
        ::_exit(0);
    }
    ::close(go[0]);
    ::close(report[1]);
    rlimit saved{};
    ASSERT_EQ(0, ::getrlimit(RLIMIT_NOFILE, &saved));
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(limitLeavingFree(12));
    ASSERT_EQ(0, ::setrlimit(RLIMIT_NOFILE, &tight));
    struct Restore {
        rlimit limit;
        ~Restore() { ::setrlimit(RLIMIT_NOFILE, &limit); }
    } restore{saved};
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    ASSERT_EQ(1, ::write(go[1], "g", 1));
    // Well within the time a peer has for its handshake, so the shortage lasts meanwhile.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ::getrusage(RUSAGE_SELF, &after);
    const auto cpuMs = [](const rusage& usage) {
        return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000LL +
               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
    };
    // A loop retrying at once takes a core; waiting takes next to nothing.
    EXPECT_LT(cpuMs(after) - cpuMs(before), 1000);
    EXPECT_EQ(1u, log->count(base::log::LEVEL_WARN, "cannot accept JSON peers"));
    ASSERT_EQ(1, ::write(go[1], "r", 1));
    std::string closed(PEERS, '?');
    ASSERT_EQ(PEERS, ::read(report[0], &closed[0], PEERS));
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ::close(go[1]);
    ::close(report[0]);
    // The oldest went first: the closed ones lead, the open ones follow.
    EXPECT_EQ('1', closed.front()) << closed;
    EXPECT_EQ(std::string::npos, closed.find("01")) << closed;
    // Once the peers are gone their descriptors are the server's again.
    const auto deadline = std::chrono::steady_clock::now() + FAILURE_BOUND;
    while (limitLeavingFree(8) > static_cast<int>(tight.rlim_cur) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    TestClient fresh(served.port());
    EXPECT_TRUE(fresh.probe(2));
}

// Whatever a peer that stops reading makes the server queue, the answers it leaves unread or
// the pongs of its pings (which carry no payload), it cannot make it buffer without end: it is
// closed, and the others are served.
TEST(Server, ClosesAConnectionWhosePeerStopsReadingAndServesTheOthers) {
    const Json::Value chunk(std::string(16 * 1024, 'x'));
    const MessageAddress address("PelliumBL", "com.quellor.navigation.Test", "Status");
    std::string pings;
    for (int i = 0; i < 1000; ++i) pings += RawClient::encodeFrame(RawClient::PING, "");
    struct Case {
        const char* name;
        int rounds;  // far more than the kernel's buffers hold: the rest must wait in the endpoint
        std::function<bool(ServedTask&, RawClient&)> round;  // false once the peer is cut
    } cases[] = {
        {"answers", 200,
         [&](ServedTask& served, RawClient&) {
             served.runner().run([&] {
                 for (int i = 0; i < 64; ++i)
                     served.task().sendSignal(address, chunk, false, ALL_CONNECTIONS);
             });
             return true;
         }},
        {"pongs", 1000, [&](ServedTask&, RawClient& stalled) { return stalled.sendRaw(pings); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedLogRecorder log;
        WebsocketSettings settings;
        settings.maxBufferedBytes = 64 * 1024;
        ServedTask served(freePort(), settings);
        served.start();
        RawClient stalled(served.port(), 4096);
        ASSERT_TRUE(stalled.isUpgraded());
        ASSERT_TRUE(served.waitConnections(1));
        for (int round = 0; round < c.rounds && !log->count(base::log::LEVEL_WARN, "peer does not read");
             ++round)
            if (!c.round(served, stalled)) break;
        EXPECT_TRUE(
            log->waitFor(base::log::LEVEL_WARN, "closing connection whose peer does not read"));
        TestClient other(served.port());
        EXPECT_TRUE(other.probe(9));
        stalled.closeSocket();
        EXPECT_TRUE(served.waitConnections(1));
    }
}

TEST(Server, FramesAboveTheMessageLimitCloseOnlyTheirConnection) {
    ServedTask served(freePort());
    served.start();
    TestClient big(served.port());
    TestClient other(served.port());
    // One byte over the default limit.
    const std::string start = ECHO + "1,\"args\":\"";
    const std::size_t filled = WebsocketSettings().maxMessageSize - start.size() - 1;
    big.send(start + std::string(filled, 'x') + "\"}");
    ASSERT_TRUE(big.waitClosed());
    // 1009 when the close frame arrives; the server may close its socket while the rest of the
    // frame is still coming in, and the reset that follows can overtake the close frame.
    EXPECT_TRUE(big.closeCode() == 1009 || big.closeCode() == 1006) << big.closeCode();
    EXPECT_TRUE(served.waitConnections(1));
    EXPECT_TRUE(other.probe(3));
}

// Keeps each request's connection and token and answers them later, when told.
class LateHandler : public MethodMessageHandler {
public:
    explicit LateHandler(Provider* owner) : m_Owner(owner) {}
    std::string getComponent() const override { return m_Owner->getComponent(); }
    std::string getInterface() const override { return m_Owner->getInterface(); }
    std::string getName() const override { return "Late"; }
    bool processRequest(const Json::Value&, const Json::Value& token,
                        uint32_t connection) override {
        pending.emplace_back(connection, token);
        return true;
    }
    void answerAll() {
        for (auto& entry : pending)
            m_Owner->sendResult(makeAddress(), Json::Value(), entry.second, entry.first);
        pending.clear();
    }
    std::vector<std::pair<uint32_t, Json::Value>> pending;

private:
    Provider* m_Owner;
};

TEST(Server, APeerThatVanishesMidRequestDisturbsNoOne) {
    ScopedLogRecorder log;
    ServedTask served(freePort());
    auto late = makeCounted<LateHandler>(&served.provider());
    served.provider().addMethodHandler("Late", late);
    served.start();
    TestClient stays(served.port());
    {
        TestClient vanishes(served.port());
        vanishes.send(
            "{\"type\":\"request\",\"component\":\"PelliumBL\",\"method\":\"com.quellor.navigation."
            "Test.Late\","
            "\"token\":1}");
        ASSERT_TRUE(vanishes.probe(2));
    }
    ASSERT_TRUE(served.waitConnections(1));
    served.runner().run([&] { late->answerAll(); });
    EXPECT_EQ(1u,
              log->count(base::log::LEVEL_WARN, "failed to send message; unknown connection id"));
    EXPECT_TRUE(stays.probe(3));
}

// The refused text's line withholds its sensitive values, as every line of a message does.
TEST(Server, TextThatIsNotUtf8IsNotSentAndTheConnectionStays) {
    ASSERT_TRUE(addSensitiveKeys({"refusedFramePin"}));
    ScopedLogRecorder log;
    ServedTask served(freePort());
    served.start();
    TestClient client(served.port());
    ASSERT_TRUE(served.waitConnections(1));
    served.runner().run([&] {
        served.task().findConnection(1)->send(
            "{\"args\":{\"bad\":\"\xff\xfe\",\"refusedFramePin\":\"4711\"}}");
    });
    EXPECT_TRUE(log->waitFor(base::log::LEVEL_WARN,
                             "failed sending message (contains non UTF-8 characters)"));
    EXPECT_EQ(0u, log->count(base::log::LEVEL_WARN, "4711"));
    EXPECT_TRUE(client.probe(5));
}

// The server's text frames byte for byte: a final text frame, unmasked, the length in the
// shortest form, the text as it was; what is not UTF-8 (wherever the first byte that is not
// ASCII stands) is not sent, and the connection goes on.
TEST(Server, TextFramesCarryTheirLengthAndOnlyUtf8) {
    ScopedLogRecorder log;
    ServedTask served(freePort());
    served.start();
    RawClient client(served.port());
    ASSERT_TRUE(client.isUpgraded());
    ASSERT_TRUE(served.waitConnections(1));
    const std::string ascii8 = "{\"a\":12}";  // eight bytes: one word
    struct Case {
        const char* what;
        std::string text;
        std::string header;  // empty: not sent
    } cases[] = {
        {"empty", "", std::string("\x81\x00", 2)},
        {"125 bytes", std::string(125, 'x'), "\x81\x7d"},
        {"126 bytes", std::string(126, 'x'), std::string("\x81\x7e\x00\x7e", 4)},
        {"65535 bytes", std::string(65535, 'x'), "\x81\x7e\xff\xff"},
        {"65536 bytes", std::string(65536, 'x'),
         std::string("\x81\x7f\x00\x00\x00\x00\x00\x01\x00\x00", 10)},
        {"two-byte character first", "\xc3\xa9" + ascii8, "\x81\x0a"},
        {"characters across a word's end", "1234567\xe2\x82\xac" + ascii8 + "\xf0\x9f\x98\x80",
         "\x81\x16"},
        {"a character at the very end", ascii8 + ascii8 + "\xc2\xa0", "\x81\x12"},
        {"a stray continuation byte after a word", ascii8 + "x\x80", ""},
        {"a character cut at the end", ascii8 + "\xe2\x82", ""},
        {"an overlong form", "\xc0\xaf" + ascii8, ""},
        {"a surrogate", ascii8 + ascii8 + "\xed\xa0\x80", ""},
        {"bytes that are never UTF-8", "\xff\xfe", ""},
    };
    std::size_t refused = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        served.runner().run([&] {
            served.task().findConnection(1)->send(c.text);
            served.task().findConnection(1)->send("after");
        });
        RawClient::Frame frame;
        if (!c.header.empty()) {
            ASSERT_TRUE(client.readFrame(frame));
            EXPECT_EQ(c.header, frame.header);
            EXPECT_TRUE(frame.fin);
            EXPECT_EQ(RawClient::TEXT, frame.opcode);
            EXPECT_TRUE(frame.payload == c.text);
        } else {
            ++refused;
            EXPECT_TRUE(log->waitFor(base::log::LEVEL_WARN,
                                     "failed sending message (contains non UTF-8 characters)",
                                     refused));
        }
        ASSERT_TRUE(client.readFrame(frame));
        EXPECT_EQ("after", frame.payload);
    }
}

// A text shared by several connections reaches each of them as the frame send would make,
// in its place among what the connection is sent alone; texts shared one after the other are
// never taken for each other, and one that is not UTF-8 is refused for each connection.
TEST(Server, ASharedTextReachesEveryConnectionInItsPlace) {
    ScopedLogRecorder log;
    ServedTask served(freePort());
    served.start();
    RawClient first(served.port());
    ASSERT_TRUE(served.waitConnections(1));
    RawClient second(served.port());
    ASSERT_TRUE(served.waitConnections(2));
    ASSERT_TRUE(first.isUpgraded() && second.isUpgraded());
    const struct {
        const char* what;
        std::string text;
        std::string header;  // empty: not sent
    } cases[] = {
        {"a short text", "{\"a\":1}", "\x81\x07"},
        {"126 bytes", std::string(126, 'y'), std::string("\x81\x7e\x00\x7e", 4)},
        {"65536 bytes", std::string(65536, 'z'),
         std::string("\x81\x7f\x00\x00\x00\x00\x00\x01\x00\x00", 10)},
        {"characters", "\xc3\xa9\xe2\x82\xac", "\x81\x05"},
        {"not UTF-8", "{\"a\":\"\xff\"}", ""},
    };
    std::size_t refused = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string next = std::string(c.what) + " next";
        served.runner().run([&] {
            served.task().findConnection(1)->send("before");
            served.task().sendShared(std::make_shared<const std::string>(c.text), {1, 2});
            served.task().sendShared(std::make_shared<const std::string>(next), {1, 2});
            served.task().findConnection(2)->send("after");
        });
        RawClient::Frame frame;
        ASSERT_TRUE(first.readFrame(frame));
        EXPECT_EQ("before", frame.payload);
        for (RawClient* client : {&first, &second}) {
            if (!c.header.empty()) {
                ASSERT_TRUE(client->readFrame(frame));
                EXPECT_EQ(c.header, frame.header);
                EXPECT_TRUE(frame.fin);
                EXPECT_EQ(RawClient::TEXT, frame.opcode);
                EXPECT_TRUE(frame.payload == c.text);
            }
            ASSERT_TRUE(client->readFrame(frame));
            EXPECT_EQ(next, frame.payload);
        }
        ASSERT_TRUE(second.readFrame(frame));
        EXPECT_EQ("after", frame.payload);
        if (c.header.empty()) {
            refused += 2;
            EXPECT_TRUE(log->waitFor(base::log::LEVEL_WARN,
                                     "failed sending message (contains non UTF-8 characters)",
                                     refused));
        }
    }
}

TEST(Client, ConnectsToALateServerAndReconnectsAfterALoss) {
    const uint16_t port = freePort();
    ServedTask calling(0);
    ASSERT_TRUE(calling.task().addClient("ws://127.0.0.1:" + std::to_string(port)));
    calling.start();  // the client runs although nobody listens yet
    EXPECT_EQ(0u, calling.connections());
    {
        ServedTask remote(port);
        remote.start();
        ASSERT_TRUE(remote.waitConnections(1));
        ASSERT_TRUE(calling.waitConnections(1));
    }
    ASSERT_TRUE(calling.waitConnections(0));
    ServedTask again(port);
    again.start();
    EXPECT_TRUE(again.waitConnections(1));
    EXPECT_TRUE(calling.waitConnections(1));
}

TEST(Client, RefusedUrlsAreRetriedEverySecondAndInvalidOnesSkipped) {
    ScopedLogRecorder log;
    ServedTask calling(0);
    struct Case {
        std::string url;
        bool accepted;
    } cases[] = {
        {"ws://127.0.0.1:80/path", false}, {"http://127.0.0.1:80", false},
        {"ws://127.0.0.1", false},         {"ws://127.0.0.1:", false},
        {"wss://127.0.0.1:1", true},       {"ws://127.0.0.1:1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(c.accepted, calling.task().addClient(c.url));
    }
    EXPECT_EQ(4u, log->count(base::log::LEVEL_ERROR, "ignoring invalid websocket URL: "));
    EXPECT_EQ(2u, calling.task().getEndpointCount());
    calling.start();
    // The secure URL is refused by the library at every attempt, a second apart.
    EXPECT_TRUE(
        log->waitFor(base::log::LEVEL_WARN, "failed connecting to server (websocketpp error:", 2));
    calling.stop();
    EXPECT_EQ(2u, log->count(base::log::LEVEL_DEBUG, "stopped websocket client on URI"));
}

// A refusing memory model: the task's allocations fail.
class NoMemory : public core::memory::Model {
public:
    void* allocate(std::size_t, std::size_t) override { return nullptr; }
    void deallocate(void*) override {}
};

// Every line that shows a configured URL shows it without the user and password, whatever the
// password holds. The library takes the user name for the host and the password's leading
// digits for the port, so "ws://127.0.0.1:PORT=...@..." reaches the server at PORT and logs the
// lines of an open and a lost connection too.
// The client's VERBOSE lines, on for one test: its context's default mask leaves them out.
class ClientVerboseOn {
public:
    ClientVerboseOn() { apply(base::log::DEFAULT_MASK | base::log::ENABLE_VERBOSE); }
    ~ClientVerboseOn() { apply(base::log::DEFAULT_MASK); }

private:
    static void apply(uint32_t mask) {
        base::log::setContextMask("qz::iface::adaptor::jsonws::WebsocketppClient", mask);
        base::log::applyContextMasks();
    }
};

TEST(Client, UrlLinesNeverShowTheUserOrPassword) {
    ScopedLogRecorder log;
    ClientVerboseOn verbose;
    auto remote = std::make_unique<ServedTask>(freePort());
    remote->start();
    const std::string port = std::to_string(remote->port());
    const std::string reached = "ws://127.0.0.1:" + port + "=s;e/cret@127.0.0.1:" + port;
    const std::string refused = "ws://user:pa=ss;w/rd@127.0.0.1:1";
    const std::string invalid = "ws://user:pa=ss;w/rd@127.0.0.1:" + port + "/path";
    ServedTask calling(0);
    EXPECT_FALSE(calling.task().addClient(invalid));
    ASSERT_TRUE(calling.task().addClient(reached));
    ASSERT_TRUE(calling.task().addClient(refused));
    {
        RunningAgent runner;
        NoMemory none;
        DefaultCommunicationTask starved(core::ResourcesBinder(&none, runner.agent()), 0);
        EXPECT_FALSE(starved.addClient(refused));
    }
    calling.start();
    ASSERT_TRUE(remote->waitConnections(1));
    ASSERT_TRUE(log->waitFor(base::log::LEVEL_VERBOSE, "failed to connect to", 2));
    remote.reset();
    ASSERT_TRUE(calling.waitConnections(0));
    calling.stop();

    const std::string shownReached = "ws://***@127.0.0.1:" + port;
    const std::string shownRefused = "ws://***@127.0.0.1:1";
    struct Case {
        int level;
        std::string line;
    } cases[] = {
        {base::log::LEVEL_ERROR,
         "ignoring invalid websocket URL: ws://***@127.0.0.1:" + port + "/path"},
        {base::log::LEVEL_DEBUG, "add websocket client for URL " + shownReached},
        {base::log::LEVEL_ERROR, "no memory for the websocket client for URL " + shownRefused},
        {base::log::LEVEL_DEBUG, "start websocket client for remote address " + shownReached},
        {base::log::LEVEL_DEBUG, "connected to " + shownReached},
        {base::log::LEVEL_DEBUG, "disconnected from " + shownReached},
        {base::log::LEVEL_VERBOSE, "failed to connect to " + shownRefused + ", will retry in 1s."},
        {base::log::LEVEL_DEBUG, "stopped websocket client on URI " + shownRefused},
        {base::log::LEVEL_DEBUG, "stopped websocket client on URI " + shownReached},
    };
    const std::vector<LogRecorder::Line> lines = log->lines();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const LogRecorder::Line& l) {
            return l.level == c.level && l.text == c.line;
        }));
    }
    for (const LogRecorder::Line& line : lines) {
        for (const char* secret : {"user", "pa=ss", "ss;w", "w/rd", "=s;e", "e/cret"})
            EXPECT_EQ(std::string::npos, line.text.find(secret)) << line.text;
    }
}

// A server that pings and reads nothing cannot make the client queue pongs without end either:
// the client answers a ping with its payload in a masked pong, as a client's frames are, counts
// the pongs with its unsent frames, and is closed past the bound.
TEST(Client, ClosesAConnectionWhosePeerPingsWithoutReading) {
    ScopedLogRecorder log;
    RawServer server(4096);
    ASSERT_NE(0, server.port());
    WebsocketSettings settings;
    settings.maxBufferedBytes = 64 * 1024;
    ServedTask calling(0, settings);
    ASSERT_TRUE(calling.task().addClient("ws://127.0.0.1:" + std::to_string(server.port())));
    calling.start();
    std::unique_ptr<RawClient> peer = server.accept();
    ASSERT_TRUE(peer && peer->isUpgraded());
    ASSERT_TRUE(calling.waitConnections(1));
    ASSERT_TRUE(peer->sendFrame(RawClient::PING, "hello", true, false));
    RawClient::Frame pong;
    ASSERT_TRUE(peer->readFrame(pong));
    EXPECT_EQ(RawClient::PONG, pong.opcode);
    EXPECT_TRUE(pong.masked);
    EXPECT_EQ("hello", pong.payload);
    std::string pings;
    for (int i = 0; i < 1000; ++i)
        pings += RawClient::encodeFrame(RawClient::PING, "", true, false);
    for (int round = 0; round < 1000 && !log->count(base::log::LEVEL_WARN, "peer does not read");
         ++round)
        if (!peer->sendRaw(pings)) break;
    EXPECT_TRUE(log->waitFor(base::log::LEVEL_WARN, "closing connection whose peer does not read"));
    peer->closeSocket();
    EXPECT_TRUE(calling.waitConnections(0));
}

TEST(Client, TwoTasksTalkThroughAFacade) {
    ServedTask remote(freePort());
    remote.start();
    ServedTask calling(0);
    auto facade = makeCounted<Facade>("PelliumBL", "com.quellor.navigation.Test");
    ASSERT_TRUE(calling.task().registerFacade(facade));
    ASSERT_TRUE(calling.task().addClient("ws://127.0.0.1:" + std::to_string(remote.port())));
    calling.start();
    const auto end = std::chrono::steady_clock::now() + FAILURE_BOUND;
    uint32_t bound = 0;
    while (bound == 0 && std::chrono::steady_clock::now() < end) {
        calling.runner().run([&] { bound = facade->getConnection(); });
        if (bound == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_NE(0u, bound);

    struct Collector : IMethodCallResultHandler {
        void onResult(const Json::Value& args) override { results.push_back(args); }
        void onCustomError(const Json::Value&) override {}
        void onBuiltinError(int code) override { results.push_back(Json::Value(code)); }
        std::vector<Json::Value> results;
    };
    auto collector = makeCounted<Collector>();
    calling.runner().run(
        [&] { EXPECT_TRUE(facade->sendRequest(Json::Value("ping"), "Echo", collector)); });
    std::size_t count = 0;
    while (count == 0 && std::chrono::steady_clock::now() < end) {
        calling.runner().run([&] { count = collector->results.size(); });
        if (count == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(1u, count);
    EXPECT_EQ("ping", collector->results[0].asString());
    calling.stop();
    calling.runner().run([&] { calling.task().unregisterFacade(facade); });
}

}  // namespace
}  // namespace test
}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
