/*
 * A timer status runs check(), which compares the rounded vehicle speed with the limit for the
 * current road type, speaks a warning once the excess has lasted long enough and repeats it while
 * the excess goes on. Road attribute updates and new limits only set m_limitChanged; a later check
 * turns them into m_currentLimit. start() attaches the observers but makes no timer:
 * startOverSpeedWarning() does that, from the manager given to setTimerMgr() beforehand.
 */
#include "safety/SpeedWarningHandler.h"

#include <chrono>

namespace bl {
namespace mgr {
namespace safety {

namespace {

// Steady time does not jump when the wall clock is set, so the difference of two readings is real
// elapsed time.
std::uint64_t steadyMilliseconds() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

}  // namespace

SpeedWarningHandler::SpeedWarningHandler(const qz::core::ResourcesBinder& binder,
                                         tts::IBLTtsController* tts,
                                         std::function<std::uint64_t()> clock)
    : Callback(binder.getModel(), binder.getAgent()),
      m_tts(tts),
      m_clock(clock ? std::move(clock) : std::function<std::uint64_t()>(&steadyMilliseconds)),
      m_log("bl::mgr::safety::SpeedWarningHandler", 3343) {
    m_overLimitSince = m_clock();
    m_lastWarning = m_overLimitSince;
}

// The position controller outlives the handler (the main manager made it first).
SpeedWarningHandler::~SpeedWarningHandler() {
    if (m_positionProvider != nullptr) m_positionProvider->deregisterObserver(this);
    endTimer();
}

void SpeedWarningHandler::setTimerMgr(const qz::comm::DynamicProxy<TimerMgr>& timerMgr) {
    m_log.debug("set timer in speed warning handler");
    m_timerMgr = timerMgr;
}

void SpeedWarningHandler::start() {
    if (m_tts != nullptr) m_tts->addListener(this);
    // setRoadAttributes() never yields ROAD_NONE, so the first report after a start counts as a
    // change. The reset comes before registerObserver(), because a report made during registration
    // would otherwise be overwritten.
    m_roadType = ROAD_NONE;
    m_limitChanged = true;
    m_phase = 0;
    // Told at once when the attributes are known already.
    if (m_positionProvider != nullptr)
        m_positionProvider->registerObserver(this, {pos::POSITION_PROPERTY_ROAD_ATTRIBUTES});
}

// Checks end with the controller: no warning is spoken for a stopped controller.
void SpeedWarningHandler::stop() {
    if (m_tts != nullptr) m_tts->removeListener(this);
    if (m_positionProvider != nullptr) m_positionProvider->deregisterObserver(this);
    stopOverSpeedWarning();
}

void SpeedWarningHandler::setSpeedLimits(std::uint32_t highway, std::uint32_t expressway,
                                         std::uint32_t other) {
    if (highway == m_highwaySpeed && expressway == m_expresswaySpeed && other == m_otherSpeed)
        return;
    m_highwaySpeed = highway;
    m_expresswaySpeed = expressway;
    m_otherSpeed = other;
    // The phase is kept, so an excess already being timed goes on if the speed is also above the
    // new limit.
    m_limitChanged = true;
}

void SpeedWarningHandler::startOverSpeedWarning() {
    if (m_running) return;
    m_log.debug("start warning over speed");
    if (m_timerMgr.isAvailable()) {
        const ::qz::iface::mgr::system::timer::TimerArgument argument{0, CHECK_INTERVAL_US};
        m_timer = makeSubscription<TimerMgr::TimerAttribute>(m_timerMgr, argument);
    }
    if (m_timer == nullptr) m_log.debug("No TimerMgr available to speed warning handler");
    m_phase = 0;
    m_running = true;
}

void SpeedWarningHandler::stopOverSpeedWarning() {
    if (!m_running) return;
    m_log.debug("stop warning over speed");
    endTimer();
    m_running = false;
}

void SpeedWarningHandler::endTimer() {
    if (m_timer == nullptr) return;
    m_timer->signOut();
    // With m_timer cleared, a late notification from the old timer fails the identity test in
    // onStatus() and onCancel().
    m_timer = nullptr;
}

void SpeedWarningHandler::onUpdate(const pos::TPositionPropertyIds& propertyId) {
    if (propertyId != pos::POSITION_PROPERTY_ROAD_ATTRIBUTES || m_positionProvider == nullptr) return;
    const pos::RoadAttributes attributes = m_positionProvider->getRoadAttributes();
    setRoadAttributes(attributes.words[0], attributes.words[1]);
}

void SpeedWarningHandler::setRoadAttributes(std::uint32_t roadClass, std::uint32_t attribute) {
    std::int32_t type = ROAD_OTHER;
    // (1, 0) gives highway and (2, 0) expressway; a non-zero attribute, as in (1, 3), leaves
    // ROAD_OTHER.
    if (roadClass == 1 && attribute == 0) type = ROAD_HIGHWAY;
    if (roadClass == 2 && attribute == 0) type = ROAD_EXPRESSWAY;
    if (type == m_roadType) return;
    m_roadType = type;
    m_limitChanged = true;
    m_log.debug("current road type: %d", static_cast<int>(type));
}

void SpeedWarningHandler::onStatus(CheckTimer& timer,
                                   const ::qz::iface::mgr::system::timer::TimerStatus&) {
    if (&timer != m_timer) {
        m_log.debug("unhandled timer status notification");
        return;
    }
    check();
}

// The manager ended the timer: the check stays switched on without one, as without a timer
// manager; switching it off and on again starts a new timer.
void SpeedWarningHandler::onCancel(CheckTimer& timer) {
    if (&timer != m_timer) return;
    m_log.debug("TimerSubscription onCancel: ETC Instruction timer");
    m_timer = nullptr;
}

void SpeedWarningHandler::check() {
    if (m_positionController == nullptr) return;
    // Paused: the phase and its references stay as they were.
    if (m_positionController->isDemoDriveActive()) return;
    // Rounded to the nearest whole number below: 120.4 becomes 120 and 120.5 becomes 121, so
    // against a limit of 120 only the second is over. A NaN fails the comparison with zero and
    // also counts as standing.
    const float vehicleSpeed = m_positionController->getPosStatus().m_Speed;
    // A negative speed (reversing, a bad sample) is standing.
    const std::uint32_t speed =
        vehicleSpeed > 0.0F ? static_cast<std::uint32_t>(vehicleSpeed + 0.5F) : 0u;
    if (m_limitChanged) {
        m_currentLimit = m_roadType == ROAD_EXPRESSWAY ? m_expresswaySpeed
                         : m_roadType == ROAD_HIGHWAY  ? m_highwaySpeed
                                                       : m_otherSpeed;
        m_limitChanged = false;
    }
    // Driving exactly at the limit is allowed. A single check at or below it drops the whole
    // sequence, so the next excess has to last longer than FIRST_WARNING_MS again before anything
    // is spoken.
    if (speed <= m_currentLimit) {
        m_phase = 0;
        return;
    }
    const std::uint64_t now = m_clock();
    if (m_phase == 0) {
        m_overLimitSince = now;
        m_phase = 1;
    } else if (m_phase == 1) {
        if (now > m_overLimitSince + FIRST_WARNING_MS) {
            announce(speed);
            // This time anchors the repetitions. If REPETITION_MS were 1000 and the first warning
            // came at 5000, a check at 6200 would warn and move the reference to 6000, making the
            // next one due after 7000 rather than 7200. Late checks therefore do not add up to a
            // drift.
            m_lastWarning = now;
            m_phase = 2;
        }
    } else if (now > m_lastWarning + REPETITION_MS) {
        announce(speed);
        // On the grid of the first warning: after a pause (a demo drive) the checks catch up,
        // one warning per check, until the grid is reached again.
        m_lastWarning += REPETITION_MS;
    }
}

void SpeedWarningHandler::announce(std::uint32_t speed) {
    m_log.debug("anounceWarningSentence, limited speed %u current speed %u", m_currentLimit, speed);
    // Without a speech controller the warning is dropped, yet check() still advances its phase and
    // times.
    if (m_tts == nullptr) return;
    tts::AnnouncementScriptRequest request;
    request.scriptName = "warnings";
    request.arguments["Function"] = std::string("speed_limited");
    request.arguments["current_speed"] = static_cast<std::int32_t>(speed);
    request.arguments["limited_speed"] = static_cast<std::int32_t>(m_currentLimit);
    m_tts->speakScriptAnnouncement(request, true);
}

// Repetition is timed by the checks alone, so the outcome of an announcement changes nothing here.
void SpeedWarningHandler::onAnnouncementStatus(std::uint32_t, const tts::NaviAnnouncementStatus&) {
    m_log.debug("onAnnouncementStatus");
}

}  // namespace safety
}  // namespace mgr
}  // namespace bl
