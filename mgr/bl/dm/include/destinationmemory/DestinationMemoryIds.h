#pragma once

// The identifiers of the destination memory and the conversions between the HMI's enumerations
// and the engine's storages and orders.
//
// DestinationMemoryId (the HMI's id of an entry or route): the storage in the high word, the
// engine's destination id in the low word. Only bits 32 to 47 and 0 to 15 carry anything; the
// other bits are not read.
// CompactId: the storage in bits 24 to 31, the destination id in bits 0 to 23.

#include "idl/mgr/navigation/DestinationMemoryInfos.h"

#include <cstdint>
#include <string>

namespace bl {
namespace mgr {
namespace dm {

namespace Infos = ::qz::iface::mgr::com::quellor::navigation::DestinationMemoryInfos;

typedef std::int32_t StorageId;
typedef std::uint64_t DestinationMemoryId;
typedef std::uint32_t CompactId;

enum : StorageId {
    STORAGE_LAST = 0,
    STORAGE_FAVOURITE = 1,
    STORAGE_HOME = 2,
    STORAGE_LASTSTART = 3,
    STORAGE_OFFICE = 4,
    STORAGE_ROUTES = 5,
    STORAGE_RESUME = 6,
};

// The icon ids of the home and the office entry.
constexpr std::uint64_t HOME_ICON_ID = 0x100100;
constexpr std::uint64_t OFFICE_ICON_ID = 0x100101;

// The caller token of the map-icon list request; never a storage.
constexpr std::uintptr_t MAP_ICON_TOKEN = 34;

enum EngineSortOrder : std::int32_t {
    ALPHABETICAL_ASC = 0,
    ALPHABETICAL_DESC = 1,
    ACCESS_TIME_DESC = 2,
    CREATION_TIME_DESC = 3,
    ENTRYPOS_ASC = 4,
    ENTRYPOS_DESC = 5,
    ICON_ALPHABETICAL_ASC = 6,
    USAGE_DESC = 8,
};

inline DestinationMemoryId makeDestinationMemoryId(StorageId storage, std::uint32_t destinationId) {
    return (static_cast<DestinationMemoryId>(static_cast<std::uint32_t>(storage)) << 32) |
           destinationId;
}

// The storage (bits 32 to 47) and destination id (bits 0 to 15) of an id; false for a storage
// above RESUME. The destination id may be 0: the operations that refuse it check it themselves.
bool decodeStorageId(DestinationMemoryId id, StorageId& storage, std::uint32_t& destinationId);

inline CompactId makeCompactId(StorageId storage, std::uint32_t destinationId) {
    return (static_cast<CompactId>(storage) << 24) | (destinationId & 0xFFFFFFu);
}

inline CompactId toCompactId(DestinationMemoryId id) {
    return static_cast<CompactId>((id & 0xFFFFFFu) | ((id >> 32) << 24));
}

inline bool isAddressBookStorage(StorageId storage) {
    return storage == STORAGE_FAVOURITE || storage == STORAGE_HOME || storage == STORAGE_OFFICE;
}

// The map's id of an entry's icon: 0x4000000000000000, the storage in bits 24 to 31, the low
// 8 bits of the destination id in bits 16 to 23 and the low 16 bits of the icon id below.
inline std::uint64_t mapIconId(StorageId storage, std::uint32_t destinationId, std::uint64_t iconId) {
    return 0x4000000000000000ULL | (static_cast<std::uint64_t>(static_cast<std::uint32_t>(storage)) << 24) |
           (static_cast<std::uint64_t>(destinationId & 0xFFu) << 16) | (iconId & 0xFFFFu);
}

// The map's icon type of an entry's icon: its low word plus 101.
inline std::uint32_t externalIconType(std::uint64_t iconId) {
    return static_cast<std::uint32_t>(iconId) + 101u;
}

// The storage after this one in the scan; false after RESUME.
bool nextStorageId(StorageId storage, StorageId& next);
// HOME, WORK, ADDRESS_BOOK and LAST_START have a storage; the other categories none.
bool categoryToStorageId(Infos::DestinationMemoryEntryCategory category, StorageId& storage);
EngineSortOrder toEngineSortOrder(Infos::SortingAlgorithm sortingAlgorithm);

// Log names, one table each; the empty text for a value the table does not name (a line then
// shows the number in its place, see named).
const char* storageIdName(StorageId storage);
const char* sortOrderName(std::int32_t sortOrder);
const char* sortingAlgorithmName(Infos::SortingAlgorithm sortingAlgorithm);
const char* categoryName(Infos::DestinationMemoryEntryCategory category);
// "(NONE)" to "(OTHER)": a group is logged as its number followed by this.
const char* groupName(Infos::DestinationMemoryGroup group);
// NOT_STARTED, OK, ERROR and ENTRY_IS_OFFMAP (the invalid and full statuses have no name).
const char* storeEntryStatusName(Infos::StoreEntryStatus status);
// The status of a list store: NOT_STARTED, OK, ERROR.
const char* requestStatusName(Infos::StoreRouteStatus status);
const char* itemTypeName(Infos::DestinationMemoryItemType type);
const char* requestFilterName(Infos::RequestFilter filter);

// A value as the log lines show it: its name, or its number when the name is empty.
std::string named(const char* name, std::int64_t value);
template <class Enum>
std::string named(const char* name, Enum value) {
    return named(name, static_cast<std::int64_t>(value));
}
// A group as the log lines show it: "3(FRIENDS)", "12".
std::string groupText(Infos::DestinationMemoryGroup group);

}  // namespace dm
}  // namespace mgr
}  // namespace bl
