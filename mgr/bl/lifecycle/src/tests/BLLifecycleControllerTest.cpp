// The lifecycle controller against the stand-in engine on real agents: the controller's agent
// and the starter agent "PelliumStarterTag", as the main manager wires them.

#include "lifecycle/BLLifecycleController.h"

#include "config/Configuration.h"
#include "core/Agents.h"
#include "core/Memory.h"
#include "core/Procedure.h"
#include "lifecycle/CcfUtility.h"
#include "lifecycle/LifecycleOperationState.h"
#include "mainmanager/CInterfaceFactory.h"
#include "pellium/AllServices.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"
#include "qztest/LogCapture.h"
#include "qztest/Agents.h"
#include "qztest/TempDir.h"
#include "mw/NullNavMiddleware.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace control = qz::platform::control;
namespace pellium = qz::sdk::com::quellor::pellium;
using bl::mgr::ILifecycleClient;
using bl::mgr::ILifecycleProvider;
using bl::mgr::lcm::BLLifecycleController;
using bl::mgr::main::CInterfaceFactory;
using qz::base::config::Configuration;
using qz::base::log::LEVEL_DEBUG;
using qz::base::log::LEVEL_ERROR;
using qz::base::log::LEVEL_WARN;
using Texts = std::vector<std::string>;

const auto kTimeout = std::chrono::seconds(20);

// The engine client's blocking calls, in order.
Texts engineCalls() {
    Texts calls;
    for (const std::string& operation : control::operations("PelliumClient")) {
        if (operation.rfind("qz_pellium_", 0) == 0) calls.push_back(operation);
    }
    return calls;
}

// What the clients saw, in order, shared with the test thread.
class Journal {
public:
    void add(const std::string& entry) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_entries.push_back(entry);
        }
        m_changed.notify_all();
    }
    // Waits until the entry has been added count times in all.
    bool waitFor(const std::string& entry, std::size_t count = 1) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kTimeout, [&] {
            return static_cast<std::size_t>(std::count(m_entries.begin(), m_entries.end(),
                                                       entry)) >= count;
        });
    }
    // Waits until the entries from the index on hold the texts in this order (others may lie
    // between them).
    bool waitForSequence(std::size_t from, const Texts& sequence) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kTimeout, [&] {
            std::size_t next = 0;
            for (std::size_t i = from; i < m_entries.size() && next < sequence.size(); ++i) {
                if (m_entries[i] == sequence[next]) ++next;
            }
            return next == sequence.size();
        });
    }
    std::size_t size() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries.size();
    }
    Texts entries() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries;
    }
    std::size_t count(const std::string& entry) const {
        const Texts all = entries();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), entry));
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    Texts m_entries;
};

// A controller-like client: registers and reports 0 at construction, 3 from start, 6 and 7
// around its stop.
class ReportingClient : public ILifecycleClient {
public:
    ReportingClient(ILifecycleProvider& provider, Journal& journal, std::string name)
        : m_provider(provider), m_journal(journal), m_name(std::move(name)) {
        m_provider.registerLifecycleClient(this);
        m_provider.setClientOperationState(m_name, 0);
    }
    virtual ~ReportingClient() { m_provider.deregisterLifecycleClient(this); }

    const char* getClientName() override { return m_name.c_str(); }
    void start() override {
        m_journal.add(m_name + ".start");
        m_provider.setClientOperationState(m_name, 3);
    }
    void stop(int emergency) override {
        m_journal.add(m_name + ".stop(" + std::to_string(emergency) + ")");
        m_provider.setClientOperationState(m_name, 6);
        m_provider.setClientOperationState(m_name, 7);
    }
    void onSessionHandleChanged(uint8_t handle) override {
        m_journal.add(m_name + ".session(" + std::to_string(handle) + ")");
    }
    void executePersistSettings() override { m_journal.add(m_name + ".persist"); }
    void onSystemStateChanged(const int32_t& state) override {
        // One entry per broadcast, from the first client only.
        if (m_name == "A") m_journal.add("state " + std::to_string(state));
        // Settings written at once for a change of user profile.
        if (state == 4) m_provider.setClientOperationState(m_name, 5);
    }

private:
    ILifecycleProvider& m_provider;
    Journal& m_journal;
    std::string m_name;
};

// Two clients in one object, so that A lies below B: clients are reached in address order.
struct ClientPair {
    ClientPair(ILifecycleProvider& provider, Journal& journal)
        : m_a(provider, journal, "A"), m_b(provider, journal, "B") {}
    ReportingClient m_a;
    ReportingClient m_b;
};

