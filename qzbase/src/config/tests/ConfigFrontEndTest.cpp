/*
 * Exercises the static Configuration front end: its default configuration, the external
 * configurations registered beside it, and the Section and Value handles that reads give out.
 * Tests feed in text through loadString, load, loadStream or parseCommandLine and read it back by
 * section and key. That state belongs to the process, so the fixture clears it around each test
 * and unregisters the externals built by its helper. Where the effect of a call is a log line,
 * LogCapture makes it visible.
 */
#include "ConfigLog.h"
#include "ConfigTestSupport.h"
#include "config/Configuration.h"

#include "qztest/TempDir.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace qz {
namespace base {
namespace config {
namespace {

using test::Arguments;
using test::LogCapture;

// Copies through Value's own iterators, so a comparison checks begin() and end() along with the
// stored items.
std::vector<std::string> listOf(const Value& value) {
    return std::vector<std::string>(value.begin(), value.end());
}

// The registry is process-wide: every test starts and ends with an empty default configuration
// and without the externals it added.
class ConfigFrontEnd : public ::testing::Test {
protected:
    void SetUp() override { Configuration::clear(); }
    // Tries to remove each external the helper made, even if the test never registered it or has
    // already removed it; an unknown one only costs a warning in the log.
    void TearDown() override {
        for (const IConfigurationPtr& external : m_Externals) {
            Configuration::removeExternal(external);
        }
        Configuration::clear();
    }

