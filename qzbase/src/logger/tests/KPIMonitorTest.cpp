/*
 * Checks how KPI measurements are collected, batched and sent. A monitor turns starts, laps, stops
 * and measured rates into items and holds them back until the batch is full, a report is asked for
 * or the monitor is destroyed; they then go out as one PerfLog message under the owner's context.
 * The tests read these messages back from the recording log and look for complaints under the
 * monitor's own context.
 */
#include "LoggerTestSupport.h"
#include "PerfLog.pb.h"
#include "log/KPIMonitor.h"
#include "log/LogGlobals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace qz::base::log;

const char* const OWNER = "qz::test::Loader::KPI";
const char* const OWN = "qz::base::log::KPIMonitor";

class KPIMonitorTest : public ::testing::Test {
protected:
    // Turns on the text lines that accompany the items. It has to run before the measurement,
    // because no lines are written while this context is off.
    void traceOn() {
        setContextMask("qz::base::log::KPIMonitor::Trace", DEFAULT_MASK);
        applyContextMasks();
    }
    std::vector<NPerfLog::PerfLog> records() const {
        std::vector<NPerfLog::PerfLog> out;
        for (const qztest::Logged& record : m_Log->messages(OWNER)) {
            NPerfLog::PerfLog log;
            EXPECT_TRUE(log.ParseFromString(record.m_Bytes));
            out.push_back(log);
        }
        return out;
    }
    // Declared before m_Owner, so the recording is built before the context and outlives it.
    qztest::RecordingScope m_Log;
    Context m_Owner{OWNER};
};

TEST_F(KPIMonitorTest, StartStopReportsOneBatchAndTraceLines) {
    traceOn();
    {
        // The interval is much longer than the test, so it is the end of the block, destroying the
        // monitor, that sends the two items as one batch.
        KPIMonitor monitor(m_Owner, "ProcessFile", 3600000);
        monitor.start("a");
        EXPECT_TRUE(monitor.isStarted());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        monitor.stop("b");
        EXPECT_FALSE(monitor.isStarted());
        EXPECT_TRUE(records().empty()) << "batched until the interval, 100 items or the end";
    }
    const auto got = records();
    ASSERT_EQ(1u, got.size());
    ASSERT_EQ(1, got[0].lookup_size());
    EXPECT_EQ("ProcessFile", got[0].lookup(0).name());
    ASSERT_EQ(2, got[0].item_size());
    const NPerfLog::Item& start = got[0].item(0);
    const NPerfLog::Item& end = got[0].item(1);
    EXPECT_EQ(NPerfLog::Start, start.type());
    EXPECT_FALSE(start.has_duration());
    EXPECT_EQ(NPerfLog::End, end.type());
    // The sleep lasts at least 5 ms, which is 5000 us.
    EXPECT_GE(end.duration(), 5000u);
    EXPECT_EQ(end.duration(), end.timestamp() - start.timestamp());
    // Items carry an id instead of the name; the lookup table in the same message resolves it.
    EXPECT_EQ(got[0].lookup(0).id(), end.id());

    const auto lines = m_Log->texts(OWNER);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("ProcessFile Start " + std::to_string(start.timestamp()) + "us 0us a", lines[0]);
    EXPECT_EQ("ProcessFile End " + std::to_string(end.timestamp()) + "us " +
                  std::to_string(end.duration()) + "us b",
              lines[1]);
}

TEST_F(KPIMonitorTest, MisuseIsReportedAndAddsNothing) {
    KPIMonitor monitor(m_Owner, "m", 3600000);
    monitor.stop("idle");
    monitor.lap("idle");
    monitor.stopRate();
    monitor.start("x");
    monitor.start("again");
    EXPECT_EQ((std::vector<std::string>{"Not started", "Not started", "Rate already off",
                                        "Already started"}),
              m_Log->texts(OWN));
    // Of the five calls only the first start adds an item; the four refused ones leave a text
    // instead.
    EXPECT_EQ(1, monitor.pendingItems());
}

