// The NaviCloud proxy (generated, guard "ready"): every operation is rejected until the system
// is Ready and then reaches the navigation-cloud manager; the rejection names the proxy.

#include "idl/proxy/navigation/NaviCloudControllerProxy.h"

#include "GuardedProxyTests.h"
#include "idl/fcallcpp/navigation/NaviCloudProvider.h"
#include "idl/testing/navigation/NaviCloud.h"

namespace {

namespace fake = qz::iface::testing::com::quellor::navigation;

QZ_GUARDED_PROXY_TESTS(
    NaviCloud, qz::iface::adaptor::fcallcpp::com::quellor::navigation::NaviCloudProvider,
    fake::NaviCloudFakeServer, fake::NaviCloudRecordingListener, fake::NaviCloudWiring,
    bl::mgr::main::NaviCloudManagerProxy, "NaviCloudManagerProxy")
// NaviCloud has no attributes.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PassedAttribute);

}  // namespace
