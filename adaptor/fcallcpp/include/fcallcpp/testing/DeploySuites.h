#pragma once

// An interface's in-process provider as the deployment wires it, and the generic tests on it:
// a serving manager publishes the interface with the recording fake, a host-side manager
// desires it and builds the provider from the proxy it is handed, on the agents the script
// names. One line instantiates the tests for an interface, at file scope:
//
//     QZ_DEPLOYED_PROVIDER_TESTS(navigation, DestinationMemory);
//
// Include it in one source of a test binary only (it defines the tests and registers the test
// managers "Test<Interface>Server" and "Test<Interface>Host").

#include "fcallcpp/testing/AdaptorWorld.h"

#include "application/Common.h"
#include "application/Conjunction.h"
#include "application/DeployInfo.h"
#include "application/Desire.h"
#include "application/IManagerFactory.h"
#include "deploy/Deploy.h"
#include "qztest/CaseName.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

namespace qz {
namespace iface {
namespace adaptor {
namespace fcallcpp {
namespace testing {

template <class P, class S, class L, class W, const char* const* N>
struct DeployedKind {
    using Provider = P;
    using Server = S;
    using Listener = L;
    using Wiring = W;
    using Mgr = typename P::ManagerInterface;
    static std::string name() { return *N; }
    static const char* caseName() { return "Deployed"; }
};

// Serves the interface with the recording fake, answering every call with a result.
template <class Kind>
class DeployedServer : public app::manager::Common, public Kind::Server {
public:
    using Mgr = typename Kind::Mgr;
    explicit DeployedServer(const core::ResourcesBinder& binder) : Common(binder) {
        this->setAutoAnswer(1);
        s_Current = this;
    }
    ~DeployedServer() override { s_Current = nullptr; }

    void provideResources(app::manager::ConjunctionList& resources) override {
        const comm::LocalProxy<Mgr> binding(
            getAgent(), core::AutoPtr<Mgr>(static_cast<Mgr*>(this), nullptr));
        resources.emplace_back(app::manager::resourceName<Mgr>(),
                               std::make_shared<app::manager::ProxyConjunction<Mgr>>(binding));
    }

    static std::atomic<DeployedServer*> s_Current;
};
template <class Kind>
std::atomic<DeployedServer<Kind>*> DeployedServer<Kind>::s_Current{nullptr};

// Owns the provider, as the application's provider managers do.
template <class Kind>
class DeployedHost : public app::manager::Common {
public:
    using Provider = typename Kind::Provider;
    explicit DeployedHost(const core::ResourcesBinder& binder) : Common(binder) {
        s_Current = this;
    }
    ~DeployedHost() override { s_Current = nullptr; }

    void declareResources(app::manager::DesireList& desires) override {
        app::manager::Desire::addProxy<typename Kind::Mgr>(desires);
    }
    bool connectResources(app::deploy::DeployInfo& info) override {
        typename Provider::Proxy proxy;
        const bool bound = info.getProxy(proxy, std::string());
        provider.reset(new Provider(proxy, getModel(), getAgent()));
        return bound;
    }

    std::unique_ptr<Provider> provider;
    static std::atomic<DeployedHost*> s_Current;
};
template <class Kind>
std::atomic<DeployedHost<Kind>*> DeployedHost<Kind>::s_Current{nullptr};

template <class Manager>
class DeployedFactory : public app::manager::IManagerFactory {
public:
    explicit DeployedFactory(std::string name) : m_Name(std::move(name)) {}
    std::shared_ptr<app::manager::Common> create(const core::ResourcesBinder& binder) override {
        return std::make_shared<Manager>(binder);
    }
    std::string getName() const override { return m_Name; }
    bool isInternal() const override { return false; }

private:
    std::string m_Name;
};

// The deployment of one serving and one hosting manager, each on an agent of its own, and a
// client of the host's provider with a recording listener that has heard the interface come.
template <class Kind>
class DeployedWorld {
public:
    DeployedWorld() {
        static const app::manager::FactoryRegistration serverFactory(
            std::make_shared<DeployedFactory<DeployedServer<Kind>>>(serverName()));
        static const app::manager::FactoryRegistration hostFactory(
            std::make_shared<DeployedFactory<DeployedHost<Kind>>>(hostName()));
        deploy = app::deploy::Deploy::create();
        started = deploy->start("deploy.json", R"({
            "Agents": [ { "Name": "serving" }, { "Name": "hosting" } ],
            "Instances": [ { "Name": ")" + serverName() + R"(", "ServiceAgent": "serving" },
                           { "Name": ")" + hostName() + R"(", "ServiceAgent": "hosting" } ] })");
        host = DeployedHost<Kind>::s_Current;
        server = DeployedServer<Kind>::s_Current;
        if (started && host && server && host->provider) {
            client = host->provider->createClient();
            if (client) client->addListener(&listener);
        }
    }
    ~DeployedWorld() {
        client.reset();
        if (deploy) deploy->stop();
    }
    // Whether the deployment started and the client heard the interface come.
    bool ready() { return started && client && listener.waitFor("onAvailable"); }

