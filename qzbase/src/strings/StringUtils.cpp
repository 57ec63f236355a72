/*
 * Helpers for folding, trimming, escaping, converting, splitting and title-casing text held in
 * std::string. Case folding for comparisons works byte by byte and changes ASCII letters only, so
 * it keeps lengths and leaves UTF-8 sequences alone. Title case goes through the code point
 * functions of Utf8.h instead, and escapeControls checks UTF-8 sequences with its own sequenceAt.
 * Functions that take a non-const string edit it in place, while the two splitters clear their
 * output vector before they fill it. No call depends on an earlier one: the only data shared
 * between calls is constant.
 */
#include "strings/StringUtils.h"

#include "strings/Utf8.h"

#include <boost/function.hpp>

#include <cstring>
#include <iomanip>
#include <locale>
#include <set>
#include <sstream>

namespace qz {
namespace base {
namespace strings {

namespace {

// toTitleCase looks words up here after turning the text into capitals, so an entry with a small
// letter would never match. A word found here stays in capitals.
const std::set<std::string>& keepUpperWords() {
    static const std::set<std::string> words = {"AG", "BMW", "II",  "III", "IV",
                                                "IX", "VI",  "VII", "VIII", "XI"};
    return words;
}

// These are matched in capitals too. toTitleCase writes a match in small letters unless the word
// starts at offset 0 of the text.
const std::set<std::string>& keepLowerWords() {
    static const std::set<std::string> words = {"AM", "AN", "AUF", "BEI", "DE",  "DEL",
                                                "DEN", "DER", "DES", "DU", "LA",  "LE",
                                                "OF", "UND", "VAN", "VON"};
    return words;
}

inline char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c; }
inline char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; }

inline bool isAsciiSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline bool inSet(const char* set, char c) {
    // strchr would also find the terminator.
    return c != 0 ? std::strchr(set, c) != nullptr : false;
}

// With exact false both sides are folded by the ASCII toLower first. Folding keeps every length,
// so a match on the folded copies covers the same bytes in the original, which removeSuffixes
// relies on when it cuts.
template <typename Test>
bool compareCased(const std::string& s, const std::string& part, bool exact, Test test) {
    if (exact) return test(s, part);
    return test(toLower(s), toLower(part));
}

// The end of the string counts as a delimiter, so the word scan in toTitleCase stops there without
// a bounds test of its own.
bool isDelimiterByte(const std::string& s, size_t i) {
    return i >= s.size() || isDelimiter(static_cast<unsigned char>(s[i]));
}

}  // namespace

// Negative values and bytes from 0x80 up are no delimiters. The bytes of a multi-byte UTF-8 letter
// therefore never split a word.
bool isDelimiter(int byte) {
    if (byte < 0 || byte >= 0x80) return false;
    // "C" locale: controls, blanks, and the ASCII punctuation (every other graphic non-alnum).
    if (byte < 0x20 || byte == 0x7F || byte == ' ') return true;
    const bool alnum = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= 'a' && byte <= 'z');
    return !alnum;
}

bool isDelimiterCodePoint(unsigned codePoint) {
    // The range test comes before the cast, so a large code point is never narrowed to int.
    return codePoint < 256 && isDelimiter(static_cast<int>(codePoint));
}

std::string toLower(const std::string& s) {
    std::string out(s);
    for (char& c : out) c = asciiLower(c);
    return out;
}

std::string toUpper(const std::string& s) {
    std::string out(s);
    for (char& c : out) c = asciiUpper(c);
    return out;
}

bool startsWith(const std::string& s, const std::string& prefix, bool exact) {
    return compareCased(s, prefix, exact, [](const std::string& a, const std::string& b) {
        return b.size() <= a.size() && a.compare(0, b.size(), b) == 0;
    });
}

bool endsWith(const std::string& s, const std::string& suffix, bool exact) {
    return compareCased(s, suffix, exact, [](const std::string& a, const std::string& b) {
        // The size test has to come first: for a suffix longer than the text, a.size() - b.size()
        // would wrap round and compare would throw std::out_of_range.
        return b.size() <= a.size() && a.compare(a.size() - b.size(), b.size(), b) == 0;
    });
}

bool contains(const std::string& s, const std::string& needle, bool exact) {
    return compareCased(s, needle, exact, [](const std::string& a, const std::string& b) {
        return a.find(b) != std::string::npos;
    });
}

// Each byte of set is a byte to strip, in any order. A null set strips nothing.
void trimLeft(std::string& s, const char* set) {
    if (set == nullptr) return;
    size_t i = 0;
    while (i < s.size() && inSet(set, s[i])) ++i;
    s.erase(0, i);
}

