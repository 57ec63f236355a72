// The transition table has more rows than Boost.MPL's default vector limit of 20.
#define BOOST_MPL_CFG_NO_PREPROCESSED_HEADERS
#define BOOST_MPL_LIMIT_VECTOR_SIZE 50
#define BOOST_MPL_LIMIT_MAP_SIZE 50

#include <boost/mpl/for_each.hpp>
#include <boost/mpl/vector.hpp>
#include <boost/msm/back/state_machine.hpp>
#include <boost/msm/back/tools.hpp>
#include <boost/msm/front/state_machine_def.hpp>

#include "lifecycle/LCMStateMachine.h"

#include "common/BLLogContext.h"
#include "lifecycle/IBLLifecycleStates.h"
#include "lifecycle/LifecycleOperationState.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <string>
#include <typeinfo>

namespace msm = boost::msm;
namespace mpl = boost::mpl;

namespace bl {
namespace mgr {
namespace lcm {
namespace LCMStateMachine {

namespace {

std::string demangled(const std::type_info& type) {
    int status = 0;
    char* text = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && text != nullptr) ? text : type.name();
    std::free(text);
    return name;
}


}  // namespace

class BaseMSM {
public:
    BaseMSM() : m_log("bl::mgr::lcm::LCMStateMachine::BaseMSM") { m_log.debug("BaseMSM()"); }

    IBLLifecycleStates* m_data = nullptr;
    common::BLLogContext m_log;
};

// Logs entering and leaving; the entry actions run only with the data pointer set.
template <class Derived>
struct LoggedState : msm::front::state<> {
    template <class Event, class FSM>
    void on_entry(const Event&, FSM& fsm) {
        if (fsm.m_data == nullptr) {
            fsm.m_log.error("%s", Derived::ENTERING_NO_DATA);
            return;
        }
        fsm.m_log.debug("%s", Derived::ENTERING);
        Derived::enter(*fsm.m_data);
    }
    template <class Event, class FSM>
    void on_exit(const Event&, FSM& fsm) {
        fsm.m_log.debug("leaving %s", Derived::NAME);
    }
    static void enter(IBLLifecycleStates&) {}
};

#define LCM_STATE(Name, Entering, EnteringNoData) \
    struct Name : LoggedState<Name> { \
        static constexpr const char* NAME = #Name; \
        static constexpr const char* ENTERING = Entering; \
        static constexpr const char* ENTERING_NO_DATA = EnteringNoData; \
        static void enter(IBLLifecycleStates& d);

struct PrimarySM : BaseMSM, msm::front::state_machine_def<PrimarySM> {
    typedef ILifecycleClient::ClientOperationState ClientOperationState;

