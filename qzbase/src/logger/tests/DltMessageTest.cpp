/*
 * Checks the byte layout and the delivery rules of two DLT loggers and of the DLT header class.
 * The stream logger writes message bodies into a recording stream; the daemon logger writes framed
 * records into a FIFO whose read end the test holds. One test compares the output of both byte for
 * byte. The identifiers, output mask, container size and DLT_PIPE_DIR are process-wide, so a test
 * must have them in place before it builds a logger that depends on them.
 */
#include "LoggerTestSupport.h"
#include "log/DltDaemonLogger.h"
#include "log/DltStreamLogger.h"
#include "log/DltTender.h"
#include "log/Header.h"
#include "qztest/CaseName.h"
#include "qztest/TempDir.h"
#include "strings/Hash.h"
#include "tests/LoggerTestMessages.pb.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace qz::base::log;
using qztest::bigEndian16;
using qztest::bigEndian32;
using qztest::DltBody;
using qztest::littleEndian32;
using qztest::parseBody;
using qztest::splitRecords;

// The fixed seed gives the same bytes on each run. Random bytes do not compress, so the expected
// part sizes follow from the plain serialised size.
std::string randomBytes(size_t n, unsigned seed = 7) {
    std::mt19937 generator(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = char(generator());
    return bytes;
}

// A blob message whose serialisation has exactly the given size (at least 130 bytes).
NLoggerTest::Blob blobOfSerialisedSize(size_t size) {
    NLoggerTest::Blob blob;
    blob.set_data(randomBytes(size - 3));  // tag and a two-byte length
    return blob;
}

NDltTender::DltTender tender() {
    NDltTender::DltTender t;
    t.set_pid(42);
    t.set_tid(7);
    return t;
}

std::shared_ptr<Anchor> anchor(const char* id = "CTX") {
    return std::make_shared<Anchor>("qz::test::Messages", id);
}

// Process-wide identifiers as logging initialisation would set them.
class DltIdentity : public ::testing::Test {
protected:
    void SetUp() override {
        setEcuId("ECU1");
        setApplicationName("APP");
        setOutputMask(0xD0F & ~0x100u);
    }
    // Puts back the names and the environment variable. The output mask and the container size
    // stay as the last test set them, so a test whose result depends on one must set it itself.
    void TearDown() override {
        setEcuId("ECU?");
        setApplicationName("?");
        unsetenv("DLT_PIPE_DIR");
    }
};

using DltStreamLoggerTest = DltIdentity;

// A part is the container size less 100 bytes for the headers and the tender.
TEST(ProtobufPartSize, IsTheContainerSizeLessTheReserve) {
    // A container of 101 still leaves a part of 1 byte, but 100 would leave none, so 100 and 0 are
    // treated like 256, giving 156. At the other end 70000 is held to 60000, giving 59900.
    const struct {
        unsigned container;
        std::size_t part;
    } cases[] = {{10024, 9924}, {1024, 924}, {150, 50}, {101, 1},
                 // No part left: the smallest configurable size; past the frame's bound: that.
                 {100, 156}, {0, 156}, {60000, 59900}, {70000, 59900}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.container);
        EXPECT_EQ(c.part, qz::base::log::protobufPartSize(c.container));
    }
}

TEST_F(DltStreamLoggerTest, TextBodyLayout) {
    auto stream = std::make_shared<qztest::RecordingStream>();
    DltStreamLogger logger(stream);
    const NDltTender::DltTender t = tender();
    EXPECT_TRUE(logger.logText(anchor(), "abc", "", LEVEL_ERROR, 0x12345, t));
    ASSERT_EQ(1u, stream->m_Written.size());
    const std::string& body = stream->m_Written[0];
    const std::string tenderBytes = t.SerializeAsString();
    ASSERT_EQ(4 + 4 + 10 + 9 + 8 + 6 + tenderBytes.size(), body.size());
    EXPECT_EQ("ECU1", body.substr(0, 4));
    EXPECT_EQ(std::string("\x00\x01\x23\x45", 4), body.substr(4, 4));
    // Level 2 for error in the upper four bits, and the verbose bit 0x01; an info message gives
    // 0x41.
    EXPECT_EQ(0x21, uint8_t(body[8]));
    EXPECT_EQ(3, uint8_t(body[9]));
    EXPECT_EQ(std::string("APP\0", 4), body.substr(10, 4));
    EXPECT_EQ(std::string("CTX\0", 4), body.substr(14, 4));
    // Type 0x200 marks a string, followed by the length 3 without a terminating zero. The literal
    // is split in two because a hex escape swallows the hex digits after it, and a, b and c are
    // such digits.
    EXPECT_EQ(std::string("\x00\x02\x00\x00\x03\x00" "abc", 9), body.substr(18, 9));
    // 0x43 is an unsigned 32-bit argument. Its type stands at 18 + 9 = 27, its value at 31, the
    // raw type 0x400 at 35, and the tender's bytes at 41 after a two-byte length.
    EXPECT_EQ(0x43u, littleEndian32(body, 27));
    EXPECT_EQ(dltTenderTypeHash(), littleEndian32(body, 31));
    EXPECT_EQ(0x400u, littleEndian32(body, 35));
    EXPECT_EQ(tenderBytes, body.substr(41));
}

