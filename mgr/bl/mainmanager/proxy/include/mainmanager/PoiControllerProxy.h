#pragma once

// POI as the main manager publishes it: calls reach the POI controller only while the system is
// Ready (the others are answered with an error), subscriptions always. A lifecycle client, so
// that it hears the system state.

#include "comm/Callback.h"
#include "core/ResourcesBinder.h"
#include "idl/proxy/navigation/POIForwarding.h"
#include "mainmanager/ControllerProxy.h"

namespace bl {
namespace mgr {
namespace main {

class PoiControllerProxy
    : public qz::comm::Callback<PoiControllerProxy, qz::core::ResourcesBinder>,
      public ControllerProxy,
      public ::qz::iface::mgr::com::quellor::navigation::POIForwarding<PoiControllerProxy> {
public:
    using POI = ::qz::iface::mgr::com::quellor::navigation::POI;

    // The controller is not owned; it outlives the proxy.
    PoiControllerProxy(const qz::core::ResourcesBinder& binder, POI* controller)
        : Callback(binder.getModel(), binder.getAgent()), m_controller(controller) {}

    const char* getClientName() override { return "PoiControllerProxy"; }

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
    POI* const m_controller;
};

}  // namespace main
}  // namespace mgr
}  // namespace bl
