// DestinationMemory in process as the deployment wires it: a serving manager publishes the
// interface, a host-side manager desires it and builds the provider from the proxy it is
// handed, on the agents the script names.

#include "fcallcpp/testing/AdaptorWorld.h"
#include "idl/fcallcpp/navigation/DestinationMemoryProvider.h"
#include "idl/testing/navigation/DestinationMemory.h"

#include "application/Common.h"
#include "application/Conjunction.h"
#include "application/DeployInfo.h"
#include "application/Desire.h"
#include "application/IManagerFactory.h"
#include "deploy/Deploy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

namespace {

namespace mgr = qz::iface::mgr::com::quellor::navigation;
namespace fake = qz::iface::testing::com::quellor::navigation;
using Provider = qz::iface::adaptor::fcallcpp::com::quellor::navigation::DestinationMemoryProvider;
using EventKind = qz::iface::adaptor::fcallcpp::testing::FakeServer::EventKind;
using qz::iface::adaptor::fcallcpp::testing::token;

// Serves DestinationMemory with the recording fake, answering every call with a result.
class ServerManager : public qz::app::manager::Common, public fake::DestinationMemoryFakeServer {
public:
    explicit ServerManager(const qz::core::ResourcesBinder& binder) : Common(binder) {
        setAutoAnswer(1);
        s_Current = this;
    }
    ~ServerManager() override { s_Current = nullptr; }

    void provideResources(qz::app::manager::ConjunctionList& resources) override {
        const qz::comm::LocalProxy<mgr::DestinationMemory> binding(
            getAgent(), qz::core::AutoPtr<mgr::DestinationMemory>(
                            static_cast<mgr::DestinationMemory*>(this), nullptr));
        resources.emplace_back(
            qz::app::manager::resourceName<mgr::DestinationMemory>(),
            std::make_shared<qz::app::manager::ProxyConjunction<mgr::DestinationMemory>>(binding));
    }

    static std::atomic<ServerManager*> s_Current;
};
std::atomic<ServerManager*> ServerManager::s_Current{nullptr};

// Owns the provider, as the application's provider managers do.
class HostManager : public qz::app::manager::Common {
public:
    explicit HostManager(const qz::core::ResourcesBinder& binder) : Common(binder) {
        s_Current = this;
    }
    ~HostManager() override { s_Current = nullptr; }

    void declareResources(qz::app::manager::DesireList& desires) override {
        qz::app::manager::Desire::addProxy<mgr::DestinationMemory>(desires);
    }
    bool connectResources(qz::app::deploy::DeployInfo& info) override {
        Provider::Proxy proxy;
        const bool bound = info.getProxy(proxy, std::string());
        provider.reset(new Provider(proxy, getModel(), getAgent()));
        return bound;
    }

    std::unique_ptr<Provider> provider;
    static std::atomic<HostManager*> s_Current;
};
std::atomic<HostManager*> HostManager::s_Current{nullptr};

template <class Manager>
class Factory : public qz::app::manager::IManagerFactory {
public:
    explicit Factory(std::string name) : m_Name(std::move(name)) {}
    std::shared_ptr<qz::app::manager::Common> create(
        const qz::core::ResourcesBinder& binder) override {
        return std::make_shared<Manager>(binder);
    }
    std::string getName() const override { return m_Name; }
    bool isInternal() const override { return false; }

private:
    std::string m_Name;
};

const qz::app::manager::FactoryRegistration serverFactory(
    std::make_shared<Factory<ServerManager>>("TestDestinationMemoryServer"));
const qz::app::manager::FactoryRegistration hostFactory(
    std::make_shared<Factory<HostManager>>("TestDestinationMemoryHost"));

TEST(DestinationMemoryDeployed, HostClientReachesThePublishedServerAndBack) {
    auto deploy = qz::app::deploy::Deploy::create();
    ASSERT_TRUE(deploy->start("deploy.json", R"({
        "Agents": [ { "Name": "serving" }, { "Name": "hosting" } ],
        "Instances": [ { "Name": "TestDestinationMemoryServer", "ServiceAgent": "serving" },
                       { "Name": "TestDestinationMemoryHost", "ServiceAgent": "hosting" } ] })"));
    HostManager* host = HostManager::s_Current;
    ServerManager* server = ServerManager::s_Current;
    ASSERT_TRUE(host && server && host->provider);

    Provider::ClientPtr client = host->provider->createClient();
    ASSERT_TRUE(client);
    fake::DestinationMemoryRecordingListener listener;
    client->addListener(&listener);
    ASSERT_TRUE(listener.waitFor("onAvailable"));
    client->RemoveAllRoutes(token(8));
    ASSERT_TRUE(listener.waitFor("onRemoveAllRoutes"));
    EXPECT_EQ(token(8), listener.events("onRemoveAllRoutes")[0].token);

    client->subscribeLastGuidedRouteNumberOfWaypointsReached();
    using Attribute = mgr::DestinationMemory::LastGuidedRouteNumberOfWaypointsReachedAttribute;
    ASSERT_TRUE(server->waitForEvent(EventKind::SIGN_IN, Attribute::INDEX));
    server->push<Attribute>(
        mgr::DestinationMemory::LastGuidedRouteNumberOfWaypointsReachedStatus{3});
    ASSERT_TRUE(listener.waitFor("onLastGuidedRouteNumberOfWaypointsReached"));
    EXPECT_EQ("lastGuidedRouteNumberOfWaypointsReached=3",
              listener.events("onLastGuidedRouteNumberOfWaypointsReached")[0].arguments);

    client->reset();
    ASSERT_TRUE(server->waitForEvent(EventKind::SIGN_OUT, Attribute::INDEX));
    client.reset();
    deploy->stop();
}

}  // namespace
