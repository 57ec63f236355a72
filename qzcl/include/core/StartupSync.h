#pragma once

// Start-up gates of agent threads. An agent thread calls waitStart before its first job;
// WaitAllStartupSync holds every agent thread of the process at one process-wide gate until the
// first release, so that all agents begin together once the deployment has wired them.

namespace qz {
namespace core {
namespace exec {

class StartupSync {
public:
    virtual ~StartupSync();
    // Blocks until the thread may run jobs; false when it must leave without running any.
    virtual bool waitStart() = 0;
    virtual bool release() = 0;
    virtual void abort() = 0;
    virtual void threadFinished() = 0;
    virtual void reset() = 0;
    // True lets this object's waiting thread leave at once (its agent is being stopped before
    // the gate opened); the agent clears it when it starts a new thread, and reset clears it.
    virtual void setCancelled(bool cancelled) = 0;
};

class NoStartupSync : public StartupSync {
public:
    bool waitStart() override { return true; }
    bool release() override { return true; }
    void abort() override {}
    void threadFinished() override {}
    void reset() override {}
    void setCancelled(bool) override {}
};

// The process-wide gate: state 0 idle (threads wait), 1 go, 2 aborted (threads leave at once).
// After any agent's stop procedure has run the state is 2, and agents started later leave at
// once until reset (or until the last gate object is gone).
class WaitAllStartupSync : public NoStartupSync {
public:
    enum State { IDLE = 0, GO = 1, ABORTED = 2 };

    WaitAllStartupSync();
    ~WaitAllStartupSync() override;

    bool waitStart() override;
    bool release() override;
    void abort() override;
    void threadFinished() override;
    void reset() override;
    void setCancelled(bool cancelled) override;

    static int state();

private:
    bool m_Cancelled = false;  // guarded by the process-wide mutex
    // This object's agent was released: its thread passes the gate even when it gets there only
    // after another agent has stopped and reset the gate. Guarded by the process-wide mutex.
    bool m_Released = false;
};

}  // namespace exec
}  // namespace core
}  // namespace qz
