/*
 * Converts and classifies text for Japanese input and for search. The string methods decode UTF-8
 * to code points, work on those and encode the result again, so one step handles one character
 * whatever its byte length. Empty or malformed input, or input with a zero byte, makes them return
 * false with the output emptied. The speller table is shared by all instances and built on first
 * use.
 */
#include "common/JapaneseStringConverter.h"

#include <algorithm>
#include <map>

#include "common/LogPrivacy.h"
#include "strings/Utf8.h"

namespace bl {
namespace mgr {
namespace common {
namespace {

// Ampersand, full stop, middle dot and space, with their full-width or half-width variants. They
// end a word in convertHiraganaWords and are copied unchanged.
const char32_t WORD_SEPARATORS[] = {0x0026, 0xFF06, 0x002E, 0xFF0E, 0x00B7,
                                    0xFF65, 0x30FB, 0x0020, 0x3000};

const char32_t FULL_WIDTH_ZERO = 0xFF10;
const char32_t FULL_WIDTH_NINE = 0xFF19;
const char32_t FULL_WIDTH_MINUS = 0xFF0D;

bool isWordSeparator(char32_t c) {
    return std::find(std::begin(WORD_SEPARATORS), std::end(WORD_SEPARATORS), c) !=
           std::end(WORD_SEPARATORS);
}

bool isFullWidthDigit(char32_t c) { return c >= FULL_WIDTH_ZERO && c <= FULL_WIDTH_NINE; }

// Well-formed UTF-8 without zero bytes (which would cut the text short) to code points.
bool decode(const std::string& in, std::u32string& out) {
    out.clear();
    if (in.empty() || in.find('\0') != std::string::npos ||
        !qz::base::strings::isValidUtf8(in.c_str())) {
        return false;
    }
    const char* p = in.c_str();
    while (const uint32_t c = qz::base::strings::utf8Next(p)) out.push_back(c);
    return true;
}

std::string encode(const std::u32string& text) {
    std::string out;
    for (const char32_t c : text) out += qz::base::strings::utf8FromCodePoint(c);
    return out;
}

// Vietnamese vowels with the tone marks grave, acute, hook above, tilde and dot below, as
// (small, capital) pairs.
const char32_t VIETNAMESE_TONED_VOWELS[][2] = {
    // a
    {0x00E0, 0x00C0},
    {0x00E1, 0x00C1},
    {0x1EA3, 0x1EA2},
    {0x00E3, 0x00C3},
    {0x1EA1, 0x1EA0},
    // ă
    {0x1EB1, 0x1EB0},
    {0x1EAF, 0x1EAE},
    {0x1EB3, 0x1EB2},
    {0x1EB5, 0x1EB4},
    {0x1EB7, 0x1EB6},
    // â
    {0x1EA7, 0x1EA6},
    {0x1EA5, 0x1EA4},
    {0x1EA9, 0x1EA8},
    {0x1EAB, 0x1EAA},
    {0x1EAD, 0x1EAC},
    // e
    {0x00E8, 0x00C8},
    {0x00E9, 0x00C9},
    {0x1EBB, 0x1EBA},
    {0x1EBD, 0x1EBC},
    {0x1EB9, 0x1EB8},
    // ê
    {0x1EC1, 0x1EC0},
    {0x1EBF, 0x1EBE},
    {0x1EC3, 0x1EC2},
    {0x1EC5, 0x1EC4},
    {0x1EC7, 0x1EC6},
    // i
    {0x00EC, 0x00CC},
    {0x00ED, 0x00CD},
    {0x1EC9, 0x1EC8},
    {0x0129, 0x0128},
    {0x1ECB, 0x1ECA},
    // o
    {0x00F2, 0x00D2},
    {0x00F3, 0x00D3},
    {0x1ECF, 0x1ECE},
    {0x00F5, 0x00D5},
    {0x1ECD, 0x1ECC},
    // ô
    {0x1ED3, 0x1ED2},
    {0x1ED1, 0x1ED0},
    {0x1ED5, 0x1ED4},
    {0x1ED7, 0x1ED6},
    {0x1ED9, 0x1ED8},
    // ơ
    {0x1EDD, 0x1EDC},
    {0x1EDB, 0x1EDA},
    {0x1EDF, 0x1EDE},
    {0x1EE1, 0x1EE0},
    {0x1EE3, 0x1EE2},
    // u
    {0x00F9, 0x00D9},
    {0x00FA, 0x00DA},
    {0x1EE7, 0x1EE6},
    {0x0169, 0x0168},
    {0x1EE5, 0x1EE4},
    // ư
    {0x1EEB, 0x1EEA},
    {0x1EE9, 0x1EE8},
    {0x1EED, 0x1EEC},
    {0x1EEF, 0x1EEE},
    {0x1EF1, 0x1EF0},
    // y
    {0x1EF3, 0x1EF2},
    {0x00FD, 0x00DD},
    {0x1EF7, 0x1EF6},
    {0x1EF9, 0x1EF8},
    {0x1EF5, 0x1EF4},
};

// ă â đ ê ô ơ ư.
const char32_t VIETNAMESE_LETTERS[][2] = {
    {0x0103, 0x0102}, {0x00E2, 0x00C2}, {0x0111, 0x0110}, {0x00EA, 0x00CA},
    {0x00F4, 0x00D4}, {0x01A1, 0x01A0}, {0x01B0, 0x01AF},
};

// Maps a character to its replacement text, which may be empty to drop the character.
typedef std::map<char32_t, std::string> SpellerTable;

const SpellerTable& spellerTable() {
    // Built once; std::map::emplace keeps the first text of a key inserted twice.
    static const SpellerTable table = [] {
        SpellerTable t;
        // These characters vanish, while those on the next line become a blank: a.b turns into AB,
        // but a:b into A B.
        for (const char c : std::string("+_./\\[]=&?")) t.emplace(char32_t(c), std::string());
        for (const char c : std::string("():!,@\"")) t.emplace(char32_t(c), std::string(" "));
        // Capitals lie 0x20 below the small letters, in ASCII as well as in the Cyrillic range
        // further down.
        for (char32_t c = U'a'; c <= U'z'; ++c) t.emplace(c, std::string(1, char(c - 0x20)));
        for (const auto& pair : VIETNAMESE_LETTERS) {
            t.emplace(pair[0], qz::base::strings::utf8FromCodePoint(pair[1]));
        }
        for (const auto& pair : VIETNAMESE_TONED_VOWELS) {
            t.emplace(pair[0], qz::base::strings::utf8FromCodePoint(pair[1]));
        }
        for (char32_t c = 0x0430; c <= 0x044F; ++c) {
            t.emplace(c, qz::base::strings::utf8FromCodePoint(c - 0x20));
        }
        // This letter lies outside the Cyrillic range above and its capital is 0x50 below, not
        // 0x20, so it needs its own entry.
        t.emplace(char32_t(0x0451), qz::base::strings::utf8FromCodePoint(0x0401));
        return t;
    }();
    return table;
}

}  // namespace

JapaneseStringConverter::JapaneseStringConverter()
    : m_Log(typeid(JapaneseStringConverter)) {}

// Covers the basic CJK ideographs and extensions A and B. The iteration mark U+3005 is outside
// these ranges and does not count.
bool JapaneseStringConverter::isKanji(uint32_t c) {
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FAF) ||
           (c >= 0x20000 && c <= 0x2A6DF);
}

bool JapaneseStringConverter::isHiragana(uint32_t c) { return c >= 0x3040 && c <= 0x309F; }

bool JapaneseStringConverter::isHalfWidthKatakana(const std::string& text) {
    // Half-width katakana take three bytes; only they are decoded, whatever follows them.
    std::u32string codePoints;
    // Cutting at three bytes may split a longer or later character; decoding then fails, and false
    // is right because the text did not start with a three-byte character. Success guarantees at
    // least one code point to index.
    if (!decode(text.substr(0, 3), codePoints)) return false;
    return codePoints[0] >= 0xFF66 && codePoints[0] <= 0xFF9F;
}

void JapaneseStringConverter::hiraganaToKatakana(const std::u32string& in,
                                                 std::u32string& out) const {
    out.clear();
    for (const char32_t c : in) {
        if (isHiragana(c)) {
            // U+3040 and U+3097..U+309F (marks and iteration signs) have no katakana 0x60 on.
            if (c == 0x3040 || c >= 0x3097) {
                m_Log.warn(
                    "convert Hiragana character from [U+%04X ] to full width Katakana is "
                    "not implemented.",
                    static_cast<unsigned>(c));
                out.push_back(c);
            } else {
                // The two syllabaries are laid out in parallel, so a fixed offset suffices: U+3042
                // becomes U+30A2.
                out.push_back(c + 0x60);
            }
        } else {
            out.push_back(c);
        }
    }
}

// The texts are the user's (typed or spoken): the log names them by their size.
bool JapaneseStringConverter::convertHiraganaWords(const std::string& in, std::string& out) const {
    // Works word by word: a word with hiragana and no kanji is converted, any other is kept. In a
    // text of one kanji word, a blank and one hiragana word, only the second changes. The result
    // tells whether at least one word was converted; for valid input the output is complete either
    // way.
    out.clear();
    std::u32string text;
    if (!decode(in, text)) return false;

    bool converted = false;
    std::u32string segment;
    // Appends the collected word to the output and empties it for the next one. Two separators in
    // a row give an empty word, which adds nothing. The last flag affects only the log text.
    auto flush = [&](bool last) {
        const bool hasHiragana = std::any_of(segment.begin(), segment.end(), isHiragana);
        const bool hasKanji = std::any_of(segment.begin(), segment.end(), isKanji);
        if (hasHiragana && !hasKanji) {
            std::u32string katakana;
            hiraganaToKatakana(segment, katakana);
            const std::string result = encode(katakana);
            if (m_Log.isVerboseEnabled()) {
                m_Log.verbose("convert [%s ] to [%s]", sizeOf(encode(segment)).c_str(),
                              sizeOf(result).c_str());
            }
            out += result;
            converted = true;
        } else {
            const std::string kept = encode(segment);
            if (m_Log.isVerboseEnabled()) {
                m_Log.verbose(
                    last ? "Substring [%s] not converted." : "Sub string [%s] not converted.",
                    sizeOf(kept).c_str());
            }
            out += kept;
        }
        segment.clear();
    };
    for (const char32_t c : text) {
        if (isWordSeparator(c)) {
            flush(false);
            out += qz::base::strings::utf8FromCodePoint(c);
        } else {
            segment.push_back(c);
        }
    }
    // The final word has no separator after it, so it would be lost without this call.
    flush(true);
    if (m_Log.isDebugEnabled()) {
        m_Log.debug("input string [%s] is converted to  [%s].", sizeOf(in).c_str(),
                    sizeOf(out).c_str());
    }
    return converted;
}

bool JapaneseStringConverter::toHalfWidthDigits(const std::string& in, std::string& out) const {
    out.clear();
    std::u32string text;
    if (!decode(in, text)) return false;
    for (char32_t& c : text) {
        if (isFullWidthDigit(c)) {
            // The distance from full-width zero carries over to the ASCII digits, so U+FF15
            // becomes 5. Only digits and the full-width minus change.
            c = U'0' + (c - FULL_WIDTH_ZERO);
        } else if (c == FULL_WIDTH_MINUS) {
            c = U'-';
        }
    }
    out = encode(text);
    return false;
}

bool JapaneseStringConverter::toFullWidthDigits(const std::string& in, std::string& out) const {
    out.clear();
    std::u32string text;
    if (!decode(in, text)) return false;
    for (char32_t& c : text) {
        if (c >= U'0' && c <= U'9') {
            // Full-width forms lie 0xFEE0 above their ASCII counterparts: 5, which is 0x35,
            // becomes U+FF15.
            c += 0xFEE0;
        } else if (c == U'-') {
            c = FULL_WIDTH_MINUS;
        }
    }
    out = encode(text);
    return false;
}

// Takes everything from the first full-width digit that follows some other character, to the end
// of the text. Digits at the very start are skipped, so a text of digits alone gives an empty
// result and false. ASCII digits count as other characters here; toFullWidthDigits can convert
// them beforehand.
bool JapaneseStringConverter::extractNumberPart(const std::string& in, std::string& out) const {
    out.clear();
    std::u32string text;
    if (!decode(in, text)) return false;
    std::u32string part;
    bool afterOther = false;
    bool copying = false;
    for (const char32_t c : text) {
        if (copying) {
            // Once copying has begun, characters other than digits are taken as well, so
            // separators between later numbers survive.
            part.push_back(c);
        } else if (!isFullWidthDigit(c)) {
            afterOther = true;
        } else if (afterOther) {
            copying = true;
            part.push_back(c);
        }
    }
    out = encode(part);
    return !part.empty();
}

// Puts text into capitals and strips or blanks punctuation through the speller table: "tp. hcm"
// becomes "TP HCM". Characters without an entry, capitals among them, are copied, so TOKYO comes
// out the same and the result is false.
bool JapaneseStringConverter::convertSearchString(const std::string& in, std::string& out) const {
    out.clear();
    std::u32string text;
    if (!decode(in, text)) return false;
    const SpellerTable& table = spellerTable();
    bool replaced = false;
    for (const char32_t c : text) {
        const auto found = table.find(c);
        if (found != table.end()) {
            out += found->second;
            replaced = true;
        } else {
            out += qz::base::strings::utf8FromCodePoint(c);
        }
    }
    return replaced;
}

}  // namespace common
}  // namespace mgr
}  // namespace bl
