#include "safety/WrongWayDetection.h"

#include <string>

namespace bl {
namespace mgr {
namespace safety {

WrongWayDetectionStateHolder::WrongWayDetectionStateHolder(IBLSafetyController* controller)
    : m_controller(controller), m_log("bl::mgr::safety::wrongwaydetection::state", 3343) {}

void WrongWayDetectionStateHolder::start() {
    m_state = IDLE;
    m_log.debug("Idle::on_entry()");
}

const char* WrongWayDetectionStateHolder::name(State state) {
    switch (state) {
        case IDLE: return "Idle";
        case ACTIVE: return "Active";
        case CANCEL: return "Cancel";
        case STOP: return "Stop";
    }
    return "?";
}

void WrongWayDetectionStateHolder::process(Event event) {
    m_queue.push_back(event);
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
            if (event == EvtActicve) transit(ACTIVE, "IdleToActive");
            else if (event == EvtStop) transit(STOP, "IdleToStop");
            else if (event == EvtResetIdle) transit(IDLE, nullptr);
            break;
        case ACTIVE:
            if (event == EvtStop) transit(STOP, "ActiveToStop");
            else if (event == EvtCancel) transit(CANCEL, "ActiveToCancel");
            else if (event == EvtResetIdle) transit(IDLE, "ActiveToIdle");
            break;
        case CANCEL:
            if (event == EvtResetIdle) transit(IDLE, nullptr);
            break;
        case STOP:
            if (event == EvtActicve) transit(ACTIVE, "StopToActive");
            else if (event == EvtCancel) transit(CANCEL, "StopToCancel");
            else if (event == EvtResetIdle) transit(IDLE, "StopToIdle");
            break;
    }
}

void WrongWayDetectionStateHolder::transit(State target, const char* action) {
    m_log.debug("%s::on_exit()", name(m_state));
    if (action != nullptr) {
        m_log.debug("%s", action);
        if (m_controller == nullptr) {
            m_log.error("%s no data avalible", action);
        } else {
            const std::string a(action);
            // Flag first, then the sound, as each transition lists them.
            if (a == "IdleToActive" || a == "IdleToStop") m_controller->setWrongWayDrivingFlag();
            if (a == "ActiveToCancel" || a == "ActiveToIdle" || a == "StopToCancel" ||
                a == "StopToIdle") {
                m_controller->clearWrongWayDrivingFlag();
            }
            if (a == "IdleToActive" || a == "StopToActive") m_controller->startWrongWayWarning();
            if (a == "ActiveToStop" || a == "ActiveToCancel" || a == "ActiveToIdle")
                m_controller->stopWrongWayWarning();
        }
    }
    m_state = target;
    m_log.debug("%s::on_entry()", name(m_state));
}

}  // namespace safety
}  // namespace mgr
}  // namespace bl