    // Builds a configuration from text and remembers it for TearDown, but does not register it: a
    // test that wants it visible must call addExternal itself.
    boost::shared_ptr<ConfigurationImpl> external(const std::string& text) {
        const boost::shared_ptr<ConfigurationImpl> configuration =
            boost::make_shared<ConfigurationImpl>();
        configuration->loadString(text);
        m_Externals.push_back(configuration);
        return configuration;
    }

private:
    std::vector<IConfigurationPtr> m_Externals;
};

TEST_F(ConfigFrontEnd, MissingSectionsAndKeysReadAsDefaults) {
    const Section& none = Configuration::getSection("nothing");
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ("", none.getName());
    // The numeric defaults differ from each other and from zero, so a getter that ignored its
    // argument would be noticed.
    EXPECT_EQ(-5, none.getInt("k", -5));
    EXPECT_EQ(6u, none.getUInt("k", 6));
    EXPECT_EQ(-7, none.getInt64("k", -7));
    EXPECT_EQ(8u, none.getUInt64("k", 8));
    EXPECT_FLOAT_EQ(1.5f, none.getFloat("k", 1.5f));
    EXPECT_DOUBLE_EQ(2.5, none.getDouble("k", 2.5));
    EXPECT_TRUE(none.getBool("k", true));
    EXPECT_EQ("dflt", none.getString("k", "dflt"));
    EXPECT_EQ(Color(1, 2, 3), none.getColor("k", Color(1, 2, 3)));
    EXPECT_FALSE(Configuration::hasSection("nothing"));

    const Value missing = none.getValue("k");
    EXPECT_TRUE(missing.isEmpty());
    EXPECT_EQ(0u, missing.size());
    EXPECT_TRUE(listOf(missing).empty());
    // The index comes first, the default second: an empty value has no item 0, so 9 comes back.
    EXPECT_EQ(9, missing.asInt(0, 9));

    // A default-constructed Value was never read from a configuration. It must answer like an
    // empty one, while split and at give null pointers.
    const Value detached;
    EXPECT_TRUE(detached.isEmpty());
    EXPECT_EQ(0u, detached.size());
    EXPECT_EQ("d", detached.asString(0, "d"));
    EXPECT_EQ("", detached.toString());
    EXPECT_TRUE(listOf(detached).empty());
    EXPECT_FALSE(detached.split(",", "", 0).get());
    EXPECT_FALSE(detached.at(0).get());
}

TEST_F(ConfigFrontEnd, TypedReadsFallBackForMissingEmptyAndUnreadableText) {
    Configuration::loadString("[net]\nport = abc\nempty =\nnum = 12\nflag = on\nrgb = 1 2 3");
    // Section lookup ignores case, while getName gives the lower-case name.
    const Section& net = Configuration::getSection("NET");
    EXPECT_EQ("net", net.getName());
    EXPECT_EQ(-1, net.getInt("missing", -1));
    EXPECT_EQ(-1, net.getInt("port", -1));
    // Empty text is no number, so the default wins; as a string it is a proper value, so getString
    // below gives "" and not "x".
    EXPECT_EQ(-1, net.getInt("empty", -1));
    EXPECT_EQ(12, net.getInt("num", -1));
    EXPECT_EQ("", net.getString("empty", "x"));
    EXPECT_TRUE(net.getBool("flag", false));
    // Three numbers are enough for a color; the fourth component is then 255.
    EXPECT_EQ(Color(1, 2, 3, 255), net.getColor("rgb", Color()));
    EXPECT_EQ(12, net.getValue("num").asInt(0, 0));
    // The key holds one item, so index 1 is past the end and gives the default 7.
    EXPECT_EQ(7, net.getValue("num").asInt(1, 7));
}

TEST_F(ConfigFrontEnd, LoadsAndCommandLineRefreshTheMergedTable) {
    qztest::TempDir dir;
    dir.write("base.ini", "[net]\nport = 80\n");
    Configuration::load(dir.file("base.ini"));
    // Nothing here asks for a refresh: the load itself must bring the merged table up to date.
    EXPECT_EQ(80, Configuration::getSection("net").getInt("port", 0));

    // An argument --section.key=value lands in that section: the port goes from 80 to 81, and gui
    // comes into being.
    Arguments args({"prog", "--net.port=81", "--gui.theme=dark"});
    Configuration::parseCommandLine(args.argc(), args.argv());
    EXPECT_EQ(81, Configuration::getSection("net").getInt("port", 0));
    EXPECT_EQ("dark", Configuration::getSection("gui").getString("theme", ""));

    std::istringstream stream("[gui]\ntheme = light\n");
    Configuration::loadStream(stream);
    EXPECT_EQ("light", Configuration::getSection("gui").getString("theme", ""));

    std::vector<std::string> names;
    for (auto it = Configuration::begin(); it != Configuration::end(); ++it) {
        names.push_back(it->first);
    }
    // Iteration goes by section name, and main is listed although no source mentions it.
    EXPECT_EQ((std::vector<std::string>{"gui", "main", "net"}), names);
}

TEST_F(ConfigFrontEnd, DefaultConfigurationHidesExternalSectionOfTheSameName) {
    Configuration::loadString("[net]\nport = 80");
    const auto other = external("[net]\nhost = external\n[only_external]\nk = v");
    EXPECT_TRUE(Configuration::addExternal(other));

    // Hiding works on whole sections, not key by key: net exists in both, so the external's host
    // is not mixed in.
    EXPECT_EQ("", Configuration::getSection("net").getString("host", ""));
    EXPECT_EQ(80, Configuration::getSection("net").getInt("port", 0));
    EXPECT_EQ("v", Configuration::getSection("only_external").getString("k", ""));
    EXPECT_TRUE(Configuration::hasSection("only_external"));
    // Given a configuration, hasSection asks that one, so the hidden net is found.
    EXPECT_TRUE(Configuration::hasSection(*other, "net"));

    const IConfigurationPtr merged = Configuration::createMerged();
    // Compares pointers: the merged configuration shares the section object instead of copying it.
    EXPECT_EQ(merged->getSection("net"), Configuration::getSection("net").get());
    EXPECT_EQ("v", merged->getSection("only_external")->get("k")->first());

    Configuration::removeExternal(other);
    EXPECT_TRUE(Configuration::getSection("only_external").isEmpty());
    // A snapshot keeps what it shared.
    EXPECT_EQ("v", merged->getSection("only_external")->get("k")->first());
}

TEST_F(ConfigFrontEnd, RegistryRejectsDuplicatesAndUnknownRemovals) {
    LogCapture log;
    const auto other = external("[x]\nk = v");
    EXPECT_TRUE(Configuration::addExternal(other));
    // The repeated pointer and the null one are both refused, but only the repeated one is logged
    // as already added.
    EXPECT_FALSE(Configuration::addExternal(other));
    EXPECT_FALSE(Configuration::addExternal(IConfigurationPtr()));
    // This external was never added. It and the null pointer each give the same warning, hence the
    // count of 2 below.
    Configuration::removeExternal(external("[y]\nk = v"));
    Configuration::removeExternal(IConfigurationPtr());

    EXPECT_EQ(1u, log.count(detail::LOG_DEBUG, "add external configuration")) << log.all();
    EXPECT_EQ(1u, log.count(detail::LOG_WARN, "external configuration already added"))
        << log.all();
    EXPECT_EQ(2u, log.count(detail::LOG_WARN,
                            "remove external configuration failed, given ptr not exist"))
        << log.all();
    Configuration::removeExternal(other);
    EXPECT_EQ(1u, log.count(detail::LOG_DEBUG, "remove external configuration")) << log.all();
}

TEST_F(ConfigFrontEnd, ValueIterationFollowsAppendsThroughTheSameHandle) {
    Configuration::loadString("list = a\nlist += b\ncsv = x , y");
    // Keys written before any section header belong to main.
    Section main = Configuration::getSection("main");
    const Value list = main.getValue("list");
    EXPECT_EQ(2u, list.size());
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), listOf(list));
    // The list handle was taken before this append and must still show "c", so it may not hold its
    // own copy of the items.
    main.append("list", "c");
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), listOf(list));

    const Value copy = list;
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), listOf(copy));
    EXPECT_EQ("{\"a\",\"b\",\"c\"}", copy.toString());
    EXPECT_EQ((std::vector<std::string>{"x", "y"}),
              listOf(Configuration::getSection("main").getValue("csv").split(",", " ", 0)));
}

