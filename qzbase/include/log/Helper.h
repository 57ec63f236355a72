#pragma once

// Bit, byte-order and byte-buffer helpers of the DLT encoders.

#include <cstdint>
#include <string>
#include <vector>

namespace qz {
namespace base {
namespace log {

class Helper {
public:
    // The bit's value; 0 for bit numbers of 32 or more.
    static uint32_t testBit(uint32_t value, unsigned bit);
    // word with the bit replaced; unchanged for bit numbers of 32 or more.
    static uint32_t setBit(uint32_t bitValue, uint32_t word, unsigned bit);
    // (word >> shift) masked to width bits (1..31); 0 for shifts of 32 or more.
    static uint32_t getBits(uint32_t word, unsigned shift, unsigned width);
    // word with the width bits at shift replaced by the low width bits of value.
    static uint32_t setBits(uint32_t value, uint32_t word, unsigned shift, unsigned width);
    static uint16_t swap16(uint16_t value);
    static uint32_t swap32(uint32_t value);
    // The bytes up to the last non-zero one, without trailing carriage returns and line feeds.
    static std::string bytesToText(const std::vector<uint8_t>& bytes);
    // Two lowercase hexadecimal digits per byte.
    static std::string bytesToHex(const std::vector<uint8_t>& bytes);
    // Atomically decrements the counter; true when it reached 0.
    static bool decrementAndTest(volatile uint32_t& counter);
};

}  // namespace log
}  // namespace base
}  // namespace qz
