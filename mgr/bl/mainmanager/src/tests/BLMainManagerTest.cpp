// The main manager deployed by a real deployment beside the framework's timer and time-service
// managers: its desires, the running result of its wiring, its windows and its client name.

#include "mainmanager/BLMainManager.h"

#include "application/IManagerFactory.h"
#include "config/Configuration.h"
#include "core/Procedure.h"
#include "deploy/Deploy.h"
#include "idl/testing/framework/Adas.h"
#include "idl/testing/navigation/ExtCanMsgService.h"
#include "idl/testing/navigation/ExtHall.h"
#include "idl/testing/navigation/ExtHallProperties.h"
#include "log/Context.h"
#include "idl/proxy/navigation/DestinationMemoryControllerProxy.h"
#include "idl/proxy/navigation/FreeTextSearchControllerProxy.h"
#include "idl/proxy/navigation/LocationInputControllerProxy.h"
#include "idl/proxy/navigation/NaviCloudControllerProxy.h"
#include "mainmanager/AdasControllerProxy.h"
#include "mainmanager/DataBaseUpdateControllerProxy.h"
#include "mainmanager/EngineeringControllerProxy.h"
#include "mainmanager/EvCsPPoiControllerProxy.h"
#include "mainmanager/GuidanceControllerProxy.h"
#include "mainmanager/LifecycleControllerProxy.h"
#include "mainmanager/MapControllerProxy.h"
#include "mainmanager/NavMiddlewareControllerProxy.h"
#include "mainmanager/PoiControllerProxy.h"
#include "mainmanager/PositionControllerProxy.h"
#include "mainmanager/RouteControllerProxy.h"
#include "mainmanager/SafetyControllerProxy.h"
#include "mainmanager/SpeechControllerProxy.h"
#include "mainmanager/TrafficControllerProxy.h"
#include "qztest/Agents.h"
#include "qztest/CaseName.h"
#include "qztest/LogCapture.h"
#include "qztest/TempDir.h"
#include "window/WindowManager.h"
#include "qztest/PlacingWindowManager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using bl::mgr::main::BLMainManager;
using bl::mgr::main::CInterfaceFactory;

const char* const CONTEXT = "bl::mgr::main::BLMainManager";

std::vector<std::string> debugLines(const qztest::LogCapture& log) {
    return log.texts(qz::base::log::LEVEL_DEBUG, CONTEXT);
}

std::vector<std::string> resultLines(const qztest::LogCapture& log) {
    std::vector<std::string> out;
    for (const std::string& line : debugLines(log))
        if (line.find(" result = ") != std::string::npos) out.push_back(line);
    return out;
}

BLMainManager* deployedMainManager(const qz::app::deploy::Deploy& deploy) {
    for (const auto& instance : deploy.getInstances())
        if (instance.m_Name == "BLMainManager")
            return dynamic_cast<BLMainManager*>(instance.m_Manager.get());
    return nullptr;
}

// Waits until every job posted to the agent so far has run.
bool settle(const qz::core::Agent& agent) {
    std::mutex mutex;
    std::condition_variable done;
    bool ran = false;
    qz::core::exec::Procedure marker([&](bool) {
        std::lock_guard<std::mutex> lock(mutex);
        ran = true;
        done.notify_all();
    });
    if (!agent.post(marker)) return false;
    std::unique_lock<std::mutex> lock(mutex);
    return done.wait_for(lock, std::chrono::seconds(20), [&] { return ran; });
}

namespace fake = qz::iface::testing::com::quellor::navigation;

// The host services the main manager asks for, published by recording fakes.
class HostServicesManager : public qz::app::manager::Common {
public:
    explicit HostServicesManager(const qz::core::ResourcesBinder& binder) : Common(binder) {}
    void provideResources(qz::app::manager::ConjunctionList& resources) override {
        publish<BLMainManager::ExtHall>(resources, m_extHall);
        publish<BLMainManager::ExtHallProperties>(resources, m_extHallProperties);
        publish<BLMainManager::ExtCanMsgService>(resources, m_extCanMsgService);
    }

private:
    template <class Interface>
    void publish(qz::app::manager::ConjunctionList& resources, Interface& server) {
        const qz::comm::LocalProxy<Interface> binding(
            getAgent(), qz::core::AutoPtr<Interface>(&server, nullptr));
        resources.emplace_back(qz::app::manager::resourceName<Interface>(),
                               std::make_shared<qz::app::manager::ProxyConjunction<Interface>>(binding));
    }
    fake::ExtHallFakeServer m_extHall;
    fake::ExtHallPropertiesFakeServer m_extHallProperties;
    fake::ExtCanMsgServiceFakeServer m_extCanMsgService;
};

