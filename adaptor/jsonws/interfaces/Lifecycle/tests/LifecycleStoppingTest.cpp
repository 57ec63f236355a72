// Lifecycle's JSON provider while the task's agent stops: a draining agent refuses new jobs but
// still runs the queued ones, so a subscription's status or a call's answer may already wait in
// the queue when the next job of it is refused. Whatever is queued must still find its
// subscription or call alive, and nothing may be left behind once the provider has gone.

#include "ProviderWorld.h"

#include "fcallcpp/testing/CountingModel.h"
#include "fcallcpp/testing/RefusingAgent.h"
#include "idl/jsonws/navigation/LifecycleProvider.h"
#include "idl/testing/navigation/Lifecycle.h"
#include "qztest/Agents.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qz::iface::adaptor::jsonws::test {
namespace {

namespace mgr = ::qz::iface::mgr::com::quellor::navigation;
namespace fake = ::qz::iface::testing::com::quellor::navigation;
using Provider = com::quellor::navigation::LifecycleProvider;
using Mgr = Provider::Interface;
using State = mgr::Lifecycle::StateOfOperationAttribute;
using Status = mgr::Lifecycle::StateOfOperationStatus;
using Enum = mgr::LifecycleTypes::StateOfOperationEnum;
using Version = mgr::Lifecycle::GetSystemVersionOperation;
using Lines = std::vector<std::string>;
using fcallcpp::testing::CountingModel;
using fcallcpp::testing::RefusingAgent;

// What the connection was sent since the last look.
Lines taken(const core::AutoPtr<FakeQueue>& queue) {
    return ProviderWorld<Provider, fake::LifecycleFakeServer>::taken(queue);
}

// The provider on a task whose agent can refuse posts, and whose blocks the model counts; with
// dynamic subscriptions, so that only what a peer registers is subscribed.
struct StoppingWorld {
    explicit StoppingWorld(CountingModel& model)
        : gate(new RefusingAgent()),
          serverGate(new RefusingAgent()),
          taskAgent(qztest::startedAgent("JsonWsTask", gate)),
          serverAgent(qztest::startedAgent("fake-server", serverGate)) {
        base::config::Configuration::clear();
        base::config::Configuration::loadString(
            "[interface]\nprivate_json_dynamic_subscriptions = true\n");
        master.setAvailable(true);
        task = std::make_unique<DefaultCommunicationTask>(core::ResourcesBinder(&model, taskAgent),
                                                          0);
        run([this] { task->start(); });
        proxy = comm::DynamicProxy<Mgr>(
            comm::LocalProxy<Mgr>(serverAgent, core::AutoPtr<Mgr>(&server, nullptr)), &master);
        provider = makeCounted<Provider>(task.get(), proxy, "PelliumBL", Provider::INTERFACE_NAME);
        task->registerProvider(provider);
        settle();
    }

    ~StoppingWorld() {
        gate->refuse(false);
        serverGate->refuse(false);
        run([this] {
            provider.reset();
            task->stop();
            task.reset();
        });
        qztest::settle(serverAgent);
        serverAgent.getImplementation()->stop();
        taskAgent.getImplementation()->stop();
        serverAgent.getImplementation()->join();
        taskAgent.getImplementation()->join();
        // A stopped agent closes the process-wide start-up gate; agents started later need it.
        serverAgent.getImplementation()->detach();
        taskAgent.getImplementation()->detach();
        base::config::Configuration::clear();
    }

    void run(const std::function<void()>& function) {
        ASSERT_TRUE(qztest::runOnAgent(taskAgent, function));
    }
    void settle() {
        for (int i = 0; i < 4; ++i) {
            qztest::settle(taskAgent);
            qztest::settle(serverAgent);
        }
        qztest::settle(taskAgent);
    }
    void receive(const core::AutoPtr<FakeQueue>& queue, const std::string& text) {
        task->postIncomingMessage(text, queue);
        settle();
    }
    std::string message(const std::string& type, const std::string& rest) const {
        return "{\"type\":\"" + type + "\",\"component\":\"PelliumBL\"," + rest + "}";
    }
    std::string signal(const std::string& type) const {
        return message(type, "\"signal\":\"" + std::string(Provider::INTERFACE_NAME) +
                                 ".StateOfOperation\"");
    }

