/*
 * Drives the lifecycle state machine with events and checks which actions it calls, in what order,
 * and what it logs. A recorder takes the controller's place: the machine asks it for the guard
 * inputs and calls it for the actions, which it writes to a journal as text. The current state is
 * not read from the machine but taken from its last "entering" debug line. A machine needs its
 * data set before it is started. Events run to their end inside process_event, except those raised
 * from within an action, which wait until that action's entry is over.
 */
#include "lifecycle/LCMStateMachine.h"

#include "lifecycle/IBLLifecycleStates.h"
#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace bl::mgr::lcm::LCMStateMachine;
using bl::mgr::lcm::IBLLifecycleStates;
using qz::base::log::LEVEL_DEBUG;
using qz::base::log::LEVEL_ERROR;
using qz::base::log::LEVEL_WARN;
using ClientOperationState = bl::mgr::ILifecycleClient::ClientOperationState;
using Texts = std::vector<std::string>;

// Captured lines are filtered by this log name, which is shared by all machines of the process; a
// capture does not tell one machine from another.
const char* const MACHINE_LOG = "bl::mgr::lcm::LCMStateMachine::BaseMSM";

// Journals every action except the guard inputs; an action may raise a further event or throw.
class RecordingStates : public IBLLifecycleStates {
public:
    int getDataBaseStatus() override { return m_dataBaseStatus; }
    void startPellium() override { record("startPellium"); }
    void stopPellium() override { record("stopPellium"); }
    void initializeClients() override { record("initializeClients"); }
    void startClients() override { record("startClients"); }
    void shutdownClients(int emergency) override {
        record("shutdownClients(" + std::to_string(emergency) + ")");
    }
    void broadcastSystemState(const int& state) override {
        record("broadcastSystemState(" + std::to_string(state) + ")");
    }
    void setPersistencyMode(int mode) override {
        record("setPersistencyMode(" + std::to_string(mode) + ")");
    }
    void deleteSession() override { record("deleteSession"); }
    void createSession() override { record("createSession"); }
    void startTimer(const int& seconds) override {
        record("startTimer(" + std::to_string(seconds) + ")");
    }
    void stopTimer() override { record("stopTimer"); }
    void emergencyStop() override { record("emergencyStop"); }
    bool isConfigurationValid() override { return m_configurationValid; }
    void notifyHmiState(const int& state) override {
        record("notifyHmiState(" + std::to_string(state) + ")");
    }
    void applyConfiguration() override { record("applyConfiguration"); }
    void restoreFactorySettings() override { record("restoreFactorySettings"); }
    void executePersistSettings() override { record("executePersistSettings"); }
    void switchLocale(const int& code) override { record("switchLocale"); }
    bool isRestartRequested() override { return m_restartRequested; }
    void continueAfterStop() override {
        record("continueAfterStop");
        // Plays the restart: the flag is cleared first so that it is used once, then a report of 3
        // is raised from inside the action. The machine queues it, finishes entering Stopped and
        // only then leaves for StartPellium, provided the database status is neither 2 nor 3.
        if (m_restartRequested) {
            m_restartRequested = false;
            m_machine->process_event(ClientOperationState(3));
        }
    }

    // 4 is a status that asks for neither recovery nor update, so an ordinary start goes through
    // without further setup.
    int m_dataBaseStatus = 4;
    bool m_configurationValid = true;
    bool m_restartRequested = false;
    // Dereferenced without a check in continueAfterStop, so it has to be set before a test
    // requests a restart.
    StateMachineWrapper* m_machine = nullptr;
    Texts m_journal;
    // Runs after an action was journaled, with its text.
    std::function<void(const std::string&)> m_onAction;

private:
    // The journal entry is written before the hook runs, so an action whose hook throws is still
    // on record. The exception passes through the action into the machine.
    void record(const std::string& action) {
        m_journal.push_back(action);
        if (m_onAction) m_onAction(action);
    }
};

class LCMStateMachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_states.m_machine = &m_machine;
        // Data must be in place before start(), because start() already enters WaitDbChecked;
        // without data that entry logs a NoData error instead.
        m_machine.setData(&m_states);
        m_machine.start();
    }

    Texts machineLines(int level = LEVEL_DEBUG) const {
        return m_capture.texts(level, MACHINE_LOG);
    }
    // The state last entered, from the machine's own lines.
    std::string state() const {
        // The prefix with its blank is nine characters long, so "entering Ready" gives "Ready",
        // and the machine's bare "entering" line does not match. The result is the state whose
        // entry was logged last; if that entry threw, the machine is still in the state before it.
        std::string last;
        for (const std::string& text : machineLines()) {
            if (text.rfind("entering ", 0) == 0) last = text.substr(9);
        }
        // Some entries log a trailing blank, as in "entering Recovery ", which is cut so that the
        // names compare equal.
        if (!last.empty() && last.back() == ' ') last.pop_back();
        return last;
    }
    // From a fresh start to Ready with database status 4.
    void bringUp() {
        // The five events lead from WaitDbChecked through StartPellium, InitClients, WaitPellium
        // and the start of the clients to Ready; each one is only useful in the state the one
        // before it reached.
        m_machine.process_event(ClientOperationState(3));
        m_machine.process_event(EvtOnStartPellium());
        m_machine.process_event(EvtListenersConnected());
        m_machine.process_event(EvtOnCreateSession());
        m_machine.process_event(EvtAllClientsUp());
        // A failed ASSERT leaves only this helper, not the test that called it, so the test goes
        // on and its later checks may fail too.
        ASSERT_EQ("Ready", state());
    }
    // From Ready through the orderly shutdown to Stopped.
    void bringDown() {
        // The request leads to WaitAllClientsDown, the clients' report to WaitStopped and the
        // engine's report to Stopped.
        m_machine.process_event(ClientOperationState(7));
        m_machine.process_event(EvtAllClientsDown());
        m_machine.process_event(EvtOnStopPellium());
        ASSERT_EQ("Stopped", state());
    }

    qztest::LogCapture m_capture;
    // Declared before m_machine, so the recorder is destroyed after the machine that holds its
    // address.
    RecordingStates m_states;
    StateMachineWrapper m_machine;
};

TEST_F(LCMStateMachineTest, BringUpUserChangeAndShutdownRunTheEntryActionsInOrder) {
    EXPECT_EQ((Texts{"BaseMSM()", "entering", "entering WaitDbChecked"}), machineLines());
    bringUp();
    // The last three actions belong to Ready, the startPellium at the head to StartPellium.
    // Entering WaitDbChecked in SetUp leaves nothing in the journal.
    EXPECT_EQ((Texts{"startPellium",
                     "setPersistencyMode(2)", "initializeClients", "broadcastSystemState(0)",
                     "applyConfiguration", "createSession", "setPersistencyMode(2)",
                     "broadcastSystemState(1)", "startClients",
                     "setPersistencyMode(0)", "notifyHmiState(4)", "broadcastSystemState(3)"}),
              m_states.m_journal);

    m_states.m_journal.clear();
    // Ready derives the value for notifyHmiState from the database status: 4 was announced as 4
    // above, and 1 is announced as 2 below.
    m_states.m_dataBaseStatus = 1;
    m_machine.process_event(EvtSetUserProfile());
    m_machine.process_event(EvtPersistencyDone());
    m_machine.process_event(EvtUserChanged());
    EXPECT_EQ((Texts{"broadcastSystemState(4)", "setPersistencyMode(1)",
                     "setPersistencyMode(3)", "applyConfiguration", "setPersistencyMode(0)",
                     "setPersistencyMode(0)", "notifyHmiState(2)", "broadcastSystemState(3)"}),
              m_states.m_journal);

    m_states.m_journal.clear();
    bringDown();
    // Both waiting states broadcast 6, and each has its own time limit: 15 for the clients, 25 for
    // the engine. The first timer is stopped before the second is started, and Stopped ends the
    // second before it broadcasts 7.
    EXPECT_EQ((Texts{"broadcastSystemState(6)", "shutdownClients(0)", "startTimer(15)",
                     "stopPellium", "stopTimer", "startTimer(25)", "broadcastSystemState(6)",
                     "stopTimer", "broadcastSystemState(7)", "notifyHmiState(1)",
                     "continueAfterStop"}),
              m_states.m_journal);
}

