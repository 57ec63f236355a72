#include "strings/Utf8.h"

#include "GuardedText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qz {
namespace base {
namespace strings {
namespace {

std::string hexOf(const std::string& bytes) {
    std::string out;
    char buf[4];
    for (unsigned char c : bytes) {
        snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    return out;
}

struct DecodeCase {
    std::string bytes;
    std::vector<uint32_t> codePoints;  // what utf8Next yields before it returns 0
    size_t stopOffset;                 // where p rests after the last call
};

const DecodeCase kDecodeCases[] = {
    {"", {}, 0},
    {"A", {0x41}, 1},
    {"\xE3\x81\x82", {0x3042}, 3},
    {"\xC3\xA4" "b", {0xE4, 0x62}, 3},
    {"\xF0\x9F\x98\x80", {0x1F600}, 4},
    // Cut short by the terminator: 0, resting on the terminator.
    {"\xC3", {}, 1},
    {"a\xE3\x81", {0x61}, 3},
    {"\xF0\x9F\x98", {}, 3},
    // No continuation checks: the lead decides how many bytes are taken.
    {"\xC3" "A", {0xC1}, 2},
    {"\x80" "abc", {0x218A3}, 4},       // a stray continuation byte takes three more
    {"\xFF\xBF\xBF\xBF", {0x1FFFFF}, 4},
    {"\xC0\x80" "x", {}, 2},             // an overlong zero decodes as 0 and ends the text
};

TEST(Utf8, NextDecodesAndStopsAtTerminator) {
    for (const DecodeCase& c : kDecodeCases) {
        SCOPED_TRACE(hexOf(c.bytes));
        qztest::GuardedText text(c.bytes);
        const char* p = text.c_str();
        std::vector<uint32_t> got;
        for (uint32_t cp; (cp = utf8Next(p)) != 0;) got.push_back(cp);
        EXPECT_EQ(got, c.codePoints);
        EXPECT_EQ(static_cast<size_t>(p - text.c_str()), c.stopOffset);
        if (*p == 0) {  // at the terminator, further calls stay put
            const char* again = p;
            EXPECT_EQ(utf8Next(again), 0u);
            EXPECT_EQ(again, p);
        }
        EXPECT_EQ(utf8Length(text.c_str()), c.codePoints.size());
    }
}

TEST(Utf8, NextOnNullReturnsZero) {
    const char* p = nullptr;
    EXPECT_EQ(utf8Next(p), 0u);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(utf8Length(static_cast<const char*>(nullptr)), 0u);
}

struct ValidityCase {
    std::string bytes;
    bool valid;
};

const ValidityCase kValidityCases[] = {
    {"", true},
    {"plain ascii", true},
    {"\xC3\xA4\xE3\x81\x82\xF0\x9F\x98\x80", true},
    {"\xC2\x80", true},
    {"\xF4\x8F\xBF\xBF", true},           // U+10FFFF
    {"\xED\xA0\x80", true},               // surrogates are not checked
    {"\xC0\x80", false},                  // overlong lead
    {"\xC1\xBF", false},
    {"\xF4\x90\x80\x80", false},          // above U+10FFFF
    {"\xF8\x88\x80\x80\x80", false},
    {"\x80", false},                      // stray continuation byte
    {"a\xBF" "b", false},
    {"\xC3", false},                      // cut short by the end
    {"\xE3\x81", false},
    {"\xF0\x9F\x98", false},
    {"\xE3" "ab", false},                 // lead without continuation bytes
};

TEST(Utf8, ValidityTable) {
    for (const ValidityCase& c : kValidityCases) {
        SCOPED_TRACE(hexOf(c.bytes));
        qztest::GuardedText text(c.bytes);
        EXPECT_EQ(isValidUtf8(text.c_str()), c.valid);
    }
    EXPECT_FALSE(isValidUtf8(nullptr));
}

// What may be stored and sent as text (the JSON reader and the WebSocket transport check it
// too): the table above, but surrogates and overlong forms of three and four bytes refused too,
// and a NUL inside the text taken as a character. ASCII is checked a word at a time, so some
// texts put what matters after the first eight bytes.
TEST(Utf8, WellFormedTable) {
    for (const ValidityCase& c : kValidityCases) {
        SCOPED_TRACE(hexOf(c.bytes));
        EXPECT_EQ(isWellFormedUtf8(c.bytes), c.valid && c.bytes != "\xED\xA0\x80");
    }
    const struct {
        std::string bytes;
        bool wellFormed;
    } more[] = {
        {"Bad\xED\xB2\x80Name", false},      // a lone low surrogate
        {"\xED\x9F\xBF", true},               // U+D7FF, just below the surrogates
        {"\xEE\x80\x80", true},               // U+E000, just above them
        {"\xC0\xAF", false},                  // overlong two-byte "/"
        {"\xE0\x80\xAF", false},              // overlong three-byte "/"
        {"\xF0\x8F\xBF\xBF", false},          // overlong four-byte form
        {"\xFF\xFE", false},
        {std::string("a\0b", 3), true},
        {"\xE2\x82z", false},                 // a sequence cut by ASCII
        {"a plain name, long", true},          // ASCII longer than a word
        {"abcdefgh\xE2\x82", false},           // a sequence after a word, cut by the end
        {"abcdefgh\xE2\x82\xAC", true},
        {"abcdefg\xC3\xA9xyzabcdefgh", true},  // a sequence across the first word
    };
    for (const auto& c : more) {
        SCOPED_TRACE(hexOf(c.bytes));
        EXPECT_EQ(isWellFormedUtf8(c.bytes), c.wellFormed);
        EXPECT_EQ(isWellFormedUtf8(c.bytes.data(), c.bytes.data() + c.bytes.size()), c.wellFormed);
    }
}

TEST(Utf8, EncodeTable) {
    const struct {
        uint32_t codePoint;
        std::string bytes;
    } cases[] = {
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x3042, "\xE3\x81\x82"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x110000, ""},
        {0xFFFFFFFF, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePoint);
        EXPECT_EQ(utf8FromCodePoint(c.codePoint), c.bytes);
        char buffer[8] = {};
        char* p = buffer;
        utf8Encode(c.codePoint, p);
        EXPECT_EQ(std::string(buffer, p), c.bytes);
        if (!c.bytes.empty()) {
            const char* q = buffer;
            EXPECT_EQ(utf8Next(q), c.codePoint);
        }
    }
    char* null = nullptr;
    utf8Encode(0x41, null);
    EXPECT_EQ(null, nullptr);
}

TEST(Utf8, Utf16ConversionsCutToSixteenBitsAndRoundTrip) {
    std::vector<uint16_t> units = {0x0001};
    EXPECT_EQ(utf8ToUtf16("a\xC3\xA4\xE3\x82\xAB\xF0\x9F\x98\x80", units), 4);
    EXPECT_EQ(units, (std::vector<uint16_t>{0x0001, 0x61, 0xE4, 0x30AB, 0xF600}));

    std::string out = "x";
    EXPECT_EQ(appendUtf16({0x61, 0xE4, 0x30AB}, out), 6);
    EXPECT_EQ(out, "xa\xC3\xA4\xE3\x82\xAB");

    // A cut sequence ends the conversion; nothing past it is read.
    std::vector<uint16_t> cut;
    EXPECT_EQ(utf8ToUtf16("ab\xE3\x82", cut), 2);
    EXPECT_EQ(cut, (std::vector<uint16_t>{0x61, 0x62}));
}

TEST(Utf8, RemoveCodeUnitsDropsOnlyListedUnits) {
    std::string s = "\xE3\x82\xAB-\xE3\x83\xBC-\xC3\xA4";  // ka, long vowel, a-umlaut
    removeCodeUnits({'-', 0x30FC}, s);
    EXPECT_EQ(s, "\xE3\x82\xAB\xC3\xA4");
    std::string untouched = "abc";
    removeCodeUnits({}, untouched);
    EXPECT_EQ(untouched, "abc");
}

TEST(Utf8, CaseMappingOfCodePoints) {
    const struct {
        uint32_t cp;
        bool upper;
        bool lower;
        uint32_t toUpper;
        uint32_t toLower;
        uint32_t swapped;
    } cases[] = {
        {'a', false, true, 'A', 'a', 'A'},
        {'Z', true, false, 'Z', 'z', 'z'},
        {'1', false, false, '1', '1', '1'},
        {0xE4, false, true, 0xC4, 0xE4, 0xC4},       // a-umlaut
        {0xC0, true, false, 0xC0, 0xE0, 0xE0},
        {0xD7, true, false, 0xD7, 0xF7, 0xF7},       // multiplication sign pairs with division
        {0xF7, false, true, 0xD7, 0xF7, 0xD7},
        {0xDF, false, false, 0xDF, 0xDF, 0xDF},      // sharp s has no capital
        {0xFF, false, true, 0xFF, 0xFF, 0xFF},       // y-diaeresis has no Latin-1 capital
        {0xFF21, true, false, 0xFF21, 0xFF41, 0xFF41},  // full-width A
        {0xFF5A, false, true, 0xFF3A, 0xFF5A, 0xFF3A},  // full-width z
        {0x0100, false, false, 0x0100, 0x0100, 0x0100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cp);
        EXPECT_EQ(isUpper(c.cp), c.upper);
        EXPECT_EQ(isLower(c.cp), c.lower);
        EXPECT_EQ(toUpperCodePoint(c.cp), c.toUpper);
        EXPECT_EQ(toLowerCodePoint(c.cp), c.toLower);
        EXPECT_EQ(swapCase(c.cp), c.swapped);
    }
}

TEST(Utf8, CaseMappingOfTextKeepsWhatItCannotMap) {
    const struct {
        std::string in;
        std::string upper;
        std::string lower;
    } cases[] = {
        {"stra\xC3\x9F" "e", "STRA\xC3\x9F" "E", "stra\xC3\x9F" "e"},
        {"M\xC3\xBCnchen", "M\xC3\x9CNCHEN", "m\xC3\xBCnchen"},
        {"\xEF\xBD\x81\xEF\xBC\xA2", "\xEF\xBC\xA1\xEF\xBC\xA2", "\xEF\xBD\x81\xEF\xBD\x82"},
        {"\xE3\x82\xAB", "\xE3\x82\xAB", "\xE3\x82\xAB"},
        // A cut sequence or an embedded zero ends decoding; the rest is kept, not lost.
        {"ab\xC3", "AB\xC3", "ab\xC3"},
        {std::string("ab\0cd", 5), std::string("AB\0cd", 5), std::string("ab\0cd", 5)},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        std::string upper = c.in;
        toUpperUtf8(upper);
        EXPECT_EQ(upper, c.upper);
        std::string lower = c.in;
        toLowerUtf8(lower);
        EXPECT_EQ(lower, c.lower);
    }
}

TEST(Utf8, JapaneseScriptTests) {
    const std::string halfKa = "\xEF\xBD\xB6";     // U+FF76
    const std::string ka = "\xE3\x82\xAB";         // U+30AB
    const std::string hiraA = "\xE3\x81\x82";      // U+3042
    const std::string kanji = "\xE6\x9D\xB1";      // U+6771
    const std::string rareKanji = "\xE9\xBF\x80";  // U+9FC0, beyond U+9FAF
    const std::string ideoSpace = "\xE3\x80\x80";  // U+3000
    const struct {
        std::string text;
        bool halfwidth, katakana, japanese, kanji, kana;
    } cases[] = {
        {"", false, true, false, false, false},
        {"abc", false, false, false, false, false},
        {halfKa, true, false, true, false, true},
        {ka + ka, false, true, true, false, true},
        {ka + "a", false, false, true, false, true},
        {hiraA, false, false, true, false, true},
        {kanji, false, false, true, true, false},
        {rareKanji, false, false, false, true, false},
        {ideoSpace, false, false, true, false, false},
        // Decoding ends at a cut sequence: what follows is not looked at.
        {"a\xE3\x82", false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isHalfwidthKatakana(c.text), c.halfwidth);
        EXPECT_EQ(isKatakana(c.text), c.katakana);
        EXPECT_EQ(containsJapanese(c.text), c.japanese);
        EXPECT_EQ(containsKanji(c.text), c.kanji);
        EXPECT_EQ(containsKana(c.text), c.kana);
    }
}

}  // namespace
}  // namespace strings
}  // namespace base
}  // namespace qz
