/*
 * Checks the string helpers against tables of inputs and exact expected bytes, one test for each
 * helper or group of related ones. A typical test loops over a local array of cases, puts the
 * input into the failure trace so that a failing row can be told from the others, and compares
 * with EXPECT macros, which let the remaining rows run on. Several helpers edit their argument in
 * place or fill an output list, so those tests work on a fresh copy or list for each row. The
 * tests share nothing but the list alias and can run in any order.
 */
#include "strings/StringUtils.h"

#include "GuardedText.h"

#include <gtest/gtest.h>

#include <boost/function.hpp>

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace qz {
namespace base {
namespace strings {
namespace {

using Parts = std::vector<std::string>;

TEST(StringUtils, DelimitersAreAsciiControlsBlanksAndPunctuation) {
    // The range goes one past each end of a byte. A signed char holding 0xFF arrives as -1, so a
    // negative argument has to give false and not index a table.
    for (int byte = -1; byte <= 256; ++byte) {
        SCOPED_TRACE(byte);
        const bool alnum = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= 'a' && byte <= 'z');
        // The zero byte counts as a delimiter too, while 0x80 and above never do. For example '-'
        // is 0x2D, below 0x80 and not alphanumeric, so it is one.
        EXPECT_EQ(isDelimiter(byte), byte >= 0 && byte < 0x80 && !alnum);
    }
    EXPECT_TRUE(isDelimiterCodePoint('-'));
    // The no-break space and the ideographic space look blank but lie outside ASCII, so they do
    // not separate words.
    EXPECT_FALSE(isDelimiterCodePoint(0xA0));
    EXPECT_FALSE(isDelimiterCodePoint(0x3000));
    // The low sixteen bits of 0x10020 are 0x20, a blank. An answer of true here would mean that
    // the code point had been cut to a narrower type.
    EXPECT_FALSE(isDelimiterCodePoint(0x10000 + ' '));
}

// Every character that could end a log line or drive a terminal (C0 and C1) is written as an
// escape; other text, UTF-8 and backslashes included, stays as it is.
TEST(StringUtils, EscapeControlsLeavesNoLineBreakInAText) {
    // Some literals are split in two because a hex escape takes every hex digit that follows: in
    // "\x9b2J" the 2 would become part of the escape.
    const struct {
        std::string text;
        std::string escaped;
    } cases[] = {
        {"plain \\ \"text\" \xc3\xa4", "plain \\ \"text\" \xc3\xa4"},
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {std::string("\x00\x01\x1f\x7f", 4), "\\x00\\x01\\x1f\\x7f"},
        {"x\xc2\x85y\xe2\x80\xa8z\xe2\x80\xa9", "x\\u0085y\\u2028z\\u2029"},
        {"\xe2\x80\xa7 \xc2\xa0 \xe2\x80\xa0", "\xe2\x80\xa7 \xc2\xa0 \xe2\x80\xa0"},
        {"\xe2\x80\xa7 \xc2\xa0 \xe2\x80", "\xe2\x80\xa7 \xc2\xa0 \xe2\\x80"},
        // C1 controls, CSI first, in UTF-8 and as bare bytes (a cut sequence leaves one).
        {"\xc2\x9b" "2J \xc2\x80\xc2\x9f \xc3\xa4", "\\u009b2J \\u0080\\u009f \xc3\xa4"},
        {"\x9b" "2J \xc0\x9b \xa0", "\\x9b2J \xc0\\x9b \xa0"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.escaped, escapeControls(c.text)) << c.escaped;
}

TEST(StringUtils, AffixTestsHonourExactness) {
    const struct {
        std::string s, part;
        // Without exactness ASCII case is ignored, so "config" starts "Config.INI" only when this
        // is false. An empty part matches in either mode.
        bool exact;
        bool starts, ends, has;
    } cases[] = {
        {"Config.INI", "config", false, true, false, true},
        {"Config.INI", "config", true, false, false, false},
        {"Config.INI", ".ini", false, false, true, true},
        {"Config.INI", ".INI", true, false, true, true},
        {"Config.INI", "g.I", true, false, false, true},
        {"ab", "abc", false, false, false, false},  // part longer than s
        {"ab", "", true, true, true, true},
        {"", "", false, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.s + " / " + c.part + (c.exact ? " exact" : ""));
        EXPECT_EQ(startsWith(c.s, c.part, c.exact), c.starts);
        EXPECT_EQ(endsWith(c.s, c.part, c.exact), c.ends);
        EXPECT_EQ(contains(c.s, c.part, c.exact), c.has);
    }
    EXPECT_EQ(toLower("AbC-\xC3\x84"), "abc-\xC3\x84");  // ASCII only
    // The two bytes of the umlaut pass through untouched; toUpperUtf8 is the helper that maps
    // letters beyond ASCII.
    EXPECT_EQ(toUpper("aBc-\xC3\xA4"), "ABC-\xC3\xA4");
}

TEST(StringUtils, TrimmingByByteSet) {
    const struct {
        std::string in;
        // A null set and an empty set both mean that nothing is trimmed.
        const char* set;
        std::string left, right, both;
    } cases[] = {
        {"  a b \t", " \t", "a b \t", "  a b", "a b"},
        {"xxaxx", "x", "axx", "xxa", "a"},
        {"xxxx", "x", "", "", ""},
        {"  a  ", nullptr, "  a  ", "  a  ", "  a  "},
        {"  a  ", "", "  a  ", "  a  ", "  a  "},
        {std::string("\0a\0", 3), " ", std::string("\0a\0", 3), std::string("\0a\0", 3),
         std::string("\0a\0", 3)},  // the set's terminator is not part of the set
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        // Each trim gets its own copy, since a shared string would reach trimRight with its left
        // side already cut.
        std::string l = c.in, r = c.in, b = c.in;
        trimLeft(l, c.set);
        trimRight(r, c.set);
        trim(b, c.set);
        EXPECT_EQ(l, c.left);
        EXPECT_EQ(r, c.right);
        EXPECT_EQ(b, c.both);
    }
}

// With {".tar", ".gz"} the first pass over "name.tar.gz" finds no ".tar" at the end and cuts
// ".gz". The second pass cuts ".tar", and only a pass without any cut ends the work. The order of
// the list therefore does not change these results.
TEST(StringUtils, RemoveSuffixesRepeatsUntilNothingIsCut) {
    const struct {
        std::string in;
        Parts suffixes;
        bool exact;
        std::string out;
    } cases[] = {
        {"name.tar.gz", {".gz", ".tar"}, true, "name"},
        {"name.tar.gz", {".tar", ".gz"}, true, "name"},  // later pass catches what the first missed
        {"name.TAR.gz", {".tar", ".gz"}, true, "name.TAR"},
        {"name.TAR.gz", {".tar", ".gz"}, false, "name"},
        {"aaaa", {"a"}, true, ""},
        {"abc", {"", "x"}, true, "abc"},  // an empty suffix must not loop for ever
        {"abc", {}, true, "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        std::string s = c.in;
        removeSuffixes(s, c.suffixes, c.exact);
        EXPECT_EQ(s, c.out);
    }
}

TEST(StringUtils, CopyStringTruncatesAndTerminates) {
    const struct {
        const char* src;
        // The size includes the terminator: "abcd" needs 5, and with 4 only "abc" is written and
        // the result is false.
        size_t size;
        bool fitted;
        std::string written;
    } cases[] = {
        {"abcd", 4, false, "abc"},
        {"abcd", 5, true, "abcd"},
        {"abcd", 1, false, ""},
        {"", 1, true, ""},
        {nullptr, 3, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.src ? c.src : "(null)") + " size " + std::to_string(c.size));
        char buffer[8];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(copyString(buffer, c.src, c.size), c.fitted);
        EXPECT_EQ(std::string(buffer), c.written);
        // The byte at index size is the first one the copy must leave alone. The buffer has to
        // stay larger than the largest size in the table, now 5 of 8.
        EXPECT_EQ(buffer[c.size], '#');  // nothing beyond size is touched
    }
    // A size of 0 leaves no room even for a terminator, so nothing is written and the call reports
    // false, as it does for a null destination.
    char untouched[4] = {'#', '#', '#', 0};
    EXPECT_FALSE(copyString(untouched, "a", 0));
    EXPECT_STREQ(untouched, "###");
    EXPECT_FALSE(copyString(nullptr, "a", 4));

    // A long source is never read beyond what fits.
    qztest::GuardedText src("abcdef");
    // Three bytes hold "ab" and the terminator. The source's own terminator is the last readable
    // byte before the guarded page, so a read past it would fault.
    char small[3];
    EXPECT_FALSE(copyString(small, src.c_str(), sizeof small));
    EXPECT_STREQ(small, "ab");
}

// The search goes on behind the inserted text; otherwise replacing "a" by "aa" would never end.
// Removing "ab" from "aabbab" cuts two matches, and the "ab" that forms across the first cut
// stays.
TEST(StringUtils, ReplaceAllNeverRescansInsertedText) {
    const struct {
        std::string from, to, in, out;
    } cases[] = {
        {"a", "aa", "banana", "baanaanaa"},
        {"ab", "", "aabbab", "ab"},
        {"x", "y", "abc", "abc"},
        {"", "y", "abc", "abc"},  // empty search text: nothing to do
        {"aa", "b", "aaa", "ba"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in + ": " + c.from + " -> " + c.to);
        std::string s = c.in;
        replaceAll(c.from, c.to, s);
        EXPECT_EQ(s, c.out);
    }
}

// The text is divided at the first separator, which is dropped, and the tail goes in front with
// nothing between: "a/b/c" gives "b/c" and then "a". A missing or empty separator leaves the text
// as it is.
TEST(StringUtils, SwapAtSeparatorMovesTailToFront) {
    const struct {
        std::string sep, in, out;
    } cases[] = {
        {", ", "Smith, John", "JohnSmith"},
        {"/", "a/b/c", "b/ca"},
        {"/", "abc", "abc"},
        {"", "a/b", "a/b"},
        {"/", "/x", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        std::string s = c.in;
        swapAtSeparator(c.sep, s);
        EXPECT_EQ(s, c.out);
    }
}

TEST(StringUtils, HexAndLengthHelpers) {
    const unsigned char bytes[] = {0x00, 0x0F, 0xA5, 0xFF};
    EXPECT_EQ(toHex(bytes, 4, true), "000FA5FF");
    EXPECT_EQ(toHex(bytes, 4, false), "000fa5ff");
    EXPECT_EQ(toHex(bytes, 0, true), "");
    // Null data gives an empty text even when the length is not zero.
    EXPECT_EQ(toHex(nullptr, 4, true), "");

    EXPECT_EQ(boundedLength("abc", 10), 3u);
    EXPECT_EQ(boundedLength("abcdef", 4), 4u);
    EXPECT_EQ(boundedLength(nullptr, 4), 0u);
    // There is no terminator here, so the limit alone must stop the count before it leaves the
    // array.
    const char unterminated[3] = {'x', 'y', 'z'};
    EXPECT_EQ(boundedLength(unterminated, sizeof unterminated), 3u);
}

// Zero and positive values take eight digits, negative ones sixteen, as if the sign were extended
// to 64 bits. The lowest int, 0x80000000 in 32 bits, thus gets eight leading F digits.
TEST(StringUtils, HexStringTable) {
    const struct {
        int value;
        std::string text;
    } cases[] = {
        {255, "0x000000FF"},
        {0, "0x00000000"},
        {0x7FFFFFFF, "0x7FFFFFFF"},
        {0x1234ABCD, "0x1234ABCD"},
        {-1, "0xFFFFFFFFFFFFFFFF"},
        {std::numeric_limits<int>::min(), "0xFFFFFFFF80000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(toHexString(c.value), c.text);
    }
}

// Reading skips leading blanks and a plus sign and stops at the first character that is no decimal
// digit, so "0x10" yields the 0 before the x. As 0 is also the result for text without a usable
// number, a caller cannot tell the two apart by the value.
TEST(StringUtils, NumbersToAndFromText) {
    const struct {
        std::string text;
        uint32_t value;
    } unsignedCases[] = {
        {"42", 42},
        {"  17 apples", 17},
        {"+8", 8},
        {"4294967295", 4294967295u},
        {"4294967296", 0},  // does not fit
        {"-1", 0},          // no unsigned number, rather than a wrapped 4294967295
        {"abc", 0},
        {"", 0},
        {"0x10", 0},
    };
    for (const auto& c : unsignedCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(toUnsigned(c.text), c.value);
    }

    // Doubles are written with at most fifteen significant digits. That keeps 0.1 short, where
    // seventeen would show 0.10000000000000001, but the text of one third does not read back as
    // the same double.
    EXPECT_EQ(toString(0.1), "0.1");
    EXPECT_EQ(toString(1.0 / 3.0), "0.333333333333333");
    EXPECT_EQ(toString(1e20), "1e+20");
    EXPECT_EQ(toString(-2.5), "-2.5");
    // The limits of the 64-bit types show that no overload goes through a narrower type or one of
    // the other signedness, which would turn this value into -1.
    EXPECT_EQ(toString(std::numeric_limits<uint64_t>::max()), "18446744073709551615");
    EXPECT_EQ(toString(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(toString(-7), "-7");
    EXPECT_EQ(toString(7u), "7");
}

// When both delimiters are the same, a doubled one stands for itself, so "a%%b" becomes "a%b".
// When they differ, "${}" is a placeholder with an empty name and is looked up.
TEST(StringUtils, SubstituteReplacesPlaceholdersOnce) {
    const std::map<std::string, std::string> values = {
        {"k", "VALUE"}, {"HOME", "/home/u"}, {"loop", "${k}"}, {"", "<empty>"}};
    // An unknown name yields "?", so a lookup with a wrong name shows in the result. The entry for
    // the empty name does the same for empty lookups.
    const SubstituteCallback lookup = [&](const std::string& name) {
        auto it = values.find(name);
        return it == values.end() ? std::string("?") : it->second;
    };
    const struct {
        // With an empty open delimiter, "a%k%b" is read as the name "a", which is unknown, then
        // the name "k", then the plain rest "b".
        std::string in, open, close, out;
    } cases[] = {
        {"a%%b", "%", "%", "a%b"},
        {"%%%%", "%", "%", "%%"},
        {"x${k}y", "${", "}", "xVALUEy"},
        {"%HOME%/bin", "%", "%", "/home/u/bin"},
        {"${loop}", "${", "}", "${k}"},  // values are never expanded again
        {"${k}${k}", "${", "}", "VALUEVALUE"},
        {"a${k", "${", "}", "a${k"},  // unclosed: the rest stays as it is
        {"${k}${", "${", "}", "VALUE${"},
        {"${}", "${", "}", "<empty>"},
        {"100%", "%", "%", "100%"},
        {"no placeholders", "${", "}", "no placeholders"},
        // One empty delimiter is matched as it stands: everything up to each close is a name,
        // or each open is followed by the empty name.
        {"a%k%b", "", "%", "?VALUEb"},
        {"a%k", "%", "", "a<empty>k"},
        {"ab", "", "", "ab"},  // both empty: no placeholder could ever end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(substitute(c.in, c.open, c.close, lookup), c.out);
    }
}

TEST(StringUtils, SubstituteWithEmptyCallbackThrowsOnlyWhenNeeded) {
    const SubstituteCallback none;
    // The doubled delimiter needs no lookup, so the empty callback is never called here.
    EXPECT_EQ(substitute("plain a%%b", "%", "%", none), "plain a%b");
    // The block is written out by hand because the message is checked as well as the type. A
    // std::bad_function_call is an unrelated type and would pass this handler, failing the test.
    try {
        substitute("x${k}", "${", "}", none);
        FAIL() << "no error raised";
    } catch (const boost::bad_function_call& e) {
        EXPECT_STREQ(e.what(), "call to empty boost::function");
    }
}

TEST(StringUtils, SplitTable) {
    const struct {
        std::string in, sep;
        bool skipEmpty;
        const char* trimSet;
        Parts out;
    } cases[] = {
        {"a,,b", ",", false, nullptr, {"a", "", "b"}},
        {"a,,b", ",", true, nullptr, {"a", "b"}},
        {"a, ,b", ",", true, " ", {"a", "", "b"}},  // blanks survive the empty test, then trim
        {" a , b ", ",", false, " ", {"a", "b"}},
        {"", ",", false, nullptr, {""}},
        {"", ",", true, nullptr, {}},
        {"a,", ",", false, nullptr, {"a", ""}},
        {"a::b::c", "::", false, nullptr, {"a", "b", "c"}},
        {"abc", "", false, nullptr, {"abc"}},  // empty separator: one part
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.in + "' at '" + c.sep + "'");
        // The old entry must be gone afterwards, which shows that split replaces the list and does
        // not append to it.
        Parts out = {"stale"};
        split(c.in, c.sep, out, c.skipEmpty, c.trimSet);
        EXPECT_EQ(out, c.out);
    }
}

// Quotes only keep blanks together and remain in the part, so whoever needs the bare value must
// strip them. They may open in the middle of a word, and an unclosed one runs to the end of the
// text.
TEST(StringUtils, SplitCommandLineKeepsQuotes) {
    const struct {
        std::string in;
        Parts out;
    } cases[] = {
        {"a \"b c\" d", {"a", "\"b c\"", "d"}},
        {"  --x=1\t--y  ", {"--x=1", "--y"}},
        {"--name=\"two words\"", {"--name=\"two words\""}},
        {"\"a \\\" b\" c", {"\"a \\\" b\"", "c"}},  // escaped quote does not close
        {"\"open to the end", {"\"open to the end"}},
        {"\"\"", {"\"\""}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        Parts out = {"stale"};
        splitCommandLine(c.in, out);
        EXPECT_EQ(out, c.out);
    }
}

// Small words such as "von" and "la" stay lower case except at the start of the text. Keep words
// such as "III" get their fixed spelling whatever case comes in, and a hyphen or full stop ends a
// word. Letters are mapped as code points, so umlauts and full-width letters change case too,
// unlike in toLower and toUpper.
TEST(StringUtils, TitleCaseTable) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"M\xC3\x9CNCHEN VON HOF", "M\xC3\xBCnchen von Hof"},
        {"VON HOF", "Von Hof"},
        {"BMW AG", "BMW AG"},
        {"LUDWIG II", "Ludwig II"},
        {"ludwig iii.", "Ludwig III."},
        {"bmw-werk", "BMW-Werk"},
        {"rue de la paix", "Rue de la Paix"},
        {"de la", "De la"},
        {"a b", "A B"},
        {"VIIIa", "Viiia"},  // a keep word must be the whole word
        {"stra\xC3\x9F" "e", "Stra\xC3\x9F" "e"},
        {"\xEF\xBD\x81\xEF\xBD\x82\xEF\xBD\x83", "\xEF\xBC\xA1\xEF\xBD\x82\xEF\xBD\x83"},
        {"  two  blanks ", "  Two  Blanks "},
        {"", ""},
        {"ab\xC3", "Ab\xC3"},  // a cut sequence at the end is kept as it is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        std::string s = c.in;
        toTitleCase(s);
        EXPECT_EQ(s, c.out);
    }
}

}  // namespace
}  // namespace strings
}  // namespace base
}  // namespace qz
