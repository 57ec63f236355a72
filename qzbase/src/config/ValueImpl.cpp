#include "config/ConfigurationImpl.h"

#include "strings/StringUtils.h"

#include <boost/make_shared.hpp>

#include <charconv>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <ostream>

namespace qz {
namespace base {
namespace config {

namespace {

// Numbers are read the way the sscanf conversions read them (leading white space skipped,
// reading stops at the first character that does not fit), but without looking at the
// process's locale and without the wrap-around of "%u" on a minus sign: an unsigned read of a
// negative number, and a number outside the target type, do not convert.

const char* skipSpace(const char* p) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') {
        ++p;
    }
    return p;
}

int digitValue(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9') {
        value = c - '0';
    } else if (c >= 'a' && c <= 'f') {
        value = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
        value = c - 'A' + 10;
    }
    return value < base ? value : -1;
}

// Reads the digits at p; false when there is none or the number exceeds max.
bool readMagnitude(const char* p, int base, uint64_t max, uint64_t& out) {
    uint64_t value = 0;
    bool any = false;
    for (int digit; (digit = digitValue(*p, base)) >= 0; ++p) {
        if (value > (max - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base)) {
            return false;
        }
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        any = true;
    }
    out = value;
    return any;
}

bool parseUnsigned(const std::string& text, int base, uint64_t max, uint64_t& out) {
    const char* p = skipSpace(text.c_str());
    if (*p == '-') {
        return false;
    }
    if (*p == '+') {
        ++p;
    }
    if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        if (digitValue(p[2], 16) < 0) {
            out = 0;  // "0x" alone reads as the number 0
            return true;
        }
        p += 2;
    }
    return readMagnitude(p, base, max, out);
}

bool parseSigned(const std::string& text, int64_t min, int64_t max, int64_t& out) {
    const char* p = skipSpace(text.c_str());
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
        ++p;
    }
    const uint64_t limit = negative ? static_cast<uint64_t>(-(min + 1)) + 1 : static_cast<uint64_t>(max);
    uint64_t magnitude = 0;
    if (!readMagnitude(p, 10, limit, magnitude)) {
        return false;
    }
    out = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

bool parseDouble(const std::string& text, double& out) {
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const char* begin = text.c_str();
    if (cLocale) {
        char* end = nullptr;
        const double value = ::strtod_l(begin, &end, cLocale);
        if (end == begin) {
            return false;
        }
        out = value;
        return true;
    }
    const char* p = skipSpace(begin);
    if (*p == '+' && p[1] != '-') {
        ++p;
    }
    double value = 0;
    const auto result = std::from_chars(p, begin + text.size(), value);
    if (result.ec != std::errc()) {
        return false;
    }
    out = value;
    return true;
}

template <typename T>
T unsignedAt(const std::vector<std::string>& elements, std::size_t index, int base, T defaultValue) {
    uint64_t value = 0;
    if (index >= elements.size() ||
        !parseUnsigned(elements[index], base, std::numeric_limits<T>::max(), value)) {
        return defaultValue;
    }
    return static_cast<T>(value);
}

template <typename T>
T signedAt(const std::vector<std::string>& elements, std::size_t index, T defaultValue) {
    int64_t value = 0;
    if (index >= elements.size() ||
        !parseSigned(elements[index], std::numeric_limits<T>::min(), std::numeric_limits<T>::max(),
                     value)) {
        return defaultValue;
    }
    return static_cast<T>(value);
}

const std::string& emptyText() {
    static const std::string text;
    return text;
}

}  // namespace

const IValuePtr& ValueImpl::empty() {
    static const IValuePtr value = boost::make_shared<ValueImpl>();
    return value;
}

IValuePtr ValueImpl::at(std::size_t index) const {
    if (index >= m_Elements.size()) {
        return boost::make_shared<ValueImpl>();
    }
    return boost::make_shared<ValueImpl>(m_Elements[index]);
}

const std::string& ValueImpl::get(std::size_t index, const std::string& defaultValue) const {
    return index < m_Elements.size() ? m_Elements[index] : defaultValue;
}

const std::string& ValueImpl::first() const {
    return m_Elements.empty() ? emptyText() : m_Elements.front();
}

bool ValueImpl::asBool(std::size_t index, bool defaultValue) const {
    if (index >= m_Elements.size()) {
        return defaultValue;
    }
    const std::string word = strings::toLower(m_Elements[index]);
    if (word == "true" || word == "on" || word == "yes") {
        return true;
    }
    if (word == "false" || word == "off" || word == "no") {
        return false;
    }
    return asUInt(index, defaultValue ? 1u : 0u) != 0;
}

