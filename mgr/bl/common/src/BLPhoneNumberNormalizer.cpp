/*
 * Rewrites Japanese phone numbers between the domestic form with a leading 0 and the international
 * form with a leading 0081. An entered +81 counts as a second spelling of the international prefix
 * in both directions. The methods share no state and work on a copy of the number.
 */
#include "common/BLPhoneNumberNormalizer.h"

#include "strings/StringUtils.h"

namespace bl {
namespace mgr {
namespace common {
namespace {

const std::string INTERNATIONAL_PREFIX = "0081";
const std::string ENTERED_PREFIX = "+81";
const std::string PLUS = "+";
const std::string BLANK = " ";
const std::string DOMESTIC_PREFIX = "0";

void replaceFirst(std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return qz::base::strings::startsWith(text, prefix, true);
}

}  // namespace

// Only the prefix changes, blanks stay: 0081312345678 and +81312345678 both become 0312345678.
std::string BLPhoneNumberNormalizer::toDomesticNumber(const std::string& number) {
    std::string result = number;
    if (result.empty()) return result;
    if (startsWith(number, INTERNATIONAL_PREFIX)) {
        replaceFirst(result, INTERNATIONAL_PREFIX, DOMESTIC_PREFIX);
    }
    if (startsWith(number, ENTERED_PREFIX)) replaceFirst(result, ENTERED_PREFIX, DOMESTIC_PREFIX);
    return result;
}

std::string BLPhoneNumberNormalizer::toInternationalNumber(const std::string& number) {
    std::string result = number;
    // Text shorter than the four characters of the prefix, such as 110, comes back untouched.
    if (result.size() < INTERNATIONAL_PREFIX.size()) return result;
    qz::base::strings::replaceAll(BLANK, "", result);
    // This has to come before the plus signs are removed: +8131234 would otherwise become 8131234,
    // match no prefix and end up as 00818131234.
    if (startsWith(result, ENTERED_PREFIX)) {
        replaceFirst(result, ENTERED_PREFIX, INTERNATIONAL_PREFIX);
    }
    qz::base::strings::replaceAll(PLUS, "", result);
    if (startsWith(result, INTERNATIONAL_PREFIX)) return result;
    if (result.size() > 1 && startsWith(result, DOMESTIC_PREFIX)) {
        replaceFirst(result, DOMESTIC_PREFIX, INTERNATIONAL_PREFIX);
    } else {
        result.insert(0, INTERNATIONAL_PREFIX);
    }
    return result;
}

std::string BLPhoneNumberNormalizer::toInternationalNumberIfJapanese(const std::string& number) {
    std::string compact = number;
    qz::base::strings::replaceAll(BLANK, "", compact);
    const bool japanese = startsWith(compact, ENTERED_PREFIX) || startsWith(compact, INTERNATIONAL_PREFIX);
    // Without a Japanese prefix the original text is returned, blanks included.
    return japanese ? toInternationalNumber(number) : number;
}

}  // namespace common
}  // namespace mgr
}  // namespace bl
