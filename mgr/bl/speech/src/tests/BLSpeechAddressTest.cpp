// Spoken addresses matched against the stand-in engine's address data, on the main manager's
// agent: a complete address, levels that find nothing, a wrong block number with the house
// numbers offered instead, and the hand-over of the match as the current location. Candidate
// lists the data cannot produce are scripted.

#include "speech/BLSpeechController.h"

#include "config/Configuration.h"
#include "core/Agents.h"
#include "core/Memory.h"
#include "lifecycle/FakeLifecycle.h"
#include "mainmanager/CInterfaceFactory.h"
#include "pellium/AllServices.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"
#include "qztest/Agents.h"
#include "qztest/Answers.h"
#include "qztest/AttributeProbe.h"
#include "qztest/LogCapture.h"
#include "tts/NullTtsController.h"
#include "TtsListenerKeeper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace control = qz::platform::control;
namespace pellium = qz::sdk::com::quellor::pellium;
namespace addr = pellium::addr;
namespace navigation = qz::iface::mgr::com::quellor::navigation;
using bl::mgr::main::CInterfaceFactory;
using bl::mgr::speech::BLSpeechController;
using Speech = navigation::Speech;
using Type = navigation::SdsLocationInfos::SDSAddressElementType;
using Element = navigation::SdsLocationInfos::SDSAddressElement;
using qztest::answers;
using qztest::recordAnswer;

const int RESULT = Speech::GetVersionRecord::STATUS_RESULT;
const int ERROR = Speech::GetVersionRecord::STATUS_ERROR;

class LocationSink : public bl::mgr::locationinput::IBLLocationInputController {
public:
    bl::mgr::common::BLLocation getLocation() override { return last; }
    void setLocation(const bl::mgr::common::BLLocation& location) override {
        last = location;
        ++count;
    }
    bl::mgr::common::BLLocation last;
    int count = 0;
};

using TtsListeners = speechtest::TtsListenerKeeper;

Element element(Type type, const std::string& data) {
    Element e;
    e.m_addressElementType = type;
    e.m_data = data;
    return e;
}

std::vector<std::pair<Type, std::string>> levels(const Speech::CurrentSDSAddressWithOptionsStatus& v) {
    std::vector<std::pair<Type, std::string>> out;
    for (const Element& e : v.m_sdsAddressWithOptions.m_address.m_addressElements)
        out.emplace_back(e.m_addressElementType, e.m_data);
    return out;
}


class SpeechAddressTest : public ::testing::Test {
protected:
    void SetUp() override {
        control::reset();
        qz::base::config::Configuration::clear();
        m_client = qz_sdk_createPelliumClient();
        control::setAvailability<addr::LocationInput>(control::Availability::AVAILABLE);
        CInterfaceFactory::setPelliumClient(CInterfaceFactory::Handle<qz::sdk::PelliumClient>(
            m_client, &qz::core::memory::control::none::shared()));
        m_main = m_agents.getAgent("BLMainManager", 60000, 1);
        ASSERT_TRUE(m_agents.startAgents());
        ASSERT_TRUE(m_agents.releaseAgents());
        onMain([this] {
            m_controller.reset(new BLSpeechController(qz::core::ResourcesBinder(&m_model, m_main),
                                                      &m_factory, &m_lifecycle, &m_tts));
            m_controller->setLocationInputController(&m_sink);
            m_controller->signInCurrentSDSAddressWithOptions(m_address.registration());
            m_controller->signInSdsHouseNumberPatternsInfo(m_patterns.registration());
        });
    }
    void TearDown() override {
        if (m_controller) onMain([this] { m_controller->stop(0); });
        m_agents.stop();
        m_controller.reset();
        CInterfaceFactory::setPelliumClient({});
        if (m_client != nullptr) m_client->release();
        control::reset();
    }
    void start(std::uint8_t session = 1) {
        onMain([this, session] {
            m_controller->onSessionHandleChanged(session);
            m_controller->start();
        });
        ASSERT_TRUE(waitOnMain([this] { return m_controller->getOperationState() == 3; }));
        // With a session, the new input context is set empty first.
        if (session != 0) {
            ASSERT_TRUE(waitOnMain([this] {
                return m_log.contains(qz::base::log::LEVEL_DEBUG, "<- PL onContentUpdated (LIH=1,");
            }));
        }
    }
    void onMain(std::function<void()> f) { ASSERT_TRUE(qztest::runOnAgent(m_main, f)); }
    bool waitOnMain(std::function<bool()> c) { return qztest::waitOnAgent(m_main, c); }