TEST_F(DltStreamLoggerTest, ArgumentListsPerOperation) {
    auto stream = std::make_shared<qztest::RecordingStream>();
    DltStreamLogger logger(stream);
    const NDltTender::DltTender t = tender();
    logger.logText(anchor(), "text", "limiter report", LEVEL_WARN, 1, t);
    logger.contextMessage(anchor("ID42"), 0xD0F, "", 2, t);
    logger.logBinary(anchor(), 0xCAFEBABE, "\x01\x02", LEVEL_DEBUG, 3, t);
    EXPECT_TRUE(logger.registerContext(anchor(), LEVEL_DEBUG, 0));
    ASSERT_EQ(3u, stream->m_Written.size()) << "registerContext writes nothing";

    const DltBody text = parseBody(stream->m_Written[0]);
    EXPECT_EQ(4, text.m_Header.m_ArgumentCount);
    EXPECT_EQ("text", text.text(0));
    EXPECT_EQ("limiter report", text.text(1));
    EXPECT_EQ(LEVEL_WARN, text.level());

    const DltBody context = parseBody(stream->m_Written[1]);
    // An announcement is sent as info under the fixed id CTXT; the announced context's name and
    // id, the mask in decimal and the text travel as arguments 0 to 3.
    EXPECT_EQ("CTXT", context.m_Header.m_ContextId);
    EXPECT_EQ(LEVEL_INFO, context.level());
    EXPECT_EQ(6, context.m_Header.m_ArgumentCount);
    EXPECT_EQ("qz::test::Messages", context.text(0));
    EXPECT_EQ("ID42", context.text(1));
    EXPECT_EQ("3343", context.text(2));
    EXPECT_EQ("", context.bytes(3)) << "an empty text is a string of length 0";

    const DltBody binary = parseBody(stream->m_Written[2]);
    EXPECT_TRUE(binary.m_Header.isProtobufPayload());
    EXPECT_EQ(std::string("TORP"), binary.bytes(0));
    // The type hash is written as a signed decimal number: 0xCAFEBABE becomes -889275714, so a
    // reader has to convert it back before comparing it with an unsigned hash.
    EXPECT_EQ(std::to_string(int32_t(0xCAFEBABE)), binary.text(1));
    EXPECT_EQ("\x01\x02", binary.bytes(2));
    EXPECT_EQ(42u, binary.tender().pid());
}

TEST_F(DltStreamLoggerTest, WithoutStreamNothingIsWritten) {
    DltStreamLogger logger(nullptr);
    const NDltTender::DltTender t = tender();
    EXPECT_FALSE(logger.contextMessage(anchor(), 1, "x", 0, t));
    EXPECT_FALSE(logger.logText(anchor(), "x", "", LEVEL_ERROR, 0, t));
    EXPECT_FALSE(logger.logBinary(anchor(), 1, "x", LEVEL_ERROR, 0, t));
    EXPECT_FALSE(logger.logMessage(anchor(), LEVEL_ERROR, NLoggerTest::Blob(), t));
}

// The protobuf carriage shared by both loggers.
struct PartCase {
    const char* what;
    unsigned containerSize;
    size_t serialisedSize;
    std::vector<size_t> parts;
};

QZ_CASE_PRINTS_NAME(PartCase)

class MessageParts : public DltIdentity, public ::testing::WithParamInterface<PartCase> {};

