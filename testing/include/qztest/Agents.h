#pragma once

// Agents in tests: one started for the test, a function run on an agent and waited for, and the
// point where everything posted to an agent so far has run.

#include "qztest/Journal.h"

#include "core/Agent.h"
#include "core/Procedure.h"
#include "core/ThreadedAgentBuilder.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace qztest {

// A started single-threaded agent (or one on the given implementation); the caller stops it.
inline qz::core::Agent startedAgent(const char* name,
                                    qz::core::exec::AgentProviderBase* implementation = nullptr) {
    qz::core::Agent agent(implementation ? implementation
                                         : new qz::core::exec::SingleThreadedAgent());
    agent.getImplementation()->start(name);
    agent.getImplementation()->releaseStartup();
    return agent;
}

// Runs the function as a job on the agent and waits until the job ran or was discarded (a
// discarded job does not call the function); false when the agent refused the job or it did
// not come to its turn within the bound.
inline bool runOnAgent(const qz::core::Agent& agent, const std::function<void()>& function) {
    std::mutex mutex;
    std::condition_variable done;
    bool ran = false;
    qz::core::exec::Procedure job([&](bool run) {
        if (run && function) function();
        std::lock_guard<std::mutex> lock(mutex);
        ran = true;
        done.notify_all();
    });
    if (!agent.post(job)) return false;
    std::unique_lock<std::mutex> lock(mutex);
    return done.wait_for(lock, FAILURE_BOUND, [&] { return ran; });
}

// Asks the condition on the agent until it holds; false when it did not within the bound.
inline bool waitOnAgent(const qz::core::Agent& agent, const std::function<bool()>& condition,
                        std::chrono::milliseconds bound = FAILURE_BOUND) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < end) {
        bool holds = false;
        if (!runOnAgent(agent, [&] { holds = condition(); })) return false;
        if (holds) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Waits until everything posted to the agent so far has run; false when it refuses.
inline bool settle(const qz::core::Agent& agent) { return runOnAgent(agent, nullptr); }

// The thread the agent runs its jobs on.
inline std::thread::id agentThread(const qz::core::Agent& agent) {
    std::thread::id id;
    runOnAgent(agent, [&id] { id = std::this_thread::get_id(); });
    return id;
}

}  // namespace qztest
