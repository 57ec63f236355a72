#include "FileLog.pb.h"
#include "LoggerTestSupport.h"
#include "PerfLog.pb.h"
#include "log/ContextFileStream.h"
#include "log/LogContextStream.h"

#include <gtest/gtest.h>

#include <boost/format.hpp>

namespace {

using namespace qz::base::log;

const char* const NAME = "qz::test::Stream";

class LogContextStreamTest : public ::testing::Test {
protected:
    std::vector<std::string> lines() const { return m_Log->texts(NAME); }
    qztest::RecordingScope m_Log;
    Context m_Context{NAME};
};

TEST_F(LogContextStreamTest, LongStatementIsCutAndReportsItsFullLength) {
    struct Case {
        const char* what;
        std::vector<std::string> pieces;
        std::string expected;
    } cases[] = {
        {"one long text", {std::string(3000, 'a')},
         std::string(1024, 'a') + "...size error:3000"},
        {"a value starting below the limit is kept whole, later ones only counted",
         {std::string(1000, 'a'), std::string(100, 'b'), std::string(50, 'c')},
         std::string(1000, 'a') + std::string(24, 'b') + "...size error:1150"},
        {"exactly at the limit", {std::string(1024, 'x')}, std::string(1024, 'x')},
        {"short", {"route ", "ready"}, "route ready"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_Log->clear();
        {
            LogContextStream stream = debugStream(m_Context);
            for (const std::string& piece : c.pieces) stream << piece;
        }
        ASSERT_EQ(1u, lines().size());
        EXPECT_EQ(c.expected, lines()[0]);
    }
}

TEST_F(LogContextStreamTest, ValuesOfEveryKindAndTheLevelOfEachForm) {
    debugStream(m_Context) << "n=" << 42 << std::string(" s") << boost::format(" %1%-%2%") % 1 % 2;
    warnStream(m_Context) << "w";
    errorStream(m_Context) << "e";
    verboseStream(m_Context) << "v";
    const auto all = m_Log->all();
    std::vector<std::pair<std::string, int>> got;
    for (const qztest::Logged& record : all) {
        if (record.m_Context == NAME) got.emplace_back(record.m_Text, record.m_Level);
    }
    const std::vector<std::pair<std::string, int>> expected = {
        {"n=42 s 1-2", LEVEL_DEBUG}, {"w", LEVEL_WARN}, {"e", LEVEL_ERROR}};
    // VERBOSE (0x10) is not in the default mask.
    EXPECT_EQ(expected, got);
}

TEST_F(LogContextStreamTest, NothingForEmptyStatementsAndDisabledLevels) {
    Context quiet("qz::test::Quiet", DEFAULT_MASK & ~ENABLE_DEBUG);
    { LogContextStream stream = debugStream(m_Context); }
    debugStream(quiet) << "not enabled";
    warnStream(quiet) << "enabled";
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ((std::vector<std::string>{"enabled"}), m_Log->texts("qz::test::Quiet"));
}

TEST_F(LogContextStreamTest, SplitModeEmitsLinesOfTheLimit) {
    m_Context.setEnableMask(DEFAULT_MASK | ENABLE_VERBOSE);
    {
        LogContextStream stream(ENABLE_VERBOSE, LEVEL_VERBOSE, &m_Context, true, 100);
        stream << std::string(120, 'a') << std::string(130, 'b');
    }
    EXPECT_EQ((std::vector<std::string>{std::string(100, 'a'),
                                        std::string(20, 'a') + std::string(80, 'b'),
                                        std::string(50, 'b')}),
              lines());
}

TEST_F(LogContextStreamTest, LimitIsHeldToTheContainerSizeAndNeverZero) {
    Context::setLogContainerMaxSize(300);
    EXPECT_EQ(300, debugStream(m_Context).limit());
    EXPECT_EQ(300, verboseStream(m_Context, true).limit());
    Context::setLogContainerMaxSize(10024);
    EXPECT_EQ(1024, debugStream(m_Context).limit());
    EXPECT_EQ(10024, verboseStream(m_Context, true).limit());

    // A zero limit in split mode would never shorten the text.
    m_Context.setEnableMask(DEFAULT_MASK | ENABLE_VERBOSE);
    {
        LogContextStream stream(ENABLE_VERBOSE, LEVEL_VERBOSE, &m_Context, true, 0);
        EXPECT_EQ(1, stream.limit());
        stream << "abc";
    }
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), lines());
}

