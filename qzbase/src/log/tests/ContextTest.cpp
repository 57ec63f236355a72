/*
 * Exercises contexts from construction to destruction: their names and ids, the levels their masks
 * open, the lines and announcements that reach the back end, and their ties to the registry. The
 * fixture installs a RecordingLogger with setMessageLogger(), and the tests write through contexts
 * and read the records back. Registry, pattern masks, output mask and names are shared by the
 * whole process, so SetUp() restores a known state and context names differ between tests. Some
 * tests hold the LogMutex in a second thread to show what works without it.
 */
#include "log/Context.h"

#include "../LogInternal.h"
#include "RecordingLogger.h"
#include "log/DltTender.h"
#include "log/Limiter.h"
#include "log/ContextImplementation.h"
#include "log/GlobalContextLogging.h"
#include "log/IContextLogging.h"
#include "log/LogGlobals.h"
#include "ThreadName.pb.h"
#include "os/IThread.h"
#include "os/Mutex.h"
#include "os/ThreadId.h"
#include "strings/Hash.h"

#include <gtest/gtest.h>

#include <boost/format.hpp>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <future>
#include <sstream>
#include <thread>

namespace qz {
namespace base {
namespace log {
namespace testing_types {
// An empty type in a named namespace, which gives the naming tests a fixed type name to compare
// with.
struct LogHelper {};
}  // namespace testing_types
}  // namespace log
}  // namespace base
}  // namespace qz

namespace {

using namespace qz::base::log;
using qztest::LogRecord;
using qztest::RecordingLogger;

// Every test starts with its own recording back end, no echo and no pattern masks.
class LogContext : public ::testing::Test {
protected:
    void SetUp() override {
        setOutputMask(0xD0F & ~uint32_t(OUTPUT_ECHO));
        // Must come before the next line, which uses the registry through the pointer it gets; an
        // earlier test may have released it.
        ensureGlobalContextLogging();
        Context::getContextLogging()->clearPatternMasks();
        m_Logger = std::make_shared<RecordingLogger>();
        setMessageLogger(m_Logger);
        // Drops what installing the logger brought in, such as replayed start-up entries, so the
        // tests count only their own records.
        m_Logger->clear();
    }
    // Switches the echo bit back on for tests that do not use this fixture.
    void TearDown() override { setOutputMask(0xD0F); }

    // Returns the texts in the order they were recorded, for one context name, so lines of other
    // contexts do not disturb the comparison.
    std::vector<std::string> textsOf(const std::string& name) const {
        std::vector<std::string> out;
        for (const LogRecord& record : m_Logger->records(LogRecord::TEXT)) {
            if (record.m_Name == name) out.push_back(record.m_Text);
        }
        return out;
    }