// An event together with the database status that has to be in force when it is raised, since the
// guards ask for the status while the event is handled.
struct Step {
    std::function<void(StateMachineWrapper&)> m_raise;
    int m_dataBaseStatus;
};

Step co(int value, int status = 4) {
    // The value is captured by copy because the step is stored in a table and raised long after co
    // has returned.
    return {[value](StateMachineWrapper& m) { m.process_event(ClientOperationState(value)); },
            status};
}
template <class E>
Step evt(int status = 4) {
    return {[](StateMachineWrapper& m) { m.process_event(E()); }, status};
}

// A started machine of its own with its recorder.
struct MachineRun {
    MachineRun() {
        // The recorder and the machine point at each other inside this object, so a copy or a move
        // would leave them pointing into the old one. Build it in place and leave it there.
        states.m_machine = &machine;
        machine.setData(&states);
        machine.start();
    }
    void steps(const std::vector<Step>& list) {
        for (const Step& step : list) {
            // Set again for each step, so a status does not carry over: a step that names none
            // goes back to 4. That is why the failed start passes 2 both to the report and to
            // EvtOnStartPellium.
            states.m_dataBaseStatus = step.m_dataBaseStatus;
            step.m_raise(machine);
        }
    }
    RecordingStates states;
    StateMachineWrapper machine;
};

struct PathCase {
    const char* m_Name;
    std::vector<Step> m_Steps;
    const char* m_State;
};

