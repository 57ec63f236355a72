#pragma once

// Walks every operation and attribute of an interface through its facade with the generated
// wiring table: the consumer's call reaches the fake host service with the sample arguments,
// the host's sample answer comes back to the consumer with its token; a subscription reaches
// the host as one subscribe, and the host's sample value reaches the subscriber.

#include "fcallcpp/testing/AdaptorWorld.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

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
    }
}

}  // namespace testing
}  // namespace fcallcpp
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
