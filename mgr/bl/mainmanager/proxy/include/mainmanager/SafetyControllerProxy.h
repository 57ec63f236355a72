#pragma once

// SafetyExtension as the main manager publishes it: calls reach the safety controller only
// while the system is Ready (the others are answered with an error), subscriptions always. A
// lifecycle client, so that it hears the system state.

#include "comm/Callback.h"
#include "core/ResourcesBinder.h"
#include "idl/proxy/navigation/SafetyExtensionForwarding.h"
#include "mainmanager/ControllerProxy.h"

namespace bl {
namespace mgr {
namespace main {

class SafetyControllerProxy
    : public qz::comm::Callback<SafetyControllerProxy, qz::core::ResourcesBinder>,
      public ControllerProxy,
      public ::qz::iface::mgr::com::quellor::navigation::SafetyExtensionForwarding<
          SafetyControllerProxy> {
public:
    using SafetyExtension = ::qz::iface::mgr::com::quellor::navigation::SafetyExtension;

    // The controller is not owned; it outlives the proxy.
    SafetyControllerProxy(const qz::core::ResourcesBinder& binder, SafetyExtension* controller)
        : Callback(binder.getModel(), binder.getAgent()), m_controller(controller) {}

    const char* getClientName() override { return "SafetyControllerProxy"; }

    template <class Tag>
    void forwardCall(qz::comm::InterfaceBase::Call<typename Tag::Record> call) {
        guard<Tag>(*m_controller, call);
    }
    template <class Tag>
    void forwardSignIn(qz::comm::InterfaceBase::Registration<typename Tag::Record> registration) {
        passSignIn<Tag>(*m_controller, registration);
    }
    template <class Tag>
    void forwardSignOut(typename Tag::Record* record) {
        passSignOut<Tag>(*m_controller, record);
    }

private:
    SafetyExtension* const m_controller;
};

}  // namespace main
}  // namespace mgr
}  // namespace bl
