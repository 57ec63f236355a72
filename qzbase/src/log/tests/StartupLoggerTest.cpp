/*
 * Fills a bounded StartupLogger, flushes it into a RecordingLogger and compares what arrives. A
 * flush sends one report line first and then the queued calls in their order, so the entries start
 * at index 1. Most tests use a queue of their own. The last one goes through the process-wide
 * logger functions and needs a process in which nothing has been logged yet.
 */
#include "log/StartupLogger.h"

#include "RecordingLogger.h"
#include "tests/TestMessages.pb.h"
#include "log/Context.h"
#include "log/DltTender.h"
#include "log/LogGlobals.h"
#include "qztest/OwnProcess.h"
#include "strings/Hash.h"

#include <gtest/gtest.h>

namespace {

using namespace qz::base::log;
using qztest::LogRecord;
using qztest::RecordingLogger;

// Makes a new anchor on each call, so entries that share a name don't share an object.
std::shared_ptr<Anchor> anchor(const char* name) { return std::make_shared<Anchor>(name, "ABCD"); }

TEST(StartupQueue, FullQueueRefusesEveryKindAndCountsIt) {
    StartupLogger queue(1000);
    const NDltTender::DltTender tender = makeDltTender();
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(queue.logText(anchor("a"), "line", "", 5, 0, tender));
    }
    EXPECT_FALSE(queue.logText(anchor("a"), "line", "", 5, 0, tender));
    EXPECT_FALSE(queue.contextMessage(anchor("a"), 3343, "", 0, tender));
    EXPECT_FALSE(queue.registerContext(anchor("a"), 5, 1));
    qztest::Required message;
    message.set_number(1);
    EXPECT_FALSE(queue.logMessage(anchor("a"), 5, message, tender));
    EXPECT_EQ(1000u, queue.queued());
    // One refused call of each kind: text, translation, registration and message.
    EXPECT_EQ(4u, queue.lost());

    auto target = std::make_shared<RecordingLogger>();
    queue.flushTo(target);
    const auto records = target->records();
    // The thousand queued lines plus the report in front.
    ASSERT_EQ(1001u, records.size());
    EXPECT_EQ("Queue saved:1000 lost:4 (startup)", records[0].m_Text);
    EXPECT_EQ(LEVEL_DEBUG, records[0].m_Level);
    EXPECT_EQ("qz::base::log::StartupLogger", records[0].m_Name);
    EXPECT_EQ(0u, queue.queued());
    EXPECT_EQ(4u, queue.lost()) << "lost is never reset";
}

TEST(StartupQueue, BinaryCallsAreNeitherQueuedNorCounted) {
    // There is room for one entry, so the refusal below comes from the kind of call and not from a
    // full queue.
    StartupLogger queue(1);
    const NDltTender::DltTender tender = makeDltTender();
    EXPECT_FALSE(queue.logBinary(anchor("a"), 1, "bytes", 5, 0, tender));
    EXPECT_EQ(0u, queue.queued());
    EXPECT_EQ(0u, queue.lost());
}

TEST(StartupQueue, EmptyFlushStillReports) {
    StartupLogger queue(10);
    auto target = std::make_shared<RecordingLogger>();
    queue.flushTo(target);
    EXPECT_EQ(std::vector<std::string>{"Queue saved:0 lost:0 (startup)"}, target->texts());
}

TEST(StartupQueue, ReplayKeepsOrderAndHandsMessagesOnSerialised) {
    StartupLogger queue(10);
    NDltTender::DltTender tender = makeDltTender();
    // A value the test can recognise later, to show that the tender travels with the entry.
    tender.set_segment(7);
    qztest::Required message;
    message.set_number(42);
    queue.registerContext(anchor("r"), 6, 1);
    queue.contextMessage(anchor("c"), 0x1f, "pattern", 11, tender);
    queue.logText(anchor("t"), "text", "report", 2, 12, tender);
    queue.logMessage(anchor("m"), 3, message, tender);

    auto target = std::make_shared<RecordingLogger>();
    queue.flushTo(target);
    const auto records = target->records();
    ASSERT_EQ(5u, records.size());
    EXPECT_EQ(LogRecord::TEXT, records[0].m_Kind);

    EXPECT_EQ(LogRecord::REGISTER, records[1].m_Kind);
    EXPECT_EQ("r", records[1].m_Name);
    EXPECT_EQ(6, records[1].m_Level);
    EXPECT_EQ(1, records[1].m_TraceStatus);

    EXPECT_EQ(LogRecord::CONTEXT, records[2].m_Kind);
    EXPECT_EQ(0x1f, records[2].m_Mask);
    EXPECT_EQ("pattern", records[2].m_Text);
    EXPECT_EQ(7u, records[2].m_Tender.segment());

    EXPECT_EQ(LogRecord::TEXT, records[3].m_Kind);
    EXPECT_EQ("text", records[3].m_Text);
    EXPECT_EQ("report", records[3].m_ArgumentText);
    EXPECT_EQ(2, records[3].m_Level);

    // The message went in through logMessage() but comes out through logBinary(), as type name
    // hash and serialised bytes. A back end must therefore handle both calls to see all messages.
    EXPECT_EQ(LogRecord::BINARY, records[4].m_Kind);
    EXPECT_EQ(qz::base::strings::hash("qztest.Required", 0), records[4].m_TypeHash);
    EXPECT_EQ(message.SerializeAsString(), records[4].m_Bytes);
    EXPECT_EQ(3, records[4].m_Level);
    EXPECT_EQ("ABCD", records[4].m_Id);
}

