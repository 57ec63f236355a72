/*
 * Checks the MD5 provider against known digests, then its refusals and the comparison of digests.
 * Expected values are lowercase hexadecimal and are matched as text, so a mismatch prints
 * readably. Each test builds its own provider and has to call create before a computation can
 * succeed.
 */
#include "basics/MD5DigestProvider.h"

#include "strings/StringUtils.h"

#include <gtest/gtest.h>

#include <string>

using qz::base::basics::MD5DigestProvider;

namespace {

std::string hexOf(const MD5DigestProvider::Digest& digest) {
    return qz::base::strings::toHex(digest.bytes(), digest.size(), false);
}

struct DigestCase {
    const char* input;
    const char* digest;
};

}  // namespace

TEST(MD5DigestProvider, ComputesTheRfc1321TestSuite) {
    // The lengths matter as well as the contents: 62 bytes plus MD5's padding byte and 8-byte
    // length exceed one 64-byte block, and the 80-digit input fills a whole block before its tail.
    const DigestCase cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
         "0",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    MD5DigestProvider provider;
    ASSERT_TRUE(provider.create());
    // One provider for all inputs: nothing may carry over from one computation to the next.
    for (const DigestCase& c : cases) {
        SCOPED_TRACE(c.input);
        MD5DigestProvider::Digest digest;
        const std::string input = c.input;
        ASSERT_TRUE(provider.compute(input.data(), input.size(), &digest));
        EXPECT_EQ(c.digest, hexOf(digest));
    }
}

TEST(MD5DigestProvider, RefusesWithoutCreationOrOutput) {
    MD5DigestProvider provider;
    MD5DigestProvider::Digest digest;
    EXPECT_FALSE(provider.compute("abc", 3, &digest));
    // A refused call must leave the output untouched, so it still equals a newly constructed
    // digest.
    EXPECT_EQ(MD5DigestProvider::Digest(), digest);

    ASSERT_TRUE(provider.create());
    EXPECT_FALSE(provider.compute("abc", 3, nullptr));
    provider.destroy();
    EXPECT_FALSE(provider.compute("abc", 3, &digest));
    EXPECT_EQ(MD5DigestProvider::Digest(), digest);
}

TEST(MD5DigestProvider, DigestsCompareByAllSixteenBytes) {
    MD5DigestProvider provider;
    ASSERT_TRUE(provider.create());
    MD5DigestProvider::Digest a;
    MD5DigestProvider::Digest b;
    ASSERT_TRUE(provider.compute("abc", 3, &a));
    ASSERT_TRUE(provider.compute("abc", 3, &b));
    EXPECT_EQ(16u, a.size());
    EXPECT_EQ(a, b);
    // Flips the lowest bit of the last byte, 0x72 to 0x73 for "abc"; a comparison that stopped
    // before byte 15 would still report equality.
    b.bytes()[15] ^= 1;
    EXPECT_NE(a, b);
    a.clear();
    EXPECT_EQ(std::string(32, '0'), hexOf(a));
}
