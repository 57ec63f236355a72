#pragma once

// The generic tests of an interface's in-process provider, over its generated wiring table and
// recording fakes: the table itself, every operation, every attribute, and a provider without a
// serving side. One line instantiates them all for an interface, at file scope:
//
//     QZ_IN_PROCESS_PROVIDER_TESTS(navigation, DestinationMemory);
//
// Include it in one source of a test binary only (it defines the tests).

#include "fcallcpp/testing/AdaptorWorld.h"
#include "fcallcpp/testing/WiringCases.h"
#include "qztest/CaseName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace qz {
namespace iface {
namespace adaptor {
namespace fcallcpp {
namespace testing {

// An interface as the in-process suites see it.
template <class P, class S, class L, class W>
struct InProcessKind {
    using Provider = P;
    using Server = S;
    using Listener = L;
    using Wiring = W;
    using World = AdaptorWorld<P, S, L>;
    using Mgr = typename P::ManagerInterface;
    static const char* caseName() { return "InProcess"; }
};

// One row of an interface's wiring table as a test case of its own.
struct WiringRun {
    std::string name;
    std::function<void()> run;
};
QZ_CASE_PRINTS_NAME(WiringRun)

inline std::string wiringRunName(const ::testing::TestParamInfo<WiringRun>& info) {
    return info.param.name;
}

// A fresh world with the listener added and nothing heard yet.
template <class World>
void ready(World& world) {
    world.settleAll();
    ASSERT_TRUE(world.client->addListener(&world.listener));
    world.listener.clear();
}

// The attribute signs in and out through its own slots; its values and its end reach its own
// callbacks, a new subscription gets the latest value at once, and a sign-out asked for by the
// host ends it without a callback and leaves nothing behind.
template <class World, class AttributeCase>
void expectAttributeRoad(World& world, const AttributeCase& c) {
    using Kind = FakeServer::EventKind;
    world.listener.clear();
    world.server.clearEvents();
    c.subscribe(*world.client);
    ASSERT_TRUE(world.server.waitForEvents(1));
    ASSERT_EQ(1u, world.server.events().size());
    EXPECT_EQ(Kind::SIGN_IN, world.server.events()[0].kind);
    EXPECT_EQ(c.index, world.server.events()[0].index);
    EXPECT_EQ(1u, c.subscribers(world.server));

    c.push(world.server);
    ASSERT_TRUE(world.listener.waitForEvents(1));
    EXPECT_EQ(c.valueCallback, world.listener.events()[0].name);
    EXPECT_EQ(c.valueArguments, world.listener.events()[0].arguments);

    c.cancel(world.server);
    ASSERT_TRUE(world.listener.waitForEvents(2));
    EXPECT_EQ(c.cancelledCallback, world.listener.events()[1].name);

    c.subscribe(*world.client);
    ASSERT_TRUE(world.listener.waitForEvents(3));
    EXPECT_EQ(c.valueCallback, world.listener.events()[2].name);
    c.unsubscribe(*world.client);
    ASSERT_TRUE(world.server.waitForEvents(3));
    world.settleAll();
    EXPECT_EQ(Kind::SIGN_OUT, world.server.events()[2].kind);
    EXPECT_EQ(c.index, world.server.events()[2].index);
    EXPECT_EQ(0u, c.subscribers(world.server));
    EXPECT_EQ(3u, world.listener.events().size());
    EXPECT_EQ(1, world.model.live());  // only the client itself
}

template <class Kind>
std::vector<WiringRun> operationRuns() {
    std::vector<WiringRun> runs;
    for (const typename Kind::Wiring::OperationCase& c : Kind::Wiring::operations()) {
        runs.push_back({c.name, [c] {
                            typename Kind::World world;
                            ready(world);
                            if (::testing::Test::HasFatalFailure()) return;
                            expectEachAnswerReachesItsCallback(world, c, token(100 + c.index));
                        }});
    }
    return runs;
}

template <class Kind>
std::vector<WiringRun> attributeRuns() {
    std::vector<WiringRun> runs;
    for (const typename Kind::Wiring::AttributeCase& c : Kind::Wiring::attributes()) {
        runs.push_back({c.name, [c] {
                            typename Kind::World world;
                            ready(world);
                            if (::testing::Test::HasFatalFailure()) return;
                            expectAttributeRoad(world, c);
                        }});
    }
    return runs;
}

// The operation reaches its own slot with its own argument record, and each of its three
// answers reaches its own listener callback with the caller's token.
class InProcessOperation : public ::testing::TestWithParam<WiringRun> {};
TEST_P(InProcessOperation, ReachesItsOwnSlotAndEachAnswerItsOwnCallback) { GetParam().run(); }

class InProcessAttribute : public ::testing::TestWithParam<WiringRun> {};
TEST_P(InProcessAttribute, SignsInAndOutThroughItsOwnSlotsAndCallbacks) { GetParam().run(); }

// An interface without operations or without attributes has no cases in one of them.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(InProcessOperation);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(InProcessAttribute);

template <class Kind>
class InProcessProvider : public ::testing::Test {};
TYPED_TEST_SUITE_P(InProcessProvider);

TYPED_TEST_P(InProcessProvider, TheTableHoldsEveryOperationAndAttributeInDeclarationOrder) {
    using Wiring = typename TypeParam::Wiring;
    using Mgr = typename TypeParam::Mgr;
    const auto operations = Wiring::operations();
    const auto attributes = Wiring::attributes();
    ASSERT_EQ(static_cast<std::size_t>(Mgr::OPERATION_COUNT), operations.size());
    ASSERT_EQ(static_cast<std::size_t>(Mgr::ATTRIBUTE_COUNT), attributes.size());
    for (std::size_t i = 0; i < operations.size(); ++i) EXPECT_EQ(int(i), operations[i].index);
    for (std::size_t j = 0; j < attributes.size(); ++j) EXPECT_EQ(int(j), attributes[j].index);
}

// Without a serving side every call still gets exactly one answer, not processed, with its own
// token, in the order the calls were made, whether the calls come before or after the
// subscriptions; subscriptions reach nobody.
TYPED_TEST_P(InProcessProvider, WithoutServingSideEveryCallIsAnsweredNotProcessedOnce) {
    using World = typename TypeParam::World;
    using Wiring = typename TypeParam::Wiring;
    for (typename World::Binding binding : {World::MASTERED, World::UNBOUND}) {
        for (bool callsFirst : {true, false}) {
            SCOPED_TRACE(std::string(binding == World::MASTERED ? "mastered" : "unbound") +
                         (callsFirst ? ", calls first" : ", subscriptions first, calls reversed"));
            World world(binding);
            ASSERT_TRUE(world.client->addListener(&world.listener));
            std::vector<typename Wiring::OperationCase> cases = Wiring::operations();
            if (!callsFirst) {
                std::reverse(cases.begin(), cases.end());
                for (const auto& c : Wiring::attributes()) c.subscribe(*world.client);
            }
            for (const auto& c : cases) c.issue(*world.client, token(200 + c.index));
            if (callsFirst) {
                for (const auto& c : Wiring::attributes()) c.subscribe(*world.client);
            }
            ASSERT_TRUE(world.listener.waitForEvents(cases.size()));
            world.settleAll();
            const auto heard = world.listener.events();
            ASSERT_EQ(cases.size(), heard.size());
            for (std::size_t i = 0; i < cases.size(); ++i) {
                SCOPED_TRACE(cases[i].name);
                EXPECT_EQ(cases[i].notProcessedCallback, heard[i].name);
                EXPECT_EQ(token(200 + cases[i].index), heard[i].token);
            }
            EXPECT_TRUE(world.server.events().empty());
            for (const auto& c : Wiring::attributes())
                EXPECT_EQ(0u, c.subscribers(world.server)) << c.name;
        }
    }
}

REGISTER_TYPED_TEST_SUITE_P(InProcessProvider,
                            TheTableHoldsEveryOperationAndAttributeInDeclarationOrder,
                            WithoutServingSideEveryCallIsAnsweredNotProcessedOnce);

}  // namespace testing
}  // namespace fcallcpp
}  // namespace adaptor
}  // namespace iface
}  // namespace qz