    int check(const std::vector<Element>& spoken) {
        int status = -1;
        onMain([&] {
            Speech::SdsCheckAddressRecord record;
            record.m_Routine = &recordAnswer<Speech::SdsCheckAddressRecord>;
            record.m_Argument.m_sdsAddress.m_addressElements = spoken;
            answers().clear();
            m_controller->SdsCheckAddress(Speech::Call<Speech::SdsCheckAddressRecord>(&record));
            status = answers().empty() ? -1 : answers().back();
        });
        return status;
    }
    template <class Record>
    int call(void (Speech::*slot)(Speech::Call<Record>)) {
        int status = -1;
        onMain([&] {
            Record record;
            record.m_Routine = &recordAnswer<Record>;
            answers().clear();
            (static_cast<Speech&>(*m_controller).*slot)(Speech::Call<Record>(&record));
            status = answers().empty() ? -1 : answers().back();
        });
        return status;
    }
    // The value published after the initial one and n-1 further ones.
    Speech::CurrentSDSAddressWithOptionsStatus published(std::size_t n = 1) {
        EXPECT_TRUE(waitOnMain([&] { return m_address.values().size() > n; }));
        const auto values = m_address.values();
        return values.size() > n ? values[n] : Speech::CurrentSDSAddressWithOptionsStatus{};
    }

    qztest::LogCapture m_log;
    qz::core::memory::DefaultModel m_model;
    qz::core::Agents m_agents;
    qz::core::Agent m_main;
    qz::sdk::PelliumClient* m_client = nullptr;
    CInterfaceFactory m_factory;
    FakeLifecycle m_lifecycle;
    LocationSink m_sink;
    TtsListeners m_tts;
    qztest::AttributeProbe<Speech::CurrentSDSAddressWithOptionsRecord> m_address;
    qztest::AttributeProbe<Speech::SdsHouseNumberPatternsInfoRecord> m_patterns;
    std::unique_ptr<BLSpeechController> m_controller;
};

// Levels in any order, a country and a second road dropped, the house number widened: the
// block "丸の内１" is the data's, the address navigable and handed over with its coordinate.
TEST_F(SpeechAddressTest, CompleteAddressIsConfirmedAndBecomesTheLocation) {
    start();
    ASSERT_EQ(RESULT, check({element(Type::ROAD, "丸の内"), element(Type::HOUSENUMBER, "1"),
                             element(Type::COUNTRY, "日本"), element(Type::PLACE, "千代田区"),
                             element(Type::ROAD, "新宿"), element(Type::STATE, "東京都")}));
    const auto value = published();
    const std::vector<std::pair<Type, std::string>> expected = {
        {Type::STATE, "東京都"}, {Type::PLACE, "千代田区"}, {Type::ROAD, "丸の内"},
        {Type::HOUSENUMBER, "１"}};
    EXPECT_EQ(expected, levels(value));
    const auto& o = value.m_sdsAddressWithOptions.m_addressOptions;
    EXPECT_TRUE(o.m_isNavigable);
    EXPECT_FALSE(o.m_hasRemovedInvalidEntry);
    EXPECT_FALSE(o.m_areMoreEntriesPossible);
    EXPECT_TRUE(o.m_isHousenumberAvailable);
    EXPECT_TRUE(o.m_isHousenumberValid);
    EXPECT_TRUE(value.m_sdsAddressWithOptions.m_addressElementTypes.empty());

    ASSERT_EQ(RESULT, call(&Speech::SetLocationWithSdsInput));
    onMain([&] {
        ASSERT_EQ(1, m_sink.count);
        EXPECT_EQ("東京都", m_sink.last.getStateString());
        EXPECT_EQ("千代田区", m_sink.last.getCityString());
        EXPECT_EQ("丸の内１", m_sink.last.getAzaString());
        EXPECT_TRUE(m_sink.last.hasCoordinate());
    });
    // Spoken texts stay out of the debug and error lines.
    for (int level : {qz::base::log::LEVEL_DEBUG, qz::base::log::LEVEL_ERROR,
                      qz::base::log::LEVEL_WARN})
        for (const std::string& line : m_log.texts(level))
            EXPECT_EQ(std::string::npos, line.find("丸の内")) << line;
}

