/*
 * Sends log lines and protobuf messages through a DltLibraryLogger into a real DLT daemon and
 * checks what a receiver gets back: levels, context ids, arguments, order and payload bytes. A
 * test body runs inside withDaemon(), which starts the daemon and creates the logger in a separate
 * process; install() then makes that logger the back end, at a moment the test chooses. Delivery
 * is asynchronous, so tests wait until enough messages have arrived on a context id and then
 * assert the exact number. Settings such as masks and the container size are changed inside that
 * separate process, so they don't carry over from one test to the next.
 */
#include "log/DltLibraryLogger.h"

#include "DltDaemonFixture.h"
#include "DltTender.pb.h"
#include "log/Context.h"
#include "log/DltTender.h"
#include "log/Limiter.h"
#include "log/LogGlobals.h"
#include "qztest/OwnProcess.h"
#include "strings/Hash.h"
#include "tests/TestMessages.pb.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <thread>

// Under the thread sanitizer: the DLT library's own exit-time thread waits on the library's
// internal mutex in a way the sanitizer reports as a double lock, with only library frames on
// the stack. Such reports (and only they) are not about this code.
extern "C" const char* __tsan_default_suppressions() { return "mutex:libdlt.so\n"; }

namespace {

using namespace qz::base::log;
using qztest::DltDaemonFixture;
using qztest::DltReceived;

// Application id given to the logger and used to filter what the receiver got. DLT ids hold at
// most four characters, as do the context ids used below.
constexpr const char* APP = "QZT";

// A daemon, a receiver and a DLT library logger installed as the process's back end. The DLT
// library reaches the daemon its process met first only: each test runs in a process of its
// own and starts its daemon there.
class DltLibrary : public ::testing::Test {
protected:
    // Skipping here keeps the test body from running at all, so a machine without the DLT programs
    // reports a skip and not a failure.
    void SetUp() override {
        if (!DltDaemonFixture::available()) {
            GTEST_SKIP() << "dlt-daemon or dlt-receive is not installed; DLT library tests skipped";
        }
    }
    // Called in the test's own process, not from SetUp(). The daemon comes before the logger
    // because the DLT library must find the daemon's pipe directory already set. The logger is
    // only created here, so lines logged before install() don't reach it yet.
    void start() {
        m_Daemon.reset(new DltDaemonFixture);
        std::string error;
        ASSERT_TRUE(m_Daemon->start(error)) << error;
        // Clears the echo bit and leaves the other bits of 0xD0F as they are.
        setOutputMask(0xD0F & ~uint32_t(OUTPUT_ECHO));
        ensureGlobalContextLogging();
        m_Logger = std::make_shared<DltLibraryLogger>(APP, "logging core test");
    }

    void install() { setMessageLogger(m_Logger); }

    // Keeps arrival order, which the tests rely on when they index into the result. Messages that
    // are not log messages are dropped, so they can't upset the counts.
    static std::vector<DltReceived> onContext(const std::vector<DltReceived>& all,
                                              const std::string& id) {
        std::vector<DltReceived> out;
        for (const DltReceived& message : all) {
            if (message.m_IsLog && message.m_ContextId == id) out.push_back(message);
        }
        return out;
    }

    // Runs a test in a process of its own with its daemon started there, and ended there.
    void withDaemon(const std::function<void()>& test) {
        // Ending holds a reference to m_Daemon because the pointer is still empty at this point
        // and start() fills it afterwards. A failed ASSERT inside start() leaves only start(), so
        // the macro around it is what stops the test from running without a daemon. Ending's
        // destructor runs on every return from the lambda, including that one.
        qztest::inOwnProcess([&] {
            const Ending ending{m_Daemon};
            ASSERT_NO_FATAL_FAILURE(start());
            test();
        });
    }

    // Waits until count messages arrived on the context id.
    std::vector<DltReceived> waitOn(const std::string& id, size_t count) {
        // The condition is "at least count", and after the time limit whatever has arrived is
        // returned. Callers must therefore assert the size before indexing: too few messages means
        // a timeout, too many means unexpected output.
        return onContext(m_Daemon->waitFor(APP,
                                          [&](const std::vector<DltReceived>& all) {
                                              return onContext(all, id).size() >= count;
                                          }),
                         id);
    }

    // The tender's position depends on the kind of message: index 2 for a plain text line, 4 for a
    // protobuf part, 5 for a hash translation. A parse failure is recorded, but the test goes on
    // with whatever was parsed.
    static NDltTender::DltTender tenderOf(const DltReceived& message, size_t index) {
        NDltTender::DltTender tender;
        EXPECT_TRUE(tender.ParseFromString(message.bytes(index)));
        return tender;
    }

