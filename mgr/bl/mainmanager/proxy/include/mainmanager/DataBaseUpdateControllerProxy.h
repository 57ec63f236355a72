#pragma once

// NavDataUpdate as the main manager publishes it: calls reach the map-update controller only
// while the system is Ready (the others are answered with an error), subscriptions always, so
// that an HMI follows an update while the engine is stopped for it. A lifecycle client, so that
// it hears the system state.

#include "comm/Callback.h"
#include "core/ResourcesBinder.h"
#include "idl/proxy/navigation/NavDataUpdateForwarding.h"
#include "mainmanager/ControllerProxy.h"

namespace bl {
namespace mgr {
namespace main {

class DataBaseUpdateControllerProxy
    : public qz::comm::Callback<DataBaseUpdateControllerProxy, qz::core::ResourcesBinder>,
      public ControllerProxy,
      public ::qz::iface::mgr::com::quellor::navigation::NavDataUpdateForwarding<
          DataBaseUpdateControllerProxy> {
public:
    using NavDataUpdate = ::qz::iface::mgr::com::quellor::navigation::NavDataUpdate;

    // The controller is not owned; it outlives the proxy.
    DataBaseUpdateControllerProxy(const qz::core::ResourcesBinder& binder, NavDataUpdate* controller)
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
    NavDataUpdate* const m_controller;
};

}  // namespace main
}  // namespace mgr
}  // namespace bl
