// DestinationMemory in process as the deployment wires it: a serving manager publishes the
// interface, a host-side manager desires it and builds the provider from the proxy it is
// handed, on the agents the script names. The generic suite walks every operation and
// attribute; the test here follows one call and one subscription by name.

#include "fcallcpp/testing/DeploySuites.h"
#include "idl/fcallcpp/navigation/DestinationMemoryProvider.h"
#include "idl/testing/navigation/DestinationMemory.h"

#include <gtest/gtest.h>

QZ_DEPLOYED_PROVIDER_TESTS(navigation, DestinationMemory);

namespace {

namespace mgr = qz::iface::mgr::com::quellor::navigation;
using World = qz::iface::adaptor::fcallcpp::testing::DeployedWorld<
    qz::iface::adaptor::fcallcpp::testing::DestinationMemoryDeployed>;
using EventKind = qz::iface::adaptor::fcallcpp::testing::FakeServer::EventKind;
using qz::iface::adaptor::fcallcpp::testing::token;

TEST(DestinationMemoryDeployed, HostClientReachesThePublishedServerAndBack) {
    World world;
    ASSERT_TRUE(world.started);
    ASSERT_TRUE(world.ready());
    world.client->RemoveAllRoutes(token(8));
    ASSERT_TRUE(world.listener.waitFor("onRemoveAllRoutes"));
    EXPECT_EQ(token(8), world.listener.events("onRemoveAllRoutes")[0].token);

    world.client->subscribeLastGuidedRouteNumberOfWaypointsReached();
    using Attribute = mgr::DestinationMemory::LastGuidedRouteNumberOfWaypointsReachedAttribute;
    ASSERT_TRUE(world.server->waitForEvent(EventKind::SIGN_IN, Attribute::INDEX));
    world.server->push<Attribute>(
        mgr::DestinationMemory::LastGuidedRouteNumberOfWaypointsReachedStatus{3});
    ASSERT_TRUE(world.listener.waitFor("onLastGuidedRouteNumberOfWaypointsReached"));
    EXPECT_EQ("lastGuidedRouteNumberOfWaypointsReached=3",
              world.listener.events("onLastGuidedRouteNumberOfWaypointsReached")[0].arguments);

    world.client->reset();
    ASSERT_TRUE(world.server->waitForEvent(EventKind::SIGN_OUT, Attribute::INDEX));
}

}  // namespace
