#include "lifecycle/BLLifecycleClients.h"

#include "RecordingClient.h"
#include "common/BLLogContext.h"
#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bl::mgr::lcm::BLLifecycleClients;
using qz::base::log::LEVEL_DEBUG;
using qz::base::log::LEVEL_ERROR;
using Verdict = BLLifecycleClients::Verdict;
using Texts = std::vector<std::string>;

class BLLifecycleClientsTest : public ::testing::Test {
protected:
    BLLifecycleClientsTest() {
        // Array elements lie in ascending address order: c[0] < c[1] < c[2].
        const char* names[] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i) m_clients[i].setup(&m_journal, names[i]);
    }

    Texts debugLines() const { return m_capture.texts(LEVEL_DEBUG, "lcmtest"); }

    qztest::LogCapture m_capture;
    bl::mgr::common::BLLogContext m_log{"lcmtest"};
    BLLifecycleClients m_registry{m_log};
    std::vector<std::string> m_journal;
    lcmtest::RecordingClient m_clients[3];
};

TEST_F(BLLifecycleClientsTest, ClientsAreReachedOnceEachInAddressOrderWhateverTheRegistrationOrder) {
    m_registry.registerClient(&m_clients[2]);
    m_registry.registerClient(&m_clients[0]);
    m_registry.registerClient(&m_clients[2]);
    m_registry.registerClient(nullptr);
    m_registry.registerClient(&m_clients[1]);
    m_registry.deregisterClient(nullptr);
    EXPECT_EQ(3u, m_registry.clientCount());

    m_registry.broadcastSystemState(4);
    m_registry.broadcastSystemLanguage(15);
    EXPECT_EQ(4, m_registry.getSystemState());
    EXPECT_EQ((Texts{"A.state(4)", "B.state(4)", "C.state(4)", "A.language(15)",
                     "B.language(15)", "C.language(15)"}),
              m_journal);
    EXPECT_EQ(4, m_registry.getSystemState()) << "a language broadcast keeps the system state";

    m_journal.clear();
    m_registry.deregisterClient(&m_clients[1]);
    m_registry.deregisterClient(&m_clients[1]);
    m_registry.broadcastSystemState(3);
    EXPECT_EQ((Texts{"A.state(3)", "C.state(3)"}), m_journal);

    const Texts lines = debugLines();
    const Texts expectedStart{"registerLifecycleClient: C", "registerLifecycleClient: A",
                              "registerLifecycleClient: C", "registerLifecycleClient: B",
                              "broadcastSystemState to 3 clients; state: 4",
                              "broadcastSystemLanguage to 3 clients; LanguageCode: 15",
                              "broadcastSystemState to 2 clients; state: 3"};
    EXPECT_EQ(expectedStart, lines);
}

// With an order given, every hook walks it: the clients it names in its order, a registered
// client it does not name after them, and a named client that is not registered not at all.
TEST_F(BLLifecycleClientsTest, AGivenOrderDecidesTheWalkOverTheAddresses) {
    lcmtest::RecordingClient unnamed(&m_journal, "D");
    lcmtest::RecordingClient unregistered(&m_journal, "E");
    for (auto& client : m_clients) m_registry.registerClient(&client);
    m_registry.registerClient(&unnamed);
    m_registry.setOrder({&m_clients[2], &unregistered, &m_clients[0], &m_clients[2], &m_clients[1]});
    m_registry.forEachClient([](bl::mgr::ILifecycleClient& client) { client.start(); });
    m_registry.forEachClient([](bl::mgr::ILifecycleClient& client) { client.stop(0); });
    m_registry.broadcastSystemState(3);
    EXPECT_EQ((Texts{"C.start()", "A.start()", "B.start()", "D.start()", "C.stop(0)", "A.stop(0)",
                     "B.stop(0)", "D.stop(0)", "C.state(3)", "A.state(3)", "B.state(3)",
                     "D.state(3)"}),
              m_journal);
    m_registry.deregisterClient(&unnamed);
}

TEST_F(BLLifecycleClientsTest, AClientDeregisteredByAnEarlierHookIsNotCalled) {
    for (auto& client : m_clients) m_registry.registerClient(&client);
    m_clients[0].m_onStart = [this] { m_registry.deregisterClient(&m_clients[1]); };
    m_registry.forEachClient([](bl::mgr::ILifecycleClient& client) { client.start(); });
    EXPECT_EQ((Texts{"A.start()", "C.start()"}), m_journal);
}

struct VerdictCase {
    const char* m_Name;
    std::vector<std::pair<std::string, int32_t>> m_Reports;
    int32_t m_SystemState;
    Verdict m_Verdict;
    std::size_t m_MismatchLines;
};

