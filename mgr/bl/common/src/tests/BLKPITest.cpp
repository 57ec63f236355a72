/*
 * Checks how BL log contexts take their level mask from the configuration and how BLKPI markers
 * write their timing lines. The first fixture keeps the process-wide configuration and pattern
 * masks from leaking between tests; the second adds a log capture. KPI lines are parsed back into
 * numbers and compared with clock readings taken around the call that wrote them, so the checks
 * hold on a slow machine as well.
 */
#include "qztest/LogCapture.h"
#include "common/BLKPI.h"
#include "common/BLLogContext.h"
#include "common/JapaneseStringConverter.h"
#include "config/Configuration.h"
#include "log/ContextImplementation.h"
#include "log/IContextLogging.h"
#include "os/Timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using bl::mgr::common::BLKPI;
using bl::mgr::common::BLLogContext;
using qz::base::config::Configuration;
using namespace qz::base::log;

// The flags word is cut down to the level bits, so that other flags cannot disturb a comparison
// with a mask.
unsigned maskOf(const Context& context) {
    return context.implementation().flags() & ENABLE_MASK_BITS;
}

class BLLogContextTest : public ::testing::Test {
protected:
    void SetUp() override { Configuration::clear(); }
    void TearDown() override {
        // Patterns outlive the test that set them, and one left behind would win over "Output" in
        // a later test. The registry may not exist, hence the check.
        if (auto registry = Context::getContextLogging()) registry->clearPatternMasks();
        Configuration::clear();
    }
    static void configure(const std::string& text) { Configuration::loadString(text); }
};

struct OutputCase {
    const char* m_Config;  // section "DLT", or nothing
    unsigned m_Mask;
};

// 3343 is 0xD0F in decimal (13 * 256 + 15), which is why "D0F" gives the usual mask while the text
// "3343" gives 0x3343.
TEST_F(BLLogContextTest, OutputIsReadAsHexadecimalFirst) {
    const OutputCase cases[] = {
        {"", 3343},                            // no key: the usual mask
        {"[DLT]\nOutput = \n", 3343},          // empty value
        {"[DLT]\nOutput = D0F\n", 3343},
        {"[DLT]\nOutput = 0xd0f\n", 3343},
        {"[DLT]\nOutput = 3343\n", 0x3343},    // hexadecimal, not decimal
        {"[DLT]\nOutput = 1f\n", 0x1f},
        {"[DLT]\nOutput = xyz\n", 0},          // not a number: every level off
    };
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.m_Config);
        // SetUp runs once for the whole test, not for each case, so the section of the case before
        // is removed here.
        Configuration::clear();
        configure(c.m_Config);
        EXPECT_EQ(c.m_Mask, BLLogContext::outputMask());
        BLLogContext byName("bl::test::OutputByName");
        EXPECT_EQ(c.m_Mask, maskOf(byName));
        // The context is built with mask 0x3 on purpose: in the "xyz" case a merge would leave 3
        // where 0 is expected.
        BLLogContext byType(typeid(BLLogContextTest), 0x3);
        EXPECT_EQ(c.m_Mask, maskOf(byType)) << "the mask is replaced, never merged";
    }
}

TEST_F(BLLogContextTest, BlankTextGivesTheUsualMask) {
    EXPECT_EQ(3343u, BLLogContext::parseOutputMask("   "));
    EXPECT_EQ(3343u, BLLogContext::parseOutputMask(""));
    // Blanks around the digits are dropped and the rest is read as hexadecimal, so " 400 " is
    // 0x400, which is 1024.
    EXPECT_EQ(0x400u, BLLogContext::parseOutputMask(" 400 "));
}

TEST_F(BLLogContextTest, NamesFollowTheTypeOrTheText) {
    EXPECT_EQ("bl::mgr::common::BLKPI", BLLogContext(typeid(BLKPI)).getName());
    EXPECT_EQ("bl.mgr.guidance.BLGuidanceController",
              BLLogContext(std::string("bl.mgr.guidance.BLGuidanceController")).getName());
    // The cast picks the character-pointer constructor; a null name becomes an empty one.
    EXPECT_EQ("", BLLogContext(static_cast<const char*>(nullptr)).getName());
}

TEST_F(BLLogContextTest, XyzSwitchesEveryLevelOffButLeavesTheContextActive) {
    configure("[DLT]\nOutput = xyz\n");
    BLLogContext context("bl::test::Silent");
    EXPECT_FALSE(context.isDebugEnabled());
    EXPECT_FALSE(context.isErrorEnabled());
    EXPECT_FALSE(context.isFatalEnabled());
    EXPECT_TRUE(context.isActive());
}

