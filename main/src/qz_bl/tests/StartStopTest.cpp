// Start and stop of the BL against the stand-in engine libraries: the start result for each
// kind of failure, the log line that names it, what the engine-side clients receive, and that
// stop afterwards releases everything.

#include "LogCapture.h"

#include "mainmanager/CInterfaceFactory.h"
#include "qz_bl/PelliumBLImpl.h"

#include "blpersistency/FolderLock.h"

#include "SharedPointers.h"

#include "application/Common.h"
#include "application/DeployInfo.h"
#include "application/Desire.h"
#include "application/IManagerFactory.h"
#include "comm/DynamicProxy.h"
#include "config/Configuration.h"
#include "idl/mgr/navigation/NavigationExtAgent.h"
#include "idl/mgr/navigation/VicsOnHorizon.h"
#include "idl/sdk/navigation/DestinationMemory.h"
#include "idl/sdk/navigation/Engineering.h"
#include "idl/sdk/navigation/EtcExtension.h"
#include "idl/sdk/navigation/EvCsPPoi.h"
#include "idl/sdk/navigation/FreeTextSearch.h"
#include "idl/sdk/navigation/Guidance.h"
#include "idl/sdk/navigation/Lifecycle.h"
#include "idl/sdk/navigation/LocationInput.h"
#include "idl/sdk/navigation/Map.h"
#include "idl/sdk/navigation/NavDataUpdate.h"
#include "idl/sdk/navigation/NavMiddleware.h"
#include "idl/sdk/navigation/NaviCloud.h"
#include "idl/sdk/navigation/POI.h"
#include "idl/sdk/navigation/RouteInfosExtension.h"
#include "idl/sdk/navigation/Routing.h"
#include "idl/sdk/navigation/SafetyExtension.h"
#include "idl/sdk/navigation/Speech.h"
#include "idl/sdk/navigation/Traffic.h"
#include "idl/sdk/navigation/TrafficInfoExtension.h"
#include "idl/testing/navigation/ExtCanMsgService.h"
#include "idl/testing/navigation/ExtHall.h"
#include "idl/testing/navigation/ExtHallProperties.h"
#include "idl/testing/navigation/Location.h"
#include "idl/testing/navigation/NavigationExtAgent.h"
#include "idl/testing/navigation/SpeechService.h"
#include "idl/testing/navigation/VicsOnHorizon.h"
#include "platformcontrol/Control.h"
#include "log/Context.h"
#include "qztest/CaseName.h"
#include "qztest/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

namespace control = qz::platform::control;
using bl::mgr::main::CInterfaceFactory;
using qz::sdk::PelliumBLImpl;
using qztest_bl::LogCapture;
using Strings = std::vector<std::string>;

// A manager that desires the two host services that more than one manager may publish under
// the same key (the facade and, later, the main manager's controller proxies).
namespace navmgr = qz::iface::mgr::com::quellor::navigation;
class HostServiceConsumer : public qz::app::manager::Common {
public:
    using Common::Common;
    void declareResources(qz::app::manager::DesireList& desires) override {
        qz::app::manager::Desire::addProxy<navmgr::VicsOnHorizon>(desires);
        qz::app::manager::Desire::addProxy<navmgr::NavigationExtAgent>(desires);
    }
    bool connectResources(qz::app::deploy::DeployInfo& info) override {
        const bool bound = info.getProxy(m_vics, std::string()) && info.getProxy(m_agent, std::string());
        s_bound = bound;
        return bound;
    }
    static std::atomic<bool> s_bound;

private:
    qz::comm::DynamicProxy<navmgr::VicsOnHorizon> m_vics;
    qz::comm::DynamicProxy<navmgr::NavigationExtAgent> m_agent;
};
std::atomic<bool> HostServiceConsumer::s_bound{false};

class HostServiceConsumerFactory : public qz::app::manager::IManagerFactory {
public:
    std::shared_ptr<qz::app::manager::Common> create(const qz::core::ResourcesBinder& binder) override {
        return std::make_shared<HostServiceConsumer>(binder);
    }
    std::string getName() const override { return "TestHostServiceConsumer"; }
    bool isInternal() const override { return false; }
};
const qz::app::manager::FactoryRegistration consumerRegistration(
    std::make_shared<HostServiceConsumerFactory>());

