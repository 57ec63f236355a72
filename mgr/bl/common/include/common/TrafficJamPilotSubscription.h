#pragma once

// A controller's subscription to the traffic-jam pilot state of the framework's Adas service.
// The controller hands in the main manager's proxy once; from then on the subscription is made
// whenever the proxy reports its server available and none is held, so a subscription the
// framework cancelled is made again at its next report. Values and the cancellation reach the
// owner's handlers on the agent of the binder; a report of the server going away changes
// nothing (the framework cancels what it ends).

#include "comm/Callback.h"
#include "comm/DynamicProxy.h"
#include "core/Post.h"
#include "core/ResourcesBinder.h"
#include "idl/mgr/framework/Adas.h"

#include <cstdint>
#include <functional>

namespace bl {
namespace mgr {
namespace common {

class BLLogContext;

class TrafficJamPilotSubscription
    : public ::qz::comm::Callback<TrafficJamPilotSubscription, ::qz::core::ResourcesBinder> {
public:
    using Adas = ::qz::iface::mgr::com::quellor::framework::Adas;
    using Attribute = Adas::TrafficJamPilotAttribute;
    using Registration = Subscription<Attribute>;

    // The state number as pushed (0 operating, 1 deactivating; others are passed on as they
    // come); the cancellation comes after the registration was forgotten.
    TrafficJamPilotSubscription(const ::qz::core::ResourcesBinder& binder, BLLogContext& log,
                                std::function<void(std::int32_t)> onState,
                                std::function<void()> onCancelled);
    ~TrafficJamPilotSubscription();
    TrafficJamPilotSubscription(const TrafficJamPilotSubscription&) = delete;
    TrafficJamPilotSubscription& operator=(const TrafficJamPilotSubscription&) = delete;

    // Takes the proxy's binding and follows its availability; false, and logs the error, when
    // the proxy takes no availability callback (unbound: no framework side serves Adas).
    bool setProxy(const ::qz::comm::DynamicProxy<Adas>& proxy);
    // Signs out and stops following the proxy until the next setProxy: at system stop, while
    // the server's agent still takes the sign-out (later it could never reach the server, and
    // the subscription would outlive its owner).
    void end();
    bool isSubscribed() const { return m_registration != nullptr; }

    // Callback.
    void onStatus(Registration& registration, const Adas::TrafficJamPilotStatus& status);
    void onCancel(Registration& registration);

private:
    void onAvailability(bool available);

    BLLogContext& m_log;
    std::function<void(std::int32_t)> m_onState;
    std::function<void()> m_onCancelled;
    ::qz::comm::DynamicProxy<Adas> m_proxy;
    Registration* m_registration = nullptr;
    // Between setProxy and end; an availability report already queued at end does nothing.
    bool m_following = false;
    ::qz::core::LifetimeToken m_lifetime;
};

}  // namespace common
}  // namespace mgr
}  // namespace bl
