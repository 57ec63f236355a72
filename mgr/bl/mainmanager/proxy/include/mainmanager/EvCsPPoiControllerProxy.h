#pragma once

// EvCsPPoi as the main manager publishes it: calls reach the charging-station controller only
// while the system is Ready (the others are answered with an error), subscriptions always. A
// lifecycle client, so that it hears the system state; it keeps the base's client name, so its
// rejection line begins with "bl::mgr::ControllerProxy".

#include "comm/Callback.h"
#include "core/ResourcesBinder.h"
#include "idl/proxy/navigation/EvCsPPoiForwarding.h"
#include "mainmanager/ControllerProxy.h"

namespace bl {
namespace mgr {
namespace main {

class EvCsPPoiControllerProxy
    : public qz::comm::Callback<EvCsPPoiControllerProxy, qz::core::ResourcesBinder>,
      public ControllerProxy,
      public ::qz::iface::mgr::com::quellor::navigation::EvCsPPoiForwarding<
          EvCsPPoiControllerProxy> {
public:
    using EvCsPPoi = ::qz::iface::mgr::com::quellor::navigation::EvCsPPoi;

    // The controller is not owned; it outlives the proxy.
    EvCsPPoiControllerProxy(const qz::core::ResourcesBinder& binder, EvCsPPoi* controller)
        : Callback(binder.getModel(), binder.getAgent()), m_controller(controller) {}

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
    EvCsPPoi* const m_controller;
};

}  // namespace main
}  // namespace mgr
}  // namespace bl