class StartStop : public ::testing::Test {
protected:
    void SetUp() override {
        control::reset();
        qz::base::config::Configuration::clear();
        LogCapture::instance().clear();
        m_Bl = PelliumBLImpl::instance();
    }
    void TearDown() override {
        m_Bl->stop();
        m_Bl->release();
    }

    // Host arguments that capture the log and name the deploy script.
    void configure(const std::string& script, const Strings& more = {}) {
        Strings arguments{std::string("--DLT.LogCallback=") + LogCapture::NAME, "--bl.deploy=" + script};
        arguments.insert(arguments.end(), more.begin(), more.end());
        m_Bl->setArguments(arguments);
    }
    static std::string script(const char* name) { return qztest::testData(name); }
    static LogCapture& log() { return LogCapture::instance(); }
    static std::size_t count(const char* object, const char* operation) {
        return control::callCount(object, operation);
    }
    static Strings argumentsOf(const char* object, const char* operation) {
        for (const control::Call& call : control::calls(object)) {
            if (call.operation == operation) return call.arguments;
        }
        return {};
    }
    // Everything start created has been handed back, and the interface factory holds nothing.
    static void expectAllReleased(bool positioningCreated) {
        EXPECT_EQ(count("PelliumClient", "release"), 1u);
        EXPECT_EQ(count("WindowManager", "release"), 1u);
        EXPECT_EQ(count("Positioning", "release"), positioningCreated ? 1u : 0u);
        EXPECT_EQ(CInterfaceFactory().getPelliumClient().get(), nullptr);
        EXPECT_EQ(CInterfaceFactory::getPositioningClient().get(), nullptr);
        EXPECT_EQ(CInterfaceFactory().getWindowManager().get(), nullptr);
    }

    // The getter gives a new client per call now, and none after stopAndExpectNoClients().
    template <class Getter>
    void expectClientsUntilStop(const char* what, Getter getter) {
        SCOPED_TRACE(what);
        auto* first = (m_Bl->*getter)();
        auto* second = (m_Bl->*getter)();
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(first, second);
        first->reset();
        second->reset();
        m_AfterStop.push_back(
            [this, what, getter] { EXPECT_EQ((m_Bl->*getter)(), nullptr) << what << ": not after stop"; });
    }
    void stopAndExpectNoClients() {
        ASSERT_EQ(m_Bl->stop(), 0);
        for (const auto& check : m_AfterStop) check();
        m_AfterStop.clear();
    }

    PelliumBLImpl* m_Bl = nullptr;
    std::vector<std::function<void()>> m_AfterStop;
};

struct NotLoadedCase {
    const char* what;
    std::string (*path)(const qztest::TempDir&);
};
QZ_CASE_PRINTS_NAME(NotLoadedCase)

class ScriptNotLoaded : public StartStop, public ::testing::WithParamInterface<NotLoadedCase> {};

TEST_P(ScriptNotLoaded, Returns14KeepsClientsUntilStop) {
    qztest::TempDir dir;
    const std::string path = GetParam().path(dir);
    configure(path);

    EXPECT_EQ(m_Bl->start(), PelliumBLImpl::START_FAILED);
    EXPECT_TRUE(log().waitFor("deploy script '" + path + "' not loaded"));
    EXPECT_EQ(count("PelliumClient", "start"), 1u);
    EXPECT_EQ(count("PelliumClient", "release"), 0u) << "engine-side clients stay up";
    EXPECT_NE(CInterfaceFactory().getPelliumClient().get(), nullptr);

    EXPECT_EQ(m_Bl->stop(), 0);
    expectAllReleased(true);
    EXPECT_EQ(control::operations("Positioning").back(), "release");
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ScriptNotLoaded,
    ::testing::Values(NotLoadedCase{"no key", [](const qztest::TempDir&) { return std::string(); }},
                      NotLoadedCase{"no such file",
                                    [](const qztest::TempDir& d) { return d.file("missing.json"); }},
                      NotLoadedCase{"a directory", [](const qztest::TempDir& d) { return d.path(); }}),
    qztest::caseName);

struct ResultCase {
    const char* what;
    const char* script;
    void (*prepare)();
    int result;
    const char* line;  // logged during start, or null
    bool positioningCreated;
};
QZ_CASE_PRINTS_NAME(ResultCase)

