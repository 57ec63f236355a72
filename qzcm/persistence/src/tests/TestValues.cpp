/*
 * Builds test values that depend on seed and length alone, and checks a value by rebuilding it
 * from its own header.
 */
#include "TestValues.h"

namespace persisttest {

namespace {

constexpr std::size_t HEADER = 8;

void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t get32(const std::vector<std::uint8_t>& in, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(in[at + i]) << (8 * i);
    return v;
}

std::uint32_t next(std::uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

}  // namespace

std::vector<std::uint8_t> makeValue(std::uint32_t seed, std::size_t length) {
    if (length < HEADER) length = HEADER;
    std::vector<std::uint8_t> out(length);
    put32(out, 0, seed);
    put32(out, 4, static_cast<std::uint32_t>(length));
    // The xorshift steps in next() would keep a zero state at zero for ever, so the low bit is
    // forced on.
    std::uint32_t state = seed | 1u;
    for (std::size_t i = HEADER; i < length; ++i) out[i] = static_cast<std::uint8_t>(next(state));
    return out;
}

bool isWholeValue(const std::vector<std::uint8_t>& value) {
    // The size test comes first because get32 reads bytes 4 to 7 without a bounds check.
    if (value.size() < HEADER || get32(value, 4) != value.size()) return false;
    return makeValue(get32(value, 0), value.size()) == value;
}

}  // namespace persisttest
