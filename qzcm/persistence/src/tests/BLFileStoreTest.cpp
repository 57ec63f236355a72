/*
 * Runs the BL store, and in places the digest store, on real files in a temporary directory,
 * checking together what a call returns, which files are left and what was logged. Tests of
 * damaged content plant a file where the key's value belongs, read it through a new store object
 * and then look at the file, its ".bad" copy and the out buffer. Because the log collects over a
 * whole test, loops that expect the same line again compare counts from before and after the call.
 */
#include "StoreTestSupport.h"

#include "ByteVector.pb.h"
#include "persistency/StoreFiles.h"

#include "blpersistency/FilePersistency.h"
#include "log/Context.h"
#include "persistency/FilePersistence.h"
#include "qztest/TempDir.h"
#include "strings/StringUtils.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

using bl::mgr::persistency::FilePersistency;
using persisttest::StoreTest;
using qz::base::log::LEVEL_DEBUG;
using qz::base::log::LEVEL_ERROR;
using qz::base::log::LEVEL_WARN;

namespace {

class BLFileStore : public StoreTest {
protected:
    // Asks with create false, so that finding out the path makes no directory. The expectation in
    // here marks the test as failed but does not stop it.
    std::string pathOf(const std::string& key) {
        FilePersistency store(key);
        std::string path;
        EXPECT_TRUE(store.file().makePath(path, "ByteVector.DataVector", false));
        return path;
    }
};

// Gives the backslash form of a directory, "/tmp/x" becoming "\tmp\x", to show that the configured
// path may use either separator.
std::string withBackslashes(std::string path) {
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

}  // namespace

TEST_F(BLFileStore, PathJoinsDirectoryTypeNameAndKey) {
    struct PathCase {
        std::string configured;
        std::string key;
        std::string name;
    };
    const std::string dir = directory();
    // Each row expects the same plain directory, so trailing separators such as "//\" must shrink
    // to one slash. In the last row the three dots are the key ".." and the dot of
    // ".persistency.bin"; dots need no escape because the type name stands before them in the same
    // file name.
    const PathCase cases[] = {
        {dir + "/", "bl_mgr_route_settings.User_0",
         "ByteVector.DataVector-bl_mgr_route_settings.User_0.persistency.bin"},
        {dir, "bl_mgr_map_settings.User_2",
         "ByteVector.DataVector-bl_mgr_map_settings.User_2.persistency.bin"},
        {withBackslashes(dir) + "\\", "bl_mgr_route_settings.User_0",
         "ByteVector.DataVector-bl_mgr_route_settings.User_0.persistency.bin"},
        {dir + "//\\", "freeTextSearchInputHistory",
         "ByteVector.DataVector-freeTextSearchInputHistory.persistency.bin"},
        // Separators and the escape character itself are encoded, so a key stays one name.
        {dir, "a\\b", "ByteVector.DataVector-a%5Cb.persistency.bin"},
        {dir, "../../escape", "ByteVector.DataVector-..%2F..%2Fescape.persistency.bin"},
        {dir, "50%", "ByteVector.DataVector-50%25.persistency.bin"},
        {dir, "..", "ByteVector.DataVector-...persistency.bin"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.configured + " | " + c.key);
        persisttest::setPersistencyPath(c.configured);
        EXPECT_EQ(dir + "/" + c.name, pathOf(c.key));
    }
}

TEST_F(BLFileStore, FailsWithoutKeyOrDirectoryAndCreatesNothing) {
    struct FailCase {
        const char* what;
        bool configured;
        std::string key;
    };
    const FailCase cases[] = {
        {"empty key", true, ""},
        {"no PersistencyPath", false, "bl_mgr_map_settings.User_0"},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.configured) {
            persisttest::setPersistencyPath(directory());
        } else {
            qz::base::config::Configuration::clear();
        }
        FilePersistency store(c.key);
        // A sentinel: a read that fails must leave the caller's bytes as they are, not empty them.
        std::vector<std::uint8_t> out = bytes("kept");
        std::string path;
        // With create true only the early checks of key and configuration keep the directory from
        // being made, which the last expectation of the loop confirms after the write and clear as
        // well.
        EXPECT_FALSE(store.file().makePath(path, "ByteVector.DataVector", true));
        EXPECT_FALSE(store.write(bytes("value")));
        EXPECT_FALSE(store.read(out));
        EXPECT_EQ(bytes("kept"), out);
        EXPECT_FALSE(store.clear());
        EXPECT_FALSE(store.remove());
        EXPECT_FALSE(exists(directory()));
    }
}