TEST_P(MessageParts, StreamLoggerCutsIntoParts) {
    const PartCase& c = GetParam();
    Context::setLogContainerMaxSize(c.containerSize);
    auto stream = std::make_shared<qztest::RecordingStream>();
    DltStreamLogger logger(stream);
    const NLoggerTest::Blob blob = blobOfSerialisedSize(c.serialisedSize);
    ASSERT_EQ(c.serialisedSize, blob.ByteSizeLong());
    logger.logMessage(anchor(), LEVEL_DEBUG, blob, tender());

    ASSERT_EQ(c.parts.size(), stream->m_Written.size());
    std::string joined;
    for (size_t i = 0; i < c.parts.size(); ++i) {
        const DltBody part = parseBody(stream->m_Written[i]);
        EXPECT_EQ(std::to_string(int32_t(qz::base::strings::hash("NLoggerTest.Blob", 0))),
                  part.text(1));
        EXPECT_EQ(c.parts[i], part.bytes(2).size());
        joined += part.bytes(2);
        const NDltTender::DltTender t = part.tender();
        EXPECT_EQ(42u, t.pid());
        // A message that fits in one part has no segment fields. Otherwise the tender carries the
        // total, a zero-based index and a message id shared by the parts, which a reader needs to
        // sort and join them.
        if (c.parts.size() == 1) {
            EXPECT_FALSE(t.has_segments());
            EXPECT_FALSE(t.has_messageid());
        } else {
            EXPECT_EQ(c.parts.size(), t.segments());
            EXPECT_EQ(i, t.segment());
            EXPECT_EQ(parseBody(stream->m_Written[0]).tender().messageid(), t.messageid());
        }
    }
    EXPECT_EQ(blob.SerializeAsString(), joined);
}

