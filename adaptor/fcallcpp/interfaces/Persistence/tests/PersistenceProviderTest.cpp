// Persistence in process, end to end with real agents: a client object of the provider, the
// recording fake server behind the published interface, and a recording listener. The generic
// suites walk every operation and attribute; the tests here check what is particular.

#include "fcallcpp/testing/AdaptorWorld.h"
#include "fcallcpp/testing/InProcessSuites.h"
#include "idl/fcallcpp/pellium/common/PersistenceProvider.h"
#include "idl/testing/pellium/common/Persistence.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

QZ_IN_PROCESS_PROVIDER_TESTS(pellium::common, Persistence);

namespace {

namespace sdk = qz::sdk::com::quellor::pellium::common;
namespace mgr = qz::iface::mgr::com::quellor::pellium::common;
namespace fake = qz::iface::testing::com::quellor::pellium::common;
using Provider = qz::iface::adaptor::fcallcpp::com::quellor::pellium::common::PersistenceProvider;
using World = qz::iface::adaptor::fcallcpp::testing::AdaptorWorld<
    Provider, fake::PersistenceFakeServer, fake::PersistenceRecordingListener>;
using EventKind = qz::iface::adaptor::fcallcpp::testing::FakeServer::EventKind;
using qz::iface::adaptor::fcallcpp::testing::token;
using Wiring = fake::PersistenceWiring;

TEST(PersistenceWiring, SlotsAndStatusValuesAreTheOnesPeersRelyOn) {
    const auto operations = Wiring::operations();
    const auto attributes = Wiring::attributes();
    ASSERT_EQ(3u, operations.size());
    ASSERT_EQ(1u, attributes.size());
    const char* names[] = {"Read", "Write", "Clear"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(i, operations[i].index);
        EXPECT_EQ(names[i], operations[i].name);
    }
    EXPECT_EQ("Status", attributes[0].name);
    EXPECT_EQ("onStatusError", attributes[0].cancelledCallback);
    using S = mgr::PersistenceTypes::Status;
    EXPECT_EQ(0, static_cast<int>(S::NONE));
    EXPECT_EQ(1, static_cast<int>(S::READ_ONLY));
    EXPECT_EQ(2, static_cast<int>(S::READ_WRITE));
    EXPECT_EQ(3, static_cast<int>(S::WRITE_THROUGH));
}

// Keys and values travel byte for byte: zero bytes, high bytes and an empty value (which
// deletes the stored one) are not lost on the way.
TEST(PersistenceOperations, KeysAndBytesArriveUnchanged) {
    World world;
    world.settleAll();
    ASSERT_TRUE(world.client->addListener(&world.listener));
    const std::vector<std::uint8_t> binary = {0x00, 0x0A, 0xFF, 0x00, 0x80};
    world.client->Write("bl_mgr_map_settings", binary, token(1));
    world.client->Write("engine/data", {}, token(2));
    world.client->Clear("k", true, token(3));
    world.client->Read("k", token(4));
    using Write = mgr::Persistence::WriteOperation;
    using Clear = mgr::Persistence::ClearOperation;
    using Read = mgr::Persistence::ReadOperation;
    ASSERT_TRUE(world.server.waitForCalls<Read>(1));
    EXPECT_TRUE(world.server.answer<Write>(1, [&](mgr::Persistence::WriteRecord& r) {
        return r.m_Argument.key == "bl_mgr_map_settings" && r.m_Argument.data == binary;
    }));
    EXPECT_TRUE(world.server.answer<Write>(1, [](mgr::Persistence::WriteRecord& r) {
        return r.m_Argument.key == "engine/data" && r.m_Argument.data.empty();
    }));
    EXPECT_TRUE(world.server.answer<Clear>(1, [](mgr::Persistence::ClearRecord& r) {
        return r.m_Argument.key == "k" && r.m_Argument.remove;
    }));
    EXPECT_TRUE(world.server.answer<Read>(1, [&](mgr::Persistence::ReadRecord& r) {
        r.m_Result.data = binary;
        return r.m_Argument.key == "k";
    }));
    ASSERT_TRUE(world.listener.waitFor("onRead"));
    EXPECT_EQ(token(4), world.listener.events("onRead")[0].token);
    EXPECT_EQ("data=[0, 10, 255, 0, 128]", world.listener.events("onRead")[0].arguments);
}

// Status as the persistency manager serves it: pushes in order, a cancel that ends it through
// onStatusError, and after a new subscription a close that answers the host's unsubscribe.
TEST(PersistenceStatus, PushesACancelAndAClose) {
    World world;
    world.settleAll();
    ASSERT_TRUE(world.client->addListener(&world.listener));
    using StatusAttribute = mgr::Persistence::StatusAttribute;
    using S = mgr::PersistenceTypes::Status;
    world.client->subscribeStatus();
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_IN, StatusAttribute::INDEX));
    for (S value : {S::READ_ONLY, S::READ_WRITE, S::WRITE_THROUGH, S::NONE})
        world.server.push<StatusAttribute>(mgr::Persistence::StatusStatus{value});
    ASSERT_TRUE(world.listener.waitFor("onStatus", 4));
    const auto values = world.listener.events("onStatus");
    EXPECT_EQ("status=READ_ONLY", values[0].arguments);
    EXPECT_EQ("status=READ_WRITE", values[1].arguments);
    EXPECT_EQ("status=WRITE_THROUGH", values[2].arguments);
    EXPECT_EQ("status=NONE", values[3].arguments);

    world.server.cancelAll<StatusAttribute>();
    ASSERT_TRUE(world.listener.waitFor("onStatusError"));
    world.client->subscribeStatus();
    ASSERT_TRUE(world.listener.waitFor("onStatus", 5));  // the latest value at once
    world.client->unsubscribeStatus();
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_OUT, StatusAttribute::INDEX));
    world.settleAll();
    EXPECT_EQ(1u, world.listener.events("onStatusError").size());
    EXPECT_EQ(0u, world.server.subscriberCount<StatusAttribute>());
}

}  // namespace