void trimRight(std::string& s, const char* set) {
    if (set == nullptr) return;
    size_t n = s.size();
    while (n > 0 && inSet(set, s[n - 1])) --n;
    s.erase(n);
}

void trim(std::string& s, const char* set) {
    // The right end goes first, so trimLeft has fewer bytes to move when it erases the front.
    trimRight(s, set);
    trimLeft(s, set);
}

// Passes over the list repeat until one of them cuts nothing. With ".tar" and ".gz" in that order,
// "a.tar.gz" loses ".gz" in the first pass and ".tar" in the second, and the third pass ends the
// loop with "a".
void removeSuffixes(std::string& s, const std::vector<std::string>& suffixes, bool exact) {
    bool cut = true;
    while (cut) {
        cut = false;
        for (const std::string& suffix : suffixes) {
            // An empty suffix always matches but cuts nothing; counting it would never end.
            if (!suffix.empty() && endsWith(s, suffix, exact)) {
                s.erase(s.size() - suffix.size());
                cut = true;
            }
        }
    }
}

// Copies what fits and terminates dst whenever there is room for one byte; a null src counts as
// empty. The result is true only when the whole text fitted: with size 4, "abc" gives true, while
// "abcd" leaves "abc" in dst and gives false.
bool copyString(char* dst, const char* src, size_t size) {
    if (dst == nullptr || size == 0) return false;
    if (src == nullptr) src = "";
    // At most size bytes of src are examined, so a src without a terminator in that span is not
    // read further. A length equal to size means that no terminator was found and the text must be
    // cut.
    const size_t length = boundedLength(src, size);
    const size_t copied = length < size ? length : size - 1;
    std::memcpy(dst, src, copied);
    dst[copied] = 0;
    return length < size;
}

void replaceAll(const std::string& from, const std::string& to, std::string& s) {
    if (from.empty()) return;
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        // Stepping over the inserted text keeps it from being searched again. Otherwise replacing
        // "a" by "aa" would never end.
        pos += to.size();
    }
}

// Moves the part after the first separator to the front and drops the separator: "Main|12" with
// "|" becomes "12Main". Text without the separator stays as it is.
void swapAtSeparator(const std::string& separator, std::string& s) {
    if (separator.empty()) return;
    const size_t pos = s.find(separator);
    if (pos == std::string::npos) return;
    s = s.substr(pos + separator.size()) + s.substr(0, pos);
}

namespace {

// The length of the well-formed UTF-8 sequence at text[i], 0 when there is none.
std::size_t sequenceAt(const std::string& text, std::size_t i) {
    // Past the end this yields 0, which is below any permitted following byte. A sequence cut off
    // by the end of the text is thus refused without further bounds tests.
    const auto at = [&text](std::size_t k) {
        return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u;
    };
    const unsigned char c = at(i);
    std::size_t length = 0;
    // Only the second byte has a range that depends on the lead. E0 80 and F0 80 would start
    // overlong forms, ED A0 a surrogate and F4 90 a value above U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    if (c >= 0xc2 && c <= 0xdf) {
        length = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
        length = 3;
        if (c == 0xe0) low = 0xa0;
        if (c == 0xed) high = 0x9f;
    } else if (c >= 0xf0 && c <= 0xf4) {
        length = 4;
        if (c == 0xf0) low = 0x90;
        if (c == 0xf4) high = 0x8f;
    } else {
        return 0;
    }
    if (at(i + 1) < low || at(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (at(i + k) < 0x80 || at(i + k) > 0xbf) return 0;
    }
    return length;
}

const char HEX_DIGITS[] = "0123456789abcdef";

void appendByteEscape(std::string& out, unsigned char c) {
    out += "\\x";
    out += HEX_DIGITS[c >> 4];
    out += HEX_DIGITS[c & 0x0f];
}

}  // namespace