TEST_F(KPIMonitorTest, HundredItemsReportAtOnce) {
    KPIMonitor monitor(m_Owner, "many", 3600000);
    // 99 items stay pending; the next one sends the batch at once although the interval is far
    // from over.
    for (int i = 0; i < 99; ++i) monitor.info("i");
    EXPECT_TRUE(records().empty());
    monitor.info("hundredth");
    ASSERT_EQ(1u, records().size());
    EXPECT_EQ(100, records()[0].item_size());
    EXPECT_EQ(0, monitor.pendingItems());
    EXPECT_TRUE(m_Log->texts(OWNER).empty()) << "no text lines while the trace context is off";
}

TEST_F(KPIMonitorTest, LapsAndTheSinkSeeTheRunningMeasurement) {
    NPerfLog::Item sink;
    KPIMonitor monitor(m_Owner, "laps", 3600000, &sink);
    monitor.start("s");
    monitor.lap("l");
    EXPECT_FALSE(sink.has_type()) << "only End and Frequency reach the sink";
    monitor.stop("e");
    EXPECT_EQ(NPerfLog::End, sink.type());
    EXPECT_EQ("e", sink.text());
    monitor.report();
    const auto got = records();
    ASSERT_EQ(1u, got.size());
    // Item 1 is the lap, which is sent with the type Mean and a duration.
    EXPECT_EQ(NPerfLog::Mean, got[0].item(1).type());
    EXPECT_TRUE(got[0].item(1).has_duration());
    monitor.report();  // nothing collected: nothing sent
    EXPECT_EQ(1u, records().size());
}

TEST_F(KPIMonitorTest, RateMeanFollowsTheTicks) {
    NPerfLog::Item sink;
    KPIMonitor monitor(m_Owner, "frames", 3600000, &sink);
    monitor.startRate(10, 3600000, "fps");
    EXPECT_TRUE(monitor.isRateOn());
    for (int i = 0; i < 6; ++i) {
        monitor.rateTick();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Ticks at least 20 ms apart: never more than 50 Hz.
    EXPECT_GT(monitor.meanFrequency(), 0.0);
    // Six ticks leave five gaps of 20 ms or more, so 1 / 0.02 s = 50 Hz is the ceiling; 50.5
    // leaves a small margin.
    EXPECT_LE(monitor.meanFrequency(), 50.5);
    monitor.stopRate();
    EXPECT_FALSE(monitor.isRateOn());
    EXPECT_EQ(NPerfLog::Frequency, sink.type());
    EXPECT_EQ("fps", sink.text());
    EXPECT_DOUBLE_EQ(monitor.meanFrequency(), sink.frequency());
    ASSERT_EQ(1u, records().size()) << "a Frequency item is reported at once";

    // Window 0: the mean stays 0; a null text keeps the previous one.
    monitor.startRate(0, 3600000, nullptr);
    monitor.rateTick();
    monitor.rateTick();
    EXPECT_EQ(0.0, monitor.meanFrequency());
    monitor.stopRate();
    EXPECT_EQ("fps", sink.text());
}

TEST_F(KPIMonitorTest, OwnerWithoutKpiPostfixIsReportedOnceAndStillServed) {
    Context plain("qz::test::Plain");
    KPIMonitor monitor(plain, "x", 3600000);
    monitor.info("i");
    monitor.report();
    // Two calls but one complaint, and the item is still sent under the given context.
    EXPECT_EQ((std::vector<std::string>{"Missing postfix '::KPI' at context 'qz::test::Plain'"}),
              m_Log->texts(OWN));
    EXPECT_EQ(1u, m_Log->messages("qz::test::Plain").size());
}

TEST_F(KPIMonitorTest, CollectionHandsOutOneMonitorPerName) {
    KPIMonitors monitors;
    KPIMonitorApi& first = monitors.get("readScript");
    EXPECT_EQ(&first, &monitors.get("readScript"));
    EXPECT_NE(&first, &monitors.get("other"));
    // The reference must stay valid after get("other") has added a second monitor.
    first.info("i");
    EXPECT_TRUE(m_Log->texts(OWN).empty()) << "the collection's context ends in ::KPI";
}

}  // namespace
