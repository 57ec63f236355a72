/*
 * Drives the stream side of the logger from single header fields up to whole files: the storage
 * header, the framing with its counter, the bounded queue, and the file and callback outputs that
 * attach to that queue. Bodies enter through the queue's write and go straight to the attached
 * stream while it is ready; otherwise they wait until a flush or drain hands them to writeDirect.
 * The ECU id and application name are process-wide, so tests that change them set them again at
 * the end. The queue is given a plain pointer to its stream, so a stream must be detached before
 * it dies.
 */
#include "LoggerTestSupport.h"
#include "log/DltStreamLogger.h"
#include "log/DltTender.h"
#include "log/LogCallbackStream.h"
#include "log/LogContentQueue.h"
#include "log/LogFileStream.h"
#include "log/StorageHeader.h"
#include "qztest/DltDaemon.h"
#include "qztest/OwnProcess.h"
#include "qztest/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <sstream>
#include <stdexcept>

namespace {

using namespace qz::base::log;
using qztest::bigEndian16;
using qztest::littleEndian32;

// The pointer is good just as long as the string lives. With a literal argument the temporary
// string lasts until the end of the full call expression, so a queue that holds bodies for later
// has to copy the bytes.
const uint8_t* bytes(const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); }

TEST(StorageHeader, EcuIdIsCutOrPaddedToFourBytes) {
    struct Case {
        std::string ecu;
        std::string field;
    } cases[] = {
        {"AB", std::string("AB\0\0", 4)},
        {"ABCDEF", "ABCD"},
        {"", std::string(4, '\0')},
        {"ECU1", "ECU1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ecu);
        StorageHeader header;
        header.setEcuId(c.ecu);
        // 12345 ms splits into 12 whole seconds and 345 ms, and the rest is stored in microseconds
        // as 345000.
        header.setTimeMs(12345);
        std::ostringstream out;
        header.write(out);
        // Ends the test on a wrong size, since the reads at offsets 4 and 8 below would run past a
        // shorter string.
        ASSERT_EQ(12u, out.str().size());
        EXPECT_EQ(12u, littleEndian32(out.str(), 0));
        EXPECT_EQ(345000u, littleEndian32(out.str(), 4));
        EXPECT_EQ(c.field, out.str().substr(8));

        std::istringstream in(out.str());
        StorageHeader back;
        EXPECT_TRUE(back.read(in));
        EXPECT_EQ(12u, back.seconds());
        EXPECT_EQ(345000, back.microseconds());
        // Reading back drops the zero padding: "AB" returns as two characters, not four, while
        // "ABCDEF" returns as "ABCD".
        EXPECT_EQ(c.ecu.substr(0, 4), back.ecuId());
    }
}

TEST(StorageHeader, ShortInputLeavesTheRestOfAFieldUnchanged) {
    StorageHeader header;
    header.setTimeMs(0x1234567 * 1000LL);
    // 0x01234567 seconds lie in the little-endian field as 67 45 23 01. The two input bytes
    // replace the low half, giving AA BB 23 01, hence 0x0123BBAA.
    std::istringstream in(std::string("\xAA\xBB", 2));
    header.read(in);
    EXPECT_EQ(0x0123BBAAu, header.seconds());
    EXPECT_EQ(0, header.microseconds());
    EXPECT_EQ("", header.ecuId());
}

// Makes the framing of LogStream callable without an output: write throws the body away, and the
// tests look at the string that writeFrame returns.
class FrameWriter : public LogStream {
public:
    bool isReady() override { return true; }
    void write(const uint8_t*, uint32_t) override {}
    uint32_t queuedCount() override { return 0; }
    void flushQueue() override {}
};

TEST(LogStreamFrame, StorageHeaderThenStandardHeaderStartThenBody) {
    setEcuId("ECU12345");
    FrameWriter writer;
    const std::string payload = "body bytes";
    const std::string frame = writer.writeFrame(bytes(payload), uint32_t(payload.size()), true);
    // The storage header takes 16 bytes: pattern, seconds, microseconds, ECU id. Then come 0x15 at
    // 16, the counter at 17 and the big-endian length at 18. That length counts its own 4 header
    // bytes but not the storage header, so a body of 10 bytes gives 14.
    ASSERT_EQ(16u + 4u + payload.size(), frame.size());
    EXPECT_EQ(std::string("DLT\x01", 4), frame.substr(0, 4));
    EXPECT_EQ(0u, littleEndian32(frame, 8) % 1000) << "microseconds come from milliseconds";
    EXPECT_EQ("ECU1", frame.substr(12, 4));
    EXPECT_EQ(0x15, uint8_t(frame[16]));
    EXPECT_EQ(0, uint8_t(frame[17]));
    EXPECT_EQ(payload.size() + 4, bigEndian16(frame, 18));
    EXPECT_EQ(payload, frame.substr(20));

    // Without the storage header the same fields sit 16 bytes earlier.
    const std::string plain = writer.writeFrame(bytes(payload), uint32_t(payload.size()), false);
    ASSERT_EQ(4u + payload.size(), plain.size());
    EXPECT_EQ(0x15, uint8_t(plain[0]));
    EXPECT_EQ(1, uint8_t(plain[1])) << "the counter runs per frame";
    setEcuId("ECU?");
}

TEST(LogStreamFrame, CounterWrapsAfter255) {
    FrameWriter writer;
    const std::string payload = "x";
    // Uses up the counter values 0 to 255, so the frame after the loop is the 257th and has to
    // show 0 again.
    for (int i = 0; i < 256; ++i) {
        const std::string frame = writer.writeFrame(bytes(payload), 1, false);
        ASSERT_EQ(i, uint8_t(frame[1]));
    }
    EXPECT_EQ(0, uint8_t(writer.writeFrame(bytes(payload), 1, false)[1]));
}

TEST(LogStreamFrame, BodyBeyondTheSixteenBitLengthIsDroppedNotWrapped) {
    FrameWriter writer;
    // MAX_BODY plus the 4 header bytes comes to exactly 0xFFFF, which makes the limit 65531. One
    // byte more would need the length 0x10000, which 16 bits would store as 0.
    const std::string largest(LogStream::MAX_BODY, 'a');
    const std::string fits = writer.writeFrame(bytes(largest), uint32_t(largest.size()), true);
    EXPECT_EQ(0xFFFF, bigEndian16(fits, 18));
    const std::string tooLong(LogStream::MAX_BODY + 1, 'a');
    EXPECT_TRUE(writer.writeFrame(bytes(tooLong), uint32_t(tooLong.size()), true).empty());
    EXPECT_EQ(1u, writer.droppedCount());
    EXPECT_EQ(1, uint8_t(writer.writeFrame(bytes(largest), 1, false)[1]))
        << "a dropped body takes no counter value";
}

TEST(LogContentQueue, HoldsTheNewestBodiesWhileTheOutputIsNotReady) {
    qztest::RecordingScope log;
    auto queue = LogContentQueue::create(3);
    qztest::RecordingStream output;
    output.m_Ready = false;
    queue->setStream(&output);
    // With room for three, "4" pushes out "1" and "5" pushes out "2", so two bodies count as lost.
    for (const char* text : {"1", "2", "3", "4", "5"}) queue->write(bytes(text), 1);
    EXPECT_TRUE(output.m_Written.empty());
    EXPECT_EQ(3u, queue->queuedCount());
    EXPECT_EQ(2u, queue->lostCount());

    queue->flushQueue();
    // Held bodies leave through writeDirect, oldest first, although the stream still says it is
    // not ready.
    EXPECT_EQ((std::vector<std::string>{"3", "4", "5"}), output.m_Direct);
    EXPECT_EQ(0u, queue->queuedCount());
    EXPECT_EQ(0u, queue->lostCount());

    queue->flushQueue();
    // A flush reports what it saved and what was lost, then both counts start again, so the second
    // flush logs zeros.
    const auto lines = log->texts("qz::base::log::LogContentQueue");
    EXPECT_EQ((std::vector<std::string>{"Queue saved:3 lost:2", "Queue saved:0 lost:0"}), lines);
    // The output is declared after the queue and so destroyed before it; detaching keeps the queue
    // from pointing at a dead stream.
    queue->setStream(nullptr);
}

TEST(LogContentQueue, ReadyOutputGetsBodiesAtOnce) {
    auto queue = LogContentQueue::create(10);
    qztest::RecordingStream output;
    queue->setStream(&output);
    queue->write(bytes("abc"), 3);
    EXPECT_EQ((std::vector<std::string>{"abc"}), output.m_Written);
    EXPECT_EQ(0u, queue->queuedCount());

    // Not ready again: held until the output flushes.
    output.m_Ready = false;
    queue->write(bytes("def"), 3);
    EXPECT_EQ(1u, output.m_Written.size());
    EXPECT_EQ(1u, queue->queuedCount());
    // drain does not wait for readiness either: the output is still not ready here and gets the
    // body by writeDirect.
    queue->drain();
    EXPECT_EQ((std::vector<std::string>{"def"}), output.m_Direct);
    queue->setStream(nullptr);
}

TEST(LogContentQueue, FlushWithoutOutputReportsAndDiscards) {
    // The queue reports through a context of the process, which a released registry leaves
    // switched off for the rest of the process.
    qztest::inOwnProcess([&] {
        qztest::RecordingScope log;
        auto queue = LogContentQueue::create(2);
        queue->write(bytes("a"), 1);
        queue->write(bytes("b"), 1);
        queue->write(bytes("c"), 1);
        queue->flushQueue();
        EXPECT_EQ(0u, queue->queuedCount());
        EXPECT_EQ(0u, queue->lostCount());
        bool reported = false;
        // The report carries the text of the condition that did not hold, so the search is for
        // that text in the records of all contexts.
        for (const qztest::Logged& record : log->all()) {
            if (record.m_Text.find("m_LogStream != 0") != std::string::npos) reported = true;
        }
        EXPECT_TRUE(reported);
    });
}

TEST(LogContentQueue, CapacityZeroStillKeepsTheNewestBody) {
    auto queue = LogContentQueue::create(0);
    // A capacity of 0 is raised to 1, so "b" takes the place of "a", which counts as lost.
    EXPECT_EQ(1u, queue->capacity());
    queue->write(bytes("a"), 1);
    queue->write(bytes("b"), 1);
    EXPECT_EQ(1u, queue->queuedCount());
    EXPECT_EQ(1u, queue->lostCount());
    qztest::RecordingStream output;
    queue->setStream(&output);
    queue->drain();
    EXPECT_EQ((std::vector<std::string>{"b"}), output.m_Direct);
    queue->setStream(nullptr);
}

TEST(LogContentQueue, NewestStreamWinsAndAReplacedOneLeavesItsSuccessor) {
    qztest::TempDir dir;
    auto queue = LogContentQueue::create(10);
    // A file stream attaches itself to the queue when constructed, so the second one replaces the
    // first. On destruction it may detach only if the queue still points at that very stream.
    auto first = std::make_unique<LogFileStream>(queue, dir.file("first.dlt"), false);
    auto second = std::make_unique<LogFileStream>(queue, dir.file("second.dlt"), false);
    first.reset();  // must not detach the second stream
    queue->write(bytes("abc"), 3);
    EXPECT_EQ(0u, queue->queuedCount());
    // 4 header bytes plus 3 of body, as no storage header was asked for. The file is read while
    // the stream is still open, so a frame has to reach the file by the time write returns.
    EXPECT_EQ(7u, qztest::readFile(dir.file("second.dlt")).size());
    EXPECT_EQ(0u, qztest::readFile(dir.file("first.dlt")).size());

    second.reset();  // detaches itself: bodies are held again, never sent to a dead stream
    queue->write(bytes("def"), 3);
    EXPECT_EQ(1u, queue->queuedCount());
}

TEST(LogFileStream, WritesOneFramePerBodyAndTruncatesOnOpen) {
    qztest::TempDir dir;
    const std::string path = dir.write("log.dlt", "old content that must go");
    auto queue = LogContentQueue::create(10);
    {
        LogFileStream stream(queue, path, true);
        EXPECT_TRUE(stream.isOpen());
        queue->write(bytes("12345678"), 8);
        queue->write(bytes("abc"), 3);
        EXPECT_EQ(0u, stream.failedWrites());
    }
    const std::string content = qztest::readFile(path);
    // A frame costs 20 bytes besides its body. The first fills 0 to 27, the second starts at 28
    // with its body at 48, and the total is 51. An exact size also shows that the old content is
    // gone.
    ASSERT_EQ(2 * 20u + 8 + 3, content.size());
    EXPECT_EQ(std::string("DLT\x01", 4), content.substr(0, 4));
    EXPECT_EQ(12, bigEndian16(content, 18));
    EXPECT_EQ("12345678", content.substr(20, 8));
    EXPECT_EQ(std::string("DLT\x01", 4), content.substr(28, 4));
    EXPECT_EQ(1, uint8_t(content[28 + 17]));
    EXPECT_EQ("abc", content.substr(48));
}

TEST(LogFileStream, UnopenableFileIsReportedAndItsFramesDropped) {
    qztest::RecordingScope log;
    qztest::TempDir dir;
    auto queue = LogContentQueue::create(10);
    // Standard error is captured around the constructor alone, because the file is opened, and the
    // failure reported, there.
    testing::internal::CaptureStderr();
    LogFileStream stream(queue, dir.file("missing/dir/log.dlt"), true);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(stream.isOpen());
    EXPECT_NE(std::string::npos, err.find("can't open log file"));
    EXPECT_EQ(1u, log->texts("qz::base::log::LogFileStream").size());
    queue->write(bytes("abc"), 3);  // dropped without trouble
    // A stream without a file still takes bodies, so they are dropped there instead of piling up
    // in the queue.
    EXPECT_EQ(0u, queue->queuedCount());
}

TEST(LogCallbackStream, HandsEachFrameWithoutStorageHeaderAndSurvivesThrowingCallbacks) {
    auto queue = LogContentQueue::create(10);
    std::vector<std::string> frames;
    bool fail = false;
    LogCallbackStream stream(queue, [&](const uint8_t* data, uint32_t length) {
        if (fail) throw std::runtime_error("host trouble");
        frames.emplace_back(reinterpret_cast<const char*>(data), length);
    });
    queue->write(bytes("abc"), 3);
    fail = true;
    EXPECT_NO_THROW(queue->write(bytes("def"), 3));
    fail = false;
    queue->write(bytes("ghi"), 3);
    ASSERT_EQ(2u, frames.size());
    // The literal is split before "abc" because the hex escape would otherwise take those letters
    // as further digits. The explicit length of 7, 4 header bytes plus 3 of body, keeps the
    // embedded zeros.
    EXPECT_EQ(std::string("\x15\x00\x00\x07" "abc", 7), frames[0]);
    // The counter reads 2 because the frame whose callback threw had already taken 1.
    EXPECT_EQ(std::string("\x15\x02\x00\x07" "ghi", 7), frames[1]);
}

TEST(LogFileStream, DltToolsReadTheFileBack) {
    if (access("/usr/bin/dlt-convert", X_OK) != 0) GTEST_SKIP() << "dlt-convert not installed";
    qztest::TempDir dir;
    const std::string path = dir.file("read-back.dlt");
    setEcuId("ECUX");
    setApplicationName("APPX");
    {
        // The objects live in an inner block so that the stream is destroyed, and its file closed,
        // before the tool reads it.
        auto queue = LogContentQueue::create(10);
        auto stream = std::make_shared<LogFileStream>(queue, path, true);
        DltStreamLogger logger(queue);
        auto anchor = std::make_shared<Anchor>("qz::test::Reader", "RDR1");
        const NDltTender::DltTender tender;
        logger.logText(anchor, "first line", "", LEVEL_WARN, 1000, tender);
        logger.logText(anchor, "second line", "limited 3 times", LEVEL_ERROR, 2000, tender);
        logger.contextMessage(anchor, 0xD0F, "", 3000, tender);
    }
    const std::string out = qztest::dltConvert(path);
    std::istringstream lines(out);
    std::vector<std::string> read;
    for (std::string line; std::getline(lines, line);) read.push_back(line);
    ASSERT_EQ(3u, read.size()) << out;
    // Every message ends with the tender pair: its type hash and the (here empty) tender.
    const std::string tender = " " + std::to_string(dltTenderTypeHash()) + " ]";
    // The number before the bracket counts the arguments: text, type hash and tender make 3, and
    // the extra "limited" text makes 4. The context message has 6 and goes out under the id CTXT,
    // with the context's own name and id as arguments and its mask 0xD0F printed in decimal as
    // 3343.
    const std::string expected[] = {
        " 1000 000 ECUX APPX RDR1 log warn V 3 [first line" + tender,
        " 2000 001 ECUX APPX RDR1 log error V 4 [second line limited 3 times" + tender,
        // dlt-convert stops at the empty text (a string of length 0, no terminating zero).
        " 3000 002 ECUX APPX CTXT log info V 6 [qz::test::Reader RDR1 3343 ",
    };
    for (size_t i = 0; i < 3; ++i) {
        // The tool prints an index and the storage time ahead of this part, and the time differs
        // from run to run, so the expected text is searched for within the line.
        EXPECT_NE(std::string::npos, read[i].find(expected[i])) << read[i];
    }
    setEcuId("ECU?");
    setApplicationName("?");
}

}  // namespace
