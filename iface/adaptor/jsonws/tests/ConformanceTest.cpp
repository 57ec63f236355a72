// A small conformance set of the server's framing, written frame by frame: what a WebSocket
// test suite would check and what a library client never sends.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {
namespace test {
namespace {

const std::string REQUEST =
    "{\"type\":\"request\",\"component\":\"PelliumBL\","
    "\"method\":\"com.quellor.navigation.Test.Echo\",\"token\":42}";

class Conformance : public ::testing::Test {
protected:
    Conformance() : served(freePort()) { served.start(); }

    // After any case the server still serves a new peer.
    void expectStillServing() {
        TestClient client(served.port());
        EXPECT_TRUE(client.probe(1));
    }

    ServedTask served;
};

TEST_F(Conformance, FragmentedMessagesAreJoinedAroundInterleavedControlFrames) {
    RawClient client(served.port());
    ASSERT_TRUE(client.isUpgraded()) << client.handshakeResponse();
    const std::size_t third = REQUEST.size() / 3;
    ASSERT_TRUE(client.sendFrame(RawClient::TEXT, REQUEST.substr(0, third), false));
    ASSERT_TRUE(client.sendFrame(RawClient::PING, "mid", true));
    ASSERT_TRUE(client.sendFrame(RawClient::CONTINUATION, REQUEST.substr(third, third), false));
    ASSERT_TRUE(client.sendFrame(RawClient::CONTINUATION, REQUEST.substr(2 * third), true));
    RawClient::Frame frame;
    ASSERT_TRUE(client.readFrame(frame));
    EXPECT_EQ(RawClient::PONG, frame.opcode);
    EXPECT_EQ("mid", frame.payload);
    ASSERT_TRUE(client.readFrame(frame));
    EXPECT_EQ(RawClient::TEXT, frame.opcode);
    EXPECT_TRUE(frame.fin);
    EXPECT_EQ(42, parseReply(frame.payload)["token"].asInt());
}

TEST_F(Conformance, PingsAreAnsweredWithTheirPayload) {
    RawClient client(served.port());
    ASSERT_TRUE(client.isUpgraded());
    for (const std::string& payload : {std::string(), std::string("abc"), std::string(125, 'p')}) {
        ASSERT_TRUE(client.sendFrame(RawClient::PING, payload));
        RawClient::Frame frame;
        ASSERT_TRUE(client.readFrame(frame));
        EXPECT_EQ(RawClient::PONG, frame.opcode);
        EXPECT_EQ(payload, frame.payload);
    }
    // An unsolicited pong needs no answer; the next request is answered as usual.
    ASSERT_TRUE(client.sendFrame(RawClient::PONG, "x"));
    ASSERT_TRUE(client.sendFrame(RawClient::TEXT, REQUEST));
    EXPECT_EQ(42, parseReply(client.readText())["token"].asInt());
}

std::string closePayload(int code, const std::string& reason = std::string()) {
    std::string payload;
    payload += static_cast<char>(code >> 8);
    payload += static_cast<char>(code & 0xFF);
    return payload + reason;
}

TEST_F(Conformance, ViolationsAreClosedWithTheirStatusCode) {
    struct Case {
        const char* name;
        std::function<void(RawClient&)> send;
        int code;
    } cases[] = {
        {"normal close is echoed",
         [](RawClient& c) { c.sendFrame(RawClient::CLOSE, closePayload(1000, "done")); }, 1000},
        {"close without status", [](RawClient& c) { c.sendFrame(RawClient::CLOSE, ""); }, 1000},
        {"close with a reserved status",
         [](RawClient& c) { c.sendFrame(RawClient::CLOSE, closePayload(1005)); }, 1002},
        {"close with a status below 1000",
         [](RawClient& c) { c.sendFrame(RawClient::CLOSE, closePayload(999)); }, 1002},
        {"close with a one-byte payload", [](RawClient& c) { c.sendFrame(RawClient::CLOSE, "x"); },
         1002},
        {"oversized ping",
         [](RawClient& c) { c.sendFrame(RawClient::PING, std::string(126, 'p')); }, 1002},
        {"fragmented ping", [](RawClient& c) { c.sendFrame(RawClient::PING, "p", false); }, 1002},
        {"unmasked client frame",
         [](RawClient& c) { c.sendFrame(RawClient::TEXT, REQUEST, true, false); }, 1002},
        {"continuation without a start",
         [](RawClient& c) { c.sendFrame(RawClient::CONTINUATION, "x"); }, 1002},
        {"new message inside a fragmented one",
         [](RawClient& c) {
             c.sendFrame(RawClient::TEXT, "{", false);
             c.sendFrame(RawClient::TEXT, "}", true);
         },
         1002},
        {"reserved opcode", [](RawClient& c) { c.sendFrame(0x3, "x"); }, 1002},
        {"reserved bit",
         [](RawClient& c) { c.sendFrame(RawClient::TEXT, REQUEST, true, true, 0x4); }, 1002},
        {"text that is not UTF-8",
         [](RawClient& c) { c.sendFrame(RawClient::TEXT, "{\"a\":\"\xc3\x28\"}"); }, 1007},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(served.port());
        ASSERT_TRUE(client.isUpgraded());
        c.send(client);
        EXPECT_EQ(c.code, client.readClose());
    }
    expectStillServing();
}

TEST_F(Conformance, OpeningsThatAreNotWebSocketHandshakesAreRefused) {
    struct Case {
        const char* name;
        std::string request;
    } cases[] = {
        {"plain HTTP", "GET / HTTP/1.1\r\nHost: x\r\n\r\n"},
        {"unknown version",
         "GET / HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 99\r\n\r\n"},
        {"garbage", std::string("\x16\x03\x01\x00\xff garbage\r\n\r\n", 18)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(served.port(), 0, c.request);
        EXPECT_FALSE(client.isUpgraded()) << client.handshakeResponse();
    }
    EXPECT_EQ(0u, served.connections());
    expectStillServing();
}

}  // namespace
}  // namespace test
}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
