#include "ipc/IPCDescription.h"
#include "ipc/IPCEncoder.h"
#include "ipc/IPCStreamClient.h"
#include "ipc/IPCStreamServer.h"
#include "net/BoostSocketClientAdapter.h"
#include "net/BoostSocketServerAdapter.h"
#include "net/SocketStreamClient.h"
#include "net/SocketStreamServer.h"

#include "qztest/LogCapture.h"
#include "TcpTestPeer.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace qz::base::ipc;
using namespace qztest;
using qz::base::log::LEVEL_DEBUG;
using qz::base::log::LEVEL_FATAL;
using Bytes = std::vector<uint8_t>;

const EventEntry POSITION("Position", 0x21);
const EventEntry UNKNOWN("Unknown", 0x99);
const RequestEntry ECHO("Echo", 1);
const RequestEntry IGNORED("Ignored", 2);

// A concrete server: answers Echo with the string it carries, refuses everything else.
class EchoServer : public IPCStreamServer {
public:
    EchoServer() : IPCStreamServer({{POSITION.m_Id, POSITION.m_Name}}, typeid(EchoServer)) {}

    bool handleRequest(int connection, IPCDecoder& decoder) override {
        std::string text;
        if (!decoder.matches(ECHO) || !decoder.readString(text)) return false;
        IPCEncoder response = IPCEncoder::makeResponse(decoder.packet());
        response.writeString(text);
        sendTo(connection, response);
        return true;
    }
    void onAttached(int connection, IPCDecoder& decoder) override {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Attached.push_back({connection, decoder.id()});
    }
    std::vector<std::pair<int, uint32_t>> attached() const {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Attached;
    }

private:
    mutable std::mutex m_Mutex;
    std::vector<std::pair<int, uint32_t>> m_Attached;
};

struct Received {
    std::string m_Handler;
    uint32_t m_Id;
    uint32_t m_Token;
    std::string m_Text;
};

// A concrete client that records every packet that reaches it.
class RecordingClient : public IPCStreamClient {
public:
    RecordingClient() : IPCStreamClient(typeid(RecordingClient)) {}

    void onEvent(IPCDecoder& d) override { record("onEvent", d); }
    void onAttached(IPCDecoder& d) override { record("onAttached", d); }
    void onAttachFailed(IPCDecoder& d) override { record("onAttachFailed", d); }
    void onRequestFailed(IPCDecoder& d) override { record("onRequestFailed", d); }
    void onResponse(IPCDecoder& d) override { record("onResponse", d); }

    std::vector<Received> received() const {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Received;
    }
    std::vector<std::string> handlers() const {
        std::vector<std::string> out;
        for (const Received& r : received()) out.push_back(r.m_Handler);
        return out;
    }

private:
    void record(const char* handler, IPCDecoder& decoder) {
        std::string text;
        decoder.readString(text);
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Received.push_back({handler, decoder.id(), decoder.token(), text});
    }

    mutable std::mutex m_Mutex;
    std::vector<Received> m_Received;
};

// Stream senders that hand the bytes straight to the other side, so that conversations run
// synchronously inside the calls.
class DirectServerSender : public qz::base::os::IServerStreamSender {
public:
    void send(int connection, const uint8_t* bytes, uint32_t length) override {
        m_Sent.push_back({connection, Bytes(bytes, bytes + length)});
        const auto it = m_Clients.find(connection);
        if (it != m_Clients.end()) it->second->receive(bytes, length);
    }
    void close(int connection) override { m_Closed.push_back(connection); }

    std::map<int, IPCStreamClient*> m_Clients;
    std::vector<std::pair<int, Bytes>> m_Sent;
    std::vector<int> m_Closed;
};

class DirectClientSender : public qz::base::os::IClientStreamSender {
public:
    DirectClientSender(IPCStreamServer& server, int connection)
        : m_Server(server), m_Connection(connection) {}
    bool send(const uint8_t* bytes, uint32_t length) override {
        m_Server.receive(m_Connection, bytes, length);
        return true;
    }
    void close() override { ++m_Closes; }

