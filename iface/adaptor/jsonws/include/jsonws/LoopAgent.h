#pragma once

// An agent whose one thread runs the event loop of the WebSocket server as well as the agent's
// jobs. A communication task on it reads a request, processes it and writes the answer on one
// thread: no hand-over to another thread and back, so no sleeping thread to wake on the way.
// Jobs run one at a time in posting order, as on a single-threaded agent; jobs posted before
// start wait for it. A server endpoint of a task on this agent uses the loop instead of a
// thread of its own (WebsocketppEndpoints.h).
//
// Its recorder is of the deployment's kind (core::Agents::Recorder), so that a loop in the
// deployment's agent set is watched and counted like any other agent.
//
// Stopping queues the end behind the jobs queued so far; the loop then runs on until the
// endpoints handed to it have closed their connections (their closing handshakes need the
// loop), at most a bounded time. Jobs still queued when the loop ends are discarded (invoked
// with false).
//
// While a request read on the loop awaits its reply from another agent (a manager's call), the
// loop polls for a short bounded time before it sleeps: the reply then lands on an awake thread
// and no sleeping thread is woken for it. It does so only while one or two replies are
// awaited (with more, peers keep it busy and polling would take the processor from the agents
// that answer); with none it sleeps at once, so an idle loop never spins.

#include "core/AgentProviderBase.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {

class LoopAgent : public core::exec::AgentProviderBase {
public:
    // The loop and what it keeps; defined in the sources, shared with the loop's thread and the
    // endpoints on it.
    struct Loop;

    // How long the loop polls for an awaited reply after its last piece of work.
    static constexpr std::chrono::microseconds REPLY_SPIN{50};

    // A gated loop starts its thread at start but runs nothing before releaseStartup, as the
    // deployment's agents wait at its start-up gate; an ungated one runs once started. A loop
    // with a zero replySpin never polls.
    explicit LoopAgent(bool gated = false,
                       std::chrono::microseconds replySpin = REPLY_SPIN);
    // Stops and joins (or lets go of the thread, when destroyed on it).
    ~LoopAgent() override;
    LoopAgent(const LoopAgent&) = delete;
    LoopAgent& operator=(const LoopAgent&) = delete;

    bool isAvailable() override { return true; }
    bool start(const std::string& name) override;
    // Opens this loop's gate (nothing waits on an ungated loop).
    bool releaseStartup() override;
    bool stop() override;
    bool join() override;
    bool detach() override;
    core::exec::RecorderBase* getRecorder() override;
    bool post(core::exec::Procedure& procedure) override;
    bool runsOnCallingThread() const override;
    // True on the loop's thread while no job waits in the queue: a job posted now would run
    // next, so the caller may run it at once instead (the order of jobs stays the same).
    bool idleOnCallingThread() const;
    // On the loop's thread: requests read on the loop that now await their replies (added)
    // and those replied to or gone (settled); the counts of every task on the loop add up.
    void awaitReplies(uint32_t added, uint32_t settled);

    const std::shared_ptr<Loop>& loop() const { return m_Loop; }

private:
    std::shared_ptr<Loop> m_Loop;
    std::thread m_Thread;
    bool m_JoinPending = false;
};

}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
