#include "mw/BLNavMiddlewareController.h"

#include "TcpTestPeer.h"
#include "qztest/Agents.h"
#include "qztest/Journal.h"
#include "qztest/LogCapture.h"
#include "tts/NullTtsController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace mw {
namespace {

namespace navigation = ::qz::iface::mgr::com::quellor::navigation;
using navigation::NavMiddleware;

std::string int32Bytes(std::int32_t value) {
    std::string out;
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((static_cast<std::uint32_t>(value) >> shift) & 0xFF));
    return out;
}

// A frame as the middleware writes it.
std::string frame(std::int32_t id, const std::string& payload = std::string()) {
    return int32Bytes(static_cast<std::int32_t>(payload.size()) + 8) + int32Bytes(id) + payload;
}

// The TTS controller as the link sees it: only its mute switch matters.
class MuteRecorder : public tts::NullTtsController {
public:
    void setMute(bool isMute) override { calls.add(isMute ? "mute" : "unmute"); }
    qztest::Journal calls;
};

class Listener : public INavMiddlewareListener {
public:
    void onConnectOutside() override { heard.add("connected"); }
    void onSetSystemLanguage(int language) override {
        heard.add("language " + std::to_string(language));
    }
    qztest::Journal heard;
};

int& lastAnswer() {
    static int status = -1;
    return status;
}
void recordAnswer(NavMiddleware::HeartBeatRecord& record) { lastAnswer() = record.m_Status; }

class NavMiddlewareControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_agent = qztest::startedAgent("BLMainManager");
        onAgent([this] {
            m_controller.reset(new BLNavMiddlewareController(
                qz::core::ResourcesBinder(&m_model, m_agent), &m_tts, m_middleware.port()));
            m_controller->registerNavMiddlewareListener(&m_listener);
        });
    }
    void TearDown() override {
        onAgent([this] { m_controller.reset(); });
        m_agent.getImplementation()->stop();
        m_agent.getImplementation()->join();
    }
    void onAgent(const std::function<void()>& f) { ASSERT_TRUE(qztest::runOnAgent(m_agent, f)); }

    int heartBeat() {
        NavMiddleware::HeartBeatRecord record;
        record.m_Routine = &recordAnswer;
        lastAnswer() = -1;
        onAgent([&] {
            static_cast<NavMiddleware&>(*m_controller)
                .HeartBeat(NavMiddleware::Call<NavMiddleware::HeartBeatRecord>(&record));
        });
        return lastAnswer();
    }
    // The first HeartBeat starts the link; the middleware takes its connection.
    void connect() {
        heartBeat();
        m_peer = m_middleware.accept();
        ASSERT_TRUE(m_peer.valid());
        ASSERT_TRUE(qztest::eventually([this] { return m_controller->linkConnected(); }));
    }
    // Everything the link sent until it has been quiet for a while.
    std::string sent() { return qztest::readUntilQuiet(m_peer.get(), std::chrono::milliseconds(200)); }
    // Frames to the link, and everything they cause has happened.
    void receive(const std::string& bytes) {
        // SetConnected after them as a marker: the messages are handled in order, so once the
        // listener heard it, everything before it has been handled too.
        const std::size_t markers = m_listener.heard.count("connected");
        const std::string marker = frame(BLNavMiddlewareController::SET_CONNECTED);
        ASSERT_TRUE(qztest::sendAll(m_peer.get(), bytes + marker));
        ASSERT_TRUE(m_listener.heard.waitFor("connected", markers + 1));
    }
    // What the listener heard besides the markers.
    std::vector<std::string> heard() {
        std::vector<std::string> out;
        for (const std::string& entry : m_listener.heard.entries())
            if (entry != "connected") out.push_back(entry);
        return out;
    }

    qztest::LogCapture m_log;
    qz::core::memory::DefaultModel m_model;
    qz::core::Agent m_agent;
    qztest::TestListener m_middleware;
    qztest::Fd m_peer;
    MuteRecorder m_tts;
    Listener m_listener;
    std::unique_ptr<BLNavMiddlewareController> m_controller;
};

const int RESULT = NavMiddleware::HeartBeatRecord::STATUS_RESULT;
const int DEBUG = qz::base::log::LEVEL_DEBUG;

TEST_F(NavMiddlewareControllerTest, NothingConnectsBeforeTheFirstHeartBeatAndEarlyOnesAreNotPassedOn) {
    m_controller->sendStateFlag(false);
    EXPECT_FALSE(m_middleware.accept(std::chrono::milliseconds(300)).valid());
    EXPECT_FALSE(m_controller->linkStarted());

    connect();
    // The first two before the start-up exchange ends are answered but not passed on.
    EXPECT_EQ(RESULT, heartBeat());
    EXPECT_EQ("", sent());
    EXPECT_EQ(RESULT, heartBeat());
    EXPECT_EQ(frame(BLNavMiddlewareController::HEART_BEAT), sent());
    EXPECT_TRUE(m_log.contains(DEBUG, "<- MW HeartBeat（ignore Earlier than ipcfinished）"));
}