TEST_F(ConfigFrontEnd, SharedHandleIteratesConsistentlyFromManyThreads) {
    Configuration::loadString("list = a\nlist += b\nlist += c");
    const Value shared = Configuration::getSection("main").getValue("list");
    std::vector<std::thread> readers;
    // Sized before the threads start: each thread adds to its own slot, and the vector must not
    // reallocate while they use it.
    std::vector<std::size_t> counts(8, 0);
    for (std::size_t t = 0; t < counts.size(); ++t) {
        readers.emplace_back([&shared, &counts, t] {
            for (int i = 0; i < 200; ++i) {
                counts[t] += static_cast<std::size_t>(std::distance(shared.begin(), shared.end()));
            }
        });
    }
    // Joining makes the counts complete before they are read; destroying a joinable std::thread
    // would end the program.
    for (std::thread& reader : readers) {
        reader.join();
    }
    for (std::size_t count : counts) {
        // 200 rounds over 3 items make 600; iteration state shared inside the handle could spoil
        // the sum.
        EXPECT_EQ(600u, count);
    }
}

TEST_F(ConfigFrontEnd, KeptSectionHandlesStayValidAcrossReloadsAndClear) {
    Configuration::loadString("[net]\nport = 80");
    const Section kept = Configuration::getSection("net");
    const Section& reference = Configuration::getSection("net");

    Configuration::loadString("[net]\nhost = h\n[other]\nk = 1");
    // The section is still the same object, so both the copy and the reference see the change.
    EXPECT_EQ("h", kept.getString("host", ""));
    EXPECT_EQ("h", reference.getString("host", ""));

    Configuration::clear();
    EXPECT_TRUE(Configuration::getSection("net").isEmpty());
    // clear() empties the table, but a section lives on while a handle holds it. The port also
    // survived the second load, which added to net and did not replace it.
    EXPECT_EQ(80, kept.getInt("port", 0));
}

TEST_F(ConfigFrontEnd, SectionHandleListsAndChangesItsKeys) {
    Configuration::loadString("[s]\nB = 2\na = 1\na += 3");
    Section s = Configuration::getSection("s");
    const Section::ValueMap values = s.getValues();
    ASSERT_EQ(2u, values.size());
    // Keys are kept in lower case and sorted, so "a" with its two items precedes "b", which was
    // written as "B".
    EXPECT_EQ("a", values.begin()->first);
    EXPECT_EQ(2u, values.begin()->second->size());
    EXPECT_EQ("2", values.find("b")->second->asString(0, ""));

    // The last argument permits overwriting: with false the old 1 stays, with true it becomes 9.
    s.set("a", "9", false);
    EXPECT_EQ(1, s.getValue("a").asInt(0, 0));
    s.set("a", "9", true);
    EXPECT_EQ(9, s.getValue("a").asInt(0, 0));
    EXPECT_TRUE(s.contains("A"));

    const ConfigurationImpl standalone;
    EXPECT_TRUE(Section(standalone, "s").isEmpty());
}

TEST_F(ConfigFrontEnd, PrintAndDumpCoverTheDefaultConfiguration) {
    Configuration::loadString("[net]\nport = 80\napi_token = abc123");
    // Registered to show that it is left out: neither the printout nor the section count below
    // includes ext.
    EXPECT_TRUE(Configuration::addExternal(external("[ext]\nk = v")));
    std::ostringstream printed;
    Configuration::print(printed, true);
    // The printout is configuration text (it reads back); only the log masks the secret.
    EXPECT_EQ("[main]\n[net]\napi_token=abc123\nport=80\n", printed.str());

    LogCapture log;
    Configuration::dump();
    // The two sections are main and net.
    EXPECT_TRUE(log.has(detail::LOG_DEBUG, "Configuration contains 2 sections")) << log.all();
    EXPECT_TRUE(log.has(detail::LOG_DEBUG, "net.api_token = ***")) << log.all();
    EXPECT_FALSE(log.has(detail::LOG_DEBUG, "abc123")) << log.all();
}

}  // namespace
}  // namespace config
}  // namespace base
}  // namespace qz
