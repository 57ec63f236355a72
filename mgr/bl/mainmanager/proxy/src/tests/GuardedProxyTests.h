/*
 * Builds whole gtest suites out of macros, so that a proxy's test file needs one macro call naming
 * its provider, fakes and proxy class. Each suite macro opens a namespace derived from its Suite
 * argument, expands QZ_PROXY_ROAD_ there first, and then adds tests that use the World, EventKind,
 * token and ProxiedWorld names this expansion declares. The cases come from the tables
 * WiringType::operations() and WiringType::attributes(), with an int test parameter as the index.
 * An operation's call runs from world.client through the proxy to the recording controller, and
 * its answer or error comes back to world.listener, where the tests read it.
 */
#pragma once

// The cases every proxy generated with the guard "ready" takes, for every operation and
// attribute of its interface: on the whole in-process road (a client object of the provider,
// the proxy as the published interface, a recording fake in place of the controller), calls
// reach the controller only while the system is Ready (otherwise the caller gets the error
// callback and the proxy logs "<name> CallRejected current system stat: <state>"); sign-ins
// and sign-outs pass in every state, and the proxy names itself.
//
//   QZ_GUARDED_PROXY_TESTS(Guidance, ProviderClass, fake::GuidanceFakeServer,
//                          fake::GuidanceRecordingListener, fake::GuidanceWiring,
//                          GuidanceControllerProxy, "GuidanceControllerProxy")
//
// QZ_PASSING_PROXY_TESTS (same arguments) is the suite of a proxy generated with the guard
// "pass": every call reaches the controller in every system state.

#include "fcallcpp/testing/AdaptorWorld.h"
#include "log/Context.h"
#include "qztest/LogCapture.h"
#include "SignInAndOut.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// Must be expanded before the tests of a suite, in the same namespace, because they use its names
// unqualified. The member order of ProxiedWorld matters: the proxy holds the controller's address
// and the world the proxy's, so they are built in that order and destroyed in reverse. The
// constructor sets the system state before the listener is added, then clears what the listener
// has heard, so that waitForEvents(1) in a test counts from the test's own call. The destructor
// answers calls still open and settles while all three members are alive, which also covers a test
// left early by a failed ASSERT.
#define QZ_PROXY_ROAD_(ProviderType, FakeServerType, ListenerType, WiringType, ProxyType,          \
                       proxyName)                                                                  \
    using World =                                                                                  \
        qz::iface::adaptor::fcallcpp::testing::AdaptorWorld<ProviderType, FakeServerType,          \
                                                            ListenerType>;                         \
    using EventKind = qz::iface::adaptor::fcallcpp::testing::FakeServer::EventKind;                \
    using qz::iface::adaptor::fcallcpp::testing::token;                                            \
    struct ProxiedWorld {                                                                          \
        explicit ProxiedWorld(std::int32_t systemState)                                            \
            : proxy(qz::core::ResourcesBinder::getDefault(), &controller),                         \
              world(World::PLAIN, &proxy) {                                                        \
            proxy.onSystemStateChanged(systemState);                                               \
            world.settleAll();                                                                     \
            world.client->addListener(&world.listener);                                            \
            world.settleAll();                                                                     \
            world.listener.clear();                                                                \
        }                                                                                          \
        ~ProxiedWorld() {                                                                          \
            controller.answerAll(0);                                                               \
            world.settleAll();                                                                     \
        }                                                                                          \
        FakeServerType controller;                                                                 \
        ProxyType proxy;                                                                           \
        World world;                                                                               \
    };

// Needs ProxiedWorld from QZ_PROXY_ROAD_ in the same namespace. The world is started in state 0,
// one in which the guarded suite expects operations to be rejected, so a sign-in that arrives here
// did not depend on Ready. The parameter is an index into WiringType::attributes(): testing::Range
// leaves out its end, so a table of 10 entries gives 0 to 9 and at() stays within it. The cast
// gives both ends of the range the same type, int. Entry names become test names, so they have to
// be unique and made of letters, digits or underscores, as gtest demands.
#define QZ_PROXY_ATTRIBUTE_TESTS_(Suite, WiringType, proxyName)                                    \
    class PassedAttribute : public testing::TestWithParam<int> {};                                 \
    TEST_P(PassedAttribute, SignsInAndOutInEveryStateAndTheProxyNamesItself) {                     \
        const WiringType::AttributeCase c = WiringType::attributes().at(GetParam());               \
        ProxiedWorld w(0);                                                                         \
        EXPECT_STREQ(proxyName, w.proxy.getClientName());                                          \
        expectSignInAndOut(c, *w.world.client, w.controller);                                      \
    }                                                                                              \
    INSTANTIATE_TEST_SUITE_P(Suite, PassedAttribute,                                               \
                             testing::Range(0, static_cast<int>(WiringType::attributes().size())), \
                             [](const testing::TestParamInfo<int>& info) {                         \
                                 return WiringType::attributes().at(info.param).name;              \
                             });

