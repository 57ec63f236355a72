// The listener side of every in-process client object: queues per listener, notifyPending on
// the change from empty to non-empty, dispatchNext, availability and reset.

#include "ProbeWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace probe {
namespace {

// Reduces events to their names, so that a whole sequence can be compared in one expectation.
std::vector<std::string> names(const std::vector<fake::ProbeRecordingListener::Event>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.name);
    return out;
}

// Answers every GetVersion the server received so far with a result.
void answerVersions(World& world, int count) {
    for (int i = 0; i < count; ++i) {
        // The wait counts calls received since the start, answered ones included: for a count of 3
        // it waits for 1, then 2, then 3.
        ASSERT_TRUE(world.server.waitForCalls<mgr::Probe::GetVersionOperation>(i + 1u));
        ASSERT_TRUE(world.server.answer<mgr::Probe::GetVersionOperation>(1));
    }
}

TEST(ClientBase, ListenerAddedWhileAvailableHearsOnAvailableBeforeAddListenerReturns) {
    World world;
    world.settleAll();  // the plain binding reports available once, on the client's agent
    ASSERT_TRUE(world.client->addListener(&world.listener));
    // Checked without a wait, because the event must be there as soon as addListener returns.
    EXPECT_EQ(std::vector<std::string>{"onAvailable"}, names(world.listener.events()));
    EXPECT_EQ(world.client.get(), world.listener.events()[0].token);
    // The event did not go through the queue, so there was nothing to notify about.
    EXPECT_EQ(0u, world.listener.notifyCount());
    // Adding the same listener again is refused and brings no second onAvailable.
    EXPECT_FALSE(world.client->addListener(&world.listener));
    EXPECT_EQ(1u, world.listener.events().size());
}

TEST(ClientBase, ListenerAddedBeforeAvailabilityLearnsOfItThroughItsQueue) {
    World world(World::MASTERED);
    ASSERT_TRUE(world.client->addListener(&world.listener));
    world.settleAll();
    // Nothing is reported while the provider has yet to become available; there is no initial
    // onUnavailable.
    EXPECT_TRUE(world.listener.events().empty());
    world.master.setAvailable(true);
    ASSERT_TRUE(world.listener.waitFor("onAvailable"));
    // One notification, since this time the event took the way through the queue.
    EXPECT_EQ(1u, world.listener.notifyCount());
}

TEST(ClientBase, AvailabilityChangesArriveInOrderAndRepeatsAreDropped) {
    World world(World::MASTERED);
    ASSERT_TRUE(world.client->addListener(&world.listener));
    // Five reports with three changes: true, then false, then true again; the second true and the
    // second false say nothing new.
    for (bool available : {true, true, false, false, true}) world.master.setAvailable(available);
    ASSERT_TRUE(world.listener.waitForEvents(3));
    // Gives a fourth event, from a repeat that was not dropped, time to appear.
    world.settleAll();
    EXPECT_EQ((std::vector<std::string>{"onAvailable", "onUnavailable", "onAvailable"}),
              names(world.listener.events()));
}

TEST(ClientBase, OneNotifyForAQueueThatStopsBeingEmptyThenDispatchInDeliveryOrder) {
    World world;
    world.settleAll();
    // The listener now leaves its queue alone when notified, so events pile up until dispatchNext
    // is called.
    world.listener.setDrainOnNotify(false);
    ASSERT_TRUE(world.client->addListener(&world.listener));
    // Forgets the onAvailable from addListener, so that what follows is counted from zero.
    world.listener.clear();
    world.client->GetVersion(token(1));
    world.client->GetVersion(token(2));
    world.client->GetVersion(token(3));
    answerVersions(world, 3);
    world.settleAll();
    // Three answers, one notification: the second and third found the queue already filled.
    EXPECT_EQ(1u, world.listener.notifyCount());
    EXPECT_TRUE(world.listener.events().empty());
    // The result tells whether more is waiting, not whether something was delivered. With three
    // events it is true, true and then false although the third is delivered; the fourth call
    // finds the queue empty.
    EXPECT_TRUE(world.client->dispatchNext(&world.listener));
    EXPECT_TRUE(world.client->dispatchNext(&world.listener));
    EXPECT_FALSE(world.client->dispatchNext(&world.listener));
    EXPECT_FALSE(world.client->dispatchNext(&world.listener));
    const auto events = world.listener.events();
    ASSERT_EQ(3u, events.size());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ("onGetVersion", events[i].name);
        EXPECT_EQ(token(i + 1), events[i].token);
    }
    // Drained: the next delivery notifies again.
    world.client->GetVersion(token(4));
    ASSERT_TRUE(world.server.waitForCalls<mgr::Probe::GetVersionOperation>(4));
    ASSERT_TRUE(world.server.answer<mgr::Probe::GetVersionOperation>(1));
    // The second notification since the clear.
    ASSERT_TRUE(world.listener.waitForNotify(2));
}

TEST(ClientBase, EachListenerHasItsOwnQueue) {
    World world;
    world.settleAll();
    fake::ProbeRecordingListener draining, holding;
    // Set before the listener is added, so that its very first notification already leaves the
    // queue alone.
    holding.setDrainOnNotify(false);
    ASSERT_TRUE(world.client->addListener(&draining));
    ASSERT_TRUE(world.client->addListener(&holding));
    world.client->GetVersion(token(7));
    answerVersions(world, 1);
    ASSERT_TRUE(draining.waitFor("onGetVersion"));
    // The draining listener may be served first; after this the other has had its delivery too and
    // still shows no event.
    world.settleAll();
    EXPECT_TRUE(holding.events("onGetVersion").empty());
    // False because this was the only event in the queue; the next line shows that it was
    // delivered.
    EXPECT_FALSE(world.client->dispatchNext(&holding));
    EXPECT_EQ(token(7), holding.events("onGetVersion").at(0).token);
    EXPECT_EQ(1u, draining.notifyCount());
    EXPECT_EQ(1u, holding.notifyCount());
    // Both listeners are locals declared after world and are destroyed before it, so the client
    // must let go of them here.
    world.client->removeListener(&draining);
    world.client->removeListener(&holding);
}

