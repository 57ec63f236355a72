// The Position proxy, for every operation and attribute: calls only while the system is Ready,
// with the rejection line "PositionControllerProxy CallRejected current system stat: ",
// subscriptions in every state. The same object serves NavigationExtAgent: its attributes reach
// the controller's NavigationExtAgent side (every attribute in
// PositionControllerProxyExtAgentTest.cpp).

#include "mainmanager/PositionControllerProxy.h"

#include "DualProxyTests.h"
#include "GuardedProxyTests.h"
#include "idl/fcallcpp/navigation/NavigationExtAgentProvider.h"
#include "idl/fcallcpp/navigation/PositionProvider.h"
#include "idl/testing/navigation/NavigationExtAgent.h"
#include "idl/testing/navigation/Position.h"

namespace {

namespace fake = qz::iface::testing::com::quellor::navigation;
namespace fcallcpp = qz::iface::adaptor::fcallcpp;
using bl::mgr::main::PositionControllerProxy;

// The proxy on one interface's road: a fake of the other interface's controller beside it.
template <class Other>
struct OtherController {
    Other other;
};
struct PositionSideProxy : OtherController<fake::NavigationExtAgentFakeServer>,
                           PositionControllerProxy {
    PositionSideProxy(const qz::core::ResourcesBinder& binder, Position* controller)
        : PositionControllerProxy(binder, controller, &other) {}
};

QZ_GUARDED_PROXY_TESTS(Position, fcallcpp::com::quellor::navigation::PositionProvider,
                       fake::PositionFakeServer, fake::PositionRecordingListener, fake::PositionWiring,
                       PositionSideProxy, "PositionControllerProxy")

using PositionWorld = fcallcpp::testing::AdaptorWorld<
    fcallcpp::com::quellor::navigation::PositionProvider, fake::PositionFakeServer,
    fake::PositionRecordingListener>;
using ExtAgentWorld = fcallcpp::testing::AdaptorWorld<
    fcallcpp::com::quellor::navigation::NavigationExtAgentProvider,
    fake::NavigationExtAgentFakeServer, fake::NavigationExtAgentRecordingListener>;
using Worlds = DualProxiedWorlds<PositionControllerProxy, PositionWorld, fake::PositionFakeServer,
                                 ExtAgentWorld, fake::NavigationExtAgentFakeServer>;

TEST(PositionControllerProxy, PositionCallsAreGuardedAndReachOnlyThePositionSide) {
    checkDualGuardedOperations<fake::PositionWiring, Worlds, 0>("PositionControllerProxy");
}

// PositionInfo at the Position side, then velocity at the NavigationExtAgent side, in state 0.
TEST(PositionControllerProxy, SubscriptionsOfBothInterfacesReachTheirOwnSide) {
    checkDualSubscriptions<fake::PositionWiring, fake::NavigationExtAgentWiring, Worlds>(
        "PositionControllerProxy", 0, 1);
}

}  // namespace
