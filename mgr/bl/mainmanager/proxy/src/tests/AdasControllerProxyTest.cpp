// The VicsOnHorizon proxy, for every operation and attribute: calls only while the system is
// Ready, with the rejection line "AdasControllerProxy CallRejected current system stat: ",
// subscriptions in every state.

#include "mainmanager/AdasControllerProxy.h"

#include "GuardedProxyTests.h"
#include "idl/fcallcpp/navigation/VicsOnHorizonProvider.h"
#include "idl/testing/navigation/VicsOnHorizon.h"

namespace {

namespace fake = qz::iface::testing::com::quellor::navigation;

QZ_GUARDED_PROXY_TESTS(VicsOnHorizon,
                       qz::iface::adaptor::fcallcpp::com::quellor::navigation::VicsOnHorizonProvider,
                       fake::VicsOnHorizonFakeServer, fake::VicsOnHorizonRecordingListener,
                       fake::VicsOnHorizonWiring, bl::mgr::main::AdasControllerProxy,
                       "AdasControllerProxy")

}  // namespace
