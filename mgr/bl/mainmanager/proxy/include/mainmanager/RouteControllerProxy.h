#pragma once

// Routing and RouteInfosExtension as the main manager publishes them: one proxy for both, on
// the generated forwarding slots of each. Calls reach the controller only while the system is
// Ready (the others are answered with an error); subscriptions always. A lifecycle client, so
// that it hears the system state.

#include "comm/Callback.h"
#include "core/ResourcesBinder.h"
#include "idl/proxy/navigation/RouteInfosExtensionForwarding.h"
#include "idl/proxy/navigation/RoutingForwarding.h"
#include "mainmanager/ControllerProxy.h"

#include <type_traits>

namespace bl {
namespace mgr {
namespace main {

class RouteControllerProxy
    : public qz::comm::Callback<RouteControllerProxy, qz::core::ResourcesBinder>,
      public ControllerProxy,
      public ::qz::iface::mgr::com::quellor::navigation::RoutingForwarding<RouteControllerProxy>,
      public ::qz::iface::mgr::com::quellor::navigation::RouteInfosExtensionForwarding<
          RouteControllerProxy> {
public:
    using Routing = ::qz::iface::mgr::com::quellor::navigation::Routing;
    using RouteInfosExtension = ::qz::iface::mgr::com::quellor::navigation::RouteInfosExtension;

    // The controllers are not owned; they outlive the proxy.
    RouteControllerProxy(const qz::core::ResourcesBinder& binder, Routing* routing,
                         RouteInfosExtension* routeInfos)
        : Callback(binder.getModel(), binder.getAgent()),
          m_routing(routing),
          m_routeInfos(routeInfos) {}

    const char* getClientName() override { return "RouteControllerProxy"; }

    template <class Tag>
    void forwardCall(qz::comm::InterfaceBase::Call<typename Tag::Record> call) {
        if constexpr (ofRouting<Tag>()) {
            guard<Tag>(*m_routing, call);
        } else {
            guard<Tag>(*m_routeInfos, call);
        }
    }
    template <class Tag>
    void forwardSignIn(qz::comm::InterfaceBase::Registration<typename Tag::Record> registration) {
        if constexpr (ofRouting<Tag>()) {
            passSignIn<Tag>(*m_routing, registration);
        } else {
            passSignIn<Tag>(*m_routeInfos, registration);
        }
    }
    template <class Tag>
    void forwardSignOut(typename Tag::Record* record) {
        if constexpr (ofRouting<Tag>()) {
            passSignOut<Tag>(*m_routing, record);
        } else {
            passSignOut<Tag>(*m_routeInfos, record);
        }
    }

private:
    template <class Tag>
    static constexpr bool ofRouting() {
        return std::is_same_v<typename Tag::Interface, Routing>;
    }

    Routing* const m_routing;
    RouteInfosExtension* const m_routeInfos;
};

}  // namespace main
}  // namespace mgr
}  // namespace bl
