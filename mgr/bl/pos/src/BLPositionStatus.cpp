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

// At start and again at every full connection: a service that came back has forgotten it.
void BLPositionController::subscribePosStatus() {
    if (!m_started || m_positioning == nullptr || !posStatusEnabled()) return;
    m_log.debug("subscribePosStatus");
    m_positioning->subscribePosStatus();
    m_posStatusSubscribed = true;
}

// Only a subscription of its own: the service's other clients keep theirs.
void BLPositionController::unsubscribePosStatus() {
    if (!m_posStatusSubscribed) return;
    m_posStatusSubscribed = false;
    if (m_positioning != nullptr) m_positioning->unsubscribePosStatus();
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
