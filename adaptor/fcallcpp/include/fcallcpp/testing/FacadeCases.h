#pragma once

// Table-driven checks of a facade on the whole road (a FacadeWorld): one operation from the
// consumer to the host and the host's answer back, and the ways a host goes away.

#include "fcallcpp/testing/AdaptorWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qz {
namespace iface {
namespace adaptor {
namespace fcallcpp {
namespace testing {

template <class World>
struct FacadeOperationCase {
    using Sdk = typename World::Sdk;
    using Listener = typename Sdk::IListener;

    const char* name;  // of the host's method
    std::function<void(Sdk&, void*)> issue;
    std::string hostArguments;  // as the fake host prints them
    std::function<void(Listener&, void*)> answer;
    const char* callback;  // the consumer's callback, with its printed arguments
    std::string callbackArguments;
};

// In a fresh world with the host available: the call reaches the host with its arguments, the
// host's answer reaches the consumer with the consumer's token, and nothing stays pending.
template <class World>
void expectOperationRoad(const FacadeOperationCase<World>& c) {
    SCOPED_TRACE(c.callback);
    World world;
    ASSERT_TRUE(world.available());
    c.issue(*world.client, token(1));
    ASSERT_TRUE(world.host.waitFor(c.name));
    const auto call = world.host.events(c.name).at(0);
    EXPECT_EQ(c.hostArguments, call.arguments);
    EXPECT_EQ(1u, world.facade->pendingCalls());
    c.answer(*world.host.listener(), call.token);
    ASSERT_TRUE(world.listener.waitFor(c.callback));
    const auto answered = world.listener.events(c.callback).at(0);
    EXPECT_EQ(token(1), answered.token);
    EXPECT_EQ(c.callbackArguments, answered.arguments);
    EXPECT_EQ(0u, world.facade->pendingCalls());
}

// How a host goes away from its facade; `removed` is how often its listener is removed then.
template <class World>
struct FacadeLeaving {
    const char* name;
    std::function<void(World&)> leave;
    int removed;
};

template <class World>
std::vector<FacadeLeaving<World>> facadeLeavings() {
    return {
        {"unavailable", [](World& w) { w.facade->onUnavailable(&w.host); }, 0},
        {"detached", [](World& w) { EXPECT_TRUE(w.facade->attachImplementation(nullptr)); }, 1},
    };
}

}  // namespace testing
}  // namespace fcallcpp
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