// The persistency manager's side as the controller drives it.
class RecordingPersistency : public BLLifecycleController::PersistencyControlLink {
public:
    explicit RecordingPersistency(Journal& journal) : m_journal(journal) {}
    void setMode(int32_t mode) override { m_journal.add("mode " + std::to_string(mode)); }
    void setUserProfile(int32_t profile) override {
        m_journal.add("profile " + std::to_string(profile));
    }
    void restoreFactorySettings() override { m_journal.add("restore"); }

private:
    Journal& m_journal;
};

// The host's ExtHall: records the navigation start states it is sent.
class RecordingExtHall : public BLLifecycleController::ExtHall {
public:
    explicit RecordingExtHall(Journal& journal) : m_journal(journal) {}
    void NaviMethThirdPartyNaviStartState(Call<NaviMethThirdPartyNaviStartStateRecord> call) override {
        m_journal.add("ExtHall start state " + std::to_string(call->m_Argument.s32State));
        qz::comm::succeedCallNoResult(call);
    }
    void NaviMethUpdateVicsStationList(Call<NaviMethUpdateVicsStationListRecord> call) override {}
    void NaviMethUpdateCurrentRegion(Call<NaviMethUpdateCurrentRegionRecord> call) override {}
    void NaviMethRemountPath(Call<NaviMethRemountPathRecord> call) override {}
    void signInNaviSigNaviAnnouncementStatus(
        Registration<NaviSigNaviAnnouncementStatusRecord> registration) override {}
    void signOutNaviSigNaviAnnouncementStatus(NaviSigNaviAnnouncementStatusRecord*) override {}
    void signInNaviSignalVicsDarcData(Registration<NaviSignalVicsDarcDataRecord>) override {}
    void signOutNaviSignalVicsDarcData(NaviSignalVicsDarcDataRecord*) override {}
    void signInNaviSignalVicsTunerServerStatus(
        Registration<NaviSignalVicsTunerServerStatusRecord>) override {}
    void signOutNaviSignalVicsTunerServerStatus(NaviSignalVicsTunerServerStatusRecord*) override {}
    void signInNaviSignalRemountStatus(Registration<NaviSignalRemountStatusRecord>) override {}
    void signOutNaviSignalRemountStatus(NaviSignalRemountStatusRecord*) override {}

private:
    Journal& m_journal;
};

class DatabaseObserver : public bl::mgr::ILifecycleObserver {
public:
    explicit DatabaseObserver(Journal& journal) : m_journal(journal) {}
    void onUpdate(const bl::mgr::TLifecyclePropertyIds& id) override {
        m_journal.add("property " + std::to_string(static_cast<int>(id)));
    }

private:
    Journal& m_journal;
};

class LifecycleControllerTest : public ::testing::Test {
protected:
    void SetUp() override { control::reset(); }

    // Builds everything; the configuration text is loaded first.
    void build(const std::string& configuration) {
        Configuration::clear();
        Configuration::loadString(configuration);
        m_client = qz_sdk_createPelliumClient();
        CInterfaceFactory::setPelliumClient(CInterfaceFactory::Handle<qz::sdk::PelliumClient>(
            m_client, &qz::core::memory::control::none::shared()));
        m_main = m_agents.getAgent("BLMainManager", 60000, 1);
        m_starter = m_agents.getAgent("PelliumStarterTag", 60000, 1);
        ASSERT_TRUE(m_agents.startAgents());
        ASSERT_TRUE(m_agents.releaseAgents());
        onMain([this] {
            m_controller.reset(new BLLifecycleController(
                qz::core::ResourcesBinder(&m_model, m_main), &m_factory, nullptr));
            m_controller->setStarterAgent(m_starter);
            m_clients.reset(new ClientPair(*m_controller, m_journal));
        });
    }

    void TearDown() override {
        m_agents.stop();
        m_clients.reset();
        m_controller.reset();
        CInterfaceFactory::setPelliumClient({});
        if (m_client != nullptr) m_client->release();
        control::reset();
        Configuration::clear();
    }

    // Runs the function on the controller's agent and waits for it.
    void onMain(std::function<void()> function) { ASSERT_TRUE(qztest::runOnAgent(m_main, function)); }
    template <class T>
    T readOnMain(std::function<T()> function) {
        T value{};
        onMain([&] { value = function(); });
        return value;
    }
    int32_t hmiState() {
        return readOnMain<int32_t>([this] { return m_controller->getHmiState(); });
    }

