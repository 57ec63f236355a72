#pragma once

// Text preparation for search and address input: hiragana words to katakana, full- and
// half-width digits, the numeric part of an address text, and search strings mapped to the
// upper-case form the speller expects (Latin, Vietnamese and Russian letters, punctuation
// removed or blanked). Used by the location-input, speech and free-text-search controllers.
//
// Texts are UTF-8. Every text operation clears its output first; an empty input, or one that is
// not well-formed UTF-8 (an embedded zero byte included), leaves the output empty and returns
// false. The tables are built once per process and only read afterwards, so one converter may
// be used from several threads.

#include <cstdint>
#include <string>

#include "common/BLLogContext.h"

namespace bl {
namespace mgr {
namespace common {

class JapaneseStringConverter {
public:
    JapaneseStringConverter();

    static bool isKanji(uint32_t codePoint);
    static bool isHiragana(uint32_t codePoint);
    // Looks only at the first code point of the text.
    static bool isHalfWidthKatakana(const std::string& text);

    // Hiragana to the matching full-width katakana; code points without one are kept (and
    // logged), everything else is copied.
    void hiraganaToKatakana(const std::u32string& in, std::u32string& out) const;

    // Converts each word (words end at blanks, "&", "." and middle dots, which are kept) that
    // holds hiragana and no kanji; true when any word was converted. The log names the words
    // and texts by their size.
    bool convertHiraganaWords(const std::string& in, std::string& out) const;

    // Full-width digits and minus to ASCII and back; the result is always false.
    bool toHalfWidthDigits(const std::string& in, std::string& out) const;
    bool toFullWidthDigits(const std::string& in, std::string& out) const;

    // Everything from the first full-width digit that follows some other character; true when
    // something was copied.
    bool extractNumberPart(const std::string& in, std::string& out) const;

    // Letters to upper case and punctuation removed or blanked for the speller; true when any
    // character was replaced.
    bool convertSearchString(const std::string& in, std::string& out) const;

private:
    BLLogContext m_Log;
};

}  // namespace common
}  // namespace mgr
}  // namespace bl