TEST_F(BLFileStore, WriteCreatesTheDirectoryButReadAndRemoveDoNot) {
    // directory() itself, "deeper" and "level" are all missing: the write at the end has to make
    // three levels, and the read and remove before it must make none.
    persisttest::setPersistencyPath(directory() + "/deeper/level");
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(FilePersistency("k").read(out));
    // A value never written is no warning: a fresh folder has none of its files.
    EXPECT_TRUE(m_Log.has(LEVEL_DEBUG, "read can't open '" + directory() +
                                           "/deeper/level/ByteVector.DataVector-k.persistency.bin'"));
    EXPECT_FALSE(m_Log.has(LEVEL_WARN, "read can't open '" + directory() +
                                           "/deeper/level/ByteVector.DataVector-k.persistency.bin'"));
    // True although nothing was written: remove() reports that no file is left, not that it
    // deleted one.
    EXPECT_TRUE(FilePersistency("k").remove());
    EXPECT_FALSE(exists(directory()));

    EXPECT_TRUE(FilePersistency("k").write(bytes("v")));
    EXPECT_TRUE(exists(directory() + "/deeper/level/ByteVector.DataVector-k.persistency.bin"));
}

TEST_F(BLFileStore, ReportsADirectoryThatCannotBeCreated) {
    // A plain file stands where a parent directory is needed, so making the path fails whatever
    // rights the test runs with, root included.
    const std::string blocker = m_Temp.write("plain-file", "x");
    persisttest::setPersistencyPath(blocker + "/persist");
    EXPECT_FALSE(FilePersistency("k").write(bytes("v")));
    // clear() fails as well because it asks for the directory to be made before it deletes, which
    // remove() does not.
    EXPECT_FALSE(FilePersistency("k").clear());
    EXPECT_TRUE(m_Log.has(LEVEL_ERROR, "create path '" + blocker + "/persist' failed"));
}

TEST_F(BLFileStore, StoresTheValueWithItsDigestInAnOwnerOnlyFile) {
    // The length is given because the value begins with a NUL, at which a plain literal would end;
    // the store has to keep bytes, not text.
    const std::vector<std::uint8_t> value = bytes(std::string("\0\x01settings", 10));
    ASSERT_TRUE(FilePersistency("bl_mgr_map_settings.User_0").write(value));

    const std::string path = fileOf("bl_mgr_map_settings.User_0");
    // In the protobuf wire format 0A opens field 1 and the next 0A is its length, 10; after the
    // value, 12 opens field 2 and 20 is its length, 32, the digest's hex digits. The count 14 is 2
    // header bytes, 10 of value and 2 more header bytes. A change here means that files already
    // stored have another form than new ones.
    EXPECT_EQ(std::string("\x0A\x0A\0\x01settings\x12\x20", 14) + "96320f4da9727d57f7bae670859344ae",
              qztest::readFile(path));
    EXPECT_EQ(0600u, mode(path));
    // Nothing but the file itself: no temporary file stays behind.
    EXPECT_EQ(std::vector<std::string>{"ByteVector.DataVector-bl_mgr_map_settings.User_0.persistency.bin"},
              entries(directory()));

    std::vector<std::uint8_t> out;
    ASSERT_TRUE(FilePersistency("bl_mgr_map_settings.User_0").read(out));
    EXPECT_EQ(value, out);

    // The second value is shorter, 6 bytes against 10, so a tail left over from the first would
    // show in the read.
    ASSERT_TRUE(FilePersistency("bl_mgr_map_settings.User_0").write(bytes("second")));
    ASSERT_TRUE(FilePersistency("bl_mgr_map_settings.User_0").read(out));
    EXPECT_EQ(bytes("second"), out);
}

