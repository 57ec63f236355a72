#include "StoreTestSupport.h"

#include "blpersistency/FilePersistency.h"
#include "log/Context.h"
#include "qztest/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <vector>

using bl::mgr::persistency::FilePersistency;
using persisttest::StoreTest;
using qz::base::log::LEVEL_ERROR;
using qz::base::log::LEVEL_WARN;

namespace {

class BLFileStore : public StoreTest {
protected:
    std::string pathOf(const std::string& key) {
        FilePersistency store(key);
        std::string path;
        EXPECT_TRUE(store.file().makePath(path, "ByteVector.DataVector", false));
        return path;
    }
};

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
        std::vector<std::uint8_t> out = bytes("kept");
        std::string path;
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
    persisttest::setPersistencyPath(directory() + "/deeper/level");
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(FilePersistency("k").read(out));
    EXPECT_TRUE(m_Log.has(LEVEL_WARN, "read can't open '" + directory() +
                                          "/deeper/level/ByteVector.DataVector-k.persistency.bin'"));
    EXPECT_TRUE(FilePersistency("k").remove());
    EXPECT_FALSE(exists(directory()));

    EXPECT_TRUE(FilePersistency("k").write(bytes("v")));
    EXPECT_TRUE(exists(directory() + "/deeper/level/ByteVector.DataVector-k.persistency.bin"));
}

TEST_F(BLFileStore, ReportsADirectoryThatCannotBeCreated) {
    const std::string blocker = m_Temp.write("plain-file", "x");
    persisttest::setPersistencyPath(blocker + "/persist");
    EXPECT_FALSE(FilePersistency("k").write(bytes("v")));
    EXPECT_FALSE(FilePersistency("k").clear());
    EXPECT_TRUE(m_Log.has(LEVEL_ERROR, "create path '" + blocker + "/persist' failed"));
}

TEST_F(BLFileStore, StoresTheValueAloneInAnOwnerOnlyFile) {
    const std::vector<std::uint8_t> value = bytes(std::string("\0\x01settings", 10));
    ASSERT_TRUE(FilePersistency("bl_mgr_map_settings.User_0").write(value));

    const std::string path = fileOf("bl_mgr_map_settings.User_0");
    EXPECT_EQ(std::string("\x0A\x0A\0\x01settings", 12), qztest::readFile(path));
    EXPECT_EQ(0600u, mode(path));
    // Nothing but the file itself: no temporary file stays behind.
    EXPECT_EQ(std::vector<std::string>{"ByteVector.DataVector-bl_mgr_map_settings.User_0.persistency.bin"},
              entries(directory()));

    std::vector<std::uint8_t> out;
    ASSERT_TRUE(FilePersistency("bl_mgr_map_settings.User_0").read(out));
    EXPECT_EQ(value, out);

    ASSERT_TRUE(FilePersistency("bl_mgr_map_settings.User_0").write(bytes("second")));
    ASSERT_TRUE(FilePersistency("bl_mgr_map_settings.User_0").read(out));
    EXPECT_EQ(bytes("second"), out);
}

TEST_F(BLFileStore, EmptyValueOrClearDeletesTheFile) {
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
    EXPECT_TRUE(FilePersistency("k").remove());
    EXPECT_TRUE(FilePersistency("never-written").remove());
}

TEST_F(BLFileStore, ReadsWhatTheFormatAllowsAndSetsAsideWhatDoesNotParse) {
    struct ReadCase {
        const char* what;
        std::string content;
        bool ok;
        std::string value;
        bool keptAside;
    };
    const std::string digestOfAbc = "900150983cd24fb0d6963f7d28e17f72";
    const ReadCase cases[] = {
        {"data only", std::string("\x0A\x03" "abc"), true, "abc", false},
        {"data and digest", std::string("\x0A\x03" "abc\x12\x20") + digestOfAbc, true, "abc", false},
        {"digest first", std::string("\x12\x20") + digestOfAbc + "\x0A\x03" "abc", true, "abc",
         false},
        {"a wrong digest is not checked here", std::string("\x0A\x03" "abc\x12\x01" "x"), true,
         "abc", false},
        {"unknown field", std::string("\x18\x07\x0A\x03" "abc"), true, "abc", false},
        {"empty data field", std::string("\x0A\x00", 2), true, "", false},
        {"no data field", std::string("\x12\x01" "x"), false, "", false},
        {"empty file", std::string(), false, "", false},
        {"truncated", std::string("\x0A\x05" "ab"), false, "", true},
        {"garbage", std::string("\xff\xff\xff\xff"), false, "", true},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_Temp.write("persist/ByteVector.DataVector-k.persistency.bin", c.content);
        ::unlink((fileOf("k") + ".bad").c_str());
        std::vector<std::uint8_t> out = bytes("untouched");
        EXPECT_EQ(c.ok, FilePersistency("k").read(out));
        EXPECT_EQ(c.ok ? bytes(c.value) : bytes("untouched"), out);
        EXPECT_EQ(c.keptAside, exists(fileOf("k") + ".bad"));
        EXPECT_EQ(!c.keptAside, exists(fileOf("k")));
        if (c.keptAside) {
            EXPECT_EQ(c.content, qztest::readFile(fileOf("k") + ".bad"));
            EXPECT_TRUE(m_Log.has(LEVEL_ERROR, "'" + fileOf("k") + "' does not parse; kept as '" +
                                                   fileOf("k") + ".bad'"));
        }
    }
}