// Each rejecting state gets its own log capture and world, so a line logged for state 0 cannot
// satisfy the check for state 6, which for Guidance looks for "GuidanceControllerProxy
// CallRejected current system stat: 6". The wording, "stat" included, has to match what the proxy
// logs. The test first waits for the error callback and then settles before it looks at the
// controller, so that a call forwarded late would still be noticed. State 3 is the Ready pass: the
// call must arrive with the operation's own index, and only after c.answer does the test wait for
// the result callback.
#define QZ_GUARDED_PROXY_TESTS(Suite, ProviderType, FakeServerType, ListenerType, WiringType,      \
                               ProxyType, proxyName)                                               \
    namespace Suite##GuardedProxy {                                                                \
    QZ_PROXY_ROAD_(ProviderType, FakeServerType, ListenerType, WiringType, ProxyType, proxyName)   \
    class GuardedOperation : public testing::TestWithParam<int> {};                                \
    TEST_P(GuardedOperation, IsRejectedUntilReadyAndThenReachesTheController) {                    \
        const WiringType::OperationCase c = WiringType::operations().at(GetParam());               \
        for (std::int32_t state : {0, 6, 7}) {                                                     \
            SCOPED_TRACE(state);                                                                   \
            qztest::LogCapture log;                                                                \
            ProxiedWorld w(state);                                                                 \
            c.issue(*w.world.client, token(c.index));                                              \
            ASSERT_TRUE(w.world.listener.waitForEvents(1));                                        \
            w.world.settleAll();                                                                   \
            EXPECT_TRUE(w.controller.events().empty()) << "the controller saw a rejected call";    \
            EXPECT_EQ(c.errorCallback, w.world.listener.events().at(0).name);                      \
            EXPECT_TRUE(log.has(qz::base::log::LEVEL_DEBUG,                                        \
                                std::string(proxyName) + " CallRejected current system stat: " +   \
                                    std::to_string(state)));                                       \
        }                                                                                          \
        ProxiedWorld ready(3);                                                                     \
        c.issue(*ready.world.client, token(c.index));                                              \
        ASSERT_TRUE(ready.controller.waitForEvents(1));                                            \
        EXPECT_EQ(EventKind::CALL, ready.controller.events()[0].kind);                             \
        EXPECT_EQ(c.index, ready.controller.events()[0].index);                                    \
        ASSERT_TRUE(c.answer(ready.controller, 1));                                                \
        ASSERT_TRUE(ready.world.listener.waitForEvents(1));                                        \
        EXPECT_EQ(c.resultCallback, ready.world.listener.events()[0].name);                        \
    }                                                                                              \
    INSTANTIATE_TEST_SUITE_P(Suite, GuardedOperation,                                              \
                             testing::Range(0, static_cast<int>(WiringType::operations().size())), \
                             [](const testing::TestParamInfo<int>& info) {                         \
                                 return WiringType::operations().at(info.param).name;              \
                             });                                                                   \
    QZ_PROXY_ATTRIBUTE_TESTS_(Suite, WiringType, proxyName)                                        \
    }

// The same road for a proxy generated with the guard "pass": every call reaches the controller
// in every system state and its answer comes back; nothing is rejected.
#define QZ_PASSING_PROXY_TESTS(Suite, ProviderType, FakeServerType, ListenerType, WiringType,      \
                               ProxyType, proxyName)                                               \
    namespace Suite##PassingProxy {                                                                \
    QZ_PROXY_ROAD_(ProviderType, FakeServerType, ListenerType, WiringType, ProxyType, proxyName)   \
    class PassedOperation : public testing::TestWithParam<int> {};                                 \
    TEST_P(PassedOperation, ReachesTheControllerInEveryStateAndIsAnswered) {                       \
        const WiringType::OperationCase c = WiringType::operations().at(GetParam());               \
        qztest::LogCapture log;                                                                    \
        for (std::int32_t state : {0, 3, 6, 7}) {                                                  \
            SCOPED_TRACE(state);                                                                   \
            ProxiedWorld w(state);                                                                 \
            c.issue(*w.world.client, token(c.index));                                              \
            ASSERT_TRUE(w.controller.waitForEvents(1));                                            \
            EXPECT_EQ(EventKind::CALL, w.controller.events()[0].kind);                             \
            EXPECT_EQ(c.index, w.controller.events()[0].index);                                    \
            ASSERT_TRUE(c.answer(w.controller, 1));                                                \
            ASSERT_TRUE(w.world.listener.waitForEvents(1));                                        \
            EXPECT_EQ(c.resultCallback, w.world.listener.events()[0].name);                        \
        }                                                                                          \
        EXPECT_FALSE(log.contains(qz::base::log::LEVEL_DEBUG, "CallRejected"));                    \
    }                                                                                              \
    INSTANTIATE_TEST_SUITE_P(Suite, PassedOperation,                                               \
                             testing::Range(0, static_cast<int>(WiringType::operations().size())), \
                             [](const testing::TestParamInfo<int>& info) {                         \
                                 return WiringType::operations().at(info.param).name;              \
                             });                                                                   \
    QZ_PROXY_ATTRIBUTE_TESTS_(Suite, WiringType, proxyName)                                        \
    }

// A proxy of an interface without operations: only its attributes' road.
#define QZ_ATTRIBUTES_ONLY_PROXY_TESTS(Suite, ProviderType, FakeServerType, ListenerType,           \
                                       WiringType, ProxyType, proxyName)                           \
    namespace Suite##AttributesProxy {                                                             \
    QZ_PROXY_ROAD_(ProviderType, FakeServerType, ListenerType, WiringType, ProxyType, proxyName)   \
    QZ_PROXY_ATTRIBUTE_TESTS_(Suite, WiringType, proxyName)                                        \
    }
