// The JSON facade manager template in a real deployment: with the framework-side setting on it
// publishes the interface from the start, so that a consumer binds to it, and the facade joins
// the communication task; the published proxy names the task's agent, and it is available
// exactly while a peer's connection serves the interface. With the setting off nothing is
// published: the interface has no provider.

#include "LogCapture.h"

#include "qz_bl/JsonWsFacade.h"

#include "config/Configuration.h"
#include "deploy/Deploy.h"
#include "jsonws/Facade.h"
#include "log/LoggingInitialization.h"
#include "qztest/CaseName.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qztest_bl {

struct ITestFacade {
    virtual ~ITestFacade() = default;
};

class TestFacade : public qz::iface::adaptor::jsonws::Facade, public ITestFacade {
public:
    TestFacade(const qz::core::ResourcesBinder&, const std::string& component,
               const std::string& interface)
        : Facade(component, interface) {}
};

QZ_JSONWS_FACADE_MANAGER(BLTestFacade, TestFacade, ITestFacade,
                         "com.quellor.framework.BLTestFacade");

// A manager of the deployment that wants the interface and the task, as the JSON and the
// in-process providers do.
struct Consumed {
    qz::comm::DynamicProxy<ITestFacade> proxy;
    std::shared_ptr<qz::iface::adaptor::jsonws::JsonWsCommunicationTask> task;
    bool bound = false;
};
Consumed g_Consumed;

class TestFacadeConsumer : public qz::app::manager::Common {
public:
    using Common::Common;
    void declareResources(qz::app::manager::DesireList& desires) override {
        qz::app::manager::Desire::addProxy<ITestFacade>(desires);
        qz::app::manager::Desire::addPointer<qz::iface::adaptor::jsonws::JsonWsCommunicationTask>(
            desires);
    }
    bool connectResources(qz::app::deploy::DeployInfo& info) override {
        g_Consumed.bound = info.getProxy(g_Consumed.proxy, std::string());
        info.getPointer(g_Consumed.task, std::string());
        return true;
    }
};

class TestFacadeConsumerFactory : public qz::app::manager::IManagerFactory {
public:
    std::shared_ptr<qz::app::manager::Common> create(const qz::core::ResourcesBinder& binder) override {
        return std::make_shared<TestFacadeConsumer>(binder);
    }
    std::string getName() const override { return "BLTestFacadeConsumer"; }
    bool isInternal() const override { return false; }
};

const qz::app::manager::FactoryRegistration g_Consumer(std::make_shared<TestFacadeConsumerFactory>());
const qz::app::manager::FactoryRegistration g_Facade(
    std::make_shared<ManagerFactoryJsonWsFacadeBLTestFacade>());

}  // namespace qztest_bl

namespace {

using namespace qztest_bl;

TEST(JsonWsFacadeManager, IsNamedAfterTheInterfaceAndWantsOnlyTheTask) {
    ManagerFactoryJsonWsFacadeBLTestFacade factory;
    EXPECT_EQ(factory.getName(), "JsonWsFacadeBLTestFacade");
    EXPECT_FALSE(factory.isInternal());
    auto manager = factory.create(qz::core::ResourcesBinder());
    ASSERT_NE(manager, nullptr);
    qz::app::manager::DesireList desires;
    manager->declareResources(desires);
    ASSERT_EQ(desires.size(), 1u);
    EXPECT_EQ(desires[0]->kindText(), "POINTER");
    EXPECT_EQ(desires[0]->name(), "N2qz5iface7adaptor6jsonws23JsonWsCommunicationTaskE");
}

// The interfaces a peer may serve, each with its manager registered at load: every framework
// interface.
TEST(JsonWsFacadeManager, EveryFrameworkInterfaceCanBeServedByAPeer) {
    std::vector<std::string> names;
    for (const auto& factory : qz::app::manager::factoryRegistry()) {
        const std::string name = factory->getName();
        if (name.rfind("JsonWsFacade", 0) == 0 && name != "JsonWsFacadeBLTestFacade")
            names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{
                         "JsonWsFacadeWrapperControl", "JsonWsFacadeWrapperKeyboardControl",
                         "JsonWsFacadeWrapperPopupControl", "JsonWsFacadeWrapperBluetoothControl",
                         "JsonWsFacadeWrapperCanControl", "JsonWsFacadeWrapperCcfControl",
                         "JsonWsFacadeAdas", "JsonWsFacadeHomeTile", "JsonWsFacadeWrapperVicsFM",
                         "JsonWsFacadeCluster"}));
}

