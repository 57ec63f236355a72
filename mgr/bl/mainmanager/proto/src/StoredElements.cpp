/*
 * Walks the bytes of an encoded protobuf message down a path of field numbers and hands the
 * elements of the list at its end to a callback one at a time, without decoding the whole message.
 * Both public walks go through walkStored, which checks the input, to the recursive walk. What is
 * not the list can be collected in rest, for the caller to decode separately. Elements are passed
 * as pointers into the caller's data. A walk can fail after the callback has taken elements, so
 * what was collected counts only once it returns true.
 */
#include "proto/StoredElements.h"

#include "qzgen/Bounds.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>

#include <climits>

namespace bl::mgr::proto {

namespace {

using google::protobuf::io::CodedInputStream;
using google::protobuf::internal::WireFormatLite;

// A protobuf varint holds seven bits a byte, lowest first, with the top bit set on all bytes but
// the last: 300 becomes AC 02.
void appendVarint(std::string& out, std::uint64_t value)
{
    while (value >= 0x80) {
        out.push_back(static_cast<char>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

// Hands the values of one packed field to take.
bool takePacked(const std::uint8_t* bytes, std::size_t size, const NumberTake& take)
{
    CodedInputStream in(bytes, static_cast<int>(size));
    while (static_cast<std::size_t>(in.CurrentPosition()) < size) {
        std::uint64_t value = 0;
        if (!in.ReadVarint64(&value) || !take(value)) {
            return false;
        }
    }
    return true;
}

// One message's encoding, with `path` (of `depth` numbers) below it: a field on the way down is
// walked into, the list's own elements are taken, everything else is skipped (and copied to rest).
bool walk(const std::uint8_t* bytes, std::size_t size, const int* path, std::size_t depth,
          const ElementTake* element, const NumberTake* number, std::string* rest)
{
    CodedInputStream in(bytes, static_cast<int>(size));
    for (;;) {
        // Taken before the tag is read, so that a skipped field is copied together with its tag.
        const std::size_t start = static_cast<std::size_t>(in.CurrentPosition());
        const std::uint32_t tag = in.ReadTag();
        if (tag == 0) {
            // The end, or a tag 0 that no encoding holds (also as the last byte).
            return start == size;
        }
        const WireFormatLite::WireType type = WireFormatLite::GetTagWireType(tag);
        if (WireFormatLite::GetTagFieldNumber(tag) == path[0]) {
            const bool last = depth == 1;
            // A list of numbers may be stored unpacked, one tag for each value; packed runs are
            // handled below.
            if (last && number != nullptr && type == WireFormatLite::WIRETYPE_VARINT) {
                std::uint64_t value = 0;
                if (!in.ReadVarint64(&value) || !(*number)(value)) {
                    return false;
                }
                continue;
            }
            if (type == WireFormatLite::WIRETYPE_LENGTH_DELIMITED) {
                const std::size_t afterTag = static_cast<std::size_t>(in.CurrentPosition());
                std::uint32_t length = 0;
                if (!in.ReadVarint32(&length)) {
                    return false;
                }
                const std::size_t at = static_cast<std::size_t>(in.CurrentPosition());
                // The position never exceeds size, so this subtraction cannot wrap. The check
                // keeps content inside the buffer and length within the int that Skip takes.
                if (length > size - at) {
                    return false;
                }
                const std::uint8_t* content = bytes + at;
                bool taken = false;
                if (!last) {
                    std::string inner;
                    taken = walk(content, length, path + 1, depth - 1, element, number,
                                 rest != nullptr ? &inner : nullptr);
                    // The enclosing field keeps its own tag bytes but gets a new length, as its
                    // list is gone. It stays even when empty, so that it still counts as present:
                    // 0A 04 12 02 08 01 with path 1, 2 leaves 0A 00.
                    if (taken && rest != nullptr) {
                        rest->append(reinterpret_cast<const char*>(bytes + start), afterTag - start);
                        appendVarint(*rest, inner.size());
                        rest->append(inner);
                    }
                } else if (number != nullptr) {
                    taken = takePacked(content, length, *number);
                } else {
                    taken = (*element)(content, length);
                }
                // The content was read through bytes, so the stream itself still has to move past
                // it.
                if (!taken || !in.Skip(static_cast<int>(length))) {
                    return false;
                }
                continue;
            }
            // Another wire type than the field's: decoding skips it, and so does this walk.
        }
        if (!WireFormatLite::SkipField(&in, tag)) {
            return false;
        }
        if (rest != nullptr) {
            rest->append(reinterpret_cast<const char*>(bytes + start),
                         static_cast<std::size_t>(in.CurrentPosition()) - start);
        }
    }
}

// One of element and number is set, the other null. CodedInputStream counts in int, hence the size
// limit, and walk reads path[0], hence the refusal of an empty path.
bool walkStored(const void* data, std::size_t size, StoredPath path, const ElementTake* element,
                const NumberTake* number, std::string* rest)
{
    if (size > static_cast<std::size_t>(INT_MAX) || path.size() == 0) {
        return false;
    }
    if (rest != nullptr) {
        rest->clear();
    }
    return walk(static_cast<const std::uint8_t*>(data), size, path.begin(), path.size(), element,
                number, rest);
}

}  // namespace

bool forEachStoredElement(const void* data, std::size_t size, StoredPath path, const ElementTake& take,
                          std::string* rest)
{
    return walkStored(data, size, path, &take, nullptr, rest);
}

bool forEachStoredNumber(const void* data, std::size_t size, StoredPath path, const NumberTake& take,
                         std::string* rest)
{
    return walkStored(data, size, path, nullptr, &take, rest);
}

std::size_t storedListBound()
{
    return qz::gen::limit(qz::gen::LIMIT_LIST);
}

// Appends to what text already holds, so that one text can collect the notes of several lists.
void noteLeftOut(std::string& text, const char* what, std::size_t kept, std::size_t leftOut,
                 const char* which)
{
    if (leftOut == 0) {
        return;
    }
    if (!text.empty()) {
        text += "; ";
    }
    text += std::string(what) + ": the " + which + " " + std::to_string(kept) + " kept, " +
            std::to_string(leftOut) + " left out";
}

}  // namespace bl::mgr::proto
