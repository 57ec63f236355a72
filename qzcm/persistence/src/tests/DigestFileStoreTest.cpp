/*
 * Pins down the file format and the failure behaviour of the store that keeps a digest beside its
 * value. The tests write through a store or put raw bytes at the key's path, then check the
 * result, the output vector and what is on disk. A stored file is a data field followed by a
 * digest field, both tagged and length-prefixed. A refused file is moved to the same name with
 * .bad added, while a cleared file simply reads as missing.
 */
#include "StoreTestSupport.h"

#include "blpersistency/FilePersistency.h"
#include "log/Context.h"
#include "persistency/FilePersistence.h"
#include "qztest/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using persisttest::StoreTest;
using qz::base::log::LEVEL_ERROR;
using qz::mgr::system::persistence::FilePersistence;

namespace {

const char KEY[] = "freeTextSearchInputHistory";
const std::string DIGEST_OF_ABC = "900150983cd24fb0d6963f7d28e17f72";
const std::string DIGEST_OF_NOTHING = "d41d8cd98f00b204e9800998ecf8427e";

class DigestFileStore : public StoreTest {};

}  // namespace

TEST_F(DigestFileStore, StoresTheValueWithItsDigest) {
    ASSERT_TRUE(FilePersistence(KEY).write(bytes("abc")));
    // 0x0A and 0x12 tag the two fields; 3 is the length of abc and 0x20 stands for the 32
    // characters of the digest. The literal is split before abc because a, b and c are hex digits
    // and would be taken into the escape.
    EXPECT_EQ(std::string("\x0A\x03" "abc\x12\x20") + DIGEST_OF_ABC, qztest::readFile(fileOf(KEY)));
    EXPECT_EQ(0600u, mode(fileOf(KEY)));

    std::vector<std::uint8_t> out;
    ASSERT_TRUE(FilePersistence(KEY).read(out));
    EXPECT_EQ(bytes("abc"), out);
    EXPECT_EQ(DIGEST_OF_ABC, FilePersistence::digestOf(bytes("abc")));
    EXPECT_EQ(DIGEST_OF_NOTHING, FilePersistence::digestOf({}));
}

TEST_F(DigestFileStore, AValueChangedOnDiskIsRefusedAndSetAside) {
    ASSERT_TRUE(FilePersistence(KEY).write(bytes("history entry")));
    std::string content = qztest::readFile(fileOf(KEY));
    // Turns h (0x68) into H (0x48). The tag and length in bytes 0 and 1 stay intact, so the file
    // still parses and only the digest can reveal the change.
    content[2] ^= 0x20;  // first byte of the data field
    m_Temp.write(std::string("persist/ByteVector.DataVector-") + KEY + ".persistency.bin", content);

    std::vector<std::uint8_t> out = bytes("old");
    EXPECT_FALSE(FilePersistence(KEY).read(out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(exists(fileOf(KEY)));
    EXPECT_EQ(content, qztest::readFile(fileOf(KEY) + ".bad"));
    EXPECT_TRUE(m_Log.has(LEVEL_ERROR, "'" + fileOf(KEY) + "' does not match its digest; kept as '" +
                                           fileOf(KEY) + ".bad'"));

    // The key is usable again at once.
    ASSERT_TRUE(FilePersistence(KEY).write(bytes("fresh")));
    ASSERT_TRUE(FilePersistence(KEY).read(out));
    EXPECT_EQ(bytes("fresh"), out);
}

TEST_F(DigestFileStore, ReadsFilesTheBLStoreWroteAndTheOtherWayRound) {
    ASSERT_TRUE(bl::mgr::persistency::FilePersistency("from-bl").write(bytes("bl value")));
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(FilePersistence("from-bl").read(out));
    EXPECT_EQ(bytes("bl value"), out);

    ASSERT_TRUE(FilePersistence("from-digest").write(bytes("digest value")));
    ASSERT_TRUE(bl::mgr::persistency::FilePersistency("from-digest").read(out));
    EXPECT_EQ(bytes("digest value"), out);
}

TEST_F(DigestFileStore, EmptyValueRoundTripsAndClearLeavesAFileThatReadsAsMissing) {
    ASSERT_TRUE(FilePersistence(KEY).write({}));
    // An empty value is stored without a data field but with a digest, which sets it apart from
    // the zero-length file that clear() leaves.
    EXPECT_EQ(std::string("\x12\x20") + DIGEST_OF_NOTHING, qztest::readFile(fileOf(KEY)));
    std::vector<std::uint8_t> out = bytes("old");
    ASSERT_TRUE(FilePersistence(KEY).read(out));
    EXPECT_TRUE(out.empty());

    ASSERT_TRUE(FilePersistence(KEY).clear());
    ASSERT_TRUE(exists(fileOf(KEY)));
    EXPECT_EQ("", qztest::readFile(fileOf(KEY)));
    out = bytes("old");
    EXPECT_FALSE(FilePersistence(KEY).read(out));
    // A missing value leaves the output alone, unlike a digest mismatch, which empties it.
    EXPECT_EQ(bytes("old"), out);

    EXPECT_TRUE(FilePersistence(KEY).remove());
    EXPECT_FALSE(exists(fileOf(KEY)));
    // Removing an absent file counts as success.
    EXPECT_TRUE(FilePersistence(KEY).remove());
}

TEST_F(DigestFileStore, ChecksEveryFieldCombination) {
    struct ReadCase {
        const char* what;
        std::string content;
        bool ok;
        std::string out;  // "untouched" when the output must stay as it was
        bool keptAside;
    };
    // The short digest 9 is the first character of the right one, so a comparison limited to the
    // stored length would accept it. In the last case the length 9 exceeds the three bytes that
    // follow.
    const ReadCase cases[] = {
        {"data and good digest", std::string("\x0A\x03" "abc\x12\x20") + DIGEST_OF_ABC, true, "abc",
         false},
        {"data without digest", std::string("\x0A\x03" "abc"), true, "abc", false},
        {"data and short digest", std::string("\x0A\x03" "abc\x12\x01" "9"), false, "", true},
        {"digest of nothing without data", std::string("\x12\x20") + DIGEST_OF_NOTHING, true, "",
         false},
        {"other digest without data", std::string("\x12\x20") + DIGEST_OF_ABC, false, "", true},
        {"neither field", std::string("\x18\x01"), false, "untouched", true},
        {"does not parse", std::string("\x0A\x09" "abc"), false, "untouched", true},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is replaced and a .bad from the previous case deleted, so keptAside speaks for
        // this case alone.
        m_Temp.write(std::string("persist/ByteVector.DataVector-") + KEY + ".persistency.bin",
                     c.content);
        ::unlink((fileOf(KEY) + ".bad").c_str());
        std::vector<std::uint8_t> out = bytes("untouched");
        EXPECT_EQ(c.ok, FilePersistence(KEY).read(out));
        EXPECT_EQ(bytes(c.out), out);
        EXPECT_EQ(c.keptAside, exists(fileOf(KEY) + ".bad"));
    }
}