class HostServicesFactory : public qz::app::manager::IManagerFactory {
public:
    std::shared_ptr<qz::app::manager::Common> create(const qz::core::ResourcesBinder& binder) override {
        return std::make_shared<HostServicesManager>(binder);
    }
    std::string getName() const override { return "TestHostServices"; }
    bool isInternal() const override { return false; }
};
const qz::app::manager::FactoryRegistration hostServicesFactory(
    std::make_shared<HostServicesFactory>());

// The framework side's Adas, served by its recording fake, as a manager of its own so that a
// deployment can leave it out.
class FrameworkAdasManager : public qz::app::manager::Common {
public:
    explicit FrameworkAdasManager(const qz::core::ResourcesBinder& binder) : Common(binder) {
        s_served = &m_adas;
    }
    ~FrameworkAdasManager() override {
        s_served = nullptr;
        s_signOuts = 0;
        for (const auto& event : m_adas.events())
            s_signOuts += event.kind == qz::iface::adaptor::fcallcpp::testing::FakeServer::EventKind::SIGN_OUT;
    }
    // The fake of the manager deployed last, null when none is.
    static qz::iface::testing::com::quellor::framework::AdasFakeServer* served() { return s_served; }
    // The sign-outs the last one had received when it went.
    static std::size_t signOuts() { return s_signOuts; }
    void provideResources(qz::app::manager::ConjunctionList& resources) override {
        using Adas = BLMainManager::FrameworkAdas;
        const qz::comm::LocalProxy<Adas> binding(getAgent(),
                                                 qz::core::AutoPtr<Adas>(&m_adas, nullptr));
        resources.emplace_back(qz::app::manager::resourceName<Adas>(),
                               std::make_shared<qz::app::manager::ProxyConjunction<Adas>>(binding));
    }

private:
    qz::iface::testing::com::quellor::framework::AdasFakeServer m_adas;
    static qz::iface::testing::com::quellor::framework::AdasFakeServer* s_served;
    static std::size_t s_signOuts;
};
qz::iface::testing::com::quellor::framework::AdasFakeServer* FrameworkAdasManager::s_served = nullptr;
std::size_t FrameworkAdasManager::s_signOuts = 0;

class FrameworkAdasFactory : public qz::app::manager::IManagerFactory {
public:
    std::shared_ptr<qz::app::manager::Common> create(const qz::core::ResourcesBinder& binder) override {
        return std::make_shared<FrameworkAdasManager>(binder);
    }
    std::string getName() const override { return "TestFrameworkAdas"; }
    bool isInternal() const override { return false; }
};
const qz::app::manager::FactoryRegistration frameworkAdasFactory(
    std::make_shared<FrameworkAdasFactory>());

// Every resource the manager asks for, the framework side's Adas among them.
const char* const FULL_DEPLOYMENT = R"({
        "Agents": [ { "Name": "bl" } ],
        "Instances": [ { "Name": "TimerManagerInstance" },
                       { "Name": "TimerServiceManagerInstance" },
                       { "Name": "TestHostServices" },
                       { "Name": "TestFrameworkAdas" },
                       { "Name": "BLPersistencyManager" },
                       { "Name": "BLMainManager", "ServiceAgent": "bl" } ] })";

// With the framework side on, as a JSON peer would serve Adas.
class MainManagerDeployed : public testing::Test {
protected:
    void SetUp() override {
        qz::base::config::Configuration::clear();
        qz::base::config::Configuration::loadString("[interface]\njson_framework_side = true\n");
    }
    void TearDown() override { qz::base::config::Configuration::clear(); }
};

