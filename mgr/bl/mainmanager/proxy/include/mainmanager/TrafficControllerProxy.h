#pragma once

// Traffic and TrafficInfoExtension as the main manager publishes them for a traffic controller
// (VICS, or the online traffic when the configuration picks it as the traffic source): one proxy
// for both, on the generated forwarding slots of each. Calls reach the controller only while the
// system is Ready (the others are answered with an error); subscriptions always. A lifecycle
// client, so that it hears the system state. Name gives the client name (a type with a static
// `value`), one proxy type per controller.

#include "comm/Callback.h"
#include "core/ResourcesBinder.h"
#include "idl/proxy/navigation/TrafficInfoExtensionForwarding.h"
#include "idl/proxy/navigation/TrafficForwarding.h"
#include "mainmanager/ControllerProxy.h"

#include <type_traits>

namespace bl {
namespace mgr {
namespace main {

template <class Name>
class TrafficControllerProxy
    : public qz::comm::Callback<TrafficControllerProxy<Name>, qz::core::ResourcesBinder>,
      public ControllerProxy,
      public ::qz::iface::mgr::com::quellor::navigation::TrafficForwarding<TrafficControllerProxy<Name>>,
      public ::qz::iface::mgr::com::quellor::navigation::TrafficInfoExtensionForwarding<
          TrafficControllerProxy<Name>> {
    using CallbackBase = qz::comm::Callback<TrafficControllerProxy<Name>, qz::core::ResourcesBinder>;

public:
    using Traffic = ::qz::iface::mgr::com::quellor::navigation::Traffic;
    using TrafficInfoExtension = ::qz::iface::mgr::com::quellor::navigation::TrafficInfoExtension;

    // The controllers are not owned; they outlive the proxy.
    TrafficControllerProxy(const qz::core::ResourcesBinder& binder, Traffic* traffic,
                           TrafficInfoExtension* trafficInfo)
        : CallbackBase(binder.getModel(), binder.getAgent()),
          m_traffic(traffic),
          m_trafficInfo(trafficInfo) {}

    const char* getClientName() override { return Name::value; }

    template <class Tag>
    void forwardCall(qz::comm::InterfaceBase::Call<typename Tag::Record> call) {
        if constexpr (ofTraffic<Tag>()) {
            this->template guard<Tag>(*m_traffic, call);
        } else {
            this->template guard<Tag>(*m_trafficInfo, call);
        }
    }
    template <class Tag>
    void forwardSignIn(qz::comm::InterfaceBase::Registration<typename Tag::Record> registration) {
        if constexpr (ofTraffic<Tag>()) {
            this->template passSignIn<Tag>(*m_traffic, registration);
        } else {
            this->template passSignIn<Tag>(*m_trafficInfo, registration);
        }
    }
    template <class Tag>
    void forwardSignOut(typename Tag::Record* record) {
        if constexpr (ofTraffic<Tag>()) {
            this->template passSignOut<Tag>(*m_traffic, record);
        } else {
            this->template passSignOut<Tag>(*m_trafficInfo, record);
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

struct VicsControllerProxyName {
    static constexpr const char* value = "VicsControllerProxy";
};
struct TpegControllerProxyName {
    static constexpr const char* value = "TpegControllerProxy";
};
using VicsControllerProxy = TrafficControllerProxy<VicsControllerProxyName>;
using TpegControllerProxy = TrafficControllerProxy<TpegControllerProxyName>;

}  // namespace main
}  // namespace mgr
}  // namespace bl
