// What the position controller reports of the road the vehicle is on, passed on to the HMI as
// Guidance's RoadOnHighway and SpeedLimit.

#include "guidance/BLGuidanceController.h"

#include "common/LifecycleNumbers.h"

#include <cmath>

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

void BLGuidanceController::onPositionUpdate(pos::TPositionPropertyIds propertyId) {
    m_logContext.debug("BLGuidanceController::onUpdate");
    if (propertyId != pos::POSITION_PROPERTY_CURRENT_POSITION || m_positionProvider == nullptr) return;
    qz::nav::geo::GeoPos current;
    m_positionProvider->getCurrentPosition(current);
    // A step of at least 0.000005 degrees in either coordinate; the positions' own units
    // are about 0.00000008 degrees, so the comparison is on degrees.
    const double minStep = 0.000005;
    const bool moved =
        std::fabs(current.getLongitude() - m_lastMovedPosition.getLongitude()) >= minStep ||
        std::fabs(current.getLatitude() - m_lastMovedPosition.getLatitude()) >= minStep;
    m_simpleManeuverHandler.setMoved(moved);
    if (moved) m_lastMovedPosition = current;
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
