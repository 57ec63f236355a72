// Cluster in process against the recording fake of the framework side: the generic suites walk
// the three attributes; here the cluster type, whose enumeration has no 0 and starts at -1.

#include "fcallcpp/testing/AdaptorWorld.h"
#include "fcallcpp/testing/InProcessSuites.h"
#include "idl/fcallcpp/framework/ClusterProvider.h"
#include "idl/testing/framework/Cluster.h"

#include <gtest/gtest.h>

// Checks the numeric starting values of the cluster records, then pushes cluster types from
// world.server and reads how world.listener prints them. The subscription must have arrived at the
// server before the pushes, so the test waits for the sign-in event first.
QZ_IN_PROCESS_PROVIDER_TESTS(framework, Cluster);

namespace {

QZ_IN_PROCESS_PROVIDER_CASES(framework, Cluster);

// A default-made status holds -1 for the cluster type, while the view mode and the HUD activation
// start at 0, so a zero-filled record would be wrong for the first of the three.
TEST(ClusterRecords, ClusterTypeStartsNotAvailableOnBothSides) {
    EXPECT_EQ(-1, static_cast<int>(mgr::Cluster::ClusterTypeValueStatus().clusterType));
    EXPECT_EQ(-1, static_cast<int>(sdk::detail::ICluster::ClusterType::CLUSTER_TYPE_NOT_AVAILABLE));
    EXPECT_EQ(0, static_cast<int>(mgr::Cluster::ViewLayoutChangeFromClusterStatus().clusterViewMode));
    EXPECT_EQ(0, static_cast<int>(mgr::Cluster::HudActivationValueStatus().hudActivation));
}

TEST(ClusterInProcess, ClusterTypesReachTheHostUnchangedNamedOrNot) {
    World world;
    world.settleAll();
    ASSERT_TRUE(world.client->addListener(&world.listener));
    using TypeValue = mgr::Cluster::ClusterTypeValueAttribute;
    world.client->subscribeClusterTypeValue();
    ASSERT_TRUE(world.server.waitForEvent(EventKind::SIGN_IN, TypeValue::INDEX));
    // -1 and 3 have enumerator names and 0 has none. The listener must hear all three in this
    // order, the last printed as the plain number, clusterType=0, and not dropped or mapped to a
    // named value.
    for (int value : {-1, 3, 0}) {
        mgr::Cluster::ClusterTypeValueStatus status;
        status.clusterType = static_cast<mgr::Cluster::ClusterType>(value);
        world.server.push<TypeValue>(status);
    }
    // The checks below index up to heard[2], so three updates must be there before the list is
    // read.
    ASSERT_TRUE(world.listener.waitFor("onClusterTypeValueUpdate", 3));
    const auto heard = world.listener.events("onClusterTypeValueUpdate");
    EXPECT_EQ("clusterType=CLUSTER_TYPE_NOT_AVAILABLE", heard[0].arguments);
    EXPECT_EQ("clusterType=CLUSTER_TYPE_HIGHLINE", heard[1].arguments);
    EXPECT_EQ("clusterType=0", heard[2].arguments);
}

}  // namespace
