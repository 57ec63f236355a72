#pragma once

#include <cstddef>
#include <functional>

namespace bl::mgr::proto {

// Walks the stored encoding of a message and hands each element of one repeated message field
// (its encoded bytes) to `take`, in the order stored, without building the message: a holder
// that keeps a bounded number of entries then holds no more than one beyond them, however many
// a file brings. Every other field is skipped. False when the bytes do not decode as a message,
// or when `take` returns false (an element that does not decode).
bool forEachStoredElement(const void* data, std::size_t size, int fieldNumber,
                          const std::function<bool(const void* element, std::size_t size)>& take);

}  // namespace bl::mgr::proto
