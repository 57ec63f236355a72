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

void BLPositionController::onPosStatus(const PosStatus& status) {
    m_log.debug("onPosStatus");
    m_posStatus = status;
    m_posStatusReceived = true;
    updateHeadingSector(status.m_Heading);
}

void BLPositionController::onPosStatusError() { m_log.error("onPosStatusError"); }

}  // namespace pos
}  // namespace mgr
}  // namespace bl
