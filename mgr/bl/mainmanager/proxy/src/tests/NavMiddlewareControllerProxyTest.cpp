// The NavMiddleware proxy (generated, guard "pass"): the head unit's calls, the heartbeat
// among them, reach the middleware controller in every system state, also before any state was
// broadcast, and so do the subscriptions.

#include "mainmanager/NavMiddlewareControllerProxy.h"

#include "GuardedProxyTests.h"
#include "idl/fcallcpp/navigation/NavMiddlewareProvider.h"
#include "idl/testing/navigation/NavMiddleware.h"

namespace {

namespace fake = qz::iface::testing::com::quellor::navigation;

QZ_PASSING_PROXY_TESTS(
    NavMiddleware, qz::iface::adaptor::fcallcpp::com::quellor::navigation::NavMiddlewareProvider,
    fake::NavMiddlewareFakeServer, fake::NavMiddlewareRecordingListener, fake::NavMiddlewareWiring,
    bl::mgr::main::NavMiddlewareControllerProxy, "NavMiddlewareControllerProxy")

}  // namespace
