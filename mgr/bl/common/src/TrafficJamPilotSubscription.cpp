#include "common/TrafficJamPilotSubscription.h"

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
              if (onState) onState(static_cast<std::int32_t>(status.trafficJamPilotState));
          },
          std::move(onCancelled)) {}

}  // namespace common
}  // namespace mgr
}  // namespace bl
