// The Routing facade with real agents: every operation and attribute through
// it, and the rule that the token a host hands back is looked up, never taken
// for an address.

#include "idl/fcallcpp/navigation/RoutingFacade.h"
#include "fcallcpp/testing/FacadeWiring.h"
#include "fcallcpp/testing/FacadeWorld.h"
#include "idl/fcallcpp/navigation/RoutingProvider.h"
#include "idl/testing/navigation/Routing.h"
#include "log/Context.h"
#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace sdk = qz::sdk::com::quellor::navigation;
namespace fake = qz::iface::testing::com::quellor::navigation;
namespace testing = qz::iface::adaptor::fcallcpp::testing;
using Facade = qz::iface::adaptor::fcallcpp::com::quellor::navigation::RoutingFacade;
using Provider = qz::iface::adaptor::fcallcpp::com::quellor::navigation::RoutingProvider;
using World =
    testing::FacadeWorld<Facade, Provider, fake::RoutingFakeHost, fake::RoutingRecordingListener>;
using testing::token;

TEST(RoutingFacade, EveryOperationReachesTheHostAndItsAnswerTheConsumer) {
    testing::expectEveryOperationThroughTheFacade<World, fake::RoutingWiring>();
}

TEST(RoutingFacade, EveryAttributeReachesTheHostAndItsValuesTheSubscriber) {
    testing::expectEveryAttributeThroughTheFacade<World, fake::RoutingWiring>();
}

TEST(RoutingFacade, AnEmptyCallReachesTheHostOnlyWithoutArguments) {
    testing::expectEveryEmptyCallForwardedOnlyWithoutArguments<World, fake::RoutingWiring>();
}

// A token the host never received, one of another operation's call and one
// answered already are each dropped with a log line; only the right answer
// reaches the consumer, once.
TEST(RoutingFacade, AnswersWithATokenThatNamesNoPendingCallAreDroppedAndLogged) {
    qztest::LogCapture capture;
    World world;
    ASSERT_TRUE(world.available());
    const unsigned long long id = (1ull << 40) + 5;
    world.client->DeleteAvoidArea(id, token(7));
    ASSERT_TRUE(world.host.waitFor("DeleteAvoidArea"));
    const auto forwarded = world.host.events("DeleteAvoidArea").at(0);
    EXPECT_EQ("avoidAreaId=" + std::to_string(id), forwarded.arguments);
    sdk::Routing::IListener* host = world.host.listener();
    ASSERT_NE(nullptr, host);

    int forged = 0;
    host->onDeleteAvoidArea(&forged);
    host->onGetVersion(forwarded.token, sdk::CommonTypes::Version());
    EXPECT_EQ(1u, world.facade->pendingCalls());

    host->onDeleteAvoidArea(forwarded.token);
    host->onDeleteAvoidAreaError(forwarded.token);
    ASSERT_TRUE(world.listener.waitFor("onDeleteAvoidArea"));
    world.settleAll();
    EXPECT_EQ(0u, world.facade->pendingCalls());
    ASSERT_EQ(1u, world.listener.events("onDeleteAvoidArea").size());
    EXPECT_EQ(token(7), world.listener.events("onDeleteAvoidArea")[0].token);
    EXPECT_TRUE(world.listener.events("onDeleteAvoidAreaError").empty());
    EXPECT_TRUE(world.listener.events("onGetVersion").empty());

    int dropped = 0;
    for (const std::string& text : capture.texts(qz::base::log::LEVEL_WARN)) {
        if (text.find("dropping an answer with token") == std::string::npos) continue;
        ++dropped;
        EXPECT_NE(std::string::npos, text.find("Arg")) << text;  // names the operation's record
    }
    EXPECT_EQ(3, dropped);
}

}  // namespace