class StartResult : public StartStop, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(StartResult, MatchesTheFailureAndStopReleasesEverything) {
    const ResultCase& c = GetParam();
    c.prepare();
    configure(script(c.script));

    EXPECT_EQ(m_Bl->start(), c.result);
    if (c.line != nullptr) {
        EXPECT_TRUE(log().waitFor(c.line)) << c.line;
    }
    EXPECT_TRUE(log().waitFor("<BL.StartBL done>"));
    if (c.result == PelliumBLImpl::START_FAILED) {
        // The failed deployment already ran the shutdown sequence.
        expectAllReleased(c.positioningCreated);
    }
    EXPECT_EQ(m_Bl->stop(), 0);
    expectAllReleased(c.positioningCreated);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartResult,
    ::testing::Values(
        ResultCase{"a deployment that starts", "good.json", [] {}, 0, nullptr, true},
        ResultCase{"a script that does not parse", "invalid.json", [] {}, PelliumBLImpl::START_FAILED,
                   "unable to start deployment", true},
        ResultCase{"a script naming an unknown manager", "unknown-manager.json", [] {},
                   PelliumBLImpl::START_FAILED, "unable to start deployment", true},
        ResultCase{"an engine client that refuses to start", "good.json",
                   [] { control::setResult(control::Operation::CLIENT_START, 3); }, 0,
                   "Pellium creation failed.", true},
        ResultCase{"no positioning client", "good.json", [] { control::setPositioningAbsent(true); }, 0,
                   "Pellium POS start failed.", false},
        ResultCase{"a positioning client that refuses to start", "good.json",
                   [] { control::setResult(control::Operation::POSITIONING_START, 1); }, 0,
                   "Pellium POS start failed.", true},
        ResultCase{"a positioning client that does not activate", "good.json",
                   [] { control::setResult(control::Operation::POSITIONING_ACTIVATE, 1); }, 0,
                   "Pellium POS start failed.", true}),
    qztest::caseName);

// The persistency folder is one host's: while a BL runs on it another holder is refused, a
// start on a folder held elsewhere fails naming the folder and the holder, and the stop hands
// the folder on.
TEST_F(StartStop, APersistencyFolderInUseRefusesTheStart) {
    using bl::mgr::persistency::FolderLock;
    qztest::TempDir dir;
    const std::string folder = dir.file("persist");
    configure(script("good.json"), {"--main.PersistencyPath=" + folder});
    ASSERT_EQ(m_Bl->start(), 0);
    FolderLock other;
    long holder = 0;
    int error = 0;
    EXPECT_EQ(FolderLock::Result::IN_USE, other.acquire(folder, holder, error));
    EXPECT_EQ(static_cast<long>(::getpid()), holder);
    ASSERT_EQ(m_Bl->stop(), 0);

    ASSERT_EQ(FolderLock::Result::HELD, other.acquire(folder, holder, error));
    configure(script("good.json"), {"--main.PersistencyPath=" + folder + "/"});
    EXPECT_EQ(PelliumBLImpl::START_FAILED, m_Bl->start());
    EXPECT_TRUE(log().waitFor("persistency folder '" + folder + "' is in use by the host of process " +
                              std::to_string(::getpid()) + ": not started"));
    EXPECT_EQ(count("PelliumClient", "start"), 1u) << "only the first start reached the engine";
    m_Bl->stop();
    other.release();
    ASSERT_EQ(m_Bl->start(), 0);
}

TEST_F(StartStop, TheCommandLinesLogLineShowsCredentialsByNameOnly) {
    configure(script("good.json"), {"--TPEG.tpeg_appid=APPID0123456789abcdef",
                                    "--TPEG.tpeg_appcode+=CODE0123456789abcdefgh",
                                    "--NaviCloud.bearer_token=aaa.bbb.ccc",
                                    "--https.proxy_password=hunter2",
                                    "--NaviCloud.poi_service_url=https://poi.example.invalid",
                                    "--IVI.pos_arguments+=--proxy-password",
                                    "--IVI.pos_arguments+=Hunter2Pw",
                                    "--NaviCloud.profile_service_url=https://user:UrlPw77@host"});
    ASSERT_EQ(m_Bl->start(), 0);
    EXPECT_TRUE(log().waitFor(" --TPEG.tpeg_appid=*** --TPEG.tpeg_appcode+=*** "
                              "--NaviCloud.bearer_token=*** --https.proxy_password=*** "
                              "--NaviCloud.poi_service_url=https://poi.example.invalid "
                              "--IVI.pos_arguments+=--proxy-password --IVI.pos_arguments+=*** "
                              "--NaviCloud.profile_service_url=https://***@host'"));
    for (const char* secret : {"APPID0123", "CODE0123", "aaa.bbb", "hunter2", "Hunter2Pw", "UrlPw77"}) {
        EXPECT_FALSE(log().contains(secret)) << secret;
    }
}

