#include "ttsvoice/AudioPlayController.h"

#include "mw/NullNavMiddleware.h"
#include "qztest/Loopback.h"
#include "qztest/LogCapture.h"
#include "tts/NullTtsController.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bl {
namespace mgr {
namespace tts {
namespace {

const std::chrono::seconds BOUND(20);

std::string hex(const std::string& bytes) {
    static const char DIGITS[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += DIGITS[c >> 4];
        out += DIGITS[c & 15];
    }
    return out;
}

// The audio player's side of the link: one connection at a time on a free loopback port.
class FakePlayer {
public:
    FakePlayer() { m_listen = qztest::listenLoopback(4, m_port); }
    ~FakePlayer() {
        dropClient();
        ::close(m_listen);
    }
    std::uint16_t port() const { return m_port; }

    // Waits for the link to connect.
    bool accept() {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(BOUND.count() * 1000)) != 1) return false;
        m_client = ::accept(m_listen, nullptr, nullptr);
        return m_client >= 0;
    }
    void dropClient() {
        if (m_client >= 0) ::close(m_client);
        m_client = -1;
    }
    // Exactly n bytes from the link, or what came before the bound.
    std::string read(std::size_t n) {
        std::string out;
        const auto deadline = std::chrono::steady_clock::now() + BOUND;
        while (out.size() < n && std::chrono::steady_clock::now() < deadline) {
            pollfd p{m_client, POLLIN, 0};
            if (::poll(&p, 1, 100) != 1) continue;
            char buffer[256];
            const ssize_t got = ::recv(m_client, buffer, std::min(sizeof(buffer), n - out.size()), 0);
            if (got <= 0) break;
            out.append(buffer, static_cast<std::size_t>(got));
        }
        return out;
    }
    void answer(std::uint16_t value) {
        const unsigned char bytes[2] = {static_cast<unsigned char>(value & 0xFF),
                                        static_cast<unsigned char>(value >> 8)};
        ::send(m_client, bytes, 2, MSG_NOSIGNAL);
    }

private:
    int m_listen = -1;
    int m_client = -1;
    std::uint16_t m_port = 0;
};

// The TTS controller's side: the statuses it was handed. A reaction, when set, runs inside
// onVoiceStatus on the link's reader before the status is recorded, as the TTS controller sends
// its next part from there.
class StatusRecorder : public NullTtsController {
public:
    void onVoiceStatus(int status) override {
        std::function<void(int)> reaction;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            reaction = m_reaction;
        }
        if (reaction) reaction(status);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_statuses.push_back(status);
        m_changed.notify_all();
    }
    std::vector<int> waitFor(std::size_t count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, BOUND, [&] { return m_statuses.size() >= count; });
        return m_statuses;
    }
    void react(std::function<void(int)> reaction) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reaction = std::move(reaction);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<int> m_statuses;
    std::function<void(int)> m_reaction;
};

bool waitConnected(AudioPlayController& link, bool connected) {
    const auto deadline = std::chrono::steady_clock::now() + BOUND;
    while (link.isConnected() != connected) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

struct Linked {
    FakePlayer player;
    StatusRecorder tts;
    AudioPlayController link{player.port()};
    Linked() {
        link.setTtsController(&tts);
        link.start();
        EXPECT_TRUE(player.accept());
        EXPECT_TRUE(waitConnected(link, true));
    }
};

TEST(AudioPlayController, SendsTheFramesThePlayerReads) {
    struct Case {
        const char* what;
        std::function<void(AudioPlayController&)> send;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"settings: language 4, tone 512",
         [](AudioPlayController& l) { l.setVoiceSettings(4, 512); },
         std::string("\x00\x00\x04\x00\x04\x02\x00\x00", 8)},
        {"stop", [](AudioPlayController& l) { l.stopVoice(); }, std::string("\x02\x00\x00\x00", 4)},
        {"one text: a space before it, size n + 1",
         [](AudioPlayController& l) { l.startVoice({"Turn left"}); },
         std::string("\x01\x00\x0a\x00 Turn left", 14)},
        {"record files run together, navdata left out",
         [](AudioPlayController& l) { l.startVoice({"a.wav", "/navdata/x.wav", "b.wav"}); },
         std::string("\x01\x00\x0b\x00 a.wavb.wav", 15)},
        {"only navdata: the single space",
         [](AudioPlayController& l) { l.startVoice({"/navdata/x.wav"}); },
         std::string("\x01\x00\x01\x00 ", 5)},
    };
    Linked linked;
    for (const Case& c : cases) {
        c.send(linked.link);
        EXPECT_EQ(hex(linked.player.read(c.bytes.size())), hex(c.bytes)) << c.what;
    }
}