struct SettingCase {
    const char* what;
    const char* setting;  // the "interface" line, or ""
    bool served;
};
QZ_CASE_PRINTS_NAME(SettingCase)

class JsonWsFacadeWiring : public ::testing::TestWithParam<SettingCase> {};

TEST_P(JsonWsFacadeWiring, PublishesAndAsksPeersOnlyWithTheFrameworkSideOn) {
    const SettingCase& c = GetParam();
    qz::base::config::Configuration::clear();
    LogCapture::instance().clear();
    qz::base::config::Configuration::loadString(std::string("[DLT]\nLogCallback = ") + LogCapture::NAME +
                                                "\n[interface]\njson_port = 0\n" + c.setting);
    qz::base::log::initializeLogging("");
    g_Consumed = Consumed();

    auto deploy = qz::app::deploy::Deploy::create();
    // The consumer comes first: it is wired before the facade manager is connected.
    deploy->start("facades.json",
                  "{ \"Instances\": [ { \"Name\": \"JsonWsCommunication\" },"
                  " { \"Name\": \"BLTestFacadeConsumer\" }, { \"Name\": \"JsonWsFacadeBLTestFacade\" } ] }");
    ASSERT_NE(g_Consumed.task, nullptr);
    EXPECT_EQ(g_Consumed.bound, c.served);
    EXPECT_EQ(g_Consumed.proxy.isBound(), c.served);
    EXPECT_FALSE(g_Consumed.proxy.isAvailable()) << "no peer serves it yet";
    if (!c.served) {
        EXPECT_TRUE(g_Consumed.task->getFacades().empty());
    } else {
        auto* facade = dynamic_cast<TestFacade*>(g_Consumed.proxy.getTarget());
        ASSERT_NE(facade, nullptr);
        EXPECT_EQ(facade->getComponent(), "Framework");
        EXPECT_EQ(facade->getInterface(), "com.quellor.framework.BLTestFacade");
        EXPECT_EQ(g_Consumed.task->getFacades().count(facade), 1u);
        // Calls run where the task runs, which takes no locks.
        EXPECT_TRUE(g_Consumed.proxy.getLocalProxy().resolveAgent() == g_Consumed.task->getAgent());
        // A peer offering the interface binds the facade to its connection, and its going unbinds it.
        facade->setConnection(7);
        EXPECT_TRUE(g_Consumed.proxy.isAvailable());
        facade->setConnection(0);
        EXPECT_FALSE(g_Consumed.proxy.isAvailable());
    }
    deploy->stop();
    g_Consumed = Consumed();
    deploy.reset();

    // A framework interface's JSON provider finds the facade only with the framework side on;
    // without it the task has no provider for the interface, which it answers as unknown.
    LogCapture::instance().clear();
    deploy = qz::app::deploy::Deploy::create();
    deploy->start("adas.json",
                  "{ \"Instances\": [ { \"Name\": \"JsonWsCommunication\" },"
                  " { \"Name\": \"BLTestFacadeConsumer\" }, { \"Name\": \"JsonWsFacadeAdas\" },"
                  " { \"Name\": \"JsonWsProviderAdas\" } ] }");
    ASSERT_NE(g_Consumed.task, nullptr);
    EXPECT_EQ(g_Consumed.task->getProviders().count(
                  std::make_pair(std::string("PelliumBL"), std::string("com.quellor.framework.Adas"))),
              c.served ? 1u : 0u);
    if (c.served) {
        // The deployment record is the last thing the start logs.
        EXPECT_TRUE(LogCapture::instance().waitFor("to wire"));
        EXPECT_FALSE(LogCapture::instance().contains("assign failed"));
    } else {
        EXPECT_TRUE(LogCapture::instance().waitFor("assign failed"));
    }
    deploy->stop();
    g_Consumed = Consumed();
    deploy.reset();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonWsFacadeWiring,
    ::testing::Values(SettingCase{"framework side off by default", "", false},
                      SettingCase{"framework side switched off", "json_framework_side = false\n", false},
                      SettingCase{"framework side on", "json_framework_side = true\n", true}),
    qztest::caseName);

}  // namespace
