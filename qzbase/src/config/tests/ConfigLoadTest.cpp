/*
 * Checks how ConfigurationImpl::load turns files into sections and keys: chaining of further files
 * from lines in a file, limits on nesting, size and kind of file, the two ways of reading, and
 * scrambled input. Most tests write small files into a temporary directory, others use stored test
 * data; they load them and read the result back through valueOf. A load goes on after an error, so
 * many tests check both the keys that arrived and the captured log lines. KpiCapture tells which
 * way of reading was taken.
 */
#include "ConfigLog.h"
#include "ConfigTestSupport.h"
#include "config/ConfigurationImpl.h"

#include "qztest/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>

namespace qz {
namespace base {
namespace config {
namespace {

using test::KpiCapture;
using test::LogCapture;

// Gives the first item, or a visible marker for an empty value, so that a failed check shows
// plainly that nothing was stored. It relies on the store handing out a value object even for an
// unknown key.
std::string valueOf(const IConfiguration& configuration, const std::string& section,
                    const std::string& key) {
    const IValuePtr value = configuration.getSection(section)->get(key);
    return value->isEmpty() ? "<missing>" : value->first();
}

// Configuration text of exactly `size` bytes that ends with the line "last = reached".
std::string textOfSize(std::size_t size) {
    // Kept apart so that it ends the text: a reader that loses the end of the file also loses the
    // key "last".
    const std::string tail = "last = reached\n";
    std::string text = "first = 1\n";
    std::size_t key = 0;
    // A padding line is 29 characters plus the digits of its number, 34 for a five-digit one.
    // Reserving 40 therefore keeps the text from growing past the size, and leaves a short gap to
    // fill.
    while (text.size() + tail.size() + 40 < size) {
        text += "key" + std::to_string(key++) + " = some value for padding\n";
    }
    // Closes the gap with a line of '#', and the 1 is its line feed. The subtraction is unsigned,
    // so size must be at least 26: 10 for the first line, 15 for the tail and 1 here. The parser
    // has to skip this line without reporting a missing '='.
    const std::size_t fill = size - text.size() - tail.size() - 1;
    text += std::string(fill, '#') + "\n" + tail;
    return text;
}

TEST(ConfigLoad, ChainedFilesLoadRelativeToTheIncludingFileAtTheirLine) {
    LogCapture log;
    ConfigurationImpl configuration;
    configuration.load(qztest::testData("etc/app/base.ini"));
    EXPECT_EQ(0u, log.count(detail::LOG_ERROR)) << log.all();

    // The keys that chain a file are also stored like ordinary ones, so config and include have
    // their own rows.
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"main", "name", "base"},
        {"main", "level", "sub"},             // the chained file overrides what came before
        {"main", "seen_from_sub", "sub"},     // and is in place for the lines after it
        {"main", "common", "yes"},            // "../common.ini" from etc/app/
        {"main", "final", "common"},          // ?= after the chain keeps the chained value
        {"main", "after_chain", "yes"},
        {"net", "port", "80"},
        {"net", "host", "common-host"},
        {"main", "config", "sub.ini"},
        {"main", "include", "../common.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "." + c.key);
        EXPECT_EQ(c.expected, valueOf(configuration, c.section, c.key));
    }
}

TEST(ConfigLoad, ChainedPathIsRelativeToTheDirectoryEvenWhenItHasDots) {
    qztest::TempDir dir;
    // A decoy: only the sub.ini beside app.d/base may be loaded. The dot in "app.d" must not be
    // mistaken for the start of a file extension when the directory is taken from the path; base
    // itself has none.
    dir.write("sub.ini", "wrong = yes\n");
    dir.write("app.d/sub.ini", "right = yes\n");
    dir.write("app.d/base", "include = sub.ini\n");
    ConfigurationImpl configuration;
    configuration.load(dir.file("app.d/base"));
    EXPECT_EQ("yes", valueOf(configuration, "main", "right"));
    EXPECT_EQ("<missing>", valueOf(configuration, "main", "wrong"));
}

TEST(ConfigLoad, FileRulesAndErrorWithLineNumber) {
    ::setenv("QZ_CONFIG_TEST_VAR", "/opt/qz", 1);
    ::unsetenv("QZ_CONFIG_NO_SUCH_VAR");
    LogCapture log;
    ConfigurationImpl configuration;
    // Kept in a variable because the error text must name the file exactly as it was passed to
    // load.
    const std::string path = qztest::testData("features.ini");
    configuration.load(path);

    // The value contains the variable set above, so setenv has to come before the load.
    EXPECT_EQ("/opt/qz/data", valueOf(configuration, "main", "home"));
    EXPECT_EQ("100%", valueOf(configuration, "main", "price"));
    EXPECT_EQ(2u, configuration.getSection("main")->get("list")->size());
    EXPECT_EQ("second", configuration.getSection("main")->get("list")->get(1, ""));
    EXPECT_EQ("keep", valueOf(configuration, "main", "mode"));
    EXPECT_FALSE(configuration.getSection("main")->contains("optional"));
    EXPECT_EQ("8080", valueOf(configuration, "net", "port"));
    EXPECT_EQ("http://:/", valueOf(configuration, "net", "url"));  // forward and missing refs
    // The section name itself contains a dot here; the key is just "z".
    EXPECT_EQ("1", valueOf(configuration, "x.y", "z"));
    EXPECT_EQ("reached", valueOf(configuration, "net", "last"));
    EXPECT_EQ(1u, log.count(detail::LOG_ERROR, "missing '=' sign line 15 file \"" + path + "\""))
        << log.all();
    ::unsetenv("QZ_CONFIG_TEST_VAR");
}

TEST(ConfigLoad, SelfIncludingPairLoadsEachFileOnceAndReportsTheLoop) {
    LogCapture log;
    ConfigurationImpl configuration;
    configuration.load(qztest::testData("loop/a.ini"));
    for (const char* key : {"a", "a_after", "b", "b_after"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ("1", valueOf(configuration, "main", key));
    }
    EXPECT_EQ(1u, log.count(detail::LOG_ERROR, "includes itself")) << log.all();
    // Together with the count above this shows that the loop message is the one and only error:
    // the files further out do not report it again.
    EXPECT_EQ(1u, log.count(detail::LOG_ERROR)) << log.all();
}

TEST(ConfigLoad, FileIncludingItselfIsStoppedAtOnce) {
    qztest::TempDir dir;
    // The "./" makes the chained path differ in spelling from the one given to load, so comparing
    // the two as written would not reveal the same file.
    dir.write("self.ini", "before = 1\nconfig = ./self.ini\nafter = 1\n");
    LogCapture log;
    ConfigurationImpl configuration;
    configuration.load(dir.file("self.ini"));
    EXPECT_EQ("1", valueOf(configuration, "main", "before"));
    EXPECT_EQ("1", valueOf(configuration, "main", "after"));
    EXPECT_EQ(1u, log.count(detail::LOG_ERROR, "includes itself")) << log.all();
}

TEST(ConfigLoad, ChainDeeperThanTheLimitIsRefused) {
    qztest::TempDir dir;
    const int files = 20;
    for (int i = 0; i < files; ++i) {
        // Each file chains the next, and f19.ini names an f20.ini that is never written. That does
        // not matter, since the chain must stop before it gets there.
        dir.write("f" + std::to_string(i) + ".ini",
                  "k" + std::to_string(i) + " = 1\ninclude = f" + std::to_string(i + 1) + ".ini\n");
    }
    LogCapture log;
    ConfigurationImpl configuration;
    configuration.load(dir.file("f0.ini"));
    for (int i = 0; i < files; ++i) {
        SCOPED_TRACE(i);
        // f0 to f15 are the 16 permitted levels, so k15 is stored and k16 is not.
        EXPECT_EQ(i < 16, configuration.getSection("main")->contains("k" + std::to_string(i)));
    }
    // Only the file at the deepest permitted level runs into the limit, so there is one error and
    // not one per level.
    EXPECT_EQ(1u, log.count(detail::LOG_ERROR, "nested deeper than 16 levels")) << log.all();
}

TEST(ConfigLoad, SameFileMayBeLoadedAgainOnceItIsDone) {
    qztest::TempDir dir;
    // Each load appends one item, so the size of "count" tells how often the file was loaded.
    dir.write("common.ini", "count += x\n");
    // The first load of common.ini is over when the second begins, so this is no loop. The loop
    // check must look at files still being loaded, not at all files seen so far.
    dir.write("top.ini", "include = common.ini\ninclude = common.ini\n");
    LogCapture log;
    ConfigurationImpl configuration;
    configuration.load(dir.file("top.ini"));
    EXPECT_EQ(2u, configuration.getSection("main")->get("count")->size());
    EXPECT_EQ(0u, log.count(detail::LOG_ERROR)) << log.all();
}

TEST(ConfigLoad, ChainLineLoadsEvenWhenItsKeyIsKeptButNotWhenItsConditionFails) {
    qztest::TempDir dir;
    dir.write("one.ini", "one = 1\n");
    dir.write("two.ini", "two = 1\n");
    dir.write("three.ini", "three = 1\n");
    dir.write("top.ini",
              "config = one.ini\n"
              "config ?= two.ini\n"                // not stored, still loaded
              "config =? ${main.nodir}three.ini\n"  // unresolved: nothing loaded
              "dir = ./\n"
              "include =? ${main.dir}three.ini\n");
    ConfigurationImpl configuration;
    configuration.load(dir.file("top.ini"));
    EXPECT_EQ("1", valueOf(configuration, "main", "one"));
    EXPECT_EQ("1", valueOf(configuration, "main", "two"));
    EXPECT_EQ("one.ini", valueOf(configuration, "main", "config"));
    EXPECT_EQ("1", valueOf(configuration, "main", "three"));
    // dir is set one line before its use, so the reference gives "./three.ini", which is both
    // stored and loaded. The earlier "=?" line had an undefined reference and left config
    // untouched.
    EXPECT_EQ("./three.ini", valueOf(configuration, "main", "include"));
}

TEST(ConfigLoad, ChainKeysOnlyCountInSectionMainAndAsWritten) {
    qztest::TempDir dir;
    dir.write("other.ini", "loaded = yes\n");
    // Three lines that must not chain: config in section net, Config with a capital letter
    // although lookups ignore case, and net.include, which is written under main but addresses
    // net.
    dir.write("top.ini", "[net]\nconfig = other.ini\n[main]\nConfig = other.ini\nnet.include = other.ini\n");
    ConfigurationImpl configuration;
    configuration.load(dir.file("top.ini"));
    EXPECT_EQ("<missing>", valueOf(configuration, "main", "loaded"));
    // The reverse case: main.include written under [net] addresses main and does chain. It goes
    // into the same configuration, so the check for "<missing>" has to come before it.
    dir.write("top2.ini", "[net]\nmain.include = other.ini\n");
    configuration.load(dir.file("top2.ini"));
    EXPECT_EQ("yes", valueOf(configuration, "main", "loaded"));
}

TEST(ConfigLoad, MissingFilesAreReportedAndTheIncludingFileGoesOn) {
    qztest::TempDir dir;
    // One chained name does not exist and the other is a directory; "after" stands behind both and
    // shows that reading went on.
    dir.write("top.ini", "before = 1\ninclude = nowhere.ini\nconfig = sub\nafter = 1\n");
    ::mkdir(dir.file("sub").c_str(), 0755);
    LogCapture log;
    ConfigurationImpl configuration;
    configuration.load(dir.file("top.ini"));
    // A file passed to load directly must give the same message as a chained one.
    configuration.load(dir.file("absent.ini"));
    EXPECT_EQ("1", valueOf(configuration, "main", "after"));
    EXPECT_TRUE(log.has(detail::LOG_ERROR,
                        "Can't open configuration file '" + dir.file("nowhere.ini") + "'"))
        << log.all();
    EXPECT_TRUE(log.has(detail::LOG_ERROR, "Can't open configuration file '" + dir.file("sub") + "'"))
        << log.all();
    EXPECT_TRUE(log.has(detail::LOG_ERROR,
                        "Can't open configuration file '" + dir.file("absent.ini") + "'"))
        << log.all();
}

// Whatever stands in a configuration file's place, the load returns at once: only a regular file
// within the bound is read (also through a link), anything else is named with what it is, and
// the including file goes on.
TEST(ConfigLoad, OnlyRegularFilesWithinTheBoundAreReadAndNothingElseHoldsTheLoad) {
    qztest::TempDir dir;
    dir.write("plain.ini", "plain = yes\n");
    // A plain blocking open of a FIFO for reading waits for a writer, and none ever comes here, so
    // a loader doing that would hang the test.
    ASSERT_EQ(::mkfifo(dir.file("fifo.ini").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(dir.file("directory.ini").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(dir.file("plain.ini").c_str(), dir.file("link.ini").c_str()), 0);
    // The kind of file must be judged by the link's target, not by the link itself.
    ASSERT_EQ(::symlink(dir.file("fifo.ini").c_str(), dir.file("link-to-fifo.ini").c_str()), 0);
    {
        const int fd = ::open(dir.file("sparse.ini").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        // Sets the length to 1 << 30 = 1073741824 bytes without writing any data, far above the
        // bound of 16777216.
        ASSERT_EQ(::ftruncate(fd, 1 << 30), 0);
        ::close(fd);
    }
    const struct {
        const char* file;
        const char* problem;  // null: read
    } cases[] = {
        {"plain.ini", nullptr},
        {"link.ini", nullptr},
        {"fifo.ini", "is a FIFO, not a regular file"},
        {"link-to-fifo.ini", "is a FIFO, not a regular file"},
        {"directory.ini", "is a directory, not a regular file"},
        {"sparse.ini", "is larger than 16777216 bytes (1073741824)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Written anew in each round, so that each file is tried as a chained one with a line
        // behind it.
        dir.write("top.ini", std::string("include = ") + c.file + "\nafter = 1\n");
        LogCapture log;
        ConfigurationImpl configuration;
        configuration.load(dir.file("top.ini"));
        EXPECT_EQ("1", valueOf(configuration, "main", "after"));
        EXPECT_EQ(c.problem == nullptr ? "yes" : "<missing>", valueOf(configuration, "main", "plain"));
        if (c.problem != nullptr) {
            const std::string path = dir.file(c.file);
            // A refused file gives two errors: this one says what is wrong with it, the next is
            // the one a missing file gets too.
            EXPECT_TRUE(log.has(detail::LOG_ERROR, "configuration file '" + path + "' " + c.problem)) << log.all();
            EXPECT_TRUE(log.has(detail::LOG_ERROR, "Can't open configuration file '" + path + "'")) << log.all();
        }
    }
}

// buffered: the one-piece read was tried (and timed); a file under 7 bytes is declined there
// and read again through the filter.
struct SizeCase {
    // Length on disk, which for scrambled files includes the 6 bytes that scrambling adds.
    std::size_t size;
    bool scrambled;
    bool buffered;
};

TEST(ConfigLoad, FilesBelow512KiBAreReadInOnePieceAndLargerOnesThroughTheFilter) {
    // The sizes sit on both sides of each bound: 512 KiB is 524288, so 524287 is still read in one
    // piece, and 7 and 6 surround the lower bound. What counts is the length on disk, scrambled or
    // not.
    const SizeCase cases[] = {
        {524287, false, true}, {524288, false, false}, {524287, true, true}, {524288, true, false},
        {600000, true, false}, {7, false, true}, {6, false, true},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + (c.scrambled ? " scrambled" : " plain"));
        // The short text has 7 characters; cutting it to 6 drops only the empty second line, so "x
        // = 1" stays complete. A scrambled file of 524287 bytes starts from 524281 bytes of text.
        const std::string text =
            c.size < 100 ? std::string("x = 1\n\n").substr(0, c.size)
                         : textOfSize(c.scrambled ? c.size - 6 : c.size);
        const std::string bytes = c.scrambled ? test::scramble(text) : text;
        // Guards the cases themselves: one byte more or less would put a file on the other side of
        // a bound.
        ASSERT_EQ(c.size, bytes.size());
        qztest::TempDir dir;
        const std::string path = dir.write("big.ini", bytes);

        KpiCapture kpi;
        LogCapture log;
        ConfigurationImpl configuration;
        configuration.load(path);
        EXPECT_EQ(c.buffered, kpi.started("load_buffered"));
        // Timed whichever way the file is read, so it is load_buffered that tells the two ways
        // apart.
        EXPECT_TRUE(kpi.started("ProcessFile"));
        if (c.size < 100) {
            EXPECT_EQ("1", valueOf(configuration, "main", "x"));
        } else {
            // First and last line together show that neither end of the file was lost.
            EXPECT_EQ("1", valueOf(configuration, "main", "first"));
            EXPECT_EQ("reached", valueOf(configuration, "main", "last"));
        }
        EXPECT_EQ(0u, log.count(detail::LOG_ERROR)) << log.all();
    }
}

TEST(ConfigLoad, ScrambledFilesLoadInEveryModeButPlainFilesNotAsBinary) {
    const std::string plainSmall = "secret_level = 3\n";
    // Above 524288 bytes and so read through the filter, while the small text is read in one
    // piece; the cases thus try both modes on both ways of reading.
    const std::string plainLarge = textOfSize(530000);
    const struct {
        const char* name;
        std::string bytes;
        bool binary;
        bool loaded;
    } cases[] = {
        {"small scrambled, automatic", test::scramble(plainSmall), false, true},
        {"small scrambled, binary", test::scramble(plainSmall), true, true},
        {"small plain, binary", plainSmall, true, false},
        {"large scrambled, binary", test::scramble(plainLarge), true, true},
        {"large plain, binary", plainLarge, true, false},
        {"large plain, automatic", plainLarge, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qztest::TempDir dir;
        const std::string path = dir.write("file.bin", c.bytes);
        ConfigurationImpl configuration;
        // With true, only scrambled content is accepted; with false, the load finds out by itself
        // which kind it has.
        configuration.load(path, c.binary);
        // Only selects the key to look for: the small files have 17 or 23 bytes, the large ones at
        // least 530000.
        const bool small = c.bytes.size() < 1000;
        const std::string key = small ? "secret_level" : "last";
        EXPECT_EQ(c.loaded, configuration.getSection("main")->contains(key));
    }
}

TEST(ConfigLoad, BincfgChainsScrambledFilesOnly) {
    qztest::TempDir dir;
    dir.write("scrambled.bin", test::scramble("from_scrambled = yes\n"));
    dir.write("plain.ini", "from_plain = yes\n");
    // bincfg accepts scrambled content only, so plain.ini adds nothing, and the "+=" line must not
    // stop the load. include takes the scrambled file as well, since it detects the kind.
    dir.write("top.ini", "bincfg = scrambled.bin\nbincfg += plain.ini\ninclude = scrambled.bin\n"
                         "[other]\ncount = 1\n");
    ConfigurationImpl configuration;
    configuration.load(dir.file("top.ini"));
    EXPECT_EQ("yes", valueOf(configuration, "main", "from_scrambled"));
    EXPECT_EQ("<missing>", valueOf(configuration, "main", "from_plain"));
    // Stands after all chain lines, so it shows that the refused file did not end the load.
    EXPECT_EQ("1", valueOf(configuration, "other", "count"));
}

TEST(ConfigLoad, BadFilesGiveWhatCanBeReadAndNeverStopTheLoad) {
    std::string binary = "head = 1\n";
    for (int i = 0; i < 2000; ++i) {
        // 37 is odd, so 256 steps pass through all byte values, NUL, line feed and '=' among them;
        // i = 7, for example, gives 259 & 0xFF = 3.
        binary.push_back(static_cast<char>((i * 37) & 0xFF));
    }
    // The leading line feed ends whatever line the noise left open, so that tail begins its own.
    binary += "\ntail = ok\n";
    // long_line comes last so that the 8 bytes cut off below are taken from it and leave tail
    // whole.
    const std::string scrambled = test::scramble("head = 1\ntail = ok\nlong_line = abcdefgh\n");
    const std::string bom = "\xEF\xBB\xBF";
    // The NUL case passes its length of 10 explicitly (3 NULs, a line feed and 6 characters),
    // because a string built from the bare literal would end at the first NUL. "six bytes" is just
    // as long as the marker without being one.
    const struct {
        const char* name;
        std::string bytes;
        const char* key;
        const char* expected;
    } cases[] = {
        {"binary bytes", binary, "tail", "ok"},
        {"truncated scrambled", scrambled.substr(0, scrambled.size() - 8), "tail", "ok"},
        {"truncated plain", "head = 1\ntail = o", "tail", "o"},
        {"unterminated reference", "v = ${main.head\ntail = ok\n", "v", "${main.head"},
        {"unterminated variable", "v = %HOME\ntail = ok\n", "v", "%HOME"},
        {"six bytes", "a = 1\n", "a", "1"},
        {"marker only", scrambled.substr(0, 6), "a", "<missing>"},
        {"empty", "", "a", "<missing>"},
        {"only a byte-order mark", bom, "a", "<missing>"},
        {"no line feed at the end", "a = 1", "a", "1"},
        {"very long line", "a = " + std::string(200000, 'v') + "\ntail = ok", "tail", "ok"},
        {"nul bytes", std::string("\0\0\0\na = 1\n", 10), "a", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qztest::TempDir dir;
        const std::string path = dir.write("bad.ini", c.bytes);
        ConfigurationImpl configuration;
        configuration.load(path);
        // Loads the same file again as binary: plain content is refused and scrambled content
        // gives the same values, so one expectation covers both calls.
        configuration.load(path, true);
        EXPECT_EQ(c.expected, valueOf(configuration, "main", c.key));
    }
}

}  // namespace
}  // namespace config
}  // namespace base
}  // namespace qz