TEST_F(StartStop, ClientsReceiveTheirArgumentsAndCallsInOrder) {
    configure(script("good.json"), {"--IVI.pos_arguments+=--first", "--IVI.pos_arguments+=--second"});
    Strings bl = m_Bl->getBlArguments();

    ASSERT_EQ(m_Bl->start(), 0);

    Strings client{"qz_pellium_client"};
    client.insert(client.end(), bl.begin(), bl.end());
    client.push_back("--EGLWidgetManager.external_windows=true");
    client.push_back("--EGLWidgetManager.auto_configure_windows=false");
    EXPECT_EQ(argumentsOf("PelliumClient", "start"), client);
    EXPECT_EQ(m_Bl->getClientArguments(), client);
    EXPECT_EQ(count("PelliumClient", "notifyStarted"), 1u);
    EXPECT_EQ(argumentsOf("Positioning", "start"), (Strings{"qz_pos", "--first", "--second"}));
    EXPECT_EQ(count("Positioning", "activate"), 1u);

    std::string joined;
    for (const std::string& a : bl) joined += (joined.empty() ? "" : " ") + a;
    EXPECT_TRUE(log().waitFor("command line args: '" + joined + "'"));
    EXPECT_TRUE(log().waitFor("<BL.StartBL>"));

    ASSERT_EQ(m_Bl->stop(), 0);
    EXPECT_EQ(control::operations("WindowManager"),
              (Strings{"qz_sdk_createWindowManager", "setContextLogging", "setConfiguration", "initialize",
                       "stop", "release"}));
    EXPECT_EQ(control::operations("Positioning").back(), "release");
    EXPECT_TRUE(log().waitFor("<BL.StopBL done>"));
}

TEST_F(StartStop, RefusedPositioningGetsNoActivateAndIsStillReleased) {
    control::setResult(control::Operation::POSITIONING_START, 2);
    configure(script("good.json"));
    ASSERT_EQ(m_Bl->start(), 0);
    EXPECT_EQ(count("Positioning", "activate"), 0u);
    m_Bl->stop();
    EXPECT_EQ(count("Positioning", "stop"), 0u) << "it never ran";
    EXPECT_EQ(count("Positioning", "release"), 1u);
}

TEST_F(StartStop, RestartAfterStopUsesFreshEngineObjects) {
    configure(script("good.json"));
    ASSERT_EQ(m_Bl->start(), 0);
    ASSERT_EQ(m_Bl->stop(), 0);
    expectAllReleased(true);

    ASSERT_EQ(m_Bl->start(), 0);
    EXPECT_EQ(count("PelliumClient", "qz_sdk_createPelliumClient"), 2u);
    EXPECT_EQ(count("PelliumClient", "start"), 2u);
    EXPECT_EQ(count("WindowManager", "qz_sdk_createWindowManager"), 2u);
    EXPECT_NE(CInterfaceFactory().getPelliumClient().get(), nullptr);
    EXPECT_NE(CInterfaceFactory().getWindowManager().get(), nullptr);
    EXPECT_NE(CInterfaceFactory::getPositioningClient().get(), nullptr);

    ASSERT_EQ(m_Bl->stop(), 0);
    EXPECT_EQ(count("PelliumClient", "release"), 2u);
    EXPECT_EQ(count("WindowManager", "release"), 2u);
    EXPECT_EQ(count("Positioning", "release"), 2u);
}

TEST_F(StartStop, SecondStartWhileRunningLeavesTheRunningDeployment) {
    configure(script("good.json"));
    ASSERT_EQ(m_Bl->start(), 0);
    EXPECT_EQ(m_Bl->start(), 0);
    EXPECT_TRUE(log().waitFor("start ignored: the BL is already running"));
    EXPECT_EQ(count("PelliumClient", "qz_sdk_createPelliumClient"), 1u);
    EXPECT_EQ(count("Positioning", "qz_sdk_createPositioning"), 1u);
    ASSERT_EQ(m_Bl->stop(), 0);
    expectAllReleased(true);
}