class ContextFileStreamTest : public ::testing::Test {
protected:
    std::vector<NFileLog::FileLog> records(const char* context) const {
        std::vector<NFileLog::FileLog> out;
        for (const qztest::Logged& record : m_Log->messages(context)) {
            EXPECT_EQ("NFileLog.FileLog", record.m_Text);
            EXPECT_EQ(LEVEL_DEBUG, record.m_Level);
            NFileLog::FileLog file;
            EXPECT_TRUE(file.ParseFromString(record.m_Bytes));
            out.push_back(file);
        }
        return out;
    }
    qztest::RecordingScope m_Log;
    Context m_Context{"qz::test::Files"};
};

TEST_F(ContextFileStreamTest, ContentTravelsInRecordsOfNineThousandBytes) {
    struct Case {
        size_t size;
        std::vector<size_t> parts;
        std::vector<uint32_t> sequences;  // empty: not split
    } cases[] = {
        {20000, {9000, 9000, 2000}, {1, 2, 0}},
        {18000, {9000, 9000, 0}, {1, 2, 0}},
        {8999, {8999}, {}},
        {0, {0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        m_Log->clear();
        std::string content;
        for (size_t i = 0; i < c.size; ++i) content.push_back(char('a' + i % 26));
        {
            ContextFileStream stream(m_Context, "settings", "application/protobuf-stream");
            ASSERT_TRUE(stream.isOpen());
            // Bulk writes and single characters take the same road.
            stream.write(content.data(), std::streamsize(content.size() / 2));
            for (size_t i = content.size() / 2; i < content.size(); ++i) stream.put(content[i]);
        }
        const auto got = records("qz::test::Files");
        ASSERT_EQ(c.parts.size(), got.size());
        std::string joined;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ("settings", got[i].name());
            EXPECT_EQ("application/protobuf-stream", got[i].contenttype());
            EXPECT_EQ(c.parts[i], got[i].data().size());
            joined += got[i].data();
            if (c.sequences.empty()) {
                EXPECT_FALSE(got[i].has_sequence());
                EXPECT_FALSE(got[i].has_id());
            } else {
                EXPECT_EQ(c.sequences[i], got[i].sequence());
                EXPECT_EQ(got[0].id(), got[i].id());
            }
        }
        EXPECT_EQ(content, joined);
    }
}

TEST_F(ContextFileStreamTest, ReopenStartsANewRecordAndDebugOffSwallowsEverything) {
    ContextFileStream stream(m_Context);
    EXPECT_FALSE(stream.isOpen());
    stream << "dropped while closed";
    EXPECT_TRUE(stream.good());
    EXPECT_TRUE(stream.open("one", "text/plain"));
    stream << "first";
    EXPECT_TRUE(stream.open("two", "text/plain"));  // closes "one"
    stream << "second";
    stream.close();
    stream.close();  // nothing more
    const auto got = records("qz::test::Files");
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ("one", got[0].name());
    EXPECT_EQ("first", got[0].data());
    EXPECT_EQ("two", got[1].name());
    EXPECT_EQ("second", got[1].data());

    Context quiet("qz::test::QuietFiles", DEFAULT_MASK & ~ENABLE_DEBUG);
    {
        ContextFileStream off(quiet, "x", "text/plain");
        EXPECT_FALSE(off.isOpen());
        off << std::string(20000, 'x');
        EXPECT_TRUE(off.good());
    }
    EXPECT_TRUE(records("qz::test::QuietFiles").empty());
}

TEST(LogRecordMessages, WireBytesOfTheRecords) {
    NPerfLog::Item item;
    item.set_type(NPerfLog::Start);
    item.set_timestamp(1000);
    EXPECT_EQ(std::string("\x08\x02\x10\xE8\x07", 5), item.SerializeAsString());
    EXPECT_EQ("NPerfLog.Item", item.GetTypeName());

    NFileLog::FileLog file;
    file.set_id(1);
    EXPECT_EQ(std::string("\x25\x01\x00\x00\x00", 5), file.SerializeAsString());

    // An enum value the schema does not know is kept as raw bytes and written back.
    NPerfLog::Item unknown;
    ASSERT_TRUE(unknown.ParseFromString(std::string("\x08\x07", 2)));
    EXPECT_FALSE(unknown.has_type());
    EXPECT_EQ(std::string("\x08\x07", 2), unknown.SerializeAsString());

    EXPECT_EQ("NPerfLog.PerfLog", NPerfLog::PerfLog().GetTypeName());
    EXPECT_EQ("NPerfLog.StringLookup", NPerfLog::StringLookup().GetTypeName());
    EXPECT_EQ("NFileLog.FileLog", file.GetTypeName());
}

}  // namespace