TEST_F(BLFileStore, EmptyValueOrClearDeletesTheFile) {
    // An empty write is passed on to clear(), so both ways must look alike from outside: success,
    // no file, and a later read that finds nothing. Each round writes its own value first, as the
    // round before deleted the file.
    for (const bool viaClear : {false, true}) {
        SCOPED_TRACE(viaClear ? "clear" : "empty write");
        ASSERT_TRUE(FilePersistency("k").write(bytes("v")));
        ASSERT_TRUE(exists(fileOf("k")));
        EXPECT_TRUE(viaClear ? FilePersistency("k").clear()
                             : FilePersistency("k").write(std::vector<std::uint8_t>()));
        EXPECT_FALSE(exists(fileOf("k")));
        std::vector<std::uint8_t> out;
        EXPECT_FALSE(FilePersistency("k").read(out));
    }
}

TEST_F(BLFileStore, RemoveDeletesTheFileAndAMissingOneIsNoFailure) {
    ASSERT_TRUE(FilePersistency("k").write(bytes("v")));
    EXPECT_TRUE(FilePersistency("k").remove());
    EXPECT_FALSE(exists(fileOf("k")));
    // Here the directory exists and only the file is missing;
    // WriteCreatesTheDirectoryButReadAndRemoveDoNot covers the missing directory.
    EXPECT_TRUE(FilePersistency("k").remove());
    EXPECT_TRUE(FilePersistency("never-written").remove());
}

// Files of earlier versions (the value alone) and of the digest store are read; a digest is
// checked; whatever else a file holds is set aside.
TEST_F(BLFileStore, ReadsWhatTheFormatAllowsAndSetsAsideWhatItDoesNot) {
    struct ReadCase {
        const char* what;
        std::string content;
        bool ok;
        std::string value;
        const char* asideBecause;  // null: the file stays
    };
    // The MD5 of "abc" as 32 lower-case hex digits, hence the length byte 20 before it in the rows
    // below.
    const std::string digestOfAbc = "900150983cd24fb0d6963f7d28e17f72";
    const char* const parse = "does not parse";
    const char* const digest = "does not match its digest";
    const char* const form = "is not in the form the store writes";
    // 0A 03 is field 1 with three bytes and 18 07 a number in field 3, which the container doesn't
    // know. Literals are split, as in "\x03" "abc", because the escape would otherwise swallow the
    // hex letters that follow. Field order does not matter, but an unknown or repeated field is
    // accepted only when a digest vouches for the data. The empty file is the one refused row that
    // stays in place: zero bytes are a valid message without fields, so nothing is damaged.
    const ReadCase cases[] = {
        {"data only", std::string("\x0A\x03" "abc"), true, "abc", nullptr},
        {"data and digest", std::string("\x0A\x03" "abc\x12\x20") + digestOfAbc, true, "abc", nullptr},
        {"digest first", std::string("\x12\x20") + digestOfAbc + "\x0A\x03" "abc", true, "abc",
         nullptr},
        {"unknown field beside a digest",
         std::string("\x18\x07\x0A\x03" "abc\x12\x20") + digestOfAbc, true, "abc", nullptr},
        {"empty data field", std::string("\x0A\x00", 2), true, "", nullptr},
        {"empty file", std::string(), false, "", nullptr},
        {"a wrong digest", std::string("\x0A\x03" "abc\x12\x01" "x"), false, "", digest},
        {"the digest of another value", std::string("\x0A\x03" "abd\x12\x20") + digestOfAbc, false,
         "", digest},
        {"no data field beside a digest", std::string("\x12\x01" "x"), false, "", digest},
        {"unknown field without a digest", std::string("\x18\x07\x0A\x03" "abc"), false, "", form},
        {"data twice without a digest", std::string("\x0A\x01" "x\x0A\x03" "abc"), false, "", form},
        {"neither field", std::string("\x18\x07"), false, "", form},
        {"truncated", std::string("\x0A\x05" "ab"), false, "", parse},
        {"garbage", std::string("\xff\xff\xff\xff"), false, "", parse},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Planted anew for each row, and the last row's ".bad" is deleted next, so that a copy
        // found afterwards was made by this read and under the first name.
        m_Temp.write("persist/ByteVector.DataVector-k.persistency.bin", c.content);
        ::unlink((fileOf("k") + ".bad").c_str());
        std::vector<std::uint8_t> out = bytes("untouched");
        EXPECT_EQ(c.ok, FilePersistency("k").read(out));
        // A refused file must leave the sentinel in out; an accepted empty value must replace it
        // with nothing.
        EXPECT_EQ(c.ok ? bytes(c.value) : bytes("untouched"), out);
        EXPECT_EQ(c.asideBecause != nullptr, exists(fileOf("k") + ".bad"));
        EXPECT_EQ(c.asideBecause == nullptr, exists(fileOf("k")));
        if (c.asideBecause != nullptr) {
            EXPECT_EQ(c.content, qztest::readFile(fileOf("k") + ".bad"));
            EXPECT_TRUE(m_Log.has(LEVEL_ERROR, "'" + fileOf("k") + "' " + c.asideBecause +
                                                   "; kept as '" + fileOf("k") + ".bad'"));
        }
    }
}

