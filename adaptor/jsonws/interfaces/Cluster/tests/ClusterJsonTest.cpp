// Cluster over JSON: the generic provider suite, and its records on the wire as peers expect
// them, checked against texts written down from the interface's JSON documentation.

#include "JsonProviderSuites.h"
#include "ProviderWorld.h"

#include "idl/jsonws/framework/Cluster.h"
#include "idl/jsonws/framework/ClusterProvider.h"
#include "idl/testing/framework/Cluster.h"
#include "WireText.h"

#include <gtest/gtest.h>

QZ_JSON_PROVIDER_TESTS(framework, Cluster);

namespace {

using namespace wiretext;
namespace mgr = ::qz::iface::mgr::com::quellor::framework;

TEST(ClusterWire, DefaultsAreTheDocumentedPlaceholders) {
    EXPECT_EQ(parse(R"({"clusterViewMode": "CLUSTER_VIEW_M_DIAL"})"),
              written(mgr::Cluster::ViewLayoutChangeFromClusterStatus{}));
    EXPECT_EQ(parse(R"({"clusterType": "CLUSTER_TYPE_NOT_AVAILABLE"})"),
              written(mgr::Cluster::ClusterTypeValueStatus{}));
    EXPECT_EQ(parse(R"({"hudActivation": "HUD_A_NOT_SUPPORT"})"),
              written(mgr::Cluster::HudActivationValueStatus{}));
}

TEST(ClusterWire, UnnamedValuesAreWrittenAsAnEmptyText) {
    struct Case {
        int type;
        const char* typeName;
        int view;
        const char* viewName;
    };
    for (const Case& c : {Case{0, "", 4, "CLUSTER_VIEW_M_DIAL_WITH_MAP"},
                          Case{3, "CLUSTER_TYPE_HIGHLINE", 5, ""}, Case{-1, "CLUSTER_TYPE_NOT_AVAILABLE", -1, ""}}) {
        SCOPED_TRACE(c.type);
        mgr::Cluster::ClusterTypeValueStatus type;
        type.clusterType = static_cast<mgr::Cluster::ClusterType>(c.type);
        EXPECT_EQ(Json::Value(c.typeName), written(type)["clusterType"]);
        mgr::Cluster::ViewLayoutChangeFromClusterStatus view;
        view.clusterViewMode = static_cast<mgr::Cluster::ClusterViewMode>(c.view);
        EXPECT_EQ(Json::Value(c.viewName), written(view)["clusterViewMode"]);
    }
}

TEST(ClusterWire, ReadingTakesExactNamesOnly) {
    mgr::Cluster::ClusterTypeValueStatus read;
    read.clusterType = mgr::Cluster::ClusterType::CLUSTER_TYPE_MIDLINE;
    ASSERT_TRUE(fromJson(parse(R"({"clusterType": "CLUSTER_TYPE_NOT_AVAILABLE"})"), read));
    EXPECT_EQ(-1, static_cast<int>(read.clusterType));
    for (const char* text : {R"({"clusterType": "cluster_type_highline"})", R"({"clusterType": -1})",
                             R"({"clusterType": ""})", R"({})"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(fromJson(parse(text), read));
    }
    mgr::Cluster::HudActivationValueStatus hud;
    ASSERT_TRUE(fromJson(parse(R"({"hudActivation": "HUD_A_CAN_TAP_VIDEO_SUPPORT"})"), hud));
    EXPECT_EQ(2, static_cast<int>(hud.hudActivation));
}

}  // namespace
