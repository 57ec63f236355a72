/*
 * Reads context masks from text, one "pattern mask" pair per entry, and registers them with
 * setContextMask(). Both entry points apply the masks once, after the last entry. The list variant
 * warns about entries without a blank, while the text variant skips them silently.
 */
#include "log/LogBag.h"

#include "log/Context.h"
#include "log/LogGlobals.h"
#include "strings/StringUtils.h"

#include <cctype>
#include <sstream>

namespace qz {
namespace base {
namespace log {

namespace {

const char* const BLANKS = " \t";

// Hexadecimal with an optional "0x"; the default mask when no number leads the text.
uint32_t readMask(const std::string& text) {
    std::size_t at = 0;
    if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) at = 2;
    uint64_t value = 0;
    std::size_t digits = 0;
    for (; at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at])); ++at, ++digits) {
        const char c = text[at];
        const unsigned digit = std::isdigit(static_cast<unsigned char>(c))
                                   ? unsigned(c - '0')
                                   : unsigned(std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
        // Reading stops at the first non-hex character, so "10 x" gives 16. Checking after each
        // digit keeps the 64-bit value from overflowing; "100000000" yields the default mask.
        value = value * 16 + digit;
        if (value > 0xFFFFFFFFu) return DEFAULT_MASK;
    }
    return digits == 0 ? DEFAULT_MASK : uint32_t(value);
}

// False when the entry has no blank or tab.
bool apply(const std::string& entry) {
    // The first blank or tab ends the pattern; trimming removes further ones before the mask.
    const std::size_t gap = entry.find_first_of(BLANKS);
    if (gap == std::string::npos) return false;
    std::string pattern = entry.substr(0, gap);
    std::string mask = entry.substr(gap + 1);
    strings::trim(pattern, BLANKS);
    strings::trim(mask, BLANKS);
    setContextMask(pattern, readMask(mask));
    return true;
}

}  // namespace

void LogBag::parseContextDefinitions(const std::vector<std::string>& definitions) {
    static ContextStandard context(typeid(LogBag));
    for (const std::string& entry : definitions) {
        if (!apply(entry)) context.warn("Invalid 'Context' definition: %s", entry.c_str());
    }
    applyContextMasks();
}

void parseContextMaskText(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Removes the carriage return of CRLF line ends, so a blank line counts as empty.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        apply(line);
    }
    applyContextMasks();
}

}  // namespace log
}  // namespace base
}  // namespace qz
