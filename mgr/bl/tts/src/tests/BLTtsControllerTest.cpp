#include "tts/BLTtsController.h"

#include "config/Configuration.h"
#include "comm/LocalProxy.h"
#include "core/AutoPtr.h"
#include "idl/testing/navigation/ExtHall.h"
#include "lifecycle/FakeConfiguration.h"
#include "mainmanager/CInterfaceFactory.h"
#include "mw/NullNavMiddleware.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"
#include "qztest/Agents.h"
#include "qztest/Journal.h"
#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <thread>

extern "C" qz::sdk::PelliumClient* qz_sdk_createPelliumClient();

namespace bl {
namespace mgr {
namespace tts {
namespace {

namespace control = qz::platform::control;
namespace pellium = qz::sdk::com::quellor::pellium;
using main::CInterfaceFactory;

// Upper limit for waits on other threads. A passing test goes on as soon as its condition holds,
// so the length costs time just on failure.
const std::chrono::seconds BOUND(20);

// The engine stand-in calls from its own thread: waits until the condition holds.
bool soon(const std::function<bool()>& condition) {
    // steady_clock does not jump when the wall clock is set. The deadline is looked at after the
    // condition has failed, so a condition that already holds returns without a sleep.
    const auto end = std::chrono::steady_clock::now() + BOUND;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Uses the converter's own constants, so the texts built here stay in step with what
// parseAnnouncement splits on.
std::string tag(const std::string& file) {
    return std::string(TtsConverter::AUDIO_TAG_OPEN) + file + TtsConverter::AUDIO_TAG_CLOSE;
}

// The audio player: what it was sent, in order.
class VoiceOutput : public IVoiceOutput {
public:
    // joinContexts ends each context with "; ", which is why the expected lines read "start Turn
    // left; " with a trailing space.
    void startVoice(const std::vector<std::string>& contexts) override {
        sent.add("start " + TtsConverter::joinContexts(contexts));
    }
    void stopVoice() override { sent.add("stop"); }
    void setVoiceSettings(std::uint32_t language, std::uint32_t tone) override {
        sent.add("settings " + std::to_string(language) + " " + std::to_string(tone));
    }
    qztest::Journal sent;
};

// Writes each callback as one line. Statuses appear as numbers in the order of TtsConverter's
// table: "status 3 4" is handle 3 with ABORT_OK, while 1 is PLAY_FAIL and 2 is PLAY_OK.
class Listener : public IBLTtsController::IListener {
public:
    void onAnnouncementStatus(std::uint32_t handle, const NaviAnnouncementStatus& status) override {
        heard.add("status " + std::to_string(handle) + " " + std::to_string(status));
    }
    void onAnnouncementData(std::uint32_t type, const std::vector<std::string>& contexts,
                            bool immediate) override {
        heard.add("data " + std::to_string(type) + " " + TtsConverter::joinContexts(contexts) +
                  (immediate ? "immediate" : ""));
    }
    qztest::Journal heard;
};

// The engine's listener when a test calls the TtsEngine itself.
class EngineListener : public pellium::tts::TtsEngine::Listener {
public:
    // Ticket first, handle second: "prepared 11 12" is the engine's ticket 11 answered with the
    // controller's handle 12. The spoken and failed lines carry the ticket.
    void onPrepareAnnouncement(std::uint32_t ticket, std::uint32_t handle) override {
        heard.add("prepared " + std::to_string(ticket) + " " + std::to_string(handle));
    }
    void onSpeakAnnouncement(std::uint32_t ticket) override {
        heard.add("spoken " + std::to_string(ticket));
    }
    void onSpeakAnnouncementError(std::uint32_t ticket) override {
        heard.add("failed " + std::to_string(ticket));
    }
    qztest::Journal heard;
};

// A fresh controller is muted, so tests that expect sound or an answer to the engine call
// setMute(false) first. Its handles count up from 2, which the expected lines rely on.
class TtsControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        control::reset();
        qz::base::config::Configuration::clear();
        qz::base::config::Configuration::loadString(
            std::string("[guidance]\nlaser_lua_path=") + QZ_RUNNER_SCRIPTS +
            "\n[IVI]\nvoice_prompt_path=/voice/\n");
        m_client = qz_sdk_createPelliumClient();
        // The fixture ends the client's life itself with release() in TearDown, hence the none
        // control given to this handle.
        CInterfaceFactory::setPelliumClient(CInterfaceFactory::Handle<qz::sdk::PelliumClient>(
            m_client, &qz::core::memory::control::none::shared()));
        // The lambda is the controller's clock: adding to m_now lets time pass without waiting. No
        // configuration is passed here; the locale test builds a controller that has one.
        m_tts.reset(new BLTtsController(qz::core::ResourcesBinder::getDefault(), &m_factory,
                                        nullptr, nullptr, &m_voice, [this] { return m_now; }));
        m_tts->addListener(&m_listener);
    }

