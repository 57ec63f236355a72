#include "common/TrafficJamPilotSubscription.h"

#include "common/BLLogContext.h"

#include <utility>

namespace bl {
namespace mgr {
namespace common {

TrafficJamPilotSubscription::TrafficJamPilotSubscription(
    const ::qz::core::ResourcesBinder& binder, BLLogContext& log,
    std::function<void(std::int32_t)> onState, std::function<void()> onCancelled)
    : Callback(binder.getModel(), binder.getAgent()),
      m_log(log),
      m_onState(std::move(onState)),
      m_onCancelled(std::move(onCancelled)) {}

TrafficJamPilotSubscription::~TrafficJamPilotSubscription() {
    m_lifetime.expire();
    end();
}

void TrafficJamPilotSubscription::end() {
    m_following = false;
    m_proxy.clearAvailabilityCallback();
    // Signed out, the subscription ends on the server's side without calling back here.
    if (m_registration != nullptr) m_registration->signOut();
    m_registration = nullptr;
}

bool TrafficJamPilotSubscription::setProxy(const ::qz::comm::DynamicProxy<Adas>& proxy) {
    if (&proxy != &m_proxy) {
        m_proxy.clearAvailabilityCallback();
        m_proxy = proxy;
    }
    m_following = true;
    const bool registered = m_proxy.setAvailabilityCallback(
        m_lifetime.weak().guard([this](bool available) { onAvailability(available); }),
        getAgent());
    if (!registered) m_log.error("m_FrameworkAdas connection not possible !");
    return registered;
}

void TrafficJamPilotSubscription::onAvailability(bool available) {
    if (!available || !m_following || m_registration != nullptr) return;
    m_log.debug("onFrameworkAdasConnectionStatus");
    // Null when the proxy refuses; the next report tries again.
    m_registration = makeSubscription<Attribute>(m_proxy);
}

void TrafficJamPilotSubscription::onStatus(Registration& registration,
                                           const Adas::TrafficJamPilotStatus& status) {
    if (&registration != m_registration) return;
    if (m_onState) m_onState(static_cast<std::int32_t>(status.trafficJamPilotState));
}

void TrafficJamPilotSubscription::onCancel(Registration& registration) {
    if (&registration != m_registration) return;
    m_registration = nullptr;
    if (m_onCancelled) m_onCancelled();
}

}  // namespace common
}  // namespace mgr
}  // namespace bl
