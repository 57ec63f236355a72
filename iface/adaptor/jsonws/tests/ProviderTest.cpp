/*
 * Tests how providers follow the availability of a local interface and how the task passes
 * requests and signals to them. The fixture runs a real task on a test agent, with fake queues in
 * place of network connections. A case posts a JSON text for a queue, lets the agent settle, and
 * then reads what was sent to that queue. Availability is switched through a proxy master and
 * reaches the provider as a job on the same agent, so the agent has to settle before the
 * provider's state is checked.
 */
#include "TestProviders.h"
#include "TestSupport.h"

#include "comm/DynamicProxy.h"
#include "comm/LocalProxy.h"
#include "comm/SimpleDynamicProxyMaster.h"
#include "config/Configuration.h"
#include "jsonws/DefaultCommunicationTask.h"
#include "jsonws/InterfaceStatusProvider.h"
#include "jsonws/SimpleProviderBase.h"

#include <gtest/gtest.h>

#include <memory>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {
namespace test {
namespace {

// Has no calls; only its availability matters here.
struct IThing {
    virtual ~IThing() = default;
};
struct Thing : IThing {};

// A provider of a local interface behind a proxy master, counting its deferred subscriptions.
class ThingProvider : public SimpleProviderBase {
public:
    ThingProvider(const std::string& interface, const core::Agent& agent,
                  const comm::DynamicProxy<IThing>& proxy)
        : SimpleProviderBase("PelliumBL", interface), m_Proxy(proxy) {
        // Given the member's address and not the parameter's, so the source lives as long as the
        // provider.
        setAvailabilitySource(&m_Proxy, agent);
        // Two equal steps are added, so each time they run the counter grows by 2. A growth of 1
        // would show that one of them was skipped.
        addDeferredSubscription([this] { ++subscriptions; });
        addDeferredSubscription([this] { ++subscriptions; });
        addMethodHandler("Echo", makeCounted<EchoHandler>(this, "Echo"));
    }
    // The cases read it only after the agent has settled.
    int subscriptions = 0;

private:
    comm::DynamicProxy<IThing> m_Proxy;
};

// Holds a started task that already has the status provider, so the number of providers is one
// before a case adds its own.
class Providers : public ::testing::Test {
protected:
    Providers() {
        base::config::Configuration::clear();
        task = std::make_unique<DefaultCommunicationTask>(
            core::ResourcesBinder(testModel(), runner.agent()), 0);
        status = makeCounted<InterfaceStatusProvider>(testModel());
        task->registerProvider(status);
        runner.run([this] { task->start(); });
    }
    ~Providers() override {
        // Stopped and destroyed in one job on the task's own agent, while the runner still exists.
        runner.run([this] {
            task->stop();
            task.reset();
        });
        base::config::Configuration::clear();
    }
    comm::DynamicProxy<IThing> proxyOf(comm::SimpleDynamicProxyMaster& master) {
        // The null second argument goes with an object that must not be deleted through the
        // pointer: thing is a plain member of the fixture.
        return comm::DynamicProxy<IThing>(
            comm::LocalProxy<IThing>(runner.agent(), core::AutoPtr<IThing>(&thing, nullptr)),
            &master);
    }
    core::AutoPtr<ThingProvider> makeProvider(
        comm::SimpleDynamicProxyMaster& master,
        const std::string& interface = "com.quellor.navigation.Thing") {
        return makeCounted<ThingProvider>(interface, runner.agent(), proxyOf(master));
    }
    core::AutoPtr<FakeQueue> open() {
        auto queue = makeCounted<FakeQueue>();
        // The connection is opened by a posted job. Settling makes sure that the task knows the
        // queue before the caller uses it.
        task->postOpenConnection(queue);
        runner.settle();
        return queue;
    }
    void receive(const std::string& text, const core::AutoPtr<FakeQueue>& queue) {
        task->postIncomingMessage(text, queue);
        runner.settle();
    }
    // The "list" of a GetAvailableInterfaces answer, compact.
    std::string available(const core::AutoPtr<FakeQueue>& queue) {
        // Updates pushed earlier would be counted as answers, so the queue is emptied first. It is
        // emptied again at the end, which leaves nothing of this request for the caller's own
        // checks.
        queue->clear();
        receive(
            "{\"type\":\"request\",\"component\":\"\",\"method\":"
            "\"qz.iface.adaptor.jsonws.Interface.GetAvailableInterfaces\",\"token\":1}",
            queue);
        // Returns a text that no expected list equals, so the comparison fails with a readable
        // message and sent()[0] is not read from an empty list.
        if (queue->sent().size() != 1) return "<no single answer>";
        std::string text = compact(parseReply(queue->sent()[0])["args"]["list"]);
        // The compact text ends in a newline, which is cut off here.
        text.pop_back();
        queue->clear();
        return text;
    }
    void registerUpdates(const core::AutoPtr<FakeQueue>& queue) {
        receive(
            "{\"type\":\"register\",\"component\":\"\",\"signal\":"
            "\"qz.iface.adaptor.jsonws.Interface.UpdateInterface\",\"forceSend\":true}",
            queue);
    }