    void TearDown() override {
        // Also runs after tests that never started the controller or have already stopped it, so
        // stop has to bear both. The controller is destroyed before the client is withdrawn from
        // the factory and released.
        m_tts->stop(0);
        m_tts.reset();
        CInterfaceFactory::setPelliumClient({});
        m_client->release();
        control::reset();
        qz::base::config::Configuration::clear();
    }

    // Gives one line per recorded call of the operation, in the order of the records, with ";"
    // after each argument: onPrepareAnnouncement with ticket 1 and handle 2 becomes "1;2;".
    std::vector<std::string> engineCalls(const std::string& operation) {
        std::vector<std::string> out;
        for (const control::Call& call : control::calls("tts::TtsEngine")) {
            if (call.operation != operation) continue;
            std::string line;
            for (const std::string& argument : call.arguments) line += argument + ";";
            out.push_back(line);
        }
        return out;
    }

    // Seconds on the controller's clock. The start value is of no importance, as tests look at
    // differences.
    double m_now = 1000;
    qztest::LogCapture m_log;
    qz::sdk::PelliumClient* m_client = nullptr;
    CInterfaceFactory m_factory;
    VoiceOutput m_voice;
    Listener m_listener;
    FakeConfiguration m_configuration{"eng", "USA"};  // for a controller built with one
    // Declared last and so destroyed first: the controller was given pointers to the factory, the
    // player and the listener above.
    std::unique_ptr<BLTtsController> m_tts;
};

TEST_F(TtsControllerTest, TheEngineAnnouncementPlaysPartByPartAndTheLastOutcomeAnswers) {
    m_tts->setMute(false);
    m_tts->start();
    ASSERT_TRUE(control::announce("Turn left" + tag("ding.wav") + "now"));
    // announce goes through the engine's thread. Reporting an outcome before the first part has
    // started would come too early to count for it.
    ASSERT_TRUE(m_voice.sent.waitFor("start Turn left; "));
    // The engine got the first handle; the listeners saw the two text parts.
    EXPECT_EQ(std::vector<std::string>{"1;2;"}, engineCalls("onPrepareAnnouncement"));
    EXPECT_EQ((std::vector<std::string>{"data 0 Turn left; immediate", "data 0 now; immediate"}),
              m_listener.heard.entries());
    // A failed part does not end the announcement; the last part's outcome answers it.
    m_tts->onVoiceStatus(NAVI_ANNOUNCEMENT_STATUS_PLAY_FAIL);
    m_tts->onVoiceStatus(NAVI_ANNOUNCEMENT_STATUS_PLAY_FAIL);
    m_tts->onVoiceStatus(NAVI_ANNOUNCEMENT_STATUS_PLAY_OK);
    // The answer reaches the engine's records from another thread, so its arrival is awaited
    // before the calls are compared.
    ASSERT_TRUE(control::waitForCall("tts::TtsEngine", "onSpeakAnnouncement", 1, BOUND));
    EXPECT_EQ((std::vector<std::string>{"start Turn left; ", "start ding.wav; ", "start now; "}),
              m_voice.sent.entries());
    EXPECT_EQ(std::vector<std::string>{"1;"}, engineCalls("onSpeakAnnouncement"));
    EXPECT_EQ(pellium::tts::SS_READY, m_tts->deviceState());

    // Asked again: the same text under the next handle, and this time it fails.
    ASSERT_TRUE(control::repeatAnnouncement());
    // The journal still holds the first round, so the wait asks for a second occurrence; a plain
    // wait would return at once.
    ASSERT_TRUE(m_voice.sent.waitFor("start Turn left; ", 2));
    // An abort that worked is still a text that was not spoken, so ABORT_OK on the last part
    // reaches the engine as an error.
    for (int part = 0; part < 3; ++part) m_tts->onVoiceStatus(NAVI_ANNOUNCEMENT_STATUS_ABORT_OK);
    ASSERT_TRUE(control::waitForCall("tts::TtsEngine", "onSpeakAnnouncementError", 1, BOUND));
    EXPECT_EQ((std::vector<std::string>{"1;2;", "2;3;"}), engineCalls("onPrepareAnnouncement"));
    EXPECT_EQ((std::vector<std::string>{"Turn left" + tag("ding.wav") + "now;1;",
                                        "Turn left" + tag("ding.wav") + "now;2;"}),
              engineCalls("PrepareAnnouncement"));
}

// The engine stops (it takes its listener back) while its last announcement still plays: the
// outcome has nobody to go to, and that is no error.
TEST_F(TtsControllerTest, AnOutcomeAfterTheEngineTookItsListenerBackIsNoError) {
    m_tts->setMute(false);
    m_tts->start();
    ASSERT_TRUE(control::announce("You have reached your destination"));
    ASSERT_TRUE(m_voice.sent.waitFor("start You have reached your destination; "));
    // The part is still out at the player here. Its outcome must free the controller, back to
    // SS_READY, although no engine listener is left to be told.
    m_tts->removeListener();
    m_tts->onVoiceStatus(NAVI_ANNOUNCEMENT_STATUS_PLAY_OK);
    EXPECT_EQ(pellium::tts::SS_READY, m_tts->deviceState());
    EXPECT_FALSE(m_log.contains(qz::base::log::LEVEL_ERROR, "cannot respond to caller"));
    EXPECT_TRUE(engineCalls("onSpeakAnnouncement").empty());
}

// The engine asks for its announcement again (a retrigger) while another text plays: the
// repeat waits behind it, is heard once that text's outcome has come, and is answered spoken.
TEST_F(TtsControllerTest, ARepeatAskedForWhileAnotherTextPlaysIsHeardAfterIt) {
    m_tts->setMute(false);
    m_tts->start();
    const std::uint32_t sentence = m_tts->speakSentence("Emergency information.", true);
    ASSERT_TRUE(m_voice.sent.waitFor("start Emergency information.; "));
    ASSERT_TRUE(control::announce("Turn left"));
    // The request that plays is not counted: 1 is "Turn left" waiting behind the sentence. The
    // wait also makes sure the announcement is queued before its repeat is asked for.
    ASSERT_TRUE(soon([this] { return m_tts->queuedRequests() == 1; }));
    ASSERT_TRUE(control::repeatAnnouncement());
    ASSERT_TRUE(soon([this] { return m_tts->queuedRequests() == 2; }));
    EXPECT_EQ(pellium::tts::SS_RUNNING, m_tts->deviceState());

    // Each text has one part, so three outcomes end three requests in turn: the sentence, the
    // announcement and its repeat. The first answers the listeners, the other two the engine under
    // tickets 1 and 2.
    m_tts->onVoiceStatus(NAVI_ANNOUNCEMENT_STATUS_PLAY_OK);
    EXPECT_EQ("status " + std::to_string(sentence) + " 2", m_listener.heard.entries().back());
    m_tts->onVoiceStatus(NAVI_ANNOUNCEMENT_STATUS_PLAY_OK);
    m_tts->onVoiceStatus(NAVI_ANNOUNCEMENT_STATUS_PLAY_OK);
    ASSERT_TRUE(control::waitForCall("tts::TtsEngine", "onSpeakAnnouncement", 2, BOUND));
    EXPECT_EQ((std::vector<std::string>{"start Emergency information.; ", "start Turn left; ",
                                        "start Turn left; "}),
              m_voice.sent.entries());
    EXPECT_EQ((std::vector<std::string>{"1;", "2;"}), engineCalls("onSpeakAnnouncement"));
    EXPECT_TRUE(engineCalls("onSpeakAnnouncementError").empty());
    EXPECT_EQ(pellium::tts::SS_READY, m_tts->deviceState());

    // An urgent text while a repeat waits drops the repeat, and the engine hears that it failed.
    ASSERT_TRUE(control::announce("Turn right"));
    ASSERT_TRUE(m_voice.sent.waitFor("start Turn right; "));
    ASSERT_TRUE(control::repeatAnnouncement());
    ASSERT_TRUE(soon([this] { return m_tts->queuedRequests() == 1; }));
    // "Turn right" has ticket 3 and its repeat ticket 4. The waiting repeat fails at once as "4;",
    // while ticket 3 has no answer yet because no outcome of its stopped part is reported.
    m_tts->speakSentence("Emergency information.", true);
    ASSERT_TRUE(control::waitForCall("tts::TtsEngine", "onSpeakAnnouncementError", 1, BOUND));
    EXPECT_EQ(std::vector<std::string>{"4;"}, engineCalls("onSpeakAnnouncementError"));
    EXPECT_EQ((std::vector<std::string>{"1;", "2;"}), engineCalls("onSpeakAnnouncement"));
}

TEST_F(TtsControllerTest, APriorityRequestEndsWhatPlaysAndAnswersWhatWaits) {
    m_tts->setMute(false);
    const std::uint32_t first = m_tts->speakSentence("first", false);
    const std::uint32_t second = m_tts->speakSentence("second", false);
    EXPECT_EQ(2u, first);
    EXPECT_EQ(3u, second);
    // "first" went straight to the player, so "second" is the one request that waits.
    EXPECT_EQ(1u, m_tts->queuedRequests());
    const std::uint32_t urgent = m_tts->speakSentence("urgent", true);
    // The waiting one is answered aborted (it never played; the last status was a success),
    // the playing one is stopped, and the urgent one waits for the stopped part's outcome.
    EXPECT_EQ(std::vector<std::string>{"status 3 4"}, m_listener.heard.take());
    EXPECT_EQ((std::vector<std::string>{"start first; ", "stop"}), m_voice.sent.take());
    EXPECT_EQ(1u, m_tts->queuedRequests());
    // Just this outcome lets the urgent text start; until it comes, the player has been sent no
    // more than the stop. take() empties a journal, so each check sees what is new since the one
    // before.
    m_tts->onVoiceStatus(NAVI_ANNOUNCEMENT_STATUS_ABORT_OK);
    EXPECT_EQ(std::vector<std::string>{"status 2 4"}, m_listener.heard.take());
    EXPECT_EQ(std::vector<std::string>{"start urgent; "}, m_voice.sent.take());
    m_tts->onVoiceStatus(NAVI_ANNOUNCEMENT_STATUS_PLAY_OK);
    EXPECT_EQ(std::vector<std::string>{"status " + std::to_string(urgent) + " 2"},
              m_listener.heard.take());
    EXPECT_EQ(pellium::tts::SS_READY, m_tts->deviceState());
}

TEST_F(TtsControllerTest, RequestsThatCannotPlayAreAnsweredAndTheQueueGoesOn) {
    EngineListener engine;
    m_tts->setMute(false);
    m_tts->setListener(&engine);
    // Eleven texts: starting one keeps the newest ten.
    for (std::uint32_t ticket = 1; ticket <= 11; ++ticket)
        m_tts->PrepareAnnouncement("text " + std::to_string(ticket), ticket);
    EXPECT_EQ("prepared 11 12", engine.heard.entries().back());
    engine.heard.clear();
    // The handle comes first here and the ticket second, the reverse of the "prepared" lines.
    m_tts->SpeakAnnouncement(12, 11);
    m_tts->SpeakAnnouncement(2, 1);
    const std::uint32_t sentence = m_tts->speakSentence("after", false);
    // Cancelling a waiting sentence does not take it out of line: its status 1 comes when its turn
    // does, after "text 11" has ended.
    m_tts->cancelAnnouncement(sentence, false);
    m_tts->SpeakAnnouncement(3, 2);
    m_tts->onVoiceStatus(NAVI_ANNOUNCEMENT_STATUS_PLAY_OK);
    // The pushed-out text and the cancelled sentence fail at their turn, the next one plays.
    EXPECT_EQ((std::vector<std::string>{"spoken 11", "failed 1"}), engine.heard.take());
    EXPECT_EQ("status " + std::to_string(sentence) + " 1", m_listener.heard.entries().back());
    EXPECT_EQ((std::vector<std::string>{"start text 11; ", "start text 2; "}), m_voice.sent.take());
    m_tts->onVoiceStatus(NAVI_ANNOUNCEMENT_STATUS_PLAY_OK);
    EXPECT_EQ(std::vector<std::string>{"spoken 2"}, engine.heard.take());
    EXPECT_EQ(pellium::tts::SS_READY, m_tts->deviceState());
    // engine is a local and dies before the fixture's controller, so the controller must let go of
    // it first.
    m_tts->removeListener();
}

TEST_F(TtsControllerTest, AnAnnouncementWithoutOutcomeTimesOutAtTheNextPreparation) {
    EngineListener engine;
    m_tts->setMute(false);
    m_tts->setListener(&engine);
    m_tts->PrepareAnnouncement("one", 1);
    m_tts->SpeakAnnouncement(2, 1);
    m_tts->speakSentence("waits", false);
    // Puts the playing text 31 seconds past its start, beyond the limit of thirty.
    m_now += 31;
    m_tts->PrepareAnnouncement("two", 2);
    // The new text gets its handle before the old one is failed. Handle 3, the waiting sentence,
    // fails along with the timed-out one instead of playing after it.
    EXPECT_EQ((std::vector<std::string>{"prepared 1 2", "prepared 2 4", "failed 1"}),
              engine.heard.take());
    // "two" has been prepared but not spoken, so the listeners get no data line for it.
    EXPECT_EQ((std::vector<std::string>{"data 0 one; immediate", "status 3 1"}),
              m_listener.heard.take());
    EXPECT_EQ(pellium::tts::SS_READY, m_tts->deviceState());
    EXPECT_TRUE(m_log.contains(qz::base::log::LEVEL_WARN, "Timeout on announcement / handle 2"));
    m_tts->removeListener();
}

TEST_F(TtsControllerTest, TheTimersCheckEndsASentenceWithoutOutcomeAfterThirtySeconds) {
    m_tts->setMute(false);
    const std::uint32_t playing = m_tts->speakSentence("no outcome comes", false);
    const std::uint32_t waiting = m_tts->speakSentence("waits", false);
    // {seconds later, what the listeners heard by then}; the checks are the timer's ticks.
    const struct {
        double later;
        std::vector<std::string> heard;
    } ticks[] = {
        {29, {}},
        {2,
         {"status " + std::to_string(playing) + " 1", "status " + std::to_string(waiting) + " 1"}},
        {60, {}},
    };
    for (const auto& tick : ticks) {
        m_now += tick.later;
        m_tts->checkTimeout();
        EXPECT_EQ(tick.heard, m_listener.heard.take()) << tick.later;
    }
    EXPECT_EQ(pellium::tts::SS_READY, m_tts->deviceState());
    EXPECT_EQ(0u, m_tts->queuedRequests());
    // The controller plays again.
    m_tts->speakSentence("next", false);
    EXPECT_EQ("start next; ", m_voice.sent.entries().back());
}

TEST_F(TtsControllerTest, WhileMutedTheEngineIsNotAnsweredAndNothingIsSent) {
    EngineListener engine;
    m_tts->setListener(&engine);
    EXPECT_TRUE(m_tts->isMuted());
    m_tts->PrepareAnnouncement("muted", 1);
    // The sentence gets 2, the first handle, so the preparation made while muted used none up. It
    // counts as running although the player is sent nothing.
    const std::uint32_t handle = m_tts->speakSentence("queued all the same", false);
    EXPECT_EQ(2u, handle);
    EXPECT_EQ(pellium::tts::SS_RUNNING, m_tts->deviceState());
    EXPECT_TRUE(engine.heard.entries().empty());
    EXPECT_TRUE(m_voice.sent.entries().empty());
    m_tts->removeListener();
}

TEST_F(TtsControllerTest, LanguageAndToneGoToThePlayer) {
    // The cases build on each other, as each setting lasts into the next. Languages 0, 1 and 2
    // give 1, 2 and 4, and tone 1 gives 512. Language 5 and tone 7 are not taken over: the value
    // before them stays.
    const struct {
        bool tone;
        int value;
        std::uint32_t settings;
    } cases[] = {{false, 2, 4 | 256}, {false, 5, 4 | 256}, {true, 1, 4 | 512},
                 {true, 7, 4 | 512},  {false, 0, 1 | 512}, {false, 1, 2 | 512}};
    for (const auto& c : cases) {
        if (c.tone)
            m_tts->setTTSTone(c.value);
        else
            m_tts->setTTSLanguage(c.value);
        EXPECT_EQ(c.settings, m_tts->voiceSettings()) << c.tone << " " << c.value;
    }
    // Six calls make six lines, so a value that is not taken over still sends the current
    // settings. The player gets language and tone apart: 2 | 512 arrives as "2 512".
    EXPECT_EQ(6u, m_voice.sent.entries().size());
    EXPECT_EQ("settings 2 512", m_voice.sent.entries().back());
}

// The middleware link as the controller sees it: who listens.
class Middleware : public mw::NullNavMiddleware {
public:
    void registerNavMiddlewareListener(mw::INavMiddlewareListener* listener) override {
        listeners.insert(listener);
    }
    void unregisterNavMiddlewareListener(mw::INavMiddlewareListener* listener) override {
        listeners.erase(listener);
    }
    // Being a set, it holds a listener registered twice once, and a single unregister removes it.
    std::set<mw::INavMiddlewareListener*> listeners;
};

TEST_F(TtsControllerTest, TheHeadUnitsLanguageIsFollowedWhileStarted) {
    Middleware middleware;
    m_tts->setNavMiddleware(&middleware);
    m_tts->start();
    ASSERT_EQ(1u, middleware.listeners.size());
    mw::INavMiddlewareListener* link = *middleware.listeners.begin();
    // The number goes through the same mapping as setTTSLanguage: 2 arrives as 4 and 1 as 2, next
    // to the unchanged tone 256.
    link->onSetSystemLanguage(2);
    EXPECT_EQ(std::vector<std::string>{"settings 4 256"}, m_voice.sent.take());
    link->onSetSystemLanguage(1);
    EXPECT_EQ(std::vector<std::string>{"settings 2 256"}, m_voice.sent.take());
    m_tts->stop(0);
    EXPECT_TRUE(middleware.listeners.empty());
    // middleware is a local, and TearDown calls stop again after it is gone, so the controller
    // must not keep the pointer.
    m_tts->setNavMiddleware(nullptr);
}

TEST_F(TtsControllerTest, ScriptsBuildTheTextsAndAFailingScriptIsDropped) {
    m_tts->setMute(false);
    AnnouncementScriptRequest request;
    request.scriptName = "warnings";
    // The arguments are typed values, and both signed and unsigned numbers have to end up as plain
    // digits in the text.
    request.arguments = {{"Function", std::string("speed_limited")},
                         {"current_speed", std::int32_t(57)},
                         {"limited_speed", std::uint32_t(50)}};
    m_tts->speakAnnouncementByLua(request);
    const std::string text = "You are driving 57 miles per hour, the limit is 50.";
    EXPECT_EQ(std::vector<std::string>{"data 0 " + text + "; immediate"}, m_listener.heard.take());
    EXPECT_EQ(std::vector<std::string>{"start " + text + "; "}, m_voice.sent.take());
    // Ends the announcement. Otherwise the next one would wait in the queue and the check for its
    // first part would find nothing sent.
    m_tts->onVoiceStatus(NAVI_ANNOUNCEMENT_STATUS_PLAY_OK);
    m_listener.heard.clear();

    // A record file before the text comes from the voice prompt path.
    request.arguments["Function"] = std::string("railroad_crossing");
    const std::uint32_t handle = m_tts->speakScriptAnnouncement(request, false);
    EXPECT_NE(0u, handle);
    // Just the file has been sent. The text after it waits for the file's outcome, which this test
    // never reports, so the announcement keeps playing through the checks below.
    EXPECT_EQ(std::vector<std::string>{"start /voice/generic/PON_2.wav; "}, m_voice.sent.take());

    // Broken, endless, missing or empty: no announcement, the controller goes on.
    const std::size_t queued = m_tts->queuedRequests();
    // Each script is tried through both entry points, and 0 is the handle for no announcement.
    // With "endless" the calls must still return, or the test itself would hang.
    for (const char* script : {"broken", "endless", "nosuchscript"}) {
        request.scriptName = script;
        m_tts->speakAnnouncementByLua(request);
        EXPECT_EQ(0u, m_tts->speakScriptAnnouncement(request, false)) << script;
    }
    request.arguments.clear();
    m_tts->speakAnnouncementByLua(request);
    EXPECT_EQ(queued, m_tts->queuedRequests());
    EXPECT_TRUE(m_listener.heard.entries().empty());
    EXPECT_TRUE(m_log.contains(qz::base::log::LEVEL_ERROR, "no text from script broken"));
    // The file name is made of script, language and country. The fixture's controller has no
    // configuration and still looks for eng_USA.
    EXPECT_TRUE(m_log.contains(qz::base::log::LEVEL_WARN,
                               "Laser object (path : nosuchscript_eng_USA.lua) not operable"));
    EXPECT_TRUE(m_log.contains(qz::base::log::LEVEL_WARN,
                               "Received empty laserAnnouncement for lua file: nosuchscript"));
}

// With the shipped configuration every locale the system language selects speaks its warnings
// from its own script, without a warning or an error on the way.
TEST_F(TtsControllerTest, EveryLocaleOfTheSystemLanguageSpeaksFromTheShippedScripts) {
    qz::base::config::Configuration::clear();
    qz::base::config::Configuration::loadString(std::string("[guidance]\nlaser_lua_path=") +
                                                QZ_SHIPPED_SCRIPTS + "\n");
    // Replaces the fixture's controller by one that reads its locale from m_configuration. reset
    // gets the new controller ready before it deletes the old one. No listener is added, so the
    // checks go by the player and the log.
    m_tts.reset(new BLTtsController(qz::core::ResourcesBinder::getDefault(), &m_factory, nullptr,
                                    &m_configuration, &m_voice, [this] { return m_now; }));
    m_tts->setMute(false);
    AnnouncementScriptRequest request;
    request.scriptName = "warnings";
    request.arguments = {{"Function", std::string("speed_limited")},
                         {"current_speed", std::int32_t(57)},
                         {"limited_speed", std::int32_t(50)}};
    const std::pair<const char*, const char*> locales[] = {
        {"eng", "AUS"}, {"eng", "CAN"}, {"eng", "IND"}, {"eng", "GBR"}, {"eng", "USA"},
        {"eng", "JPN"}, {"eng", "PRI"}, {"jpn", "JPN"}, {"rus", "RUS"}, {"vie", "VNM"}};
    for (const auto& locale : locales) {
        // Takes effect with the next request; the controller is not rebuilt for a new locale.
        m_configuration.setLocale(locale.first, locale.second);
        m_tts->speakAnnouncementByLua(request);
        const std::vector<std::string> sent = m_voice.sent.take();
        ASSERT_EQ(1u, sent.size()) << locale.first << "_" << locale.second;
        // The wording differs by language, but the speed has to appear as digits in each.
        EXPECT_NE(std::string::npos, sent[0].find("57")) << sent[0];
        if (std::string(locale.first) == "rus") {
            EXPECT_EQ("start Вы едете со скоростью 57 километров в час, ограничение скорости 50.; ",
                      sent[0]);
        }
        // Without this outcome the next locale's text would queue, and the size check would see 0
        // lines instead of 1.
        m_tts->onVoiceStatus(NAVI_ANNOUNCEMENT_STATUS_PLAY_OK);
    }
    // Checked before the case without a locale, because that one does log a warning.
    for (int level : {qz::base::log::LEVEL_ERROR, qz::base::log::LEVEL_WARN})
        EXPECT_EQ(std::vector<std::string>{}, m_log.texts(level));
    // No locale yet: there is no script of it, so nothing is said.
    m_configuration.setLocale("", "");
    m_tts->speakAnnouncementByLua(request);
    EXPECT_TRUE(m_voice.sent.take().empty());
    // Empty language and country leave both underscores in the name: "warnings__.lua".
    EXPECT_TRUE(m_log.contains(qz::base::log::LEVEL_WARN, "Laser object (path : warnings__.lua) not operable"));
}

TEST_F(TtsControllerTest, StartLendsTheSpeechOutputAndStopTakesItBack) {
    // With result 0 the client refuses the engine. start logs this and can be called again without
    // a stop in between.
    control::setResult(control::Operation::SET_TTS_ENGINE, 0);
    m_tts->start();
    EXPECT_TRUE(m_log.has(qz::base::log::LEVEL_ERROR, "Could not set ttsEngine!"));
    control::setResult(control::Operation::SET_TTS_ENGINE, 1);
    m_tts->start();
    // The engine becomes the output's listener when it first speaks (muted: no answer).
    ASSERT_TRUE(control::announce("hello"));
    ASSERT_TRUE(control::waitForCall("tts::TtsEngine", "PrepareAnnouncement", 1, BOUND));
    // One call for two starts: the refused start did not make the output available.
    EXPECT_EQ(1u, control::callCount("tts::TtsEngine", "onAvailable"));
    m_tts->stop(0);
    EXPECT_EQ(1u, control::callCount("tts::TtsEngine", "onUnavailable"));
    // stop takes the speech output back by handing the client a null pointer, so the last recorded
    // client call carries one.
    EXPECT_EQ(control::pointerText(nullptr),
              control::calls("PelliumClient").back().arguments.at(0));
    EXPECT_FALSE(control::announce("nobody listens"));
    EXPECT_FALSE(m_tts->addListener(nullptr));
}

// The host's announcement status (ExtHall) is the other road of the part outcomes: subscribed
// while started, it moves the announcement on part by part and answers it after the last.
TEST(TtsControllerHostStatus, TheHostsAnnouncementStatusDrivesTheQueue) {
    namespace navigation = ::qz::iface::mgr::com::quellor::navigation;
    using ExtHall = navigation::ExtHall;
    using EventKind = ::qz::iface::adaptor::fcallcpp::testing::FakeServer::EventKind;
    qztest::LogCapture log;
    qz::base::config::Configuration::clear();
    // Two agents stand for the two sides: the hall answers on server, and each call to the
    // controller is made on main.
    qz::core::Agent server = qztest::startedAgent("exthall");
    qz::core::Agent main = qztest::startedAgent("BLMainManager");
    // The controller's registrations live in the model until the hall lets them go.
    qz::core::memory::DefaultModel model;
    ::qz::iface::testing::com::quellor::navigation::ExtHallFakeServer hall;
    // No status is sent on sign-in, so the queue moves just by the pushes below.
    hall.setPushOnSignIn(false);
    const qz::comm::DynamicProxy<ExtHall> proxy(
        qz::comm::LocalProxy<ExtHall>(server, qz::core::AutoPtr<ExtHall>(&hall, nullptr)));
    VoiceOutput voice;
    Listener listener;
    std::unique_ptr<BLTtsController> tts;
    // Also after a failed assertion: the controller goes on its own agent, then the agents.
    struct Teardown {
        std::function<void()> run;
        ~Teardown() { run(); }
    } const teardown{[&] {
        qztest::runOnAgent(main, [&] { tts.reset(); });
        qztest::settle(server);
        main.getImplementation()->stop();
        server.getImplementation()->stop();
        main.getImplementation()->join();
        server.getImplementation()->join();
    }};
    ASSERT_TRUE(qztest::runOnAgent(main, [&] {
        // No clock is passed, unlike in the fixture; nothing here depends on a timeout.
        tts.reset(new BLTtsController(qz::core::ResourcesBinder(&model, main), nullptr, nullptr,
                                      nullptr, &voice));
        // The proxy has to be in place before start, which subscribes to the host's status.
        tts->setExtHallProxy(proxy);
        tts->addListener(&listener);
        tts->setMute(false);
        tts->start();
    }));
    // start subscribes, and the proxy's first availability report subscribes again: the host's
    // status reaches the second subscription only once it is signed in.
    ASSERT_TRUE(hall.waitForSignIns<ExtHall::NaviSigNaviAnnouncementStatusAttribute>(2));
    std::uint32_t handle = 0;
    ASSERT_TRUE(qztest::runOnAgent(main, [&] { handle = tts->speakSentence("one" + tag("a.wav"), false); }));
    ASSERT_TRUE(voice.sent.waitFor("start one; "));
    ExtHall::NaviSigNaviAnnouncementStatusStatus status;
    status.status = navigation::ExtHallTypes::NaviAnnouncementStatus::PLAY_OK;
    hall.push<ExtHall::NaviSigNaviAnnouncementStatusAttribute>(status);
    // The second push waits until a.wav has started, so that PLAY_FAIL meets the file and not the
    // text before it.
    ASSERT_TRUE(voice.sent.waitFor("start a.wav; "));
    status.status = navigation::ExtHallTypes::NaviAnnouncementStatus::PLAY_FAIL;
    hall.push<ExtHall::NaviSigNaviAnnouncementStatusAttribute>(status);
    // The first part played and the last one failed, so the whole announcement is answered with 1,
    // PLAY_FAIL.
    ASSERT_TRUE(listener.heard.waitFor("status " + std::to_string(handle) + " 1"));
    // The log tells the two outcomes apart: "Proceeding" while another part follows, "Got
    // onStatus" for the one that ends the announcement. The 2 is the first handle of a fresh
    // controller.
    EXPECT_TRUE(log.has(qz::base::log::LEVEL_DEBUG,
                        "Proceeding with announcement handle 2 for a NAVI_ANNOUNCEMENT_STATUS_PLAY_OK"));
    EXPECT_TRUE(log.has(qz::base::log::LEVEL_DEBUG,
                        "Got onStatus for handle 2 for a NAVI_ANNOUNCEMENT_STATUS_PLAY_FAIL"));
    // Stopped, it signs out while the host's side can still hear it.
    ASSERT_TRUE(qztest::runOnAgent(main, [&] { tts->stop(0); }));
    EXPECT_TRUE(hall.waitForEvent(EventKind::SIGN_OUT, 0));
}

}  // namespace
}  // namespace tts
}  // namespace mgr
}  // namespace bl
