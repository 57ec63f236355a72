/*
 * Drives the speech controller on an agent of its own, with no interface factory and no lifecycle
 * given, so that it starts without the engine's address input. Requests go through the Speech
 * interface on that agent, and the status each record is answered with comes back through one
 * static variable. Published values reach the probes, which collect them per record in a static
 * map. Announcement parts are the exception to the threading: they enter from a foreign thread,
 * and the test waits for the agent before it reads what was pushed.
 */
#include "speech/BLSpeechController.h"

#include "qztest/Agents.h"
#include "qztest/LogCapture.h"
#include "tts/NullTtsController.h"
#include "TtsListenerKeeper.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <thread>

namespace bl {
namespace mgr {
namespace speech {
namespace {

using Speech = ::qz::iface::mgr::com::quellor::navigation::Speech;
namespace navigation = ::qz::iface::mgr::com::quellor::navigation;

// Signed-in registrations keep every value pushed to them.
template <class Record>
struct Probe {
    typedef typename Record::status_type Value;
    // The routine is a plain function without an object, so the values live in a static map, one
    // per record type, with the record's address as key. The map has no lock: the tests read it
    // only after onAgent or settle has returned.
    static std::map<const Record*, std::vector<Value>>& pushes() {
        static std::map<const Record*, std::vector<Value>> map;
        return map;
    }
    static void routine(Record& record, const Value* value) {
        if (value != nullptr) pushes()[&record].push_back(*value);
    }
    Probe() { record.m_Routine = &routine; }
    // A later record may be placed at the same address and would otherwise begin with this one's
    // values.
    ~Probe() { pushes().erase(&record); }
    // Hands out the address of the member, so the probe has to stay in place and be signed out
    // before it goes away.
    Speech::Registration<Record> registration() { return Speech::Registration<Record>(&record); }
    std::vector<Value> values() { return pushes()[&record]; }
    Record record;
};

// One status for all record types, overwritten by each answer.
int& lastAnswer() {
    static int status = -1;
    return status;
}
template <class Record>
void recordAnswer(Record& record) {
    lastAnswer() = record.m_Status;
}

using TtsController = speechtest::TtsListenerKeeper;

class SpeechControllerTest : public ::testing::Test {
protected:
    // The controller is created and started on the agent, the thread the later requests also run
    // on.
    void SetUp() override {
        m_agent = qztest::startedAgent("BLMainManager");
        onAgent([this] {
            m_controller.reset(new BLSpeechController(
                qz::core::ResourcesBinder(&m_model, m_agent), nullptr, nullptr, &m_tts));
            m_controller->start();
        });
    }
    // The controller is stopped and destroyed while its agent still runs; only then is the agent
    // stopped and joined. In the other order the work handed to onAgent would find no running
    // agent.
    void TearDown() override {
        onAgent([this] {
            m_controller->stop(0);
            m_controller.reset();
        });
        m_agent.getImplementation()->stop();
        m_agent.getImplementation()->join();
    }
    void onAgent(const std::function<void()>& f) { ASSERT_TRUE(qztest::runOnAgent(m_agent, f)); }

    // The record belongs to the caller, who can read its result afterwards. An answer has to
    // arrive before onAgent returns to be seen here.
    template <class Record>
    int call(void (Speech::*slot)(Speech::Call<Record>), Record& record) {
        record.m_Routine = &recordAnswer<Record>;
        // Without this reset a request left unanswered would report the status of the one before.
        lastAnswer() = -1;
        onAgent([&] { (static_cast<Speech&>(*m_controller).*slot)(Speech::Call<Record>(&record)); });
        return lastAnswer();
    }

