#include "core/Agents.h"
#include "core/Procedure.h"
#include "core/Timestamp.h"

#include "AgentTestSupport.h"

#include <gtest/gtest.h>

namespace qz {
namespace core {
namespace {

using testsupport::Journal;
using testsupport::LogCapture;
using testsupport::makeAgent;
using testsupport::RecordingJob;

class SlowJob : public Job {
public:
    void execute(bool) override {
        // Long enough to pass a zero threshold on any clock.
        const auto start = system::Timestamp::now();
        while (system::Timestamp::now() == start) {
        }
        done.set();
    }
    testsupport::Event done;
};

TEST(Recorder, SlotLookupFollowsTheMode) {
    exec::Procedure procedure([](bool) {});
    struct Case {
        unsigned threads;
        unsigned startedSlot;
        bool busy;
        std::vector<unsigned> indexes;
    } cases[] = {
        {0, 7, true, {0}},         // single-slot mode: any index is slot 0
        {3, 2, true, {1, 2, 3}},   // pool: 1..n
        {3, 0, false, {1, 2, 3}},  // index 0 is no slot of a pool
        {3, 4, false, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threads << "/" << c.startedSlot);
        Agents::Recorder recorder;
        recorder.allocateSlots(c.threads);
        EXPECT_EQ(c.indexes, recorder.slotIndexes());
        recorder.setSlotName("name", c.startedSlot);
        recorder.onJobStart(procedure, c.startedSlot);
        std::string active;
        EXPECT_EQ(c.busy, recorder.findActiveJob(active));
        recorder.onJobEnd(procedure, c.startedSlot);
        EXPECT_FALSE(recorder.findActiveJob(active));
        EXPECT_EQ(1u, recorder.snapshot().done);
    }
}

TEST(Recorder, MillisecondConversionsRound) {
    Agents::Recorder recorder;
    EXPECT_EQ(1000000u, recorder.msToTicks(1));
    EXPECT_EQ(65535000000u, recorder.msToTicks(65535));
    EXPECT_EQ(1u, recorder.ticksToMs(1499999));
    EXPECT_EQ(2u, recorder.ticksToMs(1500000));
    EXPECT_DOUBLE_EQ(2.5, recorder.ticksToSeconds(2500000000u));
    EXPECT_EQ(65535u, recorder.getLogThresholdMs());
    EXPECT_EQ(0u, recorder.getTimeoutMs());
}

TEST(Recorder, JobsOverTheLogThresholdAreLoggedWithAgentAndType) {
    for (bool lowered : {false, true}) {
        SCOPED_TRACE(lowered);
        LogCapture capture;
        Agent agent = makeAgent();
        auto* recorder = static_cast<Agents::Recorder*>(agent.getImplementation()->getRecorder());
        if (lowered) recorder->setLogThreshold(0);
        ASSERT_TRUE(agent.getImplementation()->start("worker"));
        agent.getImplementation()->releaseStartup();
        SlowJob job;
        ASSERT_TRUE(agent.post(&job));
        ASSERT_TRUE(job.done.wait());
        agent.getImplementation()->stop();
        agent.getImplementation()->join();
        const auto lines = capture.find(log::LEVEL_DEBUG, " agent:worker proc:qz::core::SlowJob");
        if (!lowered) {
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_EQ(1u, lines.size());
            EXPECT_EQ(0u, lines[0].find(" time:"));
            EXPECT_NE(std::string::npos, lines[0].find("s agent:worker"));
        }
    }
}

TEST(Recorder, SnapshotCountsEveryPostAttemptAndFinishedJobs) {
    Journal journal;
    RecordingJob a(journal, "a"), b(journal, "b");
    Agent agent = makeAgent();
    auto* recorder = static_cast<Agents::Recorder*>(agent.getImplementation()->getRecorder());
    EXPECT_FALSE(agent.post(&a));  // refused, still counted as scheduled
    ASSERT_TRUE(agent.getImplementation()->start("counted"));
    agent.getImplementation()->releaseStartup();
    ASSERT_TRUE(agent.post(&a));
    ASSERT_TRUE(agent.post(&b));
    ASSERT_TRUE(journal.waitSize(2));
    agent.getImplementation()->stop();
    agent.getImplementation()->join();
    const auto snap = recorder->snapshot();
    EXPECT_EQ(4u, snap.scheduled);  // refused, a, b, the stop procedure
    EXPECT_EQ(3u, snap.done);
    EXPECT_EQ(1u, snap.waiting);
    EXPECT_NE(0u, snap.threadId);
    EXPECT_GE(snap.totalSeconds, snap.longestSeconds);
}

}  // namespace
}  // namespace core
}  // namespace qz
