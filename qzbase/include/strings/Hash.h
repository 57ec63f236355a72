#pragma once

// The 32-bit lookup2 hash (Jenkins, 1996) that names log contexts, message types, KPI monitors
// and persistence keys. Values are stored and compared across processes, so the mixing must
// never change.

#include <cstdint>
#include <string>

namespace qz {
namespace base {
namespace strings {

// Hash of length bytes at data. A null data pointer hashes as empty data, whatever length says.
uint32_t hash(const void* data, unsigned length, unsigned seed);

// Hash of a zero-terminated text (without its terminator); null hashes as the empty text.
uint32_t hash(const char* text, unsigned seed);

uint32_t hash(const std::string& text, unsigned seed);

// Hash of the value's four bytes, least significant first.
uint32_t hashInt(uint32_t value, unsigned seed);

}  // namespace strings
}  // namespace base
}  // namespace qz
