/*
 * Checks how the text elements of a value are read as numbers, booleans, colors and split pieces.
 * Most tests walk a table, wrap each text in a one-element value with one(), and compare the read
 * at index 0. The numeric tables use a default that no readable text in them yields, so a fallback
 * can be told from a real result.
 */
#include "config/ConfigurationImpl.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace qz {
namespace base {
namespace config {
namespace {

ValueImpl one(const std::string& text) { return ValueImpl(text); }

template <typename T>
struct ReadCase {
    const char* text;
    T expected;
};

// Leading blanks and a plus sign are accepted, and reading stops at the first character that
// doesn't fit, so "12abc" gives 12 and "0x10" gives 0. Text without a leading number gives the
// default, and so does a number outside the type: 2147483648 is one above the int32 maximum and
// gives -99, not a clamped value.
TEST(ConfigValue, SignedReadsFollowScanfAndFallBackToDefault) {
    const ReadCase<int32_t> ints[] = {
        {"42", 42},          {"  -17", -17},   {"+5", 5},          {"12abc", 12},
        {"abc", -99},        {"", -99},        {"- 5", -99},       {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int32_t>::min()},      {"2147483648", -99},
        {"0x10", 0},         {"\t7\n", 7},
    };
    for (const auto& c : ints) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.expected, one(c.text).asInt(0, -99));
    }
    // The minimum comes from numeric_limits because C++ has no negative literals: the digits alone
    // would already exceed int64_t.
    const ReadCase<int64_t> longs[] = {
        {"9223372036854775807", std::numeric_limits<int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
        {"9223372036854775808", -1},
        {"-3000000000", -3000000000LL},
    };
    for (const auto& c : longs) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.expected, one(c.text).asInt64(0, -1));
    }
    // Both bounds are tested from both sides. 32768 must give 11, not the -32768 that plain
    // narrowing would produce.
    const ReadCase<int16_t> shorts[] = {
        {"-32768", -32768}, {"32767", 32767}, {"32768", 11}, {"-32769", 11}, {"x", 11}};
    for (const auto& c : shorts) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.expected, one(c.text).asShort(0, 11));
    }
}

// The C library's unsigned conversions accept a minus sign and wrap, turning "-1" into a huge
// number. Here a minus gives the default, even in " -0".
TEST(ConfigValue, UnsignedReadsRejectMinusSignInsteadOfWrapping) {
    const ReadCase<uint32_t> uints[] = {
        {"-1", 77},          {" -0", 77},          {"4294967295", 4294967295u},
        {"4294967296", 77},  {"+8", 8},            {"8080 # port", 8080},
        {"x", 77},           {"", 77},
    };
    for (const auto& c : uints) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.expected, one(c.text).asUInt(0, 77));
        // Shares the 32-bit expectations, so 4294967296 gives the default even where unsigned long
        // has 64 bits.
        EXPECT_EQ(static_cast<unsigned long>(c.expected), one(c.text).asULong(0, 77));
    }
    const ReadCase<uint64_t> u64s[] = {
        {"18446744073709551615", std::numeric_limits<uint64_t>::max()},
        {"18446744073709551616", 5},
        {"-1", 5},
    };
    for (const auto& c : u64s) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.expected, one(c.text).asUInt64(0, 5));
    }
    // Cut to 16 bits, 65536 would become 0 and 70000 would become 4464; both must give the
    // default.
    const ReadCase<uint16_t> ushorts[] = {{"65535", 65535}, {"65536", 3}, {"70000", 3}, {"-1", 3}};
    for (const auto& c : ushorts) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.expected, one(c.text).asUShort(0, 3));
    }
}

// "0x" gives 0 because its zero is a valid digit and reading stops at the x. "100000000" is 2 to
// the power of 32, one more than 32 bits can hold. A minus is refused in front of a prefix too.
TEST(ConfigValue, HexReadsAcceptPrefixAndStopAtNonHexDigit) {
    const ReadCase<uint32_t> hex[] = {
        {"ff", 0xff},        {"0xD0F", 0xd0f},   {"0XdeadBEEF", 0xdeadbeef}, {"  1fz", 0x1f},
        {"0x", 0},           {"-1", 9},          {"g", 9},                   {"100000000", 9},
    };
    for (const auto& c : hex) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.expected, one(c.text).asHex(0, 9));
    }
    EXPECT_EQ(0xffffffffffffffffULL, one("0xffffffffffffffff").asHex64(0, 9));
    EXPECT_EQ(9u, one("-0x1").asHex64(0, 9));
}

// In " -2.25e2x" the exponent is applied and the x ends the number, giving -225. The comma in
// "1,5" also ends it, giving 1.
TEST(ConfigValue, DecimalReadsAndFloatRange) {
    const ReadCase<double> doubles[] = {
        {"1.5", 1.5}, {" -2.25e2x", -225.0}, {"3", 3.0}, {"abc", -1.0}, {"", -1.0}, {"1,5", 1.0}};
    for (const auto& c : doubles) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(c.expected, one(c.text).asDouble(0, -1.0));
    }
    EXPECT_FLOAT_EQ(0.5f, one("0.5").asFloat(0, 7.0f));
    // 1e39 fits a double but exceeds the largest float, about 3.4e38, so the read gives the
    // default instead of infinity.
    EXPECT_FLOAT_EQ(7.0f, one("1e39").asFloat(0, 7.0f));
    EXPECT_FLOAT_EQ(7.0f, one("-1e39").asFloat(0, 7.0f));
    EXPECT_FLOAT_EQ(7.0f, one("none").asFloat(0, 7.0f));
}

