/*
 * Checks how a logger takes hold of process-wide state, such as the ids, the output mask and the
 * context registry, and how choosing an output swaps the message logger or its stream. Lines are
 * written through a Context and read back from a file, from callback frames or from a recorder;
 * bodiesOf cuts frames apart and textsOf keeps the lines of one context. The later tests feed mask
 * definitions to LogBag and read the result from the context's flags. Because this state outlives
 * a single test, the fixtures clear the message logger afterwards.
 */
#include "LoggerTestSupport.h"
#include "log/ContextImplementation.h"
#include "log/DltDaemonLogger.h"
#include "log/DltStreamLogger.h"
#include "log/Header.h"
#include "log/LogBag.h"
#include "log/LogContentQueue.h"
#include "log/LogFileStream.h"
#include "log/LoggerImplementation.h"
#include "qztest/OwnProcess.h"
#include "qztest/TempDir.h"

#include <gtest/gtest.h>

namespace {

using namespace qz::base::log;
using qztest::bigEndian16;
using qztest::parseBody;

// The message bodies of a log file or a callback's frames.
std::vector<std::string> bodiesOf(const std::string& bytes, bool withStorageHeader) {
    std::vector<std::string> bodies;
    const size_t skip = withStorageHeader ? 16 : 0;
    size_t at = 0;
    // A frame needs at least its optional storage header and the 4 bytes up to the end of the
    // length field before that field can be read.
    while (at + skip + 4 <= bytes.size()) {
        if (withStorageHeader && bytes.compare(at, 4, "DLT\x01") != 0) break;
        const size_t length = bigEndian16(bytes, at + skip + 2);
        // A length below 4 would make length - 4 wrap around, and a 0 without storage header would
        // leave the position where it is and loop forever. A frame cut off at the end of the data
        // is left out.
        if (length < 4 || at + skip + length > bytes.size()) break;
        bodies.push_back(bytes.substr(at + skip + 4, length - 4));
        // The length field does not count the storage header, so both are added: a 3-byte body has
        // length 7 and moves the position by 23 with the header, by 7 without.
        at += skip + length;
    }
    return bodies;
}

// Texts of the lines the context wrote, found by its id in the bodies.
std::vector<std::string> textsOf(const std::vector<std::string>& bodies, const Context& context) {
    std::vector<std::string> out;
    const std::string id = context.getAnchor()->id();
    for (const std::string& body : bodies) {
        const qztest::DltBody parsed = parseBody(body);
        // Log files also carry lines of other contexts, so the id decides. Protobuf payloads are
        // passed over because their first argument is not a line of text.
        if (parsed.m_Header.m_ContextId == id && !parsed.m_Header.isProtobufPayload()) {
            out.push_back(parsed.text(0));
        }
    }
    return out;
}

// The defaults lie within the accepted limits, so a logger made without arguments gives no
// warnings about its sizes. The mask comes to 0xC0F, that is 0xD0F without the 0x100 bit.
std::unique_ptr<LoggerImplementation> makeLogger(unsigned containerSize = 10024,
                                                 uint32_t capacity = 10000,
                                                 std::vector<std::string> definitions = {}) {
    return std::make_unique<LoggerImplementation>("APPL", "the application", "ECU7", definitions,
                                                  0xD0F & ~0x100u, containerSize, capacity, true,
                                                  false);
}

// The temporary directory is a member, so it outlasts the loggers and streams that are local to a
// test body and still have files open in it.
class LoggerImplementationTest : public ::testing::Test {
protected:
    void TearDown() override { setMessageLogger(nullptr); }
    qztest::TempDir m_Dir;
};

TEST_F(LoggerImplementationTest, ConstructionSetsTheProcessWideValues) {
    auto logger = makeLogger(2048, 500);
    EXPECT_EQ("ECU7", getEcuId());
    EXPECT_EQ("APPL", getApplicationName());
    EXPECT_EQ(0xD0Fu & ~0x100u, getOutputMask());
    EXPECT_EQ(2048u, Context::getLogContainerMaxSize());
    EXPECT_EQ(500u, logger->contentQueue()->capacity());
    EXPECT_TRUE(Context::getContextLogging() != nullptr);
    // Construction alone chooses no output, so the logger is neither started nor ready until a
    // stream or back end is set.
    EXPECT_FALSE(logger->isReady());
    EXPECT_FALSE(logger->isStarted());
    logger.reset();
    EXPECT_TRUE(Context::getContextLogging() == nullptr) << "the registry goes with the logger";
}

TEST_F(LoggerImplementationTest, SizesOutsideWhatWorksAreHeldAndReported) {
    struct Case {
        unsigned containerSize;
        uint32_t capacity;
        unsigned usedContainer;
        uint32_t usedCapacity;
        size_t warnings;
    } cases[] = {
        {10024, 10000, 10024, 10000, 0},
        {0, 0, MIN_CONTAINER_SIZE, LoggerImplementation::DEFAULT_QUEUE_CAPACITY, 2},
        {100, 1, MIN_CONTAINER_SIZE, 1, 1},
        {65535, 4294967295u, MAX_CONTAINER_SIZE, LoggerImplementation::MAX_QUEUE_CAPACITY, 2},
        {MAX_CONTAINER_SIZE, LoggerImplementation::MAX_QUEUE_CAPACITY, MAX_CONTAINER_SIZE,
         LoggerImplementation::MAX_QUEUE_CAPACITY, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.containerSize) + "/" + std::to_string(c.capacity));
        // A fresh recorder for each case keeps the warnings of earlier cases out of the count.
        qztest::RecordingScope log;
        auto logger = makeLogger(c.containerSize, c.capacity);
        EXPECT_EQ(c.usedContainer, Context::getLogContainerMaxSize());
        EXPECT_EQ(c.usedCapacity, logger->queueCapacity());
        EXPECT_EQ(c.usedCapacity, logger->contentQueue()->capacity());
        EXPECT_EQ(c.warnings, log->texts("qz::base::log::LoggerImplementation").size());
    }
}

