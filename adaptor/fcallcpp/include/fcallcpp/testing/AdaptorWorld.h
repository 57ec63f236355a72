#pragma once

// One in-process adaptor on the whole road with real agents, for tests: the provider of an
// interface and a recording fake server, each on an agent of its own, one client object of the
// provider and one recording listener. The server's agent can refuse posts on demand; the
// proxy can be a plain binding, follow a proxy master, or be unbound.

#include "fcallcpp/testing/CountingModel.h"
#include "fcallcpp/testing/FakeServer.h"
#include "fcallcpp/testing/RefusingAgent.h"

#include "qztest/Agents.h"

#include "comm/SimpleDynamicProxyMaster.h"
#include "core/Agent.h"
#include "core/AutoPtr.h"
#include "core/Procedure.h"
#include "core/ThreadedAgentBuilder.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace qz {
namespace iface {
namespace adaptor {
namespace fcallcpp {
namespace testing {

// The shared agent helpers of every test (qztest/Agents.h), under the names the adaptors' tests
// use.
using ::qztest::settle;
using ::qztest::startedAgent;

// A caller token that is easy to tell apart.
inline void* token(int n) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x1000 + n));
}

template <class Provider, class Server, class Listener>
struct AdaptorWorld {
    using Mgr = typename Provider::ManagerInterface;
    using Sdk = typename Provider::ClientInterface;
    using Proxy = typename Provider::Proxy;
    enum Binding { PLAIN, MASTERED, UNBOUND };

    // Serves the recording fake, or the given implementation of the interface.
    explicit AdaptorWorld(Binding binding = PLAIN, Mgr* target = nullptr)
        : serverGate(new RefusingAgent()),
          serverAgent(startedAgent("fake-server", serverGate)),
          clientAgent(startedAgent("client")) {
        comm::LocalProxy<Mgr> local(serverAgent,
                                    core::AutoPtr<Mgr>(target ? target : &server, nullptr));
        if (binding == PLAIN) proxy = Proxy(local);
        if (binding == MASTERED) proxy = Proxy(local, &master);
        provider.reset(new Provider(proxy, &model, clientAgent));
        client = provider->createClient();
    }

    ~AdaptorWorld() {
        if (client) client->reset();
        client.reset();
        settleAll();
        serverGate->refuse(false);
        server.answerAll(0);
        settleAll();
        serverAgent.getImplementation()->stop();
        clientAgent.getImplementation()->stop();
        serverAgent.getImplementation()->join();
        clientAgent.getImplementation()->join();
    }

    void settleAll() {
        for (int round = 0; round < 3; ++round) {
            settle(serverAgent);
            settle(clientAgent);
        }
    }

    // Subscribes and waits until the sign-in reached the server and its first value is in.
    bool subscribed(int attribute, void (Sdk::*subscribe)()) {
        ((*client).*subscribe)();
        if (!server.waitForEvent(FakeServer::EventKind::SIGN_IN, attribute)) return false;
        settleAll();
        return true;
    }

    CountingModel model;
    RefusingAgent* serverGate;  // owned by serverAgent
    core::Agent serverAgent;
    core::Agent clientAgent;
    Server server;
    comm::SimpleDynamicProxyMaster master;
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

// The names an interface's in-process provider test works with, at namespace scope: `sdk`, `mgr`
// and `fake` for the module's client side, manager side and recording fakes, its `Provider` and
// `World`, `EventKind` and `token`.
#define QZ_IN_PROCESS_PROVIDER_CASES(module, Interface)                                             \
    namespace sdk = ::qz::sdk::com::quellor::module;                                                \
    namespace mgr = ::qz::iface::mgr::com::quellor::module;                                         \
    namespace fake = ::qz::iface::testing::com::quellor::module;                                    \
    using Provider = ::qz::iface::adaptor::fcallcpp::com::quellor::module::Interface##Provider;     \
    using World = ::qz::iface::adaptor::fcallcpp::testing::AdaptorWorld<                            \
        Provider, fake::Interface##FakeServer, fake::Interface##RecordingListener>;                 \
    using EventKind = ::qz::iface::adaptor::fcallcpp::testing::FakeServer::EventKind;               \
    using ::qz::iface::adaptor::fcallcpp::testing::token