TEST_F(LCMStateMachineTest, PathsThroughTheTable) {
    const std::vector<Step> toReady{co(3), evt<EvtOnStartPellium>(), evt<EvtListenersConnected>(),
                                    evt<EvtOnCreateSession>(), evt<EvtAllClientsUp>()};
    // Copies the common prefix and appends to the copy, so the rows do not affect each other and
    // each spells out its whole way from a fresh machine.
    auto then = [&toReady](std::vector<Step> more) {
        std::vector<Step> steps = toReady;
        steps.insert(steps.end(), more.begin(), more.end());
        return steps;
    };
    const std::vector<Step> toStopped =
        then({co(7), evt<EvtAllClientsDown>(), evt<EvtOnStopPellium>()});
    auto afterStop = [&toStopped](std::vector<Step> more) {
        std::vector<Step> steps = toStopped;
        steps.insert(steps.end(), more.begin(), more.end());
        return steps;
    };
    // Status 2 leads to Recovery before the engine has run but to WaitResetSystem after a stop;
    // status 3 starts the update only after a stop. Where an event is rejected or has no row, the
    // expected name is the state the machine was already in, because no new entry is logged.
    const PathCase cases[] = {
        {"database status 2 at the start", {co(8, 2)}, "Recovery"},
        {"any report starts the engine", {co(0, 0)}, "StartPellium"},
        {"recovery is left for a status other than 2", {co(8, 2), co(3, 4)}, "StartPellium"},
        {"recovery re-enters on a connection", {co(8, 2), evt<EvtListenersConnected>(2)},
         "Recovery"},
        {"a failed start goes to recovery", {co(3), co(8, 2), evt<EvtOnStartPellium>(2)},
         "Recovery"},
        {"another status while starting is rejected", {co(3), co(3, 1)}, "StartPellium"},
        {"a connection before the engine started is lost",
         {evt<EvtListenersConnected>(), co(3), evt<EvtOnStartPellium>()}, "InitClients"},
        {"a session error leads to the engine stop",
         {co(3), evt<EvtOnStartPellium>(), evt<EvtListenersConnected>(), evt<EvtError>()},
         "WaitStopped"},
        {"a user change outside Ready is dropped", {co(3), evt<EvtSetUserProfile>()},
         "StartPellium"},
        {"any report in Ready shuts down", then({co(0)}), "WaitAllClientsDown"},
        {"a second configuration re-enters Ready", then({evt<EvtListenersConnected>()}), "Ready"},
        {"session deleted has no row", then({evt<EvtSessionDeleted>()}), "Ready"},
        {"after the stop status 3 starts the update", afterStop({co(3, 3)}), "UpdateRunning"},
        {"after the stop status 2 waits for a reset", afterStop({co(8, 2)}), "WaitResetSystem"},
        {"after the stop another status starts again", afterStop({co(3, 1)}), "StartPellium"},
        {"a further stop request keeps it stopped", afterStop({co(7, 1)}), "Stopped"},
        {"the update ends in a new start", afterStop({co(3, 3), co(3, 4)}), "StartPellium"},
        {"the update fails into recovery", afterStop({co(3, 3), co(8, 2)}), "Recovery"},
        {"the reset wait is not left by another status",
         afterStop({co(8, 2), co(3, 2), co(3, 4)}), "WaitResetSystem"},
        {"clients that never stop are given up on time",
         then({co(7), evt<EvtTimeout>()}), "WaitStopped"},
        {"an engine that never stops is given up on time",
         then({co(7), evt<EvtAllClientsDown>(), evt<EvtTimeout>()}), "Stopped"},
        {"a timeout outside the shutdown has no row", then({evt<EvtTimeout>()}), "Ready"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // Created before the run, since the machine logs its first entry while the run is being
        // constructed. It limits the search below to this row's lines.
        qztest::LogCapture capture;
        MachineRun run;
        run.steps(c.m_Steps);
        std::string last;
        for (const std::string& text : capture.texts(LEVEL_DEBUG, MACHINE_LOG)) {
            if (text.rfind("entering ", 0) == 0) last = text.substr(9);
        }
        if (!last.empty() && last.back() == ' ') last.pop_back();
        EXPECT_EQ(c.m_State, last);
    }
}

struct StopCase {
    const char* m_Name;
    std::vector<Step> m_ToState;
    std::vector<Step> m_Completion;  // what the controller reports after the stop request
};

TEST_F(LCMStateMachineTest, AStopRequestedAnywhereEndsInStoppedWithSystemState7) {
    // The first row needs no completion, as no engine is running and the request alone leads to
    // Stopped. In other rows a report that was still due, such as EvtAllClientsUp or
    // EvtUserChanged, arrives after the request and must not keep the shutdown from finishing.
    const StopCase cases[] = {
        {"before the engine is started", {}, {}},
        {"while the engine starts", {co(3)}, {evt<EvtOnStartPellium>(), evt<EvtOnStopPellium>()}},
        {"in recovery", {co(8, 2)}, {evt<EvtOnStopPellium>(2)}},
        {"while the listeners connect", {co(3), evt<EvtOnStartPellium>()},
         {evt<EvtOnStopPellium>()}},
        {"while the session is created",
         {co(3), evt<EvtOnStartPellium>(), evt<EvtListenersConnected>()},
         {evt<EvtOnStopPellium>()}},
        {"while the clients start",
         {co(3), evt<EvtOnStartPellium>(), evt<EvtListenersConnected>(),
          evt<EvtOnCreateSession>()},
         {evt<EvtAllClientsUp>(), evt<EvtAllClientsDown>(), evt<EvtOnStopPellium>()}},
        {"while settings are written for a user change",
         {co(3), evt<EvtOnStartPellium>(), evt<EvtListenersConnected>(),
          evt<EvtOnCreateSession>(), evt<EvtAllClientsUp>(), evt<EvtSetUserProfile>()},
         {evt<EvtAllClientsDown>(), evt<EvtOnStopPellium>()}},
        {"while a user profile is applied",
         {co(3), evt<EvtOnStartPellium>(), evt<EvtListenersConnected>(),
          evt<EvtOnCreateSession>(), evt<EvtAllClientsUp>(), evt<EvtSetUserProfile>(),
          evt<EvtPersistencyDone>()},
         {evt<EvtUserChanged>(), evt<EvtAllClientsDown>(), evt<EvtOnStopPellium>()}},
        {"while the map data are updated",
         {co(3), evt<EvtOnStartPellium>(), evt<EvtListenersConnected>(),
          evt<EvtOnCreateSession>(), evt<EvtAllClientsUp>(), co(7), evt<EvtAllClientsDown>(),
          evt<EvtOnStopPellium>(), co(3, 3)},
         {}},
        {"while waiting for a reset",
         {co(3), evt<EvtOnStartPellium>(), evt<EvtListenersConnected>(),
          evt<EvtOnCreateSession>(), evt<EvtAllClientsUp>(), co(7), evt<EvtAllClientsDown>(),
          evt<EvtOnStopPellium>(), co(8, 2)},
         {}},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.m_Name);
        qztest::LogCapture capture;
        MachineRun run;
        run.steps(c.m_ToState);
        // Drops the actions of the way to the state; otherwise the startPellium of the bring-up
        // would be counted below.
        run.states.m_journal.clear();
        // Runs with the status the last step left behind, for example 2 in recovery, or 4 where
        // there was no step.
        run.machine.process_event(ClientOperationState(7));
        run.steps(c.m_Completion);
        const Texts& j = run.states.m_journal;
        ASSERT_FALSE(j.empty());
        EXPECT_EQ("continueAfterStop", j.back());
        // Entering Stopped ends with broadcastSystemState(7), notifyHmiState(1) and
        // continueAfterStop, so the broadcast is third from the end.
        EXPECT_EQ("broadcastSystemState(7)", j[j.size() - 3]);
        EXPECT_EQ(0, std::count(j.begin(), j.end(), "startPellium"))
            << "a stop request never starts the engine";
    }
}

