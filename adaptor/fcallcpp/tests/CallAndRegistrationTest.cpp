// Calls and subscriptions of an in-process client on the road through real agents: every call
// answered exactly once, every subscription signed in at most once and ended once, and the
// blocks each step takes from the client's memory model.

#include "ProbeWorld.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace probe {
namespace {

using Configure = mgr::Probe::ConfigureOperation;
using GetVersion = mgr::Probe::GetVersionOperation;
using SpeedAttr = mgr::Probe::SpeedAttribute;
using ClearTurnList = mgr::Probe::ClearTurnListAttribute;

// Holds an agent's thread in one job until released. It goes only once the job has let go of
// it: the job still reads its members after the release.
class Blocker {
public:
    // Returns once the job is running on the agent's thread, so that whatever is posted next has
    // to queue behind it. If the post is refused the test is marked as failed and the constructor
    // does not wait, since no job would come to set m_Running.
    explicit Blocker(const Agent& agent) {
        qz::core::exec::Procedure job([this](bool) {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Running = true;
            m_Changed.notify_all();
            // Waiting gives up the mutex, which lets the constructor see m_Running and release()
            // set m_Released.
            m_Changed.wait(lock, [this] { return m_Released; });
            // Set with the mutex held until the job returns, so the destructor cannot get past its
            // wait before the last notify.
            m_Left = true;
            m_Changed.notify_all();
        });
        m_Posted = agent.post(job);
        EXPECT_TRUE(m_Posted);
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [this] { return m_Running || !m_Posted; });
    }
    ~Blocker() {
        release();
        std::unique_lock<std::mutex> lock(m_Mutex);
        // Without a posted job there is nothing to wait for, and m_Left would stay false.
        m_Changed.wait(lock, [this] { return m_Left || !m_Posted; });
    }
    void release() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Released = true;
        m_Changed.notify_all();
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_Posted = false;
    bool m_Running = false;
    bool m_Released = false;
    bool m_Left = false;
};

// A call answered after all earlier ones: once its answer is in, every earlier answer is too.
void fence(World& world, int n) {
    // Tokens from 900 upwards stay clear of the small ones the tests use themselves. n is also the
    // number of onGetVersion events the listener must hold at the end, counted from its last
    // clear.
    world.client->GetVersion(token(900 + n));
    ASSERT_TRUE(world.server.waitForEvent(EventKind::CALL, GetVersion::INDEX));
    ASSERT_TRUE(world.server.answer<GetVersion>(1));
    // Removes this call from the log, or the next wait for a GetVersion call would be met by the
    // old entry.
    world.server.clearEvents();
    ASSERT_TRUE(world.listener.waitFor("onGetVersion", static_cast<std::size_t>(n)));
}

// Status 1 ends in the result callback, 2 in the error callback with the error's fields and 0 in
// the not-processed one, while 3 stays silent. Silence cannot be waited for, so each case ends
// with a fence whose own answer shows that nothing else is still to come.
TEST(Calls, EachStatusReachesItsOwnCallbackWithTheCallersToken) {
    struct Case {
        int status;
        const char* callback;  // null: no callback at all
        const char* arguments;
    };
    const Case cases[] = {
        {1, "onConfigure", ""},
        {2, "onConfigureError", "code=-7"},
        {0, "onConfigureNotProcessed", ""},
        {3, nullptr, ""},
    };
    World world;
    // Lets the availability report pass first, so that onAvailable comes during addListener and
    // not at some later moment.
    world.settleAll();
    ASSERT_TRUE(world.client->addListener(&world.listener));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        ++n;
        // Drops the onAvailable from addListener and the events of the previous case, so that the
        // count below starts at zero.
        world.listener.clear();
        world.client->Configure(5, {"a", "b"}, token(n));
        ASSERT_TRUE(world.server.waitForEvent(EventKind::CALL, Configure::INDEX));
        ASSERT_TRUE(
            world.server.answer<Configure>(c.status, [](mgr::Probe::ConfigureRecord& record) {
                if (record.m_Argument.level != 5 ||
                    record.m_Argument.names != std::vector<std::string>{"a", "b"})
                    return false;
                // Set in every case, yet it may show only for status 2; the other rows expect
                // empty arguments.
                record.m_Error.code = -7;
                return true;
            }));
        world.server.clearEvents();
        fence(world, 1);
        const auto events = world.listener.events();
        // The fence adds one onGetVersion: two events when the status has a callback, one for
        // status 3.
        ASSERT_EQ(c.callback ? 2u : 1u, events.size());
        if (c.callback) {
            EXPECT_EQ(c.callback, events[0].name);
            EXPECT_EQ(token(n), events[0].token);
            EXPECT_EQ(c.arguments, events[0].arguments);
        }
    }
}

