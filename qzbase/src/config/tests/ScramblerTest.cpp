#include "DecryptionFilters.h"
#include "config/EncryptionFilterBase.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace qz {
namespace base {
namespace config {
namespace {

using crypt::EncryptionFilterBase;

std::string allByteValues() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes.push_back(static_cast<char>(i));
    }
    return bytes + bytes;
}

std::string encoded(std::string bytes) {
    EncryptionFilterBase().encode(&bytes[0], bytes.size());
    return bytes;
}

std::string marker() {
    return std::string(reinterpret_cast<const char*>(crypt::SCRAMBLED_FILE_MARKER),
                       crypt::SCRAMBLED_FILE_MARKER_SIZE);
}

TEST(ConfigScrambler, EmptyOrNullBufferIsRefusedAndUnchanged) {
    EncryptionFilterBase scrambler;
    char byte = 'x';
    EXPECT_FALSE(scrambler.decode(nullptr, 5));
    EXPECT_FALSE(scrambler.encode(nullptr, 5));
    EXPECT_FALSE(scrambler.decode(&byte, 0));
    EXPECT_FALSE(scrambler.encode(&byte, 0));
    EXPECT_EQ('x', byte);
}

TEST(ConfigScrambler, DecodeRestoresWhatEncodeScrambled) {
    const std::string buffers[] = {"a", "key = value\n", std::string(3, '\0'), allByteValues(),
                                   std::string(70000, 'z')};
    for (const std::string& original : buffers) {
        SCOPED_TRACE(original.size());
        std::string bytes = original;
        EncryptionFilterBase scrambler;
        ASSERT_TRUE(scrambler.encode(&bytes[0], bytes.size()));
        if (original.size() > 1) {
            EXPECT_NE(original, bytes);
        }
        // The same object twice: every call starts again at the seed.
        ASSERT_TRUE(scrambler.decode(&bytes[0], bytes.size()));
        EXPECT_EQ(original, bytes);
    }
}

// Scrambled files on devices were written with these constants; a change makes them unreadable.
TEST(ConfigScrambler, ScrambledBytesStayTheSameAcrossReleases) {
    const std::string bytes = encoded("a = 1\n");
    const unsigned char expected[] = {0x83, 0xFC, 0x78, 0xBB, 0xEF, 0x96};
    ASSERT_EQ(sizeof(expected), bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        EXPECT_EQ(expected[i], static_cast<unsigned char>(bytes[i])) << "byte " << i;
    }
}

TEST(ConfigScrambler, DecodingInTwoCallsDiffersFromOneCall) {
    const std::string scrambled = encoded("first half|second half");
    std::string whole = scrambled;
    EncryptionFilterBase().decode(&whole[0], whole.size());
    std::string split = scrambled;
    EncryptionFilterBase scrambler;
    scrambler.decode(&split[0], 10);
    scrambler.decode(&split[10], split.size() - 10);
    EXPECT_EQ("first half|second half", whole);
    EXPECT_EQ(whole.substr(0, 10), split.substr(0, 10));
    EXPECT_NE(whole.substr(10), split.substr(10));
}

TEST(ConfigScrambler, ChangedByteGarblesTheBytesAfterIt) {
    std::string scrambled = encoded("abcdefgh");
    scrambled[2] = static_cast<char>(scrambled[2] ^ 0x01);
    EncryptionFilterBase().decode(&scrambled[0], scrambled.size());
    EXPECT_EQ("ab", scrambled.substr(0, 2));
    EXPECT_NE("cdefgh", scrambled.substr(2));
}

template <typename Filter>
std::string readThrough(const std::string& input) {
    std::istringstream source(input);
    Filter filter(crypt::SCRAMBLED_FILE_MARKER, crypt::SCRAMBLED_FILE_MARKER_SIZE);
    detail::FilteringStreamBuf<Filter> buffer(*source.rdbuf(), filter);
    std::istream in(&buffer);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

struct FilterCase {
    const char* name;
    std::string input;
    std::string autoOutput;
    std::string binaryOutput;
};

TEST(ConfigScrambler, StreamFiltersHandleMarkerAndPlainInput) {
    const std::string plain = "a = 1\nb = 2\n";
    const FilterCase cases[] = {
        {"scrambled file", marker() + encoded(plain), plain, plain},
        {"plain file", plain, plain, ""},
        {"marker only", marker(), "", ""},
        {"empty file", "", "", ""},
        {"marker cut short", marker().substr(0, 4), marker().substr(0, 4), ""},
        {"marker broken in its last byte", marker().substr(0, 5) + "Xrest",
         marker().substr(0, 5) + "Xrest", ""},
        {"long binary", marker() + encoded(allByteValues()), allByteValues(), allByteValues()},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.autoOutput, readThrough<AutoDecryptionFilter>(c.input));
        EXPECT_EQ(c.binaryOutput, readThrough<BinaryDecryptionFilter>(c.input));
    }
}

}  // namespace
}  // namespace config
}  // namespace base
}  // namespace qz