// Reading a number must neither depend on nor change the process's numeric locale.
TEST(ConfigValue, DecimalReadLeavesProcessLocaleAlone) {
    // Copied into a string because later setlocale calls may overwrite the buffer behind the
    // returned pointer.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    const char* const commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8",
                                        "de_DE", "fr_FR"};
    std::string chosen;
    // Which locales exist depends on the machine, and setlocale returns null for one it lacks. If
    // none is found, the reads below run under the starting locale.
    for (const char* name : commaLocales) {
        if (std::setlocale(LC_NUMERIC, name)) {
            chosen = name;
            break;
        }
    }
    const std::string active = std::setlocale(LC_NUMERIC, nullptr);
    EXPECT_DOUBLE_EQ(2.5, one("2.5").asDouble(0, 0.0));
    EXPECT_FLOAT_EQ(2.5f, one("2.5").asFloat(0, 0.0f));
    EXPECT_EQ(active, std::setlocale(LC_NUMERIC, nullptr)) << "locale changed by a read";
    if (!chosen.empty()) {
        // Under a decimal-comma locale the C library itself would stop at the dot.
        EXPECT_EQ(',', *std::localeconv()->decimal_point);
    }
    // The locale belongs to the whole process, so later tests need the old one back.
    std::setlocale(LC_NUMERIC, before.c_str());
}

// The recognized words and the numbers 2 and 0 are paired with the opposite default, so their
// results can't come from it. "maybe" appears with both defaults and returns each.
TEST(ConfigValue, BooleanWordsAndNumbers) {
    const struct {
        const char* text;
        bool defaultValue;
        bool expected;
    } cases[] = {
        {"true", false, true},  {"Yes", false, true},  {"ON", false, true},   {"false", true, false},
        {"No", true, false},    {"off", true, false},  {"2", false, true},    {"0", true, false},
        {"maybe", true, true},  {"maybe", false, false}, {"", true, true},    {"-1", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.expected, one(c.text).asBool(0, c.defaultValue));
    }
}

// Three channels leave the fourth at 255. One bad channel or a wrong count gives the whole
// fallback, not a partly filled color. Spaces separate channels but tabs don't.
TEST(ConfigValue, ColorNeedsThreeOrFourChannelsUpTo255) {
    const Color fallback(1, 2, 3, 4);
    const struct {
        const char* text;
        Color expected;
    } cases[] = {
        {"255 128 0", Color(255, 128, 0, 255)},
        {"  10   20 30   40 ", Color(10, 20, 30, 40)},
        {"256 0 0", fallback},
        {"1 2", fallback},
        {"1 2 3 4 5", fallback},
        {"a b c", fallback},
        {"-1 0 0", fallback},
        {"1\t2\t3", fallback},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.expected, one(c.text).asColor(0, fallback));
    }
}

TEST(ConfigValue, IndexOutOfRangeGivesDefaultForEveryRead) {
    ValueImpl value(std::vector<std::string>{"1", "2"});
    const std::string fallback = "fallback";
    // Compares addresses: get() returns the caller's own default by reference, so that string must
    // outlive the use of the result.
    EXPECT_EQ(&fallback, &value.get(2, fallback));
    EXPECT_EQ("2", value.get(1, fallback));
    EXPECT_EQ(-1, value.asInt(2, -1));
    EXPECT_EQ(7u, value.asUInt(5, 7));
    EXPECT_TRUE(value.asBool(2, true));
    EXPECT_DOUBLE_EQ(0.5, value.asDouble(2, 0.5));
    EXPECT_EQ(Color(9, 9, 9), value.asColor(2, Color(9, 9, 9)));
    // at() and split() take no default; out of range they return an empty value that can still be
    // dereferenced.
    EXPECT_TRUE(value.at(2)->isEmpty());
    EXPECT_EQ(1u, value.at(1)->size());
    EXPECT_EQ("2", value.at(1)->first());
    EXPECT_TRUE(value.split(",", "", 2)->isEmpty());
    EXPECT_EQ("", ValueImpl().first());
}

// Empty pieces are dropped before trimming. With the flag set, "a, b,,c" loses its empty piece,
// but "a, ,c" keeps the blank one, which is then trimmed to "". An empty separator cuts nothing.
TEST(ConfigValue, SplitCutsAtWholeSeparatorThenTrims) {
    const struct {
        const char* text;
        SplitSpec spec;
        std::vector<std::string> expected;
    } cases[] = {
        {"a, b,,c", SplitSpec(",", " "), {"a", "b", "", "c"}},
        {"a, b,,c", SplitSpec(",", " ", true), {"a", "b", "c"}},
        {"a, ,c", SplitSpec(",", " ", true), {"a", "", "c"}},
        {"a::b:c::", SplitSpec("::"), {"a", "b:c", ""}},
        {"", SplitSpec(","), {""}},
        {"", SplitSpec(",", true), {}},
        {"abc", SplitSpec(""), {"abc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const IValuePtr pieces = one(c.text).split(c.spec, 0);
        std::vector<std::string> actual;
        for (std::size_t i = 0; i < pieces->size(); ++i) {
            actual.push_back(pieces->get(i, "?"));
        }
        EXPECT_EQ(c.expected, actual);
    }
}

// {} is a value without elements, while {""} holds one empty element.
TEST(ConfigValue, TextForms) {
    EXPECT_EQ("{\"a\",\"b\"}", ValueImpl(std::vector<std::string>{"a", "b"}).toString());
    EXPECT_EQ("{}", ValueImpl().toString());
    EXPECT_EQ("{\"\"}", ValueImpl("").toString());
    std::ostringstream printed;
    ValueImpl(std::vector<std::string>{"1", "2", "3"}).print(printed, "k");
    EXPECT_EQ("k=1\nk+=2\nk+=3\n", printed.str());
}

}  // namespace
}  // namespace config
}  // namespace base
}  // namespace qz