TEST_F(LoggerImplementationTest, FileStreamGetsEarlierAndLaterLines) {
    Context context("qz::test::Writer");
    setOutputMask(0xD0F & ~0x100u);
    // The registry has to exist before the line is written, since it is what keeps the line until
    // a logger arrives.
    ensureGlobalContextLogging();
    context.warn("before the logger");  // waits in the start-up queue
    const std::string path = m_Dir.file("out.dlt");
    {
        // The inner block destroys the logger, and with it the file stream, before the file is
        // read.
        auto logger = makeLogger();
        EXPECT_TRUE(logger->addFileStream(path, true));
        EXPECT_TRUE(logger->isStarted());
        EXPECT_TRUE(logger->isReady());
        EXPECT_TRUE(std::dynamic_pointer_cast<DltStreamLogger>(logger->messageLogger()) != nullptr);
        EXPECT_EQ(logger->messageLogger(), logger->currentMessageLogger());
        context.warn("after the logger");
        EXPECT_EQ(0u, logger->queuedCount());
    }
    const auto texts = textsOf(bodiesOf(qztest::readFile(path), true), context);
    EXPECT_EQ((std::vector<std::string>{"before the logger", "after the logger"}), texts);
}

TEST_F(LoggerImplementationTest, SecondFileStreamTakesOverAndTheFirstStopsGrowing) {
    Context context("qz::test::Second");
    auto logger = makeLogger();
    const std::string first = m_Dir.file("first.dlt");
    // The old text has to go when the file is opened. Left in front, its bytes "al" would be read
    // as the length 0x616C, or 24940, and bodiesOf would stop without a single body.
    const std::string second = m_Dir.write("second.dlt", "stale");
    logger->addFileStream(first, false);
    context.warn("one");
    logger->addFileStream(second, false);
    context.warn("two");
    // Taken while the second stream is already in use, so the next line must not change it. The
    // list check below also rules out that "two" went to the first file.
    const size_t firstSize = qztest::readFile(first).size();
    context.warn("three");
    EXPECT_EQ(firstSize, qztest::readFile(first).size());
    EXPECT_EQ((std::vector<std::string>{"one"}), textsOf(bodiesOf(qztest::readFile(first), false), context));
    EXPECT_EQ((std::vector<std::string>{"two", "three"}),
              textsOf(bodiesOf(qztest::readFile(second), false), context));
}

TEST_F(LoggerImplementationTest, CallbackStreamAndOtherBackEnds) {
    Context context("qz::test::Targets");
    auto logger = makeLogger();
    std::vector<std::string> frames;
    EXPECT_TRUE(logger->setCallback([&](const uint8_t* data, uint32_t length) {
        frames.emplace_back(reinterpret_cast<const char*>(data), length);
    }));
    context.warn("to the host");
    std::string all;
    // Without storage headers the frames can simply be joined, as bodiesOf finds the next one by
    // the length field.
    for (const std::string& frame : frames) all += frame;
    EXPECT_EQ((std::vector<std::string>{"to the host"}), textsOf(bodiesOf(all, false), context));

    // Nothing exists at this path, yet the switch succeeds: the daemon logger is put in place
    // without its FIFO.
    EXPECT_TRUE(logger->useDltDaemon(m_Dir.file("no-fifo")));
    EXPECT_TRUE(std::dynamic_pointer_cast<DltDaemonLogger>(logger->messageLogger()) != nullptr);

    auto recorder = std::make_shared<qztest::RecordingLogger>();
    EXPECT_TRUE(logger->useMessageLogger(recorder));
    context.warn("recorded");
    EXPECT_EQ((std::vector<std::string>{"recorded"}), recorder->texts("qz::test::Targets"));
    // A null logger is refused, and the return value tells the caller so.
    EXPECT_FALSE(logger->useMessageLogger(nullptr));
}