// Levels the data does not know are dropped from the end and the rest sent again; when only
// the state is left and it finds nothing, the empty address is published.
TEST_F(SpeechAddressTest, LevelsThatFindNothingAreDropped) {
    start();
    struct Case {
        std::vector<Element> spoken;
        std::vector<std::pair<Type, std::string>> confirmed;
        bool removed;
        std::vector<Type> next;
    };
    const std::vector<Case> cases = {
        {{element(Type::STATE, "東京都"), element(Type::PLACE, "Nowhere")},
         {{Type::STATE, "東京都"}}, true, {Type::ROAD}},
        {{element(Type::STATE, "東京都"), element(Type::PLACE, "千代田区"),
          element(Type::ROAD, "Nowhere Street")},
         {{Type::STATE, "東京都"}, {Type::PLACE, "千代田区"}}, true, {Type::ROAD}},
        {{element(Type::STATE, "Atlantis")}, {}, false, {}},
    };
    std::size_t n = 0;
    for (const Case& c : cases) {
        ASSERT_EQ(RESULT, check(c.spoken));
        const auto value = published(++n);
        EXPECT_EQ(c.confirmed, levels(value)) << n;
        EXPECT_EQ(c.removed, value.m_sdsAddressWithOptions.m_addressOptions.m_hasRemovedInvalidEntry) << n;
        EXPECT_FALSE(value.m_sdsAddressWithOptions.m_addressOptions.m_isNavigable) << n;
        EXPECT_EQ(c.next, value.m_sdsAddressWithOptions.m_addressElementTypes) << n;
    }
}

// Per value pushed to OrderProbe: whether the wrong-block-number line was already written.
const qztest::LogCapture* g_orderLog = nullptr;
std::vector<bool>& loggedBeforePush() {
    static std::vector<bool> seen;
    return seen;
}
void orderProbe(Speech::CurrentSDSAddressWithOptionsRecord&,
                const Speech::CurrentSDSAddressWithOptionsStatus* value) {
    if (value == nullptr || g_orderLog == nullptr) return;
    loggedBeforePush().push_back(g_orderLog->contains(
        qz::base::log::LEVEL_DEBUG, "-> MW curSDSAddressWithOptions: (matched result is not equal to "
                                    "HMI, blockNumber is wrong)"));
}

// A house number the street does not have: the road is kept, a house number asked for, and
// the candidates' numbers are offered on request. The value is pushed before it is logged.
TEST_F(SpeechAddressTest, WrongBlockNumberOffersTheHouseNumbers) {
    start();
    Speech::CurrentSDSAddressWithOptionsRecord order;
    order.m_Routine = &orderProbe;
    g_orderLog = &m_log;
    loggedBeforePush().clear();
    onMain([&] {
        m_controller->signInCurrentSDSAddressWithOptions(
            qz::comm::InterfaceBase::Registration<Speech::CurrentSDSAddressWithOptionsRecord>(&order));
    });
    ASSERT_EQ(RESULT, check({element(Type::STATE, "東京都"), element(Type::PLACE, "千代田区"),
                             element(Type::ROAD, "丸の内"), element(Type::HOUSENUMBER, "9")}));
    const auto value = published();
    const std::vector<std::pair<Type, std::string>> expected = {
        {Type::STATE, "東京都"}, {Type::PLACE, "千代田区"}, {Type::ROAD, "丸の内"}};
    EXPECT_EQ(expected, levels(value));
    const auto& o = value.m_sdsAddressWithOptions.m_addressOptions;
    EXPECT_FALSE(o.m_isNavigable);
    EXPECT_TRUE(o.m_areMoreEntriesPossible);
    EXPECT_TRUE(o.m_isHousenumberAvailable);
    EXPECT_FALSE(o.m_isHousenumberValid);
    EXPECT_EQ(std::vector<Type>{Type::HOUSENUMBER}, value.m_sdsAddressWithOptions.m_addressElementTypes);
    onMain([&] {
        m_controller->signOutCurrentSDSAddressWithOptions(&order);
    });
    g_orderLog = nullptr;
    EXPECT_EQ((std::vector<bool>{false, false}), loggedBeforePush());  // sign-in value, then the push
    EXPECT_TRUE(m_log.contains(qz::base::log::LEVEL_DEBUG, "blockNumber is wrong)"));
    EXPECT_EQ(1u, m_patterns.values().size());  // published only on request
    ASSERT_EQ(RESULT, call(&Speech::RequestSdsHouseNumberPatterns));
    ASSERT_EQ(2u, m_patterns.values().size());
    const auto patterns = m_patterns.values()[1].m_sdsHouseNumberPatternsInfos;
    EXPECT_EQ("１", patterns.m_minimum);
    EXPECT_EQ("２", patterns.m_maximum);
    EXPECT_EQ((std::vector<std::string>{"１", "２"}), patterns.m_patterns);
}

