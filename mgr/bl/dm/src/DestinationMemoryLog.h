#pragma once

// The destination memory's log lines about engine entries, their destination infos and the HMI's
// entries. Names, addresses, phone numbers and coordinates are the user's (mgr/bl/README.md):
// they go through common/LogPrivacy.h.
// Callers write the multi-line dumps only when their level is enabled.

#include "DestinationInfo.pb.h"
#include "common/BLLocation.h"
#include "common/BLLogContext.h"
#include "common/LogPrivacy.h"
#include "destinationmemory/DestinationMemoryIds.h"
#include "pellium/deststorage/Deststorage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace dm {
namespace log {

using DestinationEntry = ::qz::sdk::com::quellor::pellium::deststorage::DestinationEntry;
using DestinationInfo = proto::destinationmemory::destinationinfo::DestinationInfo;

using common::positionKind;
using common::sizeOf;

// The UTC calendar text of seconds since 1970.
std::string utcTime(std::int64_t seconds);

inline std::string storageText(StorageId storage) { return named(storageIdName(storage), storage); }
inline std::string sortOrderText(std::int32_t order) { return named(sortOrderName(order), order); }
inline std::string sortingText(Infos::SortingAlgorithm sorting) {
    return named(sortingAlgorithmName(sorting), sorting);
}
inline std::string categoryText(Infos::DestinationMemoryEntryCategory category) {
    return named(categoryName(category), category);
}
inline std::string filterText(Infos::RequestFilter filter) { return named(requestFilterName(filter), filter); }

// "destinationId=3, destinationName='<4 bytes>', accessTag=..., ...": the entry in one line,
// after its "storageId=LAST, ".
std::string entryLine(const DestinationEntry& entry);
// The entry in two lines: "  storageId=..., destinationId=..., destinationName='...', " and
// "   accessTag=..., ..., destinationInfoBlobData.size=...". For an entry about to be added
// (prepared) the values the engine sets are in parentheses.
void logEntry(const common::BLLogContext& context, const DestinationEntry& entry, bool prepared = false);
// The same two lines after a single blank each (" storageId=...", " accessTag=..."): the entry
// whose attributes were just changed, as the hotspot update sees it.
void logFoundEntry(const common::BLLogContext& context, const DestinationEntry& entry);
// The window of an answer, as a table under its header.
void logEntryTable(const common::BLLogContext& context, const std::vector<DestinationEntry>& entries);
// "  DestinationInfo:" (or "  default DestinationInfo:" when the blob gave none) and its fields
// in a second line, "   showOnMap=..., voiceTagValid=..., ...".
void logDestinationInfo(const common::BLLogContext& context, const DestinationInfo& info,
                        bool parsed, bool verbose = false);
// The same two lines at debug level under a header of the caller's, the fields line opened by
// its own lead (the entry change writes " showOnMap=..." under "  DestinationInfo").
void logDestinationInfo(const common::BLLogContext& context, const DestinationInfo& info,
                        const char* header, const char* lead);
// The groups, each after a blank: " 2(FAMILY) 3(FRIENDS)".
std::string groupsText(const std::vector<Infos::DestinationMemoryGroup>& groups);
std::string groupsText(const DestinationInfo& info);
// The HMI's attributes of an entry: " showOnMap:1 voiceTag:0 ... chargingTypeValid:0", with
// the address name as its size unless left out.
std::string attributesText(const Infos::DestinationAttributesInfo& attributes, bool withGroups,
                           bool withAddressName = true);
// The lines of an EntryDetails value.
void logEntryDetails(const common::BLLogContext& context, const Infos::DestinationMemoryEntry& entry);
// An add or replace request of the engine in one line: the prefix (ending in "(storageId="),
// the storage, ", destId=" when replacing (destinationId not negative), the name, the user list
// index, group, icon and blob size, then the location's name when one location goes, else the
// number of locations.
struct StoreRequest {
    const char* prefix;
    StorageId storage;
    std::int64_t destinationId;
    const std::string& name;
    std::uint32_t userListIndex;
    std::uint32_t groupId;
    std::uint64_t iconId;
    std::size_t blobSize;
    std::size_t locations;
    const std::string* locationName;
};
void logStoreRequest(const common::BLLogContext& context, const StoreRequest& request);
// The BL location a stored entry is handed out as.
void logLocation(const common::BLLogContext& context, const common::BLLocation& location);

}  // namespace log
}  // namespace dm
}  // namespace mgr
}  // namespace bl
