// The route controller's proxy, one object serving Routing and RouteInfosExtension: on the
// in-process road of each (a client object, the proxy as the published interface, a recording
// fake in place of each controller), calls reach their own interface's controller only while
// the system is Ready; subscriptions always do.

#include "mainmanager/RouteControllerProxy.h"

#include "fcallcpp/testing/AdaptorWorld.h"
#include "idl/fcallcpp/navigation/RouteInfosExtensionProvider.h"
#include "idl/fcallcpp/navigation/RoutingProvider.h"
#include "idl/testing/navigation/RouteInfosExtension.h"
#include "idl/testing/navigation/Routing.h"
#include "log/Context.h"
#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

namespace fake = qz::iface::testing::com::quellor::navigation;
namespace fcallcpp = qz::iface::adaptor::fcallcpp;
using EventKind = fcallcpp::testing::FakeServer::EventKind;
using fcallcpp::testing::token;
using bl::mgr::main::RouteControllerProxy;
using RoutingWorld = fcallcpp::testing::AdaptorWorld<
    fcallcpp::com::quellor::navigation::RoutingProvider, fake::RoutingFakeServer,
    fake::RoutingRecordingListener>;
using RouteInfosWorld = fcallcpp::testing::AdaptorWorld<
    fcallcpp::com::quellor::navigation::RouteInfosExtensionProvider,
    fake::RouteInfosExtensionFakeServer, fake::RouteInfosExtensionRecordingListener>;

struct ProxiedWorlds {
    explicit ProxiedWorlds(std::int32_t systemState)
        : proxy(qz::core::ResourcesBinder::getDefault(), &routing, &routeInfos),
          routingWorld(RoutingWorld::PLAIN, &proxy),
          routeInfosWorld(RouteInfosWorld::PLAIN, &proxy) {
        proxy.onSystemStateChanged(systemState);
        routingWorld.settleAll();
        routeInfosWorld.settleAll();
        routingWorld.client->addListener(&routingWorld.listener);
        routeInfosWorld.client->addListener(&routeInfosWorld.listener);
        routingWorld.settleAll();
        routeInfosWorld.settleAll();
        routingWorld.listener.clear();
        routeInfosWorld.listener.clear();
    }
    ~ProxiedWorlds() {
        routing.answerAll(0);
        routeInfos.answerAll(0);
        routingWorld.settleAll();
        routeInfosWorld.settleAll();
    }

    fake::RoutingFakeServer routing;
    fake::RouteInfosExtensionFakeServer routeInfos;
    RouteControllerProxy proxy;
    RoutingWorld routingWorld;
    RouteInfosWorld routeInfosWorld;
};

// Every operation of one interface: rejected with an error before Ready (neither controller
// sees it), then handed to its own controller only.
template <class Wiring, class World, class Server, class Other>
void checkGuardedOperations(World& (*worldOf)(ProxiedWorlds&), Server& (*serverOf)(ProxiedWorlds&),
                            Other& (*otherOf)(ProxiedWorlds&)) {
    for (const auto& c : Wiring::operations()) {
        SCOPED_TRACE(c.name);
        {
            qztest::LogCapture log;
            ProxiedWorlds w(0);
            c.issue(*worldOf(w).client, token(c.index));
            ASSERT_TRUE(worldOf(w).listener.waitForEvents(1));
            worldOf(w).settleAll();
            EXPECT_TRUE(serverOf(w).events().empty());
            EXPECT_TRUE(otherOf(w).events().empty());
            EXPECT_EQ(c.errorCallback, worldOf(w).listener.events().at(0).name);
            EXPECT_TRUE(log.has(qz::base::log::LEVEL_DEBUG,
                                "RouteControllerProxy CallRejected current system stat: 0"));
        }
        ProxiedWorlds ready(3);
        c.issue(*worldOf(ready).client, token(c.index));
        ASSERT_TRUE(serverOf(ready).waitForEvents(1));
        EXPECT_EQ(EventKind::CALL, serverOf(ready).events()[0].kind);
        EXPECT_EQ(c.index, serverOf(ready).events()[0].index);
        EXPECT_TRUE(otherOf(ready).events().empty());
    }
}

RoutingWorld& routingWorld(ProxiedWorlds& w) { return w.routingWorld; }
RouteInfosWorld& routeInfosWorld(ProxiedWorlds& w) { return w.routeInfosWorld; }
fake::RoutingFakeServer& routing(ProxiedWorlds& w) { return w.routing; }
fake::RouteInfosExtensionFakeServer& routeInfos(ProxiedWorlds& w) { return w.routeInfos; }

TEST(RouteControllerProxy, RoutingCallsAreGuardedAndReachTheRouteController) {
    checkGuardedOperations<fake::RoutingWiring>(&routingWorld, &routing, &routeInfos);
}

TEST(RouteControllerProxy, RouteInfosExtensionCallsAreGuardedAndReachTheirController) {
    checkGuardedOperations<fake::RouteInfosExtensionWiring>(&routeInfosWorld, &routeInfos,
                                                             &routing);
}

TEST(RouteControllerProxy, SubscriptionsOfBothInterfacesPassInEveryState) {
    ProxiedWorlds w(0);
    EXPECT_STREQ("RouteControllerProxy", w.proxy.getClientName());
    const auto status = fake::RoutingWiring::attributes().at(4);
    status.subscribe(*w.routingWorld.client);
    ASSERT_TRUE(w.routing.waitForEvents(1));
    EXPECT_EQ(EventKind::SIGN_IN, w.routing.events()[0].kind);
    status.unsubscribe(*w.routingWorld.client);
    ASSERT_TRUE(w.routing.waitForEvents(2));
    EXPECT_EQ(EventKind::SIGN_OUT, w.routing.events()[1].kind);
    const auto highways = fake::RouteInfosExtensionWiring::attributes().at(0);
    highways.subscribe(*w.routeInfosWorld.client);
    ASSERT_TRUE(w.routeInfos.waitForEvents(1));
    EXPECT_EQ(EventKind::SIGN_IN, w.routeInfos.events()[0].kind);
    EXPECT_EQ(2u, w.routing.events().size());
}

}  // namespace
