// The SafetyExtension proxy, for every operation and attribute: calls only while the system is
// Ready, with the rejection line "SafetyControllerProxy CallRejected current system stat: ",
// subscriptions in every state.

#include "mainmanager/SafetyControllerProxy.h"

#include "GuardedProxyTests.h"
#include "idl/fcallcpp/navigation/SafetyExtensionProvider.h"
#include "idl/testing/navigation/SafetyExtension.h"

namespace {

namespace fake = qz::iface::testing::com::quellor::navigation;

QZ_GUARDED_PROXY_TESTS(SafetyExtension,
                       qz::iface::adaptor::fcallcpp::com::quellor::navigation::SafetyExtensionProvider,
                       fake::SafetyExtensionFakeServer, fake::SafetyExtensionRecordingListener,
                       fake::SafetyExtensionWiring, bl::mgr::main::SafetyControllerProxy,
                       "SafetyControllerProxy")

}  // namespace
