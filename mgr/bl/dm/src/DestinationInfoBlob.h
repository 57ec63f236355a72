#pragma once

// The attributes an address-book entry keeps in its destination info blob.

#include "DestinationInfo.pb.h"
#include "pellium/deststorage/Deststorage.h"

namespace bl {
namespace mgr {
namespace dm {

// An empty or unreadable blob is the record with every field at its default; parsed (when
// given) tells which of the two it was.
inline proto::destinationmemory::destinationinfo::DestinationInfo parseDestinationInfo(
    const ::qz::sdk::com::quellor::pellium::deststorage::DestinationEntry& entry,
    bool* parsed = nullptr) {
    proto::destinationmemory::destinationinfo::DestinationInfo info;
    const bool read = !entry.destinationInfoBlobData.empty() &&
                      info.ParseFromArray(entry.destinationInfoBlobData.data(),
                                          static_cast<int>(entry.destinationInfoBlobData.size()));
    if (!read) info.Clear();
    if (parsed != nullptr) *parsed = read;
    return info;
}

}  // namespace dm
}  // namespace mgr
}  // namespace bl
