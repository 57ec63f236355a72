/*
 * Writes extended headers to string streams, reads them back and compares bytes and texts.
 * argument() builds arguments without a reader, which tests text rendering apart from parsing. The
 * stream tests cover both payload forms: typed arguments, and a message id followed by raw bytes
 * when m_MessageInfo is 0. The last tests feed truncated, unknown and random bytes and check that
 * reading ends with bounded argument data.
 */
#include "log/ExtendedHeader.h"

#include "DltTender.pb.h"
#include "log/DltTender.h"
#include "strings/Hash.h"
#include "tests/TestMessages.pb.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace {

using namespace qz::base::log;

// The bytes go straight into m_Data without a length prefix, so they must be what a reader would
// leave there, numbers in little-endian order.
std::shared_ptr<StaticArgument> argument(uint32_t type, std::vector<uint8_t> data) {
    auto result = std::make_shared<StaticArgument>(type);
    result->m_Data = std::move(data);
    return result;
}

TEST(DltExtendedHeader, IdsArePaddedCutAndReadBack) {
    struct Case {
        std::string application, context;
        // Built with an explicit length of 10, since the embedded NULs would end a plain literal
        // early. The layout is info byte 1, argument count 0, then two ids of exactly four bytes:
        // "AB" gains two NULs and "LONGER" becomes "LONG".
        std::string bytes;
        std::string readApplication, readContext;
    } cases[] = {
        {"AB", "CTX1", std::string("\x01\x00" "AB\0\0" "CTX1", 10), "AB", "CTX1"},
        {"LONGER", "", std::string("\x01\x00" "LONG" "\0\0\0\0", 10), "LONG", ""},
    };
    for (const Case& c : cases) {
        ExtendedHeader header;
        header.m_ApplicationId = c.application;
        header.m_ContextId = c.context;
        std::ostringstream out;
        header.write(out);
        EXPECT_EQ(c.bytes, out.str());
        std::istringstream in(out.str());
        ExtendedHeader back;
        back.read(in);
        EXPECT_EQ(c.readApplication, back.m_ApplicationId);
        EXPECT_EQ(c.readContext, back.m_ContextId);
        EXPECT_EQ(1, back.m_MessageInfo);
    }
}

// The low digit of the type picks the width: 1, 2, 3 and 4 stand for 1, 2, 4 and 8 bytes. Data is
// little-endian, so {0x01, 0x02, 0, 0} is 1 + 2 * 256 = 513. An integer whose data has another
// width gives an empty text, and a bool byte of 2 still counts as true.
TEST(DltExtendedHeader, ArgumentTexts) {
    struct Case {
        const char* what;
        uint32_t type;
        std::vector<uint8_t> data;
        std::string text;
    } cases[] = {
        {"raw", DLT_TYPE_RAWD, {0x00, 0xAB}, "[00ab]"},
        {"string", DLT_TYPE_STRG, {'a', 'b', 'c', '\r', '\n', 0, 0}, "abc"},
        {"uint8", DLT_TYPE_UINT | 1, {65}, "65"},
        {"sint16", DLT_TYPE_SINT | 2, {0xFE, 0xFF}, "-2"},
        {"uint32", DLT_TYPE_UINT | 3, {0x01, 0x02, 0, 0}, "513"},
        {"sint64", DLT_TYPE_SINT | 4, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "-1"},
        {"uint with wrong length", DLT_TYPE_UINT | 3, {1, 2}, ""},
        {"bool", DLT_TYPE_BOOL | 1, {2}, "true"},
        {"false", DLT_TYPE_BOOL | 1, {0}, "false"},
        {"float", DLT_TYPE_FLOA | 3, {0x00, 0x00, 0xC0, 0x3F}, "1.5"},
        {"double", DLT_TYPE_FLOA | 4, {0, 0, 0, 0, 0, 0, 0x04, 0x40}, "2.5"},
        {"empty", DLT_TYPE_STRG, {}, ""},
        {"trace info", DLT_TYPE_TRAI, {'x'}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.text, argument(c.type, c.data)->toText());
    }
    EXPECT_EQ("ID=7 0102", NonStaticArgument(7, {0x01, 0x02}).toText());
}

TEST(DltExtendedHeader, HeaderTextQuotesOnlyAmongSeveralArguments) {
    ExtendedHeader one;
    one.m_Arguments.push_back(argument(DLT_TYPE_STRG, {'a', ' ', 'b'}));
    one.m_ArgumentCount = 1;
    std::string text;
    ASSERT_TRUE(one.toText(text));
    EXPECT_EQ("a b", text);

    ExtendedHeader two;
    two.m_Arguments.push_back(argument(DLT_TYPE_STRG, {'a', ' ', 'b'}));
    two.m_Arguments.push_back(argument(DLT_TYPE_STRG, {}));
    two.m_Arguments.push_back(argument(DLT_TYPE_UINT | 1, {9}));
    two.m_ArgumentCount = 3;
    ASSERT_TRUE(two.toText(text));
    // Blanks separate the arguments, so one that contains a blank needs the quotes to stay a
    // single item, and without [null] the empty one would vanish.
    EXPECT_EQ("\"a b\" [null] 9", text);

    ExtendedHeader nonVerbose;
    nonVerbose.m_MessageInfo = 0;
    EXPECT_FALSE(nonVerbose.toText(text));
}

