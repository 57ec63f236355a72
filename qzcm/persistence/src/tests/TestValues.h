#pragma once

// Values that show by themselves whether they are whole: an 8-byte header with seed and length,
// then bytes derived from the seed. The crash test checks every file it finds with them.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace persisttest {

std::vector<std::uint8_t> makeValue(std::uint32_t seed, std::size_t length);

// The length is at least the header and everything after it matches its seed.
bool isWholeValue(const std::vector<std::uint8_t>& value);

}  // namespace persisttest
