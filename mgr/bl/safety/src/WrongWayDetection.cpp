/*
 * Runs a four-state machine that tells the safety controller when to set or clear the wrong-way
 * flag and when to start or stop the warning. process() queues each event, handle() picks the
 * transition for the current state, and transit() carries out its actions and then changes the
 * state. The flag is meant to be set in both ACTIVE and STOP, the warning to run in ACTIVE only.
 */
#include "safety/WrongWayDetection.h"

namespace bl {
namespace mgr {
namespace safety {

namespace {

// Each state's entry and exit lines.
const char* const ENTRY[] = {"Idle::on_entry()", "Active::on_entry()", "Cancel::on_entry()",
                             "Stop::on_entry()"};
// Both tables are indexed by the state value, so their order has to match the State enumeration.
const char* const EXIT[] = {"Idle::on_exit()", "Active::on_exit()", "Cancel::on_exit()",
                            "Stop::on_exit()"};

// A transition's actions on the controller, in the order it calls them.
enum Action : unsigned { SET_FLAG = 1, CLEAR_FLAG = 2, START_WARNING = 4, STOP_WARNING = 8 };

}  // namespace

// The transitions with an action: its name, the line without a controller, the actions.
struct WrongWayDetectionStateHolder::Transition {
    const char* name;
    const char* noData;
    // Action bits joined by OR: SET_FLAG | START_WARNING is 1 | 4 = 5.
    unsigned actions;
};

const WrongWayDetectionStateHolder::Transition WrongWayDetectionStateHolder::IDLE_TO_ACTIVE = {
    "IdleToActive", "IdleToActive no data avalible", SET_FLAG | START_WARNING};
const WrongWayDetectionStateHolder::Transition WrongWayDetectionStateHolder::IDLE_TO_STOP = {
    "IdleToStop", "IdleToStop no data avalible", SET_FLAG};
// The flag stays set: STOP silences the warning without ending the wrong-way condition.
const WrongWayDetectionStateHolder::Transition WrongWayDetectionStateHolder::ACTIVE_TO_STOP = {
    "ActiveToStop", "ActiveToStop no data avalible", STOP_WARNING};
const WrongWayDetectionStateHolder::Transition WrongWayDetectionStateHolder::ACTIVE_TO_CANCEL = {
    "ActiveToCancel", "ActiveToCancel no data avalible", CLEAR_FLAG | STOP_WARNING};
const WrongWayDetectionStateHolder::Transition WrongWayDetectionStateHolder::ACTIVE_TO_IDLE = {
    "ActiveToIdle", "ActiveToIdle no data avalible", CLEAR_FLAG | STOP_WARNING};
// No SET_FLAG is needed, as both ways into STOP leave the flag set.
const WrongWayDetectionStateHolder::Transition WrongWayDetectionStateHolder::STOP_TO_ACTIVE = {
    "StopToActive", "StopToActive no data avalible", START_WARNING};
const WrongWayDetectionStateHolder::Transition WrongWayDetectionStateHolder::STOP_TO_CANCEL = {
    "StopToCancel", "StopToCancel no data avalible", CLEAR_FLAG};
const WrongWayDetectionStateHolder::Transition WrongWayDetectionStateHolder::STOP_TO_IDLE = {
    "StopToIdle", "StopToIdle no data avalible", CLEAR_FLAG};

WrongWayDetectionStateHolder::WrongWayDetectionStateHolder(IBLSafetyController* controller)
    : m_controller(controller), m_log("bl::mgr::safety::wrongwaydetection::state", 3343) {}

void WrongWayDetectionStateHolder::start() {
    m_state = IDLE;
    m_log.debug("%s", ENTRY[IDLE]);
}

void WrongWayDetectionStateHolder::process(Event event) {
    m_queue.push_back(event);
    // A controller action may post an event from inside transit(); it is only queued here and the
    // outer loop handles it afterwards. If startWrongWayWarning() posts EvtStop during
    // IDLE_TO_ACTIVE, the event meets ACTIVE and takes ACTIVE_TO_STOP. Handled at once, it would
    // still meet IDLE, and the outer transition would then overwrite STOP with ACTIVE.
    if (m_processing) return;
    m_processing = true;
    while (!m_queue.empty()) {
        const Event next = m_queue.front();
        m_queue.pop_front();
        handle(next);
    }
    m_processing = false;
}

// The transition table; an event a state does not list is ignored there.
void WrongWayDetectionStateHolder::handle(Event event) {
    switch (m_state) {
        case IDLE:
            if (event == EvtActicve) transit(ACTIVE, &IDLE_TO_ACTIVE);
            else if (event == EvtStop) transit(STOP, &IDLE_TO_STOP);
            else if (event == EvtResetIdle) transit(IDLE, nullptr);
            break;
        // A repeated EvtActicve is ignored, so the warning is not started twice.
        case ACTIVE:
            if (event == EvtStop) transit(STOP, &ACTIVE_TO_STOP);
            else if (event == EvtCancel) transit(CANCEL, &ACTIVE_TO_CANCEL);
            else if (event == EvtResetIdle) transit(IDLE, &ACTIVE_TO_IDLE);
            break;
        // After a cancel, only EvtResetIdle leads out; until then new activations have no effect.
        case CANCEL:
            if (event == EvtResetIdle) transit(IDLE, nullptr);
            break;
        case STOP:
            if (event == EvtActicve) transit(ACTIVE, &STOP_TO_ACTIVE);
            else if (event == EvtCancel) transit(CANCEL, &STOP_TO_CANCEL);
            else if (event == EvtResetIdle) transit(IDLE, &STOP_TO_IDLE);
            break;
    }
}

void WrongWayDetectionStateHolder::transit(State target, const Transition* action) {
    m_log.debug("%s", EXIT[m_state]);
    if (action != nullptr) {
        m_log.debug("%s", action->name);
        // A missing controller costs the actions but not the transition: the state still changes
        // below.
        if (m_controller == nullptr) {
            m_log.error("%s", action->noData);
        } else {
            // Flag first, then the sound, as each transition lists them.
            if (action->actions & SET_FLAG) m_controller->setWrongWayDrivingFlag();
            if (action->actions & CLEAR_FLAG) m_controller->clearWrongWayDrivingFlag();
            if (action->actions & START_WARNING) m_controller->startWrongWayWarning();
            if (action->actions & STOP_WARNING) m_controller->stopWrongWayWarning();
        }
    }
    // Changed only after the actions, which is why events posted by them have to wait in the
    // queue.
    m_state = target;
    m_log.debug("%s", ENTRY[m_state]);
}

}  // namespace safety
}  // namespace mgr
}  // namespace bl