TEST(AudioPlayController, CutsATextTheSizeFieldCannotHold) {
    Linked linked;
    linked.link.sendText(std::string(70000, 'x'));
    const std::string header = linked.player.read(4);
    EXPECT_EQ(hex(header), "01 00 ff ff");
    EXPECT_EQ(linked.player.read(AudioPlayController::MAX_PAYLOAD).size(),
              AudioPlayController::MAX_PAYLOAD);
    // The next frame starts where the cut one ended.
    linked.link.stopVoice();
    EXPECT_EQ(hex(linked.player.read(4)), "02 00 00 00");
}

TEST(AudioPlayController, HandsEveryKnownStatusToTheTtsController) {
    qztest::LogCapture log;
    Linked linked;
    for (std::uint16_t value : {0x0802, 0x0805, 0x0801, 0x0800, 0x0804, 0x0803, 0x0700})
        linked.player.answer(value);
    EXPECT_EQ(linked.tts.waitFor(5), (std::vector<int>{2, 1, 0, 4, 3}));
    EXPECT_TRUE(log.has(qz::base::log::LEVEL_DEBUG, "Inavlid status = 2053"));
    EXPECT_TRUE(log.has(qz::base::log::LEVEL_DEBUG, "BL <- onStatus:NAVI_TTSVOICE_STATUS_PLAY_OK"));
}

TEST(AudioPlayController, DropsWhatItCannotSendAndReconnects) {
    qztest::LogCapture log;
    FakePlayer player;
    StatusRecorder tts;
    AudioPlayController link(player.port());
    link.setTtsController(&tts);
    // Before the reader connected: dropped with a log line.
    link.startVoice({"lost"});
    link.stopVoice();
    EXPECT_TRUE(log.has(qz::base::log::LEVEL_DEBUG, "BL -> startVoice, connect=false"));
    EXPECT_TRUE(log.has(qz::base::log::LEVEL_DEBUG, "BL -> stopVoice, connect=false"));
    link.start();
    EXPECT_TRUE(log.has(qz::base::log::LEVEL_DEBUG, "audioplayController start."));
    char started[64];
    std::snprintf(started, sizeof started, "Thread create : ret=successthis=%p",
                  static_cast<void*>(&link));
    EXPECT_TRUE(log.has(qz::base::log::LEVEL_DEBUG, started));
    ASSERT_TRUE(player.accept());
    ASSERT_TRUE(waitConnected(link, true));
    // The player goes away and comes back: the link connects again and is heard again.
    player.dropClient();
    ASSERT_TRUE(player.accept());
    ASSERT_TRUE(waitConnected(link, true));
    link.startVoice({"again"});
    EXPECT_EQ(player.read(10), std::string("\x01\x00\x06\x00 again", 10));
    player.answer(0x0802);
    EXPECT_EQ(tts.waitFor(1), std::vector<int>{2});
}

TEST(AudioPlayController, RetriesWhileNoPlayerListensAndStopsPromptly) {
    qztest::LogCapture log;
    std::uint16_t port = 0;
    {
        FakePlayer gone;
        port = gone.port();
    }
    {
        AudioPlayController link(port);
        link.start();
        const auto deadline = std::chrono::steady_clock::now() + BOUND;
        while (!log.has(qz::base::log::LEVEL_DEBUG, "Connect to AudioPlayerServer failed.") &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        EXPECT_FALSE(link.isConnected());
    }
    EXPECT_TRUE(log.has(qz::base::log::LEVEL_DEBUG, "Connect to AudioPlayerServer failed."));
}

// The middleware link as the audio link sees it: the channel requests and releases in order,
// with the time each came, and whether the link listens for the middleware's connection.
class Middleware : public mw::NullNavMiddleware {
public:
    typedef std::chrono::steady_clock Clock;
    void registerNavMiddlewareListener(mw::INavMiddlewareListener* l) override { listener = l; }
    void unregisterNavMiddlewareListener(mw::INavMiddlewareListener* l) override {
        if (listener == l) listener = nullptr;
    }
    void sendStateFlag(bool release) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_flags.push_back(release ? "release" : "request");
        m_times.push_back(Clock::now());
        m_changed.notify_all();
    }
    bool isConnected() const override { return connected; }

    std::vector<std::string> waitFor(std::size_t count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, BOUND, [&] { return m_flags.size() >= count; });
        return m_flags;
    }
    Clock::time_point time(std::size_t index) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_times.at(index);
    }

    bool connected = false;
    mw::INavMiddlewareListener* listener = nullptr;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_flags;
    std::vector<Clock::time_point> m_times;
};