TEST_F(BLLogContextTest, AMatchingPatternWinsOverOutputInEitherOrder) {
    configure("[DLT]\nOutput = D0F\n");
    // Makes sure that a registry exists before it is fetched and given patterns.
    ensureGlobalContextLogging();
    std::shared_ptr<IContextLogging> registry = Context::getContextLogging();
    ASSERT_TRUE(registry);

    // The pattern is known before the context is built.
    registry->setPatternMask("bl::test::Early.*", 0x1f);
    BLLogContext early("bl::test::EarlyContext");
    EXPECT_TRUE(early.isVerboseEnabled());
    EXPECT_EQ(0x1fu, maskOf(early));

    // The pattern comes after the context took "Output".
    BLLogContext late("bl::test::LateContext");
    EXPECT_EQ(3343u, maskOf(late));
    registry->setPatternMask("bl::test::Late.*", 0x4);
    // A context that already exists needs this step to take over a new pattern, whereas the early
    // one had it from its construction.
    registry->applyPatternMasks();
    EXPECT_TRUE(late.isErrorEnabled());
    EXPECT_FALSE(late.isDebugEnabled());
    EXPECT_EQ(0x4u, maskOf(late));

    // A context no pattern matches keeps "Output".
    BLLogContext other("bl::test::Other");
    EXPECT_EQ(3343u, maskOf(other));
}

// The BL helpers log through BL contexts, so "Output" reaches them too.
TEST_F(BLLogContextTest, JapaneseStringConverterFollowsTheOutputMask) {
    const char* const name = "bl::mgr::common::JapaneseStringConverter";
    {
        qztest::LogCapture capture;
        const bl::mgr::common::JapaneseStringConverter converter;
        std::string out;
        converter.convertHiraganaWords("\xE3\x81\x82", out);  // hiragana "a"
        EXPECT_EQ(1u, capture.texts(LEVEL_DEBUG, name).size());
    }
    // Mask 6 leaves out the debug level, so the same conversion that wrote one line above must now
    // write none. Converter and capture are new, which keeps the first line out of the count.
    configure("[DLT]\nOutput = 6\n");
    qztest::LogCapture capture;
    const bl::mgr::common::JapaneseStringConverter converter;
    std::string out;
    converter.convertHiraganaWords("\xE3\x81\x82", out);
    EXPECT_TRUE(capture.texts(LEVEL_DEBUG, name).empty());
}

// The numbers of a KPI line, or false when the text is not one.
struct KpiLine {
    bool m_Start = false;
    int m_St = 0;
    int m_Pt = 0;
    std::string m_Tag;
    // Stays -1 for a start line, which carries no dt.
    int m_Dt = -1;
};

// Scans the numbers out and then rebuilds the whole line from them. The comparison is needed
// because sscanf takes differing white space and ignores trailing text. The width 255 leaves room
// for the terminator in tag.
bool parseKpi(const std::string& text, KpiLine& line) {
    char tag[256] = {0};
    if (std::sscanf(text.c_str(), "ORV BL KPI start: st %d ms pt %d ms <%255[^>]>", &line.m_St,
                    &line.m_Pt, tag) == 3) {
        line.m_Start = true;
        line.m_Tag = tag;
        return text == "ORV BL KPI start: st " + std::to_string(line.m_St) + " ms pt " +
                           std::to_string(line.m_Pt) + " ms <" + line.m_Tag + ">";
    }
    // A stop line fails the first scan at the word "start", before a number is stored, so line is
    // still untouched here.
    if (std::sscanf(text.c_str(), "ORV BL KPI stop : st %d ms pt %d ms <%255[^>]> dt %d ms",
                    &line.m_St, &line.m_Pt, tag, &line.m_Dt) == 4) {
        line.m_Tag = tag;
        return text == "ORV BL KPI stop : st " + std::to_string(line.m_St) + " ms pt " +
                           std::to_string(line.m_Pt) + " ms <" + line.m_Tag + "> dt " +
                           std::to_string(line.m_Dt) + " ms";
    }
    return false;
}

class BLKPITest : public BLLogContextTest {
protected:
    // EXPECT is used because the ASSERT macros work only in functions that return void. A line
    // that does not parse is reported and still added, so the indices stay in step with the log.
    std::vector<KpiLine> kpiLines() const {
        std::vector<KpiLine> lines;
        for (const qztest::LogLine& logged : m_Capture.lines()) {
            if (logged.m_Context != "ORV::KPI") continue;
            EXPECT_EQ(LEVEL_DEBUG, logged.m_Level);
            KpiLine line;
            EXPECT_TRUE(parseKpi(logged.m_Text, line)) << logged.m_Text;
            lines.push_back(line);
        }
        return lines;
    }
    qztest::LogCapture m_Capture;
};

