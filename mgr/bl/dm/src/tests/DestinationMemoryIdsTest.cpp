// The identifier scheme and the enumeration tables of the destination memory.

#include "destinationmemory/DestinationMemoryIds.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace bl::mgr::dm;
using Category = Infos::DestinationMemoryEntryCategory;
using Sorting = Infos::SortingAlgorithm;

// Bits 32 to 47 give the storage and bits 0 to 15 the destination id; destination id 0 is read
// too, and only a storage above 6 is refused.
TEST(DestinationMemoryIds, DecodingReadsTheLowerHalfOfEachWord) {
    // The rows set bits outside the two fields on purpose. 0x0001000200010003 has a 1 above each
    // field and must still read as storage 2, destination 3, and 0x0001000700000001 is refused for
    // its storage 7 whatever stands above it. The zeros in refused rows are fillers that the loop
    // does not compare.
    struct Case {
        DestinationMemoryId id;
        bool accepted;
        StorageId storage;
        std::uint32_t destinationId;
    } cases[] = {
        {makeDestinationMemoryId(2, 17), true, 2, 17},
        {0x0000000600000001ull, true, 6, 1},
        {0x000000010000FFFFull, true, 1, 0xFFFF},
        {0x0000000100000000ull, true, 1, 0},
        {0x0001000200010003ull, true, 2, 3},
        {0x8000000100000005ull, true, 1, 5},
        {0xFFFF0000FFFF0000ull, true, 0, 0},
        {0x0000000700000001ull, false, 0, 0},
        {0x0001000700000001ull, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Both start values differ from what the accepted rows expect, so a decoder that returns
        // true without writing its outputs fails here.
        StorageId storage = -1;
        std::uint32_t destinationId = 99;
        EXPECT_EQ(decodeStorageId(c.id, storage, destinationId), c.accepted) << std::hex << c.id;
        if (c.accepted) {
            EXPECT_EQ(storage, c.storage) << std::hex << c.id;
            EXPECT_EQ(destinationId, c.destinationId) << std::hex << c.id;
        }
    }
}

// The compact form has the storage in its top byte and the low 24 bits of the destination id below
// it. In the first check 0xAB falls away and 0x123456 stays.
TEST(DestinationMemoryIds, CompactIds) {
    EXPECT_EQ(makeCompactId(4, 0xAB123456u), 0x04123456u);
    // 0x123456 needs more than 16 bits and must survive whole, so this conversion cannot go
    // through decodeStorageId, which would give 0x3456.
    EXPECT_EQ(toCompactId(makeDestinationMemoryId(4, 0x123456)), 0x04123456u);
    EXPECT_EQ(toCompactId(makeDestinationMemoryId(1, 7)), makeCompactId(1, 7));
}

TEST(DestinationMemoryIds, Tables) {
    // The algorithm is a plain int so that the table can also hold 13, a value without a name in
    // LogNames, which must sort like 0. Several algorithms share one engine order, for example 5
    // and 6 both give ACCESS_TIME_DESC, so the mapping cannot be turned back.
    struct SortCase {
        int algorithm;
        EngineSortOrder order;
    } sorts[] = {{0, ALPHABETICAL_ASC},      {1, ALPHABETICAL_ASC},  {2, ALPHABETICAL_DESC},
                 {3, ALPHABETICAL_ASC},      {4, ALPHABETICAL_DESC}, {5, ACCESS_TIME_DESC},
                 {6, ACCESS_TIME_DESC},      {7, ENTRYPOS_ASC},      {8, ENTRYPOS_DESC},
                 {9, ICON_ALPHABETICAL_ASC}, {10, ICON_ALPHABETICAL_ASC}, {11, USAGE_DESC},
                 {12, USAGE_DESC},           {13, ALPHABETICAL_ASC}};
    for (const SortCase& c : sorts)
        EXPECT_EQ(toEngineSortOrder(static_cast<Sorting>(c.algorithm)), c.order) << c.algorithm;

    // Categories 3 to 5 have no storage and are refused. Category 6 is accepted although LogNames
    // expects no name for it, so having a name and having a storage are separate questions.
    struct CategoryCase {
        int category;
        bool accepted;
        StorageId storage;
    } categories[] = {{0, true, STORAGE_HOME},  {1, true, STORAGE_OFFICE},
                      {2, true, STORAGE_FAVOURITE}, {3, false, 0}, {4, false, 0}, {5, false, 0},
                      {6, true, STORAGE_LASTSTART}};
    for (const CategoryCase& c : categories) {
        // -1 is no expected storage, so an accepted category that leaves the output unwritten is
        // noticed.
        StorageId storage = -1;
        EXPECT_EQ(categoryToStorageId(static_cast<Category>(c.category), storage), c.accepted)
            << c.category;
        if (c.accepted) {
            EXPECT_EQ(storage, c.storage);
        }
    }

    // The walk over the storages goes from ROUTES to RESUME and ends there, which a false return
    // tells.
    StorageId next = -1;
    EXPECT_FALSE(nextStorageId(STORAGE_RESUME, next));
    // ASSERT rather than EXPECT, because comparing next makes sense only after a successful step.
    ASSERT_TRUE(nextStorageId(STORAGE_ROUTES, next));
    EXPECT_EQ(next, STORAGE_RESUME);

}

// Each log vocabulary: every value its table names, and a value it does not name (empty, which
// the lines show as the number).
TEST(DestinationMemoryIds, LogNames) {
    // The name functions take an int so that vocabularies of different enum types fit one loop.
    // The position in names is the value itself: USAGE_DESC stands at index 8 because an empty
    // string holds the place of 7. Removing such a gap would shift every name after it.
    struct Case {
        const char* table;
        std::function<std::string(int)> name;
        std::vector<const char*> names;
        std::vector<int> unnamed;
    } cases[] = {
        {"storage", [](int v) { return std::string(storageIdName(v)); },
         {"LAST", "FAVOURITE", "HOME", "LASTSTART", "OFFICE", "ROUTES", "RESUME"}, {-1, 7, 34}},
        {"engine sort order", [](int v) { return std::string(sortOrderName(v)); },
         {"ALPHABETICAL_ASC", "ALPHABETICAL_DESC", "ACCESS_TIME_DESC", "CREATION_TIME_DESC",
          "ENTRYPOS_ASC", "ENTRYPOS_DESC", "ICON_ALPHABETICAL_ASC", "", "USAGE_DESC"},
         {-1, 7, 9}},
        {"sorting algorithm", [](int v) { return std::string(sortingAlgorithmName(static_cast<Sorting>(v))); },
         {"UNSORTED", "ALPHABETICAL_BY_NAME_ASC", "ALPHABETICAL_BY_NAME_DESC",
          "ALPHABETICAL_BY_ALIAS_ASC", "ALPHABETICAL_BY_ALIAS_DESC",
          "BY_START_GUIDANCE_TIME_NEWEST_FIRST", "BY_START_GUIDANCE_TIME_OLDEST_FIRST",
          "BY_ENTRY_POSITION_ASC", "BY_ENTRY_POSITION_DESC", "BY_ICON_AND_ALPHABETICAL_BY_NAME_ASC",
          "BY_GROUP_AND_ALPHABETICAL_BY_NAME_ASC", "BY_CREATION_TIME_NEWEST_FIRST",
          "BY_CREATION_TIME_OLDEST_FIRST"},
         {13}},
        {"category", [](int v) { return std::string(categoryName(static_cast<Category>(v))); },
         {"HOME", "WORK", "ADDRESS_BOOK"}, {3, 6}},
        {"group", [](int v) { return std::string(groupName(static_cast<Infos::DestinationMemoryGroup>(v))); },
         {"(NONE)", "(CHARGING_STATION)", "(FAMILY)", "(FRIENDS)", "(BUSINESS)", "(RESTAURANT)",
          "(LEISURE)", "(SHOPPING)", "(ACCOMODATION)", "(OTHER)"},
         {12}},
        {"store status", [](int v) { return std::string(storeEntryStatusName(static_cast<Infos::StoreEntryStatus>(v))); },
         {"NOT_STARTED", "OK", "ERROR", "", "", "ENTRY_IS_OFFMAP"}, {3, 4, 6}},
        {"list store status",
         [](int v) { return std::string(requestStatusName(static_cast<Infos::StoreRouteStatus>(v))); },
         {"NOT_STARTED", "OK", "ERROR"}, {3}},
        {"item type", [](int v) { return std::string(itemTypeName(static_cast<Infos::DestinationMemoryItemType>(v))); },
         {"ENTRY", "ROUTE"}, {2}},
        {"request filter", [](int v) { return std::string(requestFilterName(static_cast<Infos::RequestFilter>(v))); },
         {"ENTRY", "ROUTE", "ENTRY_AND_ROUTE_WAYPOINT", "ENTRY_AND_ROUTE"}, {4}},
    };
    for (const Case& c : cases) {
        // The failure messages below carry just the number, so the trace adds which table it
        // belongs to.
        SCOPED_TRACE(c.table);
        for (std::size_t value = 0; value < c.names.size(); ++value)
            EXPECT_EQ(c.name(static_cast<int>(value)), c.names[value]) << value;
        // Negative values and values past the end of a table must give an empty name too, not read
        // outside it.
        for (int value : c.unnamed) EXPECT_EQ(c.name(value), "") << value;
    }
    // In the lines: a value without a name is its number; a group is its number and its name.
    EXPECT_EQ(named(sortOrderName(7), 7), "7");
    // With a name present the number is left out.
    EXPECT_EQ(named(storageIdName(STORAGE_HOME), STORAGE_HOME), "HOME");
    // The parentheses belong to the names in the group table, so an unnamed group such as 12 shows
    // its bare number without empty brackets.
    EXPECT_EQ(groupText(Infos::DestinationMemoryGroup::FRIENDS), "3(FRIENDS)");
    EXPECT_EQ(groupText(static_cast<Infos::DestinationMemoryGroup>(12)), "12");
}

}  // namespace