TEST_F(MainManagerDeployed, TakesEveryResourceAndLogsTheRunningResultOfEachStep) {
    qztest::LogCapture log;
    auto deploy = qz::app::deploy::Deploy::create();
    ASSERT_TRUE(deploy->start("deploy.json", FULL_DEPLOYMENT));
    BLMainManager* manager = deployedMainManager(*deploy);
    ASSERT_NE(nullptr, manager);
    EXPECT_TRUE(manager->getFrameworkAdas().isBound());
    EXPECT_TRUE(manager->getTimerMgr().isBound());
    EXPECT_TRUE(manager->getTimeServiceMgr().isBound());
    EXPECT_TRUE(manager->getExtHall().isBound());
    EXPECT_TRUE(manager->getExtCanMsgService().isBound());
    const std::vector<std::string> expected = {
        "timeServiceMgr result = 1", "m_timerMgr result = 1", "extHallProxy result = 1",
        "extCanMsgServiceProxy result = 1", "PelliumStarterAgent result = 1",
        "DBUStarterAgent result = 1", "PersistencyProvider result = 1",
        "PersistencyControlProvider result = 1", "DBUMonitorAgent result = 1"};
    EXPECT_EQ(expected, resultLines(log));
    // The deployment created the three agents the manager asked for by tag.
    for (const char* tag : {BLMainManager::PELLIUM_STARTER_TAG, BLMainManager::DBU_STARTER_TAG,
                            BLMainManager::DBU_MONITOR_TAG}) {
        qz::core::Agent agent;
        EXPECT_TRUE(deploy->getInstances().back().getAgent(tag, agent)) << tag;
    }
    // The map-update controller has a persistence client of its own; the guidance controller
    // holds the icon loader.
    EXPECT_NE(nullptr, manager->getDataBaseUpdateController().persistenceManager());
    EXPECT_TRUE(log.has(qz::base::log::LEVEL_DEBUG, "[ZTDBU] setPersistenceManager"));
    EXPECT_EQ(manager->getIconLoader(), manager->getGuidanceController().iconLoader());
    ASSERT_TRUE(settle(manager->getAgent()));
    // The manager registered itself; the stop reached the lifecycle, whose broadcast of 7
    // let the drain end.
    EXPECT_TRUE(log.has(qz::base::log::LEVEL_DEBUG,
                        "registerLifecycleClient: N2bl3mgr4main13BLMainManagerE"));
    deploy->stop();
    EXPECT_TRUE(log.contains(qz::base::log::LEVEL_DEBUG, "clients; state: 7"));
    EXPECT_TRUE(log.contains(qz::base::log::LEVEL_DEBUG, "drain ready after"));
}

// Once started, the controllers' clock reads the deployed time service's time source.
TEST_F(MainManagerDeployed, TheTimeProviderReadsTheTimeServicesClockOnceStarted) {
    auto deploy = qz::app::deploy::Deploy::create();
    ASSERT_TRUE(deploy->start("deploy.json", FULL_DEPLOYMENT));
    BLMainManager* manager = deployedMainManager(*deploy);
    ASSERT_NE(nullptr, manager);
    const std::time_t before = std::time(nullptr);
    std::time_t read = 0;
    ASSERT_TRUE(qztest::runOnAgent(manager->getAgent(), [&] {
        read = manager->getTimeProvider().getUtcTime();
        manager->startClient();
    }));
    EXPECT_EQ(0, read);
    EXPECT_TRUE(qztest::waitOnAgent(manager->getAgent(), [&] {
        read = manager->getTimeProvider().getUtcTime();
        return read != 0;
    }));
    EXPECT_LE(before, read);
    EXPECT_LE(read, std::time(nullptr));
    ASSERT_TRUE(qztest::runOnAgent(manager->getAgent(), [&] { manager->stopClient(0); }));
    deploy->stop();
}