    IPCStreamServer& m_Server;
    int m_Connection;
    int m_Closes = 0;
};

// A server with clients joined to it by direct senders.
class IPCStreams : public ::testing::Test {
protected:
    IPCStreams() : m_ServerSender(std::make_shared<DirectServerSender>()) {
        m_Server.setStreamSender(m_ServerSender);
    }

    RecordingClient& join(int connection) {
        auto client = std::make_unique<RecordingClient>();
        client->setStreamSender(std::make_shared<DirectClientSender>(m_Server, connection));
        client->connected();
        m_ServerSender->m_Clients[connection] = client.get();
        m_Server.connected(connection, m_Server.clientCount() + 1);
        m_Clients.push_back(std::move(client));
        return *m_Clients.back();
    }

    EchoServer m_Server;
    std::shared_ptr<DirectServerSender> m_ServerSender;
    std::vector<std::unique_ptr<RecordingClient>> m_Clients;
};

TEST_F(IPCStreams, AttachedClientsReceiveTheirEventsOnce) {
    RecordingClient& twice = join(4);
    RecordingClient& other = join(2);
    RecordingClient& never = join(9);
    ASSERT_TRUE(twice.attach(POSITION));
    ASSERT_TRUE(twice.attach(POSITION));
    ASSERT_TRUE(other.attach(POSITION));
    ASSERT_TRUE(never.attach(UNKNOWN));
    EXPECT_EQ((std::vector<std::pair<int, uint32_t>>{{4, 0x21}, {4, 0x21}, {2, 0x21}}),
              m_Server.attached());

    m_ServerSender->m_Sent.clear();
    IPCEncoder event(POSITION);
    event.writeString("48.1,11.5");
    m_Server.broadcast(event);

    // Ascending connection order, one copy each, nothing for the client without attachment.
    ASSERT_EQ(2u, m_ServerSender->m_Sent.size());
    EXPECT_EQ(2, m_ServerSender->m_Sent[0].first);
    EXPECT_EQ(4, m_ServerSender->m_Sent[1].first);
    EXPECT_EQ(m_ServerSender->m_Sent[0].second, m_ServerSender->m_Sent[1].second);
    EXPECT_EQ((std::vector<std::string>{"onAttached", "onAttached", "onEvent"}), twice.handlers());
    EXPECT_EQ("48.1,11.5", twice.received().back().m_Text);
    EXPECT_EQ(std::vector<std::string>{"onAttachFailed"}, never.handlers());
    EXPECT_EQ(UNKNOWN.m_Id, never.received()[0].m_Id);
}

TEST_F(IPCStreams, BroadcastWithoutAttachedClientsSendsNothing) {
    join(1);
    m_ServerSender->m_Sent.clear();
    IPCEncoder event(POSITION);
    m_Server.broadcast(event);
    EXPECT_TRUE(m_ServerSender->m_Sent.empty());
}

