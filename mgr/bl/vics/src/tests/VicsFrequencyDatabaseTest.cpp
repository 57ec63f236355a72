// The FM frequency table against small real SQLite files made here: names in code order cut at
// ";", station lookups by sub-country code with the key taken as plain text, the file opened
// read-only, and the failures (missing file, no table) logged with empty answers.

#include "vics/VicsFrequencyDatabase.h"

#include "qztest/LogCapture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using bl::mgr::vics::VicsFrequencyDatabase;
namespace fs = std::filesystem;

const char* const kRows =
    "CREATE TABLE vics_frequencies (iso_subcountry_code TEXT, pref_jpn TEXT, pref_eng TEXT,"
    " freq INTEGER, reg_code INTEGER);"
    "INSERT INTO vics_frequencies VALUES ('JP-13', '東京都', 'Tokyo', 825, 13);"
    "INSERT INTO vics_frequencies VALUES ('JP-13', '東京都', 'Tokyo', 800, 13);"
    "INSERT INTO vics_frequencies VALUES ('JP-13', '東京都', 'Tokyo', 904, 14);"
    "INSERT INTO vics_frequencies VALUES ('JP-01', '北海道;道央', 'Hokkaido;Central', 855, 1);"
    "INSERT INTO vics_frequencies VALUES ('JP-07', '福島県', 'Fukushima', 810, 7);"
    "INSERT INTO vics_frequencies VALUES ('JP-99', 'テスト', 'O''Brien [test]', 770, 99);";

class VicsFrequencyDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("vics_db_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
        m_path = (m_dir / "vics.sqlite").string();
        make(m_path, kRows);
        m_db.setPath(m_path);
    }
    void TearDown() override {
        m_db.close();
        fs::remove_all(m_dir);
    }

    static void make(const std::string& path, const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
        char* error = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, sql, nullptr, nullptr, &error)) << error;
        sqlite3_close(db);
    }

    std::vector<std::uint32_t> stations(const std::string& key, std::uint32_t& region) {
        std::vector<std::uint32_t> list;
        EXPECT_TRUE(m_db.lookupStations(key, list, region));
        return list;
    }

    qztest::LogCapture m_log;
    bl::mgr::common::BLLogContext m_context{"bl.mgr.vics.test"};
    VicsFrequencyDatabase m_db{m_context};
    fs::path m_dir;
    std::string m_path;
};

TEST_F(VicsFrequencyDatabaseTest, NamesAreListedInCodeOrderUpToTheirFirstSemicolon) {
    EXPECT_EQ((std::vector<std::string>{"北海道", "福島県", "東京都", "テスト"}),
              m_db.prefectureNames(false));
    EXPECT_EQ((std::vector<std::string>{"Hokkaido", "Fukushima", "Tokyo", "O'Brien [test]"}),
              m_db.prefectureNames(true));
}

TEST_F(VicsFrequencyDatabaseTest, StationsAreTenTimesTheFrequencyAndTheLastRowGivesTheRegion) {
    std::uint32_t region = 0;
    std::vector<std::uint32_t> list = stations("JP-13", region);
    std::sort(list.begin(), list.end());
    EXPECT_EQ((std::vector<std::uint32_t>{8000, 8250, 9040}), list);
    EXPECT_TRUE(region == 13 || region == 14);

    // A name matches too; an unknown key is a success with nothing found.
    region = 0;
    EXPECT_EQ((std::vector<std::uint32_t>{8100}), stations("Fukushima", region));
    EXPECT_EQ(7u, region);
    region = 5;
    EXPECT_TRUE(stations("JP-42", region).empty());
    EXPECT_EQ(5u, region);
}

TEST_F(VicsFrequencyDatabaseTest, KeysAreTakenAsPlainTextNeverAsPatternsOrSql) {
    struct Case {
        const char* key;
        std::vector<std::uint32_t> expected;
    };
    const Case cases[] = {
        {"*", {}},
        {"JP-?3", {}},
        {"[test]", {7700}},
        {"O'Brien", {7700}},
        {"'; DROP TABLE vics_frequencies; --", {}},
    };
    for (const Case& c : cases) {
        std::uint32_t region = 0;
        EXPECT_EQ(c.expected, stations(c.key, region)) << c.key;
    }
    // The table is still there, and was never writable.
    std::uint32_t region = 0;
    EXPECT_EQ(3u, stations("JP-13", region).size());
}

