/*
 * Runs File against real files, directories, links, FIFOs and a socket, except for the path
 * splitting and MIME type tests, which work on strings alone. The other tests build what they need
 * in a TempDir of their own, call File, and then look at the disk through stat, lstat or
 * qztest::readFile, so a refusal is checked by what it left untouched as well as by its result.
 * Output arguments start with a stale value to prove that they are overwritten. Two tests read
 * sysfs or procfs files and pass over them where the system does not offer a suitable one.
 */
#include "os/File.h"

#include "qztest/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <dirent.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include <string>

using qz::base::os::File;

namespace {

// The three pieces put together again give the path with its backslashes turned into slashes:
// "a/b/", "c.tar" and ".gz" make a/b/c.tar.gz.
struct SplitCase {
    const char* path;
    const char* directory;
    const char* name;
    const char* extension;
};

}  // namespace

// The split is at the last slash, then at the last dot after it. The dot in "dir.d/file" lies
// before the slash and is no extension, while ".bashrc" is all extension and leaves an empty name.
TEST(File, SplitPathTakesTheExtensionFromTheLastComponentOnly) {
    const SplitCase cases[] = {
        {"a/b/c.txt", "a/b/", "c", ".txt"},
        {"c", "", "c", ""},
        {"dir.d/file", "dir.d/", "file", ""},
        {"/etc/app.d/vorel", "/etc/app.d/", "vorel", ""},
        {"a\\b\\c.tar.gz", "a/b/", "c.tar", ".gz"},
        {"/x/.bashrc", "/x/", "", ".bashrc"},
        {"dir/", "dir/", "", ""},
        {"", "", "", ""},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.path);
        // An empty piece must be written too: for the path "" each of the three strings has to
        // lose its stale value.
        std::string directory = "stale";
        std::string name = "stale";
        std::string extension = "stale";
        File::splitPath(c.path, directory, name, extension);
        EXPECT_EQ(directory, c.directory);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(extension, c.extension);
    }
}

// Only the extension counts, in any letter case, and the content is never looked at: these paths
// need not exist. An unknown extension, a missing one, or a dot in a directory name as in
// "dir.png/file" gives application/octet-stream.
TEST(File, MimeTypeByLowerCasedExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"/x/IMAGE.PNG", "image/png"},
        {"/x/readme", "application/octet-stream"},
        {"/x/a.doc", "application/octet-stream"},
        {"dir.png/file", "application/octet-stream"},
        {"a.bin", "application/octet-stream"},
        {"a.txt", "text/plain"},
        {"a.Json", "application/json"},
        {"a.csv", "text/csv"},
        {"a.bmp", "image/bmp"},
        {"a.jpg", "image/jpeg"},
        {"a.JPEG", "image/jpeg"},
        {"a.gif", "image/gif"},
        {"a.svg", "image/svg+xml"},
        {"a.ktx", "image/ktx"},
        {"a.tif", "image/tiff"},
        {"a.tiff", "image/tiff"},
        {"", "application/octet-stream"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(File::mimeType(c.first), c.second);
    }
}

// exists means a file here, so a directory counts as absent although its path is taken.
TEST(File, ExistsSizeAndRemoveTellFilesFromDirectories) {
    qztest::TempDir dir;
    const std::string file = dir.write("f.bin", "12345");
    const std::string sub = dir.file("sub");
    ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);

    EXPECT_TRUE(File::exists(file));
    EXPECT_FALSE(File::exists(sub));
    EXPECT_FALSE(File::exists(dir.file("missing")));
    EXPECT_FALSE(File::exists(""));

    EXPECT_EQ(File::size(file), 5);
    // -1 keeps a missing file apart from an empty one, whose size is 0.
    EXPECT_EQ(File::size(dir.file("missing")), -1);
    EXPECT_EQ(File::size(""), -1);

    // An empty directory is the hard case: a removal that falls back to rmdir would succeed on it,
    // so stat confirms that it is still there.
    EXPECT_FALSE(File::remove(sub));
    struct stat st {};
    EXPECT_EQ(::stat(sub.c_str(), &st), 0);
    EXPECT_FALSE(File::remove(dir.file("missing")));
    EXPECT_TRUE(File::remove(file));
    EXPECT_FALSE(File::exists(file));
}

