// What the position controller reports of the road the vehicle is on, passed on to the HMI as
// Guidance's RoadOnHighway and SpeedLimit.

#include "guidance/BLGuidanceController.h"

#include "common/LifecycleNumbers.h"

namespace bl {
namespace mgr {
namespace guidance {

namespace pellium = ::qz::sdk::com::quellor::pellium;

void BLGuidanceController::onRoadAttributesChanged(const pos::RoadAttributes& attributes) {
    // Before the system is ready nothing is published, nor remembered.
    if (m_systemState != lcm::SYSTEM_STATE_READY) return;
    const bool onHighway =
        (attributes.words[pellium::location::ROAD_ATTRIBUTE_ON_HIGHWAY] & 0xFFu) != 0;
    if (onHighway == m_lastHighwayFlag) return;
    m_lastHighwayFlag = onHighway;
    m_logContext.debug("->HMI RoadOnHighway:%d", onHighway ? 1 : 0);
    setAttributeRoadOnHighway({onHighway});
}

void BLGuidanceController::onSpeedLimitChanged(std::int32_t speedLimit) {
    const std::uint32_t limit = static_cast<std::uint32_t>(speedLimit);
    if (m_lastGuidanceStatus == pellium::guidance::GUIDANCE_STATUS_ACTIVE) {
        if (m_lastSpeedLimit != 0 && m_lastSpeedLimit == limit) return;
        m_lastSpeedLimit = limit;
        setAttributeSpeedLimit({limit});
    } else if (m_lastGuidanceStatus == pellium::guidance::GUIDANCE_STATUS_INACTIVE) {
        // The next guidance publishes its first limit whatever it is.
        m_lastSpeedLimit = 0;
    }
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