// Any one byte of a stored file changed, by either store: the read refuses it and the file is
// set aside, never taken with a changed value. A changed value length that swallows the digest
// field would leave a file of the old form (the value alone): that is caught too.
TEST_F(BLFileStore, EveryChangedByteOfAStoredFileIsCaught) {
    struct Store {
        const char* name;
        bool (*write)(const std::vector<std::uint8_t>&);
        bool (*read)(std::vector<std::uint8_t>&);
    };
    // Both stores work on the same file, since they share the path rule. The lambdas capture
    // nothing and so convert to function pointers, and each call builds a new store, so no
    // container carries fields from one damaged file into the next.
    const Store stores[] = {
        {"BL store", [](const std::vector<std::uint8_t>& v) { return FilePersistency("k").write(v); },
         [](std::vector<std::uint8_t>& out) { return FilePersistency("k").read(out); }},
        {"digest store",
         [](const std::vector<std::uint8_t>& v) {
             return qz::mgr::system::persistence::FilePersistence("k").write(v);
         },
         [](std::vector<std::uint8_t>& out) {
             return qz::mgr::system::persistence::FilePersistence("k").read(out);
         }},
    };
    // The masks flip the lowest bit, the highest bit and all eight bits of a byte. With 39 stored
    // bytes that makes 117 variants, and the swallowed digest below makes 118 for each store.
    const unsigned char flips[] = {0x01, 0x80, 0xFF};
    for (const Store& store : stores) {
        ASSERT_TRUE(store.write(bytes("abc")));
        const std::string stored = qztest::readFile(fileOf("k"));
        // Two header bytes and "abc", then two header bytes and 32 hex digits: 39 in all. The
        // change to offset 1 below relies on this layout.
        ASSERT_EQ(2u + 3u + 2u + 32u, stored.size()) << store.name;
        std::vector<std::string> damaged;
        for (std::size_t at = 0; at < stored.size(); ++at) {
            for (const unsigned char flip : flips) {
                std::string changed = stored;
                changed[at] = static_cast<char>(changed[at] ^ flip);
                damaged.push_back(changed);
            }
        }
        std::string swallowed = stored;
        // Offset 1 is the length of the data field. It grows from 3 to 37, where 34 is the digest
        // field's two header bytes and 32 digits, so the data now ends exactly at the end of the
        // file. The bytes still parse, with no digest left to check, and only a look at the
        // content can tell the file from an old one.
        swallowed[1] = static_cast<char>(3 + 34);
        damaged.push_back(swallowed);

        for (const std::string& content : damaged) {
            SCOPED_TRACE(std::string(store.name) + ": " + qz::base::strings::toHex(content.data(), content.size(), false));
            m_Temp.write("persist/ByteVector.DataVector-k.persistency.bin", content);
            ::unlink((fileOf("k") + ".bad").c_str());
            std::vector<std::uint8_t> out = bytes("untouched");
            const bool read = store.read(out);
            EXPECT_FALSE(read);
            // Not compared with "untouched": the digest store empties out on a wrong digest, the
            // BL store leaves it alone. Neither may hand over the value.
            EXPECT_NE(bytes("abc"), out);
            EXPECT_NE(read, exists(fileOf("k") + ".bad"));
        }
        // The stored file itself is read back.
        m_Temp.write("persist/ByteVector.DataVector-k.persistency.bin", stored);
        std::vector<std::uint8_t> out;
        EXPECT_TRUE(store.read(out)) << store.name;
        EXPECT_EQ(bytes("abc"), out);
    }
}

