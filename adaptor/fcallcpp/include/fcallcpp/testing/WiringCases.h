#pragma once

// Table-driven check of a provider's operations over its generated wiring table: each
// operation reaches its own slot, and each of its three answers reaches its own listener
// callback with the caller's token.

#include "fcallcpp/testing/AdaptorWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace qz {
namespace iface {
namespace adaptor {
namespace fcallcpp {
namespace testing {

// One operation issued once for each of its three answers: the call reaches the operation's own
// slot once, and the answer reaches its own listener callback with the caller's token. The
// world's listener is added already.
template <class World, class OperationCase>
void expectEachAnswerReachesItsCallback(World& world, const OperationCase& c, void* caller) {
    const struct {
        int status;
        const std::string& callback;
    } answers[] = {{1, c.resultCallback}, {2, c.errorCallback}, {0, c.notProcessedCallback}};
    for (const auto& answer : answers) {
        SCOPED_TRACE(c.name + " status " + std::to_string(answer.status));
        world.listener.clear();
        world.server.clearEvents();
        c.issue(*world.client, caller);
        ASSERT_TRUE(world.server.waitForEvents(1));
        const auto received = world.server.events();
        ASSERT_EQ(1u, received.size());
        EXPECT_EQ(FakeServer::EventKind::CALL, received[0].kind);
        EXPECT_EQ(c.index, received[0].index);
        EXPECT_EQ(c.name, received[0].name);
        ASSERT_TRUE(c.answer(world.server, answer.status)) << "argument record differs";
        ASSERT_TRUE(world.listener.waitForEvents(1));
        world.settleAll();
        const auto heard = world.listener.events();
        ASSERT_EQ(1u, heard.size());
        EXPECT_EQ(answer.callback, heard[0].name);
        EXPECT_EQ(caller, heard[0].token);
        if (answer.status == 1) {
            EXPECT_EQ(c.resultArguments, heard[0].arguments);
        }
    }
}

template <class World, class Wiring>
void expectEveryAnswerReachesItsCallback(int tokenBase) {
    World world;
    world.settleAll();
    ASSERT_TRUE(world.client->addListener(&world.listener));
    for (const typename Wiring::OperationCase& c : Wiring::operations()) {
        expectEachAnswerReachesItsCallback(world, c, token(tokenBase + c.index));
    }
}

}  // namespace testing
}  // namespace fcallcpp
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
