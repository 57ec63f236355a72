// The get-messages body layout, checked by decrypting with the cipher directly, and replies
// built here by hand.

#include "tpeg/BLTpegWrapping.h"

#include <cryptopp/aes.h>
#include <cryptopp/filters.h>
#include <cryptopp/gzip.h>
#include <cryptopp/modes.h>
#include <gtest/gtest.h>

#include <string>

namespace bl {
namespace mgr {
namespace tpeg {
namespace {

// Wrapping puts a 16-byte vector in front of an AES-CBC encrypted frame, which holds a 4-byte
// little-endian length, a gzip member and zero padding; unwrapping goes the other way. The helpers
// here build and open that layout without the tested functions, because a round trip alone would
// not notice a mistake made alike in both directions. Input that cannot be unwrapped gives an
// empty result, not an exception, and the tests vary one defect at a time to show it.
const Bytes KEY{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff, 0x42};  // 17: only 16 are used
// One AES block long, as CBC needs. It stands unencrypted at the start of a body.
const Bytes VECTOR{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

std::string gzip(const std::string& text) {
    std::string out;
    // The whole text is pumped through in the constructor, so the output is complete when this
    // statement ends. Each Crypto++ filter owns the one attached to it, so nothing here needs a
    // delete.
    CryptoPP::StringSource(text, true, new CryptoPP::Gzip(new CryptoPP::StringSink(out)));
    return out;
}

std::string gunzip(const std::string& data) {
    std::string out;
    CryptoPP::StringSource(data, true, new CryptoPP::Gunzip(new CryptoPP::StringSink(out)));
    return out;
}

// Adds and removes no padding, so the size must be a multiple of 16 and the zeros after the member
// stay visible to the caller.
Bytes decrypt(const Bytes& vector, const Bytes& part) {
    Bytes plain(part);
    CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption aes(KEY.data(), 16, vector.data());
    aes.ProcessData(plain.data(), plain.data(), plain.size());
    return plain;
}

// Works in place on its own copy. The size must be a multiple of 16, which replyBody sees to.
Bytes encrypt(const Bytes& vector, Bytes plain) {
    CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption aes(KEY.data(), 16, vector.data());
    aes.ProcessData(plain.data(), plain.data(), plain.size());
    return plain;
}

Bytes littleEndian(std::int32_t value) {
    // Shifting the unsigned value is well defined for negative lengths too: -1 gives four bytes of
    // 0xff, and 1000 gives e8 03 00 00.
    const auto v = static_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

// A text whose gzip member has the wanted length modulo 16.
std::string textCompressingTo(std::size_t remainder) {
    std::string text;
    // Adds one letter at a time and compresses again until the size fits. The letters step through
    // the alphabet by 15 (a, p, e, ...), so the text is the same in every run.
    for (unsigned i = 0; i < 2000; ++i) {
        text += static_cast<char>('a' + (i * 7919u) % 26);
        if (gzip(text).size() % 16 == remainder) return text;
    }
    // Marks the test as failed but does not stop it, hence the return after it.
    ADD_FAILURE() << "no text compresses to " << remainder << " modulo 16";
    return text;
}

// Body of a reply: vector, then the frame of the gzip member padded with zeros and encrypted.
Bytes replyBody(const std::string& member, std::int32_t framedLength) {
    // The length is a parameter of its own so that a test can state a wrong one, such as -1 or
    // 1000, around a good member.
    Bytes frame = littleEndian(framedLength);
    frame.insert(frame.end(), member.begin(), member.end());
    // Rounds up to whole blocks: 30 bytes become 32, while 32 stay 32 with no extra block, unlike
    // in the request layout.
    frame.resize((frame.size() + 15) / 16 * 16, 0);
    Bytes body(VECTOR);
    const Bytes part = encrypt(VECTOR, frame);
    body.insert(body.end(), part.begin(), part.end());
    return body;
}

TEST(BLTpegWrappingTest, RequestBodyIsVectorThenEncryptedLengthFramedGzip) {
    // Compressed length 12 mod 16 makes an aligned frame (one extra plain zero block);
    // 13 mod 16 makes a frame that the padding aligns (all encrypted).
    for (const std::size_t remainder : {std::size_t{12}, std::size_t{13}}) {
        SCOPED_TRACE(remainder);
        const std::string text = textCompressingTo(remainder);
        const std::size_t compressed = gzip(text).size();
        const std::size_t frame = compressed + 4;
        const Bytes body = wrapTpegRequest(text, KEY, VECTOR);

        // Two examples: 28 compressed bytes make a frame of 32, and the formula adds a full block
        // to give 48; 29 make a frame of 33, which also gives 48. Both bodies are then 64 bytes
        // long.
        ASSERT_EQ(16 + (frame + 16) / 16 * 16, body.size());
        EXPECT_EQ(VECTOR, Bytes(body.begin(), body.begin() + 16));
        // The part that is really encrypted: 32 bytes in the first example and 48 in the second.
        const std::size_t encrypted = (frame + 15) / 16 * 16;
        const Bytes plain = decrypt(VECTOR, Bytes(body.begin() + 16, body.begin() + 16 + encrypted));
        EXPECT_EQ(littleEndian(static_cast<std::int32_t>(compressed)), Bytes(plain.begin(), plain.begin() + 4));
        EXPECT_EQ(text, gunzip(std::string(plain.begin() + 4, plain.begin() + 4 + compressed)));
        // The padding is 15 zeros when the remainder is 13 and none when it is 12.
        EXPECT_EQ(Bytes(encrypted - frame, 0), Bytes(plain.begin() + frame, plain.end()));
        // The extra block is looked at in the body itself, not in the decrypted text, because it
        // is sent unencrypted.
        if (remainder == 12)
            EXPECT_EQ(Bytes(16, 0), Bytes(body.end() - 16, body.end()));
        else
            EXPECT_EQ(body.size(), 16 + encrypted);
    }
}

TEST(BLTpegWrappingTest, ShortKeyWrapsAndUnwrapsToNothing) {
    const Bytes shortKey(KEY.begin(), KEY.begin() + 15);
    EXPECT_TRUE(wrapTpegRequest("<get-messages/>", shortKey, VECTOR).empty());
    // A valid body under the full key, so only the missing 16th byte can be the reason for the
    // empty result.
    const Bytes body = replyBody(gzip("data"), static_cast<std::int32_t>(gzip("data").size()));
    EXPECT_TRUE(unwrapTpegReply(body.data(), body.size(), shortKey).empty());
}

TEST(BLTpegWrappingTest, ReplyUnwrapsToTheGzipContent) {
    // 14 bytes with the zero counted. The space after \x02 is needed: a "b" right behind it would
    // be read as another hex digit.
    const std::string data("TPEG\0\x01\x02 binary", 14);
    const std::string member = gzip(data);
    const Bytes body = replyBody(member, static_cast<std::int32_t>(member.size()));
    EXPECT_EQ(Bytes(data.begin(), data.end()), unwrapTpegReply(body.data(), body.size(), KEY));
    // Our own request layout, zero block included, unwraps as well.
    const Bytes request = wrapTpegRequest(data, KEY, VECTOR);
    EXPECT_EQ(Bytes(data.begin(), data.end()), unwrapTpegReply(request.data(), request.size(), KEY));
}

TEST(BLTpegWrappingTest, BadRepliesUnwrapToNothing) {
    const std::string member = gzip("payload");
    const auto length = static_cast<std::int32_t>(member.size());
    // Length and encryption are right and only the content is not gzip, so this case gets as far
    // as the inflating step.
    Bytes corrupt = replyBody(std::string(member.size(), 'x'), length);
    Bytes misaligned = replyBody(member, length);
    // Leaves 20 bytes after the vector, which is not a whole number of blocks.
    misaligned.resize(16 + 20);
    // Each case ends in the same empty result. That includes a valid member with no content, so a
    // caller cannot tell it from a broken reply.
    struct Case {
        const char* name;
        Bytes body;
    } cases[] = {
        {"only the vector", VECTOR},
        {"encrypted part of 20 bytes", misaligned},
        {"negative length", replyBody(member, -1)},
        {"length beyond the plain text", replyBody(member, 1000)},
        {"not a gzip member", corrupt},
        {"empty gzip content", replyBody(gzip(""), static_cast<std::int32_t>(gzip("").size()))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(unwrapTpegReply(c.body.data(), c.body.size(), KEY).empty());
    }
}

// A small member whose content is large is inflated up to the bound and no further: past it the
// reply is refused whole, never cut; a reply that does not unwrap is not too large.
TEST(BLTpegWrappingTest, DataInflatingPastTheBoundIsRefused) {
    const std::string data(1 << 20, '\0');
    const std::string member = gzip(data);
    // Confirms that 1 MiB of zeros shrinks to under 4 KB, so the reply is small and only its
    // content is large.
    ASSERT_LT(member.size(), 4096u);
    const Bytes body = replyBody(member, static_cast<std::int32_t>(member.size()));
    const struct {
        const char* name;
        Bytes body;
        // Applies to the inflated data and is inclusive: 1048576 passes and 1048575 refuses.
        std::size_t bound;
        bool tooLarge;
        Bytes unwrapped;
    } cases[] = {
        {"a bound of the data's size", body, data.size(), false, Bytes(data.begin(), data.end())},
        {"one byte less", body, data.size() - 1, true, Bytes()},
        {"less than the compressed member", body, 1024, true, Bytes()},
        {"not a gzip member", replyBody(std::string(member.size(), 'x'), static_cast<std::int32_t>(member.size())),
         1024, false, Bytes()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of the expected value, so the call has to set the flag in both
        // directions, false included.
        bool tooLarge = !c.tooLarge;
        EXPECT_EQ(c.unwrapped, unwrapTpegReply(c.body.data(), c.body.size(), KEY, c.bound, &tooLarge));
        EXPECT_EQ(c.tooLarge, tooLarge);
    }
}

TEST(BLTpegWrappingTest, HexKeyDecodesTwoDigitsPerByte) {
    // Upper and lower case digits are both accepted. The 17th byte of KEY is left out, as the text
    // has 32 digits.
    EXPECT_EQ(Bytes(KEY.begin(), KEY.begin() + 16), decodeHexKey("00112233445566778899AABBccddeeff"));
    // An odd count or a character that is no hex digit voids the whole key: "001" does not give
    // its first byte.
    for (const char* bad : {"", "0", "0g", "001"}) EXPECT_TRUE(decodeHexKey(bad).empty()) << bad;
}

}  // namespace
}  // namespace tpeg
}  // namespace mgr
}  // namespace bl
