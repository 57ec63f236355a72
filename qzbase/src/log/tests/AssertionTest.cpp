/*
 * Checks what a failed assertion writes and whether the process survives it. The non-fatal tests
 * install a recording logger, trigger assertions and compare the lines of the ASSERTION context;
 * the fatal ones run as death tests and match standard error. The limiter, the masks and the
 * call-stack switch are process-wide, so the tests vary their texts, reset the switch or use a
 * process of their own.
 */
#include "log/Assertion.h"

#include "RecordingLogger.h"
#include "log/Context.h"
#include "log/LogGlobals.h"
#include "os/StackTrace.h"
#include "qztest/OwnProcess.h"
#include "strings/Levenshtein.h"

#include <gtest/gtest.h>

#include <iostream>

namespace {

using namespace qz::base::log;
using qztest::LogRecord;
using qztest::RecordingLogger;

class AssertionHandler : public ::testing::Test {
protected:
    void SetUp() override {
        // The echo bit is removed so that the lines go to the recording logger without also being
        // printed.
        setOutputMask(0xD0F & ~uint32_t(OUTPUT_ECHO));
        ensureGlobalContextLogging();
        m_Logger = std::make_shared<RecordingLogger>();
        setMessageLogger(m_Logger);
        // Installing a logger can replay the start-up queue into it, beginning with the "Queue
        // saved" line, so those records are dropped first.
        m_Logger->clear();
    }
    // The switch is global; left on, it would add a call stack to the lines of later tests.
    void TearDown() override { setDumpCallStackOnAssertion(false); }

    // Filters by context name, so lines that other contexts write in the meantime do not upset the
    // counts.
    std::vector<LogRecord> lines(const std::string& context) const {
        std::vector<LogRecord> out;
        for (const LogRecord& record : m_Logger->records(LogRecord::TEXT)) {
            if (record.m_Name == context) out.push_back(record);
        }
        return out;
    }

