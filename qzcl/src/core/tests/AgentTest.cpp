/*
 * Tests the life of single-threaded and pooled agents through start, release, post, stop, join,
 * detach and restart, and what becomes of the jobs on the way. RecordingJobs write into a Journal
 * whose entries are then compared, and an Event holds a job back where the order of steps must be
 * forced. The jobs belong to the tests, so each must live until the agent is done with it. The
 * start-up gate is shared by the whole process, so an agent that stays alive after its stop can
 * affect the next one.
 */
#include "core/Agent.h"
#include "core/Agents.h"
#include "core/StartupSync.h"
#include "core/ThreadedAgentBuilder.h"

#include "AgentTestSupport.h"
#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <stdexcept>
#include <thread>

namespace qz {
namespace core {
namespace {

using exec::WaitAllStartupSync;
using testsupport::Event;
using testsupport::Journal;
using testsupport::threadCount;
using testsupport::LogCapture;
using testsupport::makeAgent;
using testsupport::makePool;
using testsupport::RecordingJob;
using Entries = std::vector<std::string>;

TEST(Agent, EmptyHandleAndUnstartedAgentRefusePostsAndTheJobStaysWithTheCaller) {
    Journal journal;
    RecordingJob job(journal, "job");
    Agent empty;
    EXPECT_FALSE(empty.isAvailable());
    EXPECT_FALSE(empty.post(&job));

    Agent agent = makeAgent();
    // An unstarted agent is available and still refuses posts, so isAvailable does not foretell
    // the result of a post.
    EXPECT_TRUE(agent.isAvailable());
    EXPECT_FALSE(agent.post(&job));
    // A stop of an agent that never started posts nothing and succeeds.
    EXPECT_TRUE(agent.getImplementation()->stop());
    // An empty journal also shows that a refused job was not discarded: after a false from post,
    // the job is the caller's alone.
    EXPECT_TRUE(journal.entries().empty());
}

TEST(Agent, JobsPostedBeforeReleaseWaitAtTheGateThenRunInOrderOnTheNamedThread) {
    Journal journal;
    Agent agent = makeAgent();
    ASSERT_TRUE(agent.getImplementation()->start("a:my very long worker name"));
    // The second start must fail and leave the first name in place, which the entries below
    // confirm.
    EXPECT_FALSE(agent.getImplementation()->start("again"));
    std::vector<std::unique_ptr<RecordingJob>> jobs;
    for (int i = 0; i < 5; ++i) {
        // RecordingJob does not delete itself, so the vector keeps the jobs alive until after the
        // join. The last argument adds the thread's name to the entry.
        jobs.emplace_back(new RecordingJob(journal, "j" + std::to_string(i), nullptr, true));
        ASSERT_TRUE(agent.post(jobs.back().get()));
    }
    // Holds however fast the new thread is, because the gate is still closed.
    EXPECT_TRUE(journal.entries().empty());
    EXPECT_TRUE(agent.getImplementation()->releaseStartup());
    ASSERT_TRUE(journal.waitSize(5));
    // The part up to the colon is dropped and the rest cut to 15 characters. One thread serves the
    // queue, so the order is fixed and the entries can be compared as a list.
    EXPECT_EQ((Entries{"j0@my very long wo", "j1@my very long wo", "j2@my very long wo",
                       "j3@my very long wo", "j4@my very long wo"}),
              journal.entries());
    agent.getImplementation()->stop();
    agent.getImplementation()->join();
}

TEST(Agent, PostingAJobAllocatesNothingOnceTheQueueHasItsWorkingSize) {
    // One object is queued hundreds of times at once, which works because its only state is an
    // atomic counter.
    struct Counting : Job {
        void execute(bool) override { ++runs; }
        std::atomic<int> runs{0};
    } job;
    Agent agent = makeAgent();
    ASSERT_TRUE(agent.getImplementation()->start("steady"));
    agent.getImplementation()->releaseStartup();
    Event blocked;
    Journal journal;
    RecordingJob gate(journal, "gate", &blocked);  // holds the agent while the queue fills
    ASSERT_TRUE(agent.post(&gate));
    // The gate job keeps the agent from draining the queue, so it has to grow to hold all 256
    // entries before the measurement starts.
    for (int i = 0; i < 256; ++i) ASSERT_TRUE(agent.post(&job));
    blocked.set();
    while (job.runs < 256) std::this_thread::yield();
    // The queue is empty of counting jobs again, and the second burst of 256 needs no more room
    // than the first, even if the agent runs none of it meanwhile.
    const long before = allocationsOfThisThread();
    for (int i = 0; i < 256; ++i) ASSERT_TRUE(agent.post(&job));
    EXPECT_EQ(before, allocationsOfThisThread());
    agent.getImplementation()->stop();
    agent.getImplementation()->join();
    EXPECT_EQ(512, job.runs);
}

TEST(Agent, StopRunsQueuedJobsThenRefusesAndDiscardsWhatIsBehindIt) {
    Journal journal;
    Event block;
    RecordingJob first(journal, "first", &block), second(journal, "second"), third(journal, "third"),
        behind(journal, "behind"), late(journal, "late");
    Agent agent = makeAgent();
    auto* impl = agent.getImplementation();
    ASSERT_TRUE(impl->start("worker"));
    ASSERT_TRUE(impl->releaseStartup());
    ASSERT_TRUE(agent.post(&first));
    ASSERT_TRUE(agent.post(&second));
    ASSERT_TRUE(agent.post(&third));
    // The first job still blocks the only thread, so the stop can only wait in the queue, after
    // second and third. This makes the outcome for each job certain rather than a matter of
    // timing.
    EXPECT_TRUE(impl->stop());
    EXPECT_TRUE(agent.post(&behind));  // queued behind the stop procedure
    block.set();
    EXPECT_TRUE(impl->join());
    // After the join a post is refused, and late leaves no entry because it is neither run nor
    // discarded.
    EXPECT_FALSE(agent.post(&late));
    EXPECT_EQ((Entries{"first", "second", "third", "discard behind"}), journal.entries());
    // The stop procedure aborts the shared gate, and the state stays so while this agent is alive.
    EXPECT_EQ(WaitAllStartupSync::ABORTED, WaitAllStartupSync::state());
}

TEST(Agent, StopBeforeReleaseEndsTheWaitingThreadAndDiscardsItsJobs) {
    Journal journal;
    RecordingJob queued(journal, "queued"), late(journal, "late");
    Agent agent = makeAgent();
    auto* impl = agent.getImplementation();
    ASSERT_TRUE(impl->start("never released"));
    ASSERT_TRUE(agent.post(&queued));
    impl->stop();
    impl->join();  // must not wait for a release that never comes
    EXPECT_FALSE(agent.post(&late));
    // The job was accepted while the gate was closed. A thread that leaves the gate without a
    // release must discard its queue, not run it.
    EXPECT_EQ((Entries{"discard queued"}), journal.entries());
    // Other agents of the process are not affected: the gate is still closed, not aborted.
    EXPECT_EQ(WaitAllStartupSync::IDLE, WaitAllStartupSync::state());
}

TEST(Agent, LastHandleGoneWithoutStopLeavesNoThreadAndNoJobUnaccounted) {
    // Taken before either agent exists, so that the same number at the end shows both threads
    // gone.
    const int before = qztest::steadyThreadCount();
    Journal journal;
    // Journal and jobs are declared outside the loop because each agent goes at the end of its
    // pass, and its remaining jobs are discarded only then.
    std::vector<std::unique_ptr<RecordingJob>> jobs;
    for (const char* prefix : {"released", "waiting"}) {
        SCOPED_TRACE(prefix);
        Agent agent = makeAgent();
        ASSERT_TRUE(agent.getImplementation()->start(prefix));
        if (prefix == std::string("released")) agent.getImplementation()->releaseStartup();
        for (int i = 0; i < 50; ++i) {
            jobs.emplace_back(new RecordingJob(journal, prefix + std::to_string(i)));
            ASSERT_TRUE(agent.post(jobs.back().get()));
        }
    }
    // Every job ran or was discarded exactly once, and every agent thread has ended.
    std::set<std::string> names;
    for (std::string entry : journal.entries()) {
        // Cuts off the 8 characters of "discard ", so "discard waiting3" and "waiting3" become the
        // same name and a job that was both run and discarded fails the insert.
        if (entry.compare(0, 8, "discard ") == 0) entry = entry.substr(8);
        EXPECT_TRUE(names.insert(entry).second) << entry;
    }
    // Two passes of 50 jobs, released0 to released49 and waiting0 to waiting49.
    EXPECT_EQ(100u, names.size());
    EXPECT_EQ(before, qztest::threadCountSettlingAt(before));
}

TEST(Agent, AgentStartedAfterAnotherStoppedRunsNothingUntilTheGateIsReset) {
    Journal journal;
    RecordingJob lost(journal, "lost"), kept(journal, "kept");
    Agent first = makeAgent();
    ASSERT_TRUE(first.getImplementation()->start("first"));
    first.getImplementation()->releaseStartup();
    first.getImplementation()->stop();
    first.getImplementation()->join();
    // The handle first is still alive, so the count of gate objects has not dropped to zero and
    // the abort remains in force for the next agent.
    ASSERT_EQ(WaitAllStartupSync::ABORTED, WaitAllStartupSync::state());

    Agent second = makeAgent();
    ASSERT_TRUE(second.getImplementation()->start("second"));
    second.post(&lost);  // accepted or refused, it never runs
    second.getImplementation()->stop();
    second.getImplementation()->join();
    EXPECT_FALSE(second.post(&lost));
    // The journal may be empty here if the post was refused, so the loop accepts no entry as well
    // as a discard; a plain "lost" would mean that the job ran.
    for (const auto& entry : journal.entries()) EXPECT_EQ("discard lost", entry);

    first.getImplementation()->detach();  // resets the gate
    // Whether lost left an entry depends on timing, so the size is measured and not assumed.
    const std::size_t before = journal.entries().size();
    Agent third = makeAgent();
    ASSERT_TRUE(third.getImplementation()->start("third"));
    ASSERT_TRUE(third.post(&kept));
    third.getImplementation()->releaseStartup();
    ASSERT_TRUE(journal.waitSize(before + 1));
    third.getImplementation()->stop();
    third.getImplementation()->join();
    EXPECT_EQ("kept", journal.entries().back());
}

// On a loaded machine the thread of a released agent may reach the gate only after another
// agent has stopped and reset it: it passes all the same, while an agent never released waits.
TEST(Agent, AReleasedAgentsThreadThatReachesTheGateLateStillPasses) {
    // Works on the gate directly, without agents. The three objects share the state, but each has
    // its own m_Released and m_Cancelled.
    WaitAllStartupSync late, other, unreleased;
    ASSERT_TRUE(late.release());
    // Overwrites the GO that late has set. The reset then brings back IDLE but clears only the
    // flags of other, so late keeps its m_Released.
    other.abort();  // the other agent's stop procedure
    other.reset();  // and its detach
    ASSERT_EQ(WaitAllStartupSync::IDLE, WaitAllStartupSync::state());
    // The released case returns as soon as it passes, so its long limit costs nothing. The other
    // case is expected to use up its whole wait, so it is kept to 100 ms.
    struct Case {
        WaitAllStartupSync* sync;
        std::chrono::milliseconds wait;
        bool passes;
    } cases[] = {{&late, std::chrono::milliseconds(5000), true},
                 {&unreleased, std::chrono::milliseconds(100), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.passes ? "released" : "never released");
        // The async policy forces a thread of its own; a deferred call would never be reported as
        // ready.
        auto passed = std::async(std::launch::async, [&c] { return c.sync->waitStart(); });
        const bool returned = passed.wait_for(c.wait) == std::future_status::ready;
        // Without the cancel, the get below would block for ever on a thread still waiting at the
        // gate.
        if (!returned) c.sync->setCancelled(true);  // lets the waiting thread go
        EXPECT_EQ(c.passes, returned);
        // For unreleased this is false: the cancel ended the wait, but the object was not released
        // and the gate is not at GO.
        EXPECT_EQ(c.passes, passed.get());
    }
}

TEST(Agent, RestartAfterJoinAndDetachRunsJobsAgainAndKeepsCounters) {
    Journal journal;
    RecordingJob a(journal, "a"), b(journal, "b");
    Agent agent = makeAgent();
    auto* impl = agent.getImplementation();
    ASSERT_TRUE(impl->start("again"));
    impl->releaseStartup();
    ASSERT_TRUE(agent.post(&a));
    impl->stop();
    impl->join();
    // Also resets the gate, which the stop has left ABORTED; otherwise the second release would
    // fail and b would not run.
    impl->detach();
    ASSERT_TRUE(impl->start("again"));
    ASSERT_TRUE(agent.post(&b));
    impl->releaseStartup();
    // No wait for b is needed before this, since it is already queued ahead of the stop.
    impl->stop();
    impl->join();
    EXPECT_EQ((Entries{"a", "b"}), journal.entries());
    // The cast gives null for a recorder of another type, which the next line turns into a test
    // failure instead of a crash.
    auto* recorder = dynamic_cast<Agents::Recorder*>(impl->getRecorder());
    ASSERT_NE(nullptr, recorder);
    // Two jobs and two stop procedures.
    EXPECT_EQ(4u, recorder->snapshot().done);
}

// A job that detaches its own agent: with a stop queued, the jobs ahead of the stop still run
// on the detached thread; either way the agent cannot start again while that thread lives.
TEST(Agent, DetachFromOwnJobKeepsJobsAheadOfAQueuedStopAndRefusesAStartWhileTheThreadLives) {
    for (bool stopFirst : {true, false}) {
        SCOPED_TRACE(stopFirst ? "stop queued" : "no stop");
        Journal journal;
        Event go;
        Agent agent = makeAgent();
        auto* impl = agent.getImplementation();
        // -1 stands for "not tried yet", so the check for 0 below cannot pass unless the job did
        // call start.
        std::atomic<int> restarted{-1};
        struct Detaching : Job {
            exec::AgentProviderBase* impl;
            Event* go;
            std::atomic<int>* restarted;
            Journal* journal;
            void execute(bool) override {
                // Holds the job until j2, j3 and, in the first pass, the stop are queued, so the
                // detach meets a known queue.
                go->wait();
                impl->detach();
                *restarted = impl->start("second") ? 1 : 0;
                // Added after restarted is written, so once the test sees three entries it also
                // reads the final value.
                journal->add("detached");
            }
        } detaching;
        detaching.impl = impl;
        detaching.go = &go;
        detaching.restarted = &restarted;
        detaching.journal = &journal;
        RecordingJob j2(journal, "j2"), j3(journal, "j3");
        ASSERT_TRUE(impl->start("first"));
        impl->releaseStartup();
        ASSERT_TRUE(agent.post(&detaching));
        ASSERT_TRUE(agent.post(&j2));
        ASSERT_TRUE(agent.post(&j3));
        if (stopFirst) impl->stop();
        go.set();
        // Both passes give three entries: "detached", and one each for j2 and j3, whether run or
        // discarded.
        ASSERT_TRUE(journal.waitSize(3));
        EXPECT_EQ(0, restarted.load());
        if (stopFirst)
            EXPECT_EQ((Entries{"detached", "j2", "j3"}), journal.entries());
        else
            EXPECT_EQ((Entries{"detached", "discard j2", "discard j3"}), journal.entries());
        // Once the detached thread has gone the agent starts again.
        bool started = false;
        // A detached thread cannot be joined, so the test polls: up to 2000 tries with pauses of
        // 10 ms, about 20 s in all.
        for (int i = 0; i < 2000 && !started; ++i) {
            started = impl->start("third");
            if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(started);
        impl->detach();
    }
}

TEST(Agent, ThrowingJobIsReportedAndTheAgentGoesOn) {
    // Declared first so that it is destroyed last and still collects lines while the agent shuts
    // down.
    LogCapture capture;
    struct Throwing : Job {
        void execute(bool) override { throw std::runtime_error("boom"); }
    } throwing;
    Journal journal;
    RecordingJob after(journal, "after");
    Agent agent = makeAgent();
    ASSERT_TRUE(agent.getImplementation()->start("thrower"));
    agent.getImplementation()->releaseStartup();
    ASSERT_TRUE(agent.post(&throwing));
    // Running an empty procedure throws too. Its type is logged as void, which the second search
    // below looks for.
    exec::Procedure empty;
    ASSERT_TRUE(agent.post(empty));
    ASSERT_TRUE(agent.post(&after));
    // A single thread runs the queue in order, so an entry from after shows that both failing jobs
    // have been dealt with and their lines logged.
    ASSERT_TRUE(journal.waitSize(1));
    EXPECT_EQ((Entries{"after"}), journal.entries());
    EXPECT_EQ(1u, capture.find(log::LEVEL_ERROR, "on agent 'thrower' threw: boom").size());
    EXPECT_EQ(1u, capture.find(log::LEVEL_ERROR, "job void on agent 'thrower' threw").size());
    agent.getImplementation()->stop();
    agent.getImplementation()->join();
}

TEST(ThreadPoolAgent, ThreadsAreNumberedUseSlotsOneToNAndRunJobsConcurrently) {
    // Each job waits until all three run at the same time.
    struct Rendezvous : Job {
        Rendezvous(std::atomic<int>& running, Event& all, Journal& journal)
            : running(running), all(all), journal(journal) {}
        void execute(bool) override {
            // The increment is atomic, so exactly one job sees 3 and wakes the others. Were the
            // jobs run one after another, the first would sit in the wait below until it timed
            // out.
            if (++running == 3) all.set();
            all.wait();
            std::string name;
            thread::currentThreadName(name);
            journal.add(name);
            // Keeps all three threads inside their jobs while the test inspects the recorder's
            // slots.
            release.wait();
        }
        std::atomic<int>& running;
        Event& all;
        Journal& journal;
        Event release;
    };
    std::atomic<int> running{0};
    Event all;
    Journal journal;
    Rendezvous a(running, all, journal), b(running, all, journal), c(running, all, journal);
    Agent pool = makePool(3);
    ASSERT_TRUE(pool.getImplementation()->start("pool"));
    pool.getImplementation()->releaseStartup();
    ASSERT_TRUE(pool.post(&a));
    ASSERT_TRUE(pool.post(&b));
    ASSERT_TRUE(pool.post(&c));
    ASSERT_TRUE(journal.waitSize(3));
    const auto names = journal.entries();
    // Compared as sets, because the order in which the three threads write their names is not
    // fixed.
    EXPECT_EQ((std::set<std::string>{"pool#1", "pool#2", "pool#3"}),
              std::set<std::string>(names.begin(), names.end()));

    auto* recorder = dynamic_cast<Agents::Recorder*>(pool.getImplementation()->getRecorder());
    ASSERT_NE(nullptr, recorder);
    EXPECT_EQ((std::vector<unsigned>{1, 2, 3}), recorder->slotIndexes());
    std::set<std::string> slots;
    for (unsigned slot : recorder->slotIndexes()) {
        std::uint64_t elapsed;
        std::string slotName, procedure;
        ASSERT_TRUE(recorder->checkSlot(slot, elapsed, slotName, procedure));  // time-out 0
        slots.insert(slotName);
    }
    EXPECT_EQ((std::set<std::string>{"pool#1", "pool#2", "pool#3"}), slots);
    // Comes before the join, as each job would otherwise hold its thread until the event's 20 s
    // limit.
    for (Rendezvous* r : {&a, &b, &c}) r->release.set();
    pool.getImplementation()->stop();
    pool.getImplementation()->join();
}

TEST(ThreadPoolAgent, StopLetsQueuedJobsRunOrBeDiscardedExactlyOnce) {
    Journal journal;
    std::vector<std::unique_ptr<RecordingJob>> jobs;
    Agent pool = makePool(4);
    ASSERT_TRUE(pool.getImplementation()->start("pool"));
    pool.getImplementation()->releaseStartup();
    std::size_t refused = 0;
    for (int i = 0; i < 200; ++i) {
        jobs.emplace_back(new RecordingJob(journal, std::to_string(i)));
        const bool accepted = pool.post(jobs.back().get());
        // Jobs 0 to 100 are posted before the stop and must be accepted. For 101 to 199 the answer
        // depends on how far the stop has got.
        if (i <= 100) {
            ASSERT_TRUE(accepted);
        }
        if (!accepted) ++refused;
        if (i == 100) pool.getImplementation()->stop();
    }
    pool.getImplementation()->join();
    // Jobs before the stop ran; each later one ran, was discarded or was refused; none twice.
    std::set<std::string> ran, discarded;
    for (const auto& e : journal.entries()) {
        if (e.compare(0, 8, "discard ") == 0) {
            // The insert fails on a name already present, so a second discard of the same job is
            // caught here.
            EXPECT_TRUE(discarded.insert(e.substr(8)).second);
        } else {
            EXPECT_TRUE(ran.insert(e).second);
        }
    }
    // A job that was both run and discarded would be in both sets and push the sum above 200,
    // while a lost one would leave it short.
    EXPECT_EQ(200u, ran.size() + discarded.size() + refused);
    // Another thread may take the stop while an earlier job is still running; that job must finish
    // all the same.
    for (int i = 0; i <= 100; ++i) EXPECT_EQ(1u, ran.count(std::to_string(i))) << i;
}

}  // namespace
}  // namespace core
}  // namespace qz
