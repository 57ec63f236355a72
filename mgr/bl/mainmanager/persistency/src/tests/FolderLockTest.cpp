// The persistency folder's lock: one holder at a time, the holder's id for the refusal, and no
// lock left behind by a holder that was killed.

#include "blpersistency/FolderLock.h"

#include "qztest/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include <fstream>
#include <string>

namespace {

using bl::mgr::persistency::FolderLock;

TEST(FolderLock, OneHolderAtATimeAndTheOthersLearnWho) {
    qztest::TempDir dir;
    const std::string folder = dir.file("not/yet/there");
    FolderLock first;
    FolderLock second;
    long holder = 0;
    int error = 0;
    ASSERT_EQ(FolderLock::Result::HELD, first.acquire(folder, holder, error));
    const std::string path = folder + "/" + FolderLock::FILE_NAME;
    struct stat st {};
    ASSERT_EQ(0, ::stat(path.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 07777);
    // The id in the file is not what names the holder: one of a host long gone (or the one
    // before a holder that has not written its own yet) is never named.
    std::ofstream(path) << "999999999\n";
    EXPECT_EQ(FolderLock::Result::IN_USE, second.acquire(folder, holder, error));
    EXPECT_EQ(static_cast<long>(::getpid()), holder);
    EXPECT_FALSE(second.held());
    first.release();
    EXPECT_EQ(FolderLock::Result::HELD, second.acquire(folder, holder, error));
    // A read-only folder that holds the file still locks.
    second.release();
    ASSERT_EQ(0, ::chmod(folder.c_str(), 0555));
    if (::access((folder + "/" + FolderLock::FILE_NAME).c_str(), W_OK) != 0) {
        EXPECT_EQ(FolderLock::Result::HELD, first.acquire(folder, holder, error));
        EXPECT_EQ(FolderLock::Result::IN_USE, second.acquire(folder, holder, error));
    }
    ::chmod(folder.c_str(), 0755);
}

// A regular file made with exactly this mode, the process's umask aside.
int fileWithMode(const std::string& path, mode_t mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return -1;
    const int made = ::fchmod(fd, mode);
    ::close(fd);
    return made;
}

// Whatever a local process put in the lock file's place: never waited on, never written, moved
// aside, and the lock is taken on a fresh private file all the same, so that a second holder is
// still refused. A shared lock another process holds on the odd file keeps nobody out.
TEST(FolderLock, AnOddFileInItsPlaceIsMovedAsideAndTheLockStillHolds) {
    struct Case {
        const char* what;
        std::function<int(const std::string& path, const std::string& dir)> make;
        mode_t type;
        const char* oddness;
    };
    const Case cases[] = {
        {"FIFO", [](const std::string& p, const std::string&) { return ::mkfifo(p.c_str(), 0644); }, S_IFIFO,
         "is not a file"},
        {"symlink to nowhere",
         [](const std::string& p, const std::string& d) { return ::symlink((d + "/none").c_str(), p.c_str()); },
         S_IFLNK, "is not a file"},
        {"symlink to itself", [](const std::string& p, const std::string&) { return ::symlink(p.c_str(), p.c_str()); },
         S_IFLNK, "is not a file"},
        {"symlink to another file",
         [](const std::string& p, const std::string& d) {
             std::ofstream(d + "/other") << "1\n";
             return ::symlink((d + "/other").c_str(), p.c_str());
         },
         S_IFLNK, "is not a file"},
        {"directory",
         [](const std::string& p, const std::string&) {
             if (::mkdir(p.c_str(), 0755) != 0) return -1;
             std::ofstream(p + "/inside") << "x";
             return 0;
         },
         S_IFDIR, "is not a file"},
        {"socket",
         [](const std::string& p, const std::string&) {
             const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             if (p.size() >= sizeof address.sun_path) return -1;
             std::strcpy(address.sun_path, p.c_str());
             const int bound = ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
             ::close(s);
             return bound;
         },
         S_IFSOCK, "is not a file"},
        {"hard link to a file outside the folder",
         [](const std::string& p, const std::string& d) {
             std::ofstream(d + "/other") << "kept\n";
             return ::link((d + "/other").c_str(), p.c_str());
         },
         S_IFREG, "has 2 links"},
        {"a file others may open (as earlier versions made it)",
         [](const std::string& p, const std::string&) { return fileWithMode(p, 0644); }, S_IFREG,
         "may be opened by other users (mode 0644)"},
        {"another user's file",
         [](const std::string& p, const std::string&) {
             // Only root can give a file away.
             if (::geteuid() != 0) return fileWithMode(p, 0604);
             return fileWithMode(p, 0600) == 0 ? ::chown(p.c_str(), 65534, 65534) : -1;
         },
         S_IFREG, ::geteuid() == 0 ? "belongs to user 65534" : "may be opened by other users (mode 0604)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qztest::TempDir dir;
        const std::string folder = dir.file("persist");
        const std::string path = folder + "/" + FolderLock::FILE_NAME;
        ASSERT_EQ(0, ::mkdir(folder.c_str(), 0755));
        ASSERT_EQ(0, c.make(path, dir.path()));
        const int shared = S_ISREG(c.type) ? ::open(path.c_str(), O_RDONLY) : -1;
        if (S_ISREG(c.type)) {
            ASSERT_EQ(0, ::flock(shared, LOCK_SH));
        }
        const std::string before = S_ISREG(c.type) ? qztest::readFile(path) : std::string();
        FolderLock first;
        FolderLock second;
        long holder = 0;
        int error = 0;
        ASSERT_EQ(FolderLock::Result::HELD, first.acquire(folder, holder, error));
        EXPECT_EQ(path + ".bad", first.setAside());
        EXPECT_EQ(c.oddness, first.oddness());
        struct stat st {};
        ASSERT_EQ(0, ::lstat((path + ".bad").c_str(), &st));
        EXPECT_EQ(c.type, st.st_mode & S_IFMT);
        ASSERT_EQ(0, ::lstat(path.c_str(), &st));
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(0600u, st.st_mode & 07777);
        EXPECT_EQ(1u, st.st_nlink);
        if (S_ISREG(c.type)) {
            EXPECT_EQ(before, qztest::readFile(path + ".bad")) << "never written";
            ::close(shared);
        }
        EXPECT_EQ(FolderLock::Result::IN_USE, second.acquire(folder, holder, error));
        EXPECT_EQ(static_cast<long>(::getpid()), holder);
        EXPECT_TRUE(second.setAside().empty());
        // Where it cannot be moved, no lock is claimed.
        first.release();
        ASSERT_EQ(0, ::rename(path.c_str(), (path + ".gone").c_str()));
        ASSERT_EQ(0, ::rename((path + ".bad").c_str(), path.c_str()));
        ASSERT_EQ(0, ::chmod(folder.c_str(), 0555));
        if (::access(folder.c_str(), W_OK) != 0) {
            EXPECT_EQ(FolderLock::Result::NOT_A_FILE, first.acquire(folder, holder, error));
            EXPECT_FALSE(first.held());
            EXPECT_NE(0, error);
        }
        ::chmod(folder.c_str(), 0755);
        if (S_ISDIR(c.type)) ::chmod(path.c_str(), 0755);
    }
}

#if defined(__SANITIZE_THREAD__)
// The threads of this process; ThreadSanitizer ends the child of a fork from more than one.
int threads() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 8, "Threads:") == 0) return std::stoi(line.substr(8));
    return 0;
}
#endif

TEST(FolderLock, AHolderKilledLeavesNoLockBehind) {
#if defined(__SANITIZE_THREAD__)
    if (threads() > 1) GTEST_SKIP() << "a fork from several threads ends the child here";
#endif
    qztest::TempDir dir;
    const std::string folder = dir.file("persist");
    int ready[2];
    ASSERT_EQ(0, ::pipe(ready));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FolderLock lock;
        long holder = 0;
        int error = 0;
        const char held = lock.acquire(folder, holder, error) == FolderLock::Result::HELD ? 1 : 0;
        if (::write(ready[1], &held, 1) != 1) ::_exit(2);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char held = 0;
    ASSERT_EQ(1, ::read(ready[0], &held, 1));
    ::close(ready[0]);
    ASSERT_EQ(1, held);

    FolderLock lock;
    long holder = 0;
    int error = 0;
    EXPECT_EQ(FolderLock::Result::IN_USE, lock.acquire(folder, holder, error));
    EXPECT_EQ(static_cast<long>(child), holder);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    EXPECT_EQ(FolderLock::Result::HELD, lock.acquire(folder, holder, error));
}

}  // namespace
