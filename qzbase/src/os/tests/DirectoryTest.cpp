#include "os/Directory.h"
#include "os/DirectoryIterator.h"
#include "os/File.h"

#include "qztest/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

using qz::base::os::Directory;
using qz::base::os::DirectoryIterator;
using qz::base::os::File;

namespace {

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool present(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// root/dir holds visible, hidden and nested entries, a FIFO and a link to a directory outside.
// Beside it lie siblings whose names are dir's name glued to its hidden entries' names, which a
// join without "/" would hit.
class Tree : public testing::Test {
protected:
    void SetUp() override {
        dir = root.file("dir");
        root.write("dir/a.txt", "abc");
        root.write("dir/.x", "1234");
        root.write("dir/.hiddendir/f", "12345");
        root.write("dir/sub/deeper/g", "123456");
        root.write("dir/sub/.h", "1234567");
        ASSERT_EQ(::mkfifo(root.file("dir/pipe").c_str(), 0600), 0);
        root.write("dir.x", "sibling");
        root.write("dir.hiddendir/f", "sibling");
        root.write("outside/keep", "outside");
        ASSERT_EQ(::symlink(root.file("outside").c_str(), root.file("dir/link").c_str()), 0);
    }

    void expectOutsideUntouched() {
        EXPECT_EQ(qztest::readFile(root.file("dir.x")), "sibling");
        EXPECT_EQ(qztest::readFile(root.file("dir.hiddendir/f")), "sibling");
        EXPECT_EQ(qztest::readFile(root.file("outside/keep")), "outside");
    }

    qztest::TempDir root;
    std::string dir;
};

}  // namespace

TEST_F(Tree, RemoveContentsEmptiesOnlyItsOwnDirectory) {
    EXPECT_TRUE(Directory::removeContents(dir, false));
    EXPECT_TRUE(isDirectory(dir));
    EXPECT_TRUE(Directory::isEmpty(dir));
    expectOutsideUntouched();
}

TEST_F(Tree, RemoveContentsWithSelfRemovesTheDirectory) {
    EXPECT_TRUE(Directory::removeContents(dir, true));
    EXPECT_FALSE(present(dir));
    expectOutsideUntouched();
}

TEST_F(Tree, ClearAndRemoveNeedAnExistingDirectory) {
    EXPECT_FALSE(Directory::clear(root.file("missing")));
    EXPECT_FALSE(Directory::remove(root.file("missing")));
    EXPECT_FALSE(Directory::clear(root.file("dir.x")));
    EXPECT_FALSE(Directory::remove(root.file("dir.x")));
    EXPECT_TRUE(File::exists(root.file("dir.x")));

    EXPECT_TRUE(Directory::clear(dir));
    EXPECT_TRUE(Directory::isEmpty(dir));
    EXPECT_TRUE(Directory::remove(dir));
    EXPECT_FALSE(present(dir));
    expectOutsideUntouched();
}

TEST_F(Tree, RemoveOfTheWorkingDirectoryLeavesItFirst) {
    char saved[PATH_MAX];
    ASSERT_NE(::getcwd(saved, sizeof(saved)), nullptr);
    ASSERT_TRUE(Directory::changeDirectory(root.file("dir/sub/deeper")));

    EXPECT_TRUE(Directory::remove(dir));
    EXPECT_EQ(Directory::getCurrentDirectory(), "/");
    EXPECT_FALSE(present(dir));
    expectOutsideUntouched();
    ASSERT_EQ(::chdir(saved), 0);
}

TEST_F(Tree, SizeSumsFilesBelowTheDirectory) {
    ::unlink(root.file("dir/link").c_str());
    EXPECT_EQ(Directory::size(dir), 3u + 4u + 5u + 6u + 7u);
    EXPECT_EQ(Directory::size(root.file("missing")), 0u);
}

TEST_F(Tree, ListsGiveBareNamesOfOneKind) {
    std::vector<std::string> names = {"stale"};
    Directory::listFiles(dir, names);
    EXPECT_EQ(sorted(names), (std::vector<std::string>{".x", "a.txt", "link", "pipe"}));
    Directory::listDirectories(dir, names);
    EXPECT_EQ(sorted(names), (std::vector<std::string>{".hiddendir", "sub"}));
    Directory::listFiles(root.file("missing"), names);
    EXPECT_TRUE(names.empty());
}

TEST_F(Tree, IteratorKindsAndFilters) {
    struct Seen {
        std::string name;
        bool directory;
        bool fileLike;
    };
    std::vector<Seen> seen;
    for (DirectoryIterator it(dir, true, true); it.hasEntry(); it.next()) {
        seen.push_back({it.getName(), it.isDirectory(), it.isFileLike()});
    }
    std::sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.name < b.name; });
    const Seen want[] = {
        {".hiddendir", true, false}, {".x", false, true},   {"a.txt", false, true},
        {"link", false, true},       {"pipe", false, false}, {"sub", true, false},
    };
    ASSERT_EQ(seen.size(), std::size(want));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(seen[i].name, want[i].name);
        EXPECT_EQ(seen[i].directory, want[i].directory);
        EXPECT_EQ(seen[i].fileLike, want[i].fileLike);
    }

    EXPECT_FALSE(DirectoryIterator(dir, false, false).hasEntry());
    EXPECT_FALSE(DirectoryIterator(root.file("dir/a.txt"), true, true).hasEntry());
    EXPECT_FALSE(DirectoryIterator(root.file("missing"), true, true).hasEntry());
    DirectoryIterator none(root.file("missing"), true, true);
    EXPECT_EQ(none.getName(), "");
    EXPECT_FALSE(none.isDirectory());
    EXPECT_FALSE(none.isFileLike());
    none.next();
    EXPECT_FALSE(none.hasEntry());
}

