// Voice guidance of the guidance controller: the setting switches the engine's spoken
// announcements and the TTS controller's mute together, and the HMI may ask for the current
// announcement once more.

#include "guidance/BLGuidanceController.h"

#include <chrono>

namespace bl {
namespace mgr {
namespace guidance {

namespace {

namespace GuidanceSettings = ::qz::iface::mgr::com::quellor::navigation::GuidanceSettings;

// The engine's voice output states and announcement levels.
const std::int32_t VOICE_OUTPUT_ON = 66;
const std::int32_t VOICE_OUTPUT_OFF = 65;
const std::int32_t ANNOUNCEMENT_LEVEL_FREQUENT = 4;
const std::int32_t ANNOUNCEMENT_LEVEL_NORMAL = 2;
// Repeats closer together than this are not passed on.
const std::int64_t RETRIGGER_SPACING_MS = 500;

std::int64_t steadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void BLGuidanceController::setMonotonicClock(std::function<std::int64_t()> clock) {
    m_monotonicMs = clock ? std::move(clock) : std::function<std::int64_t()>(&steadyMilliseconds);
    // A repeat right after construction is not passed on either.
    m_lastRetriggerTime = m_monotonicMs();
}

void BLGuidanceController::applyVoiceGuidanceMode() {
    const LocalGuidanceSettings::GuidanceSettings& settings = m_guidanceSettings.guidanceSettings;
    const bool on = settings.voiceGuidanceMode;
    if (m_guidanceControl != nullptr) {
        m_guidanceControl->setVoiceGuidance(on, std::string(), nullptr);
        m_guidanceControl->setVoiceOutputState(on ? VOICE_OUTPUT_ON : VOICE_OUTPUT_OFF);
        if (on) {
            const bool frequent =
                settings.voiceGuidanceFrequenceMode ==
                static_cast<std::int32_t>(GuidanceSettings::VoiceGuidanceFrequenceMode::FREQUENT);
            m_guidanceControl->setAnnouncementLevel(
                m_sessionHandle, frequent ? ANNOUNCEMENT_LEVEL_FREQUENT : ANNOUNCEMENT_LEVEL_NORMAL);
            if (isGuidanceActive() && m_voiceGuidanceModeChanged)
                m_guidanceControl->retriggerAcousticOutput(0);
        }
    }
    m_voiceGuidanceModeChanged = false;
    if (m_tts != nullptr) m_tts->setMute(!on);
}

void BLGuidanceController::RetriggerAcousticOutput(Call<RetriggerAcousticOutputRecord> call) {
    m_logContext.debug("receive RetriggerAcousticOutput call");
    // Nobody to answer: nothing is done for it either.
    if (call.isEmpty()) return;
    const std::int64_t now = m_monotonicMs();
    if (now - m_lastRetriggerTime >= RETRIGGER_SPACING_MS && isGuidanceActive() &&
        m_guidanceControl != nullptr) {
        m_guidanceControl->retriggerAcousticOutput(0);
        m_lastRetriggerTime = now;
    }
    qz::comm::succeedCallNoResult(call);
}

}  // namespace guidance
}  // namespace mgr
}  // namespace bl
