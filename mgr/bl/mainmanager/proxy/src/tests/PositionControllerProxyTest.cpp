// The Position proxy, for every operation and attribute: calls only while the system is Ready,
// with the rejection line "PositionControllerProxy CallRejected current system stat: ",
// subscriptions in every state.

#include "mainmanager/PositionControllerProxy.h"

#include "GuardedProxyTests.h"
#include "idl/fcallcpp/navigation/PositionProvider.h"
#include "idl/testing/navigation/Position.h"

namespace {

namespace fake = qz::iface::testing::com::quellor::navigation;

QZ_GUARDED_PROXY_TESTS(Position, qz::iface::adaptor::fcallcpp::com::quellor::navigation::PositionProvider,
                       fake::PositionFakeServer, fake::PositionRecordingListener, fake::PositionWiring,
                       bl::mgr::main::PositionControllerProxy, "PositionControllerProxy")

}  // namespace