TEST(Directory, IsEmpty) {
    qztest::TempDir root;
    EXPECT_TRUE(Directory::isEmpty(root.path()));
    root.write(".only", "");
    EXPECT_FALSE(Directory::isEmpty(root.path()));
    EXPECT_TRUE(Directory::isEmpty(root.file(".only")));
    EXPECT_TRUE(Directory::isEmpty(root.file("missing")));
}

TEST(Directory, CreateMakesEveryMissingLevel) {
    qztest::TempDir root;
    const mode_t savedMask = ::umask(022);
    EXPECT_TRUE(Directory::create(root.file("x/y/z")));
    for (const char* level : {"x", "x/y", "x/y/z"}) {
        SCOPED_TRACE(level);
        struct stat st {};
        ASSERT_EQ(::stat(root.file(level).c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0755u);
    }
    ::umask(savedMask);

    // Hidden levels are levels, not suffixes of their parent.
    EXPECT_TRUE(Directory::create(root.file(".cache/.inner")));
    EXPECT_TRUE(isDirectory(root.file(".cache/.inner")));
    EXPECT_FALSE(present(root.path() + ".cache"));
    EXPECT_FALSE(present(root.file(".cache.inner")));

    EXPECT_FALSE(Directory::create(root.file("x/y")));
    EXPECT_FALSE(Directory::create(""));
    root.write("file", "");
    EXPECT_FALSE(Directory::create(root.file("file")));
    EXPECT_FALSE(Directory::create(root.file("file/below")));
}

TEST(Directory, CreateRelativePath) {
    qztest::TempDir root;
    char saved[PATH_MAX];
    ASSERT_NE(::getcwd(saved, sizeof(saved)), nullptr);
    ASSERT_TRUE(Directory::changeDirectory(root.path()));
    EXPECT_TRUE(Directory::create("rel/inner"));
    EXPECT_TRUE(isDirectory(root.file("rel/inner")));
    ASSERT_EQ(::chdir(saved), 0);
}

TEST(Directory, ExistsOnlyForDirectories) {
    qztest::TempDir root;
    root.write("f", "");
    EXPECT_TRUE(Directory::exists(root.path()));
    EXPECT_FALSE(Directory::exists(root.file("f")));
    EXPECT_FALSE(Directory::exists(root.file("missing")));
    EXPECT_FALSE(Directory::exists(""));
}

TEST(Directory, RenameOnlyOntoAFreeName) {
    qztest::TempDir root;
    root.write("from/inside", "x");
    root.write("other/inside", "y");
    root.write("file", "z");
    EXPECT_FALSE(Directory::rename(root.file("from"), root.file("other")));
    EXPECT_FALSE(Directory::rename(root.file("from"), root.file("file")));
    EXPECT_FALSE(Directory::rename(root.file("file"), root.file("new")));
    EXPECT_FALSE(Directory::rename(root.file("missing"), root.file("new")));
    EXPECT_TRUE(Directory::rename(root.file("from"), root.file("new")));
    EXPECT_EQ(qztest::readFile(root.file("new/inside")), "x");
    EXPECT_EQ(qztest::readFile(root.file("file")), "z");
}

TEST(Directory, FindByPrefixMatchesFileNames) {
    qztest::TempDir root;
    root.write("Map_a.bin", "");
    root.write("map_b.bin", "");
    root.write("other", "");
    root.write("map_dir/inner", "");
    std::vector<std::string> found = {"stale"};
    Directory::findByPrefix(root.path(), "map", true, found);
    EXPECT_EQ(sorted(found), (std::vector<std::string>{"map_b.bin"}));
    Directory::findByPrefix(root.path(), "MAP", false, found);
    EXPECT_EQ(sorted(found), (std::vector<std::string>{"Map_a.bin", "map_b.bin"}));
    Directory::findByPrefix(root.path(), "", true, found);
    EXPECT_EQ(found.size(), 3u);
    Directory::findByPrefix(root.file("missing"), "", true, found);
    EXPECT_TRUE(found.empty());
}

TEST(Directory, LastComponent) {
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b/", "b"}, {"/a/b", "b"}, {"/", ""}, {"a", "a"}, {"", ""}, {"a//", ""}, {"/.x", ".x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(Directory::lastComponent(c.first), c.second);
    }
}

TEST(Directory, SpaceInfo) {
    qztest::TempDir root;
    std::uint64_t free = 0, capacity = 0, available = 0;
    EXPECT_TRUE(Directory::getSpaceInfo(root.path(), free, capacity, available));
    EXPECT_GT(capacity, 0u);
    EXPECT_LE(available, capacity);
    EXPECT_LE(free, capacity);

    EXPECT_FALSE(Directory::getSpaceInfo(root.file("missing"), free, capacity, available));
    EXPECT_EQ(free, 0u);
    EXPECT_EQ(capacity, 0u);
    EXPECT_EQ(available, 0u);
}

TEST(Directory, WorkingDirectory) {
    qztest::TempDir root;
    char saved[PATH_MAX];
    ASSERT_NE(::getcwd(saved, sizeof(saved)), nullptr);
    char* real = ::realpath(root.path().c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    ASSERT_TRUE(Directory::changeDirectory(root.path()));
    EXPECT_EQ(Directory::getCurrentDirectory(), real);
    std::free(real);
    EXPECT_FALSE(Directory::changeDirectory(root.file("missing")));
    ASSERT_EQ(::chdir(saved), 0);
}
