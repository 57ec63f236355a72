/*
 * Callbacks under test write into Lines, which keeps each line together with the id of the thread
 * that wrote it. SetUp starts the agent and learns its thread id through runOn, and onAgent
 * compares recorded ids with that one. Tests also call runOn with an empty function to let jobs
 * queued earlier finish before they check what was recorded.
 */
#pragma once

// A stand-in engine client and one started framework agent standing in for the controller's,
// with helpers to learn on which thread a callback ran and to wait for recorded lines.

#include "core/Agent.h"
#include "core/Agents.h"
#include "core/Procedure.h"
#include "core/ResourcesBinder.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace listenertest {

namespace control = qz::platform::control;
namespace pellium = qz::sdk::com::quellor::pellium;

// Reached only when something fails to happen; a wait ends as soon as its condition holds.
const std::chrono::seconds kBound(10);

// Lines written from any thread, each with the thread it came from.
class Lines {
public:
    void add(const std::string& line) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Both vectors grow under one lock, so entry i of threads() belongs to entry i of lines().
        m_lines.push_back(line);
        m_threads.push_back(pthread_self());
        m_changed.notify_all();
    }
    bool waitForCount(std::size_t count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Lines already there count too: with three recorded, a wait for two returns true at once.
        // False means the bound passed first.
        return m_changed.wait_for(lock, kBound, [&] { return m_lines.size() >= count; });
    }
    std::vector<std::string> lines() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    std::vector<pthread_t> threads() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_threads;
    }
    std::size_t size() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines.size();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
    std::vector<pthread_t> m_threads;
};

// Runs a function on the agent and waits for it.
inline bool runOn(const qz::core::Agent& agent, std::function<void()> function) {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    qz::core::exec::Procedure job([&](bool run) {
        if (run) function();
        std::lock_guard<std::mutex> lock(mutex);
        // Set even when run is false, so a true result says the job ended, not that the function
        // ran.
        finished = true;
        // Notified under the lock, since the waiter could otherwise return and destroy the
        // condition variable first.
        done.notify_all();
    });
    if (!agent.post(job)) return false;
    std::unique_lock<std::mutex> lock(mutex);
    return done.wait_for(lock, kBound, [&] { return finished; });
}

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        control::reset();
        m_client = qz_sdk_createPelliumClient();
        ASSERT_NE(m_client, nullptr);
        m_agent = m_agents.getAgent("BLMainManager", 0, 1);
        ASSERT_TRUE(m_agents.startAgents());
        ASSERT_TRUE(m_agents.releaseAgents());
        ASSERT_TRUE(runOn(m_agent, [this] { m_agentThread = pthread_self(); }));
    }
    void TearDown() override {
        m_agents.stop();
        // Null when a test has released the client itself.
        if (m_client != nullptr) m_client->release();
        control::reset();
    }

    qz::core::ResourcesBinder binder() const { return qz::core::ResourcesBinder(nullptr, m_agent); }
    bool onAgent(pthread_t thread) const { return pthread_equal(thread, m_agentThread) != 0; }

    qz::sdk::PelliumClient* m_client = nullptr;
    qz::core::Agents m_agents;
    qz::core::Agent m_agent;
    pthread_t m_agentThread{};
};

}  // namespace listenertest
