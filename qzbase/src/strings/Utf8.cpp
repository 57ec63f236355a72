/*
 * Decodes, checks, encodes and case-maps UTF-8 text. utf8Next is the base of the code point walks:
 * it decodes leniently and returns 0 at the end, and forEachCodePoint carries its results to the
 * mapping, testing and UTF-16 functions. Those functions therefore stop at an embedded zero byte
 * or at a sequence cut short. The two validity checks read the bytes themselves and do not go
 * through utf8Next. Case mapping covers ASCII, Latin-1 and full-width Latin letters only.
 */
#include "strings/Utf8.h"

#include <cstring>

namespace qz {
namespace base {
namespace strings {

namespace {

inline unsigned char byteAt(const char* p) { return static_cast<unsigned char>(*p); }

inline bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes and hands each code point with the bytes it came from to f; stops where utf8Next
// returns 0. Returns the position decoding stopped at.
template <typename F>
const char* forEachCodePoint(const std::string& s, F&& f) {
    const char* p = s.c_str();
    for (;;) {
        const char* start = p;
        const uint32_t cp = utf8Next(p);
        // The position returned is start, not p, because utf8Next may already have stepped into a
        // cut sequence whose bytes the caller still wants to keep.
        if (cp == 0) return start;
        // A false result from f ends the walk early, just behind the code point it was given.
        if (!f(cp, start, p)) return p;
    }
}

// Replaces s by its mapping when at least one code point changes; whatever decoding could not
// reach (an embedded zero byte, a cut sequence) is kept unchanged at the end.
template <typename Map>
void mapUtf8(std::string& s, Map map) {
    std::string out;
    bool changed = false;
    // Marks the end of what is already in out. Unchanged text is copied in runs: upper-casing
    // "aÄb" writes "A", then at "b" copies the waiting "Ä" and writes "B".
    const char* copied = s.c_str();
    const char* stop = forEachCodePoint(s, [&](uint32_t cp, const char* start, const char* end) {
        const uint32_t mapped = map(cp);
        if (mapped != cp) {
            if (!changed) out.reserve(s.size() + 4);
            changed = true;
            out.append(copied, start);
            out += utf8FromCodePoint(mapped);
            copied = end;
        }
        return true;
    });
    // Text that needs no mapping is left untouched, without building a copy.
    if (!changed) return;
    out.append(copied, stop);
    const size_t used = static_cast<size_t>(stop - s.c_str());
    out.append(s, used, std::string::npos);
    s.swap(out);
}

// Stops at the first code point that fails. Text without any code point gives true, so callers
// that want false for empty text must test for it.
template <typename Pred>
bool allOf(const std::string& s, Pred pred) {
    bool all = true;
    forEachCodePoint(s, [&](uint32_t cp, const char*, const char*) {
        all = pred(cp);
        return all;
    });
    return all;
}

// Stops at the first match. Empty text gives false.
template <typename Pred>
bool anyOf(const std::string& s, Pred pred) {
    bool any = false;
    forEachCodePoint(s, [&](uint32_t cp, const char*, const char*) {
        any = pred(cp);
        return !any;
    });
    return any;
}

inline bool inRange(uint32_t cp, uint32_t low, uint32_t high) { return cp >= low && cp <= high; }

}  // namespace

// Decodes one code point of zero-terminated text and moves p behind it: C3 A9 gives 3, then 3 << 6
// | 0x29, which is 0xE9. Following bytes are not checked for being continuation bytes. At the
// terminator, or for a null p, the result is 0 and p does not move, so repeated calls at the end
// are harmless.
uint32_t utf8Next(const char*& p) {
    if (p == nullptr || *p == 0) return 0;
    const unsigned char lead = byteAt(p);
    ++p;
    if (lead < 0x80) return lead;

    int following;
    uint32_t cp;
    if ((lead & 0xE0) == 0xC0) {
        following = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        following = 2;
        cp = lead & 0x0F;
    } else {
        // Four-byte leads, and anything else that cannot start a sequence, take three more bytes.
        following = 3;
        cp = lead & 0x07;
    }
    for (int i = 0; i < following; ++i) {
        if (*p == 0) return 0;  // cut short: stay on the terminator, never read past it
        cp = (cp << 6) | (byteAt(p) & 0x3F);
        ++p;
    }
    return cp;
}

// Checks lead bytes, continuation bytes and the upper limit of U+10FFFF for zero-terminated text.
// The second byte has no narrower range here, so the surrogate form ED A0 80 passes, while
// isWellFormedUtf8 refuses it. Null is not valid, empty text is.
bool isValidUtf8(const char* s) {
    if (s == nullptr) return false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    while (*p != 0) {
        const unsigned char lead = *p++;
        if (lead < 0x80) continue;
        int following;
        uint32_t cp;
        if (lead >= 0xC2 && lead <= 0xDF) {
            following = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            following = 2;
            cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF7) {
            following = 3;
            cp = lead & 0x07;
        } else {
            return false;
        }
        for (int i = 0; i < following; ++i) {
            // A zero byte is no continuation byte, so the terminator is never passed.
            if (!isContinuation(*p)) return false;
            cp = (cp << 6) | (*p++ & 0x3F);
        }
        if (cp > 0x10FFFF) return false;
    }
    return true;
}

// Checks the range from begin up to end, which needs no terminator; a zero byte inside counts as
// ordinary ASCII. An empty range is well formed.
bool isWellFormedUtf8(const char* begin, const char* end) {
    const char* at = begin;
    // ASCII, what almost every text is, a word at a time.
    constexpr uint64_t HIGH_BITS = 0x8080808080808080ull;
    for (uint64_t word = 0; end - at >= 8; at += 8) {
        // Copying into word avoids an unaligned read. Any byte from 0x80 up leaves a bit of
        // HIGH_BITS set, and the byte loop then starts at the front of that same word and also
        // handles a tail shorter than eight bytes.
        std::memcpy(&word, at, sizeof word);
        if (word & HIGH_BITS) break;
    }
    while (at != end) {
        const unsigned char lead = byteAt(at++);
        if (lead < 0x80) continue;
        // The range of the second byte narrows for the leads whose sequences could be overlong,
        // surrogates or above U+10FFFF.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        int following = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            following = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            following = 2;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            following = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        // This test must precede the reads below, since nothing marks the end of the range in
        // memory.
        if (end - at < following) return false;
        const unsigned char second = byteAt(at++);
        if (second < low || second > high) return false;
        for (int i = 1; i < following; ++i) {
            if (!isContinuation(byteAt(at++))) return false;
        }
    }
    return true;
}

bool isWellFormedUtf8(const std::string& s) { return isWellFormedUtf8(s.data(), s.data() + s.size()); }

// Writes one to four bytes and moves p behind them, without a terminator, so the caller must
// provide the room. U+3042 becomes E3 81 82. Above U+10FFFF nothing is written and p stays.
void utf8Encode(uint32_t cp, char*& p) {
    if (p == nullptr || cp > 0x10FFFF) return;
    if (cp < 0x80) {
        *p++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *p++ = static_cast<char>(0xC0 | (cp >> 6));
        *p++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp <= 0xFFFF) {
        *p++ = static_cast<char>(0xE0 | (cp >> 12));
        *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *p++ = static_cast<char>(0xF0 | (cp >> 18));
        *p++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string utf8FromCodePoint(uint32_t cp) {
    // Four bytes are the longest form utf8Encode writes. A value above U+10FFFF leaves p at the
    // start and gives an empty string.
    char buffer[4];
    char* p = buffer;
    utf8Encode(cp, p);
    return std::string(buffer, p);
}

// Counts code points, not bytes, up to the terminator or a sequence cut short. Null gives 0.
unsigned utf8Length(const char* s) {
    unsigned count = 0;
    while (utf8Next(s) != 0) ++count;
    return count;
}

unsigned utf8Length(const std::string& s) { return utf8Length(s.c_str()); }

// Appends one unit per code point to out without clearing it, and returns how many this call
// added.
uint16_t utf8ToUtf16(const std::string& s, std::vector<uint16_t>& out) {
    uint16_t count = 0;
    forEachCodePoint(s, [&](uint32_t cp, const char*, const char*) {
        out.push_back(static_cast<uint16_t>(cp));
        ++count;
        return true;
    });
    return count;
}

// Encodes each unit as a code point of its own. The result is the number of bytes added, not
// units: the single unit 0x30A2 gives 3.
uint16_t appendUtf16(const std::vector<uint16_t>& units, std::string& out) {
    const size_t before = out.size();
    for (uint16_t unit : units) out += utf8FromCodePoint(unit);
    return static_cast<uint16_t>(out.size() - before);
}

// Goes to units and back: the text is decoded, the listed units are left out and the rest is
// encoded again.
void removeCodeUnits(const std::set<uint16_t>& units, std::string& s) {
    std::vector<uint16_t> all;
    utf8ToUtf16(s, all);
    std::vector<uint16_t> kept;
    kept.reserve(all.size());
    for (uint16_t unit : all) {
        if (units.count(unit) == 0) kept.push_back(unit);
    }
    std::string out;
    appendUtf16(kept, out);
    s.swap(out);
}

// The three ranges are ASCII, Latin-1 and full-width letters.
bool isUpper(uint32_t cp) {
    return inRange(cp, 'A', 'Z') || inRange(cp, 0xC0, 0xDE) || inRange(cp, 0xFF21, 0xFF3A);
}

// U+00DF (sharp s) lies in neither these ranges nor those of isUpper, so swapCase leaves it alone.
bool isLower(uint32_t cp) {
    return inRange(cp, 'a', 'z') || inRange(cp, 0xE0, 0xFF) || inRange(cp, 0xFF41, 0xFF5A);
}

uint32_t toUpperCodePoint(uint32_t cp) {
    // U+00FF (y with diaeresis) has no capital in Latin-1 and stays.
    if (inRange(cp, 'a', 'z') || inRange(cp, 0xE0, 0xFE) || inRange(cp, 0xFF41, 0xFF5A)) {
        // In all three ranges the capital stands exactly 0x20 below the small letter: 0xE9 becomes
        // 0xC9, and 0xFF41 becomes 0xFF21.
        return cp - 0x20;
    }
    return cp;
}

uint32_t toLowerCodePoint(uint32_t cp) {
    if (inRange(cp, 'A', 'Z') || inRange(cp, 0xC0, 0xDE) || inRange(cp, 0xFF21, 0xFF3A)) {
        return cp + 0x20;
    }
    return cp;
}

uint32_t swapCase(uint32_t cp) {
    if (isUpper(cp)) return toLowerCodePoint(cp);
    // toUpperCodePoint leaves U+00FF alone rather than turning it into U+00DF (sharp s).
    if (isLower(cp)) return toUpperCodePoint(cp);
    return cp;
}

void toUpperUtf8(std::string& s) { mapUtf8(s, toUpperCodePoint); }

void toLowerUtf8(std::string& s) { mapUtf8(s, toLowerCodePoint); }

bool isHalfwidthKatakana(const std::string& s) {
    // allOf would answer true for empty text, so that case is settled first.
    if (utf8Length(s) == 0) return false;
    // The range takes in the half-width long vowel U+FF70 and the voicing marks U+FF9E and U+FF9F,
    // so a text such as "ｶﾞｰ" passes.
    return allOf(s, [](uint32_t cp) { return inRange(cp, 0xFF60, 0xFF9F); });
}

bool isKatakana(const std::string& s) {
    // Covers the full-width block with its long vowel mark U+30FC. Half-width forms do not count
    // here.
    return allOf(s, [](uint32_t cp) { return inRange(cp, 0x30A0, 0x30FF); });
}

// One matching code point is enough. The ranges hold Japanese punctuation, both kana, ideographs
// and the half-width and full-width forms, so a full-width Latin letter such as U+FF21 counts as
// well.
bool containsJapanese(const std::string& s) {
    return anyOf(s, [](uint32_t cp) {
        return inRange(cp, 0x3000, 0x30FF) || inRange(cp, 0x4E00, 0x9FAF) ||
               inRange(cp, 0xFF00, 0xFFEF);
    });
}

bool containsKanji(const std::string& s) {
    // This is the block of unified ideographs, which Chinese text uses too, so a match does not
    // prove that the text is Japanese.
    return anyOf(s, [](uint32_t cp) { return inRange(cp, 0x4E00, 0x9FFF); });
}

bool containsKana(const std::string& s) {
    return anyOf(s, [](uint32_t cp) {
        // The first range spans hiragana and full-width katakana together, the second the
        // half-width forms.
        return inRange(cp, 0x3040, 0x30FF) || inRange(cp, 0xFF60, 0xFF9F);
    });
}

}  // namespace strings
}  // namespace base
}  // namespace qz
