// The Position proxy as NavigationExtAgent: its three attributes reach the controller's
// NavigationExtAgent side in every system state; nothing of it is ever rejected.

#include "mainmanager/PositionControllerProxy.h"

#include "GuardedProxyTests.h"
#include "idl/fcallcpp/navigation/NavigationExtAgentProvider.h"
#include "idl/testing/navigation/NavigationExtAgent.h"
#include "idl/testing/navigation/Position.h"

namespace {

namespace fake = qz::iface::testing::com::quellor::navigation;
using bl::mgr::main::PositionControllerProxy;

// A fake of the Position side beside the proxy.
struct PositionSide {
    fake::PositionFakeServer position;
};
struct ExtAgentSideProxy : PositionSide, PositionControllerProxy {
    ExtAgentSideProxy(const qz::core::ResourcesBinder& binder, NavigationExtAgent* controller)
        : PositionControllerProxy(binder, &position, controller) {}
};

QZ_ATTRIBUTES_ONLY_PROXY_TESTS(NavigationExtAgent,
                               qz::iface::adaptor::fcallcpp::com::quellor::navigation::NavigationExtAgentProvider,
                               fake::NavigationExtAgentFakeServer,
                               fake::NavigationExtAgentRecordingListener,
                               fake::NavigationExtAgentWiring, ExtAgentSideProxy,
                               "PositionControllerProxy")

}  // namespace