    void bringUp() {
        onMain([this] { m_controller->setDataBaseStatus(4); });
        ASSERT_TRUE(m_journal.waitFor("state 3")) << testing::PrintToString(m_journal.entries());
    }

    qztest::LogCapture m_capture;
    qz::core::memory::DefaultModel m_model;
    qz::core::Agents m_agents;
    qz::core::Agent m_main;
    qz::core::Agent m_starter;
    CInterfaceFactory m_factory;
    qz::sdk::PelliumClient* m_client = nullptr;
    Journal m_journal;
    std::unique_ptr<BLLifecycleController> m_controller;
    std::unique_ptr<ClientPair> m_clients;
};

const char* const kFakeInit = "[main]\nfake_init = true\n";

TEST_F(LifecycleControllerTest, FakeInitBringsTheSystemUpAndAStopDrainsIt) {
    build(kFakeInit);
    bringUp();
    // A later connection report may re-enter Ready and repeat the last broadcast.
    const Texts upTo = m_journal.entries();
    EXPECT_EQ((Texts{"state 0", "A.session(1)", "B.session(1)", "state 1", "A.start", "B.start",
                     "state 3"}),
              Texts(upTo.begin(), upTo.begin() + std::min<std::size_t>(7, upTo.size())));
    EXPECT_EQ((Texts{"qz_pellium_load", "qz_pellium_start"}), engineCalls());
    std::vector<control::Call> sessions;
    for (const control::Call& call : control::calls("common::Session")) {
        if (call.operation == "CreateSession") sessions.push_back(call);
    }
    ASSERT_EQ(1u, sessions.size());
    EXPECT_EQ("PelliumBL", sessions[0].arguments.at(0));
    EXPECT_EQ(4, hmiState()) << "NAVDATAUPDATE_FINISHED for database status 4";
    EXPECT_EQ(1u, readOnMain<unsigned>([this] { return m_controller->getSessionHandle(); }));
    EXPECT_TRUE(m_capture.has(LEVEL_DEBUG, "FakeInitialize"));

    const std::size_t beforeStop = m_journal.size();
    onMain([this] { m_controller->requestStop(); });
    ASSERT_TRUE(m_journal.waitFor("state 7")) << testing::PrintToString(m_journal.entries());
    const Texts all = m_journal.entries();
    EXPECT_EQ((Texts{"state 6", "A.stop(0)", "B.stop(0)", "state 6", "state 7"}),
              Texts(all.begin() + beforeStop, all.end()));
    EXPECT_EQ((Texts{"qz_pellium_load", "qz_pellium_start", "qz_pellium_stop",
                     "qz_pellium_unload"}),
              engineCalls());
    EXPECT_EQ(1, hmiState()) << "STOPPED";
    EXPECT_EQ(7, readOnMain<int32_t>([this] { return m_controller->getSystemState(); }));
}

TEST_F(LifecycleControllerTest, AnUnloadFailingWithMinusOneIsLoggedAndTheStopEnds) {
    control::setResult(control::Operation::ENGINE_UNLOAD, -1);
    build(kFakeInit);
    bringUp();
    onMain([this] { m_controller->requestStop(); });
    ASSERT_TRUE(m_journal.waitFor("state 7")) << testing::PrintToString(m_journal.entries());
    EXPECT_EQ(1u, m_capture.count(LEVEL_DEBUG, "qz_pellium_unload returned -1"));
    EXPECT_EQ(1, hmiState()) << "STOPPED";
}

TEST_F(LifecycleControllerTest, TheFakeInitialisationTellsExtHallOfTheStart) {
    build(kFakeInit);
    RecordingExtHall extHall(m_journal);
    onMain([&] {
        m_controller->setExtHallProxy(qz::comm::DynamicProxy<BLLifecycleController::ExtHall>(
            qz::comm::LocalProxy<BLLifecycleController::ExtHall>(
                m_main, qz::core::AutoPtr<BLLifecycleController::ExtHall>(
                            &extHall, &qz::core::memory::control::none::shared()))));
    });
    bringUp();
    ASSERT_TRUE(m_journal.waitFor("ExtHall start state 1"));
    // The availability callback runs on the controller's agent, before the bring-up's jobs.
    EXPECT_EQ(1u, m_capture.count(LEVEL_DEBUG, "ExtHall proxy connected"));
    EXPECT_FALSE(m_capture.has(LEVEL_WARN, "Failed to register connection status listener"));
    // An unbound proxy takes no callback.
    onMain([this] { m_controller->setExtHallProxy({}); });
    EXPECT_TRUE(m_capture.has(LEVEL_WARN, "Failed to register connection status listener"));
    EXPECT_EQ(1u, m_capture.count(LEVEL_DEBUG, "ExtHall proxy connected"));
}