TEST(Calls, ResultCarriesTheTokenFirstAndTheResultFields) {
    World world;
    world.settleAll();
    ASSERT_TRUE(world.client->addListener(&world.listener));
    world.client->GetVersion(token(3));
    ASSERT_TRUE(world.server.waitForEvents(1));
    ASSERT_TRUE(world.server.answer<GetVersion>(1, [](mgr::Probe::GetVersionRecord& record) {
        // Filled in before the call is completed, so that the answer carries it.
        record.m_Result.version = 4711;
        return true;
    }));
    ASSERT_TRUE(world.listener.waitFor("onGetVersion"));
    EXPECT_EQ(token(3), world.listener.events("onGetVersion")[0].token);
    EXPECT_EQ("version=4711", world.listener.events("onGetVersion")[0].arguments);
}

// A call that cannot be issued still gets its one answer, on the client's agent.
TEST(Calls, CallsThatCannotBeIssuedAreAnsweredNotProcessed) {
    struct Case {
        const char* name;
        World::Binding binding;
        bool refuseMemory;
        bool refusePost;
    };
    // Each row breaks a different step on the way to the provider. A MASTERED world is unavailable
    // until master.setAvailable(true) is called, which does not happen in this test.
    const Case cases[] = {
        {"unbound proxy", World::UNBOUND, false, false},
        {"provider unavailable", World::MASTERED, false, false},
        {"no memory for the call", World::PLAIN, true, false},
        {"provider's agent refuses", World::PLAIN, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world(c.binding);
        world.settleAll();
        ASSERT_TRUE(world.client->addListener(&world.listener));
        // Refusal begins only after the client exists, because creating a client takes memory from
        // the same model.
        world.model.refuse(c.refuseMemory);
        world.serverGate->refuse(c.refusePost);
        world.client->stopNavi(token(11));
        ASSERT_TRUE(world.listener.waitFor("onStopNaviNotProcessed"));
        EXPECT_EQ(token(11), world.listener.events("onStopNaviNotProcessed")[0].token);
        // Gives a stray call or a second answer time to appear before the two checks for absence.
        world.settleAll();
        EXPECT_TRUE(world.server.events().empty());
        EXPECT_TRUE(world.listener.events("onStopNavi").empty());
        world.model.refuse(false);
        world.serverGate->refuse(false);
    }
}

TEST(Calls, TriggerDiscardedWithTheProvidersQueueIsAnsweredNotProcessed) {
    World world;
    world.settleAll();
    ASSERT_TRUE(world.client->addListener(&world.listener));
    {
        // Keeps the provider's thread busy, so the call's trigger is still queued when the stop
        // takes effect.
        Blocker blocker(world.serverAgent);
        world.serverAgent.getImplementation()->stop();  // the stop runs before the call below
        world.client->Configure(1, {}, token(5));
    }
    // Has to follow the end of the block above: until the blocker lets go, the thread is stuck in
    // its job and a join would wait for good.
    world.serverAgent.getImplementation()->join();
    ASSERT_TRUE(world.listener.waitFor("onConfigureNotProcessed"));
    EXPECT_EQ(token(5), world.listener.events("onConfigureNotProcessed")[0].token);
    // The trigger was discarded, so the provider did not see the call although its post had been
    // accepted.
    EXPECT_TRUE(world.server.events().empty());
}

TEST(Calls, ResetWithACallInFlightDropsItsAnswerAndFreesTheClientAfterIt) {
    World world;
    world.settleAll();
    ASSERT_TRUE(world.client->addListener(&world.listener));
    world.client->GetVersion(token(1));
    ASSERT_TRUE(world.server.waitForEvents(1));
    // Two different resets: the first is the client's own method, which ends its work and lets its
    // listeners go, the second drops the pointer the test holds.
    world.client->reset();
    world.client.reset();
    world.settleAll();
    EXPECT_GT(world.model.live(), 0);  // the pending call keeps the client
    // From the server's side the call is an ordinary one and can still be answered; ending it
    // releases the last hold on the client.
    ASSERT_TRUE(world.server.answer<GetVersion>(1));
    world.settleAll();
    EXPECT_TRUE(world.listener.events("onGetVersion").empty());
    EXPECT_EQ(0, world.model.live());
}

TEST(Allocations, OneBlockPerCallPerRegistrationPerPushAndPerEnd) {
    World world;
    world.settleAll();
    ASSERT_TRUE(world.client->addListener(&world.listener));
    // Baseline for the steps below: the client itself is one block.
    const long client = world.model.live();
    EXPECT_EQ(1, client);

    struct Step {
        const char* name;
        std::function<void()> action;
        long blocks;  // taken by the step
        long live;    // held afterwards besides the client
    };
    // The steps build on each other and cannot be reordered. Subscribing again takes 2 blocks, one
    // for the registration and one for delivering the current value of speed 3, and keeps 1, since
    // the delivery's block is freed once it is done.
    const Step steps[] = {
        {"call", [&] { world.client->GetVersion(token(1)); }, 1, 1},
        {"answer", [&] { ASSERT_TRUE(world.server.answer<GetVersion>(1)); }, 0, 0},
        {"subscribe", [&] { world.client->subscribeSpeed(); }, 1, 1},
        {"push",
         [&] {
             world.server.push<SpeedAttr>(mgr::Probe::SpeedStatus{3, true});
         },
         1, 1},
        {"unsubscribe and close", [&] { world.client->unsubscribeSpeed(); }, 1, 0},
        {"subscribe again", [&] { world.client->subscribeSpeed(); }, 2, 1},  // with its value
        {"cancel", [&] { world.server.cancelAll<SpeedAttr>(); }, 1, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const long before = world.model.allocations();
        step.action();
        // Deliveries run on the agents, so their blocks are counted only when both sides have come
        // to rest.
        world.settleAll();
        EXPECT_EQ(step.blocks, world.model.allocations() - before);
        // After the first subscribe, for example, 1 + 1 = 2 blocks are live; after the unsubscribe
        // just the client's 1.
        EXPECT_EQ(client + step.live, world.model.live());
    }
}

TEST(Subscriptions, ValuesArriveWithEveryFieldAndEmptyStatusesStillArrive) {
    World world;
    world.settleAll();
    ASSERT_TRUE(world.client->addListener(&world.listener));
    ASSERT_TRUE(world.subscribed(SpeedAttr::INDEX, &sdk::Probe::subscribeSpeed));
    ASSERT_TRUE(world.subscribed(ClearTurnList::INDEX, &sdk::Probe::subscribeClearTurnList));
    world.server.push<SpeedAttr>(mgr::Probe::SpeedStatus{120, true});
    world.server.push<SpeedAttr>(mgr::Probe::SpeedStatus{120, true});
    world.server.push<ClearTurnList>(mgr::Probe::ClearTurnListStatus{});
    // Pushed last, so by the time it arrives both speed values must have been delivered.
    ASSERT_TRUE(world.listener.waitFor("onClearTurnList"));
    ASSERT_EQ(2u, world.listener.events("onSpeed").size());  // equal values are not merged
    EXPECT_EQ("speed=120, valid=true", world.listener.events("onSpeed")[1].arguments);
    // A status without fields has nothing to print but still makes an event of its own.
    EXPECT_EQ("", world.listener.events("onClearTurnList")[0].arguments);
}

TEST(Subscriptions, SubscribingTwiceSignsInOnceAndANewSubscriberGetsTheCurrentValue) {
    World world;
    world.settleAll();
    ASSERT_TRUE(world.client->addListener(&world.listener));
    // Pushed while nobody is subscribed, so the value can reach the listener only through the
    // sign-in.
    world.server.push<SpeedAttr>(mgr::Probe::SpeedStatus{50, false});
    world.client->subscribeSpeed();
    world.client->subscribeSpeed();
    ASSERT_TRUE(world.listener.waitFor("onSpeed"));
    // A second sign-in would be logged by now and make the count below 2.
    world.settleAll();
    EXPECT_EQ(1u, world.server.events().size());
    EXPECT_EQ(1u, world.server.subscriberCount<SpeedAttr>());
    EXPECT_EQ("speed=50, valid=false", world.listener.events("onSpeed")[0].arguments);
}

TEST(Subscriptions, ValueStillQueuedAtUnsubscribeIsDropped) {
    World world;
    world.settleAll();
    ASSERT_TRUE(world.client->addListener(&world.listener));
    ASSERT_TRUE(world.subscribed(SpeedAttr::INDEX, &sdk::Probe::subscribeSpeed));
    {
        // With the client's thread held, the pushed value waits in its queue while
        // unsubscribeSpeed already runs on the test's thread.
        Blocker blocker(world.clientAgent);
        world.server.push<SpeedAttr>(mgr::Probe::SpeedStatus{7, true});
        world.client->unsubscribeSpeed();
    }
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_OUT, SpeedAttr::INDEX));
    world.settleAll();
    EXPECT_TRUE(world.listener.events("onSpeed").empty());
    // The client asked for this end itself, so its listeners are not told of a cancellation.
    EXPECT_TRUE(world.listener.events("onSpeedCancelled").empty());
    // The client's own block is left; the registration and the dropped value have been released.
    EXPECT_EQ(1, world.model.live());
}

