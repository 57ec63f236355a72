#pragma once

// The lifecycle state machine: when the engine is loaded and started, when the session is
// created, when the clients start and stop, when the system is Ready, how a user-profile change
// runs and how the system comes down, goes into recovery or hands over to a map-data update.
// Events raised while an event is being processed are queued and handled after it, in order.
// Everything runs on the lifecycle controller's agent; the machine has no lock.

#include "core/RefCountedPtr.h"
#include "lifecycle/ILifecycleClient.h"

#include <memory>

namespace bl {
namespace mgr {
namespace lcm {

class IBLLifecycleStates;

namespace LCMStateMachine {

struct EvtOnStartPellium {};
struct EvtOnStopPellium {};
struct EvtListenersConnected {};
struct EvtOnCreateSession {};
struct EvtAllClientsUp {};
struct EvtAllClientsDown {};
struct EvtPersistencyDone {};
struct EvtSetUserProfile {};
struct EvtUserChanged {};
struct EvtSessionDeleted {};
struct EvtError {};
// A supervision timer of the shutdown expired.
struct EvtTimeout {};

class StateMachineWrapper {
public:
    typedef ILifecycleClient::ClientOperationState ClientOperationState;

    StateMachineWrapper();
    ~StateMachineWrapper();
    StateMachineWrapper(const StateMachineWrapper&) = delete;
    StateMachineWrapper& operator=(const StateMachineWrapper&) = delete;

    // Set before start; null leaves every action out.
    void setData(IBLLifecycleStates* data);
    // Enters the initial state WaitDbChecked.
    void start();

    void process_event(const ClientOperationState& event);
    void process_event(const EvtOnStartPellium& event);
    void process_event(const EvtOnStopPellium& event);
    void process_event(const EvtListenersConnected& event);
    void process_event(const EvtOnCreateSession& event);
    void process_event(const EvtAllClientsUp& event);
    void process_event(const EvtAllClientsDown& event);
    void process_event(const EvtPersistencyDone& event);
    void process_event(const EvtSetUserProfile& event);
    void process_event(const EvtUserChanged& event);
    void process_event(const EvtSessionDeleted& event);
    void process_event(const EvtError& event);
    void process_event(const EvtTimeout& event);

private:
    struct Machine;
    std::unique_ptr<Machine> m_machine;
};

}  // namespace LCMStateMachine

// The machine lives in a block of the lifecycle controller's memory model.
typedef qz::core::memory::pointer::refcounted::RefCountedPtr<LCMStateMachine::StateMachineWrapper>
    StateMachineWrapperPtr;

}  // namespace lcm
}  // namespace mgr
}  // namespace bl