    // Declared before the runner and the task, so it is destroyed after both and proxies do not
    // outlive it while the agent runs.
    Thing thing;
    RunningAgent runner;
    std::unique_ptr<DefaultCommunicationTask> task;
    core::AutoPtr<InterfaceStatusProvider> status;
};

// The master is made available before the provider even exists and does not change again.
// Registering must therefore fetch the present state, not only wait for the next change.
TEST_F(Providers, AvailabilityIsFollowedOnlyOnceTheTaskKnowsTheProvider) {
    comm::SimpleDynamicProxyMaster master;
    master.setAvailable(true);
    auto provider = makeProvider(master);
    runner.settle();
    // Built and available, but not registered: nothing arrived.
    EXPECT_FALSE(provider->isConnected());
    EXPECT_EQ(0, provider->subscriptions);
    ASSERT_TRUE(task->registerProvider(provider));
    runner.settle();
    EXPECT_TRUE(provider->isConnected());
    EXPECT_EQ(2, provider->subscriptions);
}

TEST_F(Providers, DeferredSubscriptionsRunOnEveryReturnOfTheInterface) {
    comm::SimpleDynamicProxyMaster master;
    auto provider = makeProvider(master);
    ASSERT_TRUE(task->registerProvider(provider));
    auto queue = open();
    const std::string echo =
        "{\"type\":\"request\",\"component\":\"PelliumBL\","
        "\"method\":\"com.quellor.navigation.Thing.Echo\",\"token\":5}";
    // A request for a registered provider whose interface is away is answered with an error that
    // carries the request's token, so the caller is not left waiting.
    receive(echo, queue);
    ASSERT_EQ(1u, queue->sent().size());
    EXPECT_EQ("server not connected", parseReply(queue->sent()[0])["description"].asString());
    EXPECT_EQ(5, parseReply(queue->sent()[0])["token"].asInt());

    struct Step {
        bool available;
        int subscriptions;
    } steps[] = {{true, 2}, {true, 2}, {false, 2}, {true, 4}};
    for (const Step& step : steps) {
        master.setAvailable(step.available);
        runner.settle();
        EXPECT_EQ(step.available, provider->isConnected());
        EXPECT_EQ(step.subscriptions, provider->subscriptions);
    }
    queue->clear();
    receive(echo, queue);
    EXPECT_EQ("result", parseReply(queue->sent().at(0))["type"].asString());
}

TEST_F(Providers, DynamicSubscriptionsRunNoDeferredStep) {
    // Loaded before the provider is built, which already reports dynamic subscriptions before it
    // is registered.
    base::config::Configuration::loadString(
        "[interface]\nprivate_json_dynamic_subscriptions = true\n");
    comm::SimpleDynamicProxyMaster master;
    master.setAvailable(true);
    auto provider = makeProvider(master);
    EXPECT_TRUE(provider->hasDynamicSubscriptions());
    ASSERT_TRUE(task->registerProvider(provider));
    runner.settle();
    EXPECT_TRUE(provider->isConnected());
    // The same sequence gives 2 without the setting. The provider still connects; only the
    // deferred steps are left out.
    EXPECT_EQ(0, provider->subscriptions);
}

TEST_F(Providers, AReportQueuedForAProviderThatWentIsDropped) {
    comm::SimpleDynamicProxyMaster master;
    auto provider = makeProvider(master);
    ASSERT_TRUE(task->registerProvider(provider));
    // All of this is one job, so the report queued by setAvailable() cannot run until the provider
    // is unregistered and this reference to it is dropped. It then has to find out that its target
    // has gone.
    runner.run([&] {
        master.setAvailable(true);  // queued behind this job
        task->unregisterProvider(provider);
        provider.reset();
    });
    runner.settle();
    // The one left is the status provider from the fixture.
    EXPECT_EQ(1u, task->getProviders().size());
}

TEST_F(Providers, AvailabilityChangesArePushedAndListed) {
    comm::SimpleDynamicProxyMaster thingMaster;
    comm::SimpleDynamicProxyMaster otherMaster;
    auto thing = makeProvider(thingMaster, "com.quellor.navigation.Thing");
    auto other = makeProvider(otherMaster, "com.quellor.navigation.Another");
    task->registerProvider(thing);
    task->registerProvider(other);
    // Three roles: one queue registered for updates, one registered twice and then unregistered
    // once, and one that never registers and is only used to ask for the list.
    auto subscriber = open();
    auto twice = open();
    auto bystander = open();
    registerUpdates(subscriber);
    registerUpdates(twice);
    registerUpdates(twice);
    // Registering sends nothing back, whatever forceSend says.
    EXPECT_TRUE(subscriber->sent().empty());
    receive(
        "{\"type\":\"unregister\",\"component\":\"\",\"signal\":\"qz.iface.adaptor.jsonws."
        "Interface.UpdateInterface\"}",
        twice);
    // Both test providers are registered, but neither is available yet, so only the status
    // interface is listed.
    EXPECT_EQ("[{\"component\":\"\",\"interfaces\":[\"qz.iface.adaptor.jsonws.Interface\"]}]",
              available(bystander));

    thingMaster.setAvailable(true);
    otherMaster.setAvailable(true);
    runner.settle();
    // Two changes give two signals. Each carries only the interface that changed, as the first one
    // shows, while the request below returns the whole list.
    ASSERT_EQ(2u, subscriber->sent().size());
    EXPECT_EQ(
        "{\"args\":{\"list\":[{\"component\":\"PelliumBL\",\"interfaces\":[[\"com.quellor."
        "navigation.Thing\",true]]}]},"
        "\"component\":\"\",\"signal\":\"qz.iface.adaptor.jsonws.Interface.UpdateInterface\","
        "\"type\":\"signal\"}\n",
        subscriber->sent()[0]);
    // A single unregister ends both registrations, so a repeated register is not counted.
    EXPECT_TRUE(twice->sent().empty());
    // The names are listed in alphabetical order: Another comes before Thing although it was
    // registered after it.
    EXPECT_EQ(
        "[{\"component\":\"\",\"interfaces\":[\"qz.iface.adaptor.jsonws.Interface\"]},"
        "{\"component\":\"PelliumBL\",\"interfaces\":[\"com.quellor.navigation.Another\",\"com."
        "quellor.navigation.Thing\"]}]",
        available(bystander));

    subscriber->clear();
    thingMaster.setAvailable(false);
    runner.settle();
    ASSERT_EQ(1u, subscriber->sent().size());
    EXPECT_EQ("[[\"com.quellor.navigation.Thing\",false]]\n",
              compact(parseReply(subscriber->sent()[0])["args"]["list"][0u]["interfaces"]));
    // A provider that is unregistered while available is reported gone and no longer listed.
    subscriber->clear();
    task->unregisterProvider(other);
    // Checked without settling: the update is already in the queue when unregisterProvider()
    // returns.
    EXPECT_EQ(1u, subscriber->sent().size());
    EXPECT_EQ("[{\"component\":\"\",\"interfaces\":[\"qz.iface.adaptor.jsonws.Interface\"]}]",
              available(bystander));
}

TEST_F(Providers, AClosedSubscriberGetsNoMoreUpdates) {
    comm::SimpleDynamicProxyMaster master;
    auto provider = makeProvider(master);
    task->registerProvider(provider);
    auto subscriber = open();
    registerUpdates(subscriber);
    // The queue is closed without being unregistered first, so closing alone has to end its
    // subscription.
    task->postCloseConnection(subscriber);
    runner.settle();
    master.setAvailable(true);
    runner.settle();
    EXPECT_TRUE(subscriber->sent().empty());
    // Losing its only subscriber does not remove the signal handler, which stays for later ones.
    EXPECT_TRUE(status->getSignalHandlers().at("UpdateInterface").get() != nullptr);
}

TEST_F(Providers, HandlersAreFoundByExactNameAndReplacedUnderTheSameName) {
    auto provider = makeCounted<TestProvider>("PelliumBL", "com.quellor.navigation.Test", true);
    // Both handlers are kept in local pointers, so the replaced one can still be asked for its
    // calls afterwards.
    auto first = makeCounted<EchoHandler>(provider.get(), "Echo");
    auto second = makeCounted<EchoHandler>(provider.get(), "Echo");
    provider->addMethodHandler("Echo", first);
    provider->addMethodHandler("Echo", second);
    task->registerProvider(provider);
    auto queue = open();
    receive(
        "{\"type\":\"request\",\"component\":\"PelliumBL\",\"method\":\"com.quellor.navigation."
        "Test.Echo\"}",
        queue);
    // The second handler took the place of the first and did not join it, so one request gives 0
    // and 1 calls.
    EXPECT_EQ(0, first->calls);
    EXPECT_EQ(1, second->calls);
    // The request and result names are made from the method's name with "req" and "res" in front.
    EXPECT_EQ("reqEcho", second->getRequestName());
    EXPECT_EQ("resEcho", second->getResultName());
}

}  // namespace
}  // namespace test
}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