TEST(AudioPlayController, TakesTheAudioChannelForEachTextAndGivesItBack) {
    FakePlayer player;
    StatusRecorder tts;
    Middleware middleware;
    {
        AudioPlayController link(player.port());
        link.setTtsController(&tts);
        link.setNavMiddleware(&middleware);
        link.start();
        ASSERT_TRUE(player.accept());
        ASSERT_TRUE(waitConnected(link, true));
        // Not yet connected: the middleware's connection gives the channel back.
        ASSERT_EQ(&link, middleware.listener);
        middleware.listener->onConnectOutside();
        EXPECT_EQ(middleware.waitFor(1), std::vector<std::string>{"release"});

        // A text right after a release waits for the rest of the second.
        link.startVoice({"Turn left"});
        EXPECT_EQ(player.read(14).size(), 14u);
        EXPECT_GE(middleware.time(1) - middleware.time(0), std::chrono::milliseconds(900));
        player.answer(0x0802);
        EXPECT_EQ(tts.waitFor(1), std::vector<int>{2});
        // Stopped while it plays: the channel goes back before the stop; the abort gives
        // nothing back again.
        link.startVoice({"Turn right"});
        EXPECT_EQ(player.read(15), std::string("\x01\x00\x0b\x00 Turn right", 15));
        link.stopVoice();
        EXPECT_EQ(hex(player.read(4)), "02 00 00 00");
        player.answer(0x0804);
        EXPECT_EQ(tts.waitFor(2), (std::vector<int>{2, 4}));
        EXPECT_EQ(middleware.waitFor(5),
                  (std::vector<std::string>{"release", "request", "release", "request", "release"}));
    }
    // Destroyed: the listener is gone and the channel given back.
    EXPECT_EQ(nullptr, middleware.listener);
    EXPECT_EQ(middleware.waitFor(6).back(), "release");
    EXPECT_EQ(middleware.waitFor(6).size(), 6u);

    // A middleware that is already connected gets the channel back at the start.
    Middleware connected;
    connected.connected = true;
    AudioPlayController link(player.port());
    link.setNavMiddleware(&connected);
    link.start();
    EXPECT_EQ(connected.waitFor(1), std::vector<std::string>{"release"});
    EXPECT_EQ(nullptr, connected.listener);

    // A second after the release a text goes at once: asked for before startVoice returns.
    std::this_thread::sleep_until(connected.time(0) + std::chrono::milliseconds(1100));
    ASSERT_TRUE(waitConnected(link, true));
    link.startVoice({"Later"});
    EXPECT_EQ(connected.waitFor(0), (std::vector<std::string>{"release", "request"}));
}

// A link with a middleware that has never given the channel back, so that the first text goes
// at once; it is playing when a case starts.
struct ChannelLinked {
    FakePlayer player;
    StatusRecorder tts;
    Middleware middleware;
    std::unique_ptr<AudioPlayController> link{new AudioPlayController(player.port())};
    ChannelLinked() {
        link->setTtsController(&tts);
        link->setNavMiddleware(&middleware);
        link->start();
        EXPECT_TRUE(player.accept());
        EXPECT_TRUE(waitConnected(*link, true));
        link->startVoice({"Turn left"});
        EXPECT_EQ(player.read(14), std::string("\x01\x00\x0a\x00 Turn left", 14));
        EXPECT_EQ(middleware.waitFor(1), std::vector<std::string>{"request"});
    }
};