// The plain rename call replaces an existing destination file without a word, so File::rename has
// to refuse a taken name by itself.
TEST(File, RenameNeverReplacesAnything) {
    qztest::TempDir dir;
    const std::string from = dir.write("from", "from");
    const std::string taken = dir.write("taken", "taken");
    const std::string sub = dir.file("sub");
    ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);

    EXPECT_FALSE(File::rename(from, taken));
    EXPECT_EQ(qztest::readFile(taken), "taken");
    EXPECT_FALSE(File::rename(from, sub));
    EXPECT_FALSE(File::rename(dir.file("missing"), dir.file("new")));
    // The new name is free here; the call is refused because its source is a directory.
    EXPECT_FALSE(File::rename(sub, dir.file("new")));

    // This also shows that the refused calls above left the source in place with its content.
    EXPECT_TRUE(File::rename(from, dir.file("new")));
    EXPECT_FALSE(File::exists(from));
    EXPECT_EQ(qztest::readFile(dir.file("new")), "from");
}

TEST(File, CopyReplacesDestinationWithSourceBytes) {
    qztest::TempDir dir;
    std::string big(200000, '\0');
    // 7 is odd, so i * 7 cut to a byte runs through all 256 values before it repeats. Zero bytes
    // and bytes above 127 are therefore part of the copied data.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    struct CopyCase {
        const char* label;
        std::string content;
        bool destinationExists;
    };
    const CopyCase cases[] = {
        {"empty file", "", false},
        {"larger than one buffer", big, false},
        {"over an existing longer file", "short", true},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The cases share one directory: "from" is written anew each time, and "to" is unlinked so
        // that the file copied by the case before does not count as an existing destination.
        const std::string from = dir.write("from", c.content);
        const std::string to = dir.file("to");
        ::unlink(to.c_str());
        // 100000 bytes are replaced by the 5 of "short". A copy that did not cut the old file
        // would leave 99995 x behind them.
        if (c.destinationExists) dir.write("to", std::string(100000, 'x'));
        EXPECT_TRUE(File::copy(from, to));
        EXPECT_TRUE(File::exists(to));
        EXPECT_EQ(qztest::readFile(to), c.content);
    }
}

// A copy that empties its destination before it compares the two files would destroy the source
// when both are the same file.
TEST(File, CopyRefusesWithoutLosingData) {
    qztest::TempDir dir;
    const std::string file = dir.write("keep", "precious");
    const std::string link = dir.file("hardlink");
    // The hard link has another path but the same inode, so comparing path strings is not enough
    // to notice that it is the same file.
    ASSERT_EQ(::link(file.c_str(), link.c_str()), 0);
    const std::string sub = dir.file("sub");
    ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);

    EXPECT_FALSE(File::copy(file, file));
    EXPECT_FALSE(File::copy(file, link));
    EXPECT_FALSE(File::copy(file, sub));
    EXPECT_FALSE(File::copy(dir.file("missing"), dir.file("out")));
    // A missing source must not leave an empty destination behind.
    EXPECT_FALSE(File::exists(dir.file("out")));
    EXPECT_EQ(qztest::readFile(file), "precious");
}