    // Ends the daemon with the check in the test's own process: left running, it would hold that
    // process's output open.
    struct Ending {
        std::unique_ptr<DltDaemonFixture>& daemon;
        ~Ending() { daemon.reset(); }
    };
    std::unique_ptr<DltDaemonFixture> m_Daemon;
    std::shared_ptr<DltLibraryLogger> m_Logger;
};

std::string randomBytes(size_t n) {
    // The fixed seed gives the same bytes on every run, so payload sizes and the decision not to
    // compress are repeatable.
    std::mt19937 random(7);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = char(random());
    return bytes;
}

TEST_F(DltLibrary, LinesArriveWithLevelContextIdTextAndTender) {
    withDaemon([&] {
        install();
        ContextStandard context("qz.test.DltLines", 0x1F | 0x400);
        LimitSame limiter;
        context.fatal("fatal %d", 1);
        context.error("error %d", 2);
        context.warn("warn %d", 3);
        context.debug("debug %d", 5);
        context.verbose("verbose %d", 6);
        context.errorArg(&limiter, "same");
        context.errorArg(&limiter, "same");
        context.errorArg(&limiter, "different");
        const std::string id = context.getAnchor()->id();

        // Eight calls give seven messages: the five plain lines, the first "same" and "different".
        // The repeated "same" is held back by the limiter.
        const auto messages = waitOn(id, 7);
        ASSERT_EQ(7u, messages.size());
        const std::vector<std::pair<int, std::string>> expected = {
            {1, "fatal 1"}, {2, "error 2"}, {3, "warn 3"},   {5, "debug 5"},
            {6, "verbose 6"}, {2, "same"}, {2, "different"}};
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(expected[i].second);
            EXPECT_EQ(expected[i].first, messages[i].m_Level);
            EXPECT_EQ(expected[i].second, messages[i].text(0));
        }
        // Text, tender hash, tender; a limiter's report adds one argument after the text.
        ASSERT_EQ(3u, messages[0].m_Arguments.size());
        EXPECT_EQ(std::to_string(dltTenderTypeHash()), messages[0].text(1));
        const NDltTender::DltTender tender = tenderOf(messages[0], 2);
        EXPECT_EQ(uint32_t(getpid()), tender.pid());
        // The thread id is cut to 32 bits on both sides of the comparison. It matches because the
        // lines were logged on this same thread.
        EXPECT_EQ(uint32_t(pthread_self()), tender.tid());
        // The limiter's report sits at index 1, so the type hash and the tender each move up by
        // one here.
        ASSERT_EQ(4u, messages[6].m_Arguments.size());
        EXPECT_EQ("LimitSame 1/3", messages[6].text(1));
    });
}

TEST_F(DltLibrary, HashTranslationGoesOutOnItsOwnContext) {
    withDaemon([&] {
        install();
        // Set before the context is created. The pattern's mask replaces the 3343 passed to the
        // constructor, so the translation must carry 0x41F, sent as the decimal text "1055", along
        // with the pattern that matched.
        setContextMask("qz\\.test\\.Trans.*", 0x1F | 0x400);
        ContextStandard context("qz.test.Translated", 3343);
        context.debug("line");
        const std::string id = context.getAnchor()->id();
        std::vector<DltReceived> translations;
        m_Daemon->waitFor(APP, [&](const std::vector<DltReceived>& all) {
            // Each poll passes all messages received so far, so without clearing, the same
            // translation would be collected again and the count of one would fail.
            translations.clear();
            for (const DltReceived& message : onContext(all, "CTXT")) {
                if (message.text(0) == "qz.test.Translated") translations.push_back(message);
            }
            return !translations.empty();
        });
        ASSERT_EQ(1u, translations.size());
        const DltReceived& translation = translations[0];
        EXPECT_EQ(LEVEL_INFO, translation.m_Level);
        ASSERT_EQ(6u, translation.m_Arguments.size());
        EXPECT_EQ(id, translation.text(1));
        EXPECT_EQ(std::to_string(0x41F), translation.text(2));
        EXPECT_EQ("qz\\.test\\.Trans.*", translation.text(3));
        EXPECT_EQ(std::to_string(dltTenderTypeHash()), translation.text(4));
        EXPECT_EQ(uint32_t(getpid()), tenderOf(translation, 5).pid());
    });
}