// Texts sent within a second of the channel's release, from inside the status that released it
// (the reader's own thread, which alone sends a waiting text, so a caller that had to wait
// would be seen waiting).
TEST(AudioPlayController, ATextWithinASecondOfTheReleaseWaitsOnTheLinksThread) {
    struct Case {
        const char* what;
        std::function<void(AudioPlayController&)> send;
        // The next frame the player reads, the channel switches after the first text's
        // request, and the statuses the TTS controller hears.
        std::string frame;
        std::vector<std::string> switches;
        std::vector<int> statuses;
    };
    const std::string stop("\x02\x00\x00\x00", 4);
    const std::vector<Case> cases = {
        {"sent after the spacing, the channel asked for first",
         [](AudioPlayController& l) { l.startVoice({"Turn right"}); },
         std::string("\x01\x00\x0b\x00 Turn right", 15), {"release", "request"}, {2}},
        {"a newer text replaces the waiting one",
         [](AudioPlayController& l) {
             l.startVoice({"old"});
             l.startVoice({"new"});
         },
         std::string("\x01\x00\x04\x00 new", 8), {"release", "request"}, {2}},
        {"a stop cancels it: never asked for nor spoken, reported aborted by the link",
         [](AudioPlayController& l) {
             l.startVoice({"Turn right"});
             l.stopVoice();
         },
         stop, {"release", "release"}, {2, 4}},
    };
    for (const Case& c : cases) {
        ChannelLinked linked;
        std::vector<std::string> atReturn;
        linked.tts.react([&](int status) {
            if (status != NAVI_ANNOUNCEMENT_STATUS_PLAY_OK) return;
            c.send(*linked.link);
            atReturn = linked.middleware.waitFor(0);
        });
        linked.player.answer(0x0802);
        EXPECT_EQ(linked.tts.waitFor(c.statuses.size()), c.statuses) << c.what;
        EXPECT_EQ(std::count(atReturn.begin(), atReturn.end(), "request"), 1) << c.what;
        EXPECT_EQ(hex(linked.player.read(c.frame.size())), hex(c.frame)) << c.what;
        // Nothing else once the waiting text would have been due.
        std::this_thread::sleep_until(linked.middleware.time(1) + std::chrono::milliseconds(1100));
        linked.link->setVoiceSettings(1, 256);
        EXPECT_EQ(hex(linked.player.read(8)), "00 00 04 00 01 01 00 00") << c.what;
        std::vector<std::string> switches = {"request"};
        switches.insert(switches.end(), c.switches.begin(), c.switches.end());
        EXPECT_EQ(linked.middleware.waitFor(switches.size()), switches) << c.what;
    }
}

TEST(AudioPlayController, AWaitingTextGoesWithTheLink) {
    ChannelLinked linked;
    std::mutex mutex;
    std::condition_variable changed;
    bool waiting = false;
    linked.tts.react([&](int) {
        linked.link->startVoice({"never"});
        {
            std::lock_guard<std::mutex> lock(mutex);
            waiting = true;
        }
        changed.notify_all();
        // Held on the reader until the destruction gives the channel back.
        linked.middleware.waitFor(3);
    });
    linked.player.answer(0x0802);
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, BOUND, [&] { return waiting; }));
    }
    linked.link.reset();
    EXPECT_EQ(linked.middleware.waitFor(3),
              (std::vector<std::string>{"request", "release", "release"}));
    EXPECT_EQ(linked.tts.waitFor(1), std::vector<int>{2});
    // The connection ends without the text.
    EXPECT_EQ(hex(linked.player.read(1)), "");
}

TEST(AudioPlayController, AStopDoesNotWaitForAPlayerThatTakesNoMoreConnections) {
    qztest::FullListener full;
    const std::size_t before = full.handshakesWaiting();
    auto link = std::make_unique<AudioPlayController>(full.port());
    link->start();
    // The link's handshake waits in the full queue.
    const auto deadline = std::chrono::steady_clock::now() + BOUND;
    while (full.handshakesWaiting() <= before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(full.handshakesWaiting(), before);
    // A blocking connect held the stop for the system's retries, about two minutes.
    auto stopped = std::async(std::launch::async, [&link] { link.reset(); });
    EXPECT_EQ(std::future_status::ready, stopped.wait_for(BOUND));
}

}  // namespace
}  // namespace tts
}  // namespace mgr
}  // namespace bl
