/*
 * Checks Agents, the named set of agents, through its public calls and through what it logs. Most
 * cases go through the same order: get agents by name, startAgents(), releaseAgents(), post jobs,
 * stop(). Jobs report back through a Journal or Events, and LogCapture collects the log lines that
 * the watchdog, checkReady() and the statistics write. Jobs, journals and agents live on the
 * test's stack, so the order of declaration and the place of stop() decide whether a thread can
 * still reach them.
 */
#include "core/Agents.h"
#include "core/StartupSync.h"

#include "AgentTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

namespace qz {
namespace core {
namespace {

using testsupport::Event;
using testsupport::Journal;
using testsupport::threadCount;
using testsupport::LogCapture;
using testsupport::RecordingJob;

// Keeps an agent's thread inside execute() between two events: the test waits for started to know
// the job is active, and sets release to let it end. Until release is set, stopping the agent
// cannot complete the job.
class BlockedJob : public Job {
public:
    void execute(bool) override {
        started.set();
        release.wait();
        // Set after release, so a false value proves the job is still being held and a true one
        // that it ran to its end.
        finished = true;
    }
    Event started, release;
    std::atomic<bool> finished{false};
};

TEST(Agents, SameNameGivesTheSameAgentWhateverTheThreadCount) {
    Agents agents;
    Agent a = agents.getAgent("worker", 10, 1);
    // The name alone is the key. The second call's time-out of 99 and count of 5 are dropped, so
    // the time-out stays 10.
    Agent b = agents.getAgent("worker", 99, 5);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(10u, Agents::recorderOf(b)->getTimeoutMs());
    Agent pool = agents.getAgent("pool", 0, 5);
    // Slots are numbered from 1, and a count of 5 gives one slot per thread.
    EXPECT_EQ((std::vector<unsigned>{1, 2, 3, 4, 5}), Agents::recorderOf(pool)->slotIndexes());
    // Names come back sorted, not in order of creation: "worker" was made first.
    EXPECT_EQ((std::vector<std::string>{"pool", "worker"}), agents.names());
}

TEST(Agents, StartedAgentsRunJobsAfterReleaseAndLateAgentsAtOnce) {
    Journal journal;
    RecordingJob early(journal, "early"), late(journal, "late");
    Agents agents;
    Agent first = agents.getAgent("first", 0, 1);
    ASSERT_TRUE(agents.startAgents());
    // Between start and release the post is accepted and the job stays queued, because the agent's
    // thread waits at the startup gate.
    ASSERT_TRUE(first.post(&early));
    ASSERT_TRUE(agents.releaseAgents());
    // Waiting here fixes the order of the journal. The two jobs run on different agents, so
    // without it "late" could be written first.
    ASSERT_TRUE(journal.waitSize(1));
    // Created after the release, this agent needs no start or release call of its own before it
    // takes jobs.
    Agent second = agents.getAgent("second", 0, 1);
    ASSERT_TRUE(second.post(&late));
    ASSERT_TRUE(journal.waitSize(2));
    agents.stop();
    EXPECT_EQ((std::vector<std::string>{"early", "late"}), journal.entries());
}

TEST(Agents, SettingsForUnknownAgentsWarnUnlessTheyMayBeCreated) {
    struct Case {
        bool threshold;
        bool create;
        bool result;
        int level;
        const char* text;
    } cases[] = {
        {false, false, false, log::LEVEL_WARN, "can't set watchdog for unknown agent 'x'"},
        {true, false, false, log::LEVEL_WARN, "can't set log threshold time for unknown agent 'x'"},
        {false, true, true, log::LEVEL_DEBUG, "set timeout:=1500 for agent 'x'"},
        {true, true, true, log::LEVEL_DEBUG, "set LogThresholdTime:=1500 for agent 'x'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture capture;
        Agents agents;
        const bool result = c.threshold ? agents.setLogThresholdTime("x", 1500, c.create)
                                        : agents.setTimeout("x", 1500, c.create);
        EXPECT_EQ(c.result, result);
        // Exactly one line at that level: a setting must be neither silent nor logged twice.
        EXPECT_EQ(1u, capture.find(c.level, c.text).size());
        // Looking up an unknown name creates nothing; it gives an Agent that is not available.
        Agent x = agents.findAgent("x");
        EXPECT_EQ(c.create, x.isAvailable());
        if (x.isAvailable()) {
            // Created with time-out 0; only the value asked for changes.
            EXPECT_EQ(c.threshold ? 0u : 1500u, Agents::recorderOf(x)->getTimeoutMs());
            // 65535 is the threshold of a new agent, so it must remain when the time-out alone was
            // set.
            EXPECT_EQ(c.threshold ? 1500u : 65535u, Agents::recorderOf(x)->getLogThresholdMs());
        }
    }
}

TEST(Agents, CheckReadyWithoutRunningJobsEndsInTheFirstPass) {
    LogCapture capture;
    Agents agents;
    agents.getAgent("idle", 0, 1);
    agents.startAgents();
    agents.releaseAgents();
    agents.checkReady();
    EXPECT_EQ(1u, capture.find(log::LEVEL_DEBUG, "checkReady done: OK after 1 loops").size());
    EXPECT_TRUE(capture.find(log::LEVEL_WARN, "checkReady#").empty());
    agents.stop();
}

TEST(Agents, CheckReadyReportsTheActiveJobUntilItEnds) {
    LogCapture capture;
    Agents agents;
    Agent busy = agents.getAgent("busy", 0, 1);
    agents.startAgents();
    agents.releaseAgents();
    BlockedJob job;
    ASSERT_TRUE(busy.post(&job));
    // The job must be active before checkReady() looks, or the first pass might find nothing to
    // report.
    ASSERT_TRUE(job.started.wait());
    // checkReady() does not return while the job is active, so a second thread has to release it.
    // That thread first waits for the report of pass 1; releasing sooner could let the check end
    // without a warning.
    std::thread releaser([&] {
        capture.waitFor(log::LEVEL_WARN, "checkReady#1: Active job found: agent:busy proc:");
        job.release.set();
    });
    agents.checkReady();
    releaser.join();
    EXPECT_EQ(1u, capture.find(log::LEVEL_WARN,
                                "checkReady#1: Active job found: agent:busy proc:qz::core::BlockedJob")
                      .size());
    // The number of loops is left out of the text, since it depends on how soon the job ends after
    // its release.
    EXPECT_EQ(1u, capture.find(log::LEVEL_DEBUG, "checkReady done: OK after").size());
    agents.stop();
    EXPECT_EQ(1u, capture.find(log::LEVEL_DEBUG, "stop() done").size());
}

TEST(Agents, WatchdogReportsLongJobsEveryCycleAndNeverAbortsThem) {
    LogCapture capture;
    Agents agents;
    Agent slow = agents.getAgent("slow", 0, 1);  // time-out 0: every running job is reported
    // Ten minutes, far beyond the length of the test, so this agent's running job must not be
    // reported.
    Agent quiet = agents.getAgent("quiet", 600000, 1);
    agents.startAgents();
    agents.releaseAgents();
    agents.startWatchdog(5);
    BlockedJob job, calm;
    ASSERT_TRUE(slow.post(&job));
    ASSERT_TRUE(quiet.post(&calm));
    ASSERT_TRUE(job.started.wait());
    ASSERT_TRUE(calm.started.wait());
    // Reported again on later cycles while it runs.
    std::size_t reports = 0;
    // One report could come from a single cycle, so poll until there are two. The 200 rounds bound
    // the wait if the second does not come.
    for (int i = 0; i < 200 && reports < 2; ++i) {
        capture.waitFor(log::LEVEL_WARN, "agent:slow proc:qz::core::BlockedJob");
        reports = capture.find(log::LEVEL_WARN, "agent:slow proc:qz::core::BlockedJob").size();
        if (reports < 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(reports, 2u);
    const auto lines = capture.find(log::LEVEL_WARN, "agent:slow proc:");
    ASSERT_FALSE(lines.empty());
    // find() giving 0 means the line begins with "time:", not merely that it contains it.
    EXPECT_EQ(0u, lines[0].find("time:"));
    EXPECT_NE(std::string::npos, lines[0].find("(0) agent:slow proc:qz::core::BlockedJob"));
    EXPECT_TRUE(capture.find(log::LEVEL_WARN, "agent:quiet").empty());
    EXPECT_FALSE(job.finished);
    // Both jobs must be released before stop(), which waits for running jobs. They are declared
    // after agents and so destroyed before it, which is why stop() is called here and not left to
    // the destructor.
    job.release.set();
    calm.release.set();
    agents.stopWatchdog();
    EXPECT_EQ(1u, capture.find(log::LEVEL_DEBUG, "Start watchdog with cycleTime=5").size());
    EXPECT_EQ(1u, capture.find(log::LEVEL_DEBUG, "Watchdog stopped").size());
    agents.stop();
    EXPECT_TRUE(job.finished);
}

TEST(Agents, StatisticsLinesCountJobsAndOmitTheAverageWithoutJobs) {
    LogCapture capture;
    Journal journal;
    RecordingJob a(journal, "a"), b(journal, "b");
    Agents agents;
    Agent busy = agents.getAgent("busy", 0, 1);
    agents.getAgent("lazy", 0, 1);
    agents.startAgents();
    agents.releaseAgents();
    ASSERT_TRUE(busy.post(&a));
    ASSERT_TRUE(busy.post(&b));
    ASSERT_TRUE(journal.waitSize(2));
    // The recorder counts a job as done right after it ran; wait for that.
    for (int i = 0; i < 1000 && Agents::recorderOf(busy)->snapshot().done < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    agents.printStatistics();
    EXPECT_EQ(1u, capture.find(log::LEVEL_DEBUG, "Agent count: 2").size());
    const auto busyLines = capture.find(log::LEVEL_DEBUG, "1/2 agent:busy id:");
    ASSERT_EQ(1u, busyLines.size());
    EXPECT_NE(std::string::npos, busyLines[0].find(" scheduled:2 waiting:0 done:2 time:"));
    EXPECT_NE(std::string::npos, busyLines[0].find(" average:"));
    const auto lazyLines = capture.find(log::LEVEL_DEBUG, "2/2 agent:lazy id:");
    ASSERT_EQ(1u, lazyLines.size());
    EXPECT_NE(std::string::npos, lazyLines[0].find(" scheduled:0 waiting:0 done:0 time:0s max:0s"));
    // With no job done there is nothing to divide the time by, so the field is missing instead of
    // showing zero.
    EXPECT_EQ(std::string::npos, lazyLines[0].find("average"));
    agents.stop();
}

TEST(Agents, WatchdogWalksSafelyWhileAgentsAreAddedAndChanged) {
    Agents agents;
    agents.startAgents();
    agents.releaseAgents();
    // Short cycles for both statistics and watchdog make their walks over the set overlap with the
    // writers as often as possible.
    agents.setStatisticCycleTime(2);
    agents.startWatchdog(1);
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([&agents, w] {
            for (int i = 0; i < 50; ++i) {
                // Ten names per writer, each used five times: w=2 and i=37 gives "w2_7". Later
                // rounds thus change existing agents, and four writers leave 4 * 10 = 40 names.
                const std::string name = "w" + std::to_string(w) + "_" + std::to_string(i % 10);
                agents.getAgent(name, 0, 1);
                agents.setTimeout(name, i, false);
                agents.setLogThresholdTime(name, i, false);
            }
        });
    for (auto& t : writers) t.join();
    agents.stopWatchdog();
    agents.stop();
    EXPECT_EQ(40u, agents.names().size());
}

TEST(Agents, DestroyingTheSetWithoutStopLeavesNoThreadBehind) {
    // Taken before any agent exists, as the number to which the process must return.
    const int before = qztest::steadyThreadCount();
    Journal journal;
    // Declared outside the inner block, because the jobs are discarded while Agents is being
    // destroyed and must still exist then, as must the journal.
    std::vector<std::unique_ptr<RecordingJob>> jobs;
    {
        Agents agents;
        for (const char* name : {"a", "b", "c"}) agents.getAgent(name, 0, 1);
        agents.getAgent("pool", 0, 3);
        agents.startAgents();  // never released: every thread waits at the gate
        for (const char* name : {"a", "pool"}) {
            jobs.emplace_back(new RecordingJob(journal, name));
            ASSERT_TRUE(agents.findAgent(name).post(jobs.back().get()));
        }
        // The destructor must also end the watchdog's thread, which is likely to be in the middle
        // of its long cycle.
        agents.startWatchdog(1000);
    }
    EXPECT_EQ(before, qztest::threadCountSettlingAt(before));
    const auto entries = journal.entries();
    // The agents may discard in either order, hence the set. A set hides duplicates, so the size
    // check below shows that each job was discarded once.
    EXPECT_EQ((std::set<std::string>{"discard a", "discard pool"}),
              std::set<std::string>(entries.begin(), entries.end()));
    EXPECT_EQ(2u, entries.size());
    // The gate's state is shared by the process, so it has to be back at IDLE for agents started
    // later.
    EXPECT_EQ(exec::WaitAllStartupSync::IDLE, exec::WaitAllStartupSync::state());
}

}  // namespace
}  // namespace core
}  // namespace qz