TEST_F(BLFileStore, KeysNeverNameAPathOutsideTheDirectory) {
    const std::string keys[] = {"../outside", "a/b", "a\\b", "/etc/passwd", "a%2Fb",
                                std::string("nul\0byte", 8)};
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(FilePersistency(key).write(bytes("value of " + key)));
    }
    const std::vector<std::string> names = entries(directory());
    EXPECT_EQ(sizeof(keys) / sizeof(keys[0]), names.size());
    for (const std::string& name : names) {
        EXPECT_EQ(std::string::npos, name.find('/'));
    }
    EXPECT_FALSE(exists(m_Temp.file("outside")));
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
    m_Temp.write("persist/ByteVector.DataVector-k.persistency.bin",
                 std::string("\x0A\x03" "old\x18\x07"));
    FilePersistency store("k");
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(store.read(out));
    ASSERT_TRUE(store.write(bytes("new")));
    EXPECT_EQ(std::string("\x0A\x03" "new\x18\x07"), qztest::readFile(fileOf("k")));
}

TEST_F(BLFileStore, ADirectoryInPlaceOfTheFileFailsCleanly) {
    m_Temp.write("persist/ByteVector.DataVector-k.persistency.bin/inner", "x");
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(FilePersistency("k").read(out));
    EXPECT_FALSE(FilePersistency("k").write(bytes("v")));
    EXPECT_TRUE(m_Log.contains(LEVEL_WARN, "write of '" + fileOf("k") + "' failed"));
    EXPECT_EQ(std::vector<std::string>{"ByteVector.DataVector-k.persistency.bin"},
              entries(directory()));
}

// Writes cut short by a crash leave their temporaries behind ("<file>.tmp" and eight hex
// digits, some of 0 bytes): the next write removes them, and so does a start; a temporary that
// a write still holds (locked, as every write holds its own) is left alone.
TEST_F(BLFileStore, TemporariesOfInterruptedWritesGoButOneInUseStays) {
    const std::string stale[] = {fileOf("a") + ".tmp0123abcd", fileOf("b") + ".tmpffffffff"};
    m_Temp.write("persist/" + stale[0].substr(stale[0].rfind('/') + 1), "");
    m_Temp.write("persist/" + stale[1].substr(stale[1].rfind('/') + 1), "half a valu");
    const std::string inUse = fileOf("c") + ".tmp00000000";
    m_Temp.write("persist/" + inUse.substr(inUse.rfind('/') + 1), "");
    // Not the store's: other names are never touched.
    m_Temp.write("persist/notes.tmp01234567", "mine");
    m_Temp.write("persist/" + std::string("ByteVector.DataVector-d.persistency.bin.tmp123"), "");

    const int held = ::open(inUse.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ASSERT_TRUE(FilePersistency("k").write(bytes("v")));
    EXPECT_EQ((std::vector<std::string>{"ByteVector.DataVector-c.persistency.bin.tmp00000000",
                                        "ByteVector.DataVector-d.persistency.bin.tmp123",
                                        "ByteVector.DataVector-k.persistency.bin", "notes.tmp01234567"}),
              entries(directory()));
    EXPECT_TRUE(m_Log.contains(LEVEL_WARN, "removed 2 temporary file(s) of interrupted writes"));

    // The write holding it ends (its process died): the next start takes it.
    ::close(held);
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