    std::shared_ptr<RecordingLogger> m_Logger;
};

// Builds the id independently of the logging core: four groups of six bits, lowest first, each
// added to '0'. It reads the current hash seed, so it must be called under the same application
// name as the context's registration.
std::string expectedId(const std::string& name) {
    const uint32_t h = qz::base::strings::hash(name, getHashSeed());
    std::string id;
    for (int k = 0; k < 24; k += 6) id += char('0' + ((h >> k) & 63));
    return id;
}

// A null suffix adds nothing in the three-argument form, but an empty one adds "::". With separate
// prefix and suffix, both null still leave a trailing "::". A pointer type is named like the type
// it points to.
TEST(ContextNaming, NamesFollowConstructorArguments) {
    using qz::base::log::testing_types::LogHelper;
    const std::string type = "qz::base::log::testing_types::LogHelper";
    struct Case {
        const char* what;
        Context context;
        std::string name;
    } cases[] = {
        {"plain name", Context("a.b.Name", 3343), "a.b.Name"},
        {"name with suffix", Context("a.b.Name", 3343, "sfx"), "a.b.Name::sfx"},
        {"type, null suffix", Context(typeid(LogHelper), nullptr, 3343), type},
        {"type, empty suffix", Context(typeid(LogHelper), "", 3343), type + "::"},
        {"pointer type", Context(typeid(LogHelper*), nullptr, 3343), type},
        {"prefix and suffix", Context(typeid(LogHelper), "p", 3343, "s"), type + "::p::s"},
        {"prefix only", Context(typeid(LogHelper), "p", 3343, nullptr), type + "::p"},
        {"suffix only", Context(typeid(LogHelper), nullptr, 3343, "s"), type + "::s"},
        {"neither", Context(typeid(LogHelper), nullptr, 3343, nullptr), type + "::"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.name, c.context.getName());
    }
}

TEST(ContextNaming, IdPlaceholderUntilRegistrationThenHashedId) {
    // Released first, so the context is constructed while no registry exists and keeps its
    // placeholder id.
    releaseGlobalContextLogging();
    ContextStandard context("qz::base::log::LogHelper", 3343, "x");
    EXPECT_EQ("qz::", context.getAnchor()->id());
    ensureGlobalContextLogging();
    EXPECT_TRUE(context.isDebugEnabled());  // first use registers
    const std::string id = context.getAnchor()->id();
    ASSERT_EQ(4u, id.size());
    for (char c : id) {
        // Six bits added to '0' (48) reach at most 48 + 63 = 111, which is 'o'.
        EXPECT_GE(c, '0');
        EXPECT_LE(c, 'o');
    }
    EXPECT_EQ(expectedId("qz::base::log::LogHelper::x"), id);
    // The lookup works in the other direction as well: the registry finds the full name from the
    // four characters.
    EXPECT_EQ("qz::base::log::LogHelper::x", findContextName(id.c_str()));
}

// The rows show the bits by their differences: 3342 is 3343 less 1 and loses DEBUG, 3336 is 3342
// less 6 and loses ERROR and WARN, and 0x10 opens VERBOSE alone.
TEST_F(LogContext, GatesFollowTheMask) {
    struct Case {
        unsigned mask;
        bool fatal, error, warn, debug, verbose, echo, announce;
    } cases[] = {
        {0, false, false, false, false, false, false, false},
        {3343, true, true, true, true, false, true, true},
        {3342, true, true, true, false, false, true, true},
        {3336, true, false, false, false, false, true, true},
        {0x10, false, false, false, false, true, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        // A new name for each case keeps the registry entries of the cases apart.
        ContextStandard context(("gates.case" + std::to_string(n++)).c_str(), c.mask);
        EXPECT_EQ(c.fatal, context.isFatalEnabled());
        EXPECT_EQ(c.error, context.isErrorEnabled());
        EXPECT_EQ(c.warn, context.isWarnEnabled());
        EXPECT_EQ(c.debug, context.isDebugEnabled());
        EXPECT_EQ(c.verbose, context.isVerboseEnabled());
        EXPECT_EQ(c.echo, context.isEchoEnabled());
        EXPECT_EQ(c.announce, context.isAnnounceEnabled());
        // Holds for mask 0 too: closing the levels does not make a context inactive, whereas a
        // pattern can, as a later test shows.
        EXPECT_TRUE(context.isActive());
    }
}

// Both contexts get the same calls. Mask 0x1F opens the five levels and 0 opens none, so any
// record from "writers.none" is an error.
TEST_F(LogContext, WritersUseTheirLevelAndOnlyWhenEnabled) {
    ContextStandard all("writers.all", 0x1F);
    ContextStandard none("writers.none", 0);
    for (const Context* context : {static_cast<const Context*>(&all),
                                   static_cast<const Context*>(&none)}) {
        context->fatal("f%d", 1);
        context->error("e%d", 2);
        context->warn("w%d", 3);
        context->debug("d%d", 5);
        context->verbose("v%d", 6);
        // The first argument of these writers is a limiter; null means that the line is not
        // limited.
        context->errorArg(nullptr, "ea");
        context->warnArg(nullptr, "wa");
        context->debugArg(nullptr, "da");
        context->verboseArg(nullptr, "va");
        std::ostringstream stream;
        stream << "os";
        context->debugOstream(stream);
        context->errorFormat(boost::format("fmt %1%") % 7);
    }
    std::vector<std::pair<std::string, int>> got;
    for (const LogRecord& record : m_Logger->records(LogRecord::TEXT)) {
        EXPECT_EQ("writers.all", record.m_Name);
        got.emplace_back(record.m_Text, record.m_Level);
    }
    // Compared as a whole, so the order of the calls counts as well. Levels run 1, 2, 3, 5, 6,
    // with no writer here for 4.
    const std::vector<std::pair<std::string, int>> expected = {
        {"f1", 1}, {"e2", 2}, {"w3", 3}, {"d5", 5}, {"v6", 6}, {"ea", 2},
        {"wa", 3}, {"da", 5}, {"va", 6}, {"os", 5}, {"fmt 7", 2}};
    EXPECT_EQ(expected, got);
}

// A text of 1023 characters passes whole. At 1024 the first 1023 are kept and a note with the full
// length is added, so the loss shows in the log.
TEST_F(LogContext, PrintfTextIsCutAt1023Characters) {
    ContextStandard context("cut.context", 3343);
    struct Case {
        size_t length;
        std::string expected;
    } cases[] = {
        {1, "x"},
        {1023, std::string(1023, 'x')},
        {1024, std::string(1023, 'x') + "...size error:1024"},
        {1500, std::string(1023, 'x') + "...size error:1500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        m_Logger->clear();
        const std::string text(c.length, 'x');
        context.debug("%s", text.c_str());
        ASSERT_EQ(1u, textsOf("cut.context").size());
        EXPECT_EQ(c.expected, textsOf("cut.context")[0]);
    }
}

TEST_F(LogContext, BadInputNeverReachesTheCaller) {
    ContextStandard context("bad.input", 3343);
    context.debug(nullptr);
    context.logText(nullptr, nullptr, 5);
    context.debug("%s", "");  // formats to nothing: no line
    context.errorFormat(boost::format("%1% %2%") % 1);  // too few arguments
    // A file stream has no text to fetch, so the writer has nothing to log and must cope with the
    // wrong kind of stream.
    std::ofstream notAStringStream;
    context.errorOstream(notAStringStream);
    EXPECT_TRUE(textsOf("bad.input").empty());

    // The back end now throws on text. The line is lost, the caller sees no exception, and the
    // context works again once the fault is gone.
    m_Logger->m_ThrowOnText = true;
    EXPECT_NO_THROW(context.error("thrown away"));
    m_Logger->m_ThrowOnText = false;
    context.error("after");
    EXPECT_EQ(std::vector<std::string>{"after"}, textsOf("bad.input"));
}

TEST_F(LogContext, IContextBitsMapToLevels) {
    // 0x1F opens the five ordinary bits; 0x20 is added because bit 32 has a gate of its own,
    // though it is written at level 5 like bit 1.
    std::shared_ptr<IContext> context = IContext::create("icontext.bits", nullptr, 0x1F | 0x20);
    struct Case {
        unsigned bit;
        int level;
    } cases[] = {{1, 5}, {2, 3}, {4, 2}, {8, 1}, {16, 6}, {32, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bit);
        m_Logger->clear();
        context->log(c.bit, "line %u", c.bit);
        auto texts = m_Logger->records(LogRecord::TEXT);
        ASSERT_EQ(1u, texts.size());
        EXPECT_EQ(c.level, texts[0].m_Level);
    }
    // Without 0x20 the same bit is dropped, even though DEBUG itself is open.
    std::shared_ptr<IContext> without = IContext::create("icontext.without", nullptr, 0x1F);
    m_Logger->clear();
    without->log(32, "never");
    EXPECT_TRUE(m_Logger->records(LogRecord::TEXT).empty());
}

TEST_F(LogContext, SetEnableMaskKeepsStateBits) {
    ContextStandard context("mask.setter", 0);
    // The first query also registers the context, so the state bits read next are already settled.
    EXPECT_FALSE(context.isDebugEnabled());
    const uint32_t state = context.implementation().flags() & STATE_BITS;
    context.setEnableMask(0xFFFFFFFF);
    // Of the 32 bits passed in, only those within ENABLE_MASK_BITS may arrive; the state bits stay
    // as they were.
    EXPECT_EQ(state | ENABLE_MASK_BITS, context.implementation().flags());
    EXPECT_TRUE(context.isActive());
    EXPECT_TRUE(context.isDebugEnabled());
}

TEST_F(LogContext, PatternMaskOffSwitchesContextOffButStillTranslates) {
    // Set before the context exists, so the pattern already applies when the context registers.
    setContextMask("switched\\.off\\..*", 0x20000000);
    ContextStandard context("switched.off.one", 3343);
    EXPECT_FALSE(context.isFatalEnabled());
    EXPECT_FALSE(context.isDebugEnabled());
    // Here the context is inactive, unlike one constructed with mask 0.
    EXPECT_FALSE(context.isActive());
    context.fatal("never");
    EXPECT_TRUE(textsOf("switched.off.one").empty());
    bool registered = false, translated = false;
    for (const LogRecord& record : m_Logger->records()) {
        if (record.m_Name != "switched.off.one") continue;
        registered |= record.m_Kind == LogRecord::REGISTER;
        translated |= record.m_Kind == LogRecord::CONTEXT;
    }
    // The back end gets no registration for a context that is off, but still gets the translation
    // of its id.
    EXPECT_FALSE(registered);
    EXPECT_TRUE(translated);
}

// Both patterns match LogHelper and the later one decides alone: the masks are not merged, so
// DEBUG from 0x1 is gone. LogBag matches the first pattern only.
TEST_F(LogContext, LastMatchingPatternWins) {
    setContextMask("qz::.*", 0x1);
    setContextMask("qz::base::log::LogHelper", 0x8);
    ContextStandard helper("qz::base::log::LogHelper", 3343);
    ContextStandard bag("qz::base::log::LogBag", 3343);
    EXPECT_TRUE(helper.isFatalEnabled());
    EXPECT_FALSE(helper.isDebugEnabled());
    EXPECT_EQ("qz::base::log::LogHelper", helper.implementation().byPattern());
    EXPECT_TRUE(bag.isDebugEnabled());
    EXPECT_FALSE(bag.isFatalEnabled());
    EXPECT_EQ("qz::.*", bag.implementation().byPattern());
}

TEST_F(LogContext, PatternListKeepsPlacesAndSkipsInvalidPatterns) {
    setContextMask("list\\.a.*", 0x1);
    // Not a valid regular expression. It keeps its place in the list but must not stop the other
    // patterns from being matched.
    setContextMask("*broken", 0x8);
    setContextMask("list\\..*", 0x2);
    setContextMask("list\\.a.*", 0x4);  // replaced in place: still before "list\..*"
    setContextMask("list\\..*", 0x2);   // identical pair: one entry
    IContextLogging::PatternMasks masks;
    Context::getContextLogging()->getPatternMasks(masks);
    const IContextLogging::PatternMasks expected = {
        {"list\\.a.*", 0x4}, {"*broken", 0x8}, {"list\\..*", 0x2}};
    EXPECT_EQ(expected, masks);

    // Matches "list\.a.*" with 0x4 (ERROR) and "list\..*" with 0x2 (WARN). The second stands
    // later, so WARN is open and ERROR is not.
    ContextStandard context("list.abc", 3343);
    EXPECT_TRUE(context.isWarnEnabled());
    EXPECT_FALSE(context.isErrorEnabled());
    EXPECT_FALSE(context.isFatalEnabled());
}

TEST_F(LogContext, PatternChangeReachesLiveContexts) {
    ContextStandard context("live.context", 3343);
    // Registers the context with its own mask first, so the change below has to reach a context
    // that is already in use.
    EXPECT_TRUE(context.isDebugEnabled());
    setContextMask("live\\..*", 0x8);
    // Goes over the contexts that already exist; DEBUG closes and FATAL opens without building the
    // context anew.
    applyContextMasks();
    EXPECT_FALSE(context.isDebugEnabled());
    EXPECT_TRUE(context.isFatalEnabled());
    EXPECT_EQ("live\\..*", context.implementation().byPattern());
}

TEST_F(LogContext, LoadContextMasksReadsHexadecimal) {
    ensureGlobalContextLogging();
    // The digits "3343" are read as hexadecimal 0x3343, the line without "=" is skipped, and "xyz"
    // holds no number and so yields the default 3343.
    ASSERT_TRUE(Context::loadContextMasks("load\\.decimal = 3343\n"
                                          "load.nothing\n"
                                          "load\\.word = xyz\n"
                                          "load\\.prefixed = 0x1f\n"));
    IContextLogging::PatternMasks masks;
    Context::getContextLogging()->getPatternMasks(masks);
    const IContextLogging::PatternMasks expected = {
        {"load\\.decimal", 0x3343}, {"load\\.word", 3343}, {"load\\.prefixed", 0x1f}};
    EXPECT_EQ(expected, masks);
    std::ostringstream dump;
    Context::dumpContextMasks(dump);
    // The default 3343 is printed as 0xd0f, since 13 * 256 + 15 = 3343. The dump has the same
    // "pattern = mask" form that the loader reads.
    EXPECT_EQ("load\\.decimal = 0x3343\nload\\.word = 0xd0f\nload\\.prefixed = 0x1f\n",
              dump.str());
}

// Five lines cause one registration and one translation; announcing again with each line would
// flood the back end.
TEST_F(LogContext, ContextIsAnnouncedOnceAndTranslatedOnce) {
    ContextStandard context("announce.once", 3343);
    for (int i = 0; i < 5; ++i) context.debug("line %d", i);
    int registers = 0, translations = 0;
    for (const LogRecord& record : m_Logger->records()) {
        if (record.m_Name != "announce.once") continue;
        if (record.m_Kind == LogRecord::REGISTER) {
            ++registers;
            EXPECT_EQ(LEVEL_DEBUG, record.m_Level);
            // Checks the trace status handed over with the registration, next to its level.
            EXPECT_EQ(1, record.m_TraceStatus);
        }
        if (record.m_Kind == LogRecord::CONTEXT) {
            ++translations;
            EXPECT_EQ(3343, record.m_Mask);
        }
    }
    EXPECT_EQ(1, registers);
    EXPECT_EQ(1, translations);
    EXPECT_EQ(5u, textsOf("announce.once").size());
}

TEST_F(LogContext, UntakenTranslationIsRetriedWithTheNextLine) {
    // From here the back end refuses translations, including the one sent at registration.
    m_Logger->setTakeTranslations(false);
    ContextStandard context("translation.retry", 3343);
    context.debug("one");
    context.debug("two");
    // "three" sends the translation again and it is now taken, so "four" sends none: registration,
    // "one", "two" and "three" make four.
    m_Logger->setTakeTranslations(true);
    context.debug("three");
    context.debug("four");
    int translations = 0;
    for (const LogRecord& record : m_Logger->records(LogRecord::CONTEXT)) {
        if (record.m_Name == "translation.retry") ++translations;
    }
    // Once at registration, once after each untaken line, then no more.
    EXPECT_EQ(4, translations);
}

// With output mask 0 there is neither an echo nor a registration, but the text itself still
// reaches the back end: this mask does not gate lines.
TEST_F(LogContext, NoAnnouncementWithoutOutputAnnounceBit) {
    setOutputMask(0);
    ContextStandard context("output.zero", 3343);
    // Capturing starts just before the line, so output from the set-up is not counted.
    testing::internal::CaptureStdout();
    context.debug("quiet");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(out.empty());
    for (const LogRecord& record : m_Logger->records(LogRecord::REGISTER)) {
        EXPECT_NE("output.zero", record.m_Name);
    }
    EXPECT_EQ(std::vector<std::string>{"quiet"}, textsOf("output.zero"));
}

TEST_F(LogContext, EchoWritesOneLinePerText) {
    setEcuId("ECU1");
    // Also changes the seed for context ids, and neither name is put back afterwards. expectedId()
    // copes because it asks for the seed at the time of the call.
    setApplicationName("APP");
    setOutputMask(0xD0F);
    ContextStandard context("echo.context", 3343);
    LimitSame limiter;
    testing::internal::CaptureStdout();
    context.debug("plain %d", 1);
    context.warnArg(&limiter, "limited");
    // Equal to the line before, so the limiter holds it back from the echo and from the back end.
    context.warnArg(&limiter, "limited");
    context.warnArg(&limiter, "next");
    const std::string out = testing::internal::GetCapturedStdout();
    // A line without a limiter ends after the quote. One with a limiter has a further space and
    // the report, which is empty at first and reads "LimitSame 1/3" after three calls with one
    // held back.
    EXPECT_EQ("ECU1::APP::echo.context::DEBUG \"plain 1\"\n"
              "ECU1::APP::echo.context::WARN \"limited\" \n"
              "ECU1::APP::echo.context::WARN \"next\" LimitSame 1/3\n",
              out);
    const auto records = m_Logger->records(LogRecord::TEXT);
    ASSERT_EQ(3u, records.size());
    // The back end receives the report as argument text, separate from the line's own text.
    EXPECT_EQ("LimitSame 1/3", records[2].m_ArgumentText);
}

TEST_F(LogContext, EchoOfContextWithoutEchoBitIsSilent) {
    setOutputMask(0xD0F);
    // 0xC0F is 0xD0F without 0x100, so the context itself refuses the echo although the output
    // mask allows it.
    ContextStandard context("echo.off", 0xC0F);
    testing::internal::CaptureStdout();
    context.debug("not echoed");
    EXPECT_TRUE(testing::internal::GetCapturedStdout().empty());
}

TEST_F(LogContext, IdCollisionIsReportedAndFirstNameKept) {
    // Find two names whose ids collide (24 hash bits: a few thousand names suffice).
    std::map<std::string, std::string> seen;
    std::string first, second;
    // Ids have 24 bits, about 16.8 million values, so a repeat is expected after roughly 5,000
    // names; the upper limit only keeps the search finite.
    for (int i = 0; first.empty() && i < 1000000; ++i) {
        const std::string name = "collide." + std::to_string(i);
        const std::string id = expectedId(name);
        // Looked up before the name is inserted, so a hit gives the earlier name.
        auto found = seen.find(id);
        if (found != seen.end()) {
            first = found->second;
            second = name;
        }
        seen.emplace(id, name);
    }
    ASSERT_FALSE(first.empty());
    ContextStandard a(first.c_str(), 3343);
    ContextStandard b(second.c_str(), 3343);
    // Queried in this order, so the first name is in the registry before the second asks for the
    // same id.
    EXPECT_TRUE(a.isDebugEnabled());
    EXPECT_TRUE(b.isDebugEnabled());
    const std::string id = a.getAnchor()->id();
    // Both contexts carry the shared id and both stay usable, but looking it up gives the name
    // that came first.
    EXPECT_EQ(id, b.getAnchor()->id());
    EXPECT_EQ(first, findContextName(id.c_str()));
    const std::string expected = "Context hash already exist. Try add '" + second +
                                 "', busy by '" + first + "'. Same hash value created '" + id +
                                 "'.";
    // Compared with a list of one, so the collision must be reported exactly once, on the
    // registry's own error context.
    EXPECT_EQ(std::vector<std::string>{expected},
              textsOf("qz::base::log::GlobalContextLogging::EXT"));
}

TEST_F(LogContext, DumpsListContextsAndHashes) {
    ContextStandard one("dump.one", 0x1F);
    // Has the same name as the first on purpose: the dump must show one row with two instances.
    ContextStandard two("dump.one", 0x1F);
    EXPECT_TRUE(one.isDebugEnabled());
    EXPECT_TRUE(two.isDebugEnabled());
    std::ostringstream contexts;
    Context::dumpContexts(contexts);
    // The search text starts after the index column, as the index depends on how many contexts
    // other tests left. The last column is empty because no pattern set the mask.
    EXPECT_NE(std::string::npos,
              contexts.str().find("\t2\tdump.one\t" + one.getAnchor()->id() + "\t0x1f\t\"\"\n"));
    EXPECT_EQ(0u, contexts.str().find("index\tinstances\tname\thash\tenable\tby\n"));
    std::ostringstream hashes;
    Context::dumpContextHashes(hashes);
    EXPECT_EQ(0u, hashes.str().find("index\tname\thash\n"));
    EXPECT_NE(std::string::npos, hashes.str().find("\tdump.one\t" + one.getAnchor()->id() + "\n"));
}

// A context belongs to the registry it registered with. Once that is gone it stays off and does
// not move to the next one.
TEST_F(LogContext, ReleasedRegistrySwitchesItsContextsOff) {
    ContextStandard context("released.registry", 3343);
    EXPECT_TRUE(context.isDebugEnabled());
    releaseGlobalContextLogging();
    EXPECT_FALSE(context.isActive());
    EXPECT_FALSE(context.isDebugEnabled());
    // A new registry serves new contexts.
    ContextStandard later("released.later", 3343);
    // Nothing here asks for a new registry; it is created on demand.
    later.debug("still logging");
    EXPECT_EQ(std::vector<std::string>{"still logging"}, textsOf("released.later"));
}

TEST_F(LogContext, DestroyedContextLeavesTheRegistry) {
    ContextImplementation* raw = nullptr;
    {
        ContextStandard context("destroyed.context", 3343);
        EXPECT_TRUE(context.isDebugEnabled());
        // Used for comparison only; after the block it points to a destroyed object and must not
        // be followed.
        raw = &context.implementation();
        std::vector<ContextImplementation*> listed;
        Context::getContextLogging()->getContexts(listed);
        EXPECT_NE(listed.end(), std::find(listed.begin(), listed.end(), raw));
    }
    std::vector<ContextImplementation*> listed;
    Context::getContextLogging()->getContexts(listed);
    // An entry left behind would be a dangling pointer in the registry, which a later walk over
    // the contexts would follow.
    EXPECT_EQ(listed.end(), std::find(listed.begin(), listed.end(), raw));
}

TEST_F(LogContext, DisabledLineTakesNoLock) {
    ContextStandard context("disabled.lock", 0x8);
    // Registers the context while the LogMutex is free; the writer below then has only its mask to
    // test.
    EXPECT_FALSE(context.isDebugEnabled());
    std::promise<void> held;
    std::promise<void> release;
    // The mutex is held by a thread other than the writer, because a recursive mutex would let its
    // own holder through.
    std::thread holder([&] {
        qz::base::os::Mutex::ScopedLock lock(qz::base::log::detail::logMutex());
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    auto writer = std::async(std::launch::async, [&] {
        for (int i = 0; i < 1000; ++i) context.debug("disabled %d", i);
        return context.isDebugEnabled();
    });
    // A writer that needed the mutex would still be waiting after ten seconds. This is an EXPECT,
    // so the test goes on to release the mutex and join the holder even when it fails.
    EXPECT_EQ(std::future_status::ready, writer.wait_for(std::chrono::seconds(10)));
    release.set_value();
    holder.join();
    EXPECT_FALSE(writer.get());
    EXPECT_TRUE(textsOf("disabled.lock").empty());
}

TEST_F(LogContext, ThreadsWritingOneContextProduceWholeLines) {
    ContextStandard context("threads.one", 3343);
    constexpr int THREADS = 8;
    constexpr int LINES = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&context, t] {
            for (int i = 0; i < LINES; ++i) context.debug("thread %d line %d end", t, i);
        });
    }
    for (auto& thread : threads) thread.join();
    const std::vector<std::string> texts = textsOf("threads.one");
    // 8 threads with 500 lines each make 4000 records; a lost or doubled line changes the count.
    ASSERT_EQ(size_t(THREADS * LINES), texts.size());
    // Next line number expected from each thread. Threads may interleave freely, but within one
    // thread the numbers must rise by one.
    std::vector<int> next(THREADS, 0);
    for (const std::string& text : texts) {
        int t = -1, i = -1;
        // Room for the three characters that %3s reads and the closing zero. Finding "end" there
        // shows that the line was not cut or mixed.
        char end[4] = {};
        ASSERT_EQ(3, std::sscanf(text.c_str(), "thread %d line %d %3s", &t, &i, end)) << text;
        ASSERT_STREQ("end", end);
        ASSERT_GE(t, 0);
        ASSERT_LT(t, THREADS);
        EXPECT_EQ(next[size_t(t)]++, i) << "lines of one thread stay in order";
    }
}

}  // namespace

namespace {

TEST_F(LogContext, ThreadRegistrationsAreLoggedAsRecords) {
    // The registration reaches the log through the writer function that LogGlobals.cpp installs
    // during static initialisation.
    qz::base::os::IThread::registerThread(qz::base::os::currentThreadHandle(), "worker-1");
    bool found = false;
    for (const LogRecord& record : m_Logger->records(LogRecord::MESSAGE)) {
        if (record.m_Name != "qz::base::os::IThread") continue;
        found = true;
        // For a protobuf record the text holds the type name and the content is in the bytes,
        // which are parsed back below.
        EXPECT_EQ("NThreadName.ThreadName", record.m_Text);
        EXPECT_EQ(LEVEL_DEBUG, record.m_Level);
        NThreadName::ThreadName parsed;
        ASSERT_TRUE(parsed.ParseFromString(record.m_Bytes));
        EXPECT_EQ("worker-1", parsed.name());
        EXPECT_EQ(qz::base::os::getProcessId(), parsed.pid());
    }
    EXPECT_TRUE(found);
}

}  // namespace

namespace {

TEST_F(LogContext, ContextsBuiltBeforeTheRegistryWaitAndRegisterAtStart) {
    releaseGlobalContextLogging();
    ContextStandard early("pending.early", 3343);
    // With no registry the context can only wait, so its state bit is still clear.
    EXPECT_FALSE(early.implementation().flags() & STATE_INITIALIZED);
    ensureGlobalContextLogging();
    // Registers the contexts that were waiting; with true they are also announced at once, without
    // needing a line.
    ContextImplementation::reinitializeAll(true);
    EXPECT_TRUE(early.implementation().flags() & STATE_INITIALIZED);
    bool announced = false;
    for (const LogRecord& record : m_Logger->records(LogRecord::REGISTER)) {
        announced |= record.m_Name == "pending.early";
    }
    EXPECT_TRUE(announced);
}

TEST_F(LogContext, WithoutAnnounceFlagContextsAnnounceAtTheirFirstLine) {
    // The setting is process-wide and outlasts this call, so it also governs the context built
    // next. The last line of the test sets it back.
    ContextImplementation::reinitializeAll(false);
    ContextStandard late("announce.late", 3343);
    EXPECT_TRUE(late.isDebugEnabled());  // initialises, announces nothing
    auto announcements = [&] {
        int n = 0;
        for (const LogRecord& record : m_Logger->records()) {
            // Counts registrations and translations alike, leaving out the text lines, so 2 means
            // one of each.
            if (record.m_Name == "announce.late" && record.m_Kind != LogRecord::TEXT) ++n;
        }
        return n;
    };
    EXPECT_EQ(0, announcements());
    late.debug("first");
    EXPECT_EQ(2, announcements()) << "registration and translation with the first line";
    ContextImplementation::reinitializeAll(true);
}

TEST_F(LogContext, HostRegistryServesTheContexts) {
    auto host = std::make_shared<GlobalContextLogging>();
    // The registry comes from outside here instead of being created on demand.
    Context::setContextLogging(host);
    EXPECT_EQ(host, Context::getContextLogging());
    ContextStandard context("host.context", 3343);
    context.debug("through the host");
    std::string id;
    EXPECT_TRUE(host->findHashByName("host.context", id));
    // The id in the host's table equals the one in the context's anchor, so the context registered
    // there and not with the previous registry.
    EXPECT_EQ(context.getAnchor()->id(), id);
    EXPECT_EQ(std::vector<std::string>{"through the host"}, textsOf("host.context"));
}

TEST_F(LogContext, DestructionBehindAStuckLogMutexNeverLeavesADanglingEntry) {
    auto context = std::make_unique<ContextStandard>("stuck.context", 3343);
    // Registers the context first; otherwise there would be no entry for the destructor to remove.
    EXPECT_TRUE(context->isDebugEnabled());
    ContextImplementation* raw = &context->implementation();
    std::promise<void> held;
    std::promise<void> release;
    std::thread holder([&] {
        qz::base::os::Mutex::ScopedLock lock(qz::base::log::detail::logMutex());
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    context.reset();  // gives up on the LogMutex after its time limit
    release.set_value();
    holder.join();
    // Listed after the mutex is free again. The destructor could not get the lock, yet the entry
    // must not be seen any more; the raw pointer is only compared.
    std::vector<ContextImplementation*> listed;
    Context::getContextLogging()->getContexts(listed);
    EXPECT_EQ(listed.end(), std::find(listed.begin(), listed.end(), raw));
    // Shows that the abandoned attempt left the registry and the LogMutex usable.
    ContextStandard after("stuck.after", 3343);
    after.debug("still fine");
    EXPECT_EQ(std::vector<std::string>{"still fine"}, textsOf("stuck.after"));
}

}  // namespace

namespace {

TEST_F(LogContext, FailingBackEndReachesNoCaller) {
    m_Logger->m_ThrowOnRegister = true;
    m_Logger->m_ThrowOnText = true;
    // The block covers the construction, registration, a text line, a binary record and the
    // destruction, so none of these may pass on the back end's exception.
    EXPECT_NO_THROW({
        ContextStandard context("failing.backend", 3343);
        EXPECT_TRUE(context.isDebugEnabled());
        context.debug("lost");
        context.debugBinary(makeDltTender());
    });
    m_Logger->m_ThrowOnRegister = false;
    m_Logger->m_ThrowOnText = false;
    // Uses the same name again: the earlier failures must not keep a new context of that name from
    // logging.
    ContextStandard context("failing.backend", 3343);
    context.debug("kept");
    EXPECT_EQ(std::vector<std::string>{"kept"}, textsOf("failing.backend"));
}

}  // namespace