// The controller is the configuration provider of the vehicle-identity utility while it lives.
TEST_F(LifecycleControllerTest, TheVehicleIdentityUtilityReadsThroughTheController) {
    auto& utility = bl::mgr::lcm::CcfUtility::getInstance();
    build("");
    EXPECT_EQ(static_cast<bl::mgr::IBLConfigurationProvider*>(m_controller.get()),
              readOnMain<bl::mgr::IBLConfigurationProvider*>(
                  [&] { return utility.getConfigurationProvider(); }));
    onMain([this] {
        m_clients.reset();
        m_controller.reset();
    });
    EXPECT_EQ(nullptr, utility.getConfigurationProvider());
}

// The four engine services go through the proxy connector: their connection is reported once
// per bring-up, a loss is reported, and their return reports nothing until the next
// bring-up; the controller's listeners leave the services with it.
TEST_F(LifecycleControllerTest, TheEngineConnectionIsReportedOncePerBringUp) {
    using Session = pellium::common::Session;
    auto waitForLine = [this](const char* line) {
        const auto deadline = std::chrono::steady_clock::now() + kTimeout;
        while (!m_capture.has(LEVEL_DEBUG, line) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return m_capture.has(LEVEL_DEBUG, line);
    };
    build(kFakeInit);
    bringUp();
    // The fake initialisation may reach Ready before the report arrives.
    ASSERT_TRUE(waitForLine("onConnectionChanged: 1"));
    EXPECT_EQ(2u, control::listenerCount<Session>()) << "the controller's and the connector's";

    control::setAvailability<Session>(control::Availability::UNAVAILABLE);
    ASSERT_TRUE(waitForLine("onConnectionChanged: 0"));
    control::setAvailability<Session>(control::Availability::AVAILABLE);
    // Reports travel as jobs on the controller's agent: two rounds let every one arrive.
    onMain([] {});
    onMain([] {});
    // (Every change that leaves a service missing is reported: the stop that the loss starts
    // takes the engine's other services away too.)
    EXPECT_EQ(1u, m_capture.count(LEVEL_DEBUG, "onConnectionChanged: 1"));

    // The loss at Ready stops the system; the controller goes once the engine jobs are done.
    ASSERT_TRUE(m_journal.waitFor("state 7")) << testing::PrintToString(m_journal.entries());
    ASSERT_TRUE(control::waitForCall("PelliumClient", "qz_pellium_unload", 1, kTimeout));
    std::promise<void> starterIdle;
    qz::core::exec::Procedure idle([&starterIdle](bool) { starterIdle.set_value(); });
    ASSERT_TRUE(m_starter.post(idle));
    ASSERT_EQ(std::future_status::ready, starterIdle.get_future().wait_for(kTimeout));
    onMain([this] {
        m_clients.reset();
        m_controller.reset();
    });
    EXPECT_EQ(0u, control::listenerCount<Session>());
}

TEST_F(LifecycleControllerTest, WithoutLoadModeTheEngineIsOnlyStartedAndStopped) {
    build(std::string(kFakeInit) + "[IVI]\nuse_load_pellium = false\n");
    bringUp();
    onMain([this] { m_controller->requestStop(); });
    ASSERT_TRUE(m_journal.waitFor("state 7"));
    EXPECT_EQ((Texts{"qz_pellium_start", "qz_pellium_stop"}), engineCalls());
}

// A refused stop is told before the stop's done mark, and the system still reaches Stopped.
TEST_F(LifecycleControllerTest, ARefusedStopIsToldBeforeItsDoneMark) {
    control::setResult(control::Operation::ENGINE_STOP, 2);
    build(kFakeInit);
    bringUp();
    onMain([this] { m_controller->requestStop(); });
    ASSERT_TRUE(m_journal.waitFor("state 7"));
    // The stop's KPI marks ("...<name.StopPellium>", "...<name.StopPellium done> dt ...") and
    // the error, in the order written.
    std::vector<std::string> marks;
    for (const qztest::LogLine& line : m_capture.lines()) {
        const std::string& text = line.m_Text;
        if (text == "LCM_ONOFF: faild to stop pellium") {
            marks.push_back(std::to_string(line.m_Level) + " " + text);
        } else if (text.find("KPI") != std::string::npos) {
            if (text.find(".StopPellium>") != std::string::npos) marks.push_back("start");
            if (text.find(".StopPellium done>") != std::string::npos) marks.push_back("done");
        }
    }
    EXPECT_EQ((Texts{"start", std::to_string(LEVEL_ERROR) + " LCM_ONOFF: faild to stop pellium",
                     "done"}),
              marks);
}

struct EngineFailureCase {
    const char* m_Name;
    control::Operation m_Operation;
    int m_Result;
    Texts m_EngineCalls;
    // The engine's own result is logged whatever it is, -1 too.
    const char* m_ResultLine;
};
void PrintTo(const EngineFailureCase& c, std::ostream* out) { *out << c.m_Name; }

class EngineFailureTest : public LifecycleControllerTest,
                          public ::testing::WithParamInterface<EngineFailureCase> {};

TEST_P(EngineFailureTest, ARefusedLoadOrStartEndsInRecovery) {
    const EngineFailureCase& c = GetParam();
    control::setResult(c.m_Operation, c.m_Result);
    build(kFakeInit);
    DatabaseObserver observer(m_journal);
    onMain([&] {
        static_cast<ILifecycleProvider&>(*m_controller)
            .registerObserver(&observer, {bl::mgr::LIFECYCLE_PROPERTY_DATABASE_STATUS});
        m_controller->setDataBaseStatus(4);
    });
    ASSERT_TRUE(m_journal.waitFor("state 7")) << testing::PrintToString(m_journal.entries());
    EXPECT_EQ(5, hmiState()) << "NAVDATA_RECOVERY";
    EXPECT_EQ(2, readOnMain<int>([this] { return m_controller->getDataBaseStatus(); }));
    EXPECT_EQ(2u, m_journal.count("property 0")) << "status 4, then 2";
    EXPECT_EQ(c.m_EngineCalls, engineCalls());
    EXPECT_EQ(1u, m_capture.count(LEVEL_DEBUG, c.m_ResultLine));
    EXPECT_EQ(0u, m_journal.count("A.start"));
    onMain([&] { static_cast<ILifecycleProvider&>(*m_controller).deregisterObserver(&observer); });
}

INSTANTIATE_TEST_SUITE_P(
    Engine, EngineFailureTest,
    ::testing::Values(
        EngineFailureCase{"LoadRefused", control::Operation::ENGINE_LOAD, 5, {"qz_pellium_load"},
                          "qz_pellium_load returned 5"},
        EngineFailureCase{"LoadFailsWithMinusOne", control::Operation::ENGINE_LOAD, -1,
                          {"qz_pellium_load"}, "qz_pellium_load returned -1"},
        EngineFailureCase{"StartRefused", control::Operation::ENGINE_START, 3,
                          {"qz_pellium_load", "qz_pellium_start"}, "qz_pellium_start returned3"}),
    [](const ::testing::TestParamInfo<EngineFailureCase>& info) { return info.param.m_Name; });

TEST_F(LifecycleControllerTest, AStopDuringTheEngineStartDrainsOnceTheStartHasReturned) {
    control::block(control::Operation::ENGINE_START);
    build(kFakeInit);
    onMain([this] { m_controller->setDataBaseStatus(4); });
    ASSERT_TRUE(control::waitForCall("PelliumClient", "qz_pellium_start", 1, kTimeout));
    onMain([this] { m_controller->requestStop(); });
    control::unblock(control::Operation::ENGINE_START);
    ASSERT_TRUE(m_journal.waitFor("state 7")) << testing::PrintToString(m_journal.entries());
    EXPECT_EQ((Texts{"qz_pellium_load", "qz_pellium_start", "qz_pellium_stop",
                     "qz_pellium_unload"}),
              engineCalls());
    EXPECT_EQ(0u, m_journal.count("A.start")) << "clients are never started";
    EXPECT_EQ(1, hmiState());
}

TEST_F(LifecycleControllerTest, AStopWhileLoadingStartsNothingAfterTheLoad) {
    control::block(control::Operation::ENGINE_LOAD);
    build(kFakeInit);
    onMain([this] { m_controller->setDataBaseStatus(4); });
    ASSERT_TRUE(control::waitForCall("PelliumClient", "qz_pellium_load", 1, kTimeout));
    onMain([this] { m_controller->requestStop(); });
    control::unblock(control::Operation::ENGINE_LOAD);
    ASSERT_TRUE(m_journal.waitFor("state 7"));
    // The result of the load is back on the controller's agent before the stop's own results.
    ASSERT_TRUE(control::waitForCall("PelliumClient", "qz_pellium_unload", 1, kTimeout));
    onMain([] {});
    EXPECT_EQ((Texts{"qz_pellium_load", "qz_pellium_stop", "qz_pellium_unload"}),
              engineCalls());
}

TEST_F(LifecycleControllerTest, ARestartBringsTheSystemBackUp) {
    build(kFakeInit);
    bringUp();
    BLLifecycleController::ConfigurationInfos infos;
    infos.screenSize.width = 800;
    infos.screenSize.height = 480;
    const std::size_t beforeRestart = m_journal.size();
    onMain([&] { m_controller->requestRestart(infos); });
    ASSERT_TRUE(m_journal.waitForSequence(
        beforeRestart, {"state 6", "A.stop(0)", "state 7", "state 0", "A.start", "state 3"}))
        << testing::PrintToString(m_journal.entries());
    EXPECT_EQ(1u, m_journal.count("state 7"));
    EXPECT_EQ(2u, m_journal.count("A.start"));
    EXPECT_EQ(2u, control::callCount("PelliumClient", "qz_pellium_start"));
    EXPECT_EQ((Texts{"qz_pellium_load", "qz_pellium_start", "qz_pellium_stop",
                     "qz_pellium_unload", "qz_pellium_load", "qz_pellium_start"}),
              engineCalls());

    const std::size_t beforeSecond = m_journal.size();
    onMain([this] { m_controller->restartSystem(); });
    ASSERT_TRUE(m_journal.waitForSequence(beforeSecond, {"state 7", "A.start", "state 3"}));
}

// Once Stopped, a Restart or an Initialize starts the engine again; the restart leaves nothing
// pending, so the next Stop stays stopped.
TEST_F(LifecycleControllerTest, FromStoppedARestartOrAnInitializeBringsTheSystemUpAgain) {
    build("");
    BLLifecycleController::ConfigurationInfos infos;
    infos.screenSize.width = 800;
    infos.screenSize.height = 480;
    onMain([&] {
        m_controller->setDataBaseStatus(1);
        m_controller->initialize(infos);
    });
    ASSERT_TRUE(m_journal.waitFor("state 3")) << testing::PrintToString(m_journal.entries());
    EXPECT_EQ(2, hmiState()) << "STARTED";
    auto stop = [this](std::size_t stops) {
        onMain([this] { m_controller->requestStop(); });
        ASSERT_TRUE(m_journal.waitFor("state 7", stops)) << testing::PrintToString(m_journal.entries());
        EXPECT_EQ(1, hmiState()) << "STOPPED";
    };
    auto comesUp = [this](std::size_t from) {
        ASSERT_TRUE(m_journal.waitForSequence(from, {"state 0", "A.start", "state 3"}))
            << testing::PrintToString(m_journal.entries());
        EXPECT_EQ(2, hmiState()) << "STARTED";
    };

    stop(1);
    std::size_t from = m_journal.size();
    onMain([&] { m_controller->requestRestart(infos); });
    comesUp(from);
    EXPECT_EQ(1u, m_journal.count("state 7")) << "nothing was stopped again";

    stop(2);
    // The Stopped entry has run in full; a restart still pending would have left it.
    EXPECT_EQ(2u, m_capture.count(LEVEL_DEBUG, "entering StartPellium"));
    from = m_journal.size();
    onMain([&] { m_controller->initialize(infos); });
    comesUp(from);
    EXPECT_EQ(3u, control::callCount("PelliumClient", "qz_pellium_start"));
}

TEST_F(LifecycleControllerTest, ASessionErrorStopsTheEngineAndReportsStopped) {
    control::scriptReply<pellium::common::Session>(
        "CreateSession",
        [](pellium::common::Session::IListener& l, control::Ticket t) { l.onCreateSessionError(t); });
    build(kFakeInit);
    onMain([this] { m_controller->setDataBaseStatus(1); });
    ASSERT_TRUE(m_journal.waitFor("state 7")) << testing::PrintToString(m_journal.entries());
    EXPECT_TRUE(m_capture.has(LEVEL_ERROR, "onCreateSessionError"));
    EXPECT_EQ(0u, m_journal.count("A.start"));
    EXPECT_EQ(1u, control::callCount("PelliumClient", "qz_pellium_stop"));
}

TEST_F(LifecycleControllerTest, InitializeWithoutScreenSizeWaitsForAValidOne) {
    build("");
    onMain([this] { m_controller->setDataBaseStatus(4); });
    ASSERT_TRUE(m_journal.waitFor("state 0"));
    // The engine's services connected before any Initialize: the session waits, and that is no
    // fault of the screen.
    for (int i = 0; i < 200 && !m_capture.has(LEVEL_DEBUG, "[GConfigReceived] [NO]"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(m_capture.has(LEVEL_DEBUG, "Invalid screen dimensions: 0x0"));
    EXPECT_FALSE(m_capture.contains(LEVEL_ERROR, "Invalid screen dimensions"));
    BLLifecycleController::ConfigurationInfos infos;
    infos.screenSize.width = 0;
    infos.screenSize.height = 900;
    onMain([&] { m_controller->initialize(infos); });
    EXPECT_TRUE(m_capture.has(LEVEL_ERROR, "Invalid screen dimensions: 0x900"));
    EXPECT_EQ(0u, control::callCount("common::Session", "CreateSession"));
    infos.screenSize.width = 1280;
    onMain([&] { m_controller->initialize(infos); });
    ASSERT_TRUE(m_journal.waitFor("state 3")) << testing::PrintToString(m_journal.entries());
    EXPECT_EQ(1u, control::callCount("common::Session", "CreateSession"));
}

TEST_F(LifecycleControllerTest, PersistencyModesFollowTheLifecycleAndAUserChangeReturnsToReady) {
    build(kFakeInit);
    RecordingPersistency persistency(m_journal);
    onMain([&] { m_controller->setPersistencyControl(&persistency); });
    bringUp();
    auto modes = [this](std::size_t from) {
        Texts out;
        const Texts all = m_journal.entries();
        for (std::size_t i = from; i < all.size(); ++i) {
            if (all[i].rfind("mode ", 0) == 0 || all[i].rfind("profile ", 0) == 0) {
                out.push_back(all[i]);
            }
        }
        return out;
    };
    // READ_ONLY while the clients initialise, NORMAL from their start (and again in Ready);
    // the profile goes out each time the configuration is applied: before the session is
    // requested and once more with the request.
    const Texts up = modes(0);
    EXPECT_EQ((Texts{"mode 2", "profile 0", "profile 0", "mode 2", "mode 0", "mode 0"}),
              Texts(up.begin(), up.begin() + std::min<std::size_t>(6, up.size())));

    std::size_t from = m_journal.size();
    onMain([this] { m_controller->setUserProfile(2); });
    ASSERT_TRUE(m_journal.waitForSequence(from, {"profile 2"}));
    // A late connection report may still re-enter Ready (mode 0) before the change.
    const Texts change = modes(from);
    ASSERT_GE(change.size(), 5u);
    EXPECT_EQ((Texts{"mode 1", "mode 1", "mode 3", "profile 2", "mode 0"}),
              Texts(change.end() - 5, change.end()));
    EXPECT_EQ(4, readOnMain<int32_t>([this] { return m_controller->getSystemState(); }));
    onMain([this] { m_controller->onPersistencySetUserProfile(true); });
    EXPECT_EQ(3, readOnMain<int32_t>([this] { return m_controller->getSystemState(); }));
    EXPECT_EQ(2, readOnMain<int32_t>([this] { return m_controller->getUserProfile(); }));

    from = m_journal.size();
    onMain([this] { m_controller->requestStop(); });
    ASSERT_TRUE(m_journal.waitFor("state 7"));
    EXPECT_EQ((Texts{"mode 1"}), modes(from)) << "WRITE_THROUGH before the clients stop";
    onMain([this] { m_controller->setPersistencyControl(nullptr); });
}

TEST_F(LifecycleControllerTest, DatabaseStatusOutsideOneToFourIsOnlyStored) {
    build(kFakeInit);
    DatabaseObserver observer(m_journal);
    onMain([&] {
        static_cast<ILifecycleProvider&>(*m_controller)
            .registerObserver(&observer, {bl::mgr::LIFECYCLE_PROPERTY_DATABASE_STATUS});
        m_controller->setDataBaseStatus(0);
        m_controller->setDataBaseStatus(5);
    });
    EXPECT_EQ(5, readOnMain<int>([this] { return m_controller->getDataBaseStatus(); }));
    EXPECT_EQ(0u, m_journal.count("property 0"));
    EXPECT_EQ(0u, control::callCount("PelliumClient", "qz_pellium_load"));
    onMain([&] { static_cast<ILifecycleProvider&>(*m_controller).deregisterObserver(&observer); });
}

}  // namespace

namespace {

// The middleware link as the lifecycle sees it: who registered, and from which agent.
class RecordingMiddleware : public bl::mgr::mw::NullNavMiddleware {
public:
    void registerNavMiddlewareListener(bl::mgr::mw::INavMiddlewareListener* l) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        listener = l;
        onAgent = qz::core::runsOn(agent);
        ++registrations;
    }
    void setRestoreSettingsResult(std::int32_t result) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        results.push_back(result);
    }

    std::mutex m_mutex;
    std::vector<std::int32_t> results;
    qz::core::Agent agent;
    bl::mgr::mw::INavMiddlewareListener* listener = nullptr;
    bool onAgent = false;
    int registrations = 0;
};

}  // namespace

