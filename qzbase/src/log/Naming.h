#pragma once

// Small helpers of the logging core over the string and OS layers.

#include <cstdint>
#include <string>
#include <typeinfo>

namespace qz {
namespace base {
namespace log {
namespace detail {

// The 32-bit lookup2 hash of the bytes of text with the given initial value.
uint32_t contextHash(const std::string& text, uint32_t seed);

// The demangled type name as contexts are named after it (a leading '*' of the raw name is
// skipped first).
std::string demangledTypeName(const std::type_info& type);

// A mask text read as hexadecimal, with or without "0x"; 3343 when it holds no number.
uint32_t parseHexMask(const std::string& text);

// The four-character context id of a hash: '0' + 6-bit groups at bits 0, 6, 12 and 18.
std::string idFromHash(uint32_t hash);

}  // namespace detail
}  // namespace log
}  // namespace base
}  // namespace qz