TEST(File, CopyEndsWhenTheSourceYieldsLessThanItsSize) {
    // sysfs attributes report a size of one page but hold a few bytes only.
    const std::string source = "/sys/kernel/mm/transparent_hugepage/enabled";
    const std::int64_t reported = File::size(source);
    const std::size_t actual = qztest::readFile(source).size();
    // The test needs a file that yields some bytes but fewer than it reports, such as 23 read out
    // of a reported 4096. Where the kernel has no such file, size gives -1 or the content is
    // empty, and the test is skipped.
    if (reported <= 0 || actual == 0 || static_cast<std::int64_t>(actual) >= reported) {
        GTEST_SKIP() << "no short-reading file on this system";
    }
    qztest::TempDir dir;
    // The copy has to notice the end of the data and report failure, neither waiting for the
    // remaining bytes nor passing a short copy off as complete.
    EXPECT_FALSE(File::copy(source, dir.file("out")));
}

TEST(File, CreateUniqueMakesAFreshPrivateFile) {
    qztest::TempDir dir;
    const std::string name = File::createUnique(dir.file("u-%%%%%%%%.tmp"));
    ASSERT_FALSE(name.empty());
    // Each percent sign is replaced by one character, so the name keeps the length of its pattern.
    EXPECT_EQ(name.size(), dir.file("u-%%%%%%%%.tmp").size());
    struct stat st {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
    // Only the owner may read or write the file from the moment it can be seen under its name.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The first file still exists, so the same pattern has to lead to a different name.
    EXPECT_NE(File::createUnique(dir.file("u-%%%%%%%%.tmp")), name);
}

// createUnique must create the file itself; opening one that is already there would hand the
// caller somebody else's file.
TEST(File, CreateUniqueNeverOpensAPlantedName) {
    qztest::TempDir dir;
    const std::string existing = dir.write("fixed", "planted");
    // Without a percent sign the pattern allows one name only. It is taken, so the result is the
    // empty string that stands for failure.
    EXPECT_EQ(File::createUnique(existing), "");
    EXPECT_EQ(qztest::readFile(existing), "planted");

    const std::string target = dir.file("target");
    const std::string trap = dir.file("trap");
    // The link points at nothing. An open that creates files but does not insist on a new one
    // would follow the link and make the target, which the exists check below rules out.
    ASSERT_EQ(::symlink(target.c_str(), trap.c_str()), 0);
    EXPECT_EQ(File::createUnique(trap), "");
    EXPECT_FALSE(File::exists(target));

    // No choice of digits helps when the directory is missing, so the call has to give up.
    EXPECT_EQ(File::createUnique(dir.file("no-such-dir/%%%%")), "");
}

// Names of the form "<file>.tmp<suffix>" left in a directory.
static int temporariesIn(const std::string& directory) {
    int found = 0;
    // A directory that cannot be opened counts as holding none.
    if (DIR* d = ::opendir(directory.c_str())) {
        while (const dirent* entry = ::readdir(d))
            if (std::string(entry->d_name).find(".tmp") != std::string::npos) ++found;
        ::closedir(d);
    }
    return found;
}

// replaceDurably returns 0 on success and an errno value on failure, not a bool.
TEST(File, ReplaceDurablyLeavesTheNewContentWithItsModeAndNoTemporary) {
    qztest::TempDir dir;
    const std::string path = dir.write("settings.bin", "old");
    // The length is given because the text holds a zero byte: 3 + 1 + 5 = 9. Built from the bare
    // literal, the string would end after "new".
    EXPECT_EQ(File::replaceDurably(path, std::string("new\0bytes", 9), 0644), 0);
    EXPECT_EQ(qztest::readFile(path), std::string("new\0bytes", 9));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    EXPECT_EQ(File::replaceDurably(dir.file("fresh.bin"), ""), 0);  // a new, empty file
    ASSERT_EQ(::stat(dir.file("fresh.bin").c_str(), &st), 0);
    // Without a mode argument a new file is private to its owner.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(temporariesIn(dir.file("")), 0);
}

TEST(File, ReplaceDurablyFailingLeavesTheOldFileAndNoTemporary) {
    qztest::TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("occupied").c_str(), 0700), 0);
    // The entry inside makes "occupied" a directory that is not empty, and its content shows
    // afterwards whether the failed call disturbed it.
    const std::string kept = dir.write("occupied/inner", "kept");
    struct Case {
        const char* name;
        std::string path;
        int error;
    } cases[] = {
        {"missing directory", dir.file("no-such-dir/file"), ENOENT},
        {"a directory in the way", dir.file("occupied"), EISDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as true so that the call has to write false. The flag must not stay set when the
        // replacement itself failed.
        bool unsynced = true;
        EXPECT_EQ(File::replaceDurably(c.path, "bytes", 0600, &unsynced), c.error);
        EXPECT_FALSE(unsynced);
    }
    EXPECT_EQ(qztest::readFile(kept), "kept");
    // The failed replacement of "occupied" would leave its temporary beside it, which is this
    // directory.
    EXPECT_EQ(temporariesIn(dir.file("")), 0);
}

