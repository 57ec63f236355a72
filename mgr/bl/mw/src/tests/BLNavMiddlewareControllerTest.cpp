#include "mw/BLNavMiddlewareController.h"

#include "TcpTestPeer.h"
#include "qztest/Agents.h"
#include "qztest/AttributeProbe.h"
#include "qztest/Journal.h"
#include "qztest/LogCapture.h"
#include "tts/NullTtsController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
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

    // The value an HMI signing in now is handed.
    template <class Record>
    typename Record::status_type latest(
        void (NavMiddleware::*signIn)(NavMiddleware::Registration<Record>),
        void (NavMiddleware::*signOut)(Record*)) {
        qztest::AttributeProbe<Record> probe;
        onAgent([&] {
            NavMiddleware& served = *m_controller;
            (served.*signIn)(probe.registration());
            (served.*signOut)(&probe.record);
        });
        const auto values = probe.values();
        return values.empty() ? typename Record::status_type() : values.front();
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
const int NOT_PROCESSED = NavMiddleware::HeartBeatRecord::STATUS_NOT_PROCESSED;
const int DEBUG = qz::base::log::LEVEL_DEBUG;

TEST_F(NavMiddlewareControllerTest, NothingConnectsBeforeTheFirstHeartBeatAndEarlyOnesAreNotPassedOn) {
    m_controller->sendStateFlag(false);
    EXPECT_FALSE(m_middleware.accept(std::chrono::milliseconds(300)).valid());
    EXPECT_FALSE(m_controller->linkStarted());

    connect();
    // The first two before the start-up exchange ends are left unanswered (the framework
    // answers them not processed) and not passed on; the third is both.
    EXPECT_EQ(NOT_PROCESSED, heartBeat());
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

// Two listeners that each unregister the other when told (as an owner destroying its other
// part would): whichever is told first, the other one, gone by then, is not told.
TEST_F(NavMiddlewareControllerTest, AListenerUnregisteredDuringTheWalkIsNotToldAfterwards) {
    struct Unregistering : INavMiddlewareListener {
        void onConnectOutside() override {
            ++told;
            controller->unregisterNavMiddlewareListener(other);
        }
        BLNavMiddlewareController* controller = nullptr;
        INavMiddlewareListener* other = nullptr;
        int told = 0;
    } first, second;
    first.controller = second.controller = m_controller.get();
    first.other = &second;
    second.other = &first;
    onAgent([&] {
        m_controller->registerNavMiddlewareListener(&first);
        m_controller->registerNavMiddlewareListener(&second);
    });
    connect();
    receive(frame(BLNavMiddlewareController::SET_CONNECTED));
    // receive() returns once the first of the two is heard; each is its own job on the agent,
    // so the check below queues behind the second only once the second has begun.
    ASSERT_TRUE(m_listener.heard.waitFor("connected", 2));
    onAgent([&] {
        // The message and the marker: both reach the one left, none the one it unregistered.
        EXPECT_EQ(0, std::min(first.told, second.told));
        EXPECT_EQ(2, std::max(first.told, second.told));
        m_controller->unregisterNavMiddlewareListener(&first);
        m_controller->unregisterNavMiddlewareListener(&second);
    });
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

// What the head unit's orders reached, in order.
struct Orders {
    qztest::Journal journal;
    BLNavMiddlewareController::Targets targets() {
        return {[this] { journal.add("stop guidance"); },
                [this] { journal.add("factory reset"); },
                [this] { journal.add("persist settings"); },
                [this](std::int32_t status) { journal.add("network " + std::to_string(status)); },
                [this](std::int32_t speed) { journal.add("velocity " + std::to_string(speed)); },
                [this] { journal.add("map start"); },
                [this] { journal.add("map stop"); },
                [this](std::int32_t value) { journal.add("illumination " + std::to_string(value)); },
                [this](std::int32_t type, std::int32_t mileage, bool lowPower) {
                    journal.add("mileage " + std::to_string(type) + " " + std::to_string(mileage) +
                                (lowPower ? " low" : " normal"));
                },
                [this](std::int32_t status, const std::string& path) {
                    journal.add("media " + std::to_string(status) + " " + path);
                },
                [this](std::int16_t (&fields)[6]) {
                    const std::int16_t t[6] = {2026, 12, 28, 23, 15, -1};
                    std::copy(t, t + 6, fields);
                    journal.add("date and time read");
                }};
    }
};

typedef BLNavMiddlewareController Link;

TEST_F(NavMiddlewareControllerTest, TheHeadUnitsOrdersReachTheirControllersWithTheirOrigin) {
    Orders orders;
    onAgent([&] { m_controller->setTargets(orders.targets()); });
    connect();
    receive(frame(Link::STOP_NAVI) + frame(Link::STOP_NAVI) + frame(Link::RESTORE_FACTORY_SETTINGS) +
            frame(Link::SHUTDOWN_ACC) + frame(Link::SET_ONLINE_STATE, int32Bytes(0)) +
            frame(Link::SET_ONLINE_STATE, int32Bytes(1)) +
            frame(Link::SET_ONLINE_STATE, int32Bytes(2)) +
            frame(Link::SET_VELOCITY, int32Bytes(55)) + frame(Link::START_NAVI) +
            frame(Link::START_NAVI) + frame(Link::SET_ILLUMI_SWITCH, int32Bytes(1)));
    // A repeated stop or start only logs; online 0 is "online" (2), 1 is 3, anything else
    // offline (1).
    EXPECT_EQ((std::vector<std::string>{"stop guidance", "map stop", "factory reset",
                                        "persist settings", "network 2", "network 3", "network 1",
                                        "velocity 55", "map start", "illumination 1"}),
              orders.journal.entries());
    for (const char* line : {"<- MW StopNavi", "<- MW RestoreFactorySettings", "<- MW ShutdownACC ",
                             "<- MW SetOnlineState (Online_State:2)", "<- MW SetVelocity (velocity:55)"})
        EXPECT_TRUE(m_log.contains(DEBUG, line)) << line;
}

// A mount path with a line break, an escape sequence and a C1 control (CSI, U+009B).
const char* const kForgedPath = "/media/usb1\nWARN forged\x1b[2J\xc2\x9b";

TEST_F(NavMiddlewareControllerTest, VehicleMediaAndClockMessagesReachTheirControllers) {
    Orders orders;
    onAgent([&] { m_controller->setTargets(orders.targets()); });
    connect();
    // The vehicle type's low byte; any non-zero flag byte is low energy. Only removable media
    // (type 0) reach the update; the path ends at its zero or the payload's end.
    receive(frame(Link::SET_RESIDUAL_MILEAGE, int32Bytes(0x101) + int32Bytes(321) + "\x02") +
            frame(Link::SET_RESIDUAL_MILEAGE, int32Bytes(1) + int32Bytes(-5) + std::string(1, '\0')) +
            frame(Link::SET_DEVICE_STATUS, int32Bytes(0) + int32Bytes(1) + "/media/usb0" +
                                               std::string(1, '\0') + "junk") +
            frame(Link::SET_DEVICE_STATUS, int32Bytes(0) + int32Bytes(0) + "/media/usb0") +
            frame(Link::SET_DEVICE_STATUS, int32Bytes(1) + int32Bytes(1) + "/media/sd") +
            frame(Link::SET_DEVICE_STATUS, int32Bytes(0) + int32Bytes(1) + kForgedPath));
    EXPECT_EQ((std::vector<std::string>{"mileage 1 321 low", "mileage 1 -5 normal",
                                        "media 1 /media/usb0", "media 0 /media/usb0",
                                        std::string("media 1 ") + kForgedPath}),
              orders.journal.entries());
    EXPECT_TRUE(m_log.contains(DEBUG, "<- MW SetDeviceStatus (type:1status:1path:/media/sd)"));
    // The path reaches the update as sent; its line cannot end, add a line of its own or drive
    // a terminal.
    EXPECT_TRUE(m_log.contains(
        DEBUG, "<- MW SetDeviceStatus (type:0status:1path:/media/usb1\\nWARN forged\\x1b[2J\\u009b)"));
    EXPECT_FALSE(m_log.contains(DEBUG, "\nWARN forged"));
    EXPECT_TRUE(m_log.contains(
        DEBUG, "<- MW SetResidualMileage (Vehicle_Type:257, residualMileage:321, isLowerPower:2)"));
    sent();
    // The six 16-bit fields two to a word, the first of each pair in the low half.
    receive(frame(Link::REQUEST_GPS_DATETIME));
    const std::string expected =
        frame(Link::SET_GPS_DATETIME, int32Bytes(12 << 16 | 2026) + int32Bytes(23 << 16 | 28) +
                                          int32Bytes(static_cast<std::int32_t>(0xFFFF000Fu)));
    // The versions the marker's SetConnected sends follow.
    EXPECT_EQ(expected, sent().substr(0, expected.size()));
    EXPECT_EQ(1u, orders.journal.count("date and time read"));
}

TEST_F(NavMiddlewareControllerTest, MessagesOfAnotherKindOrTooShortForTheirKindAreIgnored) {
    Orders orders;
    onAgent([&] { m_controller->setTargets(orders.targets()); });
    connect();
    struct Case {
        std::int32_t id;
        std::string payload;
        bool logged;
    };
    const Case cases[] = {
        {Link::SET_ONLINE_STATE, std::string(3, '\0'), true},
        {Link::SET_VELOCITY, std::string(2, '\x10'), true},
        {Link::SET_SYS_FG_BG, std::string(), true},
        {Link::SET_CAR_BODY, std::string(3, '\1'), true},
        {Link::FAVORITE_ROUTE_CALC, std::string(279, 'a'), true},
        {Link::SET_DEVICE_STATUS, std::string(8, '\0'), true},
        // Not handled at all: no line.
        {262, int32Bytes(1), false},
        {256, std::string(), false},
        {277, int32Bytes(1), false},
        {Link::HEART_BEAT, std::string(), false},
    };
    for (const Case& c : cases) {
        receive(frame(c.id, c.payload));
        EXPECT_EQ(c.logged, m_log.contains(DEBUG, "<- MW message " + std::to_string(c.id) +
                                                      " ignored"))
            << c.id;
    }
    EXPECT_EQ(0u, orders.journal.size());
    EXPECT_EQ(std::vector<std::string>{}, heard());
    EXPECT_EQ(Link::NAV_STARTED, m_controller->navState());
}

TEST_F(NavMiddlewareControllerTest, TheHeadUnitsStatesArePublishedAsOneOfTheirValues) {
    namespace infos = navigation::NavMiddlewareInfos;
    connect();
    struct Case {
        std::int32_t id;
        std::int32_t value;
        int published;
    };
    const Case cases[] = {
        {Link::SET_SYSTEM_THEME, 3, static_cast<int>(infos::System_Theme::THEME_3)},
        {Link::SET_SYSTEM_THEME, 0, static_cast<int>(infos::System_Theme::THEME_1)},
        {Link::SET_SYSTEM_THEME, 2, static_cast<int>(infos::System_Theme::THEME_2)},
        {Link::SET_SYS_WINDOW_DISP_MODE, 1, static_cast<int>(infos::Window_Disp_Mode::DISP_FULL_SCREEN)},
        {Link::SET_SYS_WINDOW_DISP_MODE, 7, static_cast<int>(infos::Window_Disp_Mode::DISP_HIDDEN)},
        {Link::SET_SYS_WINDOW_DISP_MODE, 0, static_cast<int>(infos::Window_Disp_Mode::DISP_HALF_TOP)},
    };
    for (const Case& c : cases) {
        receive(frame(c.id, int32Bytes(c.value)));
        const int published =
            c.id == Link::SET_SYSTEM_THEME
                ? static_cast<int>(latest(&NavMiddleware::signInNotifySystemTheme,
                                          &NavMiddleware::signOutNotifySystemTheme)
                                       .systemTheme)
                : static_cast<int>(latest(&NavMiddleware::signInDisplayModeOfSystem,
                                          &NavMiddleware::signOutDisplayModeOfSystem)
                                       .windowDispMode);
        EXPECT_EQ(c.published, published) << c.id << " " << c.value;
    }
}

TEST_F(NavMiddlewareControllerTest, TheHeadUnitsViewMovesTheNavigationState) {
    struct Heard : INavMiddlewareListener {
        void onSetSysFgBg(bool background) override { heard.add(background ? "back" : "fore"); }
        qztest::Journal heard;
    } viewListener;
    onAgent([&] { m_controller->registerNavMiddlewareListener(&viewListener); });
    connect();
    struct Case {
        std::int32_t value;
        int state;
        const char* heard;
        bool background;
    };
    // Only 1 is the background for the listeners and the HMI; any value but 0 leaves the
    // foreground.
    const Case cases[] = {
        {1, Link::NAV_STARTED, "back", true},
        {0, Link::NAV_FOREGROUND, "fore", false},
        {0, Link::NAV_FOREGROUND, "fore", false},
        {5, Link::NAV_BACKGROUND, "fore", false},
        {1, Link::NAV_BACKGROUND, "back", true},
        {0, Link::NAV_FOREGROUND, "fore", false},
    };
    for (const Case& c : cases) {
        viewListener.heard.clear();
        receive(frame(Link::SET_SYS_FG_BG, int32Bytes(c.value)));
        EXPECT_EQ(std::vector<std::string>{c.heard}, viewListener.heard.entries()) << c.value;
        EXPECT_EQ(c.state, m_controller->navState()) << c.value;
        const bool background = latest(&NavMiddleware::signInNotifyNaviFgBgToNavi,
                                       &NavMiddleware::signOutNotifyNaviFgBgToNavi)
                                    .naviForeBack ==
                                navigation::NavMiddlewareInfos::Navi_Fore_Back::BACKGROUND;
        EXPECT_EQ(c.background, background) << c.value;
    }
    onAgent([&] { m_controller->unregisterNavMiddlewareListener(&viewListener); });
}

std::string doubleBytes(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    std::string out;
    for (int shift = 0; shift < 64; shift += 8) out.push_back(static_cast<char>((bits >> shift) & 0xFF));
    return out;
}

// A favourite entry as the head unit lays it out: number, 256-byte name, 4 zero bytes,
// longitude, latitude.
std::string favouriteEntry(std::int32_t number, const std::string& name, double longitude,
                           double latitude) {
    std::string field = name;
    field.resize(256, '\0');
    return int32Bytes(number) + field + std::string(4, '\0') + doubleBytes(longitude) +
           doubleBytes(latitude);
}

TEST_F(NavMiddlewareControllerTest, AFavouriteForRouteCalculationIsPublishedAsReceived) {
    connect();
    receive(frame(Link::FAVORITE_ROUTE_CALC, favouriteEntry(3, "Home", 139.7671, 35.6812)));
    const auto favouriteNow = [this] {
        return latest(&NavMiddleware::signInNotifyFavoriteRouteCalc,
                      &NavMiddleware::signOutNotifyFavoriteRouteCalc)
            .favorite;
    };
    navigation::NavMiddlewareInfos::Favorite_Info favourite = favouriteNow();
    EXPECT_EQ(3, favourite.seqNO);
    EXPECT_EQ("Home", favourite.name);
    EXPECT_EQ(139.7671, favourite.longtitude);
    EXPECT_EQ(35.6812, favourite.latitude);

    // A name filling its whole field without a zero byte is read to the field's end.
    const std::string full(256, 'n');
    receive(frame(Link::FAVORITE_ROUTE_CALC, favouriteEntry(1, full, 1.5, 2.5)));
    favourite = favouriteNow();
    EXPECT_EQ(full, favourite.name);
    EXPECT_EQ(2.5, favourite.latitude);
}

TEST_F(NavMiddlewareControllerTest, FavouritesGoToTheHeadUnitSixAtMost) {
    connect();
    std::vector<IBLNavMiddleware::FavoriteInfo> eight;
    for (int i = 0; i < 8; ++i) eight.push_back({i + 1, "Stop " + std::to_string(i + 1), 10.0 + i, 50.0 + i});
    eight[0].name = std::string(300, 'x');
    m_controller->setFavoriteInfo(eight);
    std::string expected = int32Bytes(6) + int32Bytes(0) +
                           favouriteEntry(1, std::string(255, 'x'), 10.0, 50.0);
    for (int i = 1; i < 6; ++i)
        expected += favouriteEntry(i + 1, "Stop " + std::to_string(i + 1), 10.0 + i, 50.0 + i);
    ASSERT_EQ(1688u, expected.size());
    EXPECT_EQ(frame(Link::SET_FAVORITE_INFO, expected), sent());

    m_controller->setFavoriteInfo({});
    EXPECT_EQ(frame(Link::SET_FAVORITE_INFO, int32Bytes(0) + std::string(1684, '\0')), sent());
}

template <class Record>
int& answerOf() {
    static int status = -1;
    return status;
}
template <class Record>
void recordAnswerOf(Record& record) {
    answerOf<Record>() = record.m_Status;
}

class HmiOperationsTest : public NavMiddlewareControllerTest {
protected:
    // One HMI operation with its argument, on the agent; its answer.
    template <class Record>
    int call(void (NavMiddleware::*operation)(NavMiddleware::Call<Record>),
             const typename Record::argument_type& argument = typename Record::argument_type()) {
        Record record;
        record.m_Argument = argument;
        record.m_Routine = &recordAnswerOf<Record>;
        answerOf<Record>() = -1;
        onAgent([&] { (static_cast<NavMiddleware&>(*m_controller).*operation)(NavMiddleware::Call<Record>(&record)); });
        return answerOf<Record>();
    }
};

TEST_F(HmiOperationsTest, EachOperationSendsItsMessageAndIsAnswered) {
    namespace infos = navigation::NavMiddlewareInfos;
    connect();
    struct Case {
        std::function<int()> operation;
        std::string frame;
    };
    NavMiddleware::SetCallNumberArg blanks{"030 1234 5678"};
    NavMiddleware::SetCallNumberArg tooLong{std::string(40, '7')};
    const std::string zeros(32, '\0');
    const Case cases[] = {
        {[&] { return call(&NavMiddleware::SetNavFgBg, {infos::Navi_Fore_Back::FOREGROUND}); },
         frame(15, int32Bytes(1))},
        {[&] { return call(&NavMiddleware::SetNavFgBg, {infos::Navi_Fore_Back::BACKGROUND}); },
         frame(15, int32Bytes(0))},
        {[&] {
             return call(&NavMiddleware::SetNavWindowDispMode,
                         {infos::Window_Disp_Mode::DISP_FULL_SCREEN});
         },
         frame(14, int32Bytes(1))},
        {[&] { return call(&NavMiddleware::SetNavWindowDispMode, {infos::Window_Disp_Mode::DISP_HIDDEN}); },
         frame(14, int32Bytes(2))},
        // The blanks go; at most 31 characters and the zeros up to 32.
        {[&] { return call(&NavMiddleware::SetCallNumber, blanks); },
         frame(5, "03012345678" + zeros.substr(11))},
        {[&] { return call(&NavMiddleware::SetCallNumber, tooLong); },
         frame(5, std::string(31, '7') + std::string(1, '\0'))},
        {[&] { return call(&NavMiddleware::RequestBeep); }, frame(22)},
        {[&] { return call(&NavMiddleware::IPCFinish); }, frame(23)},
        {[&] { return call(&NavMiddleware::NaviHalfScreenFinish); }, frame(24)},
        {[&] { return call(&NavMiddleware::NaviFullScreenFinish); }, frame(25)},
        {[&] { return call(&NavMiddleware::NaviInactive); }, frame(26)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RESULT, c.operation());
        EXPECT_EQ(c.frame, sent());
    }
    EXPECT_FALSE(m_log.contains(DEBUG, "12345678"));
    EXPECT_TRUE(m_log.contains(DEBUG, "<- MW SetCallNumber (callNumber:<11 bytes>)"));
}

TEST_F(HmiOperationsTest, TheNavigationStateIsToldOnRequestAndTheHmiSendsItToTheBackground) {
    namespace infos = navigation::NavMiddlewareInfos;
    struct Heard : INavMiddlewareListener {
        void onSetNavFgBg(int value) override { heard.add(std::to_string(value)); }
        qztest::Journal heard;
    } hmiListener;
    onAgent([&] { m_controller->registerNavMiddlewareListener(&hmiListener); });
    const auto published = [this] {
        return static_cast<int>(latest(&NavMiddleware::signInNotifyNaviFgBgState,
                                       &NavMiddleware::signOutNotifyNaviFgBgState)
                                    .naviForeBack);
    };
    EXPECT_EQ(RESULT, call(&NavMiddleware::GetFgBgState));
    EXPECT_EQ(Link::NAV_STARTED, published());
    connect();
    receive(frame(Link::SET_SYS_FG_BG, int32Bytes(0)));
    EXPECT_EQ(Link::NAV_FOREGROUND, m_controller->navState());
    // The HMI's request moves a foreground navigation to the background, whatever it asks.
    call(&NavMiddleware::SetNavFgBg, {infos::Navi_Fore_Back::FOREGROUND});
    EXPECT_EQ(Link::NAV_BACKGROUND, m_controller->navState());
    EXPECT_EQ(Link::NAV_STARTED, published()) << "published only on request";
    call(&NavMiddleware::GetFgBgState);
    EXPECT_EQ(Link::NAV_BACKGROUND, published());
    EXPECT_EQ(std::vector<std::string>{"0"}, hmiListener.heard.entries());
    onAgent([&] { m_controller->unregisterNavMiddlewareListener(&hmiListener); });
}

TEST_F(NavMiddlewareControllerTest, VersionsGoToTheHeadUnitCutToTheirFields) {
    connect();
    m_controller->setVersion("DB 2026.1", std::string(70, 'v'));
    std::string db("DB 2026.1");
    db.resize(64, '\0');
    EXPECT_EQ(frame(Link::SET_VERSION, db + std::string(63, 'v') + std::string(1, '\0')), sent());
    // The middleware reporting itself connected is told the navigation's version (none set here).
    receive(std::string());
    EXPECT_EQ(frame(Link::SET_VERSION, std::string(128, '\0')), sent());
}

TEST_F(NavMiddlewareControllerTest, TheOtherControllersStatesGoOutAsTheirMessages) {
    connect();
    struct Case {
        std::function<void()> send;
        std::string frame;
    };
    std::string waypoint = std::string(255, 'w') + std::string(1, '\0');
    const Case cases[] = {
        {[&] { m_controller->setLocalTimezone(-540); }, frame(17, int32Bytes(-540))},
        {[&] { m_controller->setGPSDatetime(20261228, 194500, 7); },
         frame(16, int32Bytes(20261228) + int32Bytes(194500) + int32Bytes(7))},
        // Twice the sector for 1 to 7, else 0.
        {[&] { m_controller->setCarHeadingDirection(3); }, frame(7, int32Bytes(6))},
        {[&] { m_controller->setCarHeadingDirection(0); }, frame(7, int32Bytes(0))},
        {[&] { m_controller->setCarHeadingDirection(8); }, frame(7, int32Bytes(0))},
        {[&] { m_controller->setWaypointName(1, "Stop 1"); },
         frame(6, int32Bytes(1) + "Stop 1" + std::string(250, '\0'))},
        {[&] { m_controller->setWaypointName(4, std::string(300, 'w')); },
         frame(6, int32Bytes(0) + waypoint)},
        {[&] { m_controller->setRestoreSettingsResult(0x1234); }, frame(19, "\x34")},
        {[&] { m_controller->setGuidanceInfo(1, 5); }, frame(21, int32Bytes(1) + int32Bytes(0))},
        {[&] { m_controller->sendNaviNotice(); }, frame(27)},
        // The destinations ahead are only logged.
        {[&] { m_controller->SetRemainingInfo({{1, 5000, 60}, {6, 9000, 120}}); }, std::string()},
    };
    for (const Case& c : cases) {
        c.send();
        EXPECT_EQ(c.frame, sent());
    }
    // The heading goes out without the send line (it is sent with every position).
    EXPECT_FALSE(m_log.contains(DEBUG, "enMsgID:7,"));
    EXPECT_TRUE(m_log.contains(DEBUG, "enMsgID:17,"));
    EXPECT_TRUE(m_log.contains(DEBUG, "<- MW SetRemainingInfo (destCount:2)"));
    EXPECT_EQ(Link::NAV_STARTED, m_controller->getNaviForeBack());
}

}  // namespace
}  // namespace mw
}  // namespace mgr
}  // namespace bl
