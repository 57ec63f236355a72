// What the stand-in engine services answer by default and how tests replace the answers.

#include "TestListeners.h"
#include "../MpdConsumerStandIn.h"
#include "pellium/Pellium.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

namespace control = qz::platform::control;
namespace pellium = qz::sdk::com::quellor::pellium;
using control::Availability;
using pellium::Ticket;
using pellium::common::Configuration;
using pellium::common::Session;
using pellium::mpd::MpdConsumer;
using pellium::pos::PosInput;
using platformtest::Pull;
using platformtest::Recorder;

class EngineServiceReplies : public ::testing::Test {
protected:
    void SetUp() override {
        control::reset();
        control::setAvailability<Session>(Availability::AVAILABLE);
        control::setAvailability<Configuration>(Availability::AVAILABLE);
        control::setAvailability<PosInput>(Availability::AVAILABLE);
        control::setAvailability<MpdConsumer>(Availability::AVAILABLE);
        m_client = qz_sdk_createPelliumClient();
        ASSERT_NE(m_client, nullptr);
        ASSERT_TRUE(m_client->getSession()->addListener(&m_recorder));
        ASSERT_TRUE(m_client->getConfiguration()->addListener(&m_recorder));
        ASSERT_TRUE(m_client->getPosInput()->addListener(&m_recorder));
        ASSERT_TRUE(m_client->getMpdConsumer()->addListener(&m_recorder));
        ASSERT_TRUE(m_recorder.waitForEvents(4));
        m_seen = 4;
    }
    void TearDown() override {
        m_client->getSession()->removeListener(&m_recorder);
        m_client->getConfiguration()->removeListener(&m_recorder);
        m_client->getPosInput()->removeListener(&m_recorder);
        m_client->getMpdConsumer()->removeListener(&m_recorder);
        m_client->release();
        control::reset();
    }

    // The events since the last call, once count of them have arrived.
    std::vector<std::string> next(std::size_t count) {
        EXPECT_TRUE(m_recorder.waitForEvents(m_seen + count));
        const std::vector<std::string> all = m_recorder.events();
        std::vector<std::string> result(all.begin() + m_seen, all.end());
        m_seen = all.size();
        return result;
    }

    Recorder m_recorder{Pull::ON_ENGINE_THREAD};
    std::size_t m_seen = 0;
    qz::sdk::PelliumClient* m_client = nullptr;
};