TEST_F(StartStop, RetryAfterMissingScriptReleasesSupersededClients) {
    control::setResult(control::Operation::CLIENT_START, 1);
    configure("");
    ASSERT_EQ(m_Bl->start(), PelliumBLImpl::START_FAILED);
    control::setResult(control::Operation::CLIENT_START, 0);
    m_Bl->setArguments(Strings{"--bl.deploy=" + script("good.json")});
    ASSERT_EQ(m_Bl->start(), 0);
    EXPECT_EQ(count("PelliumClient", "qz_sdk_createPelliumClient"), 1u) << "the client is reused";
    EXPECT_EQ(count("Positioning", "qz_sdk_createPositioning"), 2u);
    EXPECT_EQ(count("Positioning", "release"), 1u) << "the first one is handed back";
    EXPECT_EQ(count("WindowManager", "release"), 1u);
    ASSERT_EQ(m_Bl->stop(), 0);
    EXPECT_EQ(count("Positioning", "release"), 2u);
    EXPECT_EQ(count("WindowManager", "release"), 2u);
    EXPECT_EQ(count("PelliumClient", "release"), 1u);
}

TEST_F(StartStop, DeployedProviderGivesANewClientPerCallUntilStop) {
    configure(script("destination-memory.json"));
    EXPECT_EQ(m_Bl->getDestinationMemory(), nullptr) << "not before start";
    ASSERT_EQ(m_Bl->start(), 0);
    expectClientsUntilStop("DestinationMemory", &PelliumBLImpl::getDestinationMemory);
    EXPECT_EQ(m_Bl->getEngineering(), nullptr) << "an interface without a provider manager";
    stopAndExpectNoClients();
}

TEST_F(StartStop, EngineSideClientsLogThroughTheProcessContextLogging) {
    configure(script("good.json"));
    ASSERT_EQ(m_Bl->start(), 0);
    const auto registry = qz::base::log::Context::getContextLogging();
    ASSERT_NE(registry, nullptr);
    for (const char* object : {"PelliumClient", "Positioning", "WindowManager"}) {
        SCOPED_TRACE(object);
        EXPECT_EQ(argumentsOf(object, "setContextLogging"), Strings{control::pointerText(registry.get())});
    }
    // A host's object handed in is installed process-wide.
    m_Bl->setContextLogging(qz::sdk::detail::toBoost(registry));
    EXPECT_EQ(qz::base::log::Context::getContextLogging().get(), registry.get());
}

struct Probe {
    explicit Probe(bool& gone) : m_Gone(gone) {}
    ~Probe() { m_Gone = true; }
    bool& m_Gone;
};

TEST(SharedPointers, BothKindsShareOneLifetime) {
    bool gone = false;
    auto original = std::make_shared<Probe>(gone);
    boost::shared_ptr<Probe> converted = qz::sdk::detail::toBoost(original);
    EXPECT_EQ(converted.get(), original.get());
    original.reset();
    EXPECT_FALSE(gone);
    std::shared_ptr<Probe> back = qz::sdk::detail::toStd(converted);
    converted.reset();
    EXPECT_FALSE(gone);
    back.reset();
    EXPECT_TRUE(gone);
    EXPECT_FALSE(qz::sdk::detail::toBoost(std::shared_ptr<Probe>()));
    EXPECT_FALSE(qz::sdk::detail::toStd(boost::shared_ptr<Probe>()));
}

// Nothing publishes Lifecycle in this script: the provider still hands out clients.
TEST_F(StartStop, DeployedLifecycleProviderGivesANewClientPerCallUntilStop) {
    configure(script("lifecycle.json"));
    ASSERT_EQ(m_Bl->start(), 0);
    expectClientsUntilStop("Lifecycle", &PelliumBLImpl::getLifecycle);
    EXPECT_EQ(m_Bl->getDestinationMemory(), nullptr) << "not deployed by this script";
    stopAndExpectNoClients();
}

