// The engine's position status: subscribed when the configuration asks for it, kept as the
// last record for the other controllers.

#include "pos/BLPositionController.h"

#include "config/Configuration.h"

namespace bl {
namespace mgr {
namespace pos {

namespace {
bool posStatusEnabled() {
    return qz::base::config::Configuration::getSection("IVI_REG_ENABLE").getValue("pos").asBool(0, false);
}
}  // namespace

void BLPositionController::subscribePosStatus() {
    if (!m_started || m_positioning == nullptr || !m_positioningAvailable || m_posStatusSubscribed ||
        !posStatusEnabled())
        return;
    m_log.debug("subscribePosStatus");
    m_positioning->subscribePosStatus();
    m_posStatusSubscribed = true;
}

void BLPositionController::unsubscribePosStatus() {
    if (!m_posStatusSubscribed) return;
    m_posStatusSubscribed = false;
    if (m_positioning != nullptr) m_positioning->unsubscribePosStatus();
}

void BLPositionController::onAvailable(EnginePositioning* service) {
    if (service != m_positioning) return;
    m_positioningAvailable = true;
    subscribePosStatus();
}

void BLPositionController::onUnavailable(EnginePositioning* service) {
    if (service != m_positioning) return;
    m_positioningAvailable = false;
    // A service that comes back has forgotten the subscription.
    m_posStatusSubscribed = false;
}

std::int32_t BLPositionController::headingSector(std::int32_t degrees) {
    if (degrees < 0 || degrees >= 338) return 0;
    // 0 to 22 is north, then one sector every 45 degrees from 23.
    return degrees <= 22 ? 0 : (degrees - 23) / 45 + 1;
}

void BLPositionController::onPosStatus(const PosStatus& status) {
    m_log.debug("onPosStatus");
    m_posStatus = status;
    m_posStatusReceived = true;
    const double heading = static_cast<double>(status.m_Heading);
    // Out-of-range headings (not a number included) count as north.
    const std::int32_t degrees =
        heading > -1.0 && heading < 360.0 ? static_cast<std::int32_t>(heading) : -1;
    const std::int32_t sector = headingSector(degrees);
    if (sector != m_direction) {
        m_direction = sector;
        m_directionChanged = true;
    }
    if (!m_directionChanged) return;
    m_log.debug("BLPositionController-setCarHeadingDirection,direction = %d, cameraHeading = %d",
                sector, degrees);
    // A link that is not up yet leaves it for the next status or its coming up.
    if (m_navMiddleware != nullptr && m_navMiddleware->isConnected()) {
        m_navMiddleware->setCarHeadingDirection(m_direction);
        m_directionChanged = false;
    }
}

void BLPositionController::tellDemoGuidance(std::int32_t action) {
    if (m_navMiddleware != nullptr && m_navMiddleware->isConnected()) {
        m_navMiddleware->setGuidanceInfo(1, action);
        return;
    }
    // A later state replaces one not yet sent.
    m_guidanceInfoPending = true;
    m_pendingGuidanceAction = action;
}

void BLPositionController::onConnectOutside() {
    if (m_navMiddleware == nullptr || !m_navMiddleware->isConnected()) return;
    if (m_guidanceInfoPending) {
        m_navMiddleware->setGuidanceInfo(1, m_pendingGuidanceAction);
        m_guidanceInfoPending = false;
    }
    m_log.debug("onConnectOutside setCarHeadingDirection m_direction = %d", m_direction);
    m_navMiddleware->setCarHeadingDirection(m_direction);
}

void BLPositionController::onPosStatusError() { m_log.error("onPosStatusError"); }

}  // namespace pos
}  // namespace mgr
}  // namespace bl