// With 924 bytes to a part, 2000 gives 924 + 924 + 152. Containers of 20 and 0 both fall back to
// parts of 156, so 400 gives 156 + 156 + 88.
INSTANTIATE_TEST_SUITE_P(
    Sizes, MessageParts,
    ::testing::Values(PartCase{"three parts", 1024, 2000, {924, 924, 152}},
                      PartCase{"exactly one part", 1024, 924, {924}},
                      PartCase{"default container", 10024, 9000, {9000}},
                      PartCase{"container too small is held to the minimum", 20, 400, {156, 156, 88}},
                      PartCase{"container zero", 0, 200, {156, 44}}),
    [](const ::testing::TestParamInfo<PartCase>& info) {
        std::string name = info.param.what;
        for (char& ch : name) {
            // googletest accepts letters, digits and underscores in a test name, so "three parts"
            // becomes three_parts. The cast matters because isalnum is undefined for negative char
            // values.
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

TEST_F(DltStreamLoggerTest, CompressiblePayloadIsMarkedInTheTender) {
    auto stream = std::make_shared<qztest::RecordingStream>();
    DltStreamLogger logger(stream);
    NLoggerTest::Blob blob;
    blob.set_data(std::string(5000, 'z'));
    logger.logMessage(anchor(), LEVEL_DEBUG, blob, tender());
    ASSERT_EQ(1u, stream->m_Written.size());
    const DltBody body = parseBody(stream->m_Written[0]);
    EXPECT_EQ(NDltTender::DltTender::ZLIB, body.tender().compression());
    EXPECT_LT(body.bytes(2).size(), 1000u);
}

// Lower numbers are more severe. The replacement text is raised to warning if the message was less
// severe, and otherwise keeps its level, so debug turns into warning while error and fatal stay.
TEST_F(DltStreamLoggerTest, MessageWithoutRequiredFieldsBecomesAWarningText) {
    struct Case {
        int level;
        int expected;
    } cases[] = {{LEVEL_VERBOSE, LEVEL_WARN}, {LEVEL_DEBUG, LEVEL_WARN}, {LEVEL_ERROR, LEVEL_ERROR},
                 {LEVEL_FATAL, LEVEL_FATAL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        auto stream = std::make_shared<qztest::RecordingStream>();
        DltStreamLogger logger(stream);
        logger.logMessage(anchor(), c.level, NLoggerTest::WithRequired(), tender());
        ASSERT_EQ(1u, stream->m_Written.size());
        const DltBody body = parseBody(stream->m_Written[0]);
        EXPECT_EQ(c.expected, body.level());
        EXPECT_EQ("Can't serialize message of type \"NLoggerTest.WithRequired\" because it is "
                  "missing required fields",
                  body.text(0));
    }
}

TEST(DltHeader, LengthIsFilledInAndStorageHeaderComesFirst) {
    Header header;
    header.setEcu("ECU1");
    header.setTimestamp(0x01020304);
    header.setApplicationId("APP");
    header.setContextId("CTX");
    header.setLogInfo(LEVEL_INFO);
    header.addUInt32(7);
    std::string plain;
    ASSERT_TRUE(header.write(plain));
    // 0x15 is 0x10 for the timestamp, 0x04 for the ECU id and 0x01 for the extended header. These
    // flags fix the offsets: ECU id at 4, timestamp at 8, extended header at 12.
    EXPECT_EQ(0x15, uint8_t(plain[0]));
    EXPECT_EQ(plain.size(), bigEndian16(plain, 2));
    EXPECT_EQ(0x01020304u, bigEndian32(plain, 8));
    EXPECT_EQ(0x41, uint8_t(plain[12]));

    std::string stored;
    ASSERT_TRUE(header.write(stored, true));
    EXPECT_EQ(std::string("DLT\x01", 4), stored.substr(0, 4));
    EXPECT_EQ("ECU1", stored.substr(12, 4));
    // The storage header takes 16 bytes, with the ECU id in its last four. The message behind it
    // is unchanged, so its length field does not count the storage header.
    EXPECT_EQ(plain, stored.substr(16));

    Header huge;
    // Even when cut, the first argument takes 4 + 2 + 65535 = 65541 bytes, more than 16 bits can
    // count. The refusal leaves the output string as it was, so the caller does not end up with a
    // partial message.
    huge.addRaw(std::string(70000, 'x'));  // the argument is cut at 65535 bytes when written
    huge.addRaw(std::string(100, 'x'));
    std::string out = "untouched";
    EXPECT_FALSE(huge.write(out)) << "a message the 16-bit length cannot hold is refused";
    EXPECT_EQ("untouched", out);
}

// The read end of a FIFO in a temporary directory; the logger under test opens the write end.
class Fifo {
public:
    explicit Fifo(const std::string& path) : m_Path(path) {
        mkfifo(path.c_str(), 0600);
        // Non-blocking, so that opening returns before a writer exists and readAll ends on an
        // empty pipe. A Fifo has to be created before the logger: opening the write end without a
        // reader would wait or fail.
        m_Fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    }
    ~Fifo() { closeReader(); }
    // Drains what is in the pipe at this moment. The loop ends on 0, when no writer is left, or on
    // -1, when the pipe is empty or the reader is closed.
    std::string readAll() {
        std::string out;
        char buffer[65536];
        ssize_t n;
        while ((n = read(m_Fd, buffer, sizeof(buffer))) > 0) out.append(buffer, size_t(n));
        return out;
    }
    void closeReader() {
        if (m_Fd >= 0) close(m_Fd);
        m_Fd = -1;
    }
    int fd() const { return m_Fd; }
    const std::string& path() const { return m_Path; }

private:
    std::string m_Path;
    int m_Fd = -1;
};

class DltDaemonLoggerTest : public DltIdentity {
protected:
    void SetUp() override {
        DltIdentity::SetUp();
        setOutputMask(0xD0F & ~0x100u);  // announce bit 0x400 on
        Context::setLogContainerMaxSize(10024);  // the configuration's default
    }
    qztest::TempDir m_Dir;
};

// A non-empty DLT_PIPE_DIR names a directory, takes precedence and gets /dlt appended. An empty
// one counts as unset; then the given path is used with surrounding white space removed, or
// /var/tmp/dlt if it is empty.
TEST_F(DltDaemonLoggerTest, FifoPathRule) {
    struct Case {
        const char* environment;  // null: unset
        const char* given;
        std::string expected;
        bool fromEnvironment;
    } cases[] = {
        {"/tmp/x", "/var/run/dlt", "/tmp/x/dlt", true},
        {"", "", "/var/tmp/dlt", false},
        {nullptr, "", "/var/tmp/dlt", false},
        {nullptr, " /run/dlt\n", "/run/dlt", false},
        {nullptr, "\t\r /run/x \t", "/run/x", false},
        {"", "/given", "/given", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        if (c.environment != nullptr) {
            setenv("DLT_PIPE_DIR", c.environment, 1);
        } else {
            unsetenv("DLT_PIPE_DIR");
        }
        // Starts as the opposite of the expected value, so the check fails if the function leaves
        // the flag unwritten.
        bool fromEnvironment = !c.fromEnvironment;
        EXPECT_EQ(c.expected, DltDaemonLogger::choosePipePath(c.given, fromEnvironment));
        EXPECT_EQ(c.fromEnvironment, fromEnvironment);
    }
}

TEST_F(DltDaemonLoggerTest, RecordLayout) {
    Fifo fifo(m_Dir.file("dlt"));
    setenv("DLT_PIPE_DIR", m_Dir.path().c_str(), 1);
    // Must exist before the logger, which reports the chosen pipe while it is being constructed.
    qztest::RecordingScope log;
    DltDaemonLogger logger("");
    ASSERT_TRUE(logger.isOpen());
    EXPECT_EQ((std::vector<std::string>{"use pipe " + fifo.path() + " set by DLT_PIPE_DIR"}),
              log->texts("qz::base::log::DltDaemonLogger"));

    const NDltTender::DltTender t = tender();
    logger.logText(anchor(), "abc", "", LEVEL_INFO, 0x12345, t);
    const auto records = splitRecords(fifo.readAll());
    ASSERT_EQ(1u, records.size());
    const std::string& r = records[0];
    EXPECT_EQ(std::string("DUH\x01\x01\x00\x00\x00", 8), r.substr(0, 8));
    EXPECT_EQ(0x15, uint8_t(r[8]));
    EXPECT_EQ(0, uint8_t(r[9]));
    // The length starts counting at the standard header, so the 8 bytes in front of it, DUH with
    // its type number, are taken off.
    EXPECT_EQ(r.size() - 8, bigEndian16(r, 10));
    EXPECT_EQ("ECU1", r.substr(12, 4));
    EXPECT_EQ(std::string("\x00\x01\x23\x45", 4), r.substr(16, 4));
    EXPECT_EQ(0x41, uint8_t(r[20]));
    EXPECT_EQ(3, uint8_t(r[21]));
    EXPECT_EQ(std::string("APP\0", 4), r.substr(22, 4));
    EXPECT_EQ(std::string("CTX\0", 4), r.substr(26, 4));
    EXPECT_EQ(std::string("\x00\x02\x00\x00\x03\x00" "abc", 9), r.substr(30, 9));

    // The same message as the stream logger's body, from the ECU id on.
    auto stream = std::make_shared<qztest::RecordingStream>();
    DltStreamLogger(stream).logText(anchor(), "abc", "", LEVEL_INFO, 0x12345, t);
    // Offset 12 skips the 8 leading bytes and the 4 bytes with flags, counter and length. From
    // there both loggers must agree, which lets parseBody read either output.
    EXPECT_EQ(stream->m_Written[0], r.substr(12));
}

TEST_F(DltDaemonLoggerTest, CounterWrapsAndEveryOperationWritesOneRecord) {
    Fifo fifo(m_Dir.file("dlt"));
    DltDaemonLogger logger(fifo.path());
    const NDltTender::DltTender t = tender();
    std::vector<std::string> records;
    // The counter in byte 9 has eight bits: records 0 to 255 carry their own number and record 256
    // carries 0 again. Draining the FIFO after each line keeps it from filling, which would drop
    // records and spoil the count.
    for (int i = 0; i < 257; ++i) {
        logger.logText(anchor(), "x", "", LEVEL_INFO, 0, t);
        const auto got = splitRecords(fifo.readAll());
        records.insert(records.end(), got.begin(), got.end());
    }
    ASSERT_EQ(257u, records.size());
    EXPECT_EQ(0, uint8_t(records[0][9]));
    EXPECT_EQ(255, uint8_t(records[255][9]));
    EXPECT_EQ(0, uint8_t(records[256][9]));

    EXPECT_TRUE(logger.contextMessage(anchor(), 0x1f, "", 0, t));
    logger.logBinary(anchor(), 5, "xyz", LEVEL_DEBUG, 0, t);
    EXPECT_TRUE(logger.registerContext(anchor(), LEVEL_DEBUG, 0));
    const auto more = splitRecords(fifo.readAll());
    ASSERT_EQ(2u, more.size());
    EXPECT_EQ("CTXT", parseBody(more[0].substr(12)).m_Header.m_ContextId);
    EXPECT_EQ(LEVEL_INFO, parseBody(more[0].substr(12)).level());
    EXPECT_EQ("xyz", parseBody(more[1].substr(12)).bytes(2));
    EXPECT_EQ(0u, logger.droppedCount());
}

TEST_F(DltDaemonLoggerTest, SilentWithoutAnnounceBitAndReportedWithoutFifo) {
    qztest::RecordingScope log;
    Fifo fifo(m_Dir.file("dlt"));
    // Without the announce bit the logger does not open the FIFO although it exists, and reports
    // nothing. With the bit set, a FIFO that cannot be opened is reported once, and logging to it
    // does not throw.
    setOutputMask(0xD0F & ~0x100u & ~uint32_t(OUTPUT_ANNOUNCE));
    {
        DltDaemonLogger silent(fifo.path());
        EXPECT_FALSE(silent.isOpen());
        silent.logText(anchor(), "x", "", LEVEL_INFO, 0, tender());
    }
    EXPECT_TRUE(fifo.readAll().empty());
    EXPECT_TRUE(log->texts("qz::base::log::DltDaemonLogger").empty());

    setOutputMask(0xD0F & ~0x100u);
    DltDaemonLogger missing(m_Dir.file("no-such-fifo"));
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ((std::vector<std::string>{"Logging disabled, FIFO " + m_Dir.file("no-such-fifo") +
                                        " cannot be opened with open()!"}),
              log->texts("qz::base::log::DltDaemonLogger"));
    EXPECT_NO_THROW(missing.logText(anchor(), "x", "", LEVEL_INFO, 0, tender()));
}

TEST_F(DltDaemonLoggerTest, FrameMustBeShorterThanTheBuffer) {
    // Set before the logger is built. With this buffer a frame of exactly 1024 bytes is dropped
    // and counted, while one of 1023 goes through.
    Context::setLogContainerMaxSize(1024);
    Fifo fifo(m_Dir.file("dlt"));
    DltDaemonLogger logger(fifo.path());
    const NDltTender::DltTender t = tender();
    // Frame size of a text line: 22 header bytes, 6 + n text, 8 + 6 + tender.
    const size_t overhead = 22 + 6 + 14 + t.SerializeAsString().size();
    logger.logText(anchor(), std::string(1024 - overhead, 'a'), "", LEVEL_INFO, 0, t);
    EXPECT_TRUE(splitRecords(fifo.readAll()).empty());
    EXPECT_EQ(1u, logger.droppedCount());
    logger.logText(anchor(), std::string(1023 - overhead, 'a'), "", LEVEL_INFO, 0, t);
    const auto records = splitRecords(fifo.readAll());
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(1023u, records[0].size() - 8);
}

// A pipe write of at most PIPE_BUF bytes is not mixed with other writers' data. The bound on a
// record is therefore tighter than the container of 10024, which alone would allow 9000 bytes in
// one part.
TEST_F(DltDaemonLoggerTest, EveryRecordFitsOneAtomicWrite) {
    Fifo fifo(m_Dir.file("dlt"));
    DltDaemonLogger logger(fifo.path());
    const size_t maxRecord = DltDaemonLogger::MAX_RECORD;
    EXPECT_LT(logger.partSize() + 128, maxRecord);

    const NLoggerTest::Blob blob = blobOfSerialisedSize(9000);
    logger.logMessage(anchor(), LEVEL_DEBUG, blob, tender());
    const std::string longText(6000, 't');
    logger.logText(anchor(), longText, "", LEVEL_INFO, 0, tender());
    // A start-up queue replays whole serialisations through logBinary.
    logger.logBinary(anchor(), 9, randomBytes(7000), LEVEL_DEBUG, 0, tender());

    bool clean = false;
    const auto records = splitRecords(fifo.readAll(), &clean);
    EXPECT_TRUE(clean);
    std::string joined;
    size_t texts = 0, binaries = 0;
    for (const std::string& record : records) {
        EXPECT_LE(record.size(), maxRecord);
        const DltBody body = parseBody(record.substr(12));
        if (body.m_Header.isProtobufPayload()) {
            ++binaries;
            if (body.text(1) == std::to_string(int32_t(qz::base::strings::hash("NLoggerTest.Blob", 0)))) {
                joined += body.bytes(2);
            }
        } else {
            ++texts;
            EXPECT_EQ(0u, longText.find(body.text(0))) << "the line is kept, shortened to fit";
            EXPECT_GT(body.text(0).size(), 3000u);
        }
    }
    EXPECT_EQ(1u, texts);
    // 9000 bytes in 3 parts and 7000 in 2 hold for part sizes from 3500 to 4499.
    EXPECT_EQ(3u + 2u, binaries);
    EXPECT_EQ(blob.SerializeAsString(), joined);
    EXPECT_EQ(0u, logger.droppedCount());
}

TEST_F(DltDaemonLoggerTest, FullFifoDropsWholeRecordsAndCountsThem) {
    Fifo fifo(m_Dir.file("dlt"));
    DltDaemonLogger logger(fifo.path());
    const std::string text(3000, 'f');
    // About 300 KB with nobody reading, more than a pipe holds by default on Linux (64 KiB). The
    // loop still ends, so a full pipe costs records instead of blocking the caller.
    for (int i = 0; i < 100; ++i) logger.logText(anchor(), text, "", LEVEL_INFO, 0, tender());
    EXPECT_GT(logger.droppedCount(), 0u);
    bool clean = false;
    const auto records = splitRecords(fifo.readAll(), &clean);
    EXPECT_TRUE(clean) << "no record was written in part";
    EXPECT_EQ(100u, records.size() + logger.droppedCount());
}

TEST_F(DltDaemonLoggerTest, ReaderGoneCostsTheRecordNotTheProcess) {
    Fifo fifo(m_Dir.file("dlt"));
    DltDaemonLogger logger(fifo.path());
    // The order matters: the logger has to open while a reader exists and then lose it, so that
    // the failure comes at the write.
    fifo.closeReader();
    // Without the guard the write would raise SIGPIPE and end this test program.
    logger.logText(anchor(), "nobody reads", "", LEVEL_INFO, 0, tender());
    logger.logText(anchor(), "still nobody", "", LEVEL_INFO, 0, tender());
    EXPECT_EQ(2u, logger.droppedCount());
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    // A guard that just blocked the signal would leave it pending, to strike once it is unblocked.
    EXPECT_EQ(0, sigismember(&pending, SIGPIPE)) << "the raised SIGPIPE was consumed";
}

TEST_F(DltDaemonLoggerTest, ConcurrentWritersNeverInterleaveRecords) {
    Fifo fifo(m_Dir.file("dlt"));
    DltDaemonLogger first(fifo.path());
    DltDaemonLogger second(fifo.path());  // stands for another process on the same FIFO
    std::atomic<bool> done{false};
    // Touched by the reader thread alone until that thread is joined, so it needs no lock.
    std::string received;
    std::thread reader([&] {
        while (!done) {
            received += fifo.readAll();
            std::this_thread::yield();
        }
        // Picks up what was written after the last pass of the loop. The flag is set after the
        // writers have been joined, so nothing can arrive later.
        received += fifo.readAll();
    });
    auto writer = [&](DltDaemonLogger& logger, char fill) {
        const std::string text(3500, fill);
        for (int i = 0; i < 300; ++i) logger.logText(anchor(), text, "", LEVEL_INFO, 0, tender());
    };
    std::thread a(writer, std::ref(first), 'a');
    std::thread b(writer, std::ref(second), 'b');
    std::thread c(writer, std::ref(first), 'c');
    a.join();
    b.join();
    c.join();
    done = true;
    reader.join();

    bool clean = false;
    const auto records = splitRecords(received, &clean);
    EXPECT_TRUE(clean);
    // How many get through depends on how often the reader gets the processor; every record is
    // either read whole or counted as dropped.
    EXPECT_FALSE(records.empty());
    EXPECT_EQ(900u, records.size() + first.droppedCount() + second.droppedCount());
    for (const std::string& record : records) {
        const std::string text = parseBody(record.substr(12)).text(0);
        ASSERT_EQ(3500u, text.size());
        EXPECT_EQ(std::string::npos, text.find_first_not_of(text[0])) << "record mixed with another";
    }
}

}  // namespace