TEST_F(BLFileStore, KeysNeverNameAPathOutsideTheDirectory) {
    // "a%2Fb" is spelled like the encoded form of "a/b"; the two stay apart only because "%" is
    // encoded too, giving "a%252Fb". The last key needs its length, 8, to get past the NUL.
    const std::string keys[] = {"../outside", "a/b", "a\\b", "/etc/passwd", "a%2Fb",
                                std::string("nul\0byte", 8)};
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(FilePersistency(key).write(bytes("value of " + key)));
    }
    const std::vector<std::string> names = entries(directory());
    // Six keys must give six files; fewer would mean that two keys share one, or that one landed
    // elsewhere.
    EXPECT_EQ(sizeof(keys) / sizeof(keys[0]), names.size());
    for (const std::string& name : names) {
        EXPECT_EQ(std::string::npos, name.find('/'));
    }
    EXPECT_FALSE(exists(m_Temp.file("outside")));
    // Unencoded, "a/b" would need a directory of this name to hold its file.
    EXPECT_FALSE(exists(directory() + "/ByteVector.DataVector-a"));
    // Every key keeps its own value: encoded names do not collide.
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        std::vector<std::uint8_t> out;
        ASSERT_TRUE(FilePersistency(key).read(out));
        EXPECT_EQ(bytes("value of " + key), out);
    }
}

TEST_F(BLFileStore, KeepsUnknownFieldsOnARewriteBySameObject) {
    // 18 07 is a field the container doesn't know. The read keeps it in the store's container, and
    // the write replaces only data and digest, so it is written out again behind the known fields.
    // The digest has to be right for "old", or the read would refuse the file.
    m_Temp.write("persist/ByteVector.DataVector-k.persistency.bin",
                 std::string("\x0A\x03" "old\x12\x20" "149603e6c03516362a8da23f624db945\x18\x07"));
    // One object for both calls: the container of a new store would be empty, and its write would
    // drop the unknown field.
    FilePersistency store("k");
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(store.read(out));
    ASSERT_TRUE(store.write(bytes("new")));
    EXPECT_EQ(std::string("\x0A\x03" "new\x12\x20" "22af645d1859cb5ca6da0c484f1f37ea\x18\x07"),
              qztest::readFile(fileOf("k")));
}