TEST_F(DltLibrary, ProtobufPayloadsAreCutIntoPartsAndCompressed) {
    withDaemon([&] {
        install();
        Context::setLogContainerMaxSize(1024);
        // The part counts and sizes below are worked out from this value, so the test stops if it
        // differs.
        ASSERT_EQ(924u, DltLibraryLogger::partSize());
        ContextStandard context("qz.test.DltParts", 0x1F | 0x400);
        const uint32_t typeHash = qz::base::strings::hash("qztest.Required", 0);

        qztest::Required large;  // 2000 bytes that do not compress
        large.set_number(1);
        // 1995 payload bytes plus 3 for their tag and length and 2 for the number make 2000. The
        // small message comes to 905 in the same way and so fits into one part of 924.
        large.set_payload(randomBytes(1995));
        ASSERT_EQ(2000u, large.ByteSizeLong());
        qztest::Required small;
        small.set_number(2);
        small.set_payload(randomBytes(900));
        NDltTender::DltTender empty;  // serialises to nothing
        qztest::Required compressible;
        compressible.set_number(3);
        compressible.set_payload(std::string(5000, 'z'));

        context.debugBinary(large);
        context.debugBinary(small);
        context.debugBinary(empty);
        context.debugBinary(compressible);
        // Three parts of the large message plus one message for each of the other three make six.
        const auto messages = waitOn(context.getAnchor()->id(), 6);
        ASSERT_EQ(6u, messages.size());

        for (const DltReceived& message : messages) {
            // The reader stops after an empty argument, which the empty message's part is.
            ASSERT_EQ(message.bytes(2).empty() ? 3u : 5u, message.m_Arguments.size());
            // The text form checked next would look the same for another integer width, so the
            // type is checked separately.
            EXPECT_EQ(DLT_TYPE_SINT | 3, message.typeInfo(0)) << "marker as signed 32-bit";
            EXPECT_EQ(std::to_string(ExtendedHeader::protobufMarker), message.text(0));
            EXPECT_EQ(LEVEL_DEBUG, message.m_Level);
        }
        // The large message: three parts of 924, 924 and 152 bytes with one message id.
        std::string joined;
        uint32_t messageId = 0;
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            // The hash travels as a signed 32-bit number, so a value above 2147483647 is printed
            // as negative; without the cast the texts would differ.
            EXPECT_EQ(std::to_string(int32_t(typeHash)), messages[i].text(1));
            const std::string part = messages[i].bytes(2);
            EXPECT_EQ(i < 2 ? 924u : 152u, part.size());
            joined += part;
            const NDltTender::DltTender tender = tenderOf(messages[i], 4);
            EXPECT_EQ(3u, tender.segments());
            EXPECT_EQ(i, tender.segment());
            if (i == 0) messageId = tender.messageid();
            EXPECT_EQ(messageId, tender.messageid());
            EXPECT_FALSE(tender.has_compression());
        }
        EXPECT_EQ(large.SerializeAsString(), joined);

        // A message that fits into one part carries no segment fields at all, rather than "segment
        // 0 of 1".
        const NDltTender::DltTender whole = tenderOf(messages[3], 4);
        EXPECT_FALSE(whole.has_segments());
        EXPECT_FALSE(whole.has_segment());
        EXPECT_FALSE(whole.has_messageid());
        EXPECT_EQ(small.SerializeAsString(), messages[3].bytes(2));

        EXPECT_EQ("", messages[4].bytes(2)) << "an empty message still makes one DLT message";

        const NDltTender::DltTender zipped = tenderOf(messages[5], 4);
        EXPECT_EQ(NDltTender::DltTender::ZLIB, zipped.compression());
        const std::string compressed = messages[5].bytes(2);
        // The buffer has the full original size, since uncompress() needs room for the whole
        // result. If less came out, the zero bytes left at the end would make the comparison fail.
        std::string restored(compressible.ByteSizeLong(), '\0');
        uLongf length = uLongf(restored.size());
        ASSERT_EQ(Z_OK, uncompress(reinterpret_cast<Bytef*>(&restored[0]), &length,
                                   reinterpret_cast<const Bytef*>(compressed.data()),
                                   uLong(compressed.size())));
        EXPECT_EQ(compressible.SerializeAsString(), restored);
    });
}

TEST_F(DltLibrary, PartsRefusedByTheLevelAreNotWritten) {
    withDaemon([&] {
        install();
        Context::setLogContainerMaxSize(1024);
        auto anchor = std::make_shared<Anchor>("qz.test.Refused", "RFSD");
        // The context admits errors but not debug messages, so the 3005-byte message below is
        // refused although it would need several parts.
        ASSERT_TRUE(m_Logger->registerContext(anchor, LEVEL_ERROR, 1));
        qztest::Required large;
        large.set_number(1);
        large.set_payload(randomBytes(3000));
        EXPECT_FALSE(m_Logger->logMessage(anchor, LEVEL_DEBUG, large, makeDltTender()));
        // Logged after the refused message on the same context: any part that had slipped out
        // would arrive ahead of this marker and be counted with it.
        EXPECT_TRUE(m_Logger->logText(anchor, "end marker", "", LEVEL_ERROR, 0, makeDltTender()));
        const auto messages = waitOn("RFSD", 1);
        ASSERT_EQ(1u, messages.size());
        EXPECT_EQ("end marker", messages[0].text(0));
    });
}

