#pragma once

// The attributes an address-book entry keeps in its destination info blob.

#include "DestinationInfo.pb.h"
#include "pellium/deststorage/Deststorage.h"

namespace bl {
namespace mgr {
namespace dm {

// An empty or unreadable blob is the record with every field at its default.
inline proto::destinationmemory::destinationinfo::DestinationInfo parseDestinationInfo(
    const ::qz::sdk::com::quellor::pellium::deststorage::DestinationEntry& entry) {
    proto::destinationmemory::destinationinfo::DestinationInfo info;
    if (entry.destinationInfoBlobData.empty() ||
        !info.ParseFromArray(entry.destinationInfoBlobData.data(),
                             static_cast<int>(entry.destinationInfoBlobData.size()))) {
        info.Clear();
    }
    return info;
}

}  // namespace dm
}  // namespace mgr
}  // namespace bl