    LCM_STATE(WaitDbChecked, "entering WaitDbChecked",
              "entering WaitDbChecked NoData") };
    LCM_STATE(StartPellium, "entering StartPellium",
              "entering StartPellium NoData") };
    LCM_STATE(Recovery, "entering Recovery ",
              "entering Recovery NoData") };
    LCM_STATE(InitClients, "entering InitClients",
              "entering InitClients NoData") };
    LCM_STATE(WaitPellium, "entering WaitPellium",
              "entering WaitPellium NoData") };
    LCM_STATE(WaitAllClientsUp, "entering WaitAllClientsUp",
              "entering WaitAllClientsUp NoData") };
    LCM_STATE(Ready, "entering Ready",
              "entering Ready NoData") };
    LCM_STATE(WaitPersistencyDone, "entering WaitPersistencyDone",
              "entering WaitPersistencyDone NoData") };
    LCM_STATE(UserChange, "entering UserChange",
              "entering UserChange NoData") };
    LCM_STATE(WaitAllClientsDown, "entering WaitAllClientsDown",
              "entering WaitAllClientsDown NoData") };
    LCM_STATE(WaitStopped, "entering WaitStopped",
              "entering WaitStopped NoData") };
    LCM_STATE(Stopped, "entering Stopped",
              "entering Stopped NoData") };
    LCM_STATE(UpdateRunning, "entering UpdateRunning",
              "entering UpdateRunning NoData") };
    LCM_STATE(WaitResetSystem, "entering WaitResetSystem",
              "entering WaitResetSystem NoData") };

    typedef WaitDbChecked initial_state;

    template <class Event, class FSM>
    void on_entry(const Event&, FSM&) {
        m_log.debug("entering");
    }

    bool verdict(bool holds, const char* yes, const char* no) {
        m_log.debug("%s", holds ? yes : no);
        return holds;
    }
    bool GRecoveryNeeded(const ClientOperationState&) {
        if (m_data == nullptr) return false;
        return verdict(m_data->getDataBaseStatus() == DATABASE_RECOVERY_NEEDED,
                       "[GRecoveryNeeded] [YES]", "[GRecoveryNeeded] [NO]");
    }
    bool GUpdateRequested(const ClientOperationState&) {
        if (m_data == nullptr) return false;
        return verdict(m_data->getDataBaseStatus() == DATABASE_UPDATE_REQUESTED,
                       "[GUpdateRequested] [YES]", "[GUpdateRequested] [NO]");
    }
    bool GConfigReceived(const EvtListenersConnected&) {
        return verdict(m_data != nullptr && m_data->isConfigurationValid(),
                       "[GConfigReceived] [YES]", "[GConfigReceived] [NO]");
    }
    // A stop (value 7) or a pending restart; quiet when it does not hold, so the lines of the
    // database guards keep their order.
    bool GStopRequested(const ClientOperationState& event) {
        const bool holds = event.getState() == OPERATION_STATE_DOWN ||
                           (m_data != nullptr && m_data->isRestartRequested());
        if (holds) m_log.debug("[GStopRequested] [YES]");
        return holds;
    }
    bool GStartAgain(const ClientOperationState& event) {
        return !GRecoveryNeeded(event) && !GStopRequested(event);
    }
    bool GStartAfterStop(const ClientOperationState& event) {
        return !GUpdateRequested(event) && !GRecoveryNeeded(event) && !GStopRequested(event);
    }

    typedef PrimarySM m;

    // Rows of one source and event are tried from the last to the first, so such groups are
    // listed here in reverse order of preference.
    struct transition_table
        : mpl::vector<
              g_row<WaitDbChecked, ClientOperationState, Stopped, &m::GStopRequested>,
              g_row<WaitDbChecked, ClientOperationState, Recovery, &m::GRecoveryNeeded>,
              g_row<WaitDbChecked, ClientOperationState, StartPellium, &m::GStartAgain>,

              _row<StartPellium, EvtOnStartPellium, InitClients>,
              g_row<StartPellium, ClientOperationState, WaitStopped, &m::GStopRequested>,
              g_row<StartPellium, ClientOperationState, Recovery, &m::GRecoveryNeeded>,

              g_row<Recovery, ClientOperationState, WaitStopped, &m::GStopRequested>,
              g_row<Recovery, ClientOperationState, StartPellium, &m::GStartAgain>,
              _row<Recovery, EvtListenersConnected, Recovery>,

              g_row<InitClients, EvtListenersConnected, WaitPellium, &m::GConfigReceived>,
              g_row<InitClients, ClientOperationState, WaitStopped, &m::GStopRequested>,

              _row<WaitPellium, EvtOnCreateSession, WaitAllClientsUp>,
              _row<WaitPellium, EvtError, WaitStopped>,
              g_row<WaitPellium, ClientOperationState, WaitStopped, &m::GStopRequested>,

              _row<WaitAllClientsUp, EvtAllClientsUp, Ready>,
              g_row<WaitAllClientsUp, ClientOperationState, WaitAllClientsDown,
                    &m::GStopRequested>,

              g_row<Ready, EvtListenersConnected, Ready, &m::GConfigReceived>,
              _row<Ready, EvtSetUserProfile, WaitPersistencyDone>,
              _row<Ready, ClientOperationState, WaitAllClientsDown>,

              _row<WaitPersistencyDone, EvtPersistencyDone, UserChange>,
              g_row<WaitPersistencyDone, ClientOperationState, WaitAllClientsDown,
                    &m::GStopRequested>,

              _row<UserChange, EvtUserChanged, Ready>,
              g_row<UserChange, ClientOperationState, WaitAllClientsDown, &m::GStopRequested>,

              _row<WaitAllClientsDown, EvtAllClientsDown, WaitStopped>,
              _row<WaitAllClientsDown, EvtTimeout, WaitStopped>,

              _row<WaitStopped, EvtOnStopPellium, Stopped>,
              _row<WaitStopped, EvtTimeout, Stopped>,

              g_irow<Stopped, ClientOperationState, &m::GStopRequested>,
              g_row<Stopped, ClientOperationState, StartPellium, &m::GStartAfterStop>,
              g_row<Stopped, ClientOperationState, UpdateRunning, &m::GUpdateRequested>,
              g_row<Stopped, ClientOperationState, WaitResetSystem, &m::GRecoveryNeeded>,

              g_row<UpdateRunning, ClientOperationState, Stopped, &m::GStopRequested>,
              g_row<UpdateRunning, ClientOperationState, Recovery, &m::GRecoveryNeeded>,
              g_row<UpdateRunning, ClientOperationState, StartPellium, &m::GStartAgain>,

              // Only the reset itself ends this wait; a stop still has to reach Stopped.
              g_row<WaitResetSystem, ClientOperationState, Stopped, &m::GStopRequested>> {};

    template <class FSM, class Event>
    void no_transition(const Event&, FSM&, int stateId) {
        const std::string line = "no transition from state " + stateName<FSM>(stateId) +
                                 " on event " + demangled(typeid(Event));
        if (m_data != nullptr) {
            m_log.debug("%s", line.c_str());
        } else {
            m_log.warn("%s no data ", line.c_str());
        }
    }

    template <class FSM, class Event>
    void exception_caught(const Event&, FSM&, std::exception& e) {
        m_log.error("exception while handling %s: %s", demangled(typeid(Event)).c_str(),
                    e.what());
    }

    // The full class name of the state with the back end's id.
    template <class FSM>
    static std::string stateName(int stateId) {
        typedef typename FSM::stt Table;
        typedef typename msm::back::generate_state_set<Table>::type States;
        std::string name;
        mpl::for_each<States, msm::wrap<mpl::placeholders::_1>>(StateNameOf<Table>{name, stateId});
        return name;
    }

    template <class Table>
    struct StateNameOf {
        std::string& m_name;
        int m_id;
        template <class State>
        void operator()(const msm::wrap<State>&) const {
            if (msm::back::get_state_id<Table, State>::value == m_id) {
                m_name = demangled(typeid(State));
            }
        }
    };
};

