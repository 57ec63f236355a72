/*
 * Hashes bytes into 32 bits by keeping three words, adding input twelve bytes at a time and mixing
 * after each block; the third word starts as the seed and ends as the result. The text and integer
 * overloads only prepare bytes for the general function, so equal bytes, lengths and seeds give
 * equal hashes.
 */
#include "strings/Hash.h"

#include <cstring>

namespace qz {
namespace base {
namespace strings {

namespace {

constexpr uint32_t kGoldenRatio = 0x9e3779b9u;

// Unsigned wrap-around is part of the arithmetic, and each line uses what the one before left, so
// their order matters.
inline void mix(uint32_t& a, uint32_t& b, uint32_t& c) {
    a -= b; a -= c; a ^= c >> 13;
    b -= c; b -= a; b ^= a << 8;
    c -= a; c -= b; c ^= b >> 13;
    a -= b; a -= c; a ^= c >> 12;
    b -= c; b -= a; b ^= a << 16;
    c -= a; c -= b; c ^= b >> 5;
    a -= b; a -= c; a ^= c >> 3;
    b -= c; b -= a; b ^= a << 10;
    c -= a; c -= b; c ^= b >> 15;
}

// Byte by byte, so the result does not depend on alignment or host byte order.
inline uint32_t littleEndian32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

uint32_t hash(const void* data, unsigned length, unsigned seed) {
    uint32_t a = kGoldenRatio;
    uint32_t b = kGoldenRatio;
    uint32_t c = seed;
    // Null ignores the length and gives the same value as zero bytes of data, since only the seed
    // is mixed.
    if (data == nullptr) {
        mix(a, b, c);
        return c;
    }
    const uint8_t* k = static_cast<const uint8_t*>(data);
    unsigned left = length;
    while (left >= 12) {
        a += littleEndian32(k);
        b += littleEndian32(k + 4);
        c += littleEndian32(k + 8);
        mix(a, b, c);
        k += 12;
        left -= 12;
    }
    // A zero byte in the tail adds nothing, so the length is what tells "a" from "a" followed by a
    // zero.
    c += length;
    // The lowest byte of c already carries the length, so the tail fills its upper three.
    switch (left) {
    // Entry is at the number of bytes left: 5 adds k[4] to b, then falls through to put k[3] down
    // to k[0] into a.
    case 11: c += uint32_t(k[10]) << 24; [[fallthrough]];
    case 10: c += uint32_t(k[9]) << 16; [[fallthrough]];
    case 9: c += uint32_t(k[8]) << 8; [[fallthrough]];
    case 8: b += uint32_t(k[7]) << 24; [[fallthrough]];
    case 7: b += uint32_t(k[6]) << 16; [[fallthrough]];
    case 6: b += uint32_t(k[5]) << 8; [[fallthrough]];
    case 5: b += k[4]; [[fallthrough]];
    case 4: a += uint32_t(k[3]) << 24; [[fallthrough]];
    case 3: a += uint32_t(k[2]) << 16; [[fallthrough]];
    case 2: a += uint32_t(k[1]) << 8; [[fallthrough]];
    case 1: a += k[0]; break;
    default: break;
    }
    mix(a, b, c);
    return c;
}

uint32_t hash(const char* text, unsigned seed) {
    if (text == nullptr) {
        return hash(static_cast<const void*>(nullptr), 0, seed);
    }
    return hash(static_cast<const void*>(text), static_cast<unsigned>(std::strlen(text)), seed);
}

uint32_t hash(const std::string& text, unsigned seed) {
    return hash(static_cast<const void*>(text.data()), static_cast<unsigned>(text.size()), seed);
}

uint32_t hashInt(uint32_t value, unsigned seed) {
    // Fixes the byte order by shifts: 0x01020304 is hashed as 04 03 02 01 on any host.
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
    return hash(static_cast<const void*>(bytes), 4, seed);
}

}  // namespace strings
}  // namespace base
}  // namespace qz
