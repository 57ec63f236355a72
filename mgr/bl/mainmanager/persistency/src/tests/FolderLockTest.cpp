// The persistency folder's lock: one holder at a time, the holder's id for the refusal, and no
// lock left behind by a holder that was killed.

#include "blpersistency/FolderLock.h"

#include "qztest/TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
