// The speech controller's proxy on the in-process road of Speech (a client object, the proxy
// as the published interface, a recording fake in place of the controller): every call and
// every subscription reaches the controller in every system state, and the proxy rejects
// nothing.

#include "mainmanager/SpeechControllerProxy.h"

#include "fcallcpp/testing/AdaptorWorld.h"
#include "idl/fcallcpp/navigation/SpeechProvider.h"
#include "idl/testing/navigation/Speech.h"
#include "log/Context.h"
#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

namespace fake = qz::iface::testing::com::quellor::navigation;
namespace fcallcpp = qz::iface::adaptor::fcallcpp;
using EventKind = fcallcpp::testing::FakeServer::EventKind;
using fcallcpp::testing::token;
using bl::mgr::main::SpeechControllerProxy;
using SpeechWorld = fcallcpp::testing::AdaptorWorld<fcallcpp::com::quellor::navigation::SpeechProvider,
                                                     fake::SpeechFakeServer,
                                                     fake::SpeechRecordingListener>;

// Members are built in declaration order and destroyed in reverse: the proxy takes the fake's
// address and the world takes the proxy's, so the fake must stay first and the world last.
struct ProxiedWorld {
    explicit ProxiedWorld(std::int32_t systemState)
        : proxy(qz::core::ResourcesBinder::getDefault(), &controller),
          world(SpeechWorld::PLAIN, &proxy) {
        proxy.onSystemStateChanged(systemState);
        world.client->addListener(&world.listener);
        world.settleAll();
        // Drops whatever the listener recorded during set-up, so a test starts from an empty
        // record.
        world.listener.clear();
    }
    ~ProxiedWorld() {
        // The destructor body runs while fake, proxy and world all still exist, so the answers to
        // open calls can settle through them.
        controller.answerAll(0);
        world.settleAll();
    }

    fake::SpeechFakeServer controller;
    SpeechControllerProxy proxy;
    SpeechWorld world;
};

TEST(SpeechControllerProxy, EveryCallReachesTheControllerInEveryState) {
    qztest::LogCapture log;
    // State 3 is the one in which guarded proxies let calls through, and in state 0 they reject
    // them; here the outcome must not differ. Each operation gets a fresh world, so event 0
    // belongs to that call.
    for (std::int32_t state : {0, 3, 6}) {
        for (const auto& c : fake::SpeechWiring::operations()) {
            SCOPED_TRACE(c.name);
            ProxiedWorld w(state);
            c.issue(*w.world.client, token(c.index));
            ASSERT_TRUE(w.controller.waitForEvents(1));
            EXPECT_EQ(EventKind::CALL, w.controller.events()[0].kind);
            EXPECT_EQ(c.index, w.controller.events()[0].index);
        }
    }
    // The one capture spans all rounds, so a single rejection line from any state or operation
    // fails the test.
    EXPECT_FALSE(log.contains(qz::base::log::LEVEL_DEBUG, "CallRejected"));
}

TEST(SpeechControllerProxy, SubscriptionsPassBeforeTheSystemIsReady) {
    ProxiedWorld w(0);
    EXPECT_STREQ("SpeechControllerProxy", w.proxy.getClientName());
    // Index 8 must match the index expected of the sign-in below; at() throws if the wiring has
    // fewer attributes.
    const auto announcements = fake::SpeechWiring::attributes().at(8);
    announcements.subscribe(*w.world.client);
    ASSERT_TRUE(w.controller.waitForEvents(1));
    EXPECT_EQ(EventKind::SIGN_IN, w.controller.events()[0].kind);
    EXPECT_EQ(8, w.controller.events()[0].index);
    announcements.unsubscribe(*w.world.client);
    // Events accumulate: the sign-in stays at position 0, so the sign-out is awaited as the
    // second.
    ASSERT_TRUE(w.controller.waitForEvents(2));
    EXPECT_EQ(EventKind::SIGN_OUT, w.controller.events()[1].kind);
}

}  // namespace
