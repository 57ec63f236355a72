// The Guidance proxy (generated with the guard "ready"), for every operation and attribute.

#include "mainmanager/GuidanceControllerProxy.h"

#include "GuardedProxyTests.h"
#include "idl/fcallcpp/navigation/GuidanceProvider.h"
#include "idl/testing/navigation/Guidance.h"

namespace {

namespace fake = qz::iface::testing::com::quellor::navigation;

QZ_GUARDED_PROXY_TESTS(Guidance,
                       qz::iface::adaptor::fcallcpp::com::quellor::navigation::GuidanceProvider,
                       fake::GuidanceFakeServer, fake::GuidanceRecordingListener,
                       fake::GuidanceWiring, bl::mgr::main::GuidanceControllerProxy,
                       "GuidanceControllerProxy")

}  // namespace