// A message that can't be serialised is replayed as a text line, so it isn't lost silently. Lower
// numbers are more severe, and the line gets level 3 or the message's own level if that is lower:
// 5 and 6 become 3, while 2 stays 2.
TEST(StartupQueue, UnserialisableMessagesBecomeTextLines) {
    qztest::Required big;
    big.set_number(1);
    big.set_payload(std::string(2000, 'x'));
    // Computed from the message, since the encoded size exceeds the 2000 payload bytes by field
    // tags and lengths.
    const std::string bigSize = std::to_string(big.ByteSizeLong());
    qztest::Required incomplete;
    struct Case {
        const char* what;
        const qztest::Required* message;
        int level;
        std::string text;
        int expectedLevel;
    } cases[] = {
        {"too big at DEBUG", &big, 5,
         "Can't serialize message of type \"qztest.Required\", size error:" + bigSize, 3},
        {"too big at ERROR", &big, 2,
         "Can't serialize message of type \"qztest.Required\", size error:" + bigSize, 2},
        {"missing required field", &incomplete, 6,
         "Can't serialize message of type \"qztest.Required\" because it is missing required "
         "fields",
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartupLogger queue(10);
        queue.logMessage(anchor("m"), c.level, *c.message, makeDltTender());
        auto target = std::make_shared<RecordingLogger>();
        queue.flushTo(target);
        const auto texts = target->records(LogRecord::TEXT);
        // The queue's report comes first, the substitute line second.
        ASSERT_EQ(2u, texts.size());
        EXPECT_EQ(c.text, texts[1].m_Text);
        EXPECT_EQ(c.expectedLevel, texts[1].m_Level);
    }
}

TEST(StartupQueue, ReplayedAnchorsAreCopies) {
    StartupLogger queue(10);
    auto live = anchor("live");
    queue.logText(live, "text", "", 5, 0, makeDltTender());
    auto target = std::make_shared<RecordingLogger>();
    queue.flushTo(target);
    const auto texts = target->records(LogRecord::TEXT);
    ASSERT_EQ(2u, texts.size());
    ASSERT_NE(live, texts[1].m_Anchor);
    // Setting a handle on the replayed anchor must not reach the live one. The live anchor thus
    // still has no handle after a flush, whatever the back end stored during the replay.
    texts[1].m_Anchor->setHandle(std::make_shared<int>(5));
    EXPECT_EQ(nullptr, live->handlePointer());
    EXPECT_EQ("live", texts[1].m_Name);
    EXPECT_EQ("ABCD", texts[1].m_Id);
}

// The process's own queue: lines written before any back end is installed.
TEST(StartupQueue, LinesBeforeSetupAreReplayedInOrderUpToTheBound) {
    // The queue is made once per process, by the first line without a back end.
    qztest::inOwnProcess([&] {
        // Clears just the echo bit. The cast makes the complement a 32-bit unsigned value.
        setOutputMask(0xD0F & ~uint32_t(OUTPUT_ECHO));
        ContextStandard context("early.context", 3343);
        // With the context's two entries this makes 1202 calls for 1000 places, so 202 are lost.
        for (int i = 0; i < 1200; ++i) context.debug("early %d", i);
        // Holding the pointer keeps the queue alive, so the comparison further down can't match a
        // new object at a reused address.
        const std::shared_ptr<IMessageLogger> startup = getCurrentMessageLogger(false);
        ASSERT_TRUE(startup);

        auto target = std::make_shared<RecordingLogger>();
        // Installing a back end is what triggers the flush; there is no separate call for it.
        setMessageLogger(target);
        const auto records = target->records();
        ASSERT_FALSE(records.empty());
        // The context's announcement and translation take two places of the thousand.
        EXPECT_EQ("Queue saved:1000 lost:202 (startup)", records[0].m_Text);
        std::vector<std::string> lines;
        for (const LogRecord& record : records) {
            // The name check leaves out the queue's own report, which is a text record too.
            if (record.m_Kind == LogRecord::TEXT && record.m_Name == "early.context") {
                lines.push_back(record.m_Text);
            }
        }
        ASSERT_EQ(998u, lines.size());
        // A full queue refuses new lines and keeps the old ones, so 0 to 997 survive and the last
        // 202 are missing.
        for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ("early " + std::to_string(i), lines[i]);

        // Without a back end lines go to the same queue again; no second one is made.
        setMessageLogger(nullptr);
        EXPECT_EQ(startup, getCurrentMessageLogger(true));
        context.debug("late");
        auto second = std::make_shared<RecordingLogger>();
        setMessageLogger(second);
        // Looks at the last text because the second flush starts with a report as well.
        EXPECT_EQ("late", second->texts().back());
    });
}

}  // namespace
