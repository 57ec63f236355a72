// The NavDataUpdate proxy (guard "pass"), for every operation and attribute: an update is
// driven and followed in every system state, also while the engine is stopped for it.

#include "mainmanager/DataBaseUpdateControllerProxy.h"

#include "GuardedProxyTests.h"
#include "idl/fcallcpp/navigation/NavDataUpdateProvider.h"
#include "idl/testing/navigation/NavDataUpdate.h"

namespace {

namespace fake = qz::iface::testing::com::quellor::navigation;

QZ_PASSING_PROXY_TESTS(NavDataUpdate,
                       qz::iface::adaptor::fcallcpp::com::quellor::navigation::NavDataUpdateProvider,
                       fake::NavDataUpdateFakeServer, fake::NavDataUpdateRecordingListener,
                       fake::NavDataUpdateWiring, bl::mgr::main::DataBaseUpdateControllerProxy,
                       "DataBaseUpdateControllerProxy")

}  // namespace