    std::shared_ptr<RecordingLogger> m_Logger;
};

// Writes every text line to standard error, where a death test can see it.
class StderrLogger : public RecordingLogger {
public:
    bool logText(const std::shared_ptr<Anchor>& anchor, const std::string& text,
                 const std::string& argumentText, int level, uint32_t timestamp,
                 const NDltTender::DltTender& tender) override {
        std::cerr << "[" << anchor->name() << "] " << text << std::endl;
        return true;
    }
};

// A null message leaves just a space after the expression, a given one follows in brackets, and
// the call stack starts on a new line. The return value 0 shows that control comes back to the
// caller.
TEST_F(AssertionHandler, NonFatalWritesOneFatalLevelLineAndGoesOn) {
    struct Case {
        const char* message;
        bool callStack;
        std::string expected;
    } cases[] = {
        {nullptr, false, "ASSERTION FAILED in src/a.cpp(12) expression: m_TextMetric "},
        {"why", false, "ASSERTION FAILED in src/a.cpp(12) expression: m_TextMetric (why)"},
        {"why", true,
         "ASSERTION FAILED in src/a.cpp(12) expression: m_TextMetric (why)\n" +
             qz::base::os::dumpCallStack(64)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        m_Logger->clear();
        setDumpCallStackOnAssertion(c.callStack);
        // Distinct line numbers would not matter to the limiter; distinct texts do.
        EXPECT_EQ(0, assertionFailed("src/a.cpp", 12, "m_TextMetric", c.message));
        const auto written = lines("qz::base::log::ASSERTION");
        ASSERT_EQ(1u, written.size());
        EXPECT_EQ(c.expected, written[0].m_Text);
        EXPECT_EQ(LEVEL_FATAL, written[0].m_Level);
    }
}

// A null text handed to the edit distance is a caller's fault: reported as a non-fatal
// assertion naming the argument, then read as the empty text.
TEST_F(AssertionHandler, ANullDistanceTextIsReportedAndReadAsEmpty) {
    qz::base::strings::Levenshtein metric(50);
    // With null read as empty, the distance is the length of the other text: three insertions for
    // "abc", and four deletions for "abcd" below.
    EXPECT_EQ(3u, metric.distance(nullptr, "abc"));
    EXPECT_EQ(4u, metric.distance("abcd", nullptr));
    const auto written = lines("qz::base::log::ASSERTION");
    // One line for each null argument, in the order of the calls, naming s1 and then s2.
    ASSERT_EQ(2u, written.size());
    EXPECT_EQ("ASSERTION FAILED in qzbase/src/strings/Levenshtein(51) expression: s1 ", written[0].m_Text);
    EXPECT_EQ("ASSERTION FAILED in qzbase/src/strings/Levenshtein(52) expression: s2 ", written[1].m_Text);
    EXPECT_EQ(LEVEL_FATAL, written[0].m_Level);
}

TEST_F(AssertionHandler, RepeatedAssertionIsWrittenAtExponentialGaps) {
    // The assertion lines share one limiter per process, which counts the earlier tests' lines.
    qztest::inOwnProcess([&] {
        std::vector<int> written;
        for (int i = 1; i <= 10; ++i) {
            // Cleared in each round, so a non-empty result means that this very call was written.
            m_Logger->clear();
            assertionFailed("src/b.cpp", 7, "x", nullptr);
            if (!lines("qz::base::log::ASSERTION").empty()) written.push_back(i);
        }
        // Of ten equal assertions, those at powers of two pass; the next would be the 16th.
        EXPECT_EQ((std::vector<int>{1, 2, 4, 8}), written);
        m_Logger->clear();
        assertionFailed("src/b.cpp", 8, "y", nullptr);
        EXPECT_EQ(1u, lines("qz::base::log::ASSERTION").size()) << "a different text passes at once";
    });
}

TEST_F(AssertionHandler, DisabledFatalBitSilencesTheLine) {
    // Mask 0x1 opens DEBUG alone, so the FATAL-level line is dropped while the call still returns
    // 0.
    setContextMask("qz::base::log::ASSERTION", 0x1);
    applyContextMasks();
    EXPECT_EQ(0, assertionFailed("src/c.cpp", 1, "quiet", nullptr));
    EXPECT_TRUE(lines("qz::base::log::ASSERTION").empty());
}

// In the threadsafe style the child process starts the test afresh, so the logger and masks are
// set inside the death statement.
TEST(AssertionHandlerDeathTest, FatalReportsAndAborts) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    struct Case {
        bool callStack;
        // A regular expression, hence the escaped brackets. The second case looks for the line
        // break after the message, where the call stack begins.
        const char* pattern;
    } cases[] = {
        {false, "\\[qz::base::log::FATAL\\] ASSERTION FAILED in src/d.cpp\\(3\\) expression: "
                "p != 0 \\(null pointer\\)"},
        {true, "ASSERTION FAILED in src/d.cpp\\(3\\) expression: p != 0 \\(null pointer\\) \n"},
    };
    for (const Case& c : cases) {
        EXPECT_DEATH(
            {
                setOutputMask(0xD0F & ~uint32_t(OUTPUT_ECHO));
                setMessageLogger(std::make_shared<StderrLogger>());
                setDumpCallStackOnAssertion(c.callStack);
                fatalAssertionFailed("src/d.cpp", 3, "p != 0", "null pointer");
            },
            c.pattern);
    }
}

// Mask 0 closes the context, so the StderrLogger prints nothing and the pattern requires empty
// output. The process must die all the same, as the abort may not depend on the line being
// written.
TEST(AssertionHandlerDeathTest, FatalAbortsEvenWhenSilenced) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH(
        {
            setContextMask("qz::base::log::FATAL", 0);
            applyContextMasks();
            setMessageLogger(std::make_shared<StderrLogger>());
            fatalAssertionFailed("src/e.cpp", 4, "q", nullptr);
        },
        "^$");
}

}  // namespace