// A candidate with a coordinate after its levels.
addr::MatchResult candidate(const addr::AddressList& list, bool guidable = false) {
    addr::MatchResult r;
    r.guidable = guidable;
    r.addressList = list;
    r.addressList.push_back({addr::SELCRIT_LATITUDE, 35.5});
    r.addressList.push_back({addr::SELCRIT_LONGITUDE, 139.5});
    return r;
}

// Candidate lists the data cannot produce, delivered as the engine's answer to the match.
TEST_F(SpeechAddressTest, ScriptedCandidatesAreComparedLevelByLevel) {
    start();
    control::setReply<addr::LocationInput>("MatchAddress", [](addr::LocationInput::IListener& l,
                                                              pellium::Ticket t) { l.onMatchAddress(t); });
    const auto deliver = [](addr::MatchResults results) {
        ASSERT_TRUE(control::notify<addr::LocationInput>(
            [results](addr::LocationInput::IListener& l) { l.onMatchAddressResultList(1, results); }));
    };
    // Three block candidates: the numbers are the texts from the first full-width digit on.
    ASSERT_EQ(RESULT, check({element(Type::PLACE, "X"), element(Type::ROAD, "Y"),
                             element(Type::HOUSENUMBER, "4")}));
    deliver({candidate({{addr::SELCRIT_CITY, std::string("X")},
                        {addr::SELCRIT_AZA, std::string("Ｘ町１丁目")}}),
             candidate({{addr::SELCRIT_CITY, std::string("X")},
                        {addr::SELCRIT_AZA, std::string("Ｘ町２丁目")}}),
             candidate({{addr::SELCRIT_CITY, std::string("X")},
                        {addr::SELCRIT_AZA, std::string("Ｘ町３丁目")}})});
    EXPECT_FALSE(published(1).m_sdsAddressWithOptions.m_addressOptions.m_isHousenumberValid);
    ASSERT_EQ(RESULT, call(&Speech::RequestSdsHouseNumberPatterns));
    const auto patterns = m_patterns.values().back().m_sdsHouseNumberPatternsInfos;
    EXPECT_EQ("１丁目", patterns.m_minimum);
    EXPECT_EQ("３丁目", patterns.m_maximum);
    EXPECT_EQ((std::vector<std::string>{"１丁目", "２丁目", "３丁目"}), patterns.m_patterns);

    // A road without a house number is compared unconverted: "Ab1" is not "Ab１".
    ASSERT_EQ(RESULT, check({element(Type::PLACE, "X"), element(Type::ROAD, "Ab1")}));
    deliver({candidate({{addr::SELCRIT_CITY, std::string("x")},
                        {addr::SELCRIT_AZA, std::string("Ab１")}})});
    EXPECT_EQ(std::vector<Type>{Type::HOUSENUMBER},
              published(2).m_sdsAddressWithOptions.m_addressElementTypes);

    // More levels than the candidate has: equal; only its coordinate is taken over, and a
    // differing house-number level never makes a candidate unequal.
    ASSERT_EQ(RESULT, check({element(Type::STATE, "S"), element(Type::PLACE, "X"),
                             element(Type::CITYDISTRICT, "D"), element(Type::ROAD, "R")}));
    deliver({candidate({{addr::SELCRIT_STATE, std::string("S")}}, true)});
    const auto equal = published(3);
    EXPECT_TRUE(equal.m_sdsAddressWithOptions.m_addressOptions.m_isNavigable);
    EXPECT_EQ(4u, equal.m_sdsAddressWithOptions.m_address.m_addressElements.size());
    ASSERT_EQ(RESULT, call(&Speech::SetLocationWithSdsInput));
    onMain([&] {
        EXPECT_TRUE(m_sink.last.getStateString().empty());
        EXPECT_TRUE(m_sink.last.hasCoordinate());
    });
}