std::string escapeControls(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t length = sequenceAt(text, i);
            // A length above 1 proves that text[i + 1] exists.
            const unsigned char second = length > 1 ? static_cast<unsigned char>(text[i + 1]) : 0;
            if (length == 2 && c == 0xc2 && second <= 0x9f) {
                // C1 controls (CSI U+009B among them) as the C0 ones.
                out += "\\u00";
                out += HEX_DIGITS[second >> 4];
                out += HEX_DIGITS[second & 0x0f];
            } else if (length == 3 && c == 0xe2 && second == 0x80 &&
                       (text[i + 2] == '\xa8' || text[i + 2] == '\xa9')) {
                out += text[i + 2] == '\xa8' ? "\\u2028" : "\\u2029";
            } else if (length > 0) {
                out.append(text, i, length);
            } else if (c <= 0x9f) {
                // Outside UTF-8 a byte of this range is itself a C1 control to a terminal.
                appendByteEscape(out, c);
            } else {
                out += static_cast<char>(c);
            }
            // The loop header adds the remaining 1. With length 0 only the single byte was
            // handled, so nothing is added.
            if (length > 0) i += length - 1;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            appendByteEscape(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Writes two digits for each byte, high half first, so the byte 0x0A becomes "0a", or "0A" with
// upper set. A null pointer gives an empty string whatever the length.
std::string toHex(const void* bytes, size_t length, bool upper) {
    std::string out;
    if (bytes == nullptr) return out;
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    out.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 0x0F];
    }
    return out;
}

// Finds the terminator within the first max bytes and returns max when there is none, so a result
// equal to max means the text is not terminated in that span.
size_t boundedLength(const char* buffer, size_t max) {
    if (buffer == nullptr) return 0;
    const void* zero = std::memchr(buffer, 0, max);
    return zero ? static_cast<size_t>(static_cast<const char*>(zero) - buffer) : max;
}

// Accepts leading ASCII white space, one optional plus sign and then digits, and ignores whatever
// follows them: " +42abc" gives 42. The result is 0 when no digit is found or the number exceeds
// 32 bits, so a caller cannot tell these cases from a real "0".
uint32_t toUnsigned(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && isAsciiSpace(static_cast<unsigned char>(s[i]))) ++i;
    // Stream extraction would wrap "-1" to 4294967295; a negative number is no unsigned number.
    if (i < s.size() && s[i] == '+') ++i;
    uint64_t value = 0;
    size_t digits = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) {
        value = value * 10 + static_cast<unsigned>(s[i] - '0');
        // Testing after each digit keeps value within 32 bits before the next multiplication, so
        // the 64-bit arithmetic cannot overflow however long the number is.
        if (value > UINT32_MAX) return 0;
    }
    return digits > 0 ? static_cast<uint32_t>(value) : 0;
}

// Pads to eight digits, so 255 gives "0x000000FF". The value is sign-extended to 64 bits first, so
// a negative one prints sixteen digits: -1 gives "0xFFFFFFFFFFFFFFFF".
std::string toHexString(int value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << "0x" << std::uppercase << std::hex << std::setfill('0') << std::setw(8)
        << static_cast<uint64_t>(static_cast<int64_t>(value));
    return out.str();
}

std::string toString(double value) {
    std::ostringstream out;
    // The classic locale keeps the decimal point a point and adds no digit grouping, whatever the
    // global locale is.
    out.imbue(std::locale::classic());
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as "0.3". Large
    // values switch to exponent form, such as "1e+20".
    out << std::setprecision(15) << value;
    return out.str();
}

std::string toString(uint64_t value) { return std::to_string(value); }

std::string toString(int64_t value) { return std::to_string(value); }

// Replaces each name between open and close by what callback returns for it. With "$(" and ")",
// "Hi $(name)!" has start 3, nameStart 5 and end 9, so seven bytes from offset 3 are replaced. An
// open delimiter without a close leaves the rest of the text as it is.
std::string substitute(const std::string& s, const std::string& open, const std::string& close,
                       const SubstituteCallback& callback) {
    std::string out = s;
    // Two empty delimiters would match at the same place for ever.
    if (open.empty() && close.empty()) return out;
    size_t position = 0;
    for (;;) {
        const size_t start = out.find(open, position);
        if (start == std::string::npos) return out;
        const size_t nameStart = start + open.size();
        const size_t end = out.find(close, nameStart);
        if (end == std::string::npos) return out;
        // When one character serves as both delimiters, a doubled one stands for itself: with "%",
        // "100%%" becomes "100%" and the callback is not asked.
        if (open == close && open.size() == 1 && end == nameStart) {
            out.erase(start, 1);
            position = start + 1;
            continue;
        }
        const std::string name = out.substr(nameStart, end - nameStart);
        const std::string value = callback(name);  // throws boost::bad_function_call when empty
        out.replace(start, end + close.size() - start, value);
        // The search goes on behind the inserted value, so delimiters inside it are not expanded
        // again and a value that contains its own name cannot loop.
        position = start + value.size();
    }
}

