// The online traffic controller's proxy, one object serving Traffic and TrafficInfoExtension: on the
// in-process road of each (a client object, the proxy as the published interface, a recording
// fake in place of each controller), calls reach their own interface's controller only while
// the system is Ready; subscriptions always do.

#include "mainmanager/TpegControllerProxy.h"

#include "DualProxyTests.h"
#include "fcallcpp/testing/AdaptorWorld.h"
#include "idl/fcallcpp/navigation/TrafficInfoExtensionProvider.h"
#include "idl/fcallcpp/navigation/TrafficProvider.h"
#include "idl/testing/navigation/TrafficInfoExtension.h"
#include "idl/testing/navigation/Traffic.h"

#include <gtest/gtest.h>

namespace {

namespace fake = qz::iface::testing::com::quellor::navigation;
namespace fcallcpp = qz::iface::adaptor::fcallcpp;
using EventKind = fcallcpp::testing::FakeServer::EventKind;
using bl::mgr::main::TpegControllerProxy;
using TrafficWorld = fcallcpp::testing::AdaptorWorld<
    fcallcpp::com::quellor::navigation::TrafficProvider, fake::TrafficFakeServer,
    fake::TrafficRecordingListener>;
using TrafficInfoWorld = fcallcpp::testing::AdaptorWorld<
    fcallcpp::com::quellor::navigation::TrafficInfoExtensionProvider,
    fake::TrafficInfoExtensionFakeServer, fake::TrafficInfoExtensionRecordingListener>;
using Worlds = DualProxiedWorlds<TpegControllerProxy, TrafficWorld, fake::TrafficFakeServer, TrafficInfoWorld,
                                 fake::TrafficInfoExtensionFakeServer>;

TEST(TpegControllerProxy, TrafficCallsAreGuardedAndReachTheTpegController) {
    checkDualGuardedOperations<fake::TrafficWiring, Worlds, 0>("TpegControllerProxy");
}

TEST(TpegControllerProxy, TrafficInfoExtensionCallsAreGuardedAndReachTheirController) {
    checkDualGuardedOperations<fake::TrafficInfoExtensionWiring, Worlds, 1>("TpegControllerProxy");
}

TEST(TpegControllerProxy, SubscriptionsOfBothInterfacesPassInEveryState) {
    Worlds w(0);
    EXPECT_STREQ("TpegControllerProxy", w.proxy.getClientName());
    const auto status = fake::TrafficWiring::attributes().at(1);
    status.subscribe(*w.worldA.client);
    ASSERT_TRUE(w.a.waitForEvents(1));
    EXPECT_EQ(EventKind::SIGN_IN, w.a.events()[0].kind);
    status.unsubscribe(*w.worldA.client);
    ASSERT_TRUE(w.a.waitForEvents(2));
    EXPECT_EQ(EventKind::SIGN_OUT, w.a.events()[1].kind);
    const auto settings = fake::TrafficInfoExtensionWiring::attributes().at(0);
    settings.subscribe(*w.worldB.client);
    ASSERT_TRUE(w.b.waitForEvents(1));
    EXPECT_EQ(EventKind::SIGN_IN, w.b.events()[0].kind);
    EXPECT_EQ(2u, w.a.events().size());
}

}  // namespace
