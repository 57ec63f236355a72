#pragma once

// Sort orders for names shown in lists: a collation key for Latin text (letters before other
// characters, those before digits, digits before punctuation; accents after the plain letter)
// and a three-level comparison for Japanese katakana readings (level 0 ignores small kana and
// half-width voicing marks, level 1 adds the voicing, level 2 separates small from large kana;
// a long-vowel mark sorts as the vowel it lengthens).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qz {
namespace base {
namespace strings {

// Latin collation.
uint32_t collationKey(uint32_t codePoint);
// -1, 0 or 1 by collationKey.
int compareCodePointsByKey(uint32_t a, uint32_t b);
// UTF-8 texts compared code point by code point by key; a text that is a prefix of the other
// comes first. A null text sorts before any other (two nulls are equal).
int compareByKey(const char* a, const char* b);
// The same with plain code points.
int compareByCodePoint(const char* a, const char* b);

// One row of the kana collation table.
struct KanaRow {
    uint16_t key;          // katakana code unit, full-width or half-width
    uint16_t weight;       // collation weight
    uint16_t foldWeight;   // for small kana the weight of the large form, else 0
    uint16_t vowelWeight;  // weight a following long-vowel mark takes
};

constexpr size_t kKanaRowCount = 145;

// The table, sorted by key: U+30A1..U+30FA, then U+FF66..U+FF9D without U+FF70.
const std::array<KanaRow, kKanaRowCount>& kanaTable();
// The row of a unit, or null when the unit is no key of the table.
const KanaRow* findKanaRow(uint16_t unit);

// Japanese collation on 16-bit code units. Results are negative, 0 or positive; katakana sort
// among themselves by weight, ASCII before them, everything else after them by code unit.
int16_t compareKanaLevel(int level, const std::vector<uint16_t>& a, const std::vector<uint16_t>& b);
// Level 0, then 1, then 2 to break ties.
int16_t compareKana(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b);
// Buffers of 16-bit units in host byte order, each given by start and length in bytes (an odd
// last byte is ignored). A null start sorts first.
int16_t compareUtf16(const void* first, size_t firstBytes, const void* second, size_t secondBytes);
// UTF-8 texts through compareKana.
int16_t compareJapanese(const std::string& a, const std::string& b);

}  // namespace strings
}  // namespace base
}  // namespace qz