// The free-text search reads the location input's current location whether or not it has a
// coordinate: a hand-over's details are compared with it by name and address all the same.
TEST_F(MainManagerDeployed, TheSearchReadsTheCurrentLocationWithOrWithoutACoordinate) {
    auto deploy = qz::app::deploy::Deploy::create();
    ASSERT_TRUE(deploy->start("deploy.json", FULL_DEPLOYMENT));
    BLMainManager* manager = deployedMainManager(*deploy);
    ASSERT_NE(nullptr, manager);
    const struct {
        const char* name;
        bool placed;
    } cases[] = {{"placed", true}, {"without a coordinate", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bl::mgr::common::BLLocation current;
        current.setPoiName(std::string("Cafe ") + c.name);
        current.setStreet("Main Street");
        if (c.placed) current.setGeoPos(qz::nav::geo::GeoPos(11.5, 48.1));
        bool read = false;
        bl::mgr::common::BLLocation seen;
        ASSERT_TRUE(qztest::runOnAgent(manager->getAgent(), [&] {
            manager->getLocationInputController().setLocation(current);
            const bl::mgr::fts::SearchSources sources = manager->searchSources();
            ASSERT_TRUE(static_cast<bool>(sources.getLocation));
            read = sources.getLocation(seen);
        }));
        EXPECT_TRUE(read);
        EXPECT_EQ(seen.getPoiNameString(), current.getPoiNameString());
        EXPECT_EQ(seen.getAddressString(), current.getAddressString());
        EXPECT_EQ(seen.hasCoordinate(), c.placed);
    }
    deploy->stop();
}

// The address form falls back to the prefecture the position provider places the car in.
TEST_F(MainManagerDeployed, TheAddressFormReadsThePrefectureOfThePositionProvider) {
    namespace location = qz::sdk::com::quellor::pellium::location;
    auto deploy = qz::app::deploy::Deploy::create();
    ASSERT_TRUE(deploy->start("deploy.json", FULL_DEPLOYMENT));
    BLMainManager* manager = deployedMainManager(*deploy);
    ASSERT_NE(nullptr, manager);
    ASSERT_TRUE(qztest::runOnAgent(manager->getAgent(), [&] {
        bl::mgr::pos::BLPositionController& position = manager->getPositionController();
        EXPECT_EQ("", manager->getLocationInputController().currentSubcountry());
        position.onWhereAmIAddress({{1009, location::WhereAmIValue(std::string("JP-13"))}});
        position.step(5.0);
        EXPECT_EQ("JP-13", manager->getLocationInputController().currentSubcountry());
    }));
    deploy->stop();
}

// Once started, the guidance and the map controller each follow the framework's traffic-jam
// pilot through the manager's proxy.
TEST_F(MainManagerDeployed, TheGuidanceAndMapControllersSubscribeTheFrameworksTrafficJamPilot) {
    using Pilot = BLMainManager::FrameworkAdas::TrafficJamPilotAttribute;
    auto deploy = qz::app::deploy::Deploy::create();
    ASSERT_TRUE(deploy->start("deploy.json", FULL_DEPLOYMENT));
    BLMainManager* manager = deployedMainManager(*deploy);
    ASSERT_NE(nullptr, manager);
    auto* adas = FrameworkAdasManager::served();
    ASSERT_NE(nullptr, adas);
    EXPECT_EQ(0u, adas->subscriberCount<Pilot>());
    ASSERT_TRUE(qztest::runOnAgent(manager->getAgent(), [&] { manager->startClient(); }));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (adas->subscriberCount<Pilot>() < 2 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(2u, adas->subscriberCount<Pilot>());
    // Both sign out when the manager stops, while the framework side still takes it.
    ASSERT_TRUE(qztest::runOnAgent(manager->getAgent(), [&] { manager->stopClient(0); }));
    deploy->stop();
    EXPECT_EQ(2u, FrameworkAdasManager::signOuts());
}

// Without the framework side's Adas the proxy stays unbound, and the wiring still succeeds with
// every line at 1. With the side on that is a fault, reported at ERROR; with it off nothing
// could serve Adas: neither the desire nor the controllers' lines are errors.
struct WithoutAdasCase {
    const char* name;
    const char* frameworkSide;
    bool desireReported;
    std::size_t controllerErrors;
};

QZ_CASE_PRINTS_NAME(WithoutAdasCase)

class MainManagerWithoutAdas : public MainManagerDeployed,
                               public testing::WithParamInterface<WithoutAdasCase> {};

TEST_P(MainManagerWithoutAdas, TheProxyStaysUnboundAndTheWiringHolds) {
    qz::base::config::Configuration::clear();
    qz::base::config::Configuration::loadString(std::string("[interface]\njson_framework_side = ") +
                                                GetParam().frameworkSide + "\n");
    qztest::LogCapture log;
    auto deploy = qz::app::deploy::Deploy::create();
    ASSERT_TRUE(deploy->start("deploy.json", R"({
        "Agents": [ { "Name": "bl" } ],
        "Instances": [ { "Name": "TimerManagerInstance" },
                       { "Name": "TimerServiceManagerInstance" },
                       { "Name": "TestHostServices" },
                       { "Name": "BLPersistencyManager" },
                       { "Name": "BLMainManager", "ServiceAgent": "bl" } ] })"));
    BLMainManager* manager = deployedMainManager(*deploy);
    ASSERT_NE(nullptr, manager);
    EXPECT_FALSE(manager->getFrameworkAdas().isBound());
    const std::vector<std::string> lines = resultLines(log);
    ASSERT_EQ(9u, lines.size());
    for (const std::string& line : lines) EXPECT_NE(std::string::npos, line.find("= 1")) << line;
    EXPECT_EQ(GetParam().desireReported,
              log.contains(qz::base::log::LEVEL_ERROR,
                           "PROXY 'N2qz5iface3mgr3com7quellor9framework4AdasE' not available"));
    // Both controllers that follow the traffic-jam pilot say that they cannot.
    ASSERT_TRUE(qztest::runOnAgent(manager->getAgent(), [&] { manager->startClient(); }));
    EXPECT_EQ(GetParam().controllerErrors,
              log.count(qz::base::log::LEVEL_ERROR, "m_FrameworkAdas connection not possible !"));
    EXPECT_EQ(2u - GetParam().controllerErrors,
              log.count(qz::base::log::LEVEL_DEBUG, "m_FrameworkAdas connection not possible !"));
    ASSERT_TRUE(qztest::runOnAgent(manager->getAgent(), [&] { manager->stopClient(0); }));
    deploy->stop();
}

INSTANTIATE_TEST_SUITE_P(FrameworkSide, MainManagerWithoutAdas,
                         testing::Values(WithoutAdasCase{"on", "true", true, 2},
                                         WithoutAdasCase{"off", "false", false, 0}),
                         [](const testing::TestParamInfo<WithoutAdasCase>& info) {
                             return std::string(info.param.name);
                         });

// A missing resource turns every later line to 0 and fails the deployment; the later steps
// still run and the manager still takes what is there.
TEST_F(MainManagerDeployed, AMissingTimeServiceFailsTheWiringButEveryStepRuns) {
    qztest::LogCapture log;
    auto deploy = qz::app::deploy::Deploy::create();
    EXPECT_FALSE(deploy->start("deploy.json", R"({
        "Agents": [ { "Name": "bl" } ],
        "Instances": [ { "Name": "TimerManagerInstance" },
                       { "Name": "TestHostServices" },
                       { "Name": "BLPersistencyManager" },
                       { "Name": "BLMainManager", "ServiceAgent": "bl" } ] })"));
    const std::vector<std::string> expected = {
        "timeServiceMgr result = 0", "m_timerMgr result = 0", "extHallProxy result = 0",
        "extCanMsgServiceProxy result = 0", "PelliumStarterAgent result = 0",
        "DBUStarterAgent result = 0", "PersistencyProvider result = 0",
        "PersistencyControlProvider result = 0", "DBUMonitorAgent result = 0"};
    EXPECT_EQ(expected, resultLines(log));
    BLMainManager* manager = deployedMainManager(*deploy);
    if (manager != nullptr) {
        EXPECT_TRUE(manager->getTimerMgr().isBound());
        EXPECT_TRUE(manager->getExtHall().isBound());
    }
    deploy->stop();
}

TEST(MainManagerFactory, IsRegisteredUnderItsDeployName) {
    int found = 0;
    for (const auto& factory : qz::app::manager::factoryRegistry()) {
        if (factory->getName() != "BLMainManager") continue;
        ++found;
        EXPECT_FALSE(factory->isInternal());
        EXPECT_EQ(nullptr, factory->createShared());
    }
    EXPECT_EQ(1, found);
}

// Drained only once the lifecycle has broadcast Stopped; shutting down (6) is not enough.
TEST(MainManager, IsDrainedOnlyAtSystemStateSeven) {
    BLMainManager manager(qz::core::ResourcesBinder::getDefault());
    const struct {
        std::int32_t state;
        bool drained;
    } cases[] = {{0, false}, {1, false}, {3, false}, {4, false}, {6, false}, {7, true}, {3, false}};
    for (const auto& c : cases) {
        manager.onSystemStateChanged(c.state);
        EXPECT_EQ(c.drained, manager.isDrained()) << c.state;
    }
}

// The entry's proxy as a Proxy; null when the entry is no proxy of Interface or not of that class.
template <class Interface, class Proxy>
Proxy* proxyOf(const qz::app::manager::ConjunctionList::value_type& entry) {
    auto* conjunction = dynamic_cast<qz::app::manager::ProxyConjunction<Interface>*>(entry.second.get());
    return conjunction == nullptr
               ? nullptr
               : dynamic_cast<Proxy*>(conjunction->getProxy().getLocalProxy().getTarget());
}

// The entry publishes Interface through a proxy of the class Proxy.
template <class Interface, class Proxy>
void expectServedBy(const qz::app::manager::ConjunctionList& resources, std::size_t index) {
    ASSERT_LT(index, resources.size());
    EXPECT_EQ(qz::app::manager::resourceName<Interface>(), resources[index].first) << index;
    EXPECT_NE(nullptr, (proxyOf<Interface, Proxy>(resources[index]))) << index;
}

// Each proxy is published under its interface's name with an empty instance name, bound to
// the proxy itself, in the order of the wiring table: only the TPEG proxy publishes Traffic and
// TrafficInfoExtension, so that no consumer's desire is ambiguous.
TEST(MainManager, PublishesEachInterfaceThroughItsProxyInTheTablesOrder) {
    namespace navigation = qz::iface::mgr::com::quellor::navigation;
    namespace main = bl::mgr::main;
    BLMainManager manager(qz::core::ResourcesBinder::getDefault());
    qz::app::manager::ConjunctionList resources;
    manager.provideResources(resources);
    ASSERT_EQ(21u, resources.size());
    for (const auto& entry : resources) EXPECT_EQ("", entry.second->taste()) << entry.first;
    expectServedBy<navigation::NavDataUpdate, main::DataBaseUpdateControllerProxy>(resources, 0);
    expectServedBy<navigation::DestinationMemory, main::DestinationMemoryControllerProxy>(resources, 1);
    expectServedBy<navigation::Engineering, main::EngineeringControllerProxy>(resources, 2);
    expectServedBy<navigation::FreeTextSearch, main::FreeTextSearchControllerProxy>(resources, 3);
    expectServedBy<navigation::Guidance, main::GuidanceControllerProxy>(resources, 4);
    expectServedBy<navigation::Lifecycle, main::LifecycleControllerProxy>(resources, 5);
    expectServedBy<navigation::LocationInput, main::LocationInputControllerProxy>(resources, 6);
    expectServedBy<navigation::Map, main::MapControllerProxy>(resources, 7);
    expectServedBy<navigation::POI, main::PoiControllerProxy>(resources, 8);
    expectServedBy<navigation::Position, main::PositionControllerProxy>(resources, 9);
    // One proxy serves both routing interfaces.
    expectServedBy<navigation::Routing, main::RouteControllerProxy>(resources, 10);
    expectServedBy<navigation::RouteInfosExtension, main::RouteControllerProxy>(resources, 11);
    EXPECT_EQ((proxyOf<navigation::Routing, main::RouteControllerProxy>(resources[10])),
              (proxyOf<navigation::RouteInfosExtension, main::RouteControllerProxy>(resources[11])));
    expectServedBy<navigation::SafetyExtension, main::SafetyControllerProxy>(resources, 12);
    expectServedBy<navigation::Speech, main::SpeechControllerProxy>(resources, 13);
    expectServedBy<navigation::Traffic, main::TpegControllerProxy>(resources, 14);
    expectServedBy<navigation::TrafficInfoExtension, main::TpegControllerProxy>(resources, 15);
    EXPECT_EQ((proxyOf<navigation::Traffic, main::TpegControllerProxy>(resources[14])),
              (proxyOf<navigation::TrafficInfoExtension, main::TpegControllerProxy>(resources[15])));
    // The ADAS controller's proxy is named after it.
    expectServedBy<navigation::VicsOnHorizon, main::AdasControllerProxy>(resources, 16);
    // The position controller's attributes for the external agent's subscribers, through the
    // Position proxy.
    expectServedBy<navigation::NavigationExtAgent, main::PositionControllerProxy>(resources, 17);
    EXPECT_EQ((proxyOf<navigation::Position, main::PositionControllerProxy>(resources[9])),
              (proxyOf<navigation::NavigationExtAgent, main::PositionControllerProxy>(resources[17])));
    expectServedBy<navigation::NaviCloud, main::NaviCloudManagerProxy>(resources, 18);
    expectServedBy<navigation::EvCsPPoi, main::EvCsPPoiControllerProxy>(resources, 19);
    // NavMiddleware passes in every state and is no lifecycle client.
    expectServedBy<navigation::NavMiddleware, main::NavMiddlewareControllerProxy>(resources, 20);
}

// The manager itself, then 17 proxies (neither Lifecycle nor NavMiddleware), in this order.
TEST(MainManager, RegistersItselfAndSeventeenProxiesAsLifecycleClients) {
    BLMainManager manager(qz::core::ResourcesBinder::getDefault());
    std::vector<std::string> names;
    for (auto* client : manager.lifecycleClients()) names.push_back(client->getClientName());
    // The charging-station proxy keeps the base's name.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "N2bl3mgr4main13BLMainManagerE", "MapControllerProxy",
                         "RouteControllerProxy", "GuidanceControllerProxy", "PoiControllerProxy",
                         "FreeTextSearchControllerProxy", "DestinationMemoryControllerProxy",
                         "LocationInputControllerProxy", "AdasControllerProxy",
                         "TpegControllerProxy", "VicsControllerProxy",
                         "DataBaseUpdateControllerProxy", "PositionControllerProxy",
                         "EngineeringControllerProxy", "SafetyControllerProxy",
                         "SpeechControllerProxy", "NaviCloudManagerProxy",
                         "bl::mgr::ControllerProxy"}));
}

