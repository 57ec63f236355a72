#pragma once

// Test support for the persistency manager's agent: run a function there and wait for it.

#include "core/Agent.h"
#include "core/Procedure.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace persisttest {

// Runs the function as a job on the agent and waits, with a generous bound, until it ran;
// false when it could not be posted or did not run in time.
inline bool runOnAgent(const qz::core::Agent& agent, const std::function<void()>& function) {
    std::mutex mutex;
    std::condition_variable done;
    bool ran = false;
    qz::core::exec::Procedure job([&](bool run) {
        if (run) function();
        std::lock_guard<std::mutex> lock(mutex);
        ran = true;
        done.notify_one();
    });
    if (!agent.post(job)) return false;
    std::unique_lock<std::mutex> lock(mutex);
    return done.wait_for(lock, std::chrono::seconds(20), [&] { return ran; });
}

// The thread the agent runs its jobs on.
inline std::thread::id agentThread(const qz::core::Agent& agent) {
    std::thread::id id;
    runOnAgent(agent, [&id] { id = std::this_thread::get_id(); });
    return id;
}

}  // namespace persisttest
