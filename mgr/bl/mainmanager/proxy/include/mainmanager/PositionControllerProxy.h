#pragma once

// Position and NavigationExtAgent as the main manager publishes them: one proxy for both, on the
// generated forwarding slots of each, as the position controller implements both. Position calls
// reach the controller only while the system is Ready (the others are answered with an error);
// subscriptions of either interface always (NavigationExtAgent has attributes only). A lifecycle
// client, so that it hears the system state.

#include "comm/Callback.h"
#include "core/ResourcesBinder.h"
#include "idl/proxy/navigation/NavigationExtAgentForwarding.h"
#include "idl/proxy/navigation/PositionForwarding.h"
#include "mainmanager/ControllerProxy.h"

#include <type_traits>

namespace bl {
namespace mgr {
namespace main {

class PositionControllerProxy
    : public qz::comm::Callback<PositionControllerProxy, qz::core::ResourcesBinder>,
      public ControllerProxy,
      public ::qz::iface::mgr::com::quellor::navigation::PositionForwarding<PositionControllerProxy>,
      public ::qz::iface::mgr::com::quellor::navigation::NavigationExtAgentForwarding<
          PositionControllerProxy> {
public:
    using Position = ::qz::iface::mgr::com::quellor::navigation::Position;
    using NavigationExtAgent = ::qz::iface::mgr::com::quellor::navigation::NavigationExtAgent;

    // The controller serving both interfaces; not owned, it outlives the proxy.
    template <class Controller,
              class = std::enable_if_t<std::is_base_of_v<Position, Controller> &&
                                       std::is_base_of_v<NavigationExtAgent, Controller>>>
    PositionControllerProxy(const qz::core::ResourcesBinder& binder, Controller* controller)
        : PositionControllerProxy(binder, static_cast<Position*>(controller),
                                  static_cast<NavigationExtAgent*>(controller)) {}
    // Each interface's own implementation, which the controller's two bases are.
    PositionControllerProxy(const qz::core::ResourcesBinder& binder, Position* position,
                            NavigationExtAgent* extAgent)
        : Callback(binder.getModel(), binder.getAgent()),
          m_position(position),
          m_extAgent(extAgent) {}

    const char* getClientName() override { return "PositionControllerProxy"; }

    // NavigationExtAgent has no operations: every call is a Position one.
    template <class Tag>
    void forwardCall(qz::comm::InterfaceBase::Call<typename Tag::Record> call) {
        guard<Tag>(*m_position, call);
    }
    template <class Tag>
    void forwardSignIn(qz::comm::InterfaceBase::Registration<typename Tag::Record> registration) {
        if constexpr (ofPosition<Tag>()) {
            passSignIn<Tag>(*m_position, registration);
        } else {
            passSignIn<Tag>(*m_extAgent, registration);
        }
    }
    template <class Tag>
    void forwardSignOut(typename Tag::Record* record) {
        if constexpr (ofPosition<Tag>()) {
            passSignOut<Tag>(*m_position, record);
        } else {
            passSignOut<Tag>(*m_extAgent, record);
        }
    }

private:
    template <class Tag>
    static constexpr bool ofPosition() {
        return std::is_same_v<typename Tag::Interface, Position>;
    }

    Position* const m_position;
    NavigationExtAgent* const m_extAgent;
};

}  // namespace main
}  // namespace mgr
}  // namespace bl