    static std::string serverName() { return "Test" + Kind::name() + "Server"; }
    static std::string hostName() { return "Test" + Kind::name() + "Host"; }

    std::shared_ptr<app::deploy::Deploy> deploy;
    bool started = false;
    DeployedHost<Kind>* host = nullptr;
    DeployedServer<Kind>* server = nullptr;
    typename Kind::Provider::ClientPtr client;
    typename Kind::Listener listener;
};

template <class Kind>
class DeployedProvider : public ::testing::Test {};
TYPED_TEST_SUITE_P(DeployedProvider);

// Every operation reaches the published server and its result comes back to the caller's token;
// every attribute signs in, delivers the server's value and signs out when the client goes.
TYPED_TEST_P(DeployedProvider, EveryCallAndSubscriptionReachesThePublishedServerAndBack) {
    using Wiring = typename TypeParam::Wiring;
    DeployedWorld<TypeParam> world;
    ASSERT_TRUE(world.ready());
    for (const auto& c : Wiring::operations()) c.issue(*world.client, token(c.index));
    for (const auto& c : Wiring::operations()) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(world.listener.waitFor(c.resultCallback));
        EXPECT_EQ(token(c.index), world.listener.events(c.resultCallback).at(0).token);
    }
    for (const auto& c : Wiring::attributes()) {
        SCOPED_TRACE(c.name);
        c.subscribe(*world.client);
        ASSERT_TRUE(world.server->waitForEvent(FakeServer::EventKind::SIGN_IN, c.index));
        c.push(*world.server);
        ASSERT_TRUE(world.listener.waitFor(c.valueCallback));
        EXPECT_EQ(c.valueArguments, world.listener.events(c.valueCallback).back().arguments);
    }
    world.client->reset();
    for (const auto& c : Wiring::attributes()) {
        EXPECT_TRUE(world.server->waitForEvent(FakeServer::EventKind::SIGN_OUT, c.index)) << c.name;
    }
}

REGISTER_TYPED_TEST_SUITE_P(DeployedProvider,
                            EveryCallAndSubscriptionReachesThePublishedServerAndBack);

}  // namespace testing
}  // namespace fcallcpp
}  // namespace adaptor
}  // namespace iface
}  // namespace qz

// The deployed suite for the interface <Interface> of module com.quellor.<module>; the kind is
// named testing::Interface##Deployed for the interface's own deployed tests.
#define QZ_DEPLOYED_PROVIDER_TESTS(module, Interface)                                           \
    namespace qz::iface::adaptor::fcallcpp::testing {                                           \
    inline const char* const Interface##DeployedName = #Interface;                              \
    using Interface##Deployed = DeployedKind<                                                   \
        ::qz::iface::adaptor::fcallcpp::com::quellor::module::Interface##Provider,              \
        ::qz::iface::testing::com::quellor::module::Interface##FakeServer,                      \
        ::qz::iface::testing::com::quellor::module::Interface##RecordingListener,               \
        ::qz::iface::testing::com::quellor::module::Interface##Wiring, &Interface##DeployedName>; \
    INSTANTIATE_TYPED_TEST_SUITE_P(Interface, DeployedProvider, Interface##Deployed,            \
                                   ::qztest::TypeName);                                         \
    }                                                                                           \
    static_assert(true, "")