// Every hook of the lifecycle, start and stop among them, reaches the manager first, then the
// controllers in the manager's member order (ADAS, map update, safety, destination memory, map,
// guidance, route, highway entries, location input, position, engineering, TTS, TPEG, VICS,
// free-text search, POI, speech, cloud, charging stations), then the 17 proxies in the order
// they are registered.
TEST(MainManager, TheLifecycleReachesTheManagerThenTheControllersThenTheProxiesInTheirOrder) {
    BLMainManager manager(qz::core::ResourcesBinder::getDefault());
    bl::mgr::ILifecycleProvider& lifecycle = manager.getLifecycleController();
    for (auto* client : manager.lifecycleClients()) lifecycle.registerLifecycleClient(client);
    std::vector<std::string> names;
    for (auto* client : manager.getLifecycleController().clients().inOrder())
        names.push_back(client->getClientName());
    EXPECT_EQ(names, (std::vector<std::string>{
                         "N2bl3mgr4main13BLMainManagerE",
                         "N2bl3mgr4adas16BLAdasControllerE",
                         "bl.mgr.route.BLDataBaseUpdateController",
                         "bl.mgr.safety.BLSafetyController",
                         "bl.mgr.dm.BLDestinationMemoryController",
                         "bl.mgr.map.BLMapController",
                         "bl.mgr.guidance.BLGuidanceController",
                         "bl.mgr.route.BLRouteController",
                         "bl.mgr.moveic.BLMoveICController",
                         "N2bl3mgr13locationinput25BLLocationInputControllerE",
                         "N2bl3mgr3pos20BLPositionControllerE",
                         "N2bl3mgr11engineering23BLEngineeringControllerE",
                         "N2bl3mgr3tts15BLTtsControllerE",
                         "bl.mgr.tpeg.BLTpegController",
                         "bl.mgr.vics.BLVicsController",
                         "N2bl3mgr3fts26BLFreeTextSearchControllerE",
                         "bl.mgr.poi.BLPoiController",
                         "N2bl3mgr6speech18BLSpeechControllerE",
                         "N2bl3mgr5cloud16NaviCloudManagerE",
                         "bl.mgr.evcsppoi.BLEvCsPPoiController",
                         "MapControllerProxy", "RouteControllerProxy", "GuidanceControllerProxy",
                         "PoiControllerProxy", "FreeTextSearchControllerProxy",
                         "DestinationMemoryControllerProxy", "LocationInputControllerProxy",
                         "AdasControllerProxy", "TpegControllerProxy", "VicsControllerProxy",
                         "DataBaseUpdateControllerProxy", "PositionControllerProxy",
                         "EngineeringControllerProxy", "SafetyControllerProxy",
                         "SpeechControllerProxy", "NaviCloudManagerProxy",
                         "bl::mgr::ControllerProxy"}));
    for (auto* client : manager.lifecycleClients()) lifecycle.deregisterLifecycleClient(client);
}

