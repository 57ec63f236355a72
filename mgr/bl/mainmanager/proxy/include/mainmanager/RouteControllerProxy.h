#pragma once

// Routing and RouteInfosExtension as the main manager publishes them: one proxy for both, on
// the generated forwarding slots of each. RouteInfosExtension is split between two controllers:
// the highway list members go to the route controller, the highway entry/exit members to the
// highway entry/exit controller. Calls reach a controller only while the system is Ready (the
// others are answered with an error); subscriptions always. A lifecycle client, so that it
// hears the system state.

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
                         RouteInfosExtension* highwayList, RouteInfosExtension* highwayEntryExit)
        : Callback(binder.getModel(), binder.getAgent()),
          m_routing(routing),
          m_highwayList(highwayList),
          m_highwayEntryExit(highwayEntryExit) {}
    // One controller for the whole of RouteInfosExtension.
    RouteControllerProxy(const qz::core::ResourcesBinder& binder, Routing* routing,
                         RouteInfosExtension* routeInfos)
        : RouteControllerProxy(binder, routing, routeInfos, routeInfos) {}

    const char* getClientName() override { return "RouteControllerProxy"; }

    template <class Tag>
    void forwardCall(qz::comm::InterfaceBase::Call<typename Tag::Record> call) {
        if constexpr (ofRouting<Tag>()) {
            guard<Tag>(*m_routing, call);
        } else {
            guard<Tag>(routeInfosFor<Tag>(), call);
        }
    }
    template <class Tag>
    void forwardSignIn(qz::comm::InterfaceBase::Registration<typename Tag::Record> registration) {
        if constexpr (ofRouting<Tag>()) {
            passSignIn<Tag>(*m_routing, registration);
        } else {
            passSignIn<Tag>(routeInfosFor<Tag>(), registration);
        }
    }
    template <class Tag>
    void forwardSignOut(typename Tag::Record* record) {
        if constexpr (ofRouting<Tag>()) {
            passSignOut<Tag>(*m_routing, record);
        } else {
            passSignOut<Tag>(routeInfosFor<Tag>(), record);
        }
    }

private:
    template <class Tag>
    static constexpr bool ofRouting() {
        return std::is_same_v<typename Tag::Interface, Routing>;
    }

    template <class Tag>
    RouteInfosExtension& routeInfosFor() const {
        constexpr bool highwayList =
            std::is_same_v<Tag, RouteInfosExtension::StartHighwayListInfoOperation> ||
            std::is_same_v<Tag, RouteInfosExtension::StopHighwayListInfoOperation> ||
            std::is_same_v<Tag, RouteInfosExtension::RequestHighwayListOperation> ||
            std::is_same_v<Tag, RouteInfosExtension::HighwayListInfosAttribute>;
        return highwayList ? *m_highwayList : *m_highwayEntryExit;
    }

    Routing* const m_routing;
    RouteInfosExtension* const m_highwayList;
    RouteInfosExtension* const m_highwayEntryExit;
};

}  // namespace main
}  // namespace mgr
}  // namespace bl
