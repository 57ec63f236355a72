#include "log/Helper.h"

namespace qz {
namespace base {
namespace log {

namespace {

// Width 32 and above would shift by the word size; treat it as the whole word.
uint32_t widthMask(unsigned width) {
    return width >= 32 ? 0xffffffffu : (uint32_t(1) << width) - 1u;
}

}  // namespace

uint32_t Helper::testBit(uint32_t value, unsigned bit) {
    return bit >= 32 ? 0u : (value >> bit) & 1u;
}

uint32_t Helper::setBit(uint32_t bitValue, uint32_t word, unsigned bit) {
    if (bit >= 32) return word;
    const uint32_t mask = uint32_t(1) << bit;
    return (bitValue & 1u) ? (word | mask) : (word & ~mask);
}

uint32_t Helper::getBits(uint32_t word, unsigned shift, unsigned width) {
    if (shift >= 32) return 0;
    return (word >> shift) & widthMask(width);
}

uint32_t Helper::setBits(uint32_t value, uint32_t word, unsigned shift, unsigned width) {
    if (shift >= 32) return word;
    const uint32_t mask = widthMask(width) << shift;
    return (word & ~mask) | ((value << shift) & mask);
}

uint16_t Helper::swap16(uint16_t value) { return uint16_t((value >> 8) | (value << 8)); }

uint32_t Helper::swap32(uint32_t value) { return __builtin_bswap32(value); }

std::string Helper::bytesToText(const std::vector<uint8_t>& bytes) {
    size_t end = bytes.size();
    while (end > 0 && bytes[end - 1] == 0) --end;
    while (end > 0 && (bytes[end - 1] == '\r' || bytes[end - 1] == '\n')) --end;
    return std::string(bytes.begin(), bytes.begin() + std::ptrdiff_t(end));
}

std::string Helper::bytesToHex(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t byte : bytes) {
        out += digits[byte >> 4];
        out += digits[byte & 0xF];
    }
    return out;
}

bool Helper::decrementAndTest(volatile uint32_t& counter) {
    return __atomic_sub_fetch(&counter, 1u, __ATOMIC_SEQ_CST) == 0;
}

}  // namespace log
}  // namespace base
}  // namespace qz