// How a subscription can end from the serving side, and what the listeners then learn.
TEST(Subscriptions, EndsFromTheServingSide) {
    struct Case {
        const char* name;
        bool unsubscribeFirst;
        std::function<void(World&)> end;
        bool listenersTold;
    };
    // A close without a sign-out before it counts as a cancellation for the listeners. After an
    // unsubscribe even a cancel stays silent, as the client expects the end.
    const Case cases[] = {
        {"cancel while subscribed", false, [](World& w) { w.server.cancelAll<SpeedAttr>(); }, true},
        {"close nobody asked for", false, [](World& w) { w.server.closeAll<SpeedAttr>(); }, true},
        {"cancel after unsubscribe", true, [](World& w) { w.server.cancelAll<SpeedAttr>(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        world.settleAll();
        ASSERT_TRUE(world.client->addListener(&world.listener));
        world.server.setCloseOnSignOut(false);  // the end comes only from the case
        ASSERT_TRUE(world.subscribed(SpeedAttr::INDEX, &sdk::Probe::subscribeSpeed));
        if (c.unsubscribeFirst) {
            world.client->unsubscribeSpeed();
            // The sign-out has to be with the server before the cancel, or the third row would
            // test the first one again.
            ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_OUT, SpeedAttr::INDEX));
        }
        c.end(world);
        world.settleAll();
        EXPECT_EQ(c.listenersTold ? 1u : 0u, world.listener.events("onSpeedCancelled").size());
        EXPECT_EQ(1, world.model.live());  // the registration is gone
        // The attribute can be subscribed again: a new sign-in with the current value.
        world.server.clearEvents();
        // Pushed before the new sign-in, so that it is the current value the new subscriber
        // receives.
        world.server.push<SpeedAttr>(mgr::Probe::SpeedStatus{9, true});
        ASSERT_TRUE(world.subscribed(SpeedAttr::INDEX, &sdk::Probe::subscribeSpeed));
        ASSERT_TRUE(world.listener.waitFor("onSpeed"));
        // The log was cleared above, so this one event is the new sign-in.
        EXPECT_EQ(1u, world.server.events().size());
    }
}

// A sign-out that can never reach the provider (its agent takes no jobs any more) ends the
// registration on the client's side at once: its values and its cancellation reach nobody, a
// new subscribe signs in afresh, and the old record lives only as long as the server holds it.
TEST(Subscriptions, AnUnsubscribeWhoseSignOutCannotBePostedEndsTheRegistrationAtOnce) {
    World world;
    world.settleAll();
    ASSERT_TRUE(world.client->addListener(&world.listener));
    ASSERT_TRUE(world.subscribed(SpeedAttr::INDEX, &sdk::Probe::subscribeSpeed));
    // The gate is shut for the unsubscribe alone; the new sign-in below has to get through the
    // same agent.
    world.serverGate->refuse(true);
    world.client->unsubscribeSpeed();
    world.serverGate->refuse(false);
    // Takes the first sign-in out of the log, so that it cannot be mistaken for the new one.
    world.server.clearEvents();
    ASSERT_TRUE(world.subscribed(SpeedAttr::INDEX, &sdk::Probe::subscribeSpeed))
        << "signed in afresh, not waiting for the old sign-out";
    EXPECT_EQ(2u, world.server.subscriberCount<SpeedAttr>()) << "the server still holds the old one";

    // The value goes to both records the server holds, yet one onSpeed is expected: the old record
    // is cut off from the listeners.
    world.server.push<SpeedAttr>(mgr::Probe::SpeedStatus{1, true});
    world.server.cancelAll<SpeedAttr>();
    world.settleAll();
    EXPECT_EQ(1u, world.listener.events("onSpeed").size()) << "only the new registration delivers";
    EXPECT_EQ(1u, world.listener.events("onSpeedCancelled").size());
    EXPECT_EQ(1, world.model.live()) << "the old record went with the server's handle";
}

// A client reset while its provider's agent takes no jobs is released all the same: the
// sign-outs that can never be delivered keep nothing alive.
TEST(Subscriptions, AResetWhoseSignOutsCannotBePostedReleasesTheClient) {
    // With this binding the client also depends on availability reports, a further thing that
    // might keep it alive.
    World world(World::MASTERED);
    world.master.setAvailable(true);
    world.settleAll();
    ASSERT_TRUE(world.client->addListener(&world.listener));
    ASSERT_TRUE(world.subscribed(SpeedAttr::INDEX, &sdk::Probe::subscribeSpeed));
    ASSERT_TRUE(world.subscribed(ClearTurnList::INDEX, &sdk::Probe::subscribeClearTurnList));
    // Shut before the reset, so that neither of the two sign-outs can be posted.
    world.serverGate->refuse(true);
    world.client->reset();
    world.client.reset();
    world.settleAll();
    // One record for each of the two subscriptions; the client's own block is already gone, or
    // this would be 3.
    EXPECT_EQ(2, world.model.live())
        << "the two records the server still holds; neither they nor the availability report keep the client";
    world.server.cancelAll<SpeedAttr>();
    world.server.cancelAll<ClearTurnList>();
    // Read without settling first: the records have to be released within cancelAll itself.
    EXPECT_EQ(0, world.model.live());
    EXPECT_TRUE(world.listener.events("onSpeedCancelled").empty());
}

TEST(Subscriptions, WithoutMemoryForTheRegistrationTheAttributeStaysUnsubscribed) {
    World world;
    world.settleAll();
    ASSERT_TRUE(world.client->addListener(&world.listener));
    // Refusal covers just this subscribe, so it is the registration's block that cannot be had.
    world.model.refuse(true);
    world.client->subscribeSpeed();
    world.model.refuse(false);
    world.settleAll();
    // No sign-in went out for a registration that does not exist.
    EXPECT_TRUE(world.server.events().empty());
    // Succeeds only if the failed attempt did not leave the attribute marked as subscribed.
    ASSERT_TRUE(world.subscribed(SpeedAttr::INDEX, &sdk::Probe::subscribeSpeed));
    EXPECT_EQ(1u, world.server.subscriberCount<SpeedAttr>());
}

}  // namespace
}  // namespace probe
