// The NavDataUpdate proxy (guard "ready"), for every operation and attribute: an HMI follows an
// update's signals while calls wait for Ready.

#include "mainmanager/DataBaseUpdateControllerProxy.h"

#include "GuardedProxyTests.h"
#include "idl/fcallcpp/navigation/NavDataUpdateProvider.h"
#include "idl/testing/navigation/NavDataUpdate.h"

namespace {

namespace fake = qz::iface::testing::com::quellor::navigation;

QZ_GUARDED_PROXY_TESTS(NavDataUpdate,
                       qz::iface::adaptor::fcallcpp::com::quellor::navigation::NavDataUpdateProvider,
                       fake::NavDataUpdateFakeServer, fake::NavDataUpdateRecordingListener,
                       fake::NavDataUpdateWiring, bl::mgr::main::DataBaseUpdateControllerProxy,
                       "bl::mgr::ControllerProxy")

}  // namespace