TEST_F(IPCStreams, RequestsComeBackAsResponseOrFailureWithTheirIdAndToken) {
    RecordingClient& client = join(3);
    struct Case {
        const RequestEntry& entry;
        uint32_t token;
        const char* handler;
        const char* text;
    } cases[] = {
        {ECHO, 11, "onResponse", "ping"},
        {IGNORED, 12, "onRequestFailed", ""},
        {ECHO, 0, "onResponse", "ping"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        const std::size_t before = client.received().size();
        IPCEncoder request(c.entry, c.token);
        request.writeString("ping");
        client.send(request);
        ASSERT_EQ(before + 1, client.received().size());
        const Received answer = client.received().back();
        EXPECT_EQ(c.handler, answer.m_Handler);
        EXPECT_EQ(c.entry.m_Id, answer.m_Id);
        EXPECT_EQ(c.token, answer.m_Token);
        EXPECT_EQ(c.text, answer.m_Text);
    }
}

TEST_F(IPCStreams, ConnectionsComeAndGoWithLogLines) {
    LogCapture capture;
    join(10);
    join(11);
    EXPECT_EQ(2u, m_Server.clientCount());
    m_Server.connected(10, 2);
    EXPECT_TRUE(capture.contains(LEVEL_FATAL, "it == m_Clients.end()"));
    EXPECT_EQ(2u, m_Server.clientCount());

    m_Server.disconnected(10, 1);
    EXPECT_EQ(1u, m_Server.clientCount());
    m_Server.disconnected(10, 1);
    EXPECT_EQ(1u, m_Server.clientCount());
    EXPECT_EQ(1u, capture.count(LEVEL_DEBUG, "Client a connected (1)"));
    EXPECT_EQ(1u, capture.count(LEVEL_DEBUG, "Client b connected (2)"));
    EXPECT_EQ(1u, capture.count(LEVEL_DEBUG, "Client a disconnected (2)"));
}

TEST_F(IPCStreams, BytesOfAnUnknownConnectionAreIgnored) {
    Bytes frame;
    IPCEncoder(ECHO, 5).finish(frame);
    m_Server.receive(42, frame.data(), static_cast<uint32_t>(frame.size()));
    EXPECT_TRUE(m_ServerSender->m_Sent.empty());
}

TEST_F(IPCStreams, APeerThatAnnouncesOversizedFramesIsDropped) {
    RecordingClient& client = join(6);
    const Bytes lie = {0x5B, 0x26, 0x80, 0x80, 0x80, 0x04};  // an 8 MiB header
    client.sendRaw(lie);
    EXPECT_EQ(std::vector<int>{6}, m_ServerSender->m_Closed);

    // And the other way round: the client drops a server that lies.
    auto sender = std::static_pointer_cast<DirectClientSender>(client.getStreamSender());
    client.receive(lie.data(), static_cast<uint32_t>(lie.size()));
    EXPECT_EQ(1, sender->m_Closes);
}

TEST(IPCStreamClient, FollowsTheStreamAndDropsDataWithoutSender) {
    LogCapture capture;
    RecordingClient client;
    EXPECT_FALSE(client.isConnected());
    client.connected();
    EXPECT_TRUE(client.isConnected());
    // No sender: the frame is built and dropped.
    EXPECT_TRUE(client.attach(POSITION));
    EXPECT_EQ(1u, capture.count(LEVEL_DEBUG, "attach Position"));
    client.disconnected();
    EXPECT_FALSE(client.isConnected());

    // Packets meant for a server are not for a client.
    Bytes frames;
    IPCEncoder(ECHO, 5).finish(frames);
    IPCEncoder(POSITION.m_Id, IPC::Packet::ATTACH).finish(frames);
    IPCEncoder(POSITION).finish(frames);
    client.receive(frames.data(), static_cast<uint32_t>(frames.size()));
    EXPECT_EQ(std::vector<std::string>{"onEvent"}, client.handlers());
}

// The whole road over real sockets on 127.0.0.1: socket adapters, socket stream client and
// server, IPC stream client and server.
class IPCOverSockets : public ::testing::Test {
protected:
    void SetUp() override {
        m_Server = std::make_shared<EchoServer>();
        auto serverAdapter = qz::base::os::BoostSocketServerAdapter::create(typeid(*this), 0, 100);
        ASSERT_TRUE(serverAdapter);
        m_Port = serverAdapter->getPort();
        m_SocketServer = std::make_shared<qz::base::os::SocketStreamServer>(serverAdapter, m_Server);
        m_Server->setStreamSender(m_SocketServer);
        serverAdapter->start(m_SocketServer.get(), true);
    }

    void TearDown() override {
        // The clients' disconnects are handled on the server's thread: wait for them, so that
        // none of that work still runs (and logs) while the process exits.
        EXPECT_TRUE(eventually([&] { return m_Server->clientCount() == 0; }));
        // The count drops inside the disconnect callback, which still holds the echo server;
        // stopping joins that thread, so the server never dies on it (as the log outputs' own
        // holder does it).
        m_SocketServer->stop();
    }

    std::shared_ptr<RecordingClient> connectClient() {
        auto client = std::make_shared<RecordingClient>();
        auto adapter =
            qz::base::os::BoostSocketClientAdapter::create(typeid(*this), "127.0.0.1", m_Port);
        EXPECT_TRUE(adapter);
        client->setStreamSender(std::make_shared<qz::base::os::SocketStreamClient>(adapter, client));
        adapter->start();
        EXPECT_TRUE(eventually([&] { return client->isConnected(); }));
        return client;
    }

    std::shared_ptr<EchoServer> m_Server;
    std::shared_ptr<qz::base::os::SocketStreamServer> m_SocketServer;
    uint16_t m_Port = 0;
};

TEST_F(IPCOverSockets, RequestsResponsesAttachmentsAndEvents) {
    auto client = connectClient();
    ASSERT_TRUE(eventually([&] { return m_Server->clientCount() == 1; }));

    ASSERT_TRUE(client->attach(POSITION));
    ASSERT_TRUE(eventually([&] { return client->received().size() == 1; }));
    IPCEncoder request(ECHO, 77);
    request.writeString(std::string(5000, 'q'));  // more than one read of the adapters
    client->send(request);
    IPCEncoder refused(IGNORED, 78);
    client->send(refused);
    ASSERT_TRUE(eventually([&] { return client->received().size() == 3; }));
    IPCEncoder event(POSITION);
    event.writeString("moved");
    m_Server->broadcast(event);
    ASSERT_TRUE(eventually([&] { return client->received().size() == 4; }));

    const std::vector<Received> got = client->received();
    EXPECT_EQ("onAttached", got[0].m_Handler);
    EXPECT_EQ("onResponse", got[1].m_Handler);
    EXPECT_EQ(77u, got[1].m_Token);
    EXPECT_EQ(std::string(5000, 'q'), got[1].m_Text);
    EXPECT_EQ("onRequestFailed", got[2].m_Handler);
    EXPECT_EQ(78u, got[2].m_Token);
    EXPECT_EQ("onEvent", got[3].m_Handler);
    EXPECT_EQ("moved", got[3].m_Text);
}

TEST_F(IPCOverSockets, GarbageAndLiesFromARawPeerLeaveTheServerServing) {
    auto client = connectClient();
    ASSERT_TRUE(eventually([&] { return m_Server->clientCount() == 1; }));

    // Garbage, then a valid request: the server finds the frame.
    Fd raw = connectTo(m_Port);
    ASSERT_TRUE(eventually([&] { return m_Server->clientCount() == 2; }));
    Bytes stream = {0x00, 0xFF, 0x5B, 0x41, 0x26};
    IPCEncoder request(ECHO, 5);
    request.writeString("through");
    request.finish(stream);
    ASSERT_TRUE(sendAll(raw.get(), std::string(stream.begin(), stream.end())));
    const std::string answer = readBytes(raw.get(), 6);
    ASSERT_EQ(6u, answer.size());
    EXPECT_EQ(0x5B, uint8_t(answer[0]));

    // A lie about the header size: that connection is closed, the other goes on.
    ASSERT_TRUE(sendAll(raw.get(), std::string("\x5B\x26\xFF\xFF\xFF\x7F", 6)));
    EXPECT_TRUE(waitForClose(raw.get()));
    EXPECT_TRUE(eventually([&] { return m_Server->clientCount() == 1; }));

    IPCEncoder still(ECHO, 6);
    still.writeString("alive");
    client->send(still);
    ASSERT_TRUE(eventually([&] { return client->received().size() == 1; }));
    EXPECT_EQ("alive", client->received()[0].m_Text);
}

}  // namespace