    // Keeps the task's agent busy until release(): what is posted meanwhile queues behind it.
    // The release orders nothing, as a provider's thread is not ordered with the task's agent:
    // a thread sanitizer sees what the test thread did to a subscription against what the
    // queued jobs do after it.
    void hold() { holdAgent(taskAgent); }
    // The same with the manager's agent: a trigger posted meanwhile waits for it.
    void holdServer() { holdAgent(serverAgent); }
    void holdAgent(const core::Agent& agent) {
        auto held = m_Held;
        held->store(true);
        core::exec::Procedure busy([held](bool) {
            while (held->load(std::memory_order_relaxed))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        ASSERT_TRUE(agent.post(busy));
    }
    void release() { m_Held->store(false, std::memory_order_relaxed); }
    // Waits, without posting to the agent, until the model holds fewer blocks than `live`.
    static bool waitBelow(const CountingModel& model, long live) {
        for (int i = 0; i < 5000 && model.live() >= live; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return model.live() < live;
    }

    RefusingAgent* gate;
    RefusingAgent* serverGate;  // the manager's agent
    core::Agent taskAgent;
    core::Agent serverAgent;
    fake::LifecycleFakeServer server;
    comm::SimpleDynamicProxyMaster master;
    comm::DynamicProxy<Mgr> proxy;
    std::unique_ptr<DefaultCommunicationTask> task;
    core::AutoPtr<Provider> provider;

private:
    std::shared_ptr<std::atomic<bool>> m_Held = std::make_shared<std::atomic<bool>>(false);
};

// A status queued behind a busy agent, then the subscription's end: the end job queued, or
// refused as by a draining agent (the end then ends the subscription on the provider's thread
// while the status may be running on the agent). The subscription lives until the status has
// run (which a peer that signed out, or a cancelled one, does not see) and goes with it.
TEST(JsonProviderStopping, AQueuedStatusOutlivesTheEndOfItsSubscription) {
    struct Case {
        const char* name;
        bool signedOut;  // the peer unregistered first (the close answers its sign-out)
        bool refused;    // the agent refuses the end's job
        Lines sent;      // what the peer receives after the end
    };
    const std::string cancelled =
        "{\"builtinError\":\"RegistrationCancelled\",\"component\":\"PelliumBL\","
        "\"description\":\"subscription cancelled from server\",\"signal\":\"" +
        std::string(Provider::INTERFACE_NAME) + ".StateOfOperation\",\"type\":\"error\"}";
    const std::string started = "{\"args\":{\"stateOfOperation\":\"STARTED\"},"
                                "\"component\":\"PelliumBL\",\"signal\":\"" +
                                std::string(Provider::INTERFACE_NAME) +
                                ".StateOfOperation\",\"type\":\"signal\"}";
    const Case cases[] = {
        {"close queued", true, false, {}},
        {"close refused", true, true, {}},
        {"cancellation queued", false, false, {started, cancelled}},
        {"cancellation refused", false, true, {started}},
    };
    // A thread sanitizer keeps only a few accesses per word, so one round of a refused end may
    // miss an unordered access: those run several rounds.
    for (int round = 0; round < 10; ++round) {
        for (const Case& c : cases) {
            if (round > 0 && !c.refused) continue;
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
            CountingModel model;
            {
                StoppingWorld world(model);
                auto queue = makeCounted<FakeQueue>();
                world.task->postOpenConnection(queue);
                world.receive(queue, world.signal("register"));
                ASSERT_EQ(1u, world.server.subscriberCount<State>());
                if (c.signedOut) {
                    world.server.setCloseOnSignOut(false);
                    world.receive(queue, world.signal("unregister"));
                    ASSERT_TRUE(world.server.waitForEvent(
                        fake::LifecycleFakeServer::EventKind::SIGN_OUT, State::INDEX));
                }
                queue->clear();
                const long subscribed = model.live();

                world.hold();
                world.server.push<State>(Status{Enum::STARTED});
                world.gate->refuse(c.refused);
                if (c.signedOut)
                    world.server.closeAll<State>();
                else
                    world.server.cancelAll<State>();
                world.gate->refuse(false);
                const long queued = model.live();
                EXPECT_EQ(subscribed + (c.refused ? 1 : 2), queued)
                    << "the subscription stays while its status is queued";
                world.release();
                EXPECT_TRUE(StoppingWorld::waitBelow(model, queued)) << "the status ran";
                world.settle();
                EXPECT_EQ(c.sent, taken(queue));
                if (c.signedOut || !c.refused) {
                    EXPECT_EQ(subscribed - 1, model.live()) << "the status was the last to hold it";
                }
            }
            EXPECT_EQ(0, model.live()) << "nothing left once the provider and its task are gone";
        }
    }
}

// A peer signs out, and while the sign-out waits on the manager's agent the manager ends the
// subscription itself (as it does when it stops). The subscription ends for the provider at
// once, but its record stays until the queued sign-out has run: the manager never meets a freed
// record, nor a new subscription at the address of the one it is told to sign out.
TEST(JsonProviderStopping, ARecordStaysWhileItsSignOutIsQueued) {
    CountingModel model;
    {
        StoppingWorld world(model);
        auto queue = makeCounted<FakeQueue>();
        world.task->postOpenConnection(queue);
        world.receive(queue, world.signal("register"));
        ASSERT_EQ(1u, world.server.subscriberCount<State>());
        const long subscribed = model.live();

        world.holdServer();
        world.task->postIncomingMessage(world.signal("unregister"), queue);
        ASSERT_TRUE(qztest::settle(world.taskAgent));  // the sign-out now waits on the server
        world.server.cancelAll<State>();
        ASSERT_TRUE(qztest::settle(world.taskAgent));  // the cancellation ended it
        EXPECT_EQ(subscribed, model.live()) << "the record stays while its sign-out is queued";
        world.release();
        ASSERT_TRUE(world.server.waitForEvent(fake::LifecycleFakeServer::EventKind::SIGN_OUT,
                                              State::INDEX));
        world.settle();
        EXPECT_EQ(subscribed - 1, model.live()) << "the sign-out let the record go";
    }
    EXPECT_EQ(0, model.live());
}

// When the provider goes while the manager's agent takes no jobs, its sign-out cannot be posted:
// the subscription ends there for good, so that what the manager still does with the handle it
// holds (a cancellation when it stops) reaches no processor that has gone, and the record goes
// with that handle.
TEST(JsonProviderStopping, ASubscriptionWhoseSignOutCannotBePostedEndsWithItsProvider) {
    CountingModel model;
    {
        StoppingWorld world(model);
        auto queue = makeCounted<FakeQueue>();
        world.task->postOpenConnection(queue);
        world.receive(queue, world.signal("register"));
        ASSERT_EQ(1u, world.server.subscriberCount<State>());
        world.serverGate->refuse(true);
        world.run([&world] {
            world.task->unregisterProvider(world.provider);
            world.provider.reset();
        });
        world.serverGate->refuse(false);
        world.settle();
        queue->clear();
        const long withRecord = model.live();
        world.server.cancelAll<State>();
        world.settle();
        EXPECT_EQ(withRecord - 1, model.live()) << "the manager's handle was the record's last";
        EXPECT_EQ(Lines{}, taken(queue));
    }
    EXPECT_EQ(0, model.live());
}

// A call answered while the agent is busy: the answer queued before the agent refuses reaches
// the peer; one the agent refuses is dropped with its call. Neither keeps the call.
TEST(JsonProviderStopping, AnAnswerQueuedIsSentAndARefusedOneIsDropped) {
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "queued");
        CountingModel model;
        {
            StoppingWorld world(model);
            auto queue = makeCounted<FakeQueue>();
            world.task->postOpenConnection(queue);
            world.receive(queue, world.message("request", "\"method\":\"" +
                                                              std::string(Provider::INTERFACE_NAME) +
                                                              ".GetSystemVersion\",\"token\":9"));
            ASSERT_EQ(1u, world.server.pendingCalls<Version>());
            const long issued = model.live();

            world.hold();
            world.gate->refuse(refused);
            ASSERT_TRUE(world.server.answer<Version>(1, [](mgr::Lifecycle::GetSystemVersionRecord& r) {
                r.m_Result.SystemVersion = "7";
                return true;
            }));
            world.gate->refuse(false);
            world.release();
            world.settle();
            const Lines answered{
                "{\"args\":{\"SystemVersion\":\"7\"},\"component\":\"PelliumBL\",\"method\":\"" +
                std::string(Provider::INTERFACE_NAME) +
                ".GetSystemVersion\",\"token\":9,\"type\":\"result\"}"};
            EXPECT_EQ(refused ? Lines{} : answered,
                      taken(queue));
            EXPECT_EQ(issued - 1, model.live()) << "the call went with its answer";
        }
        EXPECT_EQ(0, model.live());
    }
}

}  // namespace
}  // namespace qz::iface::adaptor::jsonws::test
