// Cluster's records and enumerations on the JSON wire, whole: each enumeration by
// exactly its names and numbers, each record by exactly its keys and the kinds of their values,
// and each request's, result's and signal's "args" by exactly its keys, as the interface's JSON
// tables list them (WireTables.h).

#include "idl/jsonws/framework/Cluster.h"
#include "WireTables.h"

#include <gtest/gtest.h>

namespace {
namespace clustertables {

namespace mgr = ::qz::iface::mgr::com::quellor::framework;
namespace sdk = ::qz::sdk::com::quellor::framework;

const wiretables::Row kEnumerations[] = {
    WIRE_NAMES(ClusterTypes::ClusterViewMode,
            {{"CLUSTER_VIEW_M_DIAL", 0}, {"CLUSTER_VIEW_M_MAP", 1}, {"CLUSTER_VIEW_M_CAMERA", 2},
             {"CLUSTER_VIEW_M_EXPANDED", 3}, {"CLUSTER_VIEW_M_DIAL_WITH_MAP", 4}}),
    WIRE_NAMES(ClusterTypes::ClusterType,
            {{"CLUSTER_TYPE_NOT_AVAILABLE", -1}, {"CLUSTER_TYPE_MIDLINE", 1},
             {"CLUSTER_TYPE_MIDLINEPLUS", 2}, {"CLUSTER_TYPE_HIGHLINE", 3}}),
    WIRE_NAMES(ClusterTypes::HudActivation,
            {{"HUD_A_NOT_SUPPORT", 0}, {"HUD_A_CAN_TAP_SUPPORT", 1},
             {"HUD_A_CAN_TAP_VIDEO_SUPPORT", 2}}),
};

// The requests' arguments, the results and the signals' values, in the interface's order.
const wiretables::Row kMessages[] = {
    WIRE_KEYS_OF(mgr::Cluster::ViewLayoutChangeFromClusterStatus, {{"clusterViewMode", Name}}),
    WIRE_KEYS_OF(mgr::Cluster::ClusterTypeValueStatus, {{"clusterType", Name}}),
    WIRE_KEYS_OF(mgr::Cluster::HudActivationValueStatus, {{"hudActivation", Name}}),
};

TEST(ClusterWireTables, EnumerationsTravelByExactlyTheirNames) {
    wiretables::checkRows(kEnumerations);
}

TEST(ClusterWireTables, ArgumentsResultsAndSignalsCarryExactlyTheirKeys) {
    wiretables::checkRows(kMessages);
}

}  // namespace clustertables
}  // namespace