TEST_F(DltLibrary, AnchorsShareContextsByIdAndUnannouncedLinesAreDropped) {
    withDaemon([&] {
        install();
        auto first = std::make_shared<Anchor>("qz.test.First", "SHRD");
        auto second = std::make_shared<Anchor>("qz.test.Second", "SHRD");
        m_Logger->registerContext(first, LEVEL_VERBOSE, 1);
        m_Logger->registerContext(second, LEVEL_VERBOSE, 1);
        // Checked first because two null handles would also compare equal.
        ASSERT_NE(nullptr, first->handlePointer());
        EXPECT_EQ(first->handlePointer(), second->handlePointer());

        auto never = std::make_shared<Anchor>("qz.test.Never", "NEVR");
        EXPECT_FALSE(m_Logger->logText(never, "dropped", "", LEVEL_ERROR, 0, makeDltTender()));
        m_Logger->logText(second, "through the shared context", "", LEVEL_WARN, 0, makeDltTender());
        const auto messages = waitOn("SHRD", 1);
        ASSERT_EQ(1u, messages.size());
        EXPECT_EQ("through the shared context", messages[0].text(0));
        // The dropped line was logged before the shared one, which has arrived by now, so finding
        // nothing here doesn't just mean looking too early.
        EXPECT_TRUE(onContext(m_Daemon->received(APP), "NEVR").empty());
    });
}

TEST_F(DltLibrary, StartupQueueIsReplayedIntoTheLibrary) {
    withDaemon([&] {
        ContextStandard context("qz.test.Early", 0x1F | 0x400);
        // No logger is installed yet, so these lines wait in the startup queue until install()
        // replays them.
        for (int i = 0; i < 20; ++i) context.debug("early %d", i);
        qztest::Required message;
        message.set_number(5);
        context.warnBinary(message);
        install();
        context.debug("after");
        const auto messages = waitOn(context.getAnchor()->id(), 22);
        ASSERT_EQ(22u, messages.size());
        for (int i = 0; i < 20; ++i) EXPECT_EQ("early " + std::to_string(i), messages[size_t(i)].text(0));
        // A protobuf message queued before install() is not replayed as such. A text line naming
        // its type hash takes its place, at the same position and level, so the total is 20 + 1 +
        // 1 = 22.
        EXPECT_EQ("DltLibraryLogger BinMessage not implemented: discard message hash=" +
                      std::to_string(qz::base::strings::hash("qztest.Required", 0)),
                  messages[20].text(0));
        EXPECT_EQ(LEVEL_WARN, messages[20].m_Level);
        EXPECT_EQ("after", messages[21].text(0));
    });
}

TEST_F(DltLibrary, ThreadsLoggingIntoOneContextProduceWholeLines) {
    withDaemon([&] {
        install();
        ContextStandard context("qz.test.Threads", 0x1F | 0x400);
        constexpr int THREADS = 4;
        constexpr int LINES = 100;
        std::vector<std::thread> threads;
        for (int t = 0; t < THREADS; ++t) {
            threads.emplace_back([&context, t] {
                for (int i = 0; i < LINES; ++i) context.debug("thread %d line %d end", t, i);
            });
        }
        // The threads hold the context by reference, so they must finish before it goes out of
        // scope.
        for (auto& thread : threads) thread.join();
        const auto messages = waitOn(context.getAnchor()->id(), THREADS * LINES);
        ASSERT_EQ(size_t(THREADS * LINES), messages.size());
        std::map<int, int> next;
        for (const DltReceived& message : messages) {
            int t = -1, i = -1;
            char end[4] = {};
            // A line cut short or mixed with another would not yield all three values. The width
            // in %3s leaves room for the terminating zero in end[4].
            ASSERT_EQ(3, std::sscanf(message.text(0).c_str(), "thread %d line %d %3s", &t, &i, end));
            EXPECT_STREQ("end", end);
            // Lines of different threads may interleave freely, but each thread's own lines must
            // arrive as 0, 1, 2 and so on. The map starts a new thread's counter at 0.
            EXPECT_EQ(next[t]++, i);
        }
    });
}

}  // namespace