// Adjacent, leading and trailing separators produce empty parts: "a,,b," gives "a", "", "b" and
// "". Setting skipEmpty drops these. An empty separator makes the whole text a single part.
void split(const std::string& s, const std::string& separator, std::vector<std::string>& out,
           bool skipEmpty, const char* trimSet) {
    out.clear();
    auto keep = [&](std::string part) {
        // Emptiness is tested before trimming, so a part made up of trimmed characters only is
        // kept as an empty string even with skipEmpty.
        if (part.empty() && skipEmpty) return;
        if (trimSet != nullptr) trim(part, trimSet);
        out.push_back(std::move(part));
    };
    if (separator.empty()) {
        keep(s);
        return;
    }
    size_t begin = 0;
    for (;;) {
        const size_t pos = s.find(separator, begin);
        if (pos == std::string::npos) break;
        keep(s.substr(begin, pos - begin));
        begin = pos + separator.size();
    }
    // The text behind the last separator is a part too. Without any separator it is the whole
    // text.
    keep(s.substr(begin));
}

// Splits at white space outside double quotes. The quotes stay in the token, so x="1 2" y gives
// x="1 2" and y. A quote that is never closed takes everything up to the end.
void splitCommandLine(const std::string& text, std::vector<std::string>& out) {
    out.clear();
    std::string token;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            token += c;
            // A quote right after a backslash does not close the quoted part. Reading i - 1 is
            // valid because quoted is only set by an earlier character.
            if (c == '"' && text[i - 1] != '\\') quoted = false;
        } else if (isAsciiSpace(static_cast<unsigned char>(c))) {
            if (!token.empty()) {
                out.push_back(token);
                token.clear();
            }
        } else {
            token += c;
            if (c == '"') quoted = true;
        }
    }
    if (!token.empty()) out.push_back(token);
}

// Works on a capitalised copy and lowers each word from its second letter on, apart from the
// listed words: "haus DER kunst ii" becomes "Haus der Kunst II". The list lookup waits for the
// second letter, so a word of one letter simply stays a capital.
void toTitleCase(std::string& s) {
    std::string upper = s;
    toUpperUtf8(upper);

    std::string out;
    out.reserve(upper.size());
    const char* const begin = upper.c_str();
    const char* const end = begin + upper.size();
    const char* p = begin;
    size_t wordStart = 0;     // offset of the current word's first byte
    size_t outWordStart = 0;  // where that word begins in out
    int indexInWord = 0;

    // Unchanged code points are copied as their original bytes instead of being encoded anew, so
    // bytes that decoding does not check come out as they went in.
    auto appendLower = [&](uint32_t cp, const char* from, const char* to) {
        const uint32_t lower = toLowerCodePoint(cp);
        if (lower == cp) {
            out.append(from, to);
        } else {
            out += utf8FromCodePoint(lower);
        }
    };

    while (p < end) {
        const unsigned char byte = static_cast<unsigned char>(*p);
        if (isDelimiter(byte)) {  // covers an embedded zero byte as well
            out += static_cast<char>(byte);
            ++p;
            // The next letter starts a new word. This also resets the count after a listed word
            // was taken whole, since p then stands on a delimiter or at the end.
            indexInWord = 0;
            continue;
        }
        const char* from = p;
        const uint32_t cp = utf8Next(p);
        if (cp == 0) {
            // A sequence cut short at the end: keep its bytes as they are.
            out.append(from, end);
            break;
        }
        if (indexInWord == 0) {
            wordStart = static_cast<size_t>(from - begin);
            outWordStart = out.size();
            out.append(from, p);
        } else if (indexInWord == 1) {
            // The scan runs on bytes from the word's start, and no byte of a multi-byte letter is
            // a delimiter, so such letters stay inside the word.
            size_t wordEnd = wordStart;
            while (!isDelimiterByte(upper, wordEnd)) ++wordEnd;
            const std::string word = upper.substr(wordStart, wordEnd - wordStart);
            if (keepUpperWords().count(word) != 0) {
                // The first letter is already in out, so only the bytes from the second letter on
                // are added.
                out.append(from, begin + wordEnd);
                p = begin + wordEnd;
            } else if (wordStart != 0 && keepLowerWords().count(word) != 0) {
                std::string lower = word;
                toLowerUtf8(lower);
                // Takes back the capital first letter that was already written, before the whole
                // word goes in as small letters.
                out.resize(outWordStart);
                out += lower;
                p = begin + wordEnd;
            } else {
                appendLower(cp, from, p);
            }
        } else {
            appendLower(cp, from, p);
        }
        ++indexInWord;
    }
    s.swap(out);
}

}  // namespace strings
}  // namespace base
}  // namespace qz
