#pragma once

// The Lifecycle interface as the main manager publishes it: every call and subscription goes
// to the lifecycle controller in every system state, so that Initialize and the other lifecycle
// calls work before the system has ever been Ready. Not a lifecycle client.

#include "comm/Callback.h"
#include "core/ResourcesBinder.h"
#include "idl/mgr/navigation/Lifecycle.h"
#include "idl/proxy/navigation/LifecycleForwarding.h"
#include "mainmanager/ControllerProxy.h"

namespace bl {
namespace mgr {
namespace main {

class LifecycleControllerProxy
    : public qz::comm::Callback<LifecycleControllerProxy, qz::core::ResourcesBinder>,
      public ControllerProxy,
      public qz::iface::mgr::com::quellor::navigation::LifecycleForwarding<
          LifecycleControllerProxy> {
public:
    using Interface = qz::iface::mgr::com::quellor::navigation::Lifecycle;

    // The controller is not owned; it outlives the proxy.
    LifecycleControllerProxy(const qz::core::ResourcesBinder& binder, Interface* controller);
    ~LifecycleControllerProxy() override;

    const char* getClientName() override;

    // Every slot, in every state.
    template <class Tag>
    void forwardCall(Call<typename Tag::Record> call) {
        pass<Tag>(*m_controller, call);
    }
    template <class Tag>
    void forwardSignIn(Registration<typename Tag::Record> registration) {
        passSignIn<Tag>(*m_controller, registration);
    }
    template <class Tag>
    void forwardSignOut(typename Tag::Record* record) {
        passSignOut<Tag>(*m_controller, record);
    }

private:
    Interface* const m_controller;
};

}  // namespace main
}  // namespace mgr
}  // namespace bl