TEST_F(BLLifecycleClientsTest, VerdictOverTheLastReportOfEveryName) {
    const VerdictCase cases[] = {
        {"nothing reported", {}, 0, Verdict::ALL_UP, 0},
        {"one initial report", {{"a", 0}}, 0, Verdict::NONE, 0},
        {"all up", {{"a", 3}, {"b", 3}}, 1, Verdict::ALL_UP, 2},
        {"all down", {{"a", 7}, {"b", 7}}, 6, Verdict::ALL_DOWN, 2},
        {"one still stopping", {{"a", 7}, {"b", 6}, {"c", 7}}, 6, Verdict::NONE, 2},
        {"written for a user change", {{"a", 3}, {"b", 3}, {"c", 5}}, 4,
         Verdict::ALL_READY_TO_RELOAD, 3},
        {"all ready to reload", {{"a", 5}}, 4, Verdict::ALL_READY_TO_RELOAD, 1},
        {"one still writing", {{"a", 5}, {"b", 4}}, 4, Verdict::NONE, 1},
        {"the last report counts", {{"a", 0}, {"a", 1}, {"a", 3}}, 3, Verdict::ALL_UP, 0},
        {"up again after down", {{"a", 7}, {"a", 3}, {"b", 7}}, 7, Verdict::NONE, 1},
    };
    for (const VerdictCase& c : cases) {
        SCOPED_TRACE(c.m_Name);
        qztest::LogCapture capture;
        BLLifecycleClients registry(m_log);
        registry.broadcastSystemState(c.m_SystemState);
        for (const auto& report : c.m_Reports) registry.storeOperationState(report.first,
                                                                            report.second);
        EXPECT_EQ(c.m_Verdict, registry.evaluate(true));
        std::size_t mismatches = 0;
        for (const std::string& text : capture.texts(LEVEL_DEBUG, "lcmtest")) {
            if (text.rfind("LCM_ONOFF: Client is in state: ", 0) == 0) ++mismatches;
        }
        EXPECT_EQ(c.m_MismatchLines, mismatches);
    }
}

TEST_F(BLLifecycleClientsTest, MismatchLinesNameStateExpectationAndClientAndTheVerdictIsLogged) {
    m_registry.broadcastSystemState(4);
    m_registry.storeOperationState("bl.mgr.Route", 3);
    m_registry.storeOperationState("bl.mgr.Map", 5);
    m_registry.storeOperationState("bl.mgr.Guidance", 4);
    m_registry.storeOperationState("bl.mgr.Guidance", 5);
    EXPECT_EQ(Verdict::ALL_READY_TO_RELOAD, m_registry.evaluate(true));
    const Texts expected{"broadcastSystemState to 0 clients; state: 4",
                         "LCM_ONOFF: Client is in state: 5; expected state: 4;bl.mgr.Guidance",
                         "LCM_ONOFF: Client is in state: 5; expected state: 4;bl.mgr.Map",
                         "LCM_ONOFF: Client is in state: 3; expected state: 4;bl.mgr.Route",
                         "checkOperationStateClients: All clients ReadyToReload"};
    EXPECT_EQ(expected, debugLines());
}

TEST_F(BLLifecycleClientsTest, ReportsFromInsideSuspendedCallsCountOnceAfterTheWalk) {
    for (auto& client : m_clients) m_registry.registerClient(&client);
    std::vector<Verdict> seenInside;
    for (auto& client : m_clients) {
        lcmtest::RecordingClient* self = &client;
        client.m_onStart = [this, self, &seenInside] {
            m_registry.storeOperationState(self->getClientName(), 3);
            seenInside.push_back(m_registry.evaluate(true));
        };
    }
    m_registry.storeOperationState("A", 0);
    m_registry.forEachClientSuspended([](bl::mgr::ILifecycleClient& client) { client.start(); });
    EXPECT_EQ(std::vector<Verdict>(3, Verdict::NONE), seenInside);
    EXPECT_EQ(Verdict::ALL_UP, m_registry.evaluate(true));
}

TEST_F(BLLifecycleClientsTest, WithoutAStateMachineTheEvaluationOnlyLogsAnError) {
    m_registry.storeOperationState("a", 3);
    EXPECT_EQ(Verdict::NONE, m_registry.evaluate(false));
    EXPECT_EQ((Texts{"checkOperationStateClients: Pointer to statemachine is NULL"}),
              m_capture.texts(LEVEL_ERROR, "lcmtest"));
}

TEST_F(BLLifecycleClientsTest, AReportOutlivesTheClientThatGaveIt) {
    m_registry.registerClient(&m_clients[0]);
    m_registry.storeOperationState("A", 6);
    m_registry.deregisterClient(&m_clients[0]);
    m_registry.storeOperationState("B", 7);
    EXPECT_EQ(Verdict::NONE, m_registry.evaluate(true));
    m_registry.storeOperationState("A", 7);
    EXPECT_EQ(Verdict::ALL_DOWN, m_registry.evaluate(true));
}

}  // namespace
