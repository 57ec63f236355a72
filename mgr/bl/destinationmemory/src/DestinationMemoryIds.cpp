/*
 * Translates the ids, categories and sort orders used by callers into the engine's storage numbers
 * and orders, and turns the same values into text for log lines. It keeps no state beyond constant
 * tables, so calls may come in any order. The translations that can fail return false and leave
 * their output arguments untouched, so a caller must check the result before using them. The sort
 * order and the names can't fail: they fall back to a default order or to the plain number.
 */
#include "destinationmemory/DestinationMemoryIds.h"

namespace bl {
namespace mgr {
namespace dm {

namespace {

// Bits 0 to 15 hold the destination id and bits 32 to 47 the storage. The two 16-bit gaps between
// and above them must be zero.
constexpr DestinationMemoryId USED_BITS = 0x0000FFFF0000FFFFull;

}  // namespace

// Splits an id into storage and destination id. For example 0x0000000100000005 gives storage 1 and
// destination 5, while 0x0000000100010005 is refused because bit 16 lies in a gap.
bool decodeDestinationMemoryId(DestinationMemoryId id, StorageId& storage,
                               std::uint32_t& destinationId) {
    if ((id & ~USED_BITS) != 0) return false;
    const std::uint32_t high = static_cast<std::uint32_t>(id >> 32);
    const std::uint32_t low = static_cast<std::uint32_t>(id & 0xFFFFu);
    // The mask lets storage numbers up to 65535 through, so the range is checked here as well.
    // Being unsigned, high needs no lower bound. A low part of 0 is refused, which leaves 0 free
    // to mean no entry.
    if (high > static_cast<std::uint32_t>(STORAGE_RESUME) || low == 0) return false;
    storage = static_cast<StorageId>(high);
    destinationId = low;
    return true;
}

// Steps through the storages in numeric order. STORAGE_RESUME is the last one, so false there ends
// a walk; a value outside the range gives false too.
bool nextStorageId(StorageId storage, StorageId& next) {
    if (storage < STORAGE_LAST || storage >= STORAGE_RESUME) return false;
    next = storage + 1;
    return true;
}

// The two sides use different words: WORK is the engine's OFFICE and ADDRESS_BOOK its FAVOURITE.
// Categories without a case here have no storage and give false.
bool categoryToStorageId(Infos::DestinationMemoryEntryCategory category, StorageId& storage) {
    using C = Infos::DestinationMemoryEntryCategory;
    switch (category) {
        case C::HOME:
            storage = STORAGE_HOME;
            return true;
        case C::WORK:
            storage = STORAGE_OFFICE;
            return true;
        case C::ADDRESS_BOOK:
            storage = STORAGE_FAVOURITE;
            return true;
        case C::LAST_START:
            storage = STORAGE_LASTSTART;
            return true;
        default:
            return false;
    }
}

// Several algorithms share one engine order, for instance by name and by alias, so the algorithm
// can't be recovered from the result.
EngineSortOrder toEngineSortOrder(Infos::SortingAlgorithm sortingAlgorithm) {
    using S = Infos::SortingAlgorithm;
    switch (sortingAlgorithm) {
        case S::ALPHABETICAL_BY_NAME_DESC:
        case S::ALPHABETICAL_BY_ALIAS_DESC:
            return ALPHABETICAL_DESC;
        case S::BY_START_GUIDANCE_TIME_NEWEST_FIRST:
        case S::BY_START_GUIDANCE_TIME_OLDEST_FIRST:
            return ACCESS_TIME_DESC;
        case S::BY_ENTRY_POSITION_ASC:
            return ENTRYPOS_ASC;
        case S::BY_ENTRY_POSITION_DESC:
            return ENTRYPOS_DESC;
        case S::BY_ICON_AND_ALPHABETICAL_BY_NAME_ASC:
        case S::BY_GROUP_AND_ALPHABETICAL_BY_NAME_ASC:
            return ICON_ALPHABETICAL_ASC;
        case S::BY_CREATION_TIME_NEWEST_FIRST:
        case S::BY_CREATION_TIME_OLDEST_FIRST:
            return USAGE_DESC;
        // UNSORTED and both ascending alphabetical algorithms end up here, as does a value outside
        // the enumeration.
        default:
            return ALPHABETICAL_ASC;
    }
}

// The table is indexed by the storage number, so its order must follow the StorageId values.
// StorageId can be negative, hence the check at both ends; 9 gives "9".
std::string storageIdName(StorageId storage) {
    static const char* const names[] = {"LAST",   "FAVOURITE", "HOME",  "LASTSTART",
                                        "OFFICE", "ROUTES",    "RESUME"};
    if (storage >= STORAGE_LAST && storage <= STORAGE_RESUME) return names[storage];
    return std::to_string(storage);
}

std::string sortOrderName(std::int32_t sortOrder) {
    static const char* const names[] = {"ALPHABETICAL_ASC",   "ALPHABETICAL_DESC",
                                        "ACCESS_TIME_DESC",   "CREATION_TIME_DESC",
                                        "ENTRYPOS_ASC",       "ENTRYPOS_DESC",
                                        "ICON_ALPHABETICAL_ASC"};
    if (sortOrder >= 0 && sortOrder <= 6) return names[sortOrder];
    // USAGE_DESC has no slot in the table, so it is matched by itself before the fallback to the
    // number.
    if (sortOrder == USAGE_DESC) return "USAGE_DESC";
    return std::to_string(sortOrder);
}

// The 13 names stand at the indexes 0 to 12. A new algorithm needs both its name in the right
// place and a higher bound below.
std::string sortingAlgorithmName(Infos::SortingAlgorithm sortingAlgorithm) {
    static const char* const names[] = {"UNSORTED",
                                        "ALPHABETICAL_BY_NAME_ASC",
                                        "ALPHABETICAL_BY_NAME_DESC",
                                        "ALPHABETICAL_BY_ALIAS_ASC",
                                        "ALPHABETICAL_BY_ALIAS_DESC",
                                        "BY_START_GUIDANCE_TIME_NEWEST_FIRST",
                                        "BY_START_GUIDANCE_TIME_OLDEST_FIRST",
                                        "BY_ENTRY_POSITION_ASC",
                                        "BY_ENTRY_POSITION_DESC",
                                        "BY_ICON_AND_ALPHABETICAL_BY_NAME_ASC",
                                        "BY_GROUP_AND_ALPHABETICAL_BY_NAME_ASC",
                                        "BY_CREATION_TIME_NEWEST_FIRST",
                                        "BY_CREATION_TIME_OLDEST_FIRST"};
    const auto value = static_cast<std::int32_t>(sortingAlgorithm);
    if (value >= 0 && value <= 12) return names[value];
    return std::to_string(value);
}

// Names exist for the values 0 to 2; a category beyond them, such as 3, is logged as its number.
std::string categoryName(Infos::DestinationMemoryEntryCategory category) {
    static const char* const names[] = {"HOME", "WORK", "ADDRESS_BOOK"};
    const auto value = static_cast<std::int32_t>(category);
    if (value >= 0 && value <= 2) return names[value];
    return std::to_string(value);
}

}  // namespace dm
}  // namespace mgr
}  // namespace bl