TEST(DltExtendedHeader, WrittenArgumentsReadBack) {
    ExtendedHeader header;
    header.m_ApplicationId = "APP";
    header.m_ContextId = "CTX";
    // Read as little-endian, these bytes are 0x50524F54, the 1347571540 expected in the text
    // below.
    header.m_Arguments.push_back(argument(DLT_TYPE_SINT | 3, {0x54, 0x4F, 0x52, 0x50}));
    header.m_Arguments.push_back(argument(DLT_TYPE_STRG, {'h', 'i', 0}));
    header.m_Arguments.push_back(argument(DLT_TYPE_RAWD, {1, 2, 3}));
    header.m_ArgumentCount = 3;
    std::ostringstream out;
    out << "prefix";
    header.write(out);

    std::istringstream in(out.str());
    // The prefix moves the header to offset 6. Its 10 bytes put the first argument at 16, the
    // offset handed to readArguments().
    in.seekg(6);
    ExtendedHeader back;
    back.read(in);
    ASSERT_TRUE(back.readArguments(16, uint32_t(out.str().size() - 16), 0, in));
    std::string text;
    ASSERT_TRUE(back.toText(text));
    EXPECT_EQ("1347571540 hi [010203]", text);
    EXPECT_TRUE(back.isProtobufPayload());
    EXPECT_TRUE(back.readArguments(0, 0, 0, in)) << "arguments present: nothing is read";
}

// A non-verbose payload is a four-byte message id and then free bytes. Flag 0x02 makes the id
// big-endian, so 07 00 00 00 with flags 0 and 00 00 00 07 with 0x02 both give 7. Three bytes can't
// hold an id, and the read fails.
TEST(DltExtendedHeader, NonVerbosePayload) {
    struct Case {
        uint8_t flags;
        std::string payload;
        bool ok;
        std::string text;
    } cases[] = {
        {0, std::string("\x07\x00\x00\x00\x01\x02", 6), true, "ID=7 0102"},
        {0x02, std::string("\x00\x00\x00\x07\xff", 5), true, "ID=7 ff"},
        {0, std::string("\x07\x00\x00", 3), false, ""},
    };
    for (const Case& c : cases) {
        ExtendedHeader header;
        header.m_MessageInfo = 0;
        std::istringstream in(c.payload);
        EXPECT_EQ(c.ok, header.readArguments(0, uint32_t(c.payload.size()), c.flags, in));
        if (c.ok) {
            ASSERT_EQ(1u, header.m_Arguments.size());
            EXPECT_EQ(c.text, header.m_Arguments[0]->toText());
        }
    }
}

TEST(DltExtendedHeader, TruncatedOrUnknownInputDoesNotCrash) {
    // A string announcing 100 bytes with 2 present, then nothing: zero-filled, and reading
    // stops at the argument whose data came out empty.
    std::string bytes("\x00\x02\x00\x00\x64\x00" "ab", 8);
    ExtendedHeader header;
    // The input is a four-byte type, the two-byte length 64 00, which is 100, and two characters.
    // Of the five arguments announced two result: the zero-filled one, and the empty one that ends
    // the reading.
    header.m_ArgumentCount = 5;
    std::istringstream in(bytes);
    ASSERT_TRUE(header.readArguments(0, uint32_t(bytes.size()), 0, in));
    ASSERT_EQ(2u, header.m_Arguments.size());
    EXPECT_EQ(100u, header.m_Arguments[0]->m_Data.size());
    EXPECT_EQ("ab", header.m_Arguments[0]->toText());

    std::string unknown("\x00\x00\x00\x00", 4);
    ExtendedHeader other;
    other.m_ArgumentCount = 2;
    std::istringstream unknownIn(unknown);
    // An unknown type still returns true; the caller sees it as a single empty argument in place
    // of the two announced.
    EXPECT_TRUE(other.readArguments(0, 4, 0, unknownIn));
    ASSERT_EQ(1u, other.m_Arguments.size());
    EXPECT_TRUE(other.m_Arguments[0]->m_Data.empty());
}

// setMessage() raises m_ArgumentCount itself. The first argument is the hash of the full type name
// with seed 0, the second the serialised bytes.
TEST(DltExtendedHeader, SetMessageAppendsTenderHashAndBytes) {
    NDltTender::DltTender tender = makeDltTender();
    ExtendedHeader header;
    header.setMessage(tender);
    ASSERT_EQ(2u, header.m_Arguments.size());
    EXPECT_EQ(2, header.m_ArgumentCount);
    uint32_t hash = 0;
    ASSERT_TRUE(static_cast<StaticArgument&>(*header.m_Arguments[0]).getUInt32(hash));
    EXPECT_EQ(qz::base::strings::hash("NDltTender.DltTender", 0), hash);
    const std::string serialised = tender.SerializeAsString();
    EXPECT_EQ(std::vector<uint8_t>(serialised.begin(), serialised.end()),
              header.m_Arguments[1]->m_Data);

    // With its required field unset the message can't be serialised, and the header must stay
    // without arguments, not even a lone hash.
    qztest::Required incomplete;
    ExtendedHeader none;
    none.setMessage(incomplete);
    EXPECT_TRUE(none.m_Arguments.empty());
}

}  // namespace

namespace {

TEST(DltExtendedHeader, RandomStoredBytesNeverCrashTheReader) {
    // The fixed seed lets a failing round be repeated. Inputs have 0 to 63 bytes, sometimes too
    // few for the header, and the offset of up to 79 can lie past their end.
    std::mt19937 random(11);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(size_t(random() % 64), '\0');
        for (char& c : bytes) c = char(random());
        std::istringstream in(bytes);
        ExtendedHeader header;
        header.read(in);
        std::string text;
        header.readText(uint64_t(random() % 80), uint32_t(random()), uint8_t(random()), in, text);
        // The size passed above spans the full 32-bit range, so this bound would catch argument
        // storage sized from it instead of from a 16-bit length.
        for (const auto& argument : header.m_Arguments) EXPECT_LE(argument->m_Data.size(), 65535u + 16u);
    }
}

}  // namespace