TEST_F(LoggerImplementationTest, SocketAndIpcOutputsChangeNothingInThisBuild) {
    auto logger = makeLogger();
    EXPECT_FALSE(logger->addSocketServer(3490, false)) << "no message logger held yet";
    EXPECT_FALSE(logger->useIpcClient("127.0.0.1", 3490));
    const std::string path = m_Dir.file("kept.dlt");
    logger->addFileStream(path, true);
    const auto stream = logger->outputStream();
    // Returns true now that the file stream has brought a message logger, though the stream itself
    // is not replaced. The result therefore does not tell whether a socket is in use.
    EXPECT_TRUE(logger->addSocketClient("127.0.0.1", 3490, false));
    EXPECT_FALSE(logger->startIpcServer(3491));
    EXPECT_EQ(stream, logger->outputStream()) << "the previous stream stays in place";
}

TEST_F(LoggerImplementationTest, StartAppliesTheContextDefinitions) {
    Context guided("qz::guidance::Controller");
    Context other("qz::map::Controller");
    // A definition is a name pattern, then a blank or tab, then a hexadecimal mask with or without
    // 0x. Both contexts were made before the logger, so the masks have to reach contexts that
    // already exist.
    auto logger = makeLogger(10024, 10000, {"qz::guidance::.* 1f", "qz::map::.*\t0x8"});
    logger->ensureStarted();
    EXPECT_EQ(0x1fu, guided.implementation().flags() & ENABLE_MASK_BITS);
    EXPECT_EQ(0x8u, other.implementation().flags() & ENABLE_MASK_BITS);
}

// The recorder is a member, so it is in place before a test makes its contexts, and pattern masks
// are cleared before and after each test.
class LogBagTest : public ::testing::Test {
protected:
    uint32_t maskOf(const Context& context) const {
        // The flags word holds more than the mask, so the other bits are cut off before comparing.
        return context.implementation().flags() & ENABLE_MASK_BITS;
    }
    qztest::RecordingScope m_Log;
};

TEST_F(LogBagTest, DefinitionsSetPatternMasks) {
    struct Case {
        std::string definition;
        uint32_t mask;
    } cases[] = {
        {"qz::bag::A 1f", 0x1f},
        {"  qz::bag::A\t\t0x1F  ", 0x1f},
        {"qz::bag::A 0X10", 0x10},
        {"qz::bag::A xyz", DEFAULT_MASK},
        {"qz::bag::A 3343", 0x3343},  // masks are hexadecimal
        {"qz::bag::A ", DEFAULT_MASK},
        {"qz::bag::.* 4", 0x4},
    };
    // One context serves all cases, so a later definition has to replace the mask of the one
    // before. "xyz" follows 0x10 and must bring the default back, not leave 0x10 standing.
    Context context("qz::bag::A");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.definition);
        LogBag::parseContextDefinitions({c.definition});
        EXPECT_EQ(c.mask, maskOf(context));
    }
    EXPECT_TRUE(m_Log->texts("qz::base::log::LogBag").empty());
}

TEST_F(LogBagTest, EntryWithoutBlankIsReportedAndSkipped) {
    // A released registry leaves the bag's own context switched off for the rest of the process.
    qztest::inOwnProcess([&] {
        Context context("qz::bag::B");
        // The entry in the middle lacks a mask and must not stop the list: the third one still
        // applies and replaces 0x2 by 0x1.
        LogBag::parseContextDefinitions({"qz::bag::B 2", "qz::bag::B", "qz::bag::B\t1"});
        EXPECT_EQ(0x1u, maskOf(context));
        EXPECT_EQ((std::vector<std::string>{"Invalid 'Context' definition: qz::bag::B"}),
                  m_Log->texts("qz::base::log::LogBag"));
    });
}

TEST_F(LogBagTest, MaskTextSkipsCommentsAndEmptyLinesSilently) {
    Context context("qz::bag::C");
    // The comment holds what looks like a valid definition and is still skipped. Of the two real
    // ones the later wins, so the mask ends at 0x11, not 0x10. Unlike in parseContextDefinitions,
    // a line without a blank is not reported.
    parseContextMaskText("# comment qz::bag::C 8\n\nqz::bag::C 10\r\nnoblank\nqz::bag::C\t11\n");
    EXPECT_EQ(0x11u, maskOf(context));
    EXPECT_TRUE(m_Log->texts("qz::base::log::LogBag").empty());
}

}  // namespace