TEST_F(LCMStateMachineTest, ARestartComesBackUpOnceStoppedWhereverItWasRequested) {
    bringUp();
    m_states.m_restartRequested = true;
    m_states.m_journal.clear();
    // In Ready a report of 3 shuts down like any other. It is the flag that brings the system
    // back, when continueAfterStop finds it set at the end of the shutdown.
    m_machine.process_event(ClientOperationState(3));
    m_machine.process_event(EvtAllClientsDown());
    m_machine.process_event(EvtOnStopPellium());
    EXPECT_EQ("StartPellium", state());
    EXPECT_EQ("startPellium", m_states.m_journal.back());
    EXPECT_FALSE(m_states.m_restartRequested);

    // A restart while the engine is still starting stops it first.
    m_states.m_restartRequested = true;
    m_states.m_journal.clear();
    m_machine.process_event(ClientOperationState(0));
    EXPECT_EQ("WaitStopped", state());
    // The late report that the engine has started reaches WaitStopped and adds no action to the
    // journal; only EvtOnStopPellium ends the wait.
    m_machine.process_event(EvtOnStartPellium());
    m_machine.process_event(EvtOnStopPellium());
    EXPECT_EQ((Texts{"stopPellium", "stopTimer", "startTimer(25)", "broadcastSystemState(6)",
                     "stopTimer", "broadcastSystemState(7)", "notifyHmiState(1)",
                     "continueAfterStop", "startPellium"}),
              m_states.m_journal);
}

TEST_F(LCMStateMachineTest, GuardLinesFollowTheRowOrderAfterTheStop) {
    bringUp();
    bringDown();
    struct GuardCase {
        int m_Status;
        Texts m_Lines;
    };
    // Recovery is asked first, so status 2 is decided after one line and status 3 after two.
    // Status 1 passes both rows and then a third, which asks both guards once more before it is
    // taken, hence four guard lines.
    const GuardCase cases[] = {
        {3, {"[GRecoveryNeeded] [NO]", "[GUpdateRequested] [YES]", "leaving Stopped",
             "entering UpdateRunning"}},
        {1, {"[GRecoveryNeeded] [NO]", "[GUpdateRequested] [NO]", "[GUpdateRequested] [NO]",
             "[GRecoveryNeeded] [NO]", "leaving Stopped", "entering StartPellium"}},
        {2, {"[GRecoveryNeeded] [YES]", "leaving Stopped", "entering WaitResetSystem"}},
    };
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.m_Status);
        MachineRun run;
        run.steps({co(3), evt<EvtOnStartPellium>(), evt<EvtListenersConnected>(),
                   evt<EvtOnCreateSession>(), evt<EvtAllClientsUp>(), co(7),
                   evt<EvtAllClientsDown>(), evt<EvtOnStopPellium>()});
        // The fixture's capture also receives the lines of the local machine. The count taken here
        // marks where those of the next event begin.
        const std::size_t before = machineLines().size();
        run.steps({co(3, c.m_Status)});
        // Kept in a variable because both iterators must come from the same vector; machineLines()
        // builds a new one on each call.
        const Texts lines = machineLines();
        EXPECT_EQ(c.m_Lines, Texts(lines.begin() + before, lines.end()));
    }
}

