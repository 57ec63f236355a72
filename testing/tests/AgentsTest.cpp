/*
 * Tests that runOnAgent executes a function on the agent's thread before returning, and that
 * settle drains earlier jobs; each test stops its agent, then joins it.
 */
#include "qztest/Agents.h"

#include "core/Procedure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(Agents, RunOnAgentWaitsForTheFunctionOnTheAgentsOwnThread) {
    qz::core::Agent agent = qztest::startedAgent("qztest");
    const std::thread::id agentThread = qztest::agentThread(agent);
    EXPECT_NE(std::thread::id(), agentThread);
    EXPECT_NE(std::this_thread::get_id(), agentThread);
    // A plain variable suffices because runOnAgent returns only after the function has written it.
    std::thread::id ranOn;
    EXPECT_TRUE(qztest::runOnAgent(agent, [&] { ranOn = std::this_thread::get_id(); }));
    EXPECT_EQ(agentThread, ranOn);
    agent.getImplementation()->stop();
    agent.getImplementation()->join();
}

TEST(Agents, SettleReturnsOnceEveryJobPostedBeforeHasRun) {
    qz::core::Agent agent = qztest::startedAgent("qztest");
    std::atomic<int> ran{0};
    for (int i = 0; i < 50; ++i) {
        qz::core::exec::Procedure job([&](bool run) {
            if (run) {
                // Slows the queue: 50 jobs in sequence need at least 10 ms, so a settle returning
                // early would leave the count below 50.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                ++ran;
            }
        });
        ASSERT_TRUE(agent.post(job));
    }
    EXPECT_TRUE(qztest::settle(agent));
    EXPECT_EQ(50, ran.load());
    agent.getImplementation()->stop();
    agent.getImplementation()->join();
}