namespace {

// Below the fixed top bits the id holds the storage in bits 24 to 31, the low byte of the
// destination id in bits 16 to 23 and the low 16 bits of the icon. FAVOURITE (1), 0x1FF and
// 0x12345 thus give 01, FF and 2345. Destinations 0x1FF and 0xFF share an id, so it cannot be
// decoded back to the full destination.
TEST(DestinationMemoryIds, MapIconIdsCarryStorageEntryAndIcon) {
    struct Case {
        StorageId storage;
        std::uint32_t destinationId;
        std::uint64_t iconId;
        std::uint64_t mapIconId;
        std::uint32_t iconType;
    } cases[] = {
        {STORAGE_FAVOURITE, 0x1FF, 0x12345, 0x4000000001FF2345ull, 0x12345 + 101},
        {STORAGE_HOME, 3, 0x100100, 0x4000000002030100ull, 0x100100 + 101},
        {STORAGE_OFFICE, 0x100, 0xFFFFFFFF00000001ull, 0x4000000004000001ull, 102},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mapIconId(c.storage, c.destinationId, c.iconId), c.mapIconId) << std::hex << c.iconId;
        // The type is the low 32 bits of the icon id plus 101: 0xFFFFFFFF00000001 counts as 1 and
        // gives 102.
        EXPECT_EQ(externalIconType(c.iconId), c.iconType) << std::hex << c.iconId;
    }
}

}  // namespace
