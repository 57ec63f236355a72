#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

namespace bl::mgr::proto {

// Where a repeated field sits in a stored message: the field numbers from the message down to
// the list's own, {1} for a list of the message itself, {3, 2} for the list in field 2 of the
// message in field 3. Every number but the last names a message field.
using StoredPath = std::initializer_list<int>;

using ElementTake = std::function<bool(const void* element, std::size_t size)>;
using NumberTake = std::function<bool(std::uint64_t value)>;

// Walks the stored encoding of a message and hands each element of the repeated message, bytes
// or string field at `path` (its encoded bytes) to `take`, in the order decoding would list them
// (the occurrences of an enclosing message field merged), without building the message: a holder
// that keeps a bounded number of entries then holds no more than one beyond them, however many a
// file brings. With `rest`, it also receives the message's encoding without those elements (the
// enclosing fields' lengths adjusted, everything else as stored), from which the usual decoding
// takes the other fields at the cost of what they hold. False when the bytes do not decode as a
// message, or when `take` returns false (an element that does not decode).
bool forEachStoredElement(const void* data, std::size_t size, StoredPath path, const ElementTake& take,
                          std::string* rest = nullptr);

// The same for a repeated number, bool or enumeration field, which decoding takes packed as well
// as one by one: each value as its varint holds it (an enumeration's is its low 32 bits).
bool forEachStoredNumber(const void* data, std::size_t size, StoredPath path, const NumberTake& take,
                         std::string* rest = nullptr);

// An ElementTake that decodes each element into `scratch` (reused, so that no more than one
// element is held at a time) and hands it to `take`.
template <typename Element, typename Take>
ElementTake decodedElements(Element& scratch, Take take)
{
    return [&scratch, take](const void* element, std::size_t size) {
        if (!scratch.ParseFromArray(element, static_cast<int>(size))) {
            return false;
        }
        take(scratch);
        return true;
    };
}

// How many entries a settings list without a bound of its own keeps when it is read: as many as
// a caller may hand in one list ([bounds] list_entries). What adds to such a list an entry at a
// time refuses once it holds that many, so that nothing stored is left out at the next read.
std::size_t storedListBound();

// Adds a bounded list that a read kept only part of to `text`, one line for the reader's log:
// "<what>: the <which> <kept> kept, <leftOut> left out". Nothing when none was left out.
void noteLeftOut(std::string& text, const char* what, std::size_t kept, std::size_t leftOut,
                 const char* which = "first");

}  // namespace bl::mgr::proto
