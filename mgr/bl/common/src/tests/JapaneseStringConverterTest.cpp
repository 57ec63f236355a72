/*
 * Checks the character tests and text conversions for Japanese input and for search strings. The
 * conversions share one signature, so expectCases can run a table through any of them by member
 * pointer, with the output already filled to show that it gets replaced. Broken UTF-8 gives an
 * empty output and false, not a partly converted text. Further tests cover what the tables cannot:
 * an embedded zero byte, the log lines, and a sweep over the 16-bit code points that counts the
 * search string table.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/JapaneseStringConverter.h"
#include "config/Configuration.h"
#include "qztest/LogCapture.h"
#include "strings/Utf8.h"

namespace bl {
namespace mgr {
namespace common {
namespace {

using qz::base::strings::utf8FromCodePoint;

// The result is what the operation returns, which is not the same as success: the digit
// conversions return false even when they change the text.
struct TextCase {
    const char* input;
    const char* expected;
    bool result;
};

// A pointer to a const member function, called on the one converter that expectCases creates for
// its whole table.
typedef bool (JapaneseStringConverter::*Operation)(const std::string&, std::string&) const;

// The output is filled beforehand: every operation must clear it.
void expectCases(Operation operation, std::initializer_list<TextCase> cases) {
    const JapaneseStringConverter converter;
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.input);
        std::string out = "stale";
        EXPECT_EQ(c.result, (converter.*operation)(c.input, out));
        EXPECT_EQ(c.expected, out);
    }
}

// Each range is tested at its ends and just outside: 0x4DBF is kanji and 0x4DC0 is not, 0x9FAF is
// and 0x9FB0 is not. Hiragana covers its whole block from 0x3040 to 0x309F.
TEST(JapaneseStringConverter, CharacterClasses) {
    for (uint32_t c : {0x3400u, 0x4DBFu, 0x4E00u, 0x6771u, 0x9FAFu, 0x20000u, 0x2A6DFu}) {
        EXPECT_TRUE(JapaneseStringConverter::isKanji(c)) << std::hex << c;
    }
    for (uint32_t c : {0x33FFu, 0x4DC0u, 0x9FB0u, 0x3042u, 0x2A6E0u, 0x41u}) {
        EXPECT_FALSE(JapaneseStringConverter::isKanji(c)) << std::hex << c;
    }
    for (uint32_t c : {0x3040u, 0x3042u, 0x309Fu}) {
        EXPECT_TRUE(JapaneseStringConverter::isHiragana(c)) << std::hex << c;
    }
    for (uint32_t c : {0x303Fu, 0x30A0u, 0x30A2u}) {
        EXPECT_FALSE(JapaneseStringConverter::isHiragana(c)) << std::hex << c;
    }
}

// The accepted range is 0xFF66 to 0xFF9F; the neighbours 0xFF65 and 0xFFA0 are refused.
TEST(JapaneseStringConverter, HalfWidthKatakanaLooksAtTheFirstCharacterOnly) {
    EXPECT_TRUE(JapaneseStringConverter::isHalfWidthKatakana(utf8FromCodePoint(0xFF66)));
    EXPECT_TRUE(JapaneseStringConverter::isHalfWidthKatakana(utf8FromCodePoint(0xFF9F) + "abc"));
    // What follows the first character is not decoded, broken bytes included.
    EXPECT_TRUE(JapaneseStringConverter::isHalfWidthKatakana(utf8FromCodePoint(0xFF71) + "\xFF"));
    EXPECT_FALSE(JapaneseStringConverter::isHalfWidthKatakana("a\xFF"));
    EXPECT_FALSE(JapaneseStringConverter::isHalfWidthKatakana("a" + utf8FromCodePoint(0xFF71)));
    EXPECT_FALSE(JapaneseStringConverter::isHalfWidthKatakana(utf8FromCodePoint(0xFF65)));
    EXPECT_FALSE(JapaneseStringConverter::isHalfWidthKatakana(utf8FromCodePoint(0xFFA0)));
    EXPECT_FALSE(JapaneseStringConverter::isHalfWidthKatakana(""));
    // Two bytes of a three-byte sequence: the first character itself is incomplete, so the answer
    // is false.
    EXPECT_FALSE(JapaneseStringConverter::isHalfWidthKatakana("\xEF\xBD"));
}

TEST(JapaneseStringConverter, HiraganaBecomesKatakanaWhereThereIsOne) {
    // Converted characters move up by 0x60, as 0x3041 to 0x30A1. The kept ones lie in the hiragana
    // block too, so isHiragana alone does not tell what is converted.
    const std::u32string in = {0x3041, 0x3042, 0x3093, 0x3094, 0x3096,  // converted
                               0x3040, 0x3097, 0x3099, 0x309D, 0x309F,  // kept
                               U'a',   0x6771, 0x30A2};
    const std::u32string expected = {0x30A1, 0x30A2, 0x30F3, 0x30F4, 0x30F6, 0x3040, 0x3097,
                                     0x3099, 0x309D, 0x309F, U'a',   0x6771, 0x30A2};
    std::u32string out = U"stale";
    JapaneseStringConverter().hiraganaToKatakana(in, out);
    EXPECT_EQ(expected, out);
}

TEST(JapaneseStringConverter, ConvertsOnlyWordsOfHiraganaWithoutKanji) {
    // True means that at least one word was converted. The text comes back whole either way,
    // unless its bytes are broken: a cut sequence and the overlong form of zero both give an empty
    // output.
    expectCases(&JapaneseStringConverter::convertHiraganaWords,
                {
                    // とうきょう 東京: the first word only; the blank is kept.
                    {"\xE3\x81\xA8\xE3\x81\x86\xE3\x81\x8D\xE3\x82\x87\xE3\x81\x86 "
                     "\xE6\x9D\xB1\xE4\xBA\xAC",
                     "\xE3\x83\x88\xE3\x82\xA6\xE3\x82\xAD\xE3\x83\xA7\xE3\x82\xA6 "
                     "\xE6\x9D\xB1\xE4\xBA\xAC",
                     true},
                    // かな漢字: one word with kanji stays.
                    {"\xE3\x81\x8B\xE3\x81\xAA\xE6\xBC\xA2\xE5\xAD\x97",
                     "\xE3\x81\x8B\xE3\x81\xAA\xE6\xBC\xA2\xE5\xAD\x97", false},
                    // ひら&がな・あ　い: every separator ends a word and is kept.
                    {"\xE3\x81\xB2\xE3\x82\x89&\xE3\x81\x8C\xE3\x81\xAA\xE3\x83\xBB\xE3\x81\x82"
                     "\xE3\x80\x80\xE3\x81\x84",
                     "\xE3\x83\x92\xE3\x83\xA9&\xE3\x82\xAC\xE3\x83\x8A\xE3\x83\xBB\xE3\x82\xA2"
                     "\xE3\x80\x80\xE3\x82\xA4",
                     true},
                    // Mixed hiragana and Latin in one word: the hiragana is converted.
                    {"ab\xE3\x81\x82.", "ab\xE3\x82\xA2.", true},
                    {"plain text.", "plain text.", false},
                    {"", "", false},
                    {"\xE3\x81", "", false},
                    {"\xC0\x80", "", false},
                });
}

// The words and texts are the user's: every line names them by their size, at VERBOSE and at
// DEBUG alike.
TEST(JapaneseStringConverter, WordLinesAndTheWholeTextLineNameTheTextsBySize) {
    using qz::base::config::Configuration;
    using qz::base::log::LEVEL_DEBUG;
    using qz::base::log::LEVEL_VERBOSE;
    Configuration::clear();
    // Both levels have to be enabled, or there would be no lines to compare.
    Configuration::loadString("[DLT]\nOutput = 1f\n");  // VERBOSE and DEBUG on
    {
        qztest::LogCapture capture;
        const JapaneseStringConverter converter;
        std::string out;
        // あ 東 x: a hiragana word, one with kanji, a last one of Latin.
        EXPECT_TRUE(converter.convertHiraganaWords("\xE3\x81\x82 \xE6\x9D\xB1 x", out));
        const char* const name = "bl::mgr::common::JapaneseStringConverter";
        // One line per word: the first and second end at a blank, the third at the end of the
        // text, which has a line with its own wording.
        EXPECT_EQ(capture.texts(LEVEL_VERBOSE, name),
                  (std::vector<std::string>{"convert [<3 bytes> ] to [<3 bytes>]",
                                            "Sub string [<3 bytes>] not converted.",
                                            "Substring [<1 bytes>] not converted."}));
        // The whole text is 3 + 1 + 3 + 1 + 1 = 9 bytes, and stays 9 because hiragana and katakana
        // both take three bytes here.
        EXPECT_EQ(capture.texts(LEVEL_DEBUG, name),
                  (std::vector<std::string>{"input string [<9 bytes>] is converted to  [<9 bytes>]."}));
    }
    // Runs after the capture is gone and keeps the log levels from reaching later tests.
    Configuration::clear();
}

TEST(JapaneseStringConverter, SwitchesDigitsBetweenHalfAndFullWidth) {
    // The full-width hyphen is converted along with the digits, other characters stay. The literal
    // is split after \xB1 because the escape would otherwise take the following 1 as another hex
    // digit.
    expectCases(
        &JapaneseStringConverter::toHalfWidthDigits,
        {
            {"\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x8D\xEF\xBC\x90\xEF\xBC\x99", "12-09", false},
            {"a\xE6\x9D\xB1"
             "1",
             "a\xE6\x9D\xB1"
             "1",
             false},
            {"", "", false},
            {"\xFF", "", false},
        });
    // The reverse direction, hyphen included. Letters stay as they are, and a sequence cut off at
    // the end empties the output although a valid digit comes first.
    expectCases(&JapaneseStringConverter::toFullWidthDigits,
                {
                    {"12-09ab",
                     "\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x8D\xEF\xBC\x90\xEF\xBC\x99"
                     "ab",
                     false},
                    {"", "", false},
                    {"1\xC3", "", false},
                });
}

TEST(JapaneseStringConverter, ExtractsTheNumberPartAfterTheFirstOtherCharacter) {
    // The part starts at the first full-width digit that has some other character before it and
    // runs to the end of the text, so what follows the digit, such as 番, is kept.
    expectCases(&JapaneseStringConverter::extractNumberPart,
                {
                    // 東京１－２
                    {"\xE6\x9D\xB1\xE4\xBA\xAC\xEF\xBC\x91\xEF\xBC\x8D\xEF\xBC\x92",
                     "\xEF\xBC\x91\xEF\xBC\x8D\xEF\xBC\x92", true},
                    // １２３: digits only
                    {"\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x93", "", false},
                    // １２丁目３番: leading digits skipped, the rest from ３ on
                    {"\xEF\xBC\x91\xEF\xBC\x92\xE4\xB8\x81\xE7\x9B\xAE\xEF\xBC\x93\xE7\x95\xAA",
                     "\xEF\xBC\x93\xE7\x95\xAA", true},
                    // ASCII digits are no full-width digits.
                    {"abc123", "", false},
                    {"", "", false},
                });
    const JapaneseStringConverter converter;
    std::string out = "stale";
    // The length of 5 is given because the zero byte would otherwise end the string after "a". The
    // full-width digit behind that byte is not found.
    EXPECT_FALSE(converter.extractNumberPart(std::string("a\0\xEF\xBC\x91", 5), out));
    EXPECT_EQ("", out);
}

TEST(JapaneseStringConverter, SearchStringsBecomeSpellerText) {
    // True means that something changed. Letters become capitals, some punctuation vanishes and
    // some turns into a blank: in "(a):b" the bracket before "a" gives one blank, and the bracket
    // and colon after it give two. Digits, "-" and "#" pass.
    expectCases(&JapaneseStringConverter::convertSearchString,
                {
                    // hà nội -> HÀ NỘI
                    {"h\xC3\xA0 n\xE1\xBB\x99i", "H\xC3\x80 N\xE1\xBB\x98I", true},
                    {"ABC XYZ", "ABC XYZ", false},
                    {"a+b_c.d/e\\f[g]h=i&j?k", "ABCDEFGHIJK", true},
                    {"(a):b!c,d@e\"f", " A  B C D E F", true},
                    // đường -> ĐƯỜNG
                    {"\xC4\x91\xC6\xB0\xE1\xBB\x9Dng", "\xC4\x90\xC6\xAF\xE1\xBB\x9CNG", true},
                    // привет ёж -> ПРИВЕТ ЁЖ
                    {"\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD1\x91\xD0\xB6",
                     "\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2 \xD0\x81\xD0\x96", true},
                    // Japanese text and other punctuation pass unchanged.
                    {"\xE6\x9D\xB1\xE4\xBA\xAC-#1", "\xE6\x9D\xB1\xE4\xBA\xAC-#1", false},
                    {"", "", false},
                    {"a\xFF", "", false},
                });
}

TEST(JapaneseStringConverter, SpellerTableHas143KeysWithUpperCaseOrPunctuationTexts) {
    const JapaneseStringConverter converter;
    int keys = 0;
    int removed = 0;
    int blanked = 0;
    // Zero is left out because it would end the string, and code points from 0x10000 on are not
    // covered by the count.
    for (uint32_t c = 1; c < 0x10000; ++c) {
        // Surrogates are not characters of their own and have no valid UTF-8 form.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const std::string in = utf8FromCodePoint(c);
        std::string out;
        // False has to mean that the text came back unchanged, so the character is no key of the
        // table.
        if (!converter.convertSearchString(in, out)) {
            EXPECT_EQ(in, out);
            continue;
        }
        ++keys;
        if (out.empty()) {
            ++removed;
        } else if (out == " ") {
            ++blanked;
        } else {
            // A letter replaced by its capital, which is no key itself.
            const char* p = out.c_str();
            // utf8Next moves p past one character, so the check for the end that follows proves
            // that the replacement is a single one.
            const uint32_t upper = qz::base::strings::utf8Next(p);
            EXPECT_EQ('\0', *p) << std::hex << c;
            EXPECT_NE(c, upper) << std::hex << c;
            std::string again;
            // The capital must be no key, or converting a text twice would differ from converting
            // it once.
            EXPECT_FALSE(converter.convertSearchString(out, again)) << std::hex << c;
        }
    }
    // 126 letters, 10 removed and 7 blanked characters make up the 143; a change to the table has
    // to be matched here.
    EXPECT_EQ(143, keys);
    EXPECT_EQ(10, removed);
    EXPECT_EQ(7, blanked);
}

}  // namespace
}  // namespace common
}  // namespace mgr
}  // namespace bl
