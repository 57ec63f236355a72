#include "strings/Hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace qz {
namespace base {
namespace strings {
namespace {

struct HashCase {
    std::string text;
    unsigned seed;
    uint32_t expected;
};

// The first five are the published lookup2 reference values (seed 0). The others pin the
// empty-input rule (one mix of the initial state), a whole block with an empty tail, and seeds.
const HashCase kHashCases[] = {
    {"foobar", 0, 0x9D3FFA02u},
    {"hello world", 0, 0x1AA919E6u},
    {"           ", 0, 0xF55976FAu},
    {"1234567890abcdefghijklmnopqstuvwxyz", 0, 0x49EAEE3Eu},
    {"This is the time for all good men to come to the aid of their country", 0, 0xCF874E3Du},
    {"", 0, 0xBD49D10Du},
    {"", 1, 0x6DDFB8C9u},
    {"", 0x12345678u, 0x3DF641A9u},
    {"abcdefghijkl", 0, 0x0B1B3EA5u},
    {"abcdefghijkl", 7, 0xC187AB7Bu},
    {"foobar", 1, 0xF1973AF4u},
};

TEST(Hash, MatchesGoldenValuesForAllOverloads) {
    for (const HashCase& c : kHashCases) {
        SCOPED_TRACE("\"" + c.text + "\" seed " + std::to_string(c.seed));
        EXPECT_EQ(hash(c.text, c.seed), c.expected);
        EXPECT_EQ(hash(c.text.c_str(), c.seed), c.expected);
        EXPECT_EQ(hash(static_cast<const void*>(c.text.data()), unsigned(c.text.size()), c.seed),
                  c.expected);
    }
}

TEST(Hash, NullDataHashesAsEmptyWhateverTheLength) {
    for (unsigned seed : {0u, 1u, 0x12345678u}) {
        SCOPED_TRACE(seed);
        const uint32_t empty = hash(std::string(), seed);
        EXPECT_EQ(hash(static_cast<const void*>(nullptr), 0, seed), empty);
        EXPECT_EQ(hash(static_cast<const void*>(nullptr), 100, seed), empty);
        EXPECT_EQ(hash(static_cast<const char*>(nullptr), seed), empty);
    }
}

TEST(Hash, EveryTailLengthAndEveryByteCounts) {
    // Flipping any one byte of texts of 1 to 25 bytes (every tail length, with and without whole
    // blocks) must change the hash; a tail byte dropped by the switch would not.
    std::string text;
    for (int length = 1; length <= 25; ++length) {
        text.push_back(static_cast<char>('a' + length % 26));
        const uint32_t base = hash(text, 0);
        for (int i = 0; i < length; ++i) {
            SCOPED_TRACE("length " + std::to_string(length) + " byte " + std::to_string(i));
            std::string changed = text;
            changed[i] = static_cast<char>(changed[i] ^ 0x01);
            EXPECT_NE(hash(changed, 0), base);
        }
    }
}

TEST(Hash, EmbeddedZeroBytesCountInStringOverload) {
    const std::string withZero("ab\0cd", 5);
    EXPECT_NE(hash(withZero, 0), hash("ab", 0));
    EXPECT_EQ(hash(withZero.c_str(), 0), hash("ab", 0));
}

TEST(Hash, IntHashesItsLittleEndianBytes) {
    const unsigned char bytes[4] = {0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ(hashInt(0x12345678u, 0), 0x1D6287DEu);
    EXPECT_EQ(hashInt(0x12345678u, 99), 0x97BB833Au);
    EXPECT_EQ(hashInt(0x12345678u, 99), hash(static_cast<const void*>(bytes), 4, 99));
}

}  // namespace
}  // namespace strings
}  // namespace base
}  // namespace qz
