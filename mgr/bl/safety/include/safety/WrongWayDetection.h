#pragma once

// The wrong-way warning's state machine: Idle, Active (driving the wrong way: event set, warning
// spoken and repeated), Cancel (ended or cancelled by the user: event cleared, silent) and Stop
// (standing the wrong way: event set, no repetition). Every action goes to the safety
// controller. An event sent while one is being handled waits and follows in order. Runs on the
// safety controller's agent; no lock.

#include "common/BLLogContext.h"
#include "safety/IBLSafetyController.h"

#include <cstdint>
#include <deque>

namespace bl {
namespace mgr {
namespace safety {

class WrongWayDetectionStateHolder {
public:
    enum State : std::int32_t { IDLE = 0, ACTIVE = 1, CANCEL = 2, STOP = 3 };
    enum Event : std::int32_t { EvtActicve, EvtStop, EvtCancel, EvtResetIdle };

    // The controller may be null: the actions then only log.
    explicit WrongWayDetectionStateHolder(IBLSafetyController* controller);

    // Enters Idle.
    void start();
    void process(Event event);
    State state() const { return m_state; }
    // The detection's own context: the controller writes its findings there.
    const common::BLLogContext& log() const { return m_log; }

private:
    struct Transition;
    static const Transition IDLE_TO_ACTIVE, IDLE_TO_STOP, ACTIVE_TO_STOP, ACTIVE_TO_CANCEL,
        ACTIVE_TO_IDLE, STOP_TO_ACTIVE, STOP_TO_CANCEL, STOP_TO_IDLE;

    void handle(Event event);
    // A null action: the state is left and entered again, nothing called.
    void transit(State target, const Transition* action);

    IBLSafetyController* const m_controller;
    State m_state = IDLE;
    bool m_processing = false;
    std::deque<Event> m_queue;
    common::BLLogContext m_log;
};

}  // namespace safety
}  // namespace mgr
}  // namespace bl
