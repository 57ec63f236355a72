#include "jsonws/LoopAgent.h"

#include "core/Agent.h"
#include "core/Agents.h"
#include "core/Procedure.h"

#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {
namespace test {
namespace {

// What the jobs saw, in the order they ran or were discarded.
class Journal {
public:
    void add(const std::string& entry) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Entries.push_back(entry);
    }
    std::vector<std::string> entries() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Entries;
    }

private:
    std::mutex m_Mutex;
    std::vector<std::string> m_Entries;
};

// Posts a job that writes its name (or "discard <name>") and whether it ran on the loop's
// thread with nothing else queued.
bool postNamed(const core::Agent& agent, Journal& journal, const std::string& name) {
    auto* loop = static_cast<LoopAgent*>(agent.getImplementation());
    core::exec::Procedure procedure([&journal, loop, name](bool run) {
        if (!run) {
            journal.add("discard " + name);
            return;
        }
        journal.add(name + (loop->runsOnCallingThread() ? " on loop" : " elsewhere") +
                    (loop->idleOnCallingThread() ? ", idle" : ", busy"));
    });
    return agent.post(procedure);
}

// A job that tells when it ran (or was discarded).
std::future<void> postMarker(const core::Agent& agent) {
    auto done = std::make_shared<std::promise<void>>();
    core::exec::Procedure procedure([done](bool) { done->set_value(); });
    std::future<void> ran = done->get_future();
    EXPECT_TRUE(agent.post(procedure));
    return ran;
}

TEST(LoopAgent, RunsJobsInOrderOnItsThreadFromStartUntilStopThenRefuses) {
    Journal journal;
    core::Agent agent(new LoopAgent());
    LoopAgent* loop = static_cast<LoopAgent*>(agent.getImplementation());
    // Posted before start: they wait for the loop.
    ASSERT_TRUE(postNamed(agent, journal, "first"));
    ASSERT_TRUE(postNamed(agent, journal, "second"));
    std::future<void> started = postMarker(agent);
    EXPECT_FALSE(loop->runsOnCallingThread());
    EXPECT_FALSE(loop->idleOnCallingThread());
    ASSERT_TRUE(loop->start("JsonWsLoopTest"));
    EXPECT_FALSE(loop->start("again"));
    started.wait();
    ASSERT_TRUE(postNamed(agent, journal, "third"));
    EXPECT_TRUE(loop->stop());
    EXPECT_TRUE(loop->join());
    EXPECT_FALSE(postNamed(agent, journal, "late"));
    // Only the last job ran with nothing behind it in the queue.
    EXPECT_EQ((std::vector<std::string>{"first on loop, busy", "second on loop, busy",
                                        "third on loop, idle"}),
              journal.entries());
}

// As the deployment's agents: started, but nothing runs before the gate opens; a gated loop
// stopped at its gate still ends. The recorder counts jobs as the deployment's do.
TEST(LoopAgent, AGatedLoopRunsNothingBeforeReleaseAndCountsItsJobs) {
    for (const bool releaseFirst : {true, false}) {
        SCOPED_TRACE(releaseFirst ? "released" : "stopped at the gate");
        Journal journal;
        core::Agent agent(new LoopAgent(true));
        LoopAgent* loop = static_cast<LoopAgent*>(agent.getImplementation());
        ASSERT_TRUE(loop->start("JsonWsLoopTest"));
        ASSERT_TRUE(postNamed(agent, journal, "early"));
        std::future<void> ran = postMarker(agent);
        EXPECT_EQ(std::future_status::timeout, ran.wait_for(std::chrono::milliseconds(20)));
        EXPECT_TRUE(journal.entries().empty());
        if (releaseFirst) {
            EXPECT_TRUE(loop->releaseStartup());
            ran.wait();
        }
        EXPECT_TRUE(loop->stop());
        EXPECT_TRUE(loop->join());
        EXPECT_EQ((std::vector<std::string>{"early on loop, busy"}), journal.entries());
        auto* recorder = dynamic_cast<core::Agents::Recorder*>(loop->getRecorder());
        ASSERT_NE(nullptr, recorder);
        const core::Agents::Recorder::Snapshot snapshot = recorder->snapshot();
        EXPECT_EQ(2u, snapshot.scheduled);
        EXPECT_EQ(2u, snapshot.done);
        EXPECT_NE(0u, snapshot.threadId);
    }
}