#undef LCM_STATE

void PrimarySM::WaitDbChecked::enter(IBLLifecycleStates&) {}

void PrimarySM::StartPellium::enter(IBLLifecycleStates& d) { d.startPellium(); }

void PrimarySM::Recovery::enter(IBLLifecycleStates& d) {
    d.broadcastSystemState(OPERATION_STATE_DOWN);
    d.notifyHmiState(HMI_NAVDATA_RECOVERY);
}

void PrimarySM::InitClients::enter(IBLLifecycleStates& d) {
    d.setPersistencyMode(PERSISTENCY_MODE_READ_ONLY);
    d.initializeClients();
    d.broadcastSystemState(OPERATION_STATE_INITIAL);
}

void PrimarySM::WaitPellium::enter(IBLLifecycleStates& d) {
    d.applyConfiguration();
    d.createSession();
    d.setPersistencyMode(PERSISTENCY_MODE_READ_ONLY);
}

void PrimarySM::WaitAllClientsUp::enter(IBLLifecycleStates& d) {
    d.broadcastSystemState(OPERATION_STATE_STARTING);
    d.startClients();
}

void PrimarySM::Ready::enter(IBLLifecycleStates& d) {
    d.setPersistencyMode(PERSISTENCY_MODE_NORMAL);
    d.notifyHmiState(d.getDataBaseStatus() == DATABASE_OPERABLE ? HMI_NAVDATAUPDATE_FINISHED
                                                                : HMI_STARTED);
    d.broadcastSystemState(OPERATION_STATE_UP);
}

void PrimarySM::WaitPersistencyDone::enter(IBLLifecycleStates& d) {
    d.broadcastSystemState(OPERATION_STATE_WRITING);
    d.setPersistencyMode(PERSISTENCY_MODE_WRITE_THROUGH);
}

void PrimarySM::UserChange::enter(IBLLifecycleStates& d) {
    d.setPersistencyMode(PERSISTENCY_MODE_STOPPED);
    d.applyConfiguration();
    d.setPersistencyMode(PERSISTENCY_MODE_NORMAL);
}

void PrimarySM::WaitAllClientsDown::enter(IBLLifecycleStates& d) {
    d.broadcastSystemState(OPERATION_STATE_STOPPING);
    d.shutdownClients(0);
    d.startTimer(15);
}

void PrimarySM::WaitStopped::enter(IBLLifecycleStates& d) {
    d.stopPellium();
    d.stopTimer();
    d.startTimer(25);
    d.broadcastSystemState(OPERATION_STATE_STOPPING);
}

void PrimarySM::Stopped::enter(IBLLifecycleStates& d) {
    d.stopTimer();
    d.broadcastSystemState(OPERATION_STATE_DOWN);
    d.notifyHmiState(HMI_STOPPED);
    d.continueAfterStop();
}

void PrimarySM::UpdateRunning::enter(IBLLifecycleStates& d) {
    d.notifyHmiState(HMI_NAVDATAUPDATE_STARTED);
}

void PrimarySM::WaitResetSystem::enter(IBLLifecycleStates&) {}

struct StateMachineWrapper::Machine : msm::back::state_machine<PrimarySM> {};

StateMachineWrapper::StateMachineWrapper() : m_machine(new Machine) {}
StateMachineWrapper::~StateMachineWrapper() = default;

void StateMachineWrapper::setData(IBLLifecycleStates* data) { m_machine->m_data = data; }
void StateMachineWrapper::start() { m_machine->start(); }

#define LCM_PROCESS(Event) \
    void StateMachineWrapper::process_event(const Event& event) { m_machine->process_event(event); }
LCM_PROCESS(ClientOperationState)
LCM_PROCESS(EvtOnStartPellium)
LCM_PROCESS(EvtOnStopPellium)
LCM_PROCESS(EvtListenersConnected)
LCM_PROCESS(EvtOnCreateSession)
LCM_PROCESS(EvtAllClientsUp)
LCM_PROCESS(EvtAllClientsDown)
LCM_PROCESS(EvtPersistencyDone)
LCM_PROCESS(EvtSetUserProfile)
LCM_PROCESS(EvtUserChanged)
LCM_PROCESS(EvtSessionDeleted)
LCM_PROCESS(EvtError)
LCM_PROCESS(EvtTimeout)
#undef LCM_PROCESS

}  // namespace LCMStateMachine
}  // namespace lcm
}  // namespace mgr
}  // namespace bl