TEST_F(NavMiddlewareControllerTest, TheStartUpExchangeIsToldOnceAndLetsEveryHeartBeatThrough) {
    heartBeat();
    m_peer = m_middleware.accept();
    ASSERT_TRUE(m_peer.valid());
    ASSERT_TRUE(qztest::eventually([this] { return m_controller->linkConnected(); }));
    onAgent([this] {
        m_controller->setIPCfinished();
        m_controller->setIPCfinished();
    });
    EXPECT_EQ(RESULT, heartBeat());
    EXPECT_EQ(frame(BLNavMiddlewareController::IPC_FINISH) +
                  frame(BLNavMiddlewareController::HEART_BEAT),
              sent());
}

TEST_F(NavMiddlewareControllerTest, TheAudioChannelIsAskedForAndGivenBack) {
    connect();
    m_controller->sendStateFlag(false);
    m_controller->sendStateFlag(true);
    EXPECT_EQ(std::string("\x08\0\0\0\x08\0\0\0\x08\0\0\0\x09\0\0\0", 16), sent());
}

TEST_F(NavMiddlewareControllerTest, StartNaviUnmutesOnlyAfterAStop) {
    connect();
    receive(frame(BLNavMiddlewareController::START_NAVI));
    EXPECT_TRUE(m_tts.calls.size() == 0);
    EXPECT_TRUE(m_log.contains(DEBUG, "<- MW StartNavi already start doing nothing"));
    receive(frame(BLNavMiddlewareController::STOP_NAVI) + frame(BLNavMiddlewareController::STOP_NAVI) +
            frame(BLNavMiddlewareController::START_NAVI) + frame(BLNavMiddlewareController::START_NAVI));
    EXPECT_EQ(std::vector<std::string>{"unmute"}, m_tts.calls.entries());
    EXPECT_TRUE(m_log.contains(DEBUG, "<- MW StopNavi already stop, doing nothing"));
}

TEST_F(NavMiddlewareControllerTest, TheSystemLanguageReachesTheListenersAsOneOfThree) {
    connect();
    struct Case {
        std::string payload;
        const char* heard;
    };
    const Case cases[] = {
        {int32Bytes(2), "language 2"},
        {int32Bytes(1), "language 1"},
        // Any other language is English.
        {int32Bytes(5), "language 0"},
        {int32Bytes(0) + "extra", "language 0"},
        // Too short to hold a language: ignored.
        {std::string("\x02\0", 2), nullptr},
    };
    for (const Case& c : cases) {
        m_listener.heard.clear();
        receive(frame(BLNavMiddlewareController::SET_SYSTEM_LANGUAGE, c.payload));
        EXPECT_EQ(c.heard == nullptr ? std::vector<std::string>{}
                                     : std::vector<std::string>{c.heard},
                  heard());
    }
}

TEST_F(NavMiddlewareControllerTest, SetConnectedIsToldToTheListenersAndStays) {
    Listener second;
    onAgent([&] {
        // Held once however often it registers; gone after one unregistration.
        m_controller->registerNavMiddlewareListener(&second);
        m_controller->registerNavMiddlewareListener(&second);
        m_controller->unregisterNavMiddlewareListener(&second);
        m_controller->registerNavMiddlewareListener(nullptr);
    });
    connect();
    EXPECT_FALSE(m_controller->isConnected());
    receive(frame(BLNavMiddlewareController::SET_CONNECTED));
    // The message and the marker.
    ASSERT_TRUE(m_listener.heard.waitFor("connected", 2));
    EXPECT_TRUE(m_controller->isConnected());
    EXPECT_EQ((std::vector<std::string>{"connected", "connected"}), m_listener.heard.entries());
    EXPECT_TRUE(second.heard.size() == 0);
}

TEST_F(NavMiddlewareControllerTest, ShortFramesAreSkippedAndABrokenFrameIsNotHandled) {
    connect();
    // A frame of total length 4 has no payload: the next eight bytes are the next header.
    receive(int32Bytes(4) + int32Bytes(BLNavMiddlewareController::SET_CONNECTED) +
            frame(BLNavMiddlewareController::SET_SYSTEM_LANGUAGE, int32Bytes(2)));
    EXPECT_EQ(std::vector<std::string>{"language 2"}, heard());
    // The skipped frame's id was not handled: only the marker connected.
    EXPECT_EQ(1u, m_listener.heard.count("connected"));

    // The middleware goes away in the middle of a payload: the link connects again and the
    // partial frame is lost.
    const std::string whole = frame(BLNavMiddlewareController::SET_SYSTEM_LANGUAGE, int32Bytes(1));
    ASSERT_TRUE(qztest::sendAll(m_peer.get(), whole.substr(0, 10)));
    m_peer.reset();
    m_peer = m_middleware.accept();
    ASSERT_TRUE(m_peer.valid());
    receive(std::string());
    EXPECT_EQ(std::vector<std::string>{"language 2"}, heard());

    // A length beyond any message breaks the connection, which is made again.
    ASSERT_TRUE(qztest::sendAll(m_peer.get(), int32Bytes(1 << 20) + int32Bytes(263)));
    EXPECT_TRUE(qztest::waitForClose(m_peer.get()));
    EXPECT_TRUE(m_middleware.accept().valid());
}

TEST_F(NavMiddlewareControllerTest, WithoutTheMiddlewareTheLinkKeepsTrying) {
    m_middleware.close();
    heartBeat();
    EXPECT_TRUE(qztest::eventually([this] { return m_log.contains(DEBUG, "connect() error:"); }));
    m_controller->sendStateFlag(false);
    EXPECT_FALSE(m_controller->linkConnected());
}

}  // namespace
}  // namespace mw
}  // namespace mgr
}  // namespace bl
