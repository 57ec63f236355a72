#pragma once

// Walks every operation and attribute of an interface through its facade with the generated
// wiring table: the consumer's call reaches the fake host service with the sample arguments,
// the host's sample answer comes back to the consumer with its token; a subscription reaches
// the host as one subscribe, the host's sample value reaches the subscriber, and its end reaches
// the host as one unsubscribe; a call without
// a call record reaches the host only when there are no arguments to read, and its answer
// reaches nobody. One line instantiates the walks for an interface, at file scope:
//
//     QZ_IN_PROCESS_FACADE_TESTS(navigation, Traffic);
//
// (its facade, provider and test support headers included before).

#include "fcallcpp/testing/AdaptorWorld.h"
#include "fcallcpp/testing/FacadeWorld.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <tuple>
#include <vector>

namespace qz {
namespace iface {
namespace adaptor {
namespace fcallcpp {
namespace testing {

template <class World, class Wiring>
void expectEveryOperationThroughTheFacade() {
    for (const auto& c : Wiring::operations()) {
        SCOPED_TRACE(c.name);
        World world;
        ASSERT_TRUE(world.available());
        c.issue(*world.client, token(c.index));
        ASSERT_TRUE(world.host.waitFor(c.name));
        const auto call = world.host.events(c.name).at(0);
        EXPECT_EQ(c.issuedArguments, call.arguments);
        c.hostAnswer(*world.host.listener(), call.token);
        ASSERT_TRUE(world.listener.waitFor(c.resultCallback));
        const auto answer = world.listener.events(c.resultCallback).at(0);
        EXPECT_EQ(token(c.index), answer.token);
        EXPECT_EQ(c.resultArguments, answer.arguments);
    }
}

template <class World, class Wiring>
void expectEveryAttributeThroughTheFacade() {
    for (const auto& c : Wiring::attributes()) {
        SCOPED_TRACE(c.name);
        World world;
        ASSERT_TRUE(world.available());
        c.subscribe(*world.client);
        std::string subscribe = "subscribe" + c.name;
        subscribe[9] = static_cast<char>(std::toupper(static_cast<unsigned char>(subscribe[9])));
        ASSERT_TRUE(world.host.waitFor(subscribe));
        world.settleAll();
        EXPECT_EQ(1u, world.host.events().size());
        c.hostPush(*world.host.listener());
        ASSERT_TRUE(world.listener.waitFor(c.valueCallback));
        EXPECT_EQ(c.valueArguments, world.listener.events(c.valueCallback).at(0).arguments);
        c.unsubscribe(*world.client);
        const std::string unsubscribe = "un" + subscribe;
        ASSERT_TRUE(world.host.waitFor(unsubscribe));
        world.settleAll();
        EXPECT_EQ(1u, world.host.events(unsubscribe).size());
        EXPECT_EQ(2u, world.host.events().size());
    }
}

// Every operation slot handed a handle without a call record, attached and available. One whose
// host method takes nothing before the token needs no record to be forwarded: the host hears it,
// and its answer only ends the call. The others have no arguments to read: the host hears
// nothing of them. Nobody can be answered.
template <class World, class Wiring>
void expectEveryEmptyCallForwardedOnlyWithoutArguments() {
    World world;
    ASSERT_TRUE(world.available());
    std::apply(
        [&](auto... tag) {
            ((decltype(tag)::call(*world.facade,
                                  comm::InterfaceBase::Call<typename decltype(tag)::Record>())),
             ...);
        },
        typename World::Mgr::OperationTags{});
    std::vector<std::string> argumentless;
    for (const auto& c : Wiring::operations())
        if (c.issuedArguments.empty()) argumentless.push_back(c.name);
    EXPECT_EQ(argumentless, world.host.names());
    EXPECT_EQ(argumentless.size(), world.facade->pendingCalls());
    for (const auto& c : Wiring::operations())
        for (const auto& call : world.host.events(c.name))
            c.hostAnswer(*world.host.listener(), call.token);
    world.settleAll();
    EXPECT_EQ(0u, world.facade->pendingCalls());
    for (const auto& event : world.listener.events()) {
        EXPECT_EQ("onAvailable", event.name);
    }
}

}  // namespace testing
}  // namespace fcallcpp
}  // namespace adaptor
}  // namespace iface
}  // namespace qz

// The walks for the interface <Interface> of module com.quellor.<module>, as the tests
// <Interface>Facade.EveryOperation... and <Interface>Facade.EveryAttribute....
#define QZ_IN_PROCESS_FACADE_TESTS(module, Interface)                                             \
    namespace {                                                                                   \
    using Interface##FacadeWorld = ::qz::iface::adaptor::fcallcpp::testing::FacadeWorld<          \
        ::qz::iface::adaptor::fcallcpp::com::quellor::module::Interface##Facade,                  \
        ::qz::iface::adaptor::fcallcpp::com::quellor::module::Interface##Provider,                \
        ::qz::iface::testing::com::quellor::module::Interface##FakeHost,                          \
        ::qz::iface::testing::com::quellor::module::Interface##RecordingListener>;                \
    TEST(Interface##Facade, EveryOperationReachesTheHostAndItsAnswerTheConsumer) {                \
        ::qz::iface::adaptor::fcallcpp::testing::expectEveryOperationThroughTheFacade<            \
            Interface##FacadeWorld, ::qz::iface::testing::com::quellor::module::Interface##Wiring>(); \
    }                                                                                             \
    TEST(Interface##Facade, EveryAttributeReachesTheHostAndItsValuesTheSubscriber) {              \
        ::qz::iface::adaptor::fcallcpp::testing::expectEveryAttributeThroughTheFacade<            \
            Interface##FacadeWorld, ::qz::iface::testing::com::quellor::module::Interface##Wiring>(); \
    }                                                                                             \
    TEST(Interface##Facade, AnEmptyCallReachesTheHostOnlyWithoutArguments) {                      \
        ::qz::iface::adaptor::fcallcpp::testing::expectEveryEmptyCallForwardedOnlyWithoutArguments< \
            Interface##FacadeWorld, ::qz::iface::testing::com::quellor::module::Interface##Wiring>(); \
    }                                                                                             \
    }                                                                                             \
    static_assert(true, "")
