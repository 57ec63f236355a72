#pragma once

// Engineering as the main manager publishes it: calls reach the engineering controller only
// while the system is Ready (the others are answered with an error), subscriptions always. The
// debug commands are the one exception to plain forwarding: those meant for the VICS service
// or for the driving safety support (DSSS) are handed on to the VICS or the safety controller
// instead (under the same guard), which answers them; the others are answered by the
// engineering controller. A lifecycle client, so that it hears the system state.

#include "comm/Callback.h"
#include "core/ResourcesBinder.h"
#include "idl/proxy/navigation/EngineeringForwarding.h"
#include "mainmanager/ControllerProxy.h"

#include <functional>
#include <string>
#include <type_traits>
#include <utility>

namespace bl {
namespace mgr {
namespace main {

class EngineeringControllerProxy
    : public qz::comm::Callback<EngineeringControllerProxy, qz::core::ResourcesBinder>,
      public ControllerProxy,
      public ::qz::iface::mgr::com::quellor::navigation::EngineeringForwarding<
          EngineeringControllerProxy> {
public:
    using Engineering = ::qz::iface::mgr::com::quellor::navigation::Engineering;
    using DebugCommandCall =
        qz::comm::InterfaceBase::Call<Engineering::ExecuteDebugCommandRecord>;
    // Takes the call over and answers it.
    using DebugCommandTarget = std::function<void(DebugCommandCall call)>;

    // The controller is not owned; it outlives the proxy.
    EngineeringControllerProxy(const qz::core::ResourcesBinder& binder, Engineering* controller)
        : Callback(binder.getModel(), binder.getAgent()), m_controller(controller) {}

    const char* getClientName() override { return "EngineeringControllerProxy"; }

    // Where the debug commands of the VICS service and of DSSS go; without a route they are
    // answered like the others.
    void routeVicsDebugCommands(DebugCommandTarget vics) { m_vics = std::move(vics); }
    void routeDsssDebugCommands(DebugCommandTarget dsss) { m_dsss = std::move(dsss); }

    template <class Tag>
    void forwardCall(qz::comm::InterfaceBase::Call<typename Tag::Record> call) {
        if constexpr (std::is_same_v<typename Tag::Record, Engineering::ExecuteDebugCommandRecord>) {
            const DebugCommandTarget* route = call.isEmpty() ? nullptr : routeOf(call->m_Argument.debugInterface);
            if (route != nullptr && getSystemState() == SYSTEM_STATE_READY) {
                // The target gets no text the controller itself would refuse.
                if (refusedOverBounds<Tag>(call)) return;
                (*route)(std::move(call));
                return;
            }
            // ETC and Moravane commands name no controller of this proxy: outside Ready they are
            // answered with an error, without a rejection line.
            if (!call.isEmpty() && namesNoController(call->m_Argument.debugInterface) &&
                getSystemState() != SYSTEM_STATE_READY) {
                qz::comm::failCall(call);
                return;
            }
        }
        // Outside Ready this rejects without reaching the controller.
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
    using DebugInterface = ::qz::iface::mgr::com::quellor::navigation::EngineeringInfos::DebugInterface;
    static bool namesNoController(DebugInterface debugInterface) {
        return debugInterface == DebugInterface::DEBUGINTERFACE_ETC ||
               debugInterface == DebugInterface::DEBUGINTERFACE_MORAVANE;
    }
    const DebugCommandTarget* routeOf(DebugInterface debugInterface) const {
        const DebugCommandTarget* route = nullptr;
        if (debugInterface == DebugInterface::DEBUGINTERFACE_VICS) route = &m_vics;
        if (debugInterface == DebugInterface::DEBUGINTERFACE_DSSS) route = &m_dsss;
        return route != nullptr && *route ? route : nullptr;
    }

    Engineering* const m_controller;
    DebugCommandTarget m_vics;
    DebugCommandTarget m_dsss;
};

}  // namespace main
}  // namespace mgr
}  // namespace bl
