// The Lifecycle proxy on the whole in-process road: a client object of the Lifecycle provider,
// the proxy as the published interface on its own agent, and a recording fake in place of the
// lifecycle controller behind it.

#include "mainmanager/LifecycleControllerProxy.h"

#include "fcallcpp/testing/AdaptorWorld.h"
#include "idl/fcallcpp/navigation/LifecycleProvider.h"
#include "idl/testing/navigation/Lifecycle.h"
#include "log/Context.h"
#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

namespace fake = qz::iface::testing::com::quellor::navigation;
using Provider = qz::iface::adaptor::fcallcpp::com::quellor::navigation::LifecycleProvider;
using World = qz::iface::adaptor::fcallcpp::testing::AdaptorWorld<
    Provider, fake::LifecycleFakeServer, fake::LifecycleRecordingListener>;
using EventKind = qz::iface::adaptor::fcallcpp::testing::FakeServer::EventKind;
using qz::iface::adaptor::fcallcpp::testing::token;
using Wiring = fake::LifecycleWiring;
using bl::mgr::main::LifecycleControllerProxy;

// The proxy between the provider and the fake controller. The system state the proxy holds is
// set by hand: the Lifecycle proxy must not care.
struct ProxiedWorld {
    explicit ProxiedWorld(std::int32_t systemState)
        : proxy(qz::core::ResourcesBinder::getDefault(), &controller), world(World::PLAIN, &proxy) {
        proxy.onSystemStateChanged(systemState);
        world.settleAll();
        world.client->addListener(&world.listener);
        world.settleAll();
        world.listener.clear();
    }
    ~ProxiedWorld() {
        controller.answerAll(0);
        world.settleAll();
    }

    fake::LifecycleFakeServer controller;
    LifecycleControllerProxy proxy;
    World world;
};

// Before the first broadcast (0), while shutting down (6) and when stopped (7).
const std::int32_t STATES[] = {0, 6, 7};

class LifecycleProxyOperation : public testing::TestWithParam<int> {};

// Each operation reaches the controller's slot of the same name with the caller's arguments
// in every state, and the controller's answer, given later, reaches the caller.
TEST_P(LifecycleProxyOperation, ReachesTheControllerInEveryStateAndItsAnswerComesBack) {
    const Wiring::OperationCase c = Wiring::operations().at(GetParam());
    qztest::LogCapture log;
    for (std::int32_t state : STATES) {
        SCOPED_TRACE(state);
        ProxiedWorld w(state);
        c.issue(*w.world.client, token(c.index));
        ASSERT_TRUE(w.controller.waitForEvents(1));
        const auto received = w.controller.events();
        ASSERT_EQ(1u, received.size());
        EXPECT_EQ(EventKind::CALL, received[0].kind);
        EXPECT_EQ(c.index, received[0].index);
        w.world.settleAll();
        EXPECT_TRUE(w.world.listener.events().empty()) << "the proxy answered by itself";

        ASSERT_TRUE(c.answer(w.controller, 1)) << "argument record differs";
        ASSERT_TRUE(w.world.listener.waitForEvents(1));
        w.world.settleAll();
        const auto heard = w.world.listener.events();
        ASSERT_EQ(1u, heard.size());
        EXPECT_EQ(c.resultCallback, heard[0].name);
        EXPECT_EQ(token(c.index), heard[0].token);
        EXPECT_EQ(c.resultArguments, heard[0].arguments);
    }
    EXPECT_FALSE(log.contains(qz::base::log::LEVEL_DEBUG, "CallRejected"));
}

INSTANTIATE_TEST_SUITE_P(Lifecycle, LifecycleProxyOperation, testing::Range(0, 33),
                         [](const testing::TestParamInfo<int>& info) {
                             return Wiring::operations().at(info.param).name;
                         });

class LifecycleProxyAttribute : public testing::TestWithParam<int> {};

// Sign-ins and sign-outs reach the controller's slots of the attribute; its values reach the
// subscriber through the registration the proxy handed on.
TEST_P(LifecycleProxyAttribute, SignsInAndOutAtTheControllerInEveryState) {
    const Wiring::AttributeCase c = Wiring::attributes().at(GetParam());
    for (std::int32_t state : STATES) {
        SCOPED_TRACE(state);
        ProxiedWorld w(state);
        c.subscribe(*w.world.client);
        ASSERT_TRUE(w.controller.waitForEvents(1));
        EXPECT_EQ(EventKind::SIGN_IN, w.controller.events()[0].kind);
        EXPECT_EQ(c.index, w.controller.events()[0].index);

        c.push(w.controller);
        ASSERT_TRUE(w.world.listener.waitForEvents(1));
        EXPECT_EQ(c.valueCallback, w.world.listener.events()[0].name);
        EXPECT_EQ(c.valueArguments, w.world.listener.events()[0].arguments);

        c.unsubscribe(*w.world.client);
        ASSERT_TRUE(w.controller.waitForEvents(2));
        w.world.settleAll();
        EXPECT_EQ(EventKind::SIGN_OUT, w.controller.events()[1].kind);
        EXPECT_EQ(c.index, w.controller.events()[1].index);
        EXPECT_EQ(0u, c.subscribers(w.controller));
    }
}

INSTANTIATE_TEST_SUITE_P(Lifecycle, LifecycleProxyAttribute, testing::Range(0, 10),
                         [](const testing::TestParamInfo<int>& info) {
                             return Wiring::attributes().at(info.param).name;
                         });

TEST(LifecycleProxy, NamesItselfAndKeepsItsOwnStateWordOnSetSystemState) {
    ProxiedWorld w(0);
    EXPECT_STREQ("LifecycleControllerProxy", w.proxy.getClientName());
    // The interface's SetSystemState is an ordinary call for the controller.
    const Wiring::OperationCase setSystemState = Wiring::operations().at(24);
    ASSERT_EQ("SetSystemState", setSystemState.name);
    setSystemState.issue(*w.world.client, token(1));
    ASSERT_TRUE(w.controller.waitForEvents(1));
    EXPECT_EQ(24, w.controller.events()[0].index);
    EXPECT_EQ(0, w.proxy.getSystemState());
}

}  // namespace