TEST_F(LifecycleControllerTest, TheHeadUnitsLanguageBecomesTheSystemLanguageAndItsFile) {
    qztest::TempDir directory;
    build(std::string(kFakeInit) + "LanguageCodeDirectory = " + directory.path() + "\n");
    RecordingMiddleware middleware;
    middleware.agent = m_main;
    onMain([&] { m_controller->setNavMiddleware(&middleware); });
    bringUp();
    // Registered by the engine start, on the controller's agent where the link's listeners live.
    onMain([] {});
    ASSERT_EQ(1, middleware.registrations);
    EXPECT_TRUE(middleware.onAgent);
    ASSERT_EQ(static_cast<bl::mgr::mw::INavMiddlewareListener*>(m_controller.get()),
              middleware.listener);

    struct Case {
        int middlewareLanguage;
        int32_t code;
        const char* file;
    };
    const Case cases[] = {{2, 42, "42\n"}, {0, 15, "15\n"}, {1, 54, "54\n"}};
    for (const Case& c : cases) {
        onMain([&] { middleware.listener->onSetSystemLanguage(c.middlewareLanguage); });
        EXPECT_EQ(c.code, readOnMain<int32_t>([this] { return m_controller->systemLanguageValue(); }));
        EXPECT_EQ(c.file, qztest::readFile(directory.file("languageCode.txt")));
    }
}