TEST_F(EngineServiceReplies, DefaultAnswersCarryTheCallersTicket) {
    int ticketValue = 0;
    Ticket ticket = &ticketValue;
    const std::string t = control::pointerText(ticket);
    pellium::pos::SensorsInstPos position{6, 1.5F, -2.0F, 0.25F, 1.5F, -2.0F, 0.25F};
    const std::string command = "{ \"Command\": { \"Name\": \"ResetCalibration\" } }";

    struct Case {
        const char* name;
        std::function<void(qz::sdk::PelliumClient&)> send;
        std::vector<std::string> answers;
    };
    const Case cases[] = {
        {"sessions get increasing handles",
         [&](auto& c) {
             c.getSession()->CreateSession("PelliumBL", ticket);
             c.getSession()->CreateSession("PelliumBL", nullptr);
         },
         {"onCreateSession " + t + " 1", "onCreateSession null 2"}},
        {"locale starts as eng_USA",
         [&](auto& c) { c.getConfiguration()->GetLocale(ticket); },
         {"onGetLocale " + t + " eng_USA"}},
        {"a set locale is read back",
         [&](auto& c) {
             c.getConfiguration()->SetLocale({"jpn", "JPN"}, ticket);
             c.getConfiguration()->GetLocale(ticket);
         },
         {"onSetLocale " + t, "onGetLocale " + t + " jpn_JPN"}},
        {"an empty locale is refused",
         [&](auto& c) {
             c.getConfiguration()->SetLocale({"", "USA"}, ticket);
             c.getConfiguration()->GetLocale(ticket);
         },
         {"onSetLocaleError " + t, "onGetLocale " + t + " jpn_JPN"}},
        {"supported locales",
         [&](auto& c) { c.getConfiguration()->GetSupportedLocales(ticket); },
         {"onGetSupportedLocales " + t + " eng_USA,eng_GBR,eng_AUS,jpn_JPN,rus_RUS,vie_VNM"}},
        {"display time offset",
         [&](auto& c) { c.getConfiguration()->SetDisplayTimeOffset(-60, ticket); },
         {"onSetDisplayTimeOffset " + t}},
        {"configuration entries",
         [&](auto& c) {
             c.getConfiguration()->SetConfiguration({{49, 54}}, ticket);
         },
         {"onSetConfiguration " + t}},
        {"one flagged database",
         [&](auto& c) { c.getConfiguration()->GetNDSDBInfo(ticket); },
         {"onGetNDSDBInfo " + t + " 1:QZ_NDS:1"}},
        {"sensor installation",
         [&](auto& c) {
             c.getPosInput()->SetSensorsInstPos(&position, ticket);
             c.getPosInput()->SetSensorsInstPos(nullptr, ticket);
         },
         {"onSetSensorsInstPos " + t, "onSetSensorsInstPosError " + t}},
        {"delegated commands echo their content",
         [&](auto& c) {
             c.getMpdConsumer()->delegate("\\qz_pellium\\mgr\\posphysical\\command.json",
                                          pellium::Bytes(command.begin(), command.end()), ticket);
         },
         {"onDelegate " + t + " " + command}},
        {"the map database's information file is there",
         [&](auto& c) { c.getMpdConsumer()->read("\\qz_pellium\\mgr\\nds\\information.json", 1, ticket); },
         {"onRead " + t + " 1 " + std::string(qz::platform::MpdConsumerStandIn::INFORMATION)}},
        {"a file written reads back; one never written is an error",
         [&](auto& c) {
             c.getMpdConsumer()->write("\\qz_pellium\\logging\\x.txt", {'o', 'n'}, ticket);
             c.getMpdConsumer()->read("\\qz_pellium\\logging\\x.txt", 7, ticket);
             c.getMpdConsumer()->read("\\qz_pellium\\none.txt", 1, ticket);
         },
         {"onWrite " + t, "onRead " + t + " 7 on", "onReadError " + t}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.send(*m_client);
        EXPECT_EQ(next(c.answers.size()), c.answers);
    }
}

TEST_F(EngineServiceReplies, RequestsAreRecordedWithTheirArgumentsAndANumber) {
    pellium::pos::SensorsInstPos position{6, 1.5F, -2.0F, 0.25F, 3.0F, 0.0F, 90.0F};
    const pellium::RequestId first =
        m_client->getConfiguration()->SetConfiguration({{49, 54}, {7, 1}}, nullptr);
    const pellium::RequestId second =
        m_client->getPosInput()->SetSensorsInstPos(&position, nullptr);
    const pellium::RequestId third =
        m_client->getMpdConsumer()->delegate("name", {'a', 'b'}, nullptr);
    next(3);

    EXPECT_NE(first, 0U);
    EXPECT_EQ(std::set<pellium::RequestId>({first, second, third}).size(), 3U);
    const control::Call configuration = control::calls("common::Configuration").back();
    EXPECT_EQ(configuration.operation, "SetConfiguration");
    EXPECT_EQ(configuration.arguments, (std::vector<std::string>{"7=1", "49=54", "null"}));
    EXPECT_EQ(configuration.result, "request " + std::to_string(first));
    EXPECT_EQ(control::calls("pos::PosInput").back().arguments,
              (std::vector<std::string>{"6", "1.5", "-2", "0.25", "3", "0", "90", "0", "0", "0",
                                        "0", "0", "0", "null"}));
    EXPECT_EQ(control::calls("mpd::MpdConsumer").back().arguments,
              (std::vector<std::string>{"name", "ab", "null"}));
}

TEST_F(EngineServiceReplies, ScriptedRepliesReplaceTheDefaultOncePerRequest) {
    control::scriptReply<Session>(
        "CreateSession", [](Session::IListener& l, Ticket t) { l.onCreateSessionError(t); });
    control::scriptNoReply<Session>("CreateSession");
    m_client->getSession()->CreateSession("PelliumBL", nullptr);
    m_client->getSession()->CreateSession("PelliumBL", nullptr);
    m_client->getSession()->CreateSession("PelliumBL", nullptr);
    // The silent request leaves no trace; the default counts only answered sessions.
    EXPECT_EQ(next(2),
              (std::vector<std::string>{"onCreateSessionError null", "onCreateSession null 1"}));

    control::setReply<Configuration>("GetSupportedLocales",
                                     [](Configuration::IListener& l, Ticket t) {
                                         l.onGetSupportedLocales(t, {{"rus", "RUS"}});
                                     });
    m_client->getConfiguration()->GetSupportedLocales(nullptr);
    m_client->getConfiguration()->GetSupportedLocales(nullptr);
    EXPECT_EQ(next(2), (std::vector<std::string>{"onGetSupportedLocales null rus_RUS",
                                                 "onGetSupportedLocales null rus_RUS"}));
}

TEST_F(EngineServiceReplies, UnavailableServicesAnswerNotProcessed) {
    control::setAvailability<Configuration>(Availability::UNAVAILABLE);
    m_client->getConfiguration()->GetLocale(nullptr);
    EXPECT_EQ(next(2), (std::vector<std::string>{"onUnavailable Configuration",
                                                 "onGetLocaleNotProcessed null"}));
    // The other services are not affected.
    m_client->getSession()->CreateSession("PelliumBL", nullptr);
    EXPECT_EQ(next(1), std::vector<std::string>{"onCreateSession null 1"});
}

}  // namespace
