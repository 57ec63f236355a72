/*
 * Turns small configuration texts into a store and checks what sections, keys, value elements, log
 * lines and printouts result. The parse table goes through loadString and elementsOf, which
 * reports an absent key as "<missing>" so that absence and emptiness stay distinct. The other
 * tests examine what a single value can't show: name order, broken streams, lookups that find
 * nothing, printed text and masked secrets. Each test builds its own store, and LogCapture has to
 * exist before the load whose lines it should record.
 */
#include "ConfigLog.h"
#include "ConfigTestSupport.h"
#include "config/ConfigurationImpl.h"
#include "qztest/CaseName.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace qz {
namespace base {
namespace config {
namespace {

using test::LogCapture;
using test::elementsOf;
using Elements = std::vector<std::string>;

class ConfigEnvironment : public ::testing::Test {
protected:
    // The variables cover the three states a %NAME% reference can meet: set to text, set to
    // nothing, and not set. The last is unset explicitly because the process may have inherited
    // it.
    void SetUp() override {
        ::setenv("QZ_CONFIG_TEST_VAR", "/opt/qz", 1);
        ::setenv("QZ_CONFIG_TEST_EMPTY", "", 1);
        ::unsetenv("QZ_CONFIG_NO_SUCH_VAR");
    }
    void TearDown() override {
        ::unsetenv("QZ_CONFIG_TEST_VAR");
        ::unsetenv("QZ_CONFIG_TEST_EMPTY");
    }
};

struct ParseCase {
    // Becomes part of the gtest name as it stands, so it must be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    // A std::string rather than a char pointer, so that a case can join BOM and text with +.
    std::string text;
    std::string section;
    std::string key;
    // {"<missing>"} says the key must not exist, while {""} says it exists with one empty element.
    Elements expected;
};
QZ_CASE_PRINTS_NAME(ParseCase)

class ConfigStoreParse : public ConfigEnvironment, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(ConfigStoreParse, StoresWhatTheLineSays) {
    const ParseCase& c = GetParam();
    ConfigurationImpl configuration;
    configuration.loadString(c.text);
    EXPECT_EQ(c.expected, elementsOf(configuration, c.section, c.key));
}

// The UTF-8 encoding of U+FEFF. It is dropped at the very start of a text; on a later line it
// stays and becomes part of the key.
const std::string BOM = "\xEF\xBB\xBF";

// Order inside a text matters, because references are resolved while their line is read:
// ${main.late} is empty if late is assigned one line further down. With "=" an unresolved variable
// or reference turns into empty text, so %QZ_CONFIG_NO_SUCH_VAR%/x gives "/x"; with "=?" the same
// line stores nothing. A variable that is set but empty counts as resolved. An unterminated % or
// ${ stays in the value as plain text.
INSTANTIATE_TEST_SUITE_P(
    Rules, ConfigStoreParse,
    ::testing::Values(
        ParseCase{"PlainAssignment", "a = 1", "main", "a", {"1"}},
        ParseCase{"LastPlainAssignmentWins", "a = 1\na += 2\na = 3", "main", "a", {"3"}},
        ParseCase{"AppendKeepsEarlierValues", "a = 1\na += 2\na+=3", "main", "a", {"1", "2", "3"}},
        ParseCase{"AppendCreatesMissingKey", "a += x", "main", "a", {"x"}},
        ParseCase{"SetIfMissingKeepsExisting", "A = 1\na ?= 2", "main", "a", {"1"}},
        ParseCase{"SetIfMissingSetsNewKey", "a ?= 2", "main", "a", {"2"}},
        ParseCase{"EmptyValueIsOneEmptyElement", "key =", "main", "key", {""}},
        ParseCase{"ConditionalWithNothingStoresNothing", "key =?", "main", "key", {"<missing>"}},
        ParseCase{"ConditionalWithTextStores", "key =? v", "main", "key", {"v"}},
        ParseCase{"ConditionalWithMissingVariableStoresNothing",
                  "path =? %QZ_CONFIG_NO_SUCH_VAR%/x", "main", "path", {"<missing>"}},
        ParseCase{"ConditionalWithResolvedVariableStores", "path =? %QZ_CONFIG_TEST_VAR%/x",
                  "main", "path", {"/opt/qz/x"}},
        ParseCase{"ConditionalAppend", "a = 1\na +=? 2\na +=? %QZ_CONFIG_NO_SUCH_VAR%", "main",
                  "a", {"1", "2"}},
        ParseCase{"MissingVariableBecomesEmpty", "path = %QZ_CONFIG_NO_SUCH_VAR%/x", "main",
                  "path", {"/x"}},
        ParseCase{"EmptyVariableIsResolved", "path =? %QZ_CONFIG_TEST_EMPTY%x", "main", "path",
                  {"x"}},
        ParseCase{"VariableNameLosesTrailingBlanks", "path = %QZ_CONFIG_TEST_VAR  %", "main",
                  "path", {"/opt/qz"}},
        ParseCase{"DoubledPercentIsOnePercent", "price = 100%%", "main", "price", {"100%"}},
        ParseCase{"UnterminatedVariableStaysAsWritten", "p = 50% off", "main", "p", {"50% off"}},
        ParseCase{"ReferenceToOtherSection", "base = 7\n[net]\nport = ${main.base}", "net", "port",
                  {"7"}},
        ParseCase{"ReferenceToMissingKeyIsEmpty", "[net]\nport = ${main.base}", "net", "port",
                  {""}},
        ParseCase{"ReferenceWithoutSectionUsesCurrentSection", "[net]\nhost = h\nurl = ${host}:1",
                  "net", "url", {"h:1"}},
        ParseCase{"ReferenceUsesHeaderSectionNotDottedTarget", "[net]\nhost = h\nweb.url = ${host}",
                  "web", "url", {"h"}},
        ParseCase{"ReferenceTakesFirstElement", "l = a\nl += b\nr = ${l}", "main", "r", {"a"}},
        ParseCase{"ForwardReferenceIsUnresolved", "early = ${main.late}\nlate = 1", "main",
                  "early", {""}},
        ParseCase{"ConditionalForwardReferenceStoresNothing", "early =? ${main.late}\nlate = 1",
                  "main", "early", {"<missing>"}},
        ParseCase{"UnterminatedReferenceStaysAsWritten", "v = ${main.a", "main", "v",
                  {"${main.a"}},
        ParseCase{"InsertedTextIsNotExpandedAgain", "a = ${b}\n[s]\nx = %%QZ_CONFIG_TEST_VAR%%",
                  "s", "x", {"%QZ_CONFIG_TEST_VAR%"}},
        ParseCase{"BracesWithoutDollarAreText", "v = x{y}", "main", "v", {"x{y}"}},
        ParseCase{"DollarWithoutBracesIsText", "v = cost $5", "main", "v", {"cost $5"}},
        ParseCase{"DottedKeySplitsAtLastDot", "x.y.z = 1", "x.y", "z", {"1"}},
        ParseCase{"DottedSectionIsTrimmed", "net .port = 8", "net", "port", {"8"}},
        ParseCase{"CommentLine", "# note = 1\n   # other = 2\nk = v", "main", "note",
                  {"<missing>"}},
        ParseCase{"CommentAfterValue", "key = a # b", "main", "key", {"a"}},
        ParseCase{"HashCannotBeEscaped", "key = a\\# b", "main", "key", {"a\\"}},
        ParseCase{"SectionHeaderBracketsStripped", "[[net]]\nport = 1", "net", "port", {"1"}},
        ParseCase{"SectionHeaderKeepsInnerBlanks", "[my net]\nport = 1", "my net", "port", {"1"}},
        ParseCase{"SectionNamesIgnoreCase", "[Net]\na = 1\n[NET]\nb = 2", "net", "b", {"2"}},
        ParseCase{"ValueSplitAtFirstEquals", "url = a=b", "main", "url", {"a=b"}},
        ParseCase{"QuestionMarkInsideKeyIsKept", "a? = 1", "main", "a?", {"1"}},
        ParseCase{"ByteOrderMarkRemovedAtStart", BOM + "a = 1", "main", "a", {"1"}},
        ParseCase{"ByteOrderMarkLaterIsData", "a = 1\n" + BOM + "b = 2", "main", BOM + "b", {"2"}},
        ParseCase{"CarriageReturnsTrimmed", "a = 1\r\nb = 2\r\n", "main", "a", {"1"}},
        ParseCase{"LineWithoutEqualsIsSkipped", "a = 1\njunk line\nb = 2", "main", "b", {"2"}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// With both flags false a %NAME% passes through untouched, but ${...} is still processed. An
// unresolved reference then leaves its name without the dollar and braces, so ${main.none} becomes
// "main.none" instead of the empty text it gives in the table above.
TEST_F(ConfigEnvironment, ConfigStoreKeepsEnvironmentPlaceholdersWhenExpansionIsOff) {
    ConfigurationImpl configuration;
    std::istringstream in("a = %QZ_CONFIG_TEST_VAR%/${main.none}\nb = ${main.none}");
    configuration.loadStream(in, false, false);
    EXPECT_EQ(Elements{"%QZ_CONFIG_TEST_VAR%/main.none"}, elementsOf(configuration, "main", "a"));
    EXPECT_EQ(Elements{"main.none"}, elementsOf(configuration, "main", "b"));
}

// Delivers its text, then fails as a broken device would.
class FailingBuffer : public std::streambuf {
public:
    explicit FailingBuffer(const std::string& text) : m_Text(text) {
        // The get area points into the member copy, so it stays valid after the argument is gone.
        // All reads are served from it until the last character is taken; then the stream calls
        // underflow.
        setg(&m_Text[0], &m_Text[0], &m_Text[0] + m_Text.size());
    }

protected:
    // A standard istream catches what its buffer throws and sets badbit, and it rethrows if badbit
    // is in its exception mask. One throwing buffer therefore serves both halves of the test.
    int_type underflow() override { throw std::ios_base::failure("device gone"); }

private:
    std::string m_Text;
};

// The text ends inside the line for c, without a newline, so the failure strikes in the middle of
// a line. The checks cover the two lines that were complete by then.
TEST(ConfigStore, StreamThatFailsMidwayKeepsWhatWasRead) {
    for (const bool throwing : {false, true}) {
        SCOPED_TRACE(throwing ? "stream throws" : "stream sets badbit");
        LogCapture log;
        FailingBuffer buffer("a = 1\nb = 2\nc = partial");
        std::istream in(&buffer);
        if (throwing) {
            in.exceptions(std::ios::badbit);
        }
        ConfigurationImpl configuration;
        configuration.loadStream(in);
        EXPECT_EQ(Elements{"1"}, elementsOf(configuration, "main", "a"));
        EXPECT_EQ(Elements{"2"}, elementsOf(configuration, "main", "b"));
        // The error line must appear when the stream throws and must be absent when it merely
        // turns bad.
        EXPECT_EQ(throwing, log.has(detail::LOG_ERROR, "Can't read configuration stream"))
            << log.all();
    }
}

// Resolving a reference creates the section it names, even though nothing is stored there. A plain
// getSection for an unknown name behaves differently and creates nothing.
TEST(ConfigStore, ReferenceToMissingSectionCreatesItEmpty) {
    ConfigurationImpl configuration;
    configuration.loadString("[net]\nport = ${other.x}");
    EXPECT_TRUE(configuration.hasSection("other"));
    EXPECT_TRUE(configuration.getSection("other")->isEmpty());
}

// Because main appears even for an empty text, section counts, positions and printouts in the
// other tests have to allow for it.
TEST(ConfigStore, EveryLoadLeavesSectionMain) {
    ConfigurationImpl configuration;
    configuration.loadString("");
    EXPECT_TRUE(configuration.hasSection("main"));
    EXPECT_EQ(1u, configuration.sectionCount());
}

// Names are matched without regard to case, so [ZETA] reopens Zeta and the count is three: alpha,
// main and Zeta. B ?= 9 finds b already set, which leaves both the value 1 and the spelling "b" in
// place. Keys are listed in the same case-insensitive order, so A comes before b although it was
// written after it.
TEST(ConfigStore, NamesKeepTheirFirstFormAndListInCaseInsensitiveOrder) {
    ConfigurationImpl configuration;
    configuration.loadString("[Zeta]\nb = 1\nA = 2\nc ?= 3\n[alpha]\nx = 1\n[ZETA]\nB ?= 9");
    ASSERT_EQ(3u, configuration.sectionCount());
    EXPECT_EQ("alpha", configuration.sectionAt(0).first);
    EXPECT_EQ("main", configuration.sectionAt(1).first);
    EXPECT_EQ("Zeta", configuration.sectionAt(2).first);
    // An index equal to the count gives an empty name and a null pointer instead of failing. The
    // key list below ends in the same way.
    EXPECT_EQ("", configuration.sectionAt(3).first);
    EXPECT_FALSE(configuration.sectionAt(3).second);

    const ISectionPtr& zeta = configuration.getSection("zeta");
    ASSERT_EQ(3u, zeta->size());
    EXPECT_EQ("A", zeta->at(0).first);
    EXPECT_EQ("b", zeta->at(1).first);
    EXPECT_EQ("1", zeta->at(1).second->first());
    EXPECT_EQ("c", zeta->at(2).first);
    EXPECT_FALSE(zeta->at(3).second);
}

// A plain assignment replaces the stored spelling together with the value, whereas a refused "?="
// changes neither. The old spelling still finds the key, since lookups ignore case.
TEST(ConfigStore, OverwriteStoresKeyUnderNewSpelling) {
    ConfigurationImpl configuration;
    configuration.loadString("port = 1\nPORT = 2");
    const ISectionPtr& main = configuration.getSection("main");
    ASSERT_EQ(1u, main->size());
    EXPECT_EQ("PORT", main->at(0).first);
    EXPECT_EQ("2", main->get("port")->first());
}

// The old text shows both elements that a = 3 discards. The refusal names the key as its own line
// spells it, 'A', although the store holds it as "a".
TEST(ConfigStore, OverwriteAndRefusalAreLoggedWithOldAndNewText) {
    LogCapture log;
    ConfigurationImpl configuration;
    configuration.loadString("a = 1\na += 2\na = 3\nA ?= 4");
    EXPECT_TRUE(log.has(detail::LOG_DEBUG, "Key 'a': overwrite {\"1\",\"2\"} with {\"3\"}"))
        << log.all();
    EXPECT_TRUE(log.has(detail::LOG_DEBUG, "Key 'A': not set with {\"4\"}")) << log.all();
}

// The quoted line has lost its outer blanks. The check on b shows that a bad line is skipped and
// the load goes on with the next one.
TEST(ConfigStore, LineWithoutEqualsInTextIsReportedWithTheLine) {
    LogCapture log;
    ConfigurationImpl configuration;
    configuration.loadString("a = 1\n  just words  \nb = 2");
    EXPECT_EQ(1u, log.count(detail::LOG_ERROR, "missing '=' sign in \"just words\"")) << log.all();
    EXPECT_EQ("2", configuration.getSection("main")->get("b")->first());
}

TEST(ConfigStore, MissingLookupsGiveSharedEmptyObjectsWithoutCreating) {
    ConfigurationImpl configuration;
    configuration.loadString("a = 1");
    const ISectionPtr& missing = configuration.getSection("nowhere");
    EXPECT_TRUE(missing->getName().empty());
    EXPECT_TRUE(missing->isEmpty());
    // Equal addresses show that both lookups hand out the same empty section instead of building
    // one per call.
    EXPECT_EQ(missing.get(), configuration.getSectionPtr("nowhere"));
    // Asked after the lookups, because the point is that they left no section behind.
    EXPECT_FALSE(configuration.hasSection("nowhere"));
    const IValuePtr value = configuration.getSection("main")->get("nokey");
    EXPECT_TRUE(value->isEmpty());
    EXPECT_EQ(0u, value->size());
    EXPECT_FALSE(configuration.getSection("main")->contains("nokey"));
}

TEST(ConfigStore, ClearDropsSectionsButHeldSectionsSurvive) {
    ConfigurationImpl configuration;
    configuration.loadString("[net]\nport = 80");
    // A copy of the pointer, not a reference as in the tests above: it has to outlive the store's
    // own entry, which clear() removes.
    const ISectionPtr held = configuration.getSection("net");
    configuration.clear();
    // Even main is gone after clear(); the next load brings it back.
    EXPECT_EQ(0u, configuration.sectionCount());
    EXPECT_EQ("80", held->get("port")->first());
}

// Sections are printed in name order, so main precedes net although net was created first. The
// first element is written with "=" and the following ones with "+=", which lets a reader rebuild
// {"1","2"}. Passing true leaves out main's config key, and passing false prints it.
TEST(ConfigStore, PrintWritesConfigurationTextAndCanLeaveOutChainKeys) {
    ConfigurationImpl configuration;
    configuration.getOrCreateSection("net")->set("port", "80", true);
    const ISectionPtr& main = configuration.getOrCreateSection("main");
    main->append("a", "1");
    main->append("a", "2");
    main->set("config", "x.ini", true);

    std::ostringstream omitted;
    configuration.print(omitted, true);
    EXPECT_EQ("[main]\na=1\na+=2\n[net]\nport=80\n", omitted.str());

    std::ostringstream full;
    configuration.print(full, false);
    EXPECT_EQ("[main]\na=1\na+=2\nconfig=x.ini\n[net]\nport=80\n", full.str());
}

// Compares two printouts instead of two stores: equal text after a second load means that print
// lost nothing load could see. The section [x.y] has a dot in its own name and must survive as a
// header.
TEST(ConfigStore, PrintedTextReadsBackToTheSameStore) {
    ConfigurationImpl original;
    original.loadString("a = 1\na += 2\n[net]\nport = 80\n[x.y]\nz = q");
    std::ostringstream printed;
    original.print(printed, true);
    ConfigurationImpl copy;
    copy.loadString(printed.str());
    std::ostringstream reprinted;
    copy.print(reprinted, true);
    EXPECT_EQ(printed.str(), reprinted.str());
}

// Section main reports one value although a holds two elements, because the line counts keys.
TEST(ConfigStore, DumpListsSectionsAndValues) {
    LogCapture log;
    ConfigurationImpl configuration;
    configuration.loadString("a = 1\na += 2\n[net]\nport = 80");
    configuration.dump(true);
    EXPECT_TRUE(log.has(detail::LOG_DEBUG, "Configuration contains 2 sections")) << log.all();
    EXPECT_TRUE(log.has(detail::LOG_DEBUG, "Section main contains 1 values")) << log.all();
    EXPECT_TRUE(log.has(detail::LOG_DEBUG, "main.a = {\"1\",\"2\"}")) << log.all();
    EXPECT_TRUE(log.has(detail::LOG_DEBUG, "net.port = {\"80\"}")) << log.all();
}

struct SecretCase {
    const char* key;
    bool masked;
};

// Log lines mask the values of secret keys; the printout is configuration text and reads back
// to the same values, secret ones included.
TEST(ConfigStore, SecretValuesAreMaskedInTheLogAndPrintedInFull) {
    // The secret words appear in mixed case and at different places in the name. The unmasked
    // entries include near misses, such as "pass" beside "password", which guard against a rule
    // that hides too much.
    const SecretCase cases[] = {
        {"password", true},      {"db_Passwd", true}, {"SECRET_key", true},
        {"bearerToken", true},   {"Credentials", true}, {"user", false},
        {"pass", false},         {"port", false},
        {"tpeg_appcode", true},  {"tpeg_appid", true}, {"tpeg_proxy_name", true},
        {"dbupdate_incremental_username", true}, {"dbupdate_incremental_key", true},
        {"dbupdate_export_public_key", false},
    };
    for (const SecretCase& c : cases) {
        SCOPED_TRACE(c.key);
        LogCapture log;
        ConfigurationImpl configuration;
        const std::string key = c.key;
        // The second line overwrites hunter2 with swordfish, and the refused "?=" brings tiger
        // into the log without storing it. The _list key has two elements so that the later
        // read-back also covers "+=".
        configuration.loadString("[s]\n" + key + " = hunter2\n" + key + " = swordfish\n" + key +
                                 " ?= tiger\n" + key + "_list = a\n" + key + "_list += b");
        configuration.dump(true);
        std::ostringstream printed;
        configuration.print(printed, false);

        const std::string logged = log.all();
        // These three checks work both ways. A masked key must leak none of the values, and an
        // ordinary key must show them all, which proves that the log lines were really written.
        EXPECT_EQ(!c.masked, logged.find("hunter2") != std::string::npos) << logged;
        EXPECT_EQ(!c.masked, logged.find("swordfish") != std::string::npos) << logged;
        EXPECT_EQ(!c.masked, logged.find("tiger") != std::string::npos) << logged;
        if (c.masked) {
            // The old value is masked as a whole, while the new one keeps its braces and quotes
            // around the stars.
            EXPECT_TRUE(log.has(detail::LOG_DEBUG, "Key '" + key + "': overwrite *** with {\"***\"}"))
                << logged;
            EXPECT_TRUE(log.has(detail::LOG_DEBUG, "s." + key + " = ***")) << logged;
        }
        // The empty [main] is there because the load creates it.
        EXPECT_EQ("[main]\n[s]\n" + key + "=swordfish\n" + key + "_list=a\n" + key + "_list+=b\n",
                  printed.str());
        ConfigurationImpl readBack;
        readBack.loadString(printed.str());
        EXPECT_EQ("swordfish", readBack.getSection("s")->get(key)->first());
        EXPECT_EQ("{\"a\",\"b\"}", readBack.getSection("s")->get(key + "_list")->toString());
        // The store itself keeps the real value.
        EXPECT_EQ("swordfish", configuration.getSection("s")->get(key)->first());
    }
}

}  // namespace
}  // namespace config
}  // namespace base
}  // namespace qz