// The in-process suites for the interface <Interface> of module com.quellor.<module>, from its
// generated provider and testing header.
#define QZ_IN_PROCESS_PROVIDER_TESTS(module, Interface)                                        \
    namespace qz::iface::adaptor::fcallcpp::testing {                                          \
    using Interface##InProcess =                                                               \
        InProcessKind<::qz::iface::adaptor::fcallcpp::com::quellor::module::Interface##Provider, \
                      ::qz::iface::testing::com::quellor::module::Interface##FakeServer,       \
                      ::qz::iface::testing::com::quellor::module::Interface##RecordingListener, \
                      ::qz::iface::testing::com::quellor::module::Interface##Wiring>;           \
    INSTANTIATE_TYPED_TEST_SUITE_P(Interface, InProcessProvider, Interface##InProcess,         \
                                   ::qztest::TypeName);                                        \
    INSTANTIATE_TEST_SUITE_P(Interface, InProcessOperation,                                    \
                             ::testing::ValuesIn(operationRuns<Interface##InProcess>()),       \
                             wiringRunName);                                                   \
    INSTANTIATE_TEST_SUITE_P(Interface, InProcessAttribute,                                    \
                             ::testing::ValuesIn(attributeRuns<Interface##InProcess>()),       \
                             wiringRunName);                                                   \
    }                                                                                          \
    static_assert(true, "")
