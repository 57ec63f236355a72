#include "proto/StoredElements.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>

#include <climits>
#include <cstdint>

namespace bl::mgr::proto {

bool forEachStoredElement(const void* data, std::size_t size, int fieldNumber,
                          const std::function<bool(const void* element, std::size_t size)>& take)
{
    using google::protobuf::internal::WireFormatLite;
    if (size > static_cast<std::size_t>(INT_MAX)) {
        return false;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    google::protobuf::io::CodedInputStream in(bytes, static_cast<int>(size));
    for (;;) {
        const std::uint32_t tag = in.ReadTag();
        if (tag == 0) {
            // The end, or a tag 0 that no encoding holds.
            return static_cast<std::size_t>(in.CurrentPosition()) == size;
        }
        if (WireFormatLite::GetTagFieldNumber(tag) != fieldNumber ||
            WireFormatLite::GetTagWireType(tag) != WireFormatLite::WIRETYPE_LENGTH_DELIMITED) {
            if (!WireFormatLite::SkipField(&in, tag)) {
                return false;
            }
            continue;
        }
        std::uint32_t length = 0;
        if (!in.ReadVarint32(&length)) {
            return false;
        }
        const std::size_t at = static_cast<std::size_t>(in.CurrentPosition());
        if (length > size - at || !take(bytes + at, length) || !in.Skip(static_cast<int>(length))) {
            return false;
        }
    }
}

}  // namespace bl::mgr::proto
