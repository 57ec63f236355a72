#pragma once

// The speed-limit reminder: while it is switched on, the vehicle speed is checked twice a second
// against the reminder speed of the road class driven (highway, expressway, other roads); a
// speed over it for more than five seconds is spoken as a warning with the current and the
// limited speed, again every twenty seconds while the excess lasts. The speed and the road
// class are the position controller's (its last position status and road attributes); no
// check is made while a demo drive runs. Runs on the safety controller's agent; no lock.

#include "comm/Callback.h"
#include "comm/DynamicProxy.h"
#include "common/BLLogContext.h"
#include "core/ResourcesBinder.h"
#include "pos/IBLPositionController.h"
#include "pos/IBLPositionProvider.h"
#include "timer/TimerMgr.h"
#include "tts/IBLTtsController.h"

#include <cstdint>
#include <functional>

namespace bl {
namespace mgr {
namespace safety {

class SpeedWarningHandler
    : public pos::IBLPositionObserver,
      public qz::comm::Callback<SpeedWarningHandler, qz::core::ResourcesBinder>,
      public tts::IBLTtsController::IListener {
public:
    using TimerMgr = ::qz::iface::mgr::system::timer::TimerMgr;
    typedef Subscription<TimerMgr::TimerAttribute> CheckTimer;

    // Road types: the reminder speed each selects.
    enum RoadType : std::int32_t { ROAD_NONE = 0, ROAD_OTHER = 1, ROAD_EXPRESSWAY = 2, ROAD_HIGHWAY = 3 };

    static const std::uint32_t CHECK_INTERVAL_US = 500000;
    static const std::uint64_t FIRST_WARNING_MS = 5000;
    static const std::uint64_t REPETITION_MS = 20000;

    // The clock gives milliseconds of a monotonic clock; the steady clock without.
    SpeedWarningHandler(const qz::core::ResourcesBinder& binder, tts::IBLTtsController* tts,
                        std::function<std::uint64_t()> clock = nullptr);
    ~SpeedWarningHandler() override;
    SpeedWarningHandler(const SpeedWarningHandler&) = delete;
    SpeedWarningHandler& operator=(const SpeedWarningHandler&) = delete;

    void setTimerMgr(const qz::comm::DynamicProxy<TimerMgr>& timerMgr);
    // Before the start: where the road attributes, the speed and the demo drive's state come
    // from (the position controller serves both). Without them no speed is over a limit.
    void setPosition(pos::IBLPositionProvider* provider, pos::IBLPositionController* controller) {
        m_positionProvider = provider;
        m_positionController = controller;
    }
    void start();
    void stop();
    void setSpeedLimits(std::uint32_t highway, std::uint32_t expressway, std::uint32_t other);
    void startOverSpeedWarning();
    void stopOverSpeedWarning();
    // The position provider's road attributes changed: their first word is the road class (1
    // highway, 2 expressway), the second tells a side road of it (not 0).
    void onUpdate(const pos::TPositionPropertyIds& propertyId) override;
    // One check; the timer runs it twice a second.
    void check();

    bool isRunning() const { return m_running; }
    std::uint32_t currentLimit() const { return m_currentLimit; }

    // Timer values and cancellation.
    void onStatus(CheckTimer& timer, const ::qz::iface::mgr::system::timer::TimerStatus& status);
    void onCancel(CheckTimer& timer);
    // TTS.
    void onAnnouncementStatus(std::uint32_t handle,
                              const tts::NaviAnnouncementStatus& status) override;

private:
    void setRoadAttributes(std::uint32_t roadClass, std::uint32_t attribute);
    void announce(std::uint32_t speed);
    void endTimer();

    tts::IBLTtsController* const m_tts;
    pos::IBLPositionProvider* m_positionProvider = nullptr;
    pos::IBLPositionController* m_positionController = nullptr;
    std::function<std::uint64_t()> m_clock;
    common::BLLogContext m_log;
    std::int32_t m_roadType = ROAD_NONE;
    bool m_limitChanged = true;
    int m_phase = 0;
    std::uint64_t m_overLimitSince = 0;
    std::uint64_t m_lastWarning = 0;
    std::uint32_t m_highwaySpeed = 0;
    std::uint32_t m_expresswaySpeed = 0;
    std::uint32_t m_otherSpeed = 0;
    std::uint32_t m_currentLimit = 0;
    qz::comm::DynamicProxy<TimerMgr> m_timerMgr;
    CheckTimer* m_timer = nullptr;
    bool m_running = false;
};

}  // namespace safety
}  // namespace mgr
}  // namespace bl
