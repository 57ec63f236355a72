/*
 * Checks post() and postAndReply(), which run plain functions as jobs on an agent, and
 * LifetimeToken, which turns guarded functions into no-ops once their owner has ended. The
 * functions capture the test's locals by reference and write to a Journal, whose entries show what
 * ran, where and in which order. Journals and gates are therefore declared before the agents that
 * use them.
 */
#include "core/Post.h"

#include "AgentTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qz {
namespace core {
namespace {

using testsupport::Event;
using testsupport::Journal;
using testsupport::makeAgent;
using testsupport::makePool;

// Starts an agent and opens its gate, then stops and joins it on destruction. The join ensures
// that no posted function still runs when locals declared earlier are destroyed.
struct Started {
    Agent agent;
    explicit Started(Agent a, const char* name) : agent(std::move(a)) {
        EXPECT_TRUE(agent.getImplementation()->start(name));
        EXPECT_TRUE(agent.getImplementation()->releaseStartup());
    }
    ~Started() {
        agent.getImplementation()->stop();
        agent.getImplementation()->join();
    }
};

TEST(Post, RunsOnTheAgentAndRefusesWhenTheAgentCannotQueue) {
    Journal journal;
    {
        Started worker(makeAgent(), "worker");
        EXPECT_TRUE(post(worker.agent,
                         [&] { journal.add(runsOn(worker.agent) ? "on worker" : "elsewhere"); }));
        ASSERT_TRUE(journal.waitSize(1));
        // The test's own thread does not belong to the agent, so the same question gives false
        // here.
        EXPECT_FALSE(runsOn(worker.agent));
    }
    EXPECT_FALSE(post(Agent(), [&] { journal.add("empty"); }));
    // An agent without a started thread refuses the job, so the caller learns from the result that
    // the function will not run.
    EXPECT_FALSE(post(makeAgent(), [&] { journal.add("never started"); }));
    EXPECT_EQ(std::vector<std::string>{"on worker"}, journal.entries());
}

TEST(Post, AJobDiscardedWhenItsAgentStopsDoesNothing) {
    Journal journal;
    Event gate;
    Agent agent = makeAgent();
    ASSERT_TRUE(agent.getImplementation()->start("stopping"));
    ASSERT_TRUE(agent.getImplementation()->releaseStartup());
    // Occupies the agent's thread, so that the stop arrives while a job is still running.
    ASSERT_TRUE(post(agent, [&] { gate.wait(); }));
    // stop() returns without waiting for the running job; that job is blocked until gate is set
    // below.
    agent.getImplementation()->stop();
    // Behind the stop: the queue is closed or the job is discarded, never run.
    post(agent, [&] { journal.add("ran"); });
    // Must come before join(), which otherwise would wait forever for the blocked job.
    gate.set();
    agent.getImplementation()->join();
    EXPECT_TRUE(journal.entries().empty());
}

TEST(Post, TheReplyCarriesTheResultBackToTheCallersAgent) {
    Journal journal;
    Started worker(makePool(2), "pool");
    Started home(makeAgent(), "home");
    ASSERT_TRUE(postAndReply(
        worker.agent, [&] { return std::string(runsOn(worker.agent) ? "worked" : "elsewhere"); },
        home.agent,
        [&](std::string result) { journal.add(result + (runsOn(home.agent) ? " @home" : "")); }));
    ASSERT_TRUE(postAndReply(
        worker.agent, [&] { journal.add("void work"); }, home.agent,
        [&] { journal.add(runsOn(home.agent) ? "void reply @home" : "void reply"); }));
    // Three entries: the first work returns its text and adds nothing itself, while the second
    // work and both replies add one each.
    ASSERT_TRUE(journal.waitSize(3));
    std::vector<std::string> entries = journal.entries();
    // The two works may interleave on the pool; each reply follows its own work.
    EXPECT_NE(entries.end(), std::find(entries.begin(), entries.end(), "worked @home"));
    auto work = std::find(entries.begin(), entries.end(), "void work");
    auto reply = std::find(entries.begin(), entries.end(), "void reply @home");
    ASSERT_NE(entries.end(), work);
    EXPECT_LT(work, reply);
}

TEST(Post, GuardedJobsOfAnEndedOwnerDoNothing) {
    Journal journal;
    Event gate;
    Started worker(makeAgent(), "owner");
    // Held by a unique_ptr so that a job can end it from the owner's own agent.
    auto token = std::make_unique<LifetimeToken>();
    LifetimeToken::Weak weak = token->weak();
    // Holds the single thread until the whole sequence is queued, so the jobs run strictly in the
    // order posted.
    ASSERT_TRUE(post(worker.agent, [&] { gate.wait(); }));
    ASSERT_TRUE(post(worker.agent, weak.guard([&] { journal.add("while alive"); })));
    ASSERT_TRUE(post(worker.agent, [&, weak] { journal.add(weak.alive() ? "alive" : "ended"); }));
    // Ended on the owner's agent before the guarded job gets its turn.
    ASSERT_TRUE(post(worker.agent, [&] { token.reset(); }));
    ASSERT_TRUE(post(worker.agent, weak.guard([&] { journal.add("after the end"); })));
    ASSERT_TRUE(post(worker.agent, [&, weak] { journal.add(weak.alive() ? "alive" : "ended"); }));
    gate.set();
    // The job guarded after the end sits ahead of the last one in the queue. Once the third entry
    // is there its turn has passed, so a wrong entry would already show.
    ASSERT_TRUE(journal.waitSize(3));
    EXPECT_EQ((std::vector<std::string>{"while alive", "alive", "ended"}), journal.entries());

    LifetimeToken early;
    LifetimeToken::Weak guarded = early.weak();
    int runs = 0;
    // A guarded function passes its arguments on: 2 is added while the token lives, 5 is dropped
    // after expire(), and runs stays 2.
    auto counted = guarded.guard([&](int n) { runs += n; });
    counted(2);
    early.expire();
    counted(5);
    EXPECT_EQ(2, runs);
    EXPECT_FALSE(LifetimeToken::Weak().alive());
}

}  // namespace
}  // namespace core
}  // namespace qz