TEST_F(LCMStateMachineTest, AnInvalidConfigurationHoldsInitClientsAndReady) {
    m_machine.process_event(ClientOperationState(3));
    m_machine.process_event(EvtOnStartPellium());
    m_states.m_configurationValid = false;
    m_machine.process_event(EvtListenersConnected());
    EXPECT_EQ("InitClients", state());
    EXPECT_EQ("[GConfigReceived] [NO]", machineLines().back());
    m_states.m_configurationValid = true;
    // The rejected event was not kept for later: making the configuration valid moves nothing
    // until the event is raised again.
    m_machine.process_event(EvtListenersConnected());
    EXPECT_EQ("WaitPellium", state());
    m_machine.process_event(EvtOnCreateSession());
    m_machine.process_event(EvtAllClientsUp());
    m_states.m_configurationValid = false;
    m_states.m_journal.clear();
    m_machine.process_event(EvtListenersConnected());
    // With a valid configuration this event would enter Ready again and repeat its three actions,
    // so an empty journal shows that the guard held it back.
    EXPECT_TRUE(m_states.m_journal.empty());
    EXPECT_EQ("[GConfigReceived] [NO]", machineLines().back());
}

TEST_F(LCMStateMachineTest, NoTransitionNamesTheFullStateAndEventTypes) {
    m_machine.process_event(EvtError());
    m_machine.process_event(ClientOperationState(3));
    m_machine.process_event(EvtOnStartPellium());
    m_machine.process_event(ClientOperationState(5));  // rejected by the guard: no line
    m_machine.process_event(EvtOnStartPellium());
    m_machine.process_event(ClientOperationState(7));
    m_machine.process_event(ClientOperationState(3));
    const Texts lines = machineLines();
    // Three of the seven events have no row: EvtError in WaitDbChecked, the second
    // EvtOnStartPellium once InitClients is reached, and the report of 3 that arrives when the 7
    // has already led to WaitStopped.
    const Texts expected{
        "no transition from state bl::mgr::lcm::LCMStateMachine::PrimarySM::WaitDbChecked on "
        "event bl::mgr::lcm::LCMStateMachine::EvtError",
        "no transition from state bl::mgr::lcm::LCMStateMachine::PrimarySM::InitClients on "
        "event bl::mgr::lcm::LCMStateMachine::EvtOnStartPellium",
        "no transition from state bl::mgr::lcm::LCMStateMachine::PrimarySM::WaitStopped on "
        "event bl::mgr::ILifecycleClient::ClientOperationState"};
    Texts found;
    for (const std::string& text : lines) {
        if (text.rfind("no transition", 0) == 0) found.push_back(text);
    }
    EXPECT_EQ(expected, found);
    EXPECT_TRUE(machineLines(LEVEL_WARN).empty());
}

TEST_F(LCMStateMachineTest, WithoutDataEntriesOnlyLogAndGuardsAreFalse) {
    qztest::LogCapture capture;
    StateMachineWrapper machine;
    machine.start();
    // Transitions still take place without data, only the actions are left out. GConfigReceived is
    // false, so the connection does not leave InitClients and EvtError finds no row there. That
    // line is logged as a warning with "no data" added, where a machine with data uses the debug
    // level.
    machine.process_event(ClientOperationState(3));
    machine.process_event(EvtOnStartPellium());
    machine.process_event(EvtListenersConnected());
    machine.process_event(EvtError());
    EXPECT_EQ((Texts{"entering WaitDbChecked NoData", "entering StartPellium NoData",
                     "entering InitClients NoData"}),
              capture.texts(LEVEL_ERROR, MACHINE_LOG));
    EXPECT_EQ((Texts{"no transition from state bl::mgr::lcm::LCMStateMachine::PrimarySM::"
                     "InitClients on event bl::mgr::lcm::LCMStateMachine::EvtError no data "}),
              capture.texts(LEVEL_WARN, MACHINE_LOG));
    const Texts debug = capture.texts(LEVEL_DEBUG, MACHINE_LOG);
    EXPECT_NE(debug.end(), std::find(debug.begin(), debug.end(), "[GConfigReceived] [NO]"));
}