// The loop's thread's own CPU time, read by a job on it.
std::chrono::nanoseconds loopCpuTime(const core::Agent& agent) {
    std::promise<std::chrono::nanoseconds> cpu;
    core::exec::Procedure procedure([&cpu](bool) {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        cpu.set_value(std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
    });
    EXPECT_TRUE(agent.post(procedure));
    return cpu.get_future().get();
}

// While replies are awaited the loop polls rather than sleeps, but only for its bound after the
// last work: it keeps the order of jobs, stops as promptly as ever and does not spin on while
// nothing happens.
TEST(LoopAgent, AwaitedRepliesKeepTheOrderTheStopAndAnIdleLoopAsleep) {
    struct Case {
        const char* what;
        uint32_t awaited;
        std::chrono::microseconds spin;
    } cases[] = {
        {"nothing awaited", 0, LoopAgent::REPLY_SPIN},
        {"a reply awaited", 1, LoopAgent::REPLY_SPIN},
        {"a reply awaited, a long bound", 3, std::chrono::microseconds(2000)},
        {"never polling", 2, std::chrono::microseconds(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Journal journal;
        core::Agent agent(new LoopAgent(false, c.spin));
        LoopAgent* loop = static_cast<LoopAgent*>(agent.getImplementation());
        ASSERT_TRUE(loop->start("JsonWsLoopTest"));
        core::exec::Procedure await([loop, &c](bool run) {
            if (run) loop->awaitReplies(c.awaited, 0);
        });
        ASSERT_TRUE(agent.post(await));
        const std::chrono::nanoseconds before = loopCpuTime(agent);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Far under the 300 ms a loop that kept polling would have used.
        EXPECT_LT(loopCpuTime(agent) - before, std::chrono::milliseconds(60));
        for (const char* name : {"a", "b", "c"}) ASSERT_TRUE(postNamed(agent, journal, name));
        const auto stopping = std::chrono::steady_clock::now();
        EXPECT_TRUE(loop->stop());
        EXPECT_TRUE(loop->join());
        EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(2));
        EXPECT_FALSE(postNamed(agent, journal, "late"));
        const std::vector<std::string> ran = journal.entries();
        ASSERT_EQ(3u, ran.size());
        EXPECT_EQ("a on loop", ran[0].substr(0, 9));
        EXPECT_EQ("b on loop", ran[1].substr(0, 9));
        EXPECT_EQ("c on loop, idle", ran[2]);
    }
}

// The loop leaves its sleeping run for polling when a reply comes to be awaited and goes back
// to sleep once it is settled, as often as that happens; jobs keep their order across the
// switches, and a stop while it polls (here with a bound far beyond the test) ends it at once.
TEST(LoopAgent, SwitchesBetweenSleepingAndPollingAsRepliesComeAndGo) {
    const std::chrono::microseconds bound = std::chrono::seconds(30);
    for (const bool stopWhilePolling : {true, false}) {
        SCOPED_TRACE(stopWhilePolling ? "stopped while polling" : "stopped asleep");
        Journal journal;
        core::Agent agent(new LoopAgent(false, bound));
        LoopAgent* loop = static_cast<LoopAgent*>(agent.getImplementation());
        ASSERT_TRUE(loop->start("JsonWsLoopTest"));
        const auto change = [&](uint32_t added, uint32_t settled) {
            core::exec::Procedure procedure([loop, added, settled](bool run) {
                if (run) loop->awaitReplies(added, settled);
            });
            ASSERT_TRUE(agent.post(procedure));
        };
        // The loop's CPU time over a wait: a sleeping loop uses nearly none of it.
        const auto busyOver = [&](std::chrono::milliseconds wait) {
            const std::chrono::nanoseconds before = loopCpuTime(agent);
            std::this_thread::sleep_for(wait);
            return loopCpuTime(agent) - before;
        };
        const auto wait = std::chrono::milliseconds(200);
        const auto line = wait / 10;
        // A polling loop passes the line soon, however busy the host (a sanitizer's build under
        // a parallel test run may give it little of the processor): waited for, with a bound.
        const auto polls = [&] {
            const std::chrono::nanoseconds before = loopCpuTime(agent);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (loopCpuTime(agent) - before <= line) {
                if (std::chrono::steady_clock::now() > until) return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            return true;
        };
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            change(1, 0);
            ASSERT_TRUE(postNamed(agent, journal, "polled " + std::to_string(round)));
            EXPECT_TRUE(polls());
            // Three awaited: too many to poll for; back to two: polling again.
            change(2, 0);
            EXPECT_LT(busyOver(wait), line);
            change(0, 1);
            EXPECT_TRUE(polls());
            change(0, 2);
            ASSERT_TRUE(postNamed(agent, journal, "asleep " + std::to_string(round)));
            EXPECT_LT(busyOver(wait), line);
        }
        if (stopWhilePolling) change(1, 0);
        ASSERT_TRUE(postNamed(agent, journal, "last"));
        loopCpuTime(agent);
        const auto stopping = std::chrono::steady_clock::now();
        EXPECT_TRUE(loop->stop());
        EXPECT_TRUE(loop->join());
        EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(2));
        EXPECT_FALSE(postNamed(agent, journal, "late"));
        std::vector<std::string> ran;
        for (const std::string& entry : journal.entries())
            ran.push_back(entry.substr(0, entry.find(" on loop")));
        EXPECT_EQ((std::vector<std::string>{"polled 0", "asleep 0", "polled 1", "asleep 1", "last"}),
                  ran);
    }
}

// Jobs posted while others run, from the loop's own jobs and from several threads at once:
// each runs once, a job posted from a job runs after those queued before it, and every
// poster's jobs keep their order.
TEST(LoopAgent, JobsPostedWhileOthersRunKeepTheirOrderAndRunOnce) {
    Journal journal;
    core::Agent agent(new LoopAgent());
    LoopAgent* loop = static_cast<LoopAgent*>(agent.getImplementation());
    const auto named = [&journal](const std::string& name) {
        return core::exec::Procedure([&journal, name](bool run) {
            if (run) journal.add(name);
        });
    };
    core::exec::Procedure outer([&agent, &journal, &named](bool run) {
        if (!run) return;
        journal.add("outer");
        for (const char* name : {"inner 1", "inner 2"}) {
            core::exec::Procedure inner = named(name);
            EXPECT_TRUE(agent.post(inner));
        }
    });
    core::exec::Procedure afterOuter = named("after outer");
    ASSERT_TRUE(agent.post(outer));
    ASSERT_TRUE(agent.post(afterOuter));
    ASSERT_TRUE(loop->start("JsonWsLoopTest"));
    postMarker(agent).wait();
    postMarker(agent).wait();
    EXPECT_EQ((std::vector<std::string>{"outer", "after outer", "inner 1", "inner 2"}),
              journal.entries());

    constexpr int POSTERS = 4;
    constexpr int JOBS = 2000;
    std::vector<std::vector<int>> seen(POSTERS);  // written on the loop's thread only
    std::vector<std::thread> posters;
    for (int poster = 0; poster < POSTERS; ++poster) {
        posters.emplace_back([&agent, &seen, poster] {
            for (int job = 0; job < JOBS; ++job) {
                core::exec::Procedure procedure([&seen, poster, job](bool run) {
                    if (run) seen[poster].push_back(job);
                });
                EXPECT_TRUE(agent.post(procedure));
            }
        });
    }
    for (std::thread& poster : posters) poster.join();
    postMarker(agent).wait();
    for (int poster = 0; poster < POSTERS; ++poster) {
        ASSERT_EQ(static_cast<std::size_t>(JOBS), seen[poster].size()) << poster;
        for (int job = 0; job < JOBS; ++job) ASSERT_EQ(job, seen[poster][job]) << poster;
    }
    EXPECT_TRUE(loop->stop());
    EXPECT_TRUE(loop->join());
}

TEST(LoopAgent, JobsOfALoopThatNeverRanAreDiscardedWhenItGoes) {
    Journal journal;
    {
        core::Agent agent(new LoopAgent());
        ASSERT_TRUE(postNamed(agent, journal, "a"));
        ASSERT_TRUE(postNamed(agent, journal, "b"));
    }
    EXPECT_EQ((std::vector<std::string>{"discard a", "discard b"}), journal.entries());
}

TEST(LoopAgent, TheLastHandleGoneOnItsOwnThreadLeavesTheThreadToEndByItself) {
    std::promise<void> outerGone, released;
    std::shared_future<void> gone = outerGone.get_future().share();
    {
        core::Agent agent(new LoopAgent());
        ASSERT_TRUE(agent.getImplementation()->start("JsonWsLoopTest"));
        auto* holder = new core::Agent(agent);
        core::exec::Procedure procedure([holder, gone, &released](bool run) {
            if (run) gone.wait();
            delete holder;  // the last handle, on the loop's own thread
            released.set_value();
        });
        ASSERT_TRUE(agent.post(procedure));
    }
    outerGone.set_value();
    EXPECT_EQ(std::future_status::ready,
              released.get_future().wait_for(std::chrono::seconds(20)));
}

}  // namespace
}  // namespace test
}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
