// The language-code file: what reading makes of its content, and what writing leaves.

#include "ConfigurationTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include <dirent.h>

namespace lcconfigtest {
namespace {

// Names come in the order readdir gives them, without "." and "..". A directory that cannot be
// opened gives an empty list, the same as one with no entries.
std::vector<std::string> entries(const std::string& directory) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

// Zero has two meanings here: an empty file gives it silently, while content that is refused gives
// it together with a warning. "42 and more" shows that text after the number is ignored.
TEST_F(ConfigurationTest, ReadingTakesTheNumberAtTheStartAndRefusesWhatIsNoLanguageCode) {
    struct Case {
        std::string content;
        int32_t code;
        bool refused;  // a warning names the file
    };
    const Case cases[] = {
        {"15\n", 15, false},
        {std::string("5\0\n", 3), 5, false},
        {"42 and more", 42, false},
        {"", 0, false},
        {"abc", 0, true},
        {"\n54", 54, false},  // leading blanks are skipped, as by the C library
        {"-3\n", 0, true},
        {"77\n", 0, true},  // past the last language code
        {"99999999999999999999\n", 0, true},
        {std::string(1000, '4'), 0, true},
        {std::string("\0\0\0", 3), 0, true},
    };
    for (const Case& c : cases) {
        // Cut to 24 characters so that the row of a thousand digits does not flood a failure
        // message.
        SCOPED_TRACE(c.content.substr(0, 24));
        qztest::LogCapture log;
        const std::string path = m_directory.write("languageCode.txt", c.content);
        EXPECT_EQ(m_provider.readLanguageCode(), c.code);
        EXPECT_TRUE(log.has(LEVEL_DEBUG, "BLLifecycleController::readLanguageCode"));
        // Compared with the flag rather than just expected, so an accepted content that also
        // warned would fail.
        EXPECT_EQ(log.has(LEVEL_WARN, "'" + path + "' holds no language code; the default "
                                                   "language is used"),
                  c.refused);
    }
}

// A file that is not there gives only a debug line, unlike refused content, which gives a warning.
TEST_F(ConfigurationTest, AMissingOrUnreadableFileReadsAsZeroWithALine) {
    const std::string path = m_directory.file("languageCode.txt");
    EXPECT_EQ(m_provider.readLanguageCode(), 0);
    EXPECT_TRUE(m_log.has(LEVEL_DEBUG, "read can't open '" + path + "'"));

}

// What a local process may put in the file's place: never waited on, read as the default with a
// line naming it, and the next write puts a file there again.
TEST_F(ConfigurationTest, AnOddFileInItsPlaceReadsAsZeroWithALineAndNeverBlocks) {
    const std::string path = m_directory.file("languageCode.txt");
    // The target for the symlink row, under its own name so that clearing the language-code path
    // leaves it alone.
    const std::string fifo = m_directory.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    struct Case {
        const char* what;
        std::function<int()> make;
    };
    const Case cases[] = {
        {"FIFO", [&] { return ::mkfifo(path.c_str(), 0644); }},
        {"symlink to a FIFO", [&] { return ::symlink(fifo.c_str(), path.c_str()); }},
        {"directory", [&] { return ::mkdir(path.c_str(), 0755); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qztest::LogCapture log;
        ASSERT_EQ(c.make(), 0);
        EXPECT_EQ(m_provider.readLanguageCode(), 0);
        EXPECT_TRUE(log.has(LEVEL_WARN, "'" + path + "' is not a file; the default language is used"));
        // Only the FIFO and symlink rows go on to write; after that the path must read back as 15,
        // so the odd entry no longer stands in the way.
        if (std::string(c.what) != "directory") {
            m_provider.writeLanguageCode(15);
            EXPECT_EQ(m_provider.readLanguageCode(), 15);
        }
        // The path must be free before the next row, or creating its entry would fail. remove_all
        // also takes a directory, and removes a symlink without touching its target.
        std::filesystem::remove_all(path);
    }
}

// The file is two characters and a newline whatever the number: 5 is filled up with a zero byte,
// and 123 is cut to "12".
TEST_F(ConfigurationTest, WritingReplacesTheFileWithThreeBytesAndLeavesNoTemporaryFile) {
    struct Case {
        int32_t code;
        std::string content;
    };
    const Case cases[] = {
        {54, "54\n"}, {15, "15\n"}, {5, std::string("5\0\n", 3)}, {123, "12\n"},
    };
    // Starts from content longer than three bytes, so a write that left the old tail in place
    // would show.
    m_directory.write("languageCode.txt", "an older, longer content\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        m_provider.writeLanguageCode(c.code);
        const std::string path = m_directory.file("languageCode.txt");
        EXPECT_EQ(qztest::readFile(path), c.content);
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // The mask drops the file-type bits of st_mode and leaves the permissions: writable by the
        // owner, readable by all.
        EXPECT_EQ(st.st_mode & 0777, 0644u);
        // The whole listing is compared, so a temporary file left behind under whatever name would
        // fail the test.
        EXPECT_EQ(entries(m_directory.path()), std::vector<std::string>{"languageCode.txt"});
    }
    EXPECT_TRUE(m_log.has(LEVEL_DEBUG, "BLLifecycleController::writeLanguageCode"));
    // What the BL writes it reads back.
    m_provider.writeLanguageCode(42);
    EXPECT_EQ(m_provider.readLanguageCode(), 42);
}

// The configured directory does not exist, and writing must not create it: the parent is still
// empty afterwards.
TEST_F(ConfigurationTest, AnUnwritableDirectoryGivesALineAndNoFile) {
    const std::string missing = m_directory.file("missing");
    qz::base::config::Configuration::clear();
    qz::base::config::Configuration::loadString("[main]\nLanguageCodeDirectory = " + missing +
                                                "\n");
    m_provider.writeLanguageCode(54);
    EXPECT_TRUE(m_log.has(LEVEL_DEBUG, "write can't open '" + missing + "/languageCode.txt'"));
    EXPECT_TRUE(entries(m_directory.path()).empty());
}

// Covers three sources of the path: the fixture's directory, the built-in default once the
// configuration is cleared, and a directory ending in a slash, which must not lead to a double
// slash.
TEST_F(ConfigurationTest, TheDirectoryComesFromConfigurationWithTheDeviceDefault) {
    EXPECT_EQ(BLConfigurationProviderImpl::languageCodePath(),
              m_directory.path() + "/languageCode.txt");
    qz::base::config::Configuration::clear();
    EXPECT_EQ(BLConfigurationProviderImpl::languageCodePath(),
              "/var/navilog/persistency/languageCode.txt");
    qz::base::config::Configuration::loadString("[main]\nLanguageCodeDirectory = /data/lang/\n");
    EXPECT_EQ(BLConfigurationProviderImpl::languageCodePath(), "/data/lang/languageCode.txt");
}

}  // namespace
}  // namespace lcconfigtest
