/*
 * Turns names into hashes, hashes into printable ids and mask texts into numbers, without keeping
 * any state.
 */
#include "Naming.h"

#include <cctype>
#include <cstdlib>

#include "os/TypeName.h"
#include "strings/Hash.h"

namespace qz {
namespace base {
namespace log {
namespace detail {

uint32_t contextHash(const std::string& text, uint32_t seed) {
    return qz::base::strings::hash(text, seed);
}

std::string demangledTypeName(const std::type_info& type) {
    const char* raw = type.name();
    if (*raw == '*') ++raw;
    return qz::base::os::demangleTypeName(raw);
}

// Leading blanks are skipped and reading stops at the first non-hex character: "0x1f" gives 1 * 16
// + 15 = 31. Beyond eight digits the high ones are shifted out.
uint32_t parseHexMask(const std::string& text) {
    size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    if (pos + 1 < text.size() && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        pos += 2;
    }
    if (pos >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[pos]))) return 3343;
    uint32_t value = 0;
    while (pos < text.size() && std::isxdigit(static_cast<unsigned char>(text[pos]))) {
        const char c = text[pos++];
        const uint32_t digit = std::isdigit(static_cast<unsigned char>(c))
                                   ? uint32_t(c - '0')
                                   : uint32_t(std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
        value = (value << 4) | digit;
    }
    return value;
}

std::string idFromHash(uint32_t hash) {
    // Hash 65 gives "1100": 65 & 63 is 1, 65 >> 6 is 1, and the other groups are 0. Bits 24 and up
    // do not reach the id.
    std::string id(4, '0');
    for (int i = 0; i < 4; ++i) id[size_t(i)] = char('0' + ((hash >> (6 * i)) & 63u));
    return id;
}

}  // namespace detail
}  // namespace log
}  // namespace base
}  // namespace qz
