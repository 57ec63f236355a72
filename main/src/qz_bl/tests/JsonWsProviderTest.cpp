// The JSON provider manager template in a real deployment: with the communication task and the
// local interface wired it registers one provider; without either it builds nothing, and only
// a missing interface is worth "assign failed"; a second manager's provider is refused.

#include "LogCapture.h"

#include "qz_bl/JsonWsProvider.h"

#include "application/Conjunction.h"
#include "comm/LocalProxy.h"
#include "comm/SimpleDynamicProxyMaster.h"
#include "config/Configuration.h"
#include "deploy/Deploy.h"
#include "jsonws/SimpleProviderBase.h"
#include "log/LoggingInitialization.h"
#include "qztest/CaseName.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace qztest_bl {

struct ITestService {
    virtual ~ITestService() = default;
};

std::atomic<int> g_Constructed{0};
std::atomic<int> g_Destroyed{0};
std::atomic<int> g_Registered{0};

class TestServiceProvider : public qz::iface::adaptor::jsonws::SimpleProviderBase {
public:
    TestServiceProvider(qz::iface::adaptor::jsonws::JsonWsCommunicationTask* task,
                        const qz::comm::DynamicProxy<ITestService>& proxy, const std::string& component,
                        const std::string& interface)
        : SimpleProviderBase(component, interface), m_Proxy(proxy) {
        setAvailabilitySource(&m_Proxy, task->getAgent());
        ++g_Constructed;
    }
    ~TestServiceProvider() override { ++g_Destroyed; }
    bool setCommunicationTask(
        const qz::core::AutoPtr<qz::iface::adaptor::jsonws::JsonWsCommunicationTask>& task) override {
        if (task) ++g_Registered;
        return SimpleProviderBase::setCommunicationTask(task);
    }

private:
    qz::comm::DynamicProxy<ITestService> m_Proxy;
};

QZ_JSONWS_PROVIDER_MANAGER(BLTestService, TestServiceProvider, ITestService,
                           "com.quellor.navigation.BLTestService");

// Publishes ITestService behind a proxy master, as the main manager publishes its interfaces.
class TestServicePublisher : public qz::app::manager::Common, public ITestService {
public:
    using Common::Common;
    void provideResources(qz::app::manager::ConjunctionList& resources) override {
        qz::comm::DynamicProxy<ITestService> proxy(
            qz::comm::LocalProxy<ITestService>(getAgent(), qz::core::AutoPtr<ITestService>(this, nullptr)),
            &m_Master);
        resources.emplace_back(qz::app::manager::resourceName<ITestService>(),
                               std::make_shared<qz::app::manager::ProxyConjunction<ITestService>>(proxy));
    }

private:
    qz::comm::SimpleDynamicProxyMaster m_Master;
};

class TestServicePublisherFactory : public qz::app::manager::IManagerFactory {
public:
    std::shared_ptr<qz::app::manager::Common> create(const qz::core::ResourcesBinder& binder) override {
        return std::make_shared<TestServicePublisher>(binder);
    }
    std::string getName() const override { return "BLTestServicePublisher"; }
    bool isInternal() const override { return false; }
};

const qz::app::manager::FactoryRegistration g_Publisher(std::make_shared<TestServicePublisherFactory>());
const qz::app::manager::FactoryRegistration g_Provider(
    std::make_shared<ManagerFactoryJsonWsProviderBLTestService>());

}  // namespace qztest_bl

