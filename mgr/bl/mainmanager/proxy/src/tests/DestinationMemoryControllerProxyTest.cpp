// The generated proxy with the guard "ready", on DestinationMemory, for every operation and
// attribute.

#include "idl/proxy/navigation/DestinationMemoryControllerProxy.h"

#include "GuardedProxyTests.h"
#include "idl/fcallcpp/navigation/DestinationMemoryProvider.h"
#include "idl/testing/navigation/DestinationMemory.h"

namespace {

namespace fake = qz::iface::testing::com::quellor::navigation;

QZ_GUARDED_PROXY_TESTS(
    DestinationMemory,
    qz::iface::adaptor::fcallcpp::com::quellor::navigation::DestinationMemoryProvider,
    fake::DestinationMemoryFakeServer, fake::DestinationMemoryRecordingListener,
    fake::DestinationMemoryWiring, bl::mgr::main::DestinationMemoryControllerProxy,
    "DestinationMemoryControllerProxy")

}  // namespace