// Each number of a line is its own reading of the clock, so a busy machine can put time between
// them: every check is bounded by clock readings taken around the call that wrote the line.
struct Window {
    uint64_t m_From = 0;
    uint64_t m_To = 0;
    // The clock counts 100 ticks to the millisecond: 12345 ticks give 123 ms, rounded down.
    int fromMs() const { return static_cast<int>(m_From / 100); }
    int toMs() const { return static_cast<int>(m_To / 100); }
    // How far apart two readings within the window can put st and pt, rounding included.
    int slackMs() const { return 2 + static_cast<int>((m_To - m_From + 99) / 100); }
};

// Runs the call between two clock readings; whatever time the call itself read must lie within
// them.
template <class Call>
Window timed(Call call) {
    Window window;
    window.m_From = qz::base::os::Timer::now();
    call();
    window.m_To = qz::base::os::Timer::now();
    return window;
}

TEST_F(BLKPITest, StartAndStopWriteTheirLinesOnTheKpiContext) {
    BLKPI first("BL");
    // A marker built later still counts pt from the process's one origin.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    BLKPI second("Pellium");
    EXPECT_EQ("ORV::KPI", first.context().getName());
    uint64_t started = 0;
    // The elements of a braced list are evaluated from left to right, so the four calls run in
    // this order and windows[i] belongs to lines[i].
    const Window windows[] = {
        timed([&] { started = first.start("start"); }),
        timed([&] { second.start("load"); }),
        timed([&] { second.stop("load"); }),
        timed([&] { first.stop("start"); }),
    };
    EXPECT_GE(started, windows[0].m_From);
    EXPECT_LE(started, windows[0].m_To);

    const std::vector<KpiLine> lines = kpiLines();
    ASSERT_EQ(4u, lines.size());
    EXPECT_TRUE(lines[0].m_Start);
    EXPECT_EQ("BL.start", lines[0].m_Tag);
    EXPECT_EQ("Pellium.load", lines[1].m_Tag);
    EXPECT_FALSE(lines[2].m_Start);
    EXPECT_EQ("Pellium.load", lines[2].m_Tag);
    EXPECT_EQ("BL.start", lines[3].m_Tag);

    // The difference is the process's origin on the clock. It must agree for both markers; an
    // origin of its own would put the second one about 30 ms off.
    const int origin = lines[0].m_St - lines[0].m_Pt;
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        // st is the monotonic clock in milliseconds.
        EXPECT_GE(lines[i].m_St, windows[i].fromMs());
        EXPECT_LE(lines[i].m_St, windows[i].toMs());
        EXPECT_GE(lines[i].m_Pt, 0);
        EXPECT_NEAR(origin, lines[i].m_St - lines[i].m_Pt,
                    windows[0].slackMs() + windows[i].slackMs());
    }
    // dt is the time from the object's own start to its stop.
    const auto expectDt = [&](const KpiLine& stop, const Window& start, const Window& end) {
        EXPECT_GE(stop.m_Dt, static_cast<int>((end.m_From - start.m_To) / 100) - 1);
        EXPECT_LE(stop.m_Dt, static_cast<int>((end.m_To - start.m_From) / 100) + 1);
    };
    // The markers are nested: the first one's stop is the last line, the second one's the line
    // before it.
    expectDt(lines[3], windows[0], windows[3]);
    expectDt(lines[2], windows[1], windows[2]);
}

// Without a start the stored start time counts as 0, so dt is the clock reading itself and nearly
// equal to st.
TEST_F(BLKPITest, StopWithoutStartCountsFromTheClocksZero) {
    BLKPI kpi("MapCommandBroker");
    const Window window = timed([&] { kpi.stop("firstMap"); });
    const std::vector<KpiLine> lines = kpiLines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_GE(lines[0].m_Dt, window.fromMs());
    EXPECT_LE(lines[0].m_Dt, window.toMs() + 1);
    EXPECT_NEAR(lines[0].m_St, lines[0].m_Dt, window.slackMs());
}

TEST_F(BLKPITest, LinesFollowTheOutputMask) {
    configure("[DLT]\nOutput = 6\n");  // WARN and ERROR only
    BLKPI quiet("BL");
    EXPECT_FALSE(quiet.context().isDebugEnabled());
    quiet.start("start");
    quiet.stop("start");
    EXPECT_TRUE(kpiLines().empty());

    // The second mask is loaded into an emptied configuration, so the 6 from above plays no part
    // in it.
    Configuration::clear();
    configure("[DLT]\nOutput = xyz\n");
    BLKPI off("BL");
    off.start("stop");
    off.stop("stop");
    EXPECT_TRUE(kpiLines().empty());
}

TEST_F(BLKPITest, NullNameAndLabelAreWrittenEmpty) {
    BLKPI kpi(nullptr);
    kpi.start(nullptr);
    const std::vector<KpiLine> lines = kpiLines();
    ASSERT_EQ(1u, lines.size());
    // The dot that joins name and label remains. It also keeps the tag parseable, as the scan
    // needs at least one character between the brackets.
    EXPECT_EQ(".", lines[0].m_Tag);
}

}  // namespace
