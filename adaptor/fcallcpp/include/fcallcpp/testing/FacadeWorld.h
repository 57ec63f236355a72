#pragma once

// One facade on the whole road with real agents, for tests: the facade on an agent of its own,
// a consumer on another (a client object of the interface's in-process provider, bound to the
// facade through a proxy that follows the facade's availability, with a recording listener) and
// a recording fake host service attached to the facade.

#include "fcallcpp/testing/AdaptorWorld.h"

#include <memory>

namespace qz {
namespace iface {
namespace adaptor {
namespace fcallcpp {
namespace testing {

template <class Facade, class Provider, class Host, class Listener>
struct FacadeWorld {
    using Mgr = typename Provider::ManagerInterface;
    using Sdk = typename Provider::ClientInterface;
    using Proxy = typename Provider::Proxy;

    // attach: the host is attached at once (not yet available). A consumer that does not follow
    // the facade's availability reaches the facade also while it is unavailable.
    explicit FacadeWorld(bool attach = true, bool followAvailability = true)
        : facadeAgent(startedAgent("facade")), clientAgent(startedAgent("consumer")) {
        facade.reset(new Facade(facadeAgent));
        comm::LocalProxy<Mgr> local(facadeAgent, core::AutoPtr<Mgr>(facade.get(), nullptr));
        proxy = followAvailability ? Proxy(local, &facade->getMaster()) : Proxy(local);
        provider.reset(new Provider(proxy, &model, clientAgent));
        client = provider->createClient();
        client->addListener(&listener);
        if (attach) facade->attachImplementation(&host);
    }

    ~FacadeWorld() {
        if (client) client->reset();
        client.reset();
        settleAll();
        facade.reset();
        settleAll();
        provider.reset();
        facadeAgent.getImplementation()->stop();
        clientAgent.getImplementation()->stop();
        facadeAgent.getImplementation()->join();
        clientAgent.getImplementation()->join();
    }

    void settleAll() {
        for (int round = 0; round < 3; ++round) {
            settle(facadeAgent);
            settle(clientAgent);
        }
    }

    // The host reports itself available and the consumer has seen it.
    bool available() {
        const std::size_t seen = listener.events("onAvailable").size();
        facade->onAvailable(&host);
        return listener.waitFor("onAvailable", seen + 1);
    }

    CountingModel model;
    core::Agent facadeAgent;
    core::Agent clientAgent;
    Host host;
    std::unique_ptr<Facade> facade;
    Proxy proxy;
    std::unique_ptr<Provider> provider;
    typename Provider::ClientPtr client;
    Listener listener;
};

}  // namespace testing
}  // namespace fcallcpp
}  // namespace adaptor
}  // namespace iface
}  // namespace qz

// The names a facade test works with, at namespace scope: `sdk` and `fake` for the module's
// client side and recording fakes, its `Facade`, `Provider` and `World`, and `token`.
#define QZ_FACADE_CASES(module, Interface)                                                          \
    namespace sdk = ::qz::sdk::com::quellor::module;                                                \
    namespace fake = ::qz::iface::testing::com::quellor::module;                                    \
    using Facade = ::qz::iface::adaptor::fcallcpp::com::quellor::module::Interface##Facade;         \
    using Provider = ::qz::iface::adaptor::fcallcpp::com::quellor::module::Interface##Provider;     \
    using World = ::qz::iface::adaptor::fcallcpp::testing::FacadeWorld<                             \
        Facade, Provider, fake::Interface##FakeHost, fake::Interface##RecordingListener>;           \
    using ::qz::iface::adaptor::fcallcpp::testing::token
