// The NavigationExtAgent proxy beside the Position one: its three attributes are subscribed in
// every system state.

#include "mainmanager/NavigationExtAgentControllerProxy.h"

#include "GuardedProxyTests.h"
#include "idl/fcallcpp/navigation/NavigationExtAgentProvider.h"
#include "idl/testing/navigation/NavigationExtAgent.h"

namespace {

namespace fake = qz::iface::testing::com::quellor::navigation;

QZ_ATTRIBUTES_ONLY_PROXY_TESTS(NavigationExtAgent,
                       qz::iface::adaptor::fcallcpp::com::quellor::navigation::NavigationExtAgentProvider,
                       fake::NavigationExtAgentFakeServer, fake::NavigationExtAgentRecordingListener,
                       fake::NavigationExtAgentWiring, bl::mgr::main::NavigationExtAgentControllerProxy,
                       "NavigationExtAgentControllerProxy")

}  // namespace
