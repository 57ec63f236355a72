/*
 * Ties the Lifecycle proxy to its binder's model and agent and to one controller.
 */
#include "mainmanager/LifecycleControllerProxy.h"

namespace bl {
namespace mgr {
namespace main {

LifecycleControllerProxy::LifecycleControllerProxy(const qz::core::ResourcesBinder& binder,
                                                   Interface* controller)
    : Callback(binder.getModel(), binder.getAgent()), m_controller(controller) {}

LifecycleControllerProxy::~LifecycleControllerProxy() = default;

// Returns a string literal, so the pointer stays valid even after the proxy is destroyed.
const char* LifecycleControllerProxy::getClientName() { return "LifecycleControllerProxy"; }

}  // namespace main
}  // namespace mgr
}  // namespace bl
