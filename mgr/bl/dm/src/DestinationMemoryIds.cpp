/*
 * Splits packed entry ids into a storage and a destination number, steps through the storages in
 * order, and translates the interface's categories and sorting algorithms into the engine's
 * constants. The remaining functions turn enum values into log text: each name function owns a
 * table indexed by the numeric value and reads it through nameIn, which answers with an empty
 * string for a value it has no name for. named and groupText build on that, so a value without a
 * name still shows up as its number. The functions keep no state between calls and can be called
 * in any order.
 */
#include "destinationmemory/DestinationMemoryIds.h"

namespace bl {
namespace mgr {
namespace dm {

// The storage sits in the upper 32-bit word and the destination number in the lower one:
// 0x0000000200000005 gives storage 2 and destination 5. On false neither output is written, so
// callers must check the result before using them.
bool decodeStorageId(DestinationMemoryId id, StorageId& storage, std::uint32_t& destinationId) {
    // Only the lower 16 bits of each word are read back; the others are ignored.
    const std::uint32_t high = static_cast<std::uint32_t>((id >> 32) & 0xFFFFu);
    // The masked value cannot be negative, so the upper bound is the one check needed before the
    // cast.
    if (high > static_cast<std::uint32_t>(STORAGE_RESUME)) return false;
    storage = static_cast<StorageId>(high);
    destinationId = static_cast<std::uint32_t>(id & 0xFFFFu);
    return true;
}

// Feeding next back in as storage, starting from STORAGE_LAST, visits the storages one by one
// until STORAGE_RESUME, which has no successor and ends the walk with false. next is left
// untouched then.
bool nextStorageId(StorageId storage, StorageId& next) {
    if (storage < STORAGE_LAST || storage >= STORAGE_RESUME) return false;
    next = storage + 1;
    return true;
}

// A category without a storage of its own returns false and leaves storage as it was.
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

// Several algorithms share one engine order, so the result cannot be mapped back to the algorithm
// that was asked for.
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
        // Whatever has no case above, the ascending name and alias sorts included, is sorted
        // alphabetically ascending.
        default:
            return ALPHABETICAL_ASC;
    }
}

namespace {

// N is deduced from the table, so adding a name widens the accepted range by itself. The result is
// never null; a value outside the table gives "".
template <std::size_t N>
const char* nameIn(const char* const (&names)[N], std::int64_t value) {
    return value >= 0 && static_cast<std::size_t>(value) < N ? names[value] : "";
}

}  // namespace

const char* storageIdName(StorageId storage) {
    // The position in the table is the storage's number, so the order must follow the constants.
    static const char* const names[] = {"LAST",   "FAVOURITE", "HOME",  "LASTSTART",
                                        "OFFICE", "ROUTES",    "RESUME"};
    return nameIn(names, storage);
}

const char* sortOrderName(std::int32_t sortOrder) {
    // 7 has no name.
    static const char* const names[] = {"ALPHABETICAL_ASC", "ALPHABETICAL_DESC",    "ACCESS_TIME_DESC",
                                        "CREATION_TIME_DESC", "ENTRYPOS_ASC",       "ENTRYPOS_DESC",
                                        "ICON_ALPHABETICAL_ASC", "",                "USAGE_DESC"};
    // The empty slot at 7 keeps USAGE_DESC at index 8.
    return nameIn(names, sortOrder);
}

const char* sortingAlgorithmName(Infos::SortingAlgorithm sortingAlgorithm) {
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
    return nameIn(names, static_cast<std::int64_t>(sortingAlgorithm));
}

const char* categoryName(Infos::DestinationMemoryEntryCategory category) {
    static const char* const names[] = {"HOME", "WORK", "ADDRESS_BOOK"};
    return nameIn(names, static_cast<std::int64_t>(category));
}

const char* groupName(Infos::DestinationMemoryGroup group) {
    static const char* const names[] = {"(NONE)",    "(CHARGING_STATION)", "(FAMILY)",
                                        "(FRIENDS)", "(BUSINESS)",         "(RESTAURANT)",
                                        "(LEISURE)", "(SHOPPING)",         "(ACCOMODATION)",
                                        "(OTHER)"};
    return nameIn(names, static_cast<std::int64_t>(group));
}

const char* storeEntryStatusName(Infos::StoreEntryStatus status) {
    // The two empty slots hold 3 and 4, so that ENTRY_IS_OFFMAP is found at 5.
    static const char* const names[] = {"NOT_STARTED", "OK", "ERROR", "", "", "ENTRY_IS_OFFMAP"};
    return nameIn(names, static_cast<std::int64_t>(status));
}

const char* requestStatusName(Infos::StoreRouteStatus status) {
    static const char* const names[] = {"NOT_STARTED", "OK", "ERROR"};
    return nameIn(names, static_cast<std::int64_t>(status));
}

const char* itemTypeName(Infos::DestinationMemoryItemType type) {
    static const char* const names[] = {"ENTRY", "ROUTE"};
    return nameIn(names, static_cast<std::int64_t>(type));
}

const char* requestFilterName(Infos::RequestFilter filter) {
    static const char* const names[] = {"ENTRY", "ROUTE", "ENTRY_AND_ROUTE_WAYPOINT",
                                        "ENTRY_AND_ROUTE"};
    return nameIn(names, static_cast<std::int64_t>(filter));
}

// Expects a non-null name, which the functions above guarantee. Storage 2 becomes "HOME", while
// sort order 7, whose name is empty, becomes "7".
std::string named(const char* name, std::int64_t value) {
    return name[0] != '\0' ? std::string(name) : std::to_string(value);
}

// The number comes first and the table's names bring their own parentheses: group 2 reads
// "2(FAMILY)", and a group past the table, such as 12, reads just "12".
std::string groupText(Infos::DestinationMemoryGroup group) {
    return std::to_string(static_cast<std::int32_t>(group)) + groupName(group);
}

}  // namespace dm
}  // namespace mgr
}  // namespace bl
