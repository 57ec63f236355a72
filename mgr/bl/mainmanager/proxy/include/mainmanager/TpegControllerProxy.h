#pragma once

// Traffic and TrafficInfoExtension as the main manager publishes them for the online traffic
// controller (when the configuration picks it as the traffic source): one proxy for both, on the
// generated forwarding slots of each. Calls reach the controller only while the system is Ready
// (the others are answered with an error); subscriptions always. A lifecycle client, so that it
// hears the system state.

#include "comm/Callback.h"
#include "core/ResourcesBinder.h"
#include "idl/proxy/navigation/TrafficInfoExtensionForwarding.h"
#include "idl/proxy/navigation/TrafficForwarding.h"
#include "mainmanager/ControllerProxy.h"

#include <type_traits>

namespace bl {
namespace mgr {
namespace main {

class TpegControllerProxy
    : public qz::comm::Callback<TpegControllerProxy, qz::core::ResourcesBinder>,
      public ControllerProxy,
      public ::qz::iface::mgr::com::quellor::navigation::TrafficForwarding<TpegControllerProxy>,
      public ::qz::iface::mgr::com::quellor::navigation::TrafficInfoExtensionForwarding<
          TpegControllerProxy> {
public:
    using Traffic = ::qz::iface::mgr::com::quellor::navigation::Traffic;
    using TrafficInfoExtension = ::qz::iface::mgr::com::quellor::navigation::TrafficInfoExtension;

    // The controllers are not owned; they outlive the proxy.
    TpegControllerProxy(const qz::core::ResourcesBinder& binder, Traffic* traffic,
                         TrafficInfoExtension* trafficInfo)
        : Callback(binder.getModel(), binder.getAgent()),
          m_traffic(traffic),
          m_trafficInfo(trafficInfo) {}

    const char* getClientName() override { return "TpegControllerProxy"; }

    template <class Tag>
    void forwardCall(qz::comm::InterfaceBase::Call<typename Tag::Record> call) {
        if constexpr (ofTraffic<Tag>()) {
            guard<Tag>(*m_traffic, call);
        } else {
            guard<Tag>(*m_trafficInfo, call);
        }
    }
    template <class Tag>
    void forwardSignIn(qz::comm::InterfaceBase::Registration<typename Tag::Record> registration) {
        if constexpr (ofTraffic<Tag>()) {
            passSignIn<Tag>(*m_traffic, registration);
        } else {
            passSignIn<Tag>(*m_trafficInfo, registration);
        }
    }
    template <class Tag>
    void forwardSignOut(typename Tag::Record* record) {
        if constexpr (ofTraffic<Tag>()) {
            passSignOut<Tag>(*m_traffic, record);
        } else {
            passSignOut<Tag>(*m_trafficInfo, record);
        }
    }

private:
    template <class Tag>
    static constexpr bool ofTraffic() {
        return std::is_same_v<typename Tag::Interface, Traffic>;
    }

    Traffic* const m_traffic;
    TrafficInfoExtension* const m_trafficInfo;
};

}  // namespace main
}  // namespace mgr
}  // namespace bl