// A directory (empty or not), a FIFO or a link to a directory where the file should be: a
// read sets it aside as it does a damaged file, and so does a write, which then succeeds.
TEST_F(BLFileStore, ANonFileInPlaceOfTheFileIsSetAside) {
    // The link's target lies beside directory(), not in it, so the remove_all() of each round
    // leaves it in place.
    const std::string elsewhere = m_Temp.file("elsewhere");
    ::mkdir(elsewhere.c_str(), 0700);
    struct NonFile {
        const char* what;
        void (*make)(const std::string& path, const std::string& elsewhere);
    };
    // If the store opened the FIFO for a blocking read, that row would hang rather than fail, as
    // no writer ever comes. The directory with a file in it can't be replaced by a rename or
    // removed with a plain rmdir().
    const NonFile nonFiles[] = {
        {"empty directory", [](const std::string& path, const std::string&) { ::mkdir(path.c_str(), 0700); }},
        {"directory with a file",
         [](const std::string& path, const std::string&) {
             ::mkdir(path.c_str(), 0700);
             ::close(::open((path + "/inner").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
         }},
        {"FIFO", [](const std::string& path, const std::string&) { ::mkfifo(path.c_str(), 0600); }},
        {"link to a directory",
         [](const std::string& path, const std::string& elsewhere) {
             ::symlink(elsewhere.c_str(), path.c_str());
         }},
    };
    const std::string path = fileOf("k");
    const std::string setAside = "'" + path + "' is not a file; kept as '" + path + ".bad'";
    for (const NonFile& n : nonFiles) {
        for (const bool reading : {true, false}) {
            SCOPED_TRACE(std::string(n.what) + (reading ? ", read" : ", write"));
            // Starting from an empty directory keeps ".bad" free; with the copy of the round
            // before still there, the new one would get a numbered name and the expected log line
            // would not appear.
            std::filesystem::remove_all(directory());
            ::mkdir(directory().c_str(), 0700);
            n.make(path, elsewhere);
            // The line is the same in each round and the log keeps the earlier ones, so only a
            // rise by exactly one shows that this round logged it.
            const std::size_t before = m_Log.count(LEVEL_ERROR, setAside);
            std::vector<std::uint8_t> out = bytes("untouched");
            if (reading) {
                EXPECT_FALSE(FilePersistency("k").read(out));
                EXPECT_EQ(bytes("untouched"), out);
                EXPECT_FALSE(exists(path));
            } else {
                ASSERT_TRUE(FilePersistency("k").write(bytes("v")));
                ASSERT_TRUE(FilePersistency("k").read(out));
                EXPECT_EQ(bytes("v"), out);
            }
            EXPECT_TRUE(exists(path + ".bad"));
            EXPECT_EQ(before + 1, m_Log.count(LEVEL_ERROR, setAside));
        }
    }
}

// No value of this system comes near MAX_FILE_BYTES: a larger file (a sparse one of a
// gigabyte costs no disk) is set aside by either store without a byte of it read; one of the
// bound itself, digest and all, reads back. A value too large for a file is never written.
TEST_F(BLFileStore, AFileLargerThanAnyValueIsSetAsideUnread) {
    using qz::base::persistency::detail::MAX_FILE_BYTES;
    const auto file = [](std::size_t size) {
        // A container of exactly `size` bytes holding a value with its right digest.
        ByteVector::DataVector container;
        // Around the value come one tag byte, a length of at most five bytes and 34 bytes of
        // digest field, 40 at most. The value therefore starts no longer than it may be and grows
        // byte by byte until the container reaches size.
        std::string value(size - 40, 'v');
        for (;; value.push_back('v')) {
            container.set_data(value);
            container.set_digest(qz::base::persistency::detail::digestOf(value.data(), value.size()));
            if (container.ByteSizeLong() >= size) break;
        }
        // When the value's length needs one more byte to encode, the container grows by two in one
        // step and could jump over size; this catches it.
        EXPECT_EQ(size, container.ByteSizeLong());
        return container.SerializeAsString();
    };
    struct Shape {
        const char* what;
        std::size_t size;  // a sparse file of this size when content is empty
        std::string content;
        bool read;
    };
    // The two built files differ by one byte and both have the right digest, so size alone decides
    // between them, and the bound itself still counts as allowed.
    const Shape shapes[] = {
        {"a sparse file of 1 GiB", std::size_t(1) << 30, "", false},
        {"a value with its digest, one byte over", MAX_FILE_BYTES + 1, file(MAX_FILE_BYTES + 1), false},
        {"a value with its digest, at the bound", MAX_FILE_BYTES, file(MAX_FILE_BYTES), true},
    };
    const std::string path = fileOf("k");
    for (const Shape& shape : shapes) {
        for (const bool digestStore : {false, true}) {
            SCOPED_TRACE(std::string(shape.what) + (digestStore ? ", digest store" : ", BL store"));
            std::filesystem::remove_all(directory());
            ::mkdir(directory().c_str(), 0700);
            if (shape.content.empty()) {
                const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0600);
                ASSERT_EQ(0, ::ftruncate(fd, static_cast<off_t>(shape.size)));
                ::close(fd);
            } else {
                m_Temp.write("persist/ByteVector.DataVector-k.persistency.bin", shape.content);
            }
            const std::string setAside =
                "'" + path + "' is too large to be a settings file; kept as '" + path + ".bad'";
            const std::size_t before = m_Log.count(LEVEL_ERROR, setAside);
            std::vector<std::uint8_t> out;
            const bool read = digestStore ? qz::mgr::system::persistence::FilePersistence("k").read(out)
                                          : FilePersistency("k").read(out);
            EXPECT_EQ(shape.read, read);
            ByteVector::DataVector stored;
            // Parsed separately to learn the value's length, which is less than the file's by the
            // headers and the digest. The sparse row has empty content, which parses as well; its
            // read is refused and out stays at 0 bytes.
            ASSERT_TRUE(stored.ParseFromString(shape.content));
            EXPECT_EQ(shape.read ? stored.data().size() : 0u, out.size());
            EXPECT_EQ(!shape.read, exists(path + ".bad"));
            EXPECT_EQ(before + (shape.read ? 0u : 1u), m_Log.count(LEVEL_ERROR, setAside));
        }
    }
    std::filesystem::remove_all(directory());
    // A value of exactly MAX_FILE_BYTES is already too large, as the field headers and the digest
    // come on top of it.
    EXPECT_FALSE(FilePersistency("k").write(std::vector<std::uint8_t>(MAX_FILE_BYTES, 'v')));
    EXPECT_FALSE(exists(path));
    EXPECT_TRUE(m_Log.contains(LEVEL_ERROR, "more than a settings file may hold"));
}

// Whatever earlier copies already lie aside, a directory in the file's place goes to the next
// free name (the earlier copies untouched) and the value written is read back by a new store;
// with every name taken it is removed. A damaged file read goes to the next free name too.
TEST_F(BLFileStore, SettingAsideNeverFailsOnEarlierCopies) {
    const std::string path = fileOf("k");
    // Copy 0 is the name without a number. Two earlier copies thus fill ".bad" and ".bad.1", and
    // aside(2), ".bad.2", is the next free one: aside(copies) is always the name expected next.
    const auto aside = [&path](int copy) {
        return copy == 0 ? path + ".bad" : path + ".bad." + std::to_string(copy);
    };
    struct Earlier {
        const char* what;
        int copies;          // ".bad", ".bad.1", ... as files holding their own names
        bool directoryFirst;  // ".bad" a directory with a file in it
        const char* logged;   // the end of the ERROR line
    };
    // The path is not part of the table, so "kept as '.bad.1'" is completed in the loop. A hundred
    // copies take ".bad" and ".bad.1" to ".bad.99", after which no name is left.
    const Earlier cases[] = {
        {"a file", 1, false, "kept as '.bad.1'"},
        {"a directory", 1, true, "kept as '.bad.1'"},
        {"two files", 2, false, "kept as '.bad.2'"},
        {"every name", 100, false, "removed, 100 copies are kept aside already"},
    };
    for (const Earlier& c : cases) {
        for (const bool reading : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (reading ? ", read" : ", write"));
            std::filesystem::remove_all(directory());
            ::mkdir(directory().c_str(), 0700);
            // Each earlier copy holds its own number, so that one overwritten or moved to another
            // name is noticed at the end of the round.
            for (int copy = 0; copy < c.copies; ++copy) {
                if (copy == 0 && c.directoryFirst) {
                    ::mkdir(aside(0).c_str(), 0700);
                    m_Temp.write("persist/" + aside(0).substr(directory().size() + 1) + "/x", "x");
                } else {
                    m_Temp.write("persist/" + aside(copy).substr(directory().size() + 1),
                                 std::to_string(copy));
                }
            }
            // A read meets a damaged file and a write a directory that is not empty, so with every
            // name taken the write has to remove a whole tree before it can succeed.
            if (reading) {
                m_Temp.write("persist/" + path.substr(directory().size() + 1), "damaged");
            } else {
                ::mkdir(path.c_str(), 0700);
                m_Temp.write("persist/" + path.substr(directory().size() + 1) + "/inner", "x");
            }
            std::string logged = c.logged;
            // Nine is the length of "kept as '", so the path goes in right behind the quote; the
            // "removed" text has no path and stays as it is.
            if (logged.compare(0, 9, "kept as '") == 0) logged.insert(9, path);
            // Counts the ERROR lines that begin with the quoted path and end with the expected
            // outcome. The reason between them differs for a read and a write and is not compared.
            // The size check has to come before the subtraction, which would wrap around for a
            // line shorter than logged.
            const auto saying = [&] {
                std::size_t n = 0;
                for (const std::string& text : m_Log.texts(LEVEL_ERROR))
                    n += text.compare(0, path.size() + 2, "'" + path + "'") == 0 &&
                         text.size() >= logged.size() &&
                         text.compare(text.size() - logged.size(), logged.size(), logged) == 0;
                return n;
            };
            const std::size_t before = saying();

            std::vector<std::uint8_t> out;
            if (reading) {
                EXPECT_FALSE(FilePersistency("k").read(out));
                EXPECT_FALSE(exists(path));
            } else {
                ASSERT_TRUE(FilePersistency("k").write(bytes("v")));
                ASSERT_TRUE(FilePersistency("k").read(out));
                EXPECT_EQ(bytes("v"), out);
            }
            EXPECT_EQ(before + 1, saying()) << testing::PrintToString(m_Log.texts(LEVEL_ERROR));
            // Starts at 1 when copy 0 is a directory, which has no content to compare.
            for (int copy = c.directoryFirst ? 1 : 0; copy < c.copies; ++copy) {
                EXPECT_EQ(std::to_string(copy), qztest::readFile(aside(copy))) << copy;
            }
            // Setting aside uses one name: aside(copies) is filled unless the names have run out,
            // and the one after it stays free.
            if (c.copies < 100) {
                EXPECT_TRUE(exists(aside(c.copies)));
            }
            EXPECT_FALSE(exists(aside(c.copies + 1)));
        }
    }
}