// Every user of the engine's address input hears every answer: a context created for another
// (the form-based input) must not replace ours.
TEST_F(SpeechAddressTest, ContextsCreatedForOthersAreNotTaken) {
    start();
    ASSERT_TRUE(control::notify<addr::LocationInput>([](addr::LocationInput::IListener& l) {
        l.onCreateLocationInput(reinterpret_cast<pellium::Ticket>(std::uintptr_t{1}), 7);
    }));
    ASSERT_EQ(RESULT, check({element(Type::STATE, "東京都"), element(Type::PLACE, "千代田区")}));
    EXPECT_EQ(2u, published().m_sdsAddressWithOptions.m_address.m_addressElements.size());
}

// Losing the engine outside a shutdown stops the controller; calls still get their answers.
TEST_F(SpeechAddressTest, EngineLossStopsTheController) {
    start();
    control::setAvailability<addr::LocationInput>(control::Availability::UNAVAILABLE);
    ASSERT_TRUE(waitOnMain([this] { return m_controller->getOperationState() == 7; }));
    EXPECT_TRUE(m_log.has(qz::base::log::LEVEL_ERROR,
                          "Pellium was disconnected during state: 3 stopping controller now!"));
    EXPECT_EQ(RESULT, check({element(Type::PLACE, "千代田区")}));
    EXPECT_EQ(1u, m_address.values().size());
}

// Announcements are listened to from the engine's connection until the stop.
TEST_F(SpeechAddressTest, AnnouncementsAreHeardWhileConnected) {
    onMain([this] { EXPECT_EQ(nullptr, m_tts.listener); });
    start();
    onMain([this] {
        EXPECT_EQ(static_cast<bl::mgr::tts::IBLTtsController::IListener*>(m_controller.get()),
                  m_tts.listener);
    });
    control::setAvailability<addr::LocationInput>(control::Availability::UNAVAILABLE);
    ASSERT_TRUE(waitOnMain([this] { return m_controller->getOperationState() == 7; }));
    onMain([this] { EXPECT_EQ(nullptr, m_tts.listener); });
}

// While the system takes its clients down the engine goes too: that loss is no failure.
TEST_F(SpeechAddressTest, EngineLossDuringTheSystemsStopIsNoFailure) {
    start();
    m_lifecycle.systemState = 6;
    onMain([this] { m_controller->onConnectionChanged(false); });
    EXPECT_EQ(3, m_controller->getOperationState());
    EXPECT_FALSE(m_log.contains(qz::base::log::LEVEL_ERROR, "Pellium was disconnected"));
    m_lifecycle.systemState = 4;
    onMain([this] { m_controller->onConnectionChanged(false); });
    EXPECT_EQ(7, m_controller->getOperationState());
    EXPECT_TRUE(m_log.has(qz::base::log::LEVEL_ERROR,
                          "Pellium was disconnected during state: 4 stopping controller now!"));
}

TEST_F(SpeechAddressTest, WithoutSessionNothingIsSent) {
    start(0);
    EXPECT_EQ(ERROR, check({element(Type::PLACE, "千代田区")}));
    EXPECT_EQ(ERROR, call(&Speech::SetLocationWithSdsInput));
    EXPECT_EQ(1u, m_address.values().size());
    EXPECT_TRUE(m_log.has(qz::base::log::LEVEL_ERROR, " no valid navigationSessionHandle"));
    onMain([&] { EXPECT_EQ(0, m_sink.count); });
}

}  // namespace
