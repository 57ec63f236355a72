// The two traffic controllers' proxies (VICS and online traffic), each one object serving Traffic
// and TrafficInfoExtension: on the in-process road of each interface (a client object, the proxy
// as the published interface, a recording fake in place of each controller), calls reach their
// own interface's controller only while the system is Ready; subscriptions always do.

#include "mainmanager/TrafficControllerProxy.h"

#include "DualProxyTests.h"
#include "fcallcpp/testing/AdaptorWorld.h"
#include "idl/fcallcpp/navigation/TrafficInfoExtensionProvider.h"
#include "idl/fcallcpp/navigation/TrafficProvider.h"
#include "idl/testing/navigation/TrafficInfoExtension.h"
#include "idl/testing/navigation/Traffic.h"
#include "qztest/CaseName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace fake = qz::iface::testing::com::quellor::navigation;
namespace fcallcpp = qz::iface::adaptor::fcallcpp;
using TrafficWorld = fcallcpp::testing::AdaptorWorld<
    fcallcpp::com::quellor::navigation::TrafficProvider, fake::TrafficFakeServer,
    fake::TrafficRecordingListener>;
using TrafficInfoWorld = fcallcpp::testing::AdaptorWorld<
    fcallcpp::com::quellor::navigation::TrafficInfoExtensionProvider,
    fake::TrafficInfoExtensionFakeServer, fake::TrafficInfoExtensionRecordingListener>;

template <class Proxy>
struct Traffic {
    using Worlds = DualProxiedWorlds<Proxy, TrafficWorld, fake::TrafficFakeServer, TrafficInfoWorld,
                                     fake::TrafficInfoExtensionFakeServer>;
    static const char* name();
};
template <>
const char* Traffic<bl::mgr::main::VicsControllerProxy>::name() {
    return "VicsControllerProxy";
}
template <>
const char* Traffic<bl::mgr::main::TpegControllerProxy>::name() {
    return "TpegControllerProxy";
}

template <class T>
class TrafficControllerProxy : public ::testing::Test {};
using Proxies = ::testing::Types<Traffic<bl::mgr::main::VicsControllerProxy>,
                                 Traffic<bl::mgr::main::TpegControllerProxy>>;
TYPED_TEST_SUITE(TrafficControllerProxy, Proxies, qztest::TypeName);

TYPED_TEST(TrafficControllerProxy, TrafficCallsAreGuardedAndReachTheTrafficController) {
    checkDualGuardedOperations<fake::TrafficWiring, typename TypeParam::Worlds, 0>(TypeParam::name());
}

TYPED_TEST(TrafficControllerProxy, TrafficInfoExtensionCallsAreGuardedAndReachTheirController) {
    checkDualGuardedOperations<fake::TrafficInfoExtensionWiring, typename TypeParam::Worlds, 1>(
        TypeParam::name());
}

TYPED_TEST(TrafficControllerProxy, SubscriptionsOfBothInterfacesPassInEveryState) {
    checkDualSubscriptions<fake::TrafficWiring, fake::TrafficInfoExtensionWiring, typename TypeParam::Worlds>(
        TypeParam::name(), 1, 0);
}

}  // namespace
