// The Lifecycle facade: a local caller's calls and subscriptions go to the peer that serves the
// interface over a fake connection, and come back answered once, as results, errors or not
// processed (the generic suite), and as values of the subscribed signals.

#include "FacadeSuites.h"

#include "idl/jsonws/navigation/LifecycleProvider.h"
#include "idl/testing/navigation/Lifecycle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

QZ_JSON_FACADE_TESTS(navigation, Lifecycle);

namespace qz::iface::adaptor::jsonws::test {
namespace {

namespace mgr = ::qz::iface::mgr::com::quellor::navigation;
using State = mgr::Lifecycle::StateOfOperationAttribute;

using Kind = LifecycleFacadeKind;

class LifecycleFacadeTest : public FacadeWorld<Kind> {
protected:
    LifecycleFacadeTest() : FacadeWorld<Kind>("com.quellor.navigation.Lifecycle") {}
};

TEST_F(LifecycleFacadeTest, SubscribersShareOneRegistrationAtThePeer) {
    connect();
    std::vector<comm::Callback<Caller, core::ResourcesBinder>::Subscription<State>*> subscriptions;
    runner.run([&] {
        for (int i = 0; i < 2; ++i) subscriptions.push_back(caller.makeSubscription<State>(proxy));
    });
    settle();
    ASSERT_NE(nullptr, subscriptions[0]);
    ASSERT_NE(nullptr, subscriptions[1]);
    auto messages = sent();
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ("register", messages[0]["type"].asString());
    EXPECT_EQ("com.quellor.navigation.Lifecycle.StateOfOperation", messages[0]["signal"].asString());

    const std::string signal =
        "{\"type\":\"signal\",\"component\":\"PelliumBL\",\"signal\":"
        "\"com.quellor.navigation.Lifecycle.StateOfOperation\",\"args\":";
    receive(signal + "{\"stateOfOperation\":\"STARTED\"}}");
    const std::string started = "status {stateOfOperation=STARTED}";
    EXPECT_EQ((std::vector<std::string>{started, started}), caller.take());
    receive(signal + "{\"stateOfOperation\":\"READY\"}}");
    EXPECT_TRUE(caller.take().empty());

    // The first leaving sends nothing; the last one unregisters at the peer.
    runner.run([&] { subscriptions[0]->signOut(); });
    settle();
    EXPECT_TRUE(sent().empty());
    runner.run([&] { subscriptions[1]->signOut(); });
    settle();
    messages = sent();
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ("unregister", messages[0]["type"].asString());
    EXPECT_TRUE(caller.take().empty());
}

// A subscriber that joins a registration the peer already serves starts with the peer's last
// value; once the registration has ended, a new one waits for the peer's next signal.
TEST_F(LifecycleFacadeTest, ALaterSubscriberStartsWithThePeersLastValue) {
    connect();
    using Subscription = comm::Callback<Caller, core::ResourcesBinder>::Subscription<State>;
    Subscription* first = nullptr;
    runner.run([&] { first = caller.makeSubscription<State>(proxy); });
    settle();
    ASSERT_NE(nullptr, first);
    ASSERT_EQ(1u, sent().size());
    receive("{\"type\":\"signal\",\"component\":\"PelliumBL\",\"signal\":"
            "\"com.quellor.navigation.Lifecycle.StateOfOperation\",\"args\":"
            "{\"stateOfOperation\":\"STARTED\"}}");
    EXPECT_EQ((std::vector<std::string>{"status {stateOfOperation=STARTED}"}), caller.take());

    Subscription* later = nullptr;
    runner.run([&] { later = caller.makeSubscription<State>(proxy); });
    settle();
    ASSERT_NE(nullptr, later);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ((std::vector<std::string>{"status {stateOfOperation=STARTED}"}), caller.take());

    runner.run([&] {
        first->signOut();
        later->signOut();
    });
    settle();
    ASSERT_EQ(1u, sent().size());
    Subscription* again = nullptr;
    runner.run([&] { again = caller.makeSubscription<State>(proxy); });
    settle();
    ASSERT_NE(nullptr, again);
    ASSERT_EQ(1u, sent().size());
    EXPECT_TRUE(caller.take().empty());
    runner.run([&] { again->signOut(); });
    settle();
}

// A registration ends at the connection it was made on, also once the peer has reported the
// interface gone and the facade has lost its connection: the last subscriber leaving, or the
// facade going, unregisters there, so the task keeps no handler of a gone facade.
TEST_F(LifecycleFacadeTest, ARegistrationEndsOnItsConnectionAfterTheInterfaceWent) {
    using Subscription = comm::Callback<Caller, core::ResourcesBinder>::Subscription<State>;
    struct Case {
        const char* name;
        bool facadeGoes;
    };
    for (const Case& c : {Case{"last subscriber leaves", false}, Case{"facade goes", true}}) {
        SCOPED_TRACE(c.name);
        connect();
        Subscription* subscription = nullptr;
        runner.run([&] { subscription = caller.makeSubscription<State>(proxy); });
        settle();
        ASSERT_NE(nullptr, subscription);
        ASSERT_EQ(1u, sent().size());
        runner.run([&] { facade->setConnection(0); });
        settle();
        runner.run([&] {
            if (c.facadeGoes) facade->unregisterSignals();
            subscription->signOut();
        });
        settle();
        auto messages = sent();
        ASSERT_EQ(1u, messages.size());
        EXPECT_EQ("unregister", messages[0]["type"].asString());
        EXPECT_EQ("com.quellor.navigation.Lifecycle.StateOfOperation", messages[0]["signal"].asString());
        caller.take();
    }
}

}  // namespace
}  // namespace qz::iface::adaptor::jsonws::test
