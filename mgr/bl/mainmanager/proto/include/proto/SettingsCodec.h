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

// Takes stored bytes over into the holder (fromBytes). Empty bytes mean nothing is stored; bytes
// that do not decode, or that the holder refuses, are reported as false, and a holder is only
// touched by bytes that decoded completely. leftOut, when given, receives what the holder left
// out of its bounded lists (empty when nothing).
template <typename Settings>
bool decodeSettings(const std::string& bytes, ISettings<Settings>& holder, std::string* leftOut = nullptr)
{
    std::string unused;
    std::string& said = leftOut != nullptr ? *leftOut : unused;
    said.clear();
    if (bytes.empty()) {
        return false;
    }
    return holder.fromBytes(bytes.data(), bytes.size(), said);
}

}  // namespace bl::mgr::proto
