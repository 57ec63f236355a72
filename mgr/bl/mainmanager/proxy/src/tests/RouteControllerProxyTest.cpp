// The route controller's proxy, one object serving Routing and RouteInfosExtension: on the
// in-process road of each (a client object, the proxy as the published interface, a recording
// fake in place of each controller), calls reach their own interface's controller only while
// the system is Ready; subscriptions always do. With RouteInfosExtension split, its highway
// list members reach one controller and its highway entry/exit members the other.

#include "mainmanager/RouteControllerProxy.h"

#include "DualProxyTests.h"
#include "fcallcpp/testing/AdaptorWorld.h"
#include "idl/fcallcpp/navigation/RouteInfosExtensionProvider.h"
#include "idl/fcallcpp/navigation/RoutingProvider.h"
#include "idl/testing/navigation/RouteInfosExtension.h"
#include "idl/testing/navigation/Routing.h"

#include <gtest/gtest.h>

namespace {

namespace fake = qz::iface::testing::com::quellor::navigation;
namespace fcallcpp = qz::iface::adaptor::fcallcpp;
using EventKind = fcallcpp::testing::FakeServer::EventKind;
using bl::mgr::main::RouteControllerProxy;
using RoutingWorld = fcallcpp::testing::AdaptorWorld<
    fcallcpp::com::quellor::navigation::RoutingProvider, fake::RoutingFakeServer,
    fake::RoutingRecordingListener>;
using RouteInfosWorld = fcallcpp::testing::AdaptorWorld<
    fcallcpp::com::quellor::navigation::RouteInfosExtensionProvider,
    fake::RouteInfosExtensionFakeServer, fake::RouteInfosExtensionRecordingListener>;
using Worlds = DualProxiedWorlds<RouteControllerProxy, RoutingWorld, fake::RoutingFakeServer, RouteInfosWorld,
                                 fake::RouteInfosExtensionFakeServer>;

TEST(RouteControllerProxy, RoutingCallsAreGuardedAndReachTheRouteController) {
    checkDualGuardedOperations<fake::RoutingWiring, Worlds, 0>("RouteControllerProxy");
}

TEST(RouteControllerProxy, RouteInfosExtensionCallsAreGuardedAndReachTheirController) {
    checkDualGuardedOperations<fake::RouteInfosExtensionWiring, Worlds, 1>("RouteControllerProxy");
}

TEST(RouteControllerProxy, SubscriptionsOfBothInterfacesPassInEveryState) {
    checkDualSubscriptions<fake::RoutingWiring, fake::RouteInfosExtensionWiring, Worlds>(
        "RouteControllerProxy", 4, 0);
}

TEST(RouteControllerProxy, HighwayListAndEntryExitMembersReachTheirOwnControllers) {
    fake::RoutingFakeServer routing;
    fake::RouteInfosExtensionFakeServer highwayList;
    fake::RouteInfosExtensionFakeServer entryExit;
    RouteControllerProxy proxy(qz::core::ResourcesBinder::getDefault(), &routing, &highwayList,
                               &entryExit);
    proxy.onSystemStateChanged(3);
    RouteInfosWorld world(RouteInfosWorld::PLAIN, &proxy);
    world.settleAll();
    // StartHighwayListInfo, StopHighwayListInfo, RequestHighwayList and HighwayListInfos are
    // the highway list's.
    std::size_t listEvents = 0;
    std::size_t entryExitEvents = 0;
    for (const auto& c : fake::RouteInfosExtensionWiring::operations()) {
        SCOPED_TRACE(c.name);
        const bool ofList = c.index < 3;
        c.issue(*world.client, fcallcpp::testing::token(c.index));
        auto& server = ofList ? highwayList : entryExit;
        ASSERT_TRUE(server.waitForEvents((ofList ? ++listEvents : ++entryExitEvents)));
        EXPECT_EQ(EventKind::CALL, server.events().back().kind);
        EXPECT_EQ(c.index, server.events().back().index);
    }
    const auto attributes = fake::RouteInfosExtensionWiring::attributes();
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        attributes.at(i).subscribe(*world.client);
        auto& server = i == 0 ? highwayList : entryExit;
        ASSERT_TRUE(server.waitForEvents((i == 0 ? ++listEvents : ++entryExitEvents)));
        EXPECT_EQ(EventKind::SIGN_IN, server.events().back().kind);
    }
    EXPECT_EQ(4u, highwayList.events().size());
    EXPECT_EQ(7u, entryExit.events().size());
    EXPECT_TRUE(routing.events().empty());
    highwayList.answerAll(0);
    entryExit.answerAll(0);
    world.settleAll();
}

}  // namespace
