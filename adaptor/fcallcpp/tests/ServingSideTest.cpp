// The serving side's tools: answering helpers, the controller's attribute holder, the facade's
// subscriber list and the typed posts of a dynamic proxy.

#include "ProbeWorld.h"

#include "comm/AttributeState.h"
#include "comm/SubscriberList.h"

#include <gtest/gtest.h>

#include <vector>

namespace probe {
namespace {

using SpeedRecord = mgr::Probe::SpeedRecord;
using Speed = mgr::Probe::SpeedStatus;

// What a subscriber's routine saw: pushed values, and ends (no value) with the flags then set.
struct Seen {
    std::vector<int> values;
    int cancels = 0;
    int closes = 0;
};

// An attribute record whose routine writes down what reaches it.
struct Subscriber : SpeedRecord {
    explicit Subscriber(Seen& seen) : seen(&seen) {
        m_Routine = [](SpeedRecord& r, const Speed* value) {
            Seen* seen = static_cast<Subscriber&>(r).seen;
            if (value)
                seen->values.push_back(value->speed);
            else if (r.m_Closed)
                ++seen->closes;
            else if (r.m_Cancelled)
                ++seen->cancels;
        };
    }
    Seen* seen;
    SpeedRecord& record = *this;
};

TEST(AttributeState, SignInGetsTheCurrentValueSignOutClosesAndValuesGoToAll) {
    qz::comm::AttributeState<SpeedRecord> state(Speed{5, true});
    Seen a, b;
    Subscriber first(a), second(b);
    state.signIn(qz::comm::InterfaceBase::Registration<SpeedRecord>(&first.record));
    state.signIn(qz::comm::InterfaceBase::Registration<SpeedRecord>(&second.record), false);
    state.signIn(qz::comm::InterfaceBase::Registration<SpeedRecord>());  // empty: ignored
    EXPECT_EQ(std::vector<int>{5}, a.values);
    EXPECT_TRUE(b.values.empty());
    state.setValue(Speed{6, true});
    state.setValue(Speed{7, true}, false);  // stored only
    state.setValue(Speed{7, true});         // no change detection: pushed again
    EXPECT_EQ((std::vector<int>{5, 6, 7}), a.values);
    EXPECT_EQ((std::vector<int>{6, 7}), b.values);
    EXPECT_TRUE(state.signOut(&first.record));
    EXPECT_FALSE(state.signOut(&first.record));
    EXPECT_EQ(1, a.closes);
    state.cancelAll();
    EXPECT_EQ(1, b.cancels);
    EXPECT_TRUE(state.empty());
    EXPECT_EQ(7, state.getValue().speed);
}

TEST(SubscriberList, KeepsSignInOrderAndAnswersWhetherItHasSubscribers) {
    qz::comm::SubscriberList<SpeedRecord> list;
    EXPECT_FALSE(static_cast<bool>(list.hasSubscribers()));
    EXPECT_FALSE(boost::logic::indeterminate(list.hasSubscribers()));
    Seen a, b;
    Subscriber first(a), second(b);
    EXPECT_TRUE(list.add(qz::comm::InterfaceBase::Registration<SpeedRecord>(&first.record)));
    EXPECT_TRUE(list.add(qz::comm::InterfaceBase::Registration<SpeedRecord>(&second.record)));
    EXPECT_FALSE(list.add(qz::comm::InterfaceBase::Registration<SpeedRecord>()));
    EXPECT_TRUE(static_cast<bool>(list.hasSubscribers()));
    EXPECT_TRUE(list.push(Speed{3, false}));
    auto removed = list.remove(&first.record);
    ASSERT_EQ(&first.record, removed.get());
    removed.close();
    EXPECT_EQ(nullptr, list.remove(&first.record).get());
    EXPECT_TRUE(list.cancelAll());
    EXPECT_EQ(std::vector<int>{3}, a.values);
    EXPECT_EQ(1, a.closes);
    EXPECT_EQ(std::vector<int>{3}, b.values);
    EXPECT_EQ(1, b.cancels);
    EXPECT_FALSE(static_cast<bool>(list.hasSubscribers()));
    {
        qz::comm::SubscriberList<SpeedRecord>::Lock lock(list);
        EXPECT_TRUE(lock.isLocked());
        EXPECT_TRUE(lock.registrations().empty());
    }
}

// A controller that serves Probe with the answering helpers and an attribute holder.
class ProbeController : public mgr::Probe {
public:
    void GetVersion(Call<GetVersionRecord> call) override {
        GetVersionRes result;
        result.version = 3;
        qz::comm::succeedCall(call, result);
    }
    void Configure(Call<ConfigureRecord> call) override {
        if (call->m_Argument.level <= 9) return qz::comm::succeedCallNoResult(call);
        call->m_Error.code = call->m_Argument.level;
        qz::comm::failCall(call);
        EXPECT_TRUE(call.isEmpty());
    }
    void stopNavi(Call<stopNaviRecord> call) override { call.replyError(); }
    void signInSpeed(Registration<SpeedRecord> registration) override {
        speed.signIn(registration);
    }
    void signOutSpeed(SpeedRecord* record) override { speed.signOut(record); }
    void signInClearTurnList(Registration<ClearTurnListRecord> registration) override {
        clear.signIn(registration, false);
    }
    void signOutClearTurnList(ClearTurnListRecord* record) override { clear.signOut(record); }

