/*
 * Checks the bit and byte helpers against fixed values, then when compressMessage() replaces a
 * string by its compressed form. inflateAll() proves that a replaced string still holds the
 * original, and randomBytes() supplies input that barely compresses. The compression switch
 * outlives a single call, so the test that turns it off must turn it on again.
 */
#include "log/Helper.h"
#include "log/IMessageLogger.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <random>

namespace {

using qz::base::log::Helper;
using qz::base::log::IMessageLogger;

TEST(LogHelper, BitsAndBytes) {
    EXPECT_EQ(0xAu, Helper::getBits(0xAB, 4, 4));
    // Offsets at or past the word width need their own handling, because shifting a 32-bit value
    // by 32 or more is undefined in C++. Reading there gives 0, and setBit() with position 40
    // below leaves the word unchanged.
    EXPECT_EQ(0u, Helper::getBits(0xAB, 32, 4));
    // The first argument is the new value and the second the word it goes into, then offset and
    // width. The low three bits of 0x1F, moved up by 2, give 0x1C; the next line clears bits 2 and
    // 3 of 0xFF, giving 0xF3.
    EXPECT_EQ(0x1Cu, Helper::setBits(0x1F, 0, 2, 3));
    EXPECT_EQ(0xF3u, Helper::setBits(0, 0xFF, 2, 2));
    EXPECT_EQ(1u, Helper::testBit(0x8, 3));
    EXPECT_EQ(0u, Helper::testBit(0xFFFFFFFF, 32));
    EXPECT_EQ(0x9u, Helper::setBit(1, 0x1, 3));
    EXPECT_EQ(0x1u, Helper::setBit(0, 0x9, 3));
    EXPECT_EQ(0x9u, Helper::setBit(0, 0x9, 40));
    EXPECT_EQ(0x3412u, Helper::swap16(0x1234));
    EXPECT_EQ(0x78563412u, Helper::swap32(0x12345678));
}

TEST(LogHelper, ByteTexts) {
    struct Case {
        std::vector<uint8_t> bytes;
        // CR, LF and NUL are cut from the end only: the leading NUL in the last case stays. The
        // hex form keeps every byte.
        std::string text;
        std::string hex;
    } cases[] = {
        {{'a', 'b', '\r', '\n', 0, 0}, "ab", "61620d0a0000"},
        {{0, 0, 0, 0}, "", "00000000"},
        {{}, "", ""},
        {{0x00, 0x7F, 0xFF}, std::string("\0\x7f\xff", 3), "007fff"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, Helper::bytesToText(c.bytes));
        EXPECT_EQ(c.hex, Helper::bytesToHex(c.bytes));
    }
}

TEST(LogHelper, DecrementAndTest) {
    volatile uint32_t counter = 2;
    EXPECT_FALSE(Helper::decrementAndTest(counter));
    EXPECT_TRUE(Helper::decrementAndTest(counter));
}

// The 1 MiB buffer must exceed the longest original, here 200100 bytes, or uncompress() reports an
// error. EXPECT is used because ASSERT can't return from a function that yields a value.
std::string inflateAll(const std::string& compressed) {
    std::string out(1 << 20, '\0');
    uLongf length = uLongf(out.size());
    EXPECT_EQ(Z_OK, uncompress(reinterpret_cast<Bytef*>(&out[0]), &length,
                               reinterpret_cast<const Bytef*>(compressed.data()),
                               uLong(compressed.size())));
    out.resize(length);
    return out;
}

std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = char(random());
    return bytes;
}

TEST(LogCompression, KeepsOnlyWorthwhileResults) {
    struct Case {
        const char* what;
        std::string bytes;
        bool replaced;
    } cases[] = {
        {"below the minimum", std::string(99, 'a'), false},
        {"compressible", std::string(1000, 'a'), true},
        {"incompressible", randomBytes(5000, 1), false},
        {"large compressible", std::string(200000, 'b') + randomBytes(100, 2), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = c.bytes;
        EXPECT_EQ(c.replaced, IMessageLogger::compressMessage(bytes, 100));
        if (c.replaced) {
            EXPECT_LT(bytes.size(), c.bytes.size());
            EXPECT_EQ(c.bytes, inflateAll(bytes));
        } else {
            EXPECT_EQ(c.bytes, bytes);
        }
    }
}

TEST(LogCompression, RatioRuleAroundTheThreshold) {
    // 200 bytes of which a varying share is random: the result must follow the rule
    // "saved more than 99 bytes, or ratio at most 0.8" whatever zlib produces.
    for (size_t randomPart = 100; randomPart <= 200; randomPart += 5) {
        SCOPED_TRACE(randomPart);
        const std::string original = randomBytes(randomPart, unsigned(randomPart)) +
                                     std::string(200 - randomPart, 'z');
        // compressBound() gives the worst-case size, so compress() can't run out of room. It then
        // sets length to the size actually used.
        std::string reference(compressBound(uLong(original.size())), '\0');
        uLongf length = uLongf(reference.size());
        ASSERT_EQ(Z_OK, compress(reinterpret_cast<Bytef*>(&reference[0]), &length,
                                 reinterpret_cast<const Bytef*>(original.data()),
                                 uLong(original.size())));
        // The size comparison comes first because the unsigned subtraction would wrap for a grown
        // result. With 200 bytes the ratio decides: it admits up to 160 bytes, while saving more
        // than 99 needs 100 or fewer.
        const bool worth = length < original.size() &&
                           (original.size() - length > 99 ||
                            double(length) / double(original.size()) <= 0.8);
        std::string bytes = original;
        EXPECT_EQ(worth, IMessageLogger::compressMessage(bytes, 100));
    }
}

TEST(LogCompression, SwitchTurnsItOff) {
    EXPECT_TRUE(IMessageLogger::setCompression(false));
    std::string bytes(1000, 'a');
    EXPECT_FALSE(IMessageLogger::compressMessage(bytes, 100));
    EXPECT_EQ(std::string(1000, 'a'), bytes);
    // The setter returns the previous state, hence false here. This call also restores compression
    // for tests that run later in the same process.
    EXPECT_FALSE(IMessageLogger::setCompression(true));
    EXPECT_EQ(IMessageLogger::COMPRESSION_ZLIB, IMessageLogger::compressionType());
}

}  // namespace