TEST_F(LCMStateMachineTest, EventsRaisedInsideAnEntryRunAfterItInOrder) {
    m_states.m_onAction = [this](const std::string& action) {
        if (action == "startClients") {
            // Both events are raised while the entry is still running. The marker pushed after
            // them comes before Ready's actions in the journal, which shows that neither was
            // handled on the spot; they then run in the order raised, first to Ready and then into
            // the shutdown.
            m_machine.process_event(EvtAllClientsUp());
            m_machine.process_event(ClientOperationState(7));
            m_states.m_journal.push_back("startClients returns");
        }
    };
    m_machine.process_event(ClientOperationState(3));
    m_machine.process_event(EvtOnStartPellium());
    m_machine.process_event(EvtListenersConnected());
    m_states.m_journal.clear();
    m_machine.process_event(EvtOnCreateSession());
    EXPECT_EQ((Texts{"broadcastSystemState(1)", "startClients", "startClients returns",
                     "setPersistencyMode(0)", "notifyHmiState(4)", "broadcastSystemState(3)",
                     "broadcastSystemState(6)", "shutdownClients(0)", "startTimer(15)"}),
              m_states.m_journal);
    EXPECT_EQ("WaitAllClientsDown", state());
}

TEST_F(LCMStateMachineTest, AThrowingEntryLeavesTheSourceCurrentAndQueuedEventsStillRun) {
    RecordingStates states;
    StateMachineWrapper machine;
    states.m_machine = &machine;
    machine.setData(&states);
    int throws = 1;
    states.m_onAction = [&](const std::string& action) {
        // The counter goes down only when startPellium is called, so the first attempt throws and
        // the second goes through. The report of 8 is queued before the throw and has to survive
        // it.
        if (action == "startPellium" && throws-- > 0) {
            machine.process_event(ClientOperationState(8));
            throw std::runtime_error("engine gone");
        }
    };
    // Taken after the machine was constructed but before it is started, which leaves out the
    // fixture machine's lines and keeps the local machine's first entry.
    const std::size_t before = machineLines().size();
    machine.start();
    states.m_dataBaseStatus = 4;
    machine.process_event(ClientOperationState(3));
    // The entry of StartPellium threw: the machine is still in WaitDbChecked, so the report
    // queued by the entry leaves WaitDbChecked once more, this time without a throw.
    states.m_dataBaseStatus = 2;
    machine.process_event(ClientOperationState(8));
    const Texts errors = machineLines(LEVEL_ERROR);
    // The machine catches the exception itself and logs its text once; process_event returns
    // normally to the test.
    ASSERT_EQ(1u, errors.size());
    EXPECT_NE(std::string::npos, errors[0].find("engine gone"));
    Texts entered;
    const Texts lines = machineLines();
    for (auto it = lines.begin() + before; it != lines.end(); ++it) {
        const std::string& text = *it;
        if (text.rfind("entering ", 0) == 0 || text.rfind("leaving ", 0) == 0) {
            entered.push_back(text);
        }
    }
    // The first leaving and entering pair is the attempt that threw, the second comes from the
    // queued 8 with status 4, and the last from the 8 raised with status 2. Lines are compared as
    // logged, so the trailing blank after Recovery stays.
    EXPECT_EQ((Texts{"entering WaitDbChecked", "leaving WaitDbChecked", "entering StartPellium",
                     "leaving WaitDbChecked", "entering StartPellium", "leaving StartPellium",
                     "entering Recovery "}),
              entered);
}

}  // namespace
