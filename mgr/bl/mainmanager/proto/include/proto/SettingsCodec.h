#pragma once

#include "proto/ISettings.h"

#include <string>

namespace bl::mgr::proto {

// The stored form of a holder: the binary encoding of a fresh message filled by toProto. Returns
// false, with bytes emptied, when the holder declines to be stored.
template <typename Settings>
bool encodeSettings(ISettings<Settings>& holder, std::string& bytes)
{
    bytes.clear();
    Settings message;
    if (!holder.toProto(message)) {
        return false;
    }
    return message.SerializeToString(&bytes);
}

// Takes stored bytes over into the holder. Empty bytes mean nothing is stored; bytes that do not
// decode, or that fromProto refuses, are reported as false. Decoding goes into a fresh message,
// so a holder is only touched by a message that decoded completely.
template <typename Settings>
bool decodeSettings(const std::string& bytes, ISettings<Settings>& holder)
{
    if (bytes.empty()) {
        return false;
    }
    Settings message;
    if (!message.ParseFromString(bytes)) {
        return false;
    }
    return holder.fromProto(message);
}

}  // namespace bl::mgr::proto