    qz::comm::AttributeState<SpeedRecord> speed{Speed{5, true}};
    qz::comm::AttributeState<ClearTurnListRecord> clear;
};

TEST(ServingSide, ControllerAnswersAndPublishesThroughTheHelpers) {
    ProbeController controller;
    World world(World::PLAIN, &controller);
    world.settleAll();
    ASSERT_TRUE(world.client->addListener(&world.listener));
    world.client->GetVersion(token(1));
    world.client->Configure(3, {}, token(2));
    world.client->Configure(12, {}, token(3));
    world.client->stopNavi(token(4));
    world.client->subscribeSpeed();
    ASSERT_TRUE(world.listener.waitFor("onSpeed"));
    qz::core::exec::Procedure publish([&controller](bool) {
        controller.speed.setValue(Speed{8, false});
    });
    ASSERT_TRUE(world.serverAgent.post(publish));
    ASSERT_TRUE(world.listener.waitFor("onSpeed", 2));
    world.client->unsubscribeSpeed();
    world.settleAll();

    std::vector<std::string> seen;
    for (const auto& e : world.listener.events())
        if (e.name != "onAvailable") seen.push_back(e.name + "(" + e.arguments + ")");
    EXPECT_EQ(
        (std::vector<std::string>{"onGetVersion(version=3)", "onConfigure()",
                                  "onConfigureError(code=12)", "onStopNaviError()",
                                  "onSpeed(speed=5, valid=true)", "onSpeed(speed=8, valid=false)"}),
        seen);
    EXPECT_TRUE(controller.speed.empty());
    EXPECT_EQ(1, world.model.live());
}

TEST(DynamicProxy, TypedPostsReachTheSlotsOfTheTag) {
    World world;
    mgr::Probe::GetVersionRecord call;
    static bool answered = false;
    call.m_Routine = [](mgr::Probe::GetVersionRecord&) { answered = true; };
    EXPECT_TRUE(world.proxy.call<mgr::Probe::GetVersionOperation>(call));
    ASSERT_TRUE(world.server.waitForEvent(EventKind::CALL, mgr::Probe::GetVersionOperation::INDEX));
    ASSERT_TRUE(world.server.answer<mgr::Probe::GetVersionOperation>(1));
    EXPECT_TRUE(answered);

    Seen seen;
    Subscriber subscriber(seen);
    EXPECT_TRUE(world.proxy.signIn<mgr::Probe::SpeedAttribute>(subscriber.record));
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_IN, mgr::Probe::SpeedAttribute::INDEX));
    EXPECT_TRUE(world.proxy.signOut<mgr::Probe::SpeedAttribute>(subscriber.record));
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_OUT, mgr::Probe::SpeedAttribute::INDEX));
    EXPECT_EQ(1, seen.closes);

    Proxy unbound;
    EXPECT_FALSE(unbound.call<mgr::Probe::GetVersionOperation>(call));
    EXPECT_FALSE(unbound.signIn<mgr::Probe::SpeedAttribute>(subscriber.record));
}

}  // namespace
}  // namespace probe
