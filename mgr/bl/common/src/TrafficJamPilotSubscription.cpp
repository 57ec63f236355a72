/*
 * Hands traffic jam pilot states to a callback as plain integers, on top of AttributeSubscription,
 * which is given the attribute handler and the proxy; setProxy holds back an unbound proxy while
 * the framework side is configured off.
 */
#include "common/TrafficJamPilotSubscription.h"

#include "config/Configuration.h"

#include <utility>

namespace bl {
namespace mgr {
namespace common {

TrafficJamPilotSubscription::TrafficJamPilotSubscription(
    const ::qz::core::ResourcesBinder& binder, BLLogContext& log,
    std::function<void(std::int32_t)> onState, std::function<void()> onCancelled)
    : AttributeSubscription(
          binder, log, {"onFrameworkAdasConnectionStatus", "m_FrameworkAdas connection not possible !"},
          [onState](const Adas::TrafficJamPilotStatus& status) {
              // An empty std::function throws when called, so a missing onState is skipped here.
              if (onState) onState(static_cast<std::int32_t>(status.trafficJamPilotState));
          },
          std::move(onCancelled)),
      m_log(log) {}

bool TrafficJamPilotSubscription::setProxy(const ::qz::comm::DynamicProxy<Adas>& proxy) {
    if (!proxy.isBound() && !frameworkSideOn()) {
        m_log.debug("m_FrameworkAdas connection not possible !");
        // The base is not reached on this path, so it learns nothing of this proxy.
        return false;
    }
    return AttributeSubscription::setProxy(proxy);
}

bool TrafficJamPilotSubscription::frameworkSideOn() {
    return ::qz::base::config::Configuration::getSection("interface").getBool("json_framework_side", false);
}

}  // namespace common
}  // namespace mgr
}  // namespace bl
