/*
 * Orders text in two independent ways. In the first, UTF-8 strings are walked code point by code
 * point and the first pair with different keys decides; the key is the code point itself or its
 * collationKey. In the second, Japanese text is taken as UTF-16 units, normalise turns these into
 * weights, and up to three passes compare them in ever finer detail. The kana weights come from a
 * table built and checked at compile time.
 */
#include "strings/Collation.h"

#include "strings/Utf8.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace qz {
namespace base {
namespace strings {

namespace {

// ---- Latin ----------------------------------------------------------------------------------

// Base letter of the Latin-1 letters U+00C0..U+00FF by their low five bits; 0 where there is
// none (the multiplication and division signs). Index 31 is y with diaeresis in the small range.
constexpr char kLatin1Base[32] = {'A', 'A', 'A', 'A', 'A', 'A', 'A', 'C', 'E', 'E', 'E',
                                  'E', 'I', 'I', 'I', 'I', 'D', 'N', 'O', 'O', 'O', 'O',
                                  'O', 0,   'O', 'U', 'U', 'U', 'U', 'Y', 'D', 'Y'};

// Needs its own branch in collationKey: its low five bits are 31, the slot that holds 'Y' for
// U+00FF.
constexpr uint32_t kSharpS = 0xDF;

// Walks both texts in step on local pointers that utf8Next moves on. Null sorts before any text,
// even an empty one, and two nulls are equal.
template <typename Key>
int compareUtf8(const char* a, const char* b, Key key) {
    if (a == nullptr || b == nullptr) return (a != nullptr ? 1 : 0) - (b != nullptr ? 1 : 0);
    for (;;) {
        const uint32_t ca = utf8Next(a);
        const uint32_t cb = utf8Next(b);
        // The end is tested before any key is taken: collationKey(0) is 0x20000000, which would
        // put "a" after "ab" instead of before it.
        if (ca == 0) return cb == 0 ? 0 : -1;
        if (cb == 0) return 1;
        const uint32_t ka = key(ca);
        const uint32_t kb = key(cb);
        if (ka != kb) return ka < kb ? -1 : 1;
    }
}

// ---- Kana -----------------------------------------------------------------------------------

// Full-width katakana in collation order; weights run from 0x81 upward along this string.
constexpr char16_t kWeightOrder[] =
    u"ァアィイゥウヴェエォオヵカガキギクグヶケゲコゴサザシジスズセゼソゾタダチヂッツヅテデトド"
    u"ナニヌネノハバパヒビピフブプヘベペホボポマミムメモャヤュユョヨラリルレロヮワヷヰヸヱヹヲヺン";
// The vowel of each kana in kWeightOrder ('n' for the syllabic n).
constexpr char kVowelOf[] =
    "aaiiuuueeoo" "aaaiiuueeeoo" "aaiiuueeoo" "aaiiuuueeoo" "aiueo"
    "aaaiiiuuueeeooo" "aiueo" "aauuoo" "aiueo" "aaaiieeoon";
constexpr char kVowels[] = "aiueo";
constexpr char16_t kLargeVowels[] = u"アイウエオ";
constexpr char16_t kSmallVowels[] = u"ァィゥェォ";
// Small kana and their large forms.
constexpr char16_t kSmallKana[] = u"ァィゥェォッャュョヮヵヶ";
constexpr char16_t kLargeKana[] = u"アイウエオツヤユヨワカケ";
// Full-width counterparts of U+FF66..U+FF9D, skipping the half-width long-vowel mark U+FF70.
constexpr char16_t kHalfwidthCounterparts[] =
    u"ヲァィゥェォャュョッ"
    u"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン";

constexpr char16_t kFirstFullwidth = 0x30A1;
constexpr char16_t kLastFullwidth = 0x30FA;
constexpr char16_t kFirstHalfwidth = 0xFF66;
constexpr char16_t kLastHalfwidth = 0xFF9D;
constexpr char16_t kHalfwidthLongVowel = 0xFF70;
constexpr uint16_t kLongVowel = 0x30FC;
constexpr uint16_t kHalfwidthVoiced = 0xFF9E;
constexpr uint16_t kHalfwidthSemiVoiced = 0xFF9F;
constexpr uint16_t kSyllabicNVowelWeight = 0x80;

template <size_t N>
constexpr int indexOf(const char16_t (&text)[N], char16_t unit) {
    for (size_t i = 0; i + 1 < N; ++i) {
        if (text[i] == unit) return static_cast<int>(i);
    }
    return -1;
}

template <size_t N>
constexpr int indexOf(const char (&text)[N], char c) {
    for (size_t i = 0; i + 1 < N; ++i) {
        if (text[i] == c) return static_cast<int>(i);
    }
    return -1;
}

// ァ at index 0 gets 0x81, カ at index 12 gets 0x8D and ガ right after it 0x8E.
constexpr uint16_t weightOf(char16_t kana) {
    return static_cast<uint16_t>(0x81 + indexOf(kWeightOrder, kana));
}

// Builds one row from the parallel strings. For ャ, foldWeight is the weight of ヤ and vowelWeight
// that of small ァ, since a small kana is lengthened by a small vowel. A foldWeight of 0 means the
// kana is not small.
constexpr KanaRow fullwidthRow(char16_t key) {
    const int order = indexOf(kWeightOrder, key);
    const int small = indexOf(kSmallKana, key);
    KanaRow row{key, weightOf(key), 0, 0};
    if (small >= 0) row.foldWeight = weightOf(kLargeKana[small]);
    const char vowel = kVowelOf[order];
    if (vowel == 'n') {
        row.vowelWeight = kSyllabicNVowelWeight;
    } else {
        const int v = indexOf(kVowels, vowel);
        row.vowelWeight = weightOf(small >= 0 ? kSmallVowels[v] : kLargeVowels[v]);
    }
    return row;
}

// Rows must come out in ascending key order, because findKanaRow does a binary search: 90
// full-width keys first, then 55 half-width ones.
constexpr std::array<KanaRow, kKanaRowCount> buildKanaTable() {
    std::array<KanaRow, kKanaRowCount> table{};
    size_t n = 0;
    for (char16_t key = kFirstFullwidth; key <= kLastFullwidth; ++key) {
        table[n++] = fullwidthRow(key);
    }
    size_t h = 0;
    for (char16_t key = kFirstHalfwidth; key <= kLastHalfwidth; ++key) {
        // h stays put for the skipped mark, which keeps the later half-width keys in line with
        // kHalfwidthCounterparts.
        if (key == kHalfwidthLongVowel) continue;
        KanaRow row = fullwidthRow(kHalfwidthCounterparts[h++]);
        // Only the key is replaced, so ｶ carries the same weights as カ.
        row.key = key;
        table[n++] = row;
    }
    return table;
}

// Every full-width key appears exactly once in the order string, and every vowel is known.
constexpr bool orderStringIsComplete() {
    for (char16_t key = kFirstFullwidth; key <= kLastFullwidth; ++key) {
        const int i = indexOf(kWeightOrder, key);
        if (i < 0) return false;
        for (size_t j = static_cast<size_t>(i) + 1; j + 1 < sizeof(kWeightOrder) / 2; ++j) {
            if (kWeightOrder[j] == key) return false;
        }
        if (kVowelOf[i] != 'n' && indexOf(kVowels, kVowelOf[i]) < 0) return false;
    }
    // The loop also visits the terminating null, hence the test for 0.
    for (char16_t c : kHalfwidthCounterparts) {
        if (c != 0 && indexOf(kWeightOrder, c) < 0) return false;
    }
    return true;
}

static_assert(sizeof(kWeightOrder) / sizeof(char16_t) == 90 + 1, "90 full-width katakana");
static_assert(sizeof(kVowelOf) == 90 + 1, "one vowel per katakana");
static_assert(sizeof(kSmallKana) == sizeof(kLargeKana), "small and large kana pair up");
static_assert(sizeof(kHalfwidthCounterparts) / sizeof(char16_t) == 55 + 1, "55 half-width rows");
static_assert(orderStringIsComplete(), "order string covers U+30A1..U+30FA once each");
static_assert(weightOf(u'ン') == 0xDA, "weights end at 0xDA");

constexpr std::array<KanaRow, kKanaRowCount> kKanaTable = buildKanaTable();

// Turns units into weights for one pass. Level 0 skips the half-width voicing marks and folds
// small kana to large, level 1 applies the marks, and level 2 also keeps small kana apart. So ｶﾞ
// gives 0x8D at level 0 and 0x8E from level 1, whereas full-width ガ is 0x8E at every level.
std::vector<uint16_t> normalise(int level, const std::vector<uint16_t>& in) {
    std::vector<uint16_t> out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const uint16_t unit = in[i];
        if (unit == kLongVowel || unit == kHalfwidthLongVowel) {
            // The look-back reads the input, not out, so a long mark adds a vowel only directly
            // after a kana with a row: カー becomes 0x8D 0x82, like カア. At the start or after
            // another mark it is dropped.
            const KanaRow* previous = i > 0 ? findKanaRow(in[i - 1]) : nullptr;
            if (!out.empty() && previous != nullptr) out.push_back(previous->vowelWeight);
        } else if (unit == kHalfwidthVoiced || unit == kHalfwidthSemiVoiced) {
            // The voiced form's weight follows the plain one (ka, ga), the semi-voiced one the
            // voiced one (ha, ba, pa).
            if (level >= 1 && !out.empty()) {
                // ﾊ is 0xB2, so ﾊﾞ becomes 0xB3 (バ) and ﾊﾟ becomes 0xB4 (パ).
                out.back() = static_cast<uint16_t>(out.back() + (unit == kHalfwidthVoiced ? 1 : 2));
            }
        } else if (const KanaRow* row = findKanaRow(unit)) {
            out.push_back(row->foldWeight != 0 && level <= 1 ? row->foldWeight : row->weight);
        } else {
            // Other units keep their value: ASCII stays below the kana weights, hiragana and kanji
            // land above them.
            out.push_back(unit);
        }
    }
    return out;
}

int16_t clampToInt16(long value) {
    return static_cast<int16_t>(std::max<long>(INT16_MIN, std::min<long>(INT16_MAX, value)));
}

}  // namespace

// Sorts into bands: Latin letters from 0x4100, digits from 0x10000030, and characters such as
// punctuation from 0x20000000. Code points U+0100 to U+FFFFF fall between letters and digits. É is
// 0x4513 and é is 0x4514, both after E at 0x4500 and before F at 0x4600.
uint32_t collationKey(uint32_t cp) {
    if (cp >= 'A' && cp <= 'Z') return cp << 8;
    if (cp >= 'a' && cp <= 'z') return ((cp - 0x20) << 8) + 1;
    if (cp == kSharpS) return (uint32_t('S') << 8) + 2 * (cp & 31) + 2;
    if (cp >= 0xC0 && cp <= 0xFF) {
        const char base = kLatin1Base[cp & 31];
        if (base != 0) {
            const uint32_t rank = cp <= 0xDE ? 1 : 2;  // capitals, then small letters
            // The low five bits are at most 31, so the offset is at most 64 and cannot reach the
            // next letter's block of 256.
            return (uint32_t(static_cast<unsigned char>(base)) << 8) + 2 * (cp & 31) + rank;
        }
    }
    if (cp >= '0' && cp <= '9') return cp | 0x10000000u;
    if ((cp & 0x000FFF00u) != 0) return cp << 8;
    return cp | 0x20000000u;
}

int compareCodePointsByKey(uint32_t a, uint32_t b) {
    const uint32_t ka = collationKey(a);
    const uint32_t kb = collationKey(b);
    return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

int compareByKey(const char* a, const char* b) { return compareUtf8(a, b, collationKey); }

int compareByCodePoint(const char* a, const char* b) {
    return compareUtf8(a, b, [](uint32_t cp) { return cp; });
}

const std::array<KanaRow, kKanaRowCount>& kanaTable() { return kKanaTable; }

const KanaRow* findKanaRow(uint16_t unit) {
    const auto it = std::lower_bound(kKanaTable.begin(), kKanaTable.end(), unit,
                                     [](const KanaRow& row, uint16_t u) { return row.key < u; });
    return it != kKanaTable.end() && it->key == unit ? &*it : nullptr;
}

int16_t compareKanaLevel(int level, const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
    const std::vector<uint16_t> na = normalise(level, a);
    const std::vector<uint16_t> nb = normalise(level, b);
    if (na.empty() || nb.empty()) {
        // With one side empty the result is the clamped length difference, not just a sign:
        // nothing against three weights gives -3.
        return clampToInt16(static_cast<long>(na.size()) - static_cast<long>(nb.size()));
    }
    const size_t common = std::min(na.size(), nb.size());
    for (size_t i = 0; i < common; ++i) {
        if (na[i] != nb[i]) return na[i] > nb[i] ? 1 : -1;
    }
    if (na.size() == nb.size()) return 0;
    return na.size() > nb.size() ? 1 : -1;
}

// A difference at a coarser level outranks a finer one, wherever it stands in the text. カッタ and
// カツタ tie at levels 0 and 1, then level 2 puts ッ (0xA6) before ツ (0xA7).
int16_t compareKana(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
    for (int level = 0; level < 2; ++level) {
        const int16_t result = compareKanaLevel(level, a, b);
        if (result != 0) return result;
    }
    return compareKanaLevel(2, a, b);
}

// Lengths are in bytes, and an odd last byte does not reach the weights. Copying into vectors lets
// the input be unaligned; units are taken in host byte order.
int16_t compareUtf16(const void* first, size_t firstBytes, const void* second, size_t secondBytes) {
    if (first == nullptr || second == nullptr) {
        return static_cast<int16_t>((first != nullptr ? 1 : 0) - (second != nullptr ? 1 : 0));
    }
    if (firstBytes == secondBytes && std::memcmp(first, second, firstBytes) == 0) return 0;
    std::vector<uint16_t> a(firstBytes / 2);
    std::vector<uint16_t> b(secondBytes / 2);
    if (!a.empty()) std::memcpy(a.data(), first, a.size() * 2);
    if (!b.empty()) std::memcpy(b.data(), second, b.size() * 2);
    return compareKana(a, b);
}

int16_t compareJapanese(const std::string& a, const std::string& b) {
    if (a == b) return 0;
    std::vector<uint16_t> ua;
    std::vector<uint16_t> ub;
    utf8ToUtf16(a, ua);
    utf8ToUtf16(b, ub);
    return compareKana(ua, ub);
}

}  // namespace strings
}  // namespace base
}  // namespace qz