    qztest::LogCapture m_log;
    qz::core::memory::DefaultModel m_model;
    qz::core::Agent m_agent;
    TtsController m_tts;
    // Declared last and so destroyed first: the model, agent and TTS keeper it was given outlive
    // it.
    std::unique_ptr<BLSpeechController> m_controller;
};

const int RESULT = Speech::GetVersionRecord::STATUS_RESULT;

TEST_F(SpeechControllerTest, RequestsWithoutDataAreAnsweredWithAnEmptyResult) {
    Speech::GetVersionRecord version;
    // Preset to 9 so that the 0 expected below shows the result was really overwritten, not just
    // left at its default.
    version.m_Result.m_apiVersion.MajorNum = 9;
    EXPECT_EQ(RESULT, call(&Speech::GetVersion, version));
    EXPECT_EQ(0, version.m_Result.m_apiVersion.MajorNum);
    EXPECT_TRUE(version.m_Result.m_apiVersion.VersionString.empty());
    Speech::RequestSdsRefinementListRecord refinement;
    EXPECT_EQ(RESULT, call(&Speech::RequestSdsRefinementList, refinement));
    Speech::SelectSdsRefinementRecord select;
    EXPECT_EQ(RESULT, call(&Speech::SelectSdsRefinement, select));
    Speech::RequestGlobalSdsDataRecord global;
    EXPECT_EQ(RESULT, call(&Speech::RequestGlobalSdsData, global));
    Speech::RequestIdListOfCountryAndSubCountryRecord countries;
    EXPECT_EQ(RESULT, call(&Speech::RequestIdListOfCountryAndSubCountry, countries));
    Speech::RequestNamesForNdsIdsRecord names;
    EXPECT_EQ(RESULT, call(&Speech::RequestNamesForNdsIds, names));
    Speech::RequestPhonemesForNdsIdsRecord phonemes;
    EXPECT_EQ(RESULT, call(&Speech::RequestPhonemesForNdsIds, phonemes));
    Speech::RequestCityHasStreetsRecord cities;
    EXPECT_EQ(RESULT, call(&Speech::RequestCityHasStreets, cities));
    for (const char* line : {"ERROR: GetVersion not (yet) implemented",
                             "ERROR: RequestSdsRefinementList not (yet) implemented",
                             "ERROR: SelectSdsRefinement not (yet) implement",
                             "ERROR: RequestCityHasStreets not (yet) implement"})
        EXPECT_TRUE(m_log.has(qz::base::log::LEVEL_DEBUG, line)) << line;
}

TEST_F(SpeechControllerTest, SubscribersGetTheCurrentValueAndThePatternsOnRequest) {
    Probe<Speech::SdsHouseNumberPatternsInfoRecord> patterns;
    Probe<Speech::SdsGlobalDataInfoRecord> global;
    onAgent([&] {
        m_controller->signInSdsHouseNumberPatternsInfo(patterns.registration());
        m_controller->signInSdsGlobalDataInfo(global.registration());
    });
    // Signing in alone pushes one value, before any request is made.
    EXPECT_EQ(1u, patterns.values().size());
    EXPECT_EQ(1u, global.values().size());
    Speech::RequestSdsHouseNumberPatternsRecord request;
    EXPECT_EQ(RESULT, call(&Speech::RequestSdsHouseNumberPatterns, request));
    // The request publishes again although no address was checked before: 1 from the sign-in plus
    // 1 makes 2.
    EXPECT_EQ(2u, patterns.values().size());
    // The probes are locals and the controller lives until TearDown, so their records are signed
    // out first.
    onAgent([&] {
        m_controller->signOutSdsHouseNumberPatternsInfo(&patterns.record);
        m_controller->signOutSdsGlobalDataInfo(&global.record);
    });
}

// Each part the TTS controller reports, from any thread, is pushed once, in order.
TEST_F(SpeechControllerTest, AnnouncementPartsArePushedInTheirOrder) {
    Probe<Speech::AnnouncementsRecord> announcements;
    onAgent([&] { m_controller->signInAnnouncements(announcements.registration()); });
    // Started without the engine's address input: it does not listen.
    EXPECT_EQ(nullptr, m_tts.listener);
    EXPECT_TRUE(m_log.has(qz::base::log::LEVEL_ERROR, "start: addr::LocationInput not available"));
    // The keeper holds no listener in this state, so the parts are given to the controller
    // directly through its listener interface.
    tts::IBLTtsController::IListener* listener = m_controller.get();
    std::thread engine([listener] {
        listener->onAnnouncementData(0, {"Turn left", "now"}, true);
        listener->onAnnouncementData(1, {"ding.wav"}, false);
        // Same arguments as the call before, to show that equal parts in a row are not merged.
        listener->onAnnouncementData(1, {"ding.wav"}, false);
    });
    engine.join();
    // The join only ensures that the calls were made; the agent must also have worked off what
    // they left for it.
    ASSERT_TRUE(qztest::settle(m_agent));
    const auto values = announcements.values();
    // The sign-in value at index 0, then three parts: 1 + 3 = 4.
    ASSERT_EQ(4u, values.size());
    EXPECT_FALSE(values[0].m_immediate);
    EXPECT_TRUE(values[1].m_immediate);
    EXPECT_EQ((std::vector<std::string>{"Turn left", "now"}), values[1].m_contexts);
    EXPECT_EQ(navigation::CommonTypes::AnnouncementType::NAVI_ANNOUNCEMENT_TYPE_RECORD_FILE,
              values[2].m_announcementType);
    EXPECT_EQ(values[2].m_contexts, values[3].m_contexts);
    // Traced, each part, and no error for any of them.
    EXPECT_EQ(3u, m_log.count(qz::base::log::LEVEL_DEBUG, "BLSpeechController::onAnnouncementData contexts=ding.wav") +
                      m_log.count(qz::base::log::LEVEL_DEBUG, "BLSpeechController::onAnnouncementData contexts=now"));
    EXPECT_FALSE(m_log.contains(qz::base::log::LEVEL_ERROR, "onAnnouncementData"));
    onAgent([&] { m_controller->signOutAnnouncements(&announcements.record); });
}

}  // namespace
}  // namespace speech
}  // namespace mgr
}  // namespace bl