// Writes cut short by a crash leave their temporaries behind ("<file>.tmp" and eight hex
// digits, some of 0 bytes): the next write removes them, and so does a start; a temporary that
// a write still holds (locked, as every write holds its own) is left alone.
TEST_F(BLFileStore, TemporariesOfInterruptedWritesGoButOneInUseStays) {
    // One is left empty and one half written, since a write can be cut short before or after its
    // first bytes. The names are cut at the last slash below because m_Temp.write() gets paths
    // that begin at "persist/".
    const std::string stale[] = {fileOf("a") + ".tmp0123abcd", fileOf("b") + ".tmpffffffff"};
    m_Temp.write("persist/" + stale[0].substr(stale[0].rfind('/') + 1), "");
    m_Temp.write("persist/" + stale[1].substr(stale[1].rfind('/') + 1), "half a valu");
    const std::string inUse = fileOf("c") + ".tmp00000000";
    m_Temp.write("persist/" + inUse.substr(inUse.rfind('/') + 1), "");
    // Not the store's: other names are never touched.
    m_Temp.write("persist/notes.tmp01234567", "mine");
    // Three characters follow ".tmp" where a temporary has eight, and the notes file lacks
    // ".persistency.bin"; each misses the pattern in one respect.
    m_Temp.write("persist/" + std::string("ByteVector.DataVector-d.persistency.bin.tmp123"), "");

    const int held = ::open(inUse.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // A flock() lock belongs to the open file, not to the process, so it also blocks the store's
    // own try on another descriptor in this same process. An fcntl() record lock would not, and
    // the temporary would be deleted.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ASSERT_TRUE(FilePersistency("k").write(bytes("v")));
    // The whole directory is compared: both stale files are gone, and the write's own temporary
    // has become the file of "k".
    EXPECT_EQ((std::vector<std::string>{"ByteVector.DataVector-c.persistency.bin.tmp00000000",
                                        "ByteVector.DataVector-d.persistency.bin.tmp123",
                                        "ByteVector.DataVector-k.persistency.bin", "notes.tmp01234567"}),
              entries(directory()));
    EXPECT_TRUE(m_Log.contains(LEVEL_WARN, "removed 2 temporary file(s) of interrupted writes"));

    // The write holding it ends (its process died): the next start takes it.
    ::close(held);
    // Closing the descriptor released the lock, so the temporary of "c" is the one that goes now;
    // the short name of "d" still doesn't count.
    EXPECT_EQ(FilePersistency::removeStaleTemporaries(), 1u);
    EXPECT_EQ((std::vector<std::string>{"ByteVector.DataVector-d.persistency.bin.tmp123",
                                        "ByteVector.DataVector-k.persistency.bin", "notes.tmp01234567"}),
              entries(directory()));
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(FilePersistency("k").read(out));
    EXPECT_EQ(out, bytes("v"));
    // Nothing configured: nothing to clean, nothing fails.
    persisttest::setPersistencyPath("");
    EXPECT_EQ(FilePersistency::removeStaleTemporaries(), 0u);
}
