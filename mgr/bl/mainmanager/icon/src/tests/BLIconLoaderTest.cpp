// The icon loader over a temporary icon directory: the size limit, the cache, lists of names,
// missing and empty files, and names that would leave the directory.

#include "icon/BLIconLoader.h"

#include "config/Configuration.h"
#include "qztest/LogCapture.h"
#include "qztest/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using bl::mgr::icon::BLIconLoader;
using qz::base::config::Configuration;
using Bytes = std::vector<char>;

const int DEBUG_LEVEL = 5;
const int ERROR_LEVEL = 2;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

class IconLoader : public ::testing::Test {
protected:
    void SetUp() override {
        Configuration::clear();
        Configuration::loadString("[IVI]\nicon_resource_path = " + m_icons.path() + "\n");
    }
    void TearDown() override { Configuration::clear(); }

    std::string icon(const std::string& name, const std::string& content) {
        return m_icons.write(name, content);
    }
    std::size_t debugLines(const std::string& part) const {
        std::size_t count = 0;
        for (const std::string& text : m_log.texts(DEBUG_LEVEL)) {
            count += text.find(part) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    qztest::LogCapture m_log;
    qztest::TempDir m_icons;
};

TEST_F(IconLoader, ReadsTheDirectoryFromTheConfigurationAndLogsIt) {
    BLIconLoader loader;
    EXPECT_TRUE(m_log.has(DEBUG_LEVEL,
                          "read icon path: " + m_icons.path() + " from 'qz_vorel.ini' file"));
}

TEST_F(IconLoader, WithoutADirectoryNamesAreLookedUpUnderTheRoot) {
    Configuration::clear();
    BLIconLoader loader;
    EXPECT_TRUE(m_log.has(DEBUG_LEVEL, "read icon path:  from 'qz_vorel.ini' file"));
    EXPECT_EQ(loader.getIcon("qz_no_such_icon.png"), nullptr);
    EXPECT_TRUE(m_log.has(DEBUG_LEVEL,
                          "Loading the file does not exist, load file: /qz_no_such_icon.png"));
}

TEST_F(IconLoader, IconsBelow102400BytesAreLoadedAsStored) {
    struct Case {
        const char* name;
        std::size_t size;
        bool loaded;
    };
    const Case cases[] = {
        {"small.png", 3, true},
        {"largest.png", 102399, true},
        {"limit.png", 102400, false},
        {"larger.png", 200000, false},
    };
    BLIconLoader loader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string content(c.size, '\0');
        for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
        const std::string path = icon(c.name, content);
        const Bytes* bytes = loader.getIcon(c.name);
        if (c.loaded) {
            ASSERT_NE(bytes, nullptr);
            EXPECT_EQ(*bytes, bytesOf(content));
            EXPECT_TRUE(m_log.has(DEBUG_LEVEL, "IconName: " + path + ", iconSize: " +
                                                   std::to_string(c.size)));
        } else {
            EXPECT_EQ(bytes, nullptr);
            EXPECT_TRUE(m_log.has(ERROR_LEVEL, "IconName: " + path + " too large: " +
                                                   std::to_string(c.size)));
        }
    }
}

TEST_F(IconLoader, ALoadedIconIsReadOnceAndKeepsItsAddress) {
    const std::string path = icon("turn.png", "PNG1");
    BLIconLoader loader;
    const Bytes* first = loader.getIcon("turn.png");
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(std::remove(path.c_str()), 0);  // a second read would find nothing
    icon("other.png", "PNG2");
    ASSERT_NE(loader.getIcon("other.png"), nullptr);
    EXPECT_EQ(loader.getIcon("turn.png"), first);
    EXPECT_EQ(*first, bytesOf("PNG1"));
    EXPECT_EQ(debugLines("IconName: " + path), 1U);
}

TEST_F(IconLoader, ListsGiveTheIconsFoundInOrderAndSkipTheOthers) {
    icon("a.png", "AAAA");
    icon("c.png", "CC");
    BLIconLoader loader;
    EXPECT_EQ(loader.getIcons({"a.png", "b.png", "c.png"}),
              (std::vector<Bytes>{bytesOf("AAAA"), bytesOf("CC")}));
    EXPECT_TRUE(loader.getIcons({}).empty());
}

TEST_F(IconLoader, MissingAndEmptyFilesAreTriedAgainOnEveryRequest) {
    const std::string empty = icon("empty.png", "");
    BLIconLoader loader;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(loader.getIcon("missing.png"), nullptr);
        EXPECT_EQ(loader.getIcon("empty.png"), nullptr);
    }
    EXPECT_EQ(debugLines("Loading the file does not exist, load file: " + m_icons.path() +
                         "/missing.png"),
              2U);
    EXPECT_EQ(debugLines("IconName: " + empty + ", iconSize: 0"), 2U);