TEST_F(LifecycleControllerTest, TheHeadUnitsFactoryResetAndShutdownReachEveryClient) {
    build(kFakeInit);
    RecordingPersistency persistency(m_journal);
    // Outside Ready the reset is refused with its origin named.
    onMain([&] {
        m_controller->setPersistencyControl(&persistency);
        m_controller->restoreFactorySettings();
    });
    const Texts refused = m_journal.entries();
    EXPECT_EQ(refused.end(), std::find(refused.begin(), refused.end(), "restore"));
    EXPECT_TRUE(m_capture.has(LEVEL_ERROR, "got RestoreFactorySettings but system is in: 0"));

    RecordingMiddleware middleware;
    middleware.agent = m_main;
    onMain([&] { m_controller->setNavMiddleware(&middleware); });
    bringUp();
    const std::size_t before = m_journal.size();
    onMain([&] {
        m_controller->restoreFactorySettings();
        // The wipe's answer has no caller to go to; the head unit hears the outcome, 1 restored.
        m_controller->onPersistencyFactoryRestore(true);
        m_controller->executePersistSettings();
    });
    // The bring-up's last mode and state reports may still be landing in the journal.
    const Texts all = m_journal.entries();
    const auto from = std::find(all.begin() + before, all.end(), "restore");
    EXPECT_EQ((Texts{"restore", "A.persist", "B.persist"}), Texts(from, all.end()));
    EXPECT_TRUE(m_capture.has(LEVEL_DEBUG, "RestoreFactorySettings from the head unit"));
    EXPECT_TRUE(m_capture.contains(LEVEL_DEBUG, "Delegate calibration reset, name: "));
    // A failed wipe is 0; a reset refused outside Ready told nothing.
    onMain([&] {
        m_controller->restoreFactorySettings();
        m_controller->onPersistencyFactoryRestore(false);
        m_controller->setNavMiddleware(nullptr);
    });
    std::lock_guard<std::mutex> lock(middleware.m_mutex);
    EXPECT_EQ((std::vector<std::int32_t>{1, 0}), middleware.results);
}
