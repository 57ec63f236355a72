#pragma once

// UTF-8 text helpers: decoding and encoding code points, validation, 16-bit code units, a small
// case mapping (ASCII, Latin-1, full-width Latin letters) and tests for Japanese scripts. Used by
// title case, the collation helpers and the BL's Japanese string converter.
//
// Decoding works on zero-terminated text and never looks beyond the terminator: a sequence cut
// short by the end yields 0 and stops there.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace qz {
namespace base {
namespace strings {

// The next code point at p, advancing p past it. 0 when p is null or at a zero byte (p then
// unchanged) and when a sequence is cut short by a zero byte (p then stops at that byte).
// Continuation bytes are not checked; use isValidUtf8 for that.
uint32_t utf8Next(const char*& p);

// Strict structure check: no stray continuation bytes, no 0xC0/0xC1 leads, nothing above
// U+10FFFF. False for null; true for the empty text.
bool isValidUtf8(const char* s);

// What a peer can be sent as text: every byte of s (NUL included) well-formed UTF-8, no
// overlong forms, no surrogates (U+D800..U+DFFF), nothing above U+10FFFF.
bool isWellFormedUtf8(const std::string& s);
// The same for the bytes [begin, end): what the JSON reader and the WebSocket transport accept
// as text, so ASCII is checked a word at a time.
bool isWellFormedUtf8(const char* begin, const char* end);

// Writes the 1 to 4 bytes of codePoint at p and advances p; nothing above U+10FFFF or for a null
// p. The caller provides room for four bytes.
void utf8Encode(uint32_t codePoint, char*& p);
// The encoding as a string; empty above U+10FFFF.
std::string utf8FromCodePoint(uint32_t codePoint);

// Number of code points utf8Next yields before it returns 0.
unsigned utf8Length(const char* s);
unsigned utf8Length(const std::string& s);

// Appends every code point cut to its low 16 bits (no surrogate pairs); returns how many.
uint16_t utf8ToUtf16(const std::string& s, std::vector<uint16_t>& out);
// Appends the UTF-8 encoding of every unit; returns the number of bytes appended.
uint16_t appendUtf16(const std::vector<uint16_t>& units, std::string& out);
// Drops from s every code unit that is in units.
void removeCodeUnits(const std::set<uint16_t>& units, std::string& s);

bool isUpper(uint32_t codePoint);
bool isLower(uint32_t codePoint);
uint32_t toUpperCodePoint(uint32_t codePoint);
uint32_t toLowerCodePoint(uint32_t codePoint);
uint32_t swapCase(uint32_t codePoint);

// In place; bytes the mapping does not change (including undecodable ones) are kept as they are.
void toUpperUtf8(std::string& s);
void toLowerUtf8(std::string& s);

// Every code point in U+FF60..U+FF9F; false for the empty text.
bool isHalfwidthKatakana(const std::string& s);
// Every code point in U+30A0..U+30FF; true for the empty text.
bool isKatakana(const std::string& s);
// Some code point in U+3000..U+30FF, U+4E00..U+9FAF or U+FF00..U+FFEF.
bool containsJapanese(const std::string& s);
// Some code point in U+4E00..U+9FFF.
bool containsKanji(const std::string& s);
// Some code point in U+3040..U+30FF or U+FF60..U+FF9F.
bool containsKana(const std::string& s);

}  // namespace strings
}  // namespace base
}  // namespace qz