// [main] traffic_source = vics publishes the VICS proxy in the TPEG proxy's place, so that the
// JSON side reaches the VICS controller; both proxies stay lifecycle clients.
TEST(MainManager, TheVicsSourcePublishesTheVicsProxyInstead) {
    namespace navigation = qz::iface::mgr::com::quellor::navigation;
    qz::base::config::Configuration::loadString("[main]\ntraffic_source = vics\n");
    BLMainManager manager(qz::core::ResourcesBinder::getDefault());
    qz::base::config::Configuration::clear();
    qz::app::manager::ConjunctionList resources;
    manager.provideResources(resources);
    ASSERT_EQ(21u, resources.size());
    expectServedBy<navigation::Traffic, bl::mgr::main::VicsControllerProxy>(resources, 14);
    expectServedBy<navigation::TrafficInfoExtension, bl::mgr::main::VicsControllerProxy>(resources, 15);
    expectServedBy<navigation::VicsOnHorizon, bl::mgr::main::AdasControllerProxy>(resources, 16);
    std::vector<std::string> names;
    for (auto* client : manager.lifecycleClients()) names.push_back(client->getClientName());
    EXPECT_EQ(18u, names.size());
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "TpegControllerProxy"));
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "VicsControllerProxy"));
}

TEST(MainManager, NamesItselfByItsTypeInformation) {
    BLMainManager manager(qz::core::ResourcesBinder::getDefault());
    EXPECT_STREQ("N2bl3mgr4main13BLMainManagerE", manager.getClientName());
}