    // Once the file is there, the next request finds it.
    icon("missing.png", "late");
    ASSERT_NE(loader.getIcon("missing.png"), nullptr);
    EXPECT_EQ(*loader.getIcon("missing.png"), bytesOf("late"));
}

// A path nothing can be looked up at (a name beyond the file system's name length) is a missing
// file, not one that could not be opened.
TEST_F(IconLoader, APathThatCannotBeExaminedIsAMissingFile) {
    const std::string name = std::string(300, 'a') + ".png";
    BLIconLoader loader;
    EXPECT_EQ(loader.getIcon(name), nullptr);
    EXPECT_EQ(debugLines("Loading the file does not exist, load file: " + m_icons.path() + "/" + name), 1U);
    EXPECT_TRUE(m_log.texts(ERROR_LEVEL).empty());
}

TEST_F(IconLoader, AFifoInTheIconsPlaceIsNotOpenedAndTriedAgainLater) {
    const std::string path = m_icons.path() + "/pipe.png";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    BLIconLoader loader;
    // Opening it for reading would wait for a writer that never comes.
    EXPECT_EQ(loader.getIcon("pipe.png"), nullptr);
    EXPECT_EQ(debugLines("Loading the file does not exist, load file: " + path), 1U);
    EXPECT_EQ(debugLines("IconName: "), 0U);

    ASSERT_EQ(std::remove(path.c_str()), 0);
    icon("pipe.png", "PIPE");
    ASSERT_NE(loader.getIcon("pipe.png"), nullptr);
    EXPECT_EQ(*loader.getIcon("pipe.png"), bytesOf("PIPE"));
}

// Files whose size at the open is not what a read gives: sysfs attributes report a page and
// hold a few bytes (as a file cut short while it is read), procfs files report nothing and hold
// text (as a file that grew). Only the size taken at the open is read; fewer bytes are an error.
TEST_F(IconLoader, OnlyTheSizeTakenAtTheOpenIsRead) {
    struct Case {
        const char* directory;
        const char* name;
        bool shorter;  // the file yields fewer bytes than its size
    };
    const Case cases[] = {
        {"/sys/kernel/mm/transparent_hugepage", "enabled", true},
        {"/sys/kernel", "cpu_byteorder", true},
        {"/proc", "version", false},
    };
    std::size_t tried = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string(c.directory) + "/" + c.name;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const std::string content = qztest::readFile(path);
        if (content.empty() ||
            (c.shorter ? content.size() >= static_cast<std::size_t>(st.st_size)
                       : st.st_size != 0)) {
            continue;
        }
        ++tried;
        Configuration::clear();
        Configuration::loadString(std::string("[IVI]\nicon_resource_path = ") + c.directory + "\n");
        BLIconLoader loader;
        EXPECT_EQ(loader.getIcon(c.name), nullptr);
        if (c.shorter) {
            EXPECT_TRUE(m_log.has(ERROR_LEVEL, "IconName: " + path + " can't be fully read"));
            EXPECT_EQ(debugLines("IconName: " + path + ", iconSize: "), 0U);
        } else {
            // Nothing at the open: nothing read, an empty icon that is not kept.
            EXPECT_EQ(debugLines("IconName: " + path + ", iconSize: 0"), 1U);
        }
    }
    if (tried == 0) GTEST_SKIP() << "no file here whose size differs from what it holds";
}

TEST_F(IconLoader, NamesThatLeaveTheIconDirectoryAreRefusedUnread) {
    // Beside the icon directory, and a directory inside it.
    qztest::TempDir outside;
    outside.write("secret.png", "SECRET");
    icon("sub/inner.png", "INNER");
    const std::string relative = "../" + outside.path().substr(outside.path().rfind('/') + 1);
    const std::string names[] = {
        relative + "/secret.png", "sub/inner.png", "..", ".", outside.path() + "/secret.png", "/",
    };
    BLIconLoader loader;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(loader.getIcon(name), nullptr);
        EXPECT_TRUE(m_log.has(ERROR_LEVEL, "IconName: " + name +
                                               " refused: not a file name in the icon directory"));
    }
    EXPECT_EQ(debugLines("IconName: "), 0U) << "no file was read";
    EXPECT_EQ(debugLines("Loading the file"), 0U) << "no file was looked for";

    // Names with dots that stay inside are plain names.
    icon("..icon.png", "DOTS");
    ASSERT_NE(loader.getIcon("..icon.png"), nullptr);
}

}  // namespace
