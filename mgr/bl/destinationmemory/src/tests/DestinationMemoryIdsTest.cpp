// The identifier scheme and the enumeration tables of the destination memory.

#include "destinationmemory/DestinationMemoryIds.h"

#include <gtest/gtest.h>

namespace {

using namespace bl::mgr::dm;
using Category = Infos::DestinationMemoryEntryCategory;
using Sorting = Infos::SortingAlgorithm;

// An id holds the storage in its upper 32 bits and the destination id in its lower 32, so (2, 17)
// is 0x0000000200000011. Decoding is stricter than that split: 0xFFFF passes as destination id,
// while 0x10005 and anything set above the storage number are refused.
TEST(DestinationMemoryIds, DecodingTakesOnlyWellFormedIds) {
    struct Case {
        DestinationMemoryId id;
        bool accepted;
        StorageId storage;
        std::uint32_t destinationId;
    } cases[] = {
        {makeDestinationMemoryId(2, 17), true, 2, 17},
        {0x0000000600000001ull, true, 6, 1},
        {0x000000010000FFFFull, true, 1, 0xFFFF},
        {0x0000000700000001ull, false, 0, 0},  // no storage 7
        {0x0000000100000000ull, false, 0, 0},  // destination id 0
        // Stray bits would otherwise address another entry: FAVOURITE 5, HOME 3.
        {0x0001000100000005ull, false, 0, 0},
        {0x0001000200010003ull, false, 0, 0},
        {0x0000000100010005ull, false, 0, 0},
        {0x8000000100000005ull, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Preset to values no accepted case expects, so a decode that returns true without filling
        // its outputs fails below.
        StorageId storage = -1;
        std::uint32_t destinationId = 0;
        EXPECT_EQ(decodeDestinationMemoryId(c.id, storage, destinationId), c.accepted)
            << std::hex << c.id;
        // For a refused id only the return value is pinned; callers can't rely on what the outputs
        // then hold.
        if (c.accepted) {
            EXPECT_EQ(storage, c.storage);
            EXPECT_EQ(destinationId, c.destinationId);
        }
    }
}

TEST(DestinationMemoryIds, CompactIds) {
    // The storage takes the top byte and the destination id the lower 24 bits; the 0xAB is cut off
    // so that it can't spill into the storage.
    EXPECT_EQ(makeCompactId(4, 0xAB123456u), 0x04123456u);
    EXPECT_EQ(toCompactId(makeDestinationMemoryId(4, 0x123456)), 0x04123456u);
    EXPECT_EQ(toCompactId(makeDestinationMemoryId(1, 7)), makeCompactId(1, 7));
}

TEST(DestinationMemoryIds, Tables) {
    // Several algorithms share one engine order (0, 1, 3 and 13 all give ALPHABETICAL_ASC), so an
    // order can't be mapped back to its algorithm.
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

    // Categories 3 to 5 have no storage and must be refused rather than fall back to some default.
    struct CategoryCase {
        int category;
        bool accepted;
        StorageId storage;
    } categories[] = {{0, true, STORAGE_HOME},  {1, true, STORAGE_OFFICE},
                      {2, true, STORAGE_FAVOURITE}, {3, false, 0}, {4, false, 0}, {5, false, 0},
                      {6, true, STORAGE_LASTSTART}};
    for (const CategoryCase& c : categories) {
        StorageId storage = -1;
        EXPECT_EQ(categoryToStorageId(static_cast<Category>(c.category), storage), c.accepted)
            << c.category;
        if (c.accepted) {
            EXPECT_EQ(storage, c.storage);
        }
    }

    StorageId next = -1;
    // False ends a walk through the storages, and RESUME, reached from ROUTES, is where it stops.
    EXPECT_FALSE(nextStorageId(STORAGE_RESUME, next));
    ASSERT_TRUE(nextStorageId(STORAGE_ROUTES, next));
    EXPECT_EQ(next, STORAGE_RESUME);

    EXPECT_EQ(storageIdName(STORAGE_LASTSTART), "LASTSTART");
    // Values without a name come out as their decimal number. Order 7 is such a gap below the
    // named 8, and category 6 has a storage but no name.
    EXPECT_EQ(storageIdName(9), "9");
    EXPECT_EQ(sortOrderName(7), "7");
    EXPECT_EQ(sortOrderName(8), "USAGE_DESC");
    EXPECT_EQ(categoryName(static_cast<Category>(2)), "ADDRESS_BOOK");
    EXPECT_EQ(categoryName(static_cast<Category>(6)), "6");
}

}  // namespace

namespace {

// Below the fixed top bits, the id packs the storage from bit 24, the destination id's low 8 bits
// from bit 16 and the icon id's low 16 bits. For HOME, 3 and 0x100100 that gives 02, 03 and 0100;
// destination id 0x100 leaves 00.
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
        // The type is the icon id plus 101 in 32 bits: the upper half of 0xFFFFFFFF00000001 drops
        // out, leaving 1 + 101 = 102.
        EXPECT_EQ(externalIconType(c.iconId), c.iconType) << std::hex << c.iconId;
    }
}

}  // namespace
