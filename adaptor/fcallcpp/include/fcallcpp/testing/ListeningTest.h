#pragma once

// The fixture of the in-process provider tests: one AdaptorWorld whose client has the world's
// recording listener added once everything has settled, with nothing recorded yet.

#include <gtest/gtest.h>

namespace qz {
namespace iface {
namespace adaptor {
namespace fcallcpp {
namespace testing {

template <class World>
class ListeningTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.settleAll();
        ASSERT_TRUE(world.client->addListener(&world.listener));
        world.listener.clear();
    }

    World world;
};

}  // namespace testing
}  // namespace fcallcpp
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