TEST(ClientBase, RemovedListenerLosesItsQueueAndUnknownListenersGetNothing) {
    World world;
    world.settleAll();
    world.listener.setDrainOnNotify(false);
    fake::ProbeRecordingListener stranger;
    ASSERT_TRUE(world.client->addListener(&world.listener));
    world.client->GetVersion(token(1));
    answerVersions(world, 1);
    // The queue has to hold the answer before the removal, or there would be nothing to lose.
    ASSERT_TRUE(world.listener.waitForNotify(1));
    EXPECT_TRUE(world.client->removeListener(&world.listener));
    EXPECT_FALSE(world.client->removeListener(&world.listener));
    // The listener is now treated like one that was not added: nothing is delivered, and the
    // result is false.
    EXPECT_FALSE(world.client->dispatchNext(&world.listener));
    EXPECT_FALSE(world.client->dispatchNext(&stranger));
    EXPECT_TRUE(world.listener.events("onGetVersion").empty());
}

// A listener whose notify hook resets the client: the delivery in progress finishes on a live
// client, later answers find no listener, and the client goes when the last call has ended.
class ResettingListener : public fake::ProbeRecordingListener {
public:
    void notifyPending(sdk::Probe* client) override {
        // The base goes first, so that the pending event is still delivered before the reset takes
        // the listener away.
        ProbeRecordingListener::notifyPending(client);
        client->reset();
    }
};

TEST(ClientBase, ResetFromInsideNotifyPendingKeepsTheClientAliveUntilTheDeliveryEnds) {
    World world;
    world.settleAll();
    ResettingListener resetting;
    ASSERT_TRUE(world.client->addListener(&resetting));
    world.client->GetVersion(token(1));
    world.client->GetVersion(token(2));
    // Answers the first call only; the second stays open to hold the client after the reset.
    answerVersions(world, 1);
    ASSERT_TRUE(resetting.waitFor("onGetVersion"));
    world.client.reset();  // the host's pointer; only the pending call still holds the client
    EXPECT_TRUE(world.server.waitForCalls<mgr::Probe::GetVersionOperation>(2));
    ASSERT_TRUE(world.server.answer<mgr::Probe::GetVersionOperation>(1));
    world.settleAll();
    // The second answer is taken by the server but adds no event, as the listener left with the
    // reset.
    EXPECT_EQ(1u, resetting.events("onGetVersion").size());
    // With that last call ended, the client's block is released as well.
    EXPECT_EQ(0, world.model.live());
}

TEST(ClientBase, ResetDropsQueuesSignsOutAndReleasesEverything) {
    World world;
    world.settleAll();
    // Keeps the answer below in the queue, so that the reset has something to drop.
    world.listener.setDrainOnNotify(false);
    ASSERT_TRUE(world.client->addListener(&world.listener));
    ASSERT_TRUE(world.subscribed(0, &sdk::Probe::subscribeSpeed));
    ASSERT_TRUE(world.subscribed(1, &sdk::Probe::subscribeClearTurnList));
    world.client->GetVersion(token(1));
    answerVersions(world, 1);
    world.settleAll();
    // The client's own reset comes before the pointer is let go; the sign-outs awaited below come
    // from it.
    world.client->reset();
    world.client.reset();
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_OUT, 0));
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_OUT, 1));
    world.settleAll();
    EXPECT_EQ(0u, world.server.subscriberCount<mgr::Probe::SpeedAttribute>());
    // Registrations, the queued answer and the client are all released.
    EXPECT_EQ(0, world.model.live());
}

}  // namespace
}  // namespace probe

namespace probe {
namespace {

TEST(Provider, ClientsAreIndependentAndNoMemoryMeansNoClient) {
    World world;
    world.settleAll();
    Provider::ClientPtr second = world.provider->createClient();
    ASSERT_TRUE(second);
    EXPECT_NE(world.client.get(), second.get());
    fake::ProbeRecordingListener other;
    world.settleAll();
    ASSERT_TRUE(world.client->addListener(&world.listener));
    ASSERT_TRUE(second->addListener(&other));
    // Each client does something different, so that an answer or a sign-in credited to the wrong
    // one shows up below.
    world.client->subscribeSpeed();
    second->GetVersion(token(2));
    ASSERT_TRUE(world.server.waitForCalls<mgr::Probe::GetVersionOperation>(1));
    ASSERT_TRUE(world.server.answer<mgr::Probe::GetVersionOperation>(1));
    ASSERT_TRUE(other.waitFor("onGetVersion"));
    world.settleAll();
    // The answer went to the client that made the call, although both have a listener.
    EXPECT_TRUE(world.listener.events("onGetVersion").empty());
    EXPECT_EQ(1u, world.server.subscriberCount<mgr::Probe::SpeedAttribute>());
    // The listener named other was declared after second and is destroyed before it, so the client
    // is reset while the listener still exists.
    second->reset();
    second.reset();

    world.model.refuse(true);
    // Running out of memory shows as an empty pointer, which the caller has to test for.
    EXPECT_FALSE(world.provider->createClient());
    world.model.refuse(false);
}

}  // namespace
}  // namespace probe
