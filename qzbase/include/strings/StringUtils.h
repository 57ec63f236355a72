#pragma once

// Helpers on byte strings (std::string and zero-terminated texts) used across the framework and
// the BL: case changes, prefix/suffix tests, trimming, splitting, placeholder substitution,
// number and hexadecimal formatting, and title case for place and street names. Case changes
// here are ASCII only unless a function says otherwise; UTF-8 aware helpers are in
// "strings/Utf8.h".

#include <boost/function.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace qz {
namespace base {
namespace strings {

// The UTF-8 byte-order mark (three bytes and a terminator).
inline constexpr char UTF8_BOM[] = "\xEF\xBB\xBF";

// True for a byte value 0..255 that is a control character, white space or punctuation in the
// "C" locale; bytes 0x80 and above never are. Independent of the process locale.
bool isDelimiter(int byte);
// The same test for code points below 256; false for all others.
bool isDelimiterCodePoint(unsigned codePoint);

std::string toLower(const std::string& s);
std::string toUpper(const std::string& s);

// exact = case-sensitive; otherwise both sides are compared in lower case (ASCII).
bool startsWith(const std::string& s, const std::string& prefix, bool exact);
bool endsWith(const std::string& s, const std::string& suffix, bool exact);
bool contains(const std::string& s, const std::string& needle, bool exact);

// Remove leading, trailing or both bytes found in set; a null set changes nothing.
void trimLeft(std::string& s, const char* set);
void trimRight(std::string& s, const char* set);
void trim(std::string& s, const char* set);

// Cuts listed suffixes again and again until a whole pass over the list cuts nothing.
void removeSuffixes(std::string& s, const std::vector<std::string>& suffixes, bool exact);

// Copies at most size - 1 bytes and a terminator; true when all of src fitted. False with nothing
// written when dst is null or size is 0. A null src gives the empty text.
bool copyString(char* dst, const char* src, size_t size);

// Replaces every occurrence left to right; inserted text is never searched again. An empty
// search text changes nothing.
void replaceAll(const std::string& from, const std::string& to, std::string& s);

// "head<sep>tail" becomes "tailhead" (first occurrence; the separator is dropped). Nothing
// happens when separator is empty or absent.
void swapAtSeparator(const std::string& separator, std::string& s);

// Two hexadecimal digits per byte, high nibble first.
std::string toHex(const void* bytes, size_t length, bool upper);

// A text from outside as a log line may quote it: control characters written as escapes
// ("\n", "\r", "\t", else "\xNN"; the C1 controls U+0080 to U+009F, NEL and CSI among them,
// and LINE and PARAGRAPH SEPARATOR in UTF-8 as "\u0080" to "\u009f", "\u2028", "\u2029"; a
// byte 0x80 to 0x9F outside a UTF-8 sequence as "\xNN"), so that it cannot end the line, add
// one of its own or drive a terminal. Everything else is kept as it is.
std::string escapeControls(const std::string& text);

// Length up to the first zero byte, at most max (0 for null).
size_t boundedLength(const char* buffer, size_t max);

// The unsigned 32-bit decimal number at the start of s (leading blanks and a '+' allowed, trailing
// text ignored); 0 when none can be read, when it has a minus sign or when it does not fit.
uint32_t toUnsigned(const std::string& s);

// "0x" and the value sign-extended to 64 bits in upper-case hexadecimal, at least 8 digits:
// 255 gives "0x000000FF", -1 gives "0xFFFFFFFFFFFFFFFF".
std::string toHexString(int value);

// General format with precision 15, independent of the process locale.
std::string toString(double value);
std::string toString(uint64_t value);
std::string toString(int64_t value);

// Other integer types go to the 64-bit form of their signedness (so toString(int) is not
// ambiguous).
template <typename T,
          typename std::enable_if<std::is_integral<T>::value && !std::is_same<T, bool>::value &&
                                      !std::is_same<T, int64_t>::value &&
                                      !std::is_same<T, uint64_t>::value,
                                  int>::type = 0>
std::string toString(T value) {
    if (std::is_signed<T>::value) return toString(static_cast<int64_t>(value));
    return toString(static_cast<uint64_t>(value));
}

// Gives the value of a placeholder name.
using SubstituteCallback = boost::function<std::string(const std::string& name)>;

// Copy of s with every placeholder open<name>close replaced by callback(name); replaced values
// are never expanded again. When open and close are the same single character, a doubled one
// ("%%") stands for one literal character. An unclosed placeholder and the rest after it are
// left as they are; when open and close are both empty nothing changes. Throws
// boost::bad_function_call ("call to empty boost::function") when a placeholder is found and
// callback is empty.
std::string substitute(const std::string& s, const std::string& open, const std::string& close,
                       const SubstituteCallback& callback);

// The texts between occurrences of separator, and after the last one. Empty parts are dropped
// when skipEmpty is set; kept parts are trimmed with trimSet when it is not null (so a part of
// blanks survives as an empty part). An empty separator gives s as the one part.
void split(const std::string& s, const std::string& separator, std::vector<std::string>& out,
           bool skipEmpty, const char* trimSet);

// Tokens separated by white space outside double quotes; quotes are kept in the tokens, and a
// quote preceded by a backslash does not close a quoted stretch.
void splitCommandLine(const std::string& text, std::vector<std::string>& out);

// Each word gets a capital first letter and small letters after it (UTF-8 case mapping of
// ASCII, Latin-1 and full-width Latin); roman numerals and a few abbreviations ("II", "BMW",
// "AG" ...) stay in capitals, and particles such as "von", "de", "of" are small unless they start
// the text: "MÜNCHEN VON HOF" becomes "München von Hof".
void toTitleCase(std::string& s);

}  // namespace strings
}  // namespace base
}  // namespace qz