// Whatever stands at the path, the read returns at once: only a regular file within the bound is
// read, and the outcome says what else was there.
TEST(File, ReadRegularReadsOnlyARegularFileWithinItsBoundAndNeverWaits) {
    qztest::TempDir dir;
    const std::string file = dir.write("file", "12345678");
    // Nobody writes to this FIFO, so a plain blocking open for reading would hang the test here.
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(dir.file("directory").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(file.c_str(), dir.file("link").c_str()), 0);
    ASSERT_EQ(::symlink(dir.file("fifo").c_str(), dir.file("link-to-fifo").c_str()), 0);
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir.file("socket");
    // sun_path is a fixed array. Strictly less leaves room for the terminating zero that the
    // memcpy below takes along with size() + 1.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    // bind alone creates the socket's entry in the directory; nothing has to listen or connect.
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    {
        // A sparse gigabyte: nothing of it is read.
        const int fd = ::open(dir.file("sparse").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        // 1 << 30 is 1073741824 bytes, the size quoted in the expected problem text. ftruncate
        // sets it without writing any data.
        ASSERT_EQ(::ftruncate(fd, 1 << 30), 0);
        ::close(fd);
    }
    using Outcome = File::ReadOutcome;
    // The bound is inclusive: the 8 bytes of "file" pass a bound of 8. With 7 they are refused
    // under Beyond::REFUSE, and with 3 Beyond::CUT still counts as READ but gives "123". A path
    // that goes on below a regular file is reported as MISSING, like one that names nothing.
    const struct {
        const char* name;
        std::string path;
        std::size_t bound;
        File::Links links;
        File::Beyond beyond;
        Outcome outcome;
        const char* bytes;
        const char* problem;
    } cases[] = {
        {"a file", file, 8, File::Links::FOLLOW, File::Beyond::REFUSE, Outcome::READ, "12345678", ""},
        {"a file beyond the bound", file, 7, File::Links::FOLLOW, File::Beyond::REFUSE, Outcome::TOO_LARGE, "",
         "is larger than 7 bytes (8)"},
        {"a file cut at the bound", file, 3, File::Links::FOLLOW, File::Beyond::CUT, Outcome::READ, "123", ""},
        {"a sparse gigabyte", dir.file("sparse"), 4096, File::Links::FOLLOW, File::Beyond::REFUSE,
         Outcome::TOO_LARGE, "", "is larger than 4096 bytes (1073741824)"},
        {"a FIFO", dir.file("fifo"), 8, File::Links::FOLLOW, File::Beyond::REFUSE, Outcome::NOT_REGULAR, "",
         "is a FIFO, not a regular file"},
        {"a directory", dir.file("directory"), 8, File::Links::FOLLOW, File::Beyond::REFUSE, Outcome::NOT_REGULAR,
         "", "is a directory, not a regular file"},
        {"nothing", dir.file("none"), 8, File::Links::FOLLOW, File::Beyond::REFUSE, Outcome::MISSING, "",
         "does not exist"},
        {"no path", "", 8, File::Links::FOLLOW, File::Beyond::REFUSE, Outcome::MISSING, "", "does not exist"},
        {"below a file", file + "/x", 8, File::Links::FOLLOW, File::Beyond::REFUSE, Outcome::MISSING, "",
         "does not exist"},
        {"a link to a file, followed", dir.file("link"), 8, File::Links::FOLLOW, File::Beyond::REFUSE,
         Outcome::READ, "12345678", ""},
        {"a link to a file, refused", dir.file("link"), 8, File::Links::REFUSE, File::Beyond::REFUSE,
         Outcome::SYMLINK, "", "is a symbolic link, not a regular file"},
        {"a link to a FIFO, followed", dir.file("link-to-fifo"), 8, File::Links::FOLLOW, File::Beyond::REFUSE,
         Outcome::NOT_REGULAR, "", "is a FIFO, not a regular file"},
        {"a socket", socketPath, 8, File::Links::FOLLOW, File::Beyond::REFUSE, Outcome::NOT_REGULAR, "",
         "is a socket, not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = "stale";
        const File::ReadResult result = File::readRegular(c.path, c.bound, bytes, c.links, c.beyond);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.read(), c.outcome == Outcome::READ);
        // Bytes are delivered for READ only. In the other outcomes the stale content has to be
        // gone, so a caller that ignores the outcome does not go on with old data.
        EXPECT_EQ(bytes, c.bytes);
        // The text is made to follow the name of a file in a message and is empty when the read
        // succeeded. The number in brackets is the actual size.
        EXPECT_EQ(result.problem(), c.problem);
    }
    ::close(listening);
}

// Read for the size fstat gave at the open: a file that gives fewer bytes fails, one that holds
// more gives its first bytes. sysfs attributes report a page and hold a few bytes, procfs files
// report nothing and hold text.
TEST(File, ReadRegularAtOpenReadsTheSizeTheOpenGave) {
    qztest::TempDir dir;
    const std::string file = dir.write("file", "12345678");
    using Outcome = File::ReadOutcome;
    const struct {
        const char* name;
        std::string path;
        Outcome outcome;
        bool whole;  // the bytes are the file's, else none
    } cases[] = {
        {"a file", file, Outcome::READ, true},
        {"fewer bytes than its size", "/sys/kernel/mm/transparent_hugepage/enabled", Outcome::FAILED, false},
        {"more bytes than its size", "/proc/version", Outcome::READ, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Size and content are taken from the running system first, since the expected results
        // depend on both.
        const std::int64_t size = File::size(c.path);
        const std::string content = qztest::readFile(c.path);
        // The sysfs file is of use only if it holds fewer bytes than its size, the procfs file
        // only if its size is 0 while it holds text. The ordinary file is never passed over.
        if (c.path != file && (size < 0 || content.empty() ||
                               (c.outcome == Outcome::FAILED
                                    ? static_cast<std::int64_t>(content.size()) >= size
                                    : size != 0))) {
            continue;  // not such a file on this system
        }
        std::string bytes = "stale";
        const File::ReadResult result = File::readRegular(c.path, 65536, bytes, File::Links::FOLLOW,
                                                          File::Beyond::REFUSE, File::Extent::AT_OPEN);
        EXPECT_EQ(result.outcome, c.outcome);
        // For /proc/version the size at the open is 0, so reading that many bytes succeeds and
        // gives nothing.
        EXPECT_EQ(bytes, c.whole ? content : "");
        if (c.outcome == Outcome::FAILED) {
            // endedEarly sets this failure apart from one where a system call went wrong, and
            // problem() then quotes the size from the open.
            EXPECT_TRUE(result.endedEarly);
            EXPECT_EQ(result.problem(),
                      "ended before the " + std::to_string(size) + " bytes it had when opened");
        }
        // Read to its end, the same file gives what it holds.
        EXPECT_TRUE(File::readRegular(c.path, 65536, bytes).read());
        // The default extent goes by the end of the data instead of the size, so the procfs text
        // arrives whole and the short sysfs file is no failure.
        EXPECT_EQ(bytes, content);
    }
}

// Whatever stands at the path, the check and the emptying return at once; only a regular file
// is checked as one or emptied (a new one is created private), and what else stands there is
// named and left as it is: a link is not followed to empty its target.
TEST(File, CheckAndEmptyRegularTouchOnlyARegularFileAndNeverWait) {
    qztest::TempDir dir;
    const std::string outside = dir.write("outside", "keep");
    // With no reader, a blocking open for writing would wait on this FIFO.
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(dir.file("read-fifo").c_str(), 0600), 0);
    // A FIFO somebody reads opens for writing at once: only fstat tells it apart.
    const int reader = ::open(dir.file("read-fifo").c_str(), O_RDONLY | O_NONBLOCK);
    // O_NONBLOCK lets the reading end open although there is no writer. The descriptor stays open
    // to the end of the test so that the FIFO keeps its reader.
    ASSERT_GE(reader, 0);
    ASSERT_EQ(::mkdir(dir.file("directory").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(outside.c_str(), dir.file("link").c_str()), 0);
    // The target is never created, so following this link with a creating open would make a file
    // named "gone".
    ASSERT_EQ(::symlink(dir.file("gone").c_str(), dir.file("dangling").c_str()), 0);
    using Outcome = File::ReadOutcome;
    // The two calls differ on links and on absent files: checkRegular follows a link and reports a
    // missing file, while emptyRegular refuses the link itself and creates the file. Neither makes
    // a missing folder.
    const struct {
        const char* name;
        std::string path;
        Outcome checked;   // checkRegular, following links
        Outcome emptied;   // emptyRegular
        const char* problem;  // of emptyRegular
    } cases[] = {
        {"a file", dir.write("file", "content"), Outcome::READ, Outcome::READ, ""},
        {"nothing", dir.file("new"), Outcome::MISSING, Outcome::READ, ""},
        {"a FIFO", dir.file("fifo"), Outcome::NOT_REGULAR, Outcome::NOT_REGULAR, "is a FIFO, not a regular file"},
        {"a FIFO being read", dir.file("read-fifo"), Outcome::NOT_REGULAR, Outcome::NOT_REGULAR,
         "is a FIFO, not a regular file"},
        {"a directory", dir.file("directory"), Outcome::NOT_REGULAR, Outcome::NOT_REGULAR,
         "is a directory, not a regular file"},
        {"a link to a file", dir.file("link"), Outcome::READ, Outcome::SYMLINK,
         "is a symbolic link, not a regular file"},
        {"a dangling link", dir.file("dangling"), Outcome::MISSING, Outcome::SYMLINK,
         "is a symbolic link, not a regular file"},
        {"no folder", dir.file("none/file"), Outcome::MISSING, Outcome::MISSING, "does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The check has to come first: emptyRegular creates "new", after which the case named
        // "nothing" would be checked as READ.
        EXPECT_EQ(File::checkRegular(c.path).outcome, c.checked);
        const File::ReadResult emptied = File::emptyRegular(c.path);
        EXPECT_EQ(emptied.outcome, c.emptied);
        EXPECT_EQ(emptied.problem(), c.problem);
        struct stat st {};
        if (c.emptied == Outcome::READ) {
            // lstat does not follow links, so a link to a regular file could not pass for one
            // here.
            ASSERT_EQ(::lstat(c.path.c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_size, 0);
        }
    }
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("new").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(qztest::readFile(outside), "keep");
    EXPECT_NE(::lstat(dir.file("gone").c_str(), &st), 0) << "nothing made where the link points";
    // A file that cannot be opened for writing says so as a write.
    if (::geteuid() != 0) {
        const std::string locked = dir.write("locked", "x");
        ASSERT_EQ(::chmod(locked.c_str(), 0400), 0);
        EXPECT_EQ(File::emptyRegular(locked).problem(), "cannot be written: Permission denied");
    }
    ::close(reader);
}
