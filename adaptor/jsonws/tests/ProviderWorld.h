#pragma once

// One generated JSON provider on the whole road for tests: the communication task on an agent
// of its own with fake connections, the provider registered with it, and a recording fake of the
// manager-side interface on its own agent behind a proxy master that the test can switch.

#include "TestSupport.h"

#include "fcallcpp/testing/AdaptorWorld.h"

#include "comm/DynamicProxy.h"
#include "comm/LocalProxy.h"
#include "comm/SimpleDynamicProxyMaster.h"
#include "config/Configuration.h"
#include "jsonws/DefaultCommunicationTask.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qz::iface::adaptor::jsonws::test {

template <class P, class Server>
struct ProviderWorld {
    using Mgr = typename P::Interface;

    explicit ProviderWorld(bool dynamicSubscriptions = false)
        : serverAgent(fcallcpp::testing::startedAgent("fake-server")) {
        base::config::Configuration::clear();
        if (dynamicSubscriptions)
            base::config::Configuration::loadString(
                "[interface]\nprivate_json_dynamic_subscriptions = true\n");
        master.setAvailable(true);
        task = std::make_unique<DefaultCommunicationTask>(
            core::ResourcesBinder(testModel(), runner.agent()), 0);
        runner.run([this] { task->start(); });
        proxy = comm::DynamicProxy<Mgr>(
            comm::LocalProxy<Mgr>(serverAgent, core::AutoPtr<Mgr>(&server, nullptr)), &master);
        provider = makeCounted<P>(task.get(), proxy, "PelliumBL", P::INTERFACE_NAME);
        task->registerProvider(provider);
        settle();
    }

    ~ProviderWorld() {
        runner.run([this] {
            provider.reset();
            task->stop();
            task.reset();
        });
        fcallcpp::testing::settle(serverAgent);
        serverAgent.getImplementation()->stop();
        base::config::Configuration::clear();
    }

    // Lets the jobs that bounce between the task's and the server's agents run out.
    void settle() {
        for (int i = 0; i < 4; ++i) {
            runner.settle();
            fcallcpp::testing::settle(serverAgent);
        }
        runner.settle();
    }

    core::AutoPtr<FakeQueue> open() {
        auto queue = makeCounted<FakeQueue>();
        task->postOpenConnection(queue);
        runner.settle();
        return queue;
    }
    void close(const core::AutoPtr<FakeQueue>& queue) {
        task->postCloseConnection(queue);
        settle();
    }
    // Posts one incoming text and lets everything it causes run.
    void receive(const core::AutoPtr<FakeQueue>& queue, const std::string& text) {
        task->postIncomingMessage(text, queue);
        settle();
    }

    std::string request(const std::string& method, const std::string& rest) const {
        return "{\"type\":\"request\",\"component\":\"PelliumBL\",\"method\":\"" +
               std::string(P::INTERFACE_NAME) + "." + method + "\"" + rest + "}";
    }
    std::string registration(const std::string& signal, bool forceSend) const {
        return "{\"type\":\"register\",\"component\":\"PelliumBL\",\"signal\":\"" +
               std::string(P::INTERFACE_NAME) + "." + signal + "\"" +
               (forceSend ? ",\"forceSend\":true" : "") + "}";
    }
    std::string unregistration(const std::string& signal) const {
        return "{\"type\":\"unregister\",\"component\":\"PelliumBL\",\"signal\":\"" +
               std::string(P::INTERFACE_NAME) + "." + signal + "\"}";
    }

    // The provider's handlers are exactly the operations and attributes of the interface's
    // wiring table (in declaration order there), so many of each.
    template <class Wiring>
    void expectNameTable(std::size_t operations, std::size_t attributes) const {
        std::set<std::string> wanted, methods, wantedSignals, signals;
        for (const auto& c : Wiring::operations()) wanted.insert(c.name);
        for (const auto& c : Wiring::attributes()) wantedSignals.insert(c.name);
        for (const auto& entry : provider->getMethodHandlers()) methods.insert(entry.first);
        for (const auto& entry : provider->getSignalHandlers()) signals.insert(entry.first);
        EXPECT_EQ(operations, wanted.size());
        EXPECT_EQ(attributes, wantedSignals.size());
        EXPECT_EQ(wanted, methods);
        EXPECT_EQ(wantedSignals, signals);
    }

    // What the connection was sent since the last call, each text compact without its line feed.
    static std::vector<std::string> taken(const core::AutoPtr<FakeQueue>& queue) {
        std::vector<std::string> out;
        for (const std::string& text : queue->sent()) {
            std::string line = compact(parseReply(text));
            if (!line.empty() && line.back() == '\n') line.pop_back();
            out.push_back(line);
        }
        queue->clear();
        return out;
    }

    RunningAgent runner{"JsonWsTask"};
    core::Agent serverAgent;
    Server server;
    comm::SimpleDynamicProxyMaster master;
    comm::DynamicProxy<Mgr> proxy;
    std::unique_ptr<DefaultCommunicationTask> task;
    core::AutoPtr<P> provider;
};

}  // namespace qz::iface::adaptor::jsonws::test
