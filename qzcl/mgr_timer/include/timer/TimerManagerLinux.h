#pragma once

// The framework's timer manager: serves TimerMgr to every other manager and controller with one
// kernel timer (timerfd on CLOCK_MONOTONIC) per subscription. Its own loop thread waits on epoll
// for the timers and a command pipe, and pushes each expiry to the subscriber's attribute
// record, which queues it as a job on the subscriber's agent.
//
// The loop, epoll and the pipe are set up when the deployment connects the manager's
// resources, never in the constructor. signIn, signOut, finish and provideResources run on the
// manager's agent; a sign-out completes on the loop thread, so one more expiry may arrive after
// it. The loop runs until the manager is destroyed (after the deployment has stopped every
// agent), so timers keep firing while the other managers finish and drain; destruction ends the
// loop and waits for it. Every running timer holds a handle of its subscription's record.

#include "application/Common.h"
#include "application/IManagerFactory.h"
#include "comm/Callback.h"
#include "core/Thread.h"
#include "log/Context.h"
#include "timer/TimerMgr.h"

#include <atomic>
#include <list>
#include <map>
#include <mutex>
#include <set>

namespace qz {
namespace mgr {
namespace system {
namespace timer {

class TimerManagerLinux : public comm::Callback<TimerManagerLinux, app::manager::Common>,
                          public iface::mgr::system::timer::TimerMgr {
public:
    enum State { STARTING = 0, RUNNING = 1, STOPPING = 2, STOPPED = 3 };

    explicit TimerManagerLinux(const core::ResourcesBinder& binder);
    ~TimerManagerLinux() override;

    // Leaves the loop running: the others may still need timers to wind down.
    void finish() override;
    // Nothing to wait for: the loop ends with the manager.
    bool isDrained() override;
    void provideResources(app::manager::ConjunctionList& resources) override;
    // Sets up epoll, the command pipe and the loop thread (once). A failed set-up leaves a
    // manager that cancels every timer subscription.
    bool connectResources(app::deploy::DeployInfo& info) override;

    void signIn(Registration<TimerRecord> registration) override;
    void signOut(TimerRecord* record) override;

    int getState() const { return m_State.load(); }

private:
    struct TimerEntry {
        TimerManagerLinux* m_Owner;
        TimerRecord* m_Record;
        // Keeps the record while the timer runs, also when its subscriber has ended it.
        Registration<TimerRecord> m_Handle;
        int m_Descriptor;
        bool m_Periodic;
    };
    enum Command : unsigned char { CMD_WAKE = 0, CMD_SIGN_OUT = 1 };

    void setUp();
    void stopLoop();
    bool loopEnded() const;
    static void* loopEntry(void* self);
    void loop();
    void drainCommands();
    // Lock held.
    void processSignOuts();
    void writeCommand(Command command);
    void refuse(TimerRecord& record, const char* what, int error);

    base::log::ContextStandard m_Log;
    int m_Epoll = -1;
    int m_PipeRead = -1;
    int m_PipeWrite = -1;
    std::atomic<int> m_State{STARTING};
    bool m_SetUp = false;
    bool m_ThreadStarted = false;
    core::thread::pthread::Thread m_Thread;
    std::mutex m_Mutex;  // guards the two containers and adding timers to epoll
    std::map<TimerRecord*, TimerEntry*> m_Timers;
    std::list<TimerRecord*> m_PendingSignOuts;
    // Records this manager refused (cancelled): their subscriber releases them, so a later
    // sign-out of one must not reach it. Guarded by m_Mutex.
    std::set<TimerRecord*> m_Refused;
};

}  // namespace timer
}  // namespace system
}  // namespace mgr

namespace app {
namespace manager {

// The deployable timer manager, created by the factory "TimerManagerInstance".
class TimerManagerInstance : public mgr::system::timer::TimerManagerLinux {
public:
    using TimerManagerLinux::TimerManagerLinux;
};

class ManagerFactoryTimerManagerInstance : public IManagerFactory {
public:
    std::shared_ptr<Common> create(const core::ResourcesBinder& binder) override;
    std::string getName() const override { return "TimerManagerInstance"; }
    bool isInternal() const override { return false; }
};

}  // namespace manager
}  // namespace app
}  // namespace qz
