/*
 * Checks the path functions, most of which turn strings into strings without looking at the file
 * system. The exception is tempDirectory, which depends on state shared by the whole process: a
 * reader function installed through setTempDirectoryReader and the environment variables TMPDIR,
 * TMP and TEMP. Its test therefore sets all of these before each call.
 */
#include "os/Environment.h"
#include "os/Path.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using qz::base::os::Environment;
using qz::base::os::Path;

namespace {

// Shared by the tests of combine and append, which agree on most pairs but not on an empty second
// part.
struct JoinCase {
    const char* a;
    const char* b;
    const char* want;
};

}  // namespace

TEST(Path, CombineAlwaysSeparatesWithOneSlash) {
    const JoinCase cases[] = {
        {"/data/", "/file.bin", "/data/file.bin"},
        {"/data", "file.bin", "/data/file.bin"},
        {"", "x", "x"},
        {"a", "", "a"},
        {"/", "tmp", "/tmp"},
        // Names that start with "." are entries of a, not suffixes of it.
        {"name", ".txt", "name/.txt"},
        {"/data/dir", ".x", "/data/dir/.x"},
        {"/data/dir/", "/.x", "/data/dir/.x"},
        // Kept as given: nothing here resolves "..".
        {"/etc/app/", "../common.ini", "/etc/app/../common.ini"},
    };
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " + " + c.b);
        EXPECT_EQ(Path::combine(c.a, c.b), c.want);
    }
}

// With an empty second part append drops the trailing slash, so "/a/" becomes "/a", but it keeps a
// lone "/" because that is the root.
TEST(Path, AppendInsertsExactlyOneSlash) {
    const JoinCase cases[] = {
        {"/a/", "/b", "/a/b"},
        {"/a", "/b", "/a/b"},
        {"/a/", "b/c", "/a/b/c"},
        {"/a", "b", "/a/b"},
        {"", "b", "b"},
        {"/a/", "", "/a"},
        {"/", "b", "/b"},
        {"/", "", "/"},
    };
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " + " + c.b);
        EXPECT_EQ(Path::append(c.a, c.b), c.want);
    }
}

TEST(Path, JoinAndAppendPart) {
    EXPECT_EQ(Path::join({"/", "a", "b"}), "/a/b");
    EXPECT_EQ(Path::join({}), "");
    // The slash in front of "/b" merges with the separator, while the one at the end of the last
    // part stays.
    EXPECT_EQ(Path::join({"a", "/b", "c/"}), "a/b/c/");
    EXPECT_EQ(Path::join({"a/", ".x"}), "a/.x");

    std::string path;
    // The leading slash is dropped even though the path is still empty, so the result is relative.
    Path::appendPart(path, "/x");
    EXPECT_EQ(path, "x");
    Path::appendParts(path, {"y", "/z"});
    EXPECT_EQ(path, "x/y/z");
}

// The root becomes a part of its own. "/a//b/" gives "/", "a" and "b", which join turns back into
// the absolute "/a/b"; the doubled and the trailing slash are lost.
TEST(Path, SplitKeepsRootAndSkipsEmptyParts) {
    struct SplitCase {
        const char* path;
        std::vector<std::string> want;
    };
    const SplitCase cases[] = {
        {"/a//b/", {"/", "a", "b"}},
        {"a/b", {"a", "b"}},
        {"/", {"/"}},
        {"", {}},
        {"a/.x", {"a", ".x"}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<std::string> parts = {"stale"};
        Path::split(c.path, parts);
        EXPECT_EQ(parts, c.want);
    }
}

TEST(Path, SeparatorsAndAbsolutePaths) {
    std::string path = "a\\b\\c";
    Path::toForwardSlashes(path);
    EXPECT_EQ(path, "a/b/c");
    EXPECT_EQ(Path::withForwardSlashes("\\x\\y"), "/x/y");
    EXPECT_TRUE(Path::isAbsolute("/x"));
    EXPECT_FALSE(Path::isAbsolute("x/"));
    EXPECT_FALSE(Path::isAbsolute(""));
}

TEST(Path, TempDirectoryPrefersConfigurationThenEnvironment) {
    // Null and "" are different inputs here: an unset variable against an empty one, and a reader
    // that throws against one with nothing configured. Each of them has to lead on to the next
    // source.
    struct TempCase {
        const char* label;
        const char* configured;  // null: the reader throws
        const char* tmpdir;      // null: unset
        const char* tmp;
        const char* temp;
        const char* want;
    };
    const TempCase cases[] = {
        {"configured key wins", "/cfg/tmp", "/a", "/b", "/c", "/cfg/tmp"},
        {"TMPDIR first", "", "/a", "/b", "/c", "/a"},
        {"TMP when TMPDIR is unset", "", nullptr, "/var/t", nullptr, "/var/t"},
        {"empty variables are skipped", "", "", "", "/c", "/c"},
        {"fallback", "", nullptr, nullptr, nullptr, "/tmp"},
        {"failing reader counts as empty", nullptr, nullptr, nullptr, "/c", "/c"},
    };
    const auto setOrUnset = [](const char* name, const char* value) {
        if (value != nullptr) {
            Environment::set(name, value);
        } else {
            Environment::unset(name);
        }
    };
    for (const TempCase& c : cases) {
        SCOPED_TRACE(c.label);
        const char* configured = c.configured;
        // The pointer is captured by value, so the installed reader does not refer to a variable
        // of this loop round.
        Path::setTempDirectoryReader([configured]() -> std::string {
            if (configured == nullptr) throw std::runtime_error("no configuration");
            return configured;
        });
        // All three are set or removed in each round, otherwise a value from the case before could
        // win.
        setOrUnset("TMPDIR", c.tmpdir);
        setOrUnset("TMP", c.tmp);
        setOrUnset("TEMP", c.temp);
        // The order is reader, TMPDIR, TMP, TEMP, then the fixed /tmp. An exception from the
        // reader must not reach the caller.
        EXPECT_EQ(Path::tempDirectory(), c.want);
    }
    // Takes the reader out again, after which the environment decides alone.
    Path::setTempDirectoryReader(nullptr);
    Environment::set("TMPDIR", "/from-env");
    EXPECT_EQ(Path::tempDirectory(), "/from-env");
}

TEST(Path, MakeUniqueReplacesEveryPercentWithAHexDigit) {
    const std::string pattern = "tmp-%%%%-%%%%.bin";
    const std::string name = Path::makeUnique(pattern);
    ASSERT_EQ(name.size(), pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%') {
            // The digits are lower case only, and the other characters stay in their places.
            EXPECT_NE(std::string("0123456789abcdef").find(name[i]), std::string::npos) << name;
        } else {
            EXPECT_EQ(name[i], pattern[i]);
        }
    }
    EXPECT_EQ(Path::makeUnique("plain.txt"), "plain.txt");
    // 32 random bits: equal names would mean the digits are not drawn.
    EXPECT_NE(Path::makeUnique("%%%%%%%%"), Path::makeUnique("%%%%%%%%"));
}
