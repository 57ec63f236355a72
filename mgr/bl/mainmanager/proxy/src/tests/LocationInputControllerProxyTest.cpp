// The LocationInput proxy (generated with the guard "ready"), for every operation and attribute.

#include "idl/proxy/navigation/LocationInputControllerProxy.h"

#include "GuardedProxyTests.h"
#include "idl/fcallcpp/navigation/LocationInputProvider.h"
#include "idl/testing/navigation/LocationInput.h"

namespace {

namespace fake = qz::iface::testing::com::quellor::navigation;

QZ_GUARDED_PROXY_TESTS(
    LocationInput, qz::iface::adaptor::fcallcpp::com::quellor::navigation::LocationInputProvider,
    fake::LocationInputFakeServer, fake::LocationInputRecordingListener,
    fake::LocationInputWiring, bl::mgr::main::LocationInputControllerProxy,
    "LocationInputControllerProxy")

}  // namespace