// Waits for the one answer of a call; callbacks come on the provider's agent.
class NotProcessedListener : public qz::sdk::com::quellor::navigation::Guidance::IListener {
public:
    void onStartGuidance(void* token) override { answered(token, 1); }
    void onStartGuidanceError(void* token) override { answered(token, 2); }
    void onStartGuidanceNotProcessed(void* token) override { answered(token, 0); }
    // The status of the answer with the token, or -1 when none came.
    int waitForAnswer(void* token) {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_Token == token; });
        return m_Token == token ? m_Status : -1;
    }

private:
    void answered(void* token, int status) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Token = token;
        m_Status = status;
        m_Changed.notify_all();
    }
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    void* m_Token = nullptr;
    int m_Status = -1;
};

// Nothing publishes Guidance in this script: the client's calls are answered as not processed.
TEST_F(StartStop, DeployedGuidanceProviderAnswersCallsNotProcessedUntilServed) {
    configure(script("guidance.json"));
    ASSERT_EQ(m_Bl->start(), 0);
    qz::sdk::com::quellor::navigation::Guidance* guidance = m_Bl->getGuidance();
    ASSERT_NE(guidance, nullptr);
    NotProcessedListener listener;
    ASSERT_TRUE(guidance->addListener(&listener));
    int token = 0;
    guidance->StartGuidance(&token);
    EXPECT_EQ(listener.waitForAnswer(&token), 0);
    guidance->removeListener(&listener);
    guidance->reset();
    ASSERT_EQ(m_Bl->stop(), 0);
    EXPECT_EQ(m_Bl->getGuidance(), nullptr) << "not after stop";
}

// Nothing publishes the two routing interfaces in this script: their providers still hand out
// clients.
TEST_F(StartStop, DeployedRoutingProvidersGiveANewClientPerCallUntilStop) {
    configure(script("routing.json"));
    ASSERT_EQ(m_Bl->start(), 0);
    expectClientsUntilStop("Routing", &PelliumBLImpl::getRouting);
    expectClientsUntilStop("RouteInfosExtension", &PelliumBLImpl::getRouteInfosExtension);
    stopAndExpectNoClients();
}

// Nothing publishes Map in this script: its provider still hands out clients, a new one per call,
// until stop.
TEST_F(StartStop, DeployedMapProviderGivesANewClientPerCallUntilStop) {
    configure(script("map.json"));
    ASSERT_EQ(m_Bl->start(), 0);
    expectClientsUntilStop("Map", &PelliumBLImpl::getMap);
    stopAndExpectNoClients();
}

// Nothing publishes these interfaces in this script: their providers still hand out clients,
// a new one per call, until stop.
TEST_F(StartStop, DeployedProvidersWithoutAControllerGiveClientsUntilStop) {
    configure(script("search-interfaces.json"));
    ASSERT_EQ(m_Bl->start(), 0);
    expectClientsUntilStop("Engineering", &PelliumBLImpl::getEngineering);
    expectClientsUntilStop("EtcExtension", &PelliumBLImpl::getEtcExtension);
    expectClientsUntilStop("FreeTextSearch", &PelliumBLImpl::getFreeTextSearch);
    expectClientsUntilStop("LocationInput", &PelliumBLImpl::getLocationInput);
    expectClientsUntilStop("SafetyExtension", &PelliumBLImpl::getSafetyExtension);
    expectClientsUntilStop("Speech", &PelliumBLImpl::getSpeech);
    expectClientsUntilStop("EvCsPPoi", &PelliumBLImpl::getEvCsPPoi);
    expectClientsUntilStop("NavDataUpdate", &PelliumBLImpl::getNavDataUpdate);
    expectClientsUntilStop("POI", &PelliumBLImpl::getPOI);
    stopAndExpectNoClients();
}

// The same for the traffic, cloud and middleware interfaces.
TEST_F(StartStop, DeployedProvidersOfTheTrafficCloudAndMiddlewareInterfacesGiveClientsUntilStop) {
    configure(script("traffic-interfaces.json"));
    ASSERT_EQ(m_Bl->start(), 0);
    expectClientsUntilStop("Traffic", &PelliumBLImpl::getTraffic);
    expectClientsUntilStop("TrafficInfoExtension", &PelliumBLImpl::getTrafficInfoExtension);
    expectClientsUntilStop("NaviCloud", &PelliumBLImpl::getNaviCloud);
    expectClientsUntilStop("NavMiddleware", &PelliumBLImpl::getNavMiddleware);
    stopAndExpectNoClients();
}