TEST_F(VicsFrequencyDatabaseTest, TheFileIsOpenedReadOnlyAndClosedAtClose) {
    EXPECT_FALSE(m_db.isOpen());
    m_db.prefectureNames(false);
    ASSERT_TRUE(m_db.isOpen());
    EXPECT_TRUE(m_db.isReadOnly());
    m_db.close();
    EXPECT_FALSE(m_db.isOpen());
}

TEST_F(VicsFrequencyDatabaseTest, FailuresAreLoggedAndGiveNothing) {
    using qz::base::log::LEVEL_ERROR;
    struct Case {
        const char* name;
        std::string path;
        const char* error;
    };
    const std::string noTable = (m_dir / "empty.sqlite").string();
    make(noTable, "CREATE TABLE other (x INTEGER);");
    const Case cases[] = {
        {"missing file", (m_dir / "absent.sqlite").string(), "Can't open "},
        {"no table", noTable, "Could not prepare sqlite statement for prefectureInfo: JP-13"},
    };
    for (const Case& c : cases) {
        VicsFrequencyDatabase db(m_context);
        db.setPath(c.path);
        std::vector<std::uint32_t> list;
        std::uint32_t region = 0;
        EXPECT_FALSE(db.lookupStations("JP-13", list, region)) << c.name;
        EXPECT_TRUE(list.empty()) << c.name;
        EXPECT_TRUE(db.prefectureNames(false).empty()) << c.name;
        EXPECT_TRUE(m_log.contains(LEVEL_ERROR, c.error)) << c.name;
    }
    // No file configured: the lookups give nothing, as configured, and log no error.
    {
        VicsFrequencyDatabase none(m_context);
        std::vector<std::uint32_t> list;
        std::uint32_t region = 0;
        const std::size_t errors = m_log.texts(LEVEL_ERROR).size();
        EXPECT_FALSE(none.lookupStations("JP-13", list, region));
        EXPECT_TRUE(none.prefectureNames(false).empty());
        EXPECT_EQ(errors, m_log.texts(LEVEL_ERROR).size());
    }
    // A missing file is tried again at the next need, and found once it is there.
    VicsFrequencyDatabase db(m_context);
    const std::string later = (m_dir / "later.sqlite").string();
    db.setPath(later);
    EXPECT_TRUE(db.prefectureNames(false).empty());
    make(later, kRows);
    EXPECT_EQ(4u, db.prefectureNames(false).size());
}

// SQLite opens the file by its name: whatever else stands there is named and never handed to it,
// so that a FIFO cannot hold the controller waiting for a writer. A link to the table is followed.
TEST_F(VicsFrequencyDatabaseTest, OnlyARegularFileIsHandedToSQLite) {
    using qz::base::log::LEVEL_DEBUG;
    using qz::base::log::LEVEL_ERROR;
    const std::string directory = (m_dir / "directory.sqlite").string();
    const std::string fifo = (m_dir / "fifo.sqlite").string();
    const std::string link = (m_dir / "link.sqlite").string();
    fs::create_directory(directory);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(m_path, link);
    const struct {
        std::string path;
        const char* problem;  // null: opened
    } cases[] = {
        {link, nullptr},
        {directory, "is a directory, not a regular file"},
        // Last: an open that waited would hold the test here.
        {fifo, "is a FIFO, not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        VicsFrequencyDatabase db(m_context);
        db.setPath(c.path);
        EXPECT_EQ(db.open(), c.problem == nullptr);
        if (c.problem != nullptr) {
            EXPECT_TRUE(m_log.has(LEVEL_DEBUG, "vics_frequency_table '" + c.path + "' " + c.problem));
            EXPECT_TRUE(m_log.has(LEVEL_ERROR, "Can't open " + c.path));
        } else {
            EXPECT_EQ(4u, db.prefectureNames(false).size());
        }
        ASSERT_FALSE(HasFailure());
    }
}

TEST(VicsSubcountryCode, IsJpWithTwoDigits) {
    EXPECT_EQ("JP-01", VicsFrequencyDatabase::subcountryCodeOfIndex(1));
    EXPECT_EQ("JP-07", VicsFrequencyDatabase::subcountryCodeOfIndex(7));
    EXPECT_EQ("JP-47", VicsFrequencyDatabase::subcountryCodeOfIndex(47));
}

}  // namespace
