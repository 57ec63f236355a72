/*
 * Pins down the sort order of Latin and Japanese text with tables of expected results. The Latin
 * tests go from the key of a single code point to whole texts. The kana tests first check the
 * weight table, then the three comparison levels built on such weights, and finally run the same
 * cases through the UTF-8 and UTF-16 entry points. The last test sorts a list of readings, where
 * the rules act together.
 */
#include "strings/Collation.h"

#include "strings/Utf8.h"

#include "GuardedText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace qz {
namespace base {
namespace strings {
namespace {

// A basic letter's key is its capital's code shifted left by eight, plus 1 for the small letter:
// 'A' gives 0x4100 and 'a' gives 0x4101. Accented letters take higher low bytes under their base
// letter, as 0xC7 does with 0x430F under C. Digits add 0x10000000 and punctuation 0x20000000 to
// the code, which puts them behind the letters.
TEST(Collation, LatinKeyTable) {
    const struct {
        uint32_t cp;
        uint32_t key;
    } cases[] = {
        {'A', 0x4100},       {'Z', 0x5A00},       {'a', 0x4101},       {'z', 0x5A01},
        {0xC0, 0x4101},      {0xC1, 0x4103},      {0xC6, 0x410D},      {0xE0, 0x4102},
        {0xE1, 0x4104},      {0xC7, 0x430F},      {0xE7, 0x4310},      {0xC8, 0x4511},
        {0xD0, 0x4421},      {0xD1, 0x4E23},      {0xF1, 0x4E24},      {0xD8, 0x4F31},
        {0xDD, 0x593B},      {0xFD, 0x593C},      {0xFF, 0x5940},      {0xDF, 0x5340},
        {0xDE, 0x443D},      {0xFE, 0x443E},      {'0', 0x10000030},   {'9', 0x10000039},
        {' ', 0x20000020},   {'!', 0x20000021},   {0x00, 0x20000000},  {0xD7, 0x200000D7},
        {0xF7, 0x200000F7},  {0xA9, 0x200000A9},  {0x100, 0x10000},    {0x3042, 0x304200},
        {0x10FFFF, 0x10FFFF00}, {0x100000, 0x20100000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cp);
        EXPECT_EQ(collationKey(c.cp), c.key);
    }
    // Different code points may compare as equal: 'a' and 0xC0 both have the key 0x4101.
    EXPECT_EQ(compareCodePointsByKey('a', 0xC0), 0);
    EXPECT_EQ(compareCodePointsByKey('a', 'B'), -1);
    // The digit wins although its code is higher, because 0x10000030 is below 0x2000002E.
    EXPECT_EQ(compareCodePointsByKey('0', '.'), -1);
    EXPECT_EQ(compareCodePointsByKey('.', 'z'), 1);
}

// Runs each pair through both orders to show where they part. "Zoo" comes before "1st" by key, as
// Z has 0x5A00 and digit keys start at 0x10000030, but after it by code point, where Z is 0x5A and
// 1 is 0x31.
TEST(Collation, LatinTextComparison) {
    const struct {
        const char* a;
        const char* b;
        int byKey;
        int byCodePoint;
    } cases[] = {
        {"a", "\xC3\x80", 0, -1},     // a and A-grave share a key
        {"B", "a", 1, -1},
        {"a", "A", 1, 1},
        {"\xC3\xA9t\xC3\xA9", "f", -1, 1},
        {"Zoo", "1st", -1, 1},        // letters before digits
        {"1", "!", -1, 1},            // digits before punctuation
        {"ab", "a", 1, 1},
        {"a", "ab", -1, -1},
        {"", "", 0, 0},
        {"abc", "abc", 0, 0},
        {"a\xC3", "a", 0, 0},         // a cut sequence ends the text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        qztest::GuardedText a(c.a);
        qztest::GuardedText b(c.b);
        EXPECT_EQ(compareByKey(a.c_str(), b.c_str()), c.byKey);
        EXPECT_EQ(compareByCodePoint(a.c_str(), b.c_str()), c.byCodePoint);
    }
    // A null text sorts before any other, and two nulls are equal.
    EXPECT_LT(compareByKey(nullptr, "x"), 0);
    EXPECT_GT(compareByKey("x", nullptr), 0);
    EXPECT_EQ(compareByKey(nullptr, nullptr), 0);
    EXPECT_LT(compareByCodePoint(nullptr, "x"), 0);
}

TEST(Collation, KanaTableHas145SortedRowsOverTheTwoKeyRanges) {
    const auto& table = kanaTable();
    ASSERT_EQ(table.size(), 145u);
    std::set<uint16_t> fullwidthWeights;
    int fullwidth = 0;
    int halfwidth = 0;
    for (size_t i = 0; i < table.size(); ++i) {
        const KanaRow& row = table[i];
        SCOPED_TRACE(row.key);
        if (i > 0) {
            // Strictly rising keys also rule out duplicates, which the counts below depend on.
            EXPECT_LT(table[i - 1].key, row.key);
        }
        // U+30A1 to U+30FA are 90 code points. U+FF66 to U+FF9D are 56, less the long vowel mark
        // U+FF70, which makes 55. Together they give the 145 rows, so with distinct keys no kana
        // of either range can be missing.
        const bool isFull = row.key >= 0x30A1 && row.key <= 0x30FA;
        const bool isHalf = row.key >= 0xFF66 && row.key <= 0xFF9D && row.key != 0xFF70;
        EXPECT_TRUE(isFull || isHalf);
        if (isFull) {
            ++fullwidth;
            fullwidthWeights.insert(row.weight);
        } else {
            ++halfwidth;
        }
        EXPECT_GE(row.weight, 0x81);
        EXPECT_LE(row.weight, 0xDA);
        // The lookup must return the address of the row in the table itself, not of a copy.
        EXPECT_EQ(findKanaRow(row.key), &row);
    }
    EXPECT_EQ(fullwidth, 90);
    EXPECT_EQ(halfwidth, 55);
    // Each full-width kana has its own weight, 0x81 to 0xDA.
    EXPECT_EQ(fullwidthWeights.size(), 90u);
    // These codes lie just outside the ranges or are long vowel marks. A mark has no weight of its
    // own because it takes one from the kana before it.
    EXPECT_EQ(findKanaRow(0x30A0), nullptr);
    EXPECT_EQ(findKanaRow(0x30FC), nullptr);
    EXPECT_EQ(findKanaRow(0xFF70), nullptr);
    EXPECT_EQ(findKanaRow('A'), nullptr);
}

// For a small kana fold is the weight of its large form, and for the large kana listed it is 0:
// small a has weight 0x81 and folds to 0x82, the weight of a. The vowel column holds the weight a
// following long vowel mark takes, so ka carries 0x82. Half-width rows repeat the numbers of their
// full-width partners, as 0xFF76 does those of 0x30AB.
TEST(Collation, KanaTableSpotValues) {
    const struct {
        uint16_t key;
        uint16_t weight, fold, vowel;
    } cases[] = {
        {0x30A1, 0x81, 0x82, 0x81},  // small a
        {0x30A2, 0x82, 0x00, 0x82},  // a
        {0x30A3, 0x83, 0x84, 0x83},  // small i
        {0x30A8, 0x89, 0x00, 0x89},  // e
        {0x30AB, 0x8D, 0x00, 0x82},  // ka
        {0x30AC, 0x8E, 0x00, 0x82},  // ga
        {0x30F4, 0x87, 0x00, 0x86},  // vu sorts after u
        {0x30F5, 0x8C, 0x8D, 0x81},  // small ka sorts before ka
        {0x30F6, 0x93, 0x94, 0x88},  // small ke
        {0x30C3, 0xA6, 0xA7, 0x85},  // small tsu
        {0x30C4, 0xA7, 0x00, 0x86},  // tsu
        {0x30CF, 0xB2, 0x00, 0x82},  // ha
        {0x30D1, 0xB4, 0x00, 0x82},  // pa
        {0x30E7, 0xCA, 0xCB, 0x8A},  // small yo
        {0x30EE, 0xD1, 0xD2, 0x81},  // small wa
        {0x30F2, 0xD8, 0x00, 0x8B},  // wo
        {0x30FA, 0xD9, 0x00, 0x8B},  // vo
        {0x30F3, 0xDA, 0x00, 0x80},  // n
        {0xFF66, 0xD8, 0x00, 0x8B},  // half-width wo as wo
        {0xFF67, 0x81, 0x82, 0x81},  // half-width small a
        {0xFF6F, 0xA6, 0xA7, 0x85},  // half-width small tsu
        {0xFF71, 0x82, 0x00, 0x82},  // half-width a
        {0xFF76, 0x8D, 0x00, 0x82},  // half-width ka
        {0xFF9D, 0xDA, 0x00, 0x80},  // half-width n
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const KanaRow* row = findKanaRow(c.key);
        // ASSERT ends the test here, where EXPECT would go on and read through a null row.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->weight, c.weight);
        EXPECT_EQ(row->foldWeight, c.fold);
        EXPECT_EQ(row->vowelWeight, c.vowel);
    }
}

// One pair of texts with the expected sign at each level. In every row of the table overall equals
// the first level that is not zero: "ｶﾞ" against "ガ" has -1, 0, 0 and so -1 overall.
struct KanaCase {
    const char* a;
    const char* b;
    int level0, level1, level2;  // signs
    int overall;
};

// Reduces a result to -1, 0 or 1, since the comparisons may return other magnitudes, such as a
// length difference.
int sign(int v) { return (v > 0) - (v < 0); }

const KanaCase kKanaCases[] = {
    {"カー", "カア", 0, 0, 0, 0},      // long vowel takes the vowel's weight
    {"ｶｰ", "カア", 0, 0, 0, 0},        // half-width long vowel too
    {"ｶﾞ", "カ", 0, 1, 1, 1},          // voicing counts from level 1
    {"ﾊﾟ", "ﾊﾞ", 0, 1, 1, 1},
    {"ｶﾞ", "ガ", -1, 0, 0, -1},       // full-width voiced kana differ already at level 0
    {"ァ", "ア", 0, 0, -1, -1},        // small after large only at level 2
    {"ッ", "ツ", 0, 0, -1, -1},
    {"キャ", "キヤ", 0, 0, -1, -1},
    {"ｱ", "ア", 0, 0, 0, 0},           // half-width equals full-width
    {"ーカ", "カ", 0, 0, 0, 0},        // a leading long vowel is dropped
    {"aー", "a", 0, 0, 0, 0},          // as is one after a non-kana
    {"ﾞカ", "カ", 0, 0, 0, 0},         // a leading voicing mark has nothing to mark
    {"A", "ア", -1, -1, -1, -1},        // ASCII before katakana
    {"あ", "ン", 1, 1, 1, 1},           // hiragana after katakana
    {"ヴ", "ウ", 1, 1, 1, 1},
    {"ヴ", "エ", -1, -1, -1, -1},
    {"カ", "カカ", -1, -1, -1, -1},
    {"カカ", "カ", 1, 1, 1, 1},
};

TEST(Collation, KanaLevelsTable) {
    for (const KanaCase& c : kKanaCases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        std::vector<uint16_t> a;
        std::vector<uint16_t> b;
        utf8ToUtf16(c.a, a);
        utf8ToUtf16(c.b, b);
        EXPECT_EQ(sign(compareKanaLevel(0, a, b)), c.level0);
        EXPECT_EQ(sign(compareKanaLevel(1, a, b)), c.level1);
        EXPECT_EQ(sign(compareKanaLevel(2, a, b)), c.level2);
        EXPECT_EQ(sign(compareKana(a, b)), c.overall);
        // Swapping the arguments must flip the sign, or sorting with the comparison would give no
        // consistent order.
        EXPECT_EQ(sign(compareKana(b, a)), -c.overall);
        EXPECT_EQ(sign(compareJapanese(c.a, c.b)), c.overall);
        // compareUtf16 takes sizes in bytes, hence two for each unit.
        EXPECT_EQ(sign(compareUtf16(a.data(), a.size() * 2, b.data(), b.size() * 2)), c.overall);
    }
}

TEST(Collation, EmptyTextsCompareByLength) {
    const std::vector<uint16_t> none;
    const std::vector<uint16_t> two = {0x30AB, 0x30AB};
    const std::vector<uint16_t> onlyMarks = {0x30FC, 0xFF9E};  // normalises to nothing
    // With one side empty the result is the difference in length, here 0 - 2.
    EXPECT_EQ(compareKana(none, two), -2);
    EXPECT_EQ(compareKana(two, none), 2);
    // A long vowel and a voicing mark with no kana before them are dropped, so this text counts as
    // empty.
    EXPECT_EQ(compareKana(onlyMarks, none), 0);
    EXPECT_EQ(compareJapanese("", "カカ"), -2);
    EXPECT_EQ(compareJapanese("same", "same"), 0);
    // Lengths beyond the 16-bit result keep their sign.
    const std::vector<uint16_t> huge(40000, 'x');
    // The difference of -40000 does not fit 16 bits and is held at the limit. Plain narrowing
    // would turn 40000 into -25536 and reverse the order.
    EXPECT_EQ(compareKanaLevel(0, none, huge), INT16_MIN);
    EXPECT_EQ(compareKanaLevel(0, huge, none), INT16_MAX);
}

// A null buffer sorts before one with data, and two nulls are equal. The sizes passed are in
// bytes.
TEST(Collation, Utf16BuffersNullFirstAndEqualBytes) {
    const uint16_t ka[] = {0x30AB};
    const uint16_t halfKaVoiced[] = {0xFF76, 0xFF9E};
    EXPECT_EQ(compareUtf16(nullptr, 0, ka, sizeof ka), -1);
    EXPECT_EQ(compareUtf16(ka, sizeof ka, nullptr, 0), 1);
    EXPECT_EQ(compareUtf16(nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(compareUtf16(ka, sizeof ka, ka, sizeof ka), 0);
    // The half-width ka equals the full-width one, so the voicing mark behind it decides.
    EXPECT_EQ(compareUtf16(halfKaVoiced, sizeof halfKaVoiced, ka, sizeof ka), 1);
    // An odd last byte is no unit.
    EXPECT_EQ(compareUtf16(ka, sizeof ka + 1, ka, sizeof ka), 0);
}

TEST(Collation, SortingAListOfReadings) {
    std::vector<std::string> names = {"ガッコウ", "カッコ", "カーナビ", "アイ", "ｶｯｺｳ", "ァイ", "あい", "Auto"};
    // The stable sort keeps the input order of names that compare as equal. The predicate must be
    // a strict "less than zero", because std::stable_sort requires that no element comes before
    // itself.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return compareJapanese(a, b) < 0;
    });
    // "カーナビ" precedes "カッコ" because its long vowel takes the weight 0x82 of a, far below that of
    // the tsu. "カッコ" is the shorter of two texts that otherwise agree, so it comes before "ｶｯｺｳ".
    // "ガッコウ" follows both, since ga weighs 0x8E and ka 0x8D. ASCII opens the list and hiragana
    // closes it.
    const std::vector<std::string> expected = {"Auto", "ァイ", "アイ", "カーナビ", "カッコ", "ｶｯｺｳ", "ガッコウ", "あい"};
    EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace strings
}  // namespace base
}  // namespace qz