// A host service handed in before start is attached when its facade is deployed, one handed in
// while deployed at once; both are left when the deployment stops.
TEST_F(StartStop, HostServicesAreAttachedWhileTheirFacadesAreDeployed) {
    namespace fake = qz::iface::testing::com::quellor::navigation;
    fake::SpeechServiceFakeHost speech;
    fake::LocationFakeHost location;
    EXPECT_TRUE(m_Bl->setSpeechService(&speech));
    EXPECT_EQ(0, speech.added());
    configure(script("host-services.json"));
    ASSERT_EQ(m_Bl->start(), 0);
    EXPECT_EQ(1, speech.added());
    EXPECT_TRUE(m_Bl->setLocation(&location));
    EXPECT_EQ(1, location.added());
    ASSERT_EQ(m_Bl->stop(), 0);
    EXPECT_EQ(1, speech.removed());
    EXPECT_EQ(1, location.removed());
    EXPECT_TRUE(speech.events().empty() && location.events().empty());
    EXPECT_TRUE(m_Bl->setSpeechService(nullptr));
    EXPECT_TRUE(m_Bl->setLocation(nullptr));
}

// One host object per service at a time: a second one handed in while the first is attached is
// refused (the first stays), null leaves the first, and a later one is attached then.
template <class Host, class Setter>
void expectOneHostAtATime(qz::sdk::PelliumBLImpl& bl, Setter set) {
    Host first, second;
    EXPECT_TRUE((bl.*set)(&first));
    EXPECT_EQ(1, first.added());
    EXPECT_FALSE((bl.*set)(&second));
    EXPECT_EQ(0, second.added());
    EXPECT_TRUE((bl.*set)(nullptr));
    EXPECT_EQ(1, first.removed());
    EXPECT_TRUE((bl.*set)(&second));
    EXPECT_EQ(1, second.added());
    EXPECT_TRUE((bl.*set)(nullptr));
    EXPECT_EQ(1, second.removed());
}

TEST_F(StartStop, EachHostServiceTakesOneHostObjectAtATime) {
    namespace fake = qz::iface::testing::com::quellor::navigation;
    using qz::sdk::PelliumBLImpl;
    configure(script("host-services.json"));
    ASSERT_EQ(m_Bl->start(), 0);
    expectOneHostAtATime<fake::VicsOnHorizonFakeHost>(*m_Bl, &PelliumBLImpl::setVicsOnHorizon);
    expectOneHostAtATime<fake::ExtCanMsgServiceFakeHost>(*m_Bl, &PelliumBLImpl::setExtCanMsgService);
    expectOneHostAtATime<fake::ExtHallFakeHost>(*m_Bl, &PelliumBLImpl::setExtHall);
    expectOneHostAtATime<fake::ExtHallPropertiesFakeHost>(*m_Bl, &PelliumBLImpl::setExtHallProperties);
    expectOneHostAtATime<fake::NavigationExtAgentFakeHost>(*m_Bl, &PelliumBLImpl::setNavigationExtAgent);
    ASSERT_EQ(m_Bl->stop(), 0);
}

// Two publishers of one service under one key: the consumer gets the first, the ambiguity is
// logged for each match, and the BL starts.
TEST_F(StartStop, TwoPublishersOfAHostServiceDoNotStopTheStart) {
    HostServiceConsumer::s_bound = false;
    configure(script("two-publishers.json"));
    ASSERT_EQ(m_Bl->start(), 0);
    EXPECT_TRUE(HostServiceConsumer::s_bound.load());
    for (const char* alias : {"vics1", "vics2", "agent1", "agent2"}) {
        EXPECT_TRUE(log().waitFor(std::string("' ambiguous 'instance:FCallCppFacade") +
                                  (alias[0] == 'v' ? "VicsOnHorizon" : "NavigationExtAgent") +
                                  " [ alias:" + alias + " ]'"))
            << alias;
    }
    EXPECT_FALSE(log().contains("assign incomplete"));
    EXPECT_EQ(m_Bl->stop(), 0);
}

TEST_F(StartStop, StopWithoutStartOnlyWritesItsTimingLines) {
    configure("");
    EXPECT_EQ(m_Bl->stop(), 0);
    EXPECT_EQ(m_Bl->stop(), 0);
    EXPECT_TRUE(control::calls().empty());
}

}  // namespace
