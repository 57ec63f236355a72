// The host's stand-in middleware as the BL's link sees it: SetConnected on every connection,
// the vehicle's velocity every second, the BL's frames journaled by id, and the head unit's
// messages sent from the request file.

#include "MiddlewareStandIn.h"

#include "TcpTestPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string int32Bytes(std::int32_t value) {
    std::string out;
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((static_cast<std::uint32_t>(value) >> shift) & 0xFF));
    return out;
}

std::string frame(std::int32_t id, const std::string& payload = std::string()) {
    return int32Bytes(static_cast<std::int32_t>(8 + payload.size())) + int32Bytes(id) + payload;
}

const std::int32_t SET_VELOCITY = 272;

// The next frames up to the given bytes, each whole; the velocity frames that come every second
// are left out.
std::string framesWithoutVelocity(int fd, std::size_t count) {
    std::string out;
    while (out.size() < count) {
        const std::string header = qztest::readBytes(fd, 8);
        if (header.size() < 8) break;
        std::int32_t length = 0, id = 0;
        std::memcpy(&length, header.data(), 4);
        std::memcpy(&id, header.data() + 4, 4);
        const std::string payload = qztest::readBytes(fd, static_cast<std::size_t>(length) - 8);
        if (id != SET_VELOCITY) out += header + payload;
    }
    return out;
}

std::vector<std::string> lines(const std::string& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(MiddlewareStandIn, RequestLinesBecomeTheHeadUnitsMessages) {
    struct Case {
        const char* line;
        std::string frame;
    };
    const Case cases[] = {
        {"StartNavi", frame(259)},
        {"StopNavi", frame(266)},
        {"SetSystemLanguage 2", frame(263, int32Bytes(2))},
        {"SetIllumiSwitch 0", frame(265, int32Bytes(0))},
        {"SetConnected", frame(275)},
        {"RequestGPSDatetime", frame(273)},
        {"SetVelocity -7", frame(SET_VELOCITY, int32Bytes(-7))},
        {"SetSystemLanguage", ""},
        {"StartNavi now", ""},
        {"Reboot", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.frame, qzhost::MiddlewareStandIn::requestFrame(c.line)) << c.line;
}

TEST(MiddlewareStandIn, ReportsItselfConnectedJournalsTheBlsFramesAndSendsRequests) {
    const std::string base = ::testing::TempDir() + "middleware-" + std::to_string(::getpid());
    const std::string journal = base + "-journal.txt", requests = base + "-requests.txt";
    std::remove(journal.c_str());
    { std::ofstream(requests) << "StartNavi\n"; }
    ::setenv("QZ_MIDDLEWARE_JOURNAL", journal.c_str(), 1);
    ::setenv("QZ_MIDDLEWARE_REQUESTS", requests.c_str(), 1);
    {
        qzhost::MiddlewareStandIn middleware(qztest::unusedPort());
        ASSERT_TRUE(middleware.listening());
        qztest::Fd link = qztest::connectTo(middleware.port());
        ASSERT_TRUE(link.valid());
        // What was asked before the connection is not sent.
        EXPECT_EQ(frame(275), framesWithoutVelocity(link.get(), 8));
        // Split in the middle of a frame: frames are read, not writes.
        const std::string sent = frame(8) + frame(126) + frame(9);
        ASSERT_TRUE(qztest::sendAll(link.get(), sent.substr(0, 5)));
        ASSERT_TRUE(qztest::sendAll(link.get(), sent.substr(5)));
        ASSERT_TRUE(qztest::eventually([&] { return lines(journal).size() >= 4; }));
        { std::ofstream(requests, std::ios::app) << "SetSystemLanguage 1\nReboot\nStopNavi\n"; }
        EXPECT_EQ(frame(263, int32Bytes(1)) + frame(266), framesWithoutVelocity(link.get(), 12 + 8));
        EXPECT_TRUE(qztest::eventually([&] { return lines(journal).size() >= 7; }));
        // The vehicle stands until the head unit reports another velocity, which it then
        // repeats every second.
        const auto nextFrame = [&] { return qztest::readBytes(link.get(), 12, std::chrono::seconds(10)); };
        EXPECT_EQ(frame(SET_VELOCITY, int32Bytes(0)), nextFrame());
        { std::ofstream(requests, std::ios::app) << "SetVelocity 42\n"; }
        std::string reported = nextFrame();
        for (int i = 0; i < 3 && reported == frame(SET_VELOCITY, int32Bytes(0)); ++i) reported = nextFrame();
        EXPECT_EQ(frame(SET_VELOCITY, int32Bytes(42)), reported);
        EXPECT_EQ(frame(SET_VELOCITY, int32Bytes(42)), nextFrame());
        EXPECT_TRUE(qztest::eventually([&] { return lines(journal).size() >= 8; }));
    }
    EXPECT_EQ((std::vector<std::string>{"connection", "message 8", "message 126", "message 9",
                                        "sent SetSystemLanguage 1", "request not taken Reboot",
                                        "sent StopNavi", "sent SetVelocity 42"}),
              lines(journal));
    ::unsetenv("QZ_MIDDLEWARE_JOURNAL");
    ::unsetenv("QZ_MIDDLEWARE_REQUESTS");
    std::remove(journal.c_str());
    std::remove(requests.c_str());
}

}  // namespace