namespace {

using namespace qztest_bl;

TEST(JsonWsProviderManager, DeclaresTheTaskAndTheInterfaceAndIsNamedAfterIt) {
    ManagerFactoryJsonWsProviderBLTestService factory;
    EXPECT_EQ(factory.getName(), "JsonWsProviderBLTestService");
    EXPECT_FALSE(factory.isInternal());
    EXPECT_EQ(factory.createShared(), nullptr);

    auto manager = factory.create(qz::core::ResourcesBinder());
    ASSERT_NE(manager, nullptr);
    qz::app::manager::DesireList desires;
    manager->declareResources(desires);
    ASSERT_EQ(desires.size(), 2u);
    EXPECT_EQ(desires[0]->kindText(), "POINTER");
    EXPECT_EQ(desires[0]->name(), "N2qz5iface7adaptor6jsonws23JsonWsCommunicationTaskE");
    EXPECT_EQ(desires[1]->kindText(), "PROXY");
    EXPECT_EQ(desires[1]->name(), typeid(ITestService).name());
    for (const auto& d : desires) {
        EXPECT_TRUE(d->isRequired());
        EXPECT_TRUE(d->taste().empty());
    }
}

// The served interfaces' managers, registered at load in table order, each under its JSON name.
TEST(JsonWsProviderManager, ServedInterfacesAreRegisteredAtLoadInTableOrder) {
    std::vector<std::string> names;
    for (const auto& factory : qz::app::manager::factoryRegistry()) {
        const std::string name = factory->getName();
        if (name.rfind("JsonWsProvider", 0) != 0 || name == "JsonWsProviderBLTestService") continue;
        names.push_back(name);
        auto manager = factory->create(qz::core::ResourcesBinder());
        ASSERT_NE(manager, nullptr) << name;
        qz::app::manager::DesireList desires;
        manager->declareResources(desires);
        EXPECT_EQ(desires.size(), 2u) << name;
    }
    // The navigation interfaces, then the framework ones.
    EXPECT_EQ(names, (std::vector<std::string>{"JsonWsProviderDestinationMemory",
                                                "JsonWsProviderEngineering",
                                                "JsonWsProviderFreeTextSearch",
                                                "JsonWsProviderGuidance",
                                                "JsonWsProviderLifecycle",
                                                "JsonWsProviderLocationInput",
                                                "JsonWsProviderMap",
                                                "JsonWsProviderNavDataUpdate",
                                                "JsonWsProviderPOI",
                                                "JsonWsProviderPosition",
                                                "JsonWsProviderRouting",
                                                "JsonWsProviderRouteInfosExtension",
                                                "JsonWsProviderSafetyExtension",
                                                "JsonWsProviderSpeech",
                                                "JsonWsProviderTraffic",
                                                "JsonWsProviderTrafficInfoExtension",
                                                "JsonWsProviderNaviCloud",
                                                "JsonWsProviderEtcExtension",
                                                "JsonWsProviderEvCsPPoi",
                                                "JsonWsProviderNavMiddleware",
                                                "JsonWsProviderWrapperControl",
                                                "JsonWsProviderWrapperKeyboardControl",
                                                "JsonWsProviderWrapperPopupControl",
                                                "JsonWsProviderWrapperBluetoothControl",
                                                "JsonWsProviderWrapperCanControl",
                                                "JsonWsProviderWrapperCcfControl",
                                                "JsonWsProviderAdas",
                                                "JsonWsProviderHomeTile",
                                                "JsonWsProviderWrapperVicsFM",
                                                "JsonWsProviderCluster"}));
}

struct WiringCase {
    const char* what;
    const char* instances;
    int constructed;
    int registered;
    int destroyedWhileRunning;
    bool assignFailed;
};
QZ_CASE_PRINTS_NAME(WiringCase)

class JsonWsProviderWiring : public ::testing::TestWithParam<WiringCase> {};

TEST_P(JsonWsProviderWiring, BuildsAndRegistersWhatTheWiringAllows) {
    const WiringCase& c = GetParam();
    g_Constructed = 0;
    g_Destroyed = 0;
    g_Registered = 0;
    qz::base::config::Configuration::clear();
    LogCapture::instance().clear();
    qz::base::config::Configuration::loadString(std::string("[DLT]\nLogCallback = ") + LogCapture::NAME +
                                                "\n[interface]\njson_port = 0\n");
    qz::base::log::initializeLogging("");

    auto deploy = qz::app::deploy::Deploy::create();
    deploy->start("providers.json", std::string("{ \"Instances\": [ ") + c.instances + " ] }");
    EXPECT_EQ(g_Constructed.load(), c.constructed);
    EXPECT_EQ(g_Registered.load(), c.registered);
    EXPECT_EQ(g_Destroyed.load(), c.destroyedWhileRunning);
    if (c.assignFailed) {
        EXPECT_TRUE(LogCapture::instance().waitFor("assign failed"));
    } else {
        // The deployment record is the last thing the start logs.
        EXPECT_TRUE(LogCapture::instance().waitFor("to wire"));
        EXPECT_FALSE(LogCapture::instance().contains("assign failed"));
    }
    deploy->stop();
    deploy.reset();
    EXPECT_EQ(g_Destroyed.load(), c.constructed) << "the task let go of its providers";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonWsProviderWiring,
    ::testing::Values(
        WiringCase{"task and interface wired",
                   "{ \"Name\": \"JsonWsCommunication\" }, { \"Name\": \"BLTestServicePublisher\" },"
                   " { \"Name\": \"JsonWsProviderBLTestService\" }",
                   1, 1, 0, false},
        WiringCase{"no communication task",
                   "{ \"Name\": \"BLTestServicePublisher\" }, { \"Name\": \"JsonWsProviderBLTestService\" }", 0,
                   0, 0, false},
        WiringCase{"task without the interface",
                   "{ \"Name\": \"JsonWsCommunication\" }, { \"Name\": \"JsonWsProviderBLTestService\" }", 0, 0,
                   0, true},
        WiringCase{"a second manager for the same interface",
                   "{ \"Name\": \"JsonWsCommunication\" }, { \"Name\": \"BLTestServicePublisher\" },"
                   " { \"Name\": \"JsonWsProviderBLTestService\" },"
                   " { \"Name\": \"JsonWsProviderBLTestService\", \"Alias\": \"again\" }",
                   2, 1, 1, false}),
    qztest::caseName);

}  // namespace