// Records the windows placed through the interface factory.
using RecordingWindowManager = qztest::PlacingWindowManager;

struct WindowCase {
    const char* name;
    bool databasePresent;  // "IVI" "database_path" names an existing folder
    const char* databasePath;  // used when not present ("" for an empty key)
    const char* useCluster;  // null: key absent
    std::vector<std::string> placed;
    const char* verdict;
    const char* positions = "";  // further "IVI" lines: where the windows go
};

QZ_CASE_PRINTS_NAME(WindowCase)

class MainManagerWindows : public testing::TestWithParam<WindowCase> {
protected:
    void SetUp() override {
        CInterfaceFactory::setWindowManager(
            CInterfaceFactory::Handle<qz::sdk::WindowManager>(&windows, nullptr));
    }
    void TearDown() override {
        CInterfaceFactory::setWindowManager(CInterfaceFactory::Handle<qz::sdk::WindowManager>());
        qz::base::config::Configuration::clear();
    }
    RecordingWindowManager windows;
};

TEST_P(MainManagerWindows, PlacesMainAndClusterOnlyWhenTheDatabaseExists) {
    const WindowCase& c = GetParam();
    qztest::TempDir directory;
    const std::string path = c.databasePresent ? directory.path() : std::string(c.databasePath);
    std::string text = "[IVI]\ndatabase_path = " + path + "\n" + c.positions;
    if (c.useCluster) text += std::string("[main]\nuse_cluster = ") + c.useCluster + "\n";
    qz::base::config::Configuration::clear();
    qz::base::config::Configuration::loadString(text);

    qztest::LogCapture log;
    BLMainManager manager(qz::core::ResourcesBinder::getDefault());
    EXPECT_EQ(c.placed, windows.placed);
    // Lines logged before any logger was installed may be replayed first.
    const std::vector<std::string> all = debugLines(log);
    ASSERT_GE(all.size(), 2u);
    const std::vector<std::string> lines(all.end() - 2, all.end());
    EXPECT_EQ("BLMainManager database Patch: " + path, lines[0]);
    EXPECT_EQ(c.verdict, lines[1]);
}

INSTANTIATE_TEST_SUITE_P(
    Database, MainManagerWindows,
    testing::Values(
        WindowCase{"Empty", false, "", "true", {}, "BLMainManager No DB data exist"},
        WindowCase{"Missing", false, "/nonexistent/qz-db", "true", {},
                   "BLMainManager No DB data exist"},
        WindowCase{"PresentNoCluster", true, "", nullptr, {"main@0,0"},
                   "BLMainManager DB data exist"},
        WindowCase{"PresentClusterOff", true, "", "false", {"main@0,0"},
                   "BLMainManager DB data exist"},
        WindowCase{"PresentWithCluster", true, "", "true", {"main@0,0", "cluster@0,0"},
                   "BLMainManager DB data exist"},
        WindowCase{"ConfiguredPositions", true, "", "true", {"main@10,20", "cluster@1920,-4"},
                   "BLMainManager DB data exist",
                   "window-x = 10\nwindow-y = 20\ncluster-window-x = 1920\ncluster-window-y = -4\n"},
        WindowCase{"ClusterPositionWithoutCluster", true, "", "false", {"main@0,5"},
                   "BLMainManager DB data exist", "window-y = 5\ncluster-window-x = 7\n"}),
    [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

}  // namespace