uint16_t ValueImpl::asUShort(std::size_t index, uint16_t defaultValue) const {
    const uint32_t value = asUInt(index, defaultValue);
    return value > 0xFFFFu ? defaultValue : static_cast<uint16_t>(value);
}

int16_t ValueImpl::asShort(std::size_t index, int16_t defaultValue) const {
    const int32_t value = asInt(index, defaultValue);
    return value < -32768 || value > 32767 ? defaultValue : static_cast<int16_t>(value);
}

int32_t ValueImpl::asInt(std::size_t index, int32_t defaultValue) const {
    return signedAt<int32_t>(m_Elements, index, defaultValue);
}

uint32_t ValueImpl::asUInt(std::size_t index, uint32_t defaultValue) const {
    return unsignedAt<uint32_t>(m_Elements, index, 10, defaultValue);
}

uint32_t ValueImpl::asHex(std::size_t index, uint32_t defaultValue) const {
    return unsignedAt<uint32_t>(m_Elements, index, 16, defaultValue);
}

int64_t ValueImpl::asInt64(std::size_t index, int64_t defaultValue) const {
    return signedAt<int64_t>(m_Elements, index, defaultValue);
}

uint64_t ValueImpl::asUInt64(std::size_t index, uint64_t defaultValue) const {
    return unsignedAt<uint64_t>(m_Elements, index, 10, defaultValue);
}

uint64_t ValueImpl::asHex64(std::size_t index, uint64_t defaultValue) const {
    return unsignedAt<uint64_t>(m_Elements, index, 16, defaultValue);
}

unsigned long ValueImpl::asULong(std::size_t index, unsigned long defaultValue) const {
    if (index >= m_Elements.size()) {
        return defaultValue;
    }
    uint64_t value = 0;
    if (!parseUnsigned(m_Elements[index], 10, std::numeric_limits<uint32_t>::max(), value)) {
        return defaultValue;
    }
    return static_cast<unsigned long>(value);
}

double ValueImpl::asDouble(std::size_t index, double defaultValue) const {
    double value = 0;
    if (index >= m_Elements.size() || !parseDouble(m_Elements[index], value)) {
        return defaultValue;
    }
    return value;
}

float ValueImpl::asFloat(std::size_t index, float defaultValue) const {
    const double value = asDouble(index, defaultValue);
    if (value > 3.4028234663852886e38 || value < -3.4028234663852886e38) {
        return defaultValue;
    }
    return static_cast<float>(value);
}

Color ValueImpl::asColor(std::size_t index, const Color& defaultValue) const {
    if (index >= m_Elements.size()) {
        return defaultValue;
    }
    std::vector<std::string> pieces;
    strings::split(m_Elements[index], " ", pieces, true, nullptr);
    if (pieces.size() != 3 && pieces.size() != 4) {
        return defaultValue;
    }
    uint8_t channels[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const uint16_t channel = ValueImpl(pieces[i]).asUShort(0, 256);
        if (channel > 255) {
            return defaultValue;
        }
        channels[i] = static_cast<uint8_t>(channel);
    }
    return Color(channels[0], channels[1], channels[2], channels[3]);
}

IValuePtr ValueImpl::split(const std::string& separator, const std::string& trimChars,
                           std::size_t index) const {
    return split(SplitSpec(separator, trimChars, false), index);
}

IValuePtr ValueImpl::split(const SplitSpec& spec, std::size_t index) const {
    if (index >= m_Elements.size()) {
        return boost::make_shared<ValueImpl>();
    }
    std::vector<std::string> pieces;
    strings::split(m_Elements[index], spec.getSeparator(), pieces, spec.getSkipEmpty(),
                  spec.getTrimChars().empty() ? nullptr : spec.getTrimChars().c_str());
    return boost::make_shared<ValueImpl>(std::move(pieces));
}

std::string ValueImpl::toString() const {
    std::string text("{");
    for (std::size_t i = 0; i < m_Elements.size(); ++i) {
        if (i > 0) {
            text += ',';
        }
        text += '"';
        text += m_Elements[i];
        text += '"';
    }
    text += '}';
    return text;
}

// Configuration text that reads back to the same values, secret ones included: the masking
// belongs to the log lines (dump), not to text that is loaded or saved again.
void ValueImpl::print(std::ostream& out, const std::string& key) const {
    for (std::size_t i = 0; i < m_Elements.size(); ++i) {
        out << key << (i == 0 ? "=" : "+=") << m_Elements[i] << '\n';
    }
}

}  // namespace config
}  // namespace base
}  // namespace qz
