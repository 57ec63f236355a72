#include "blpersistency/FolderLock.h"

#include "os/Directory.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace bl {
namespace mgr {
namespace persistency {

namespace {

long readHolder(int fd) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return 0;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    return end != text && pid > 0 ? pid : 0;
}

// Copies kept aside at most, as the settings store keeps them.
const int ASIDE_COPIES = 100;

// Moves what stands at path to the first free "<path>.bad[.n]"; never replaces one.
bool moveAside(const std::string& path, std::string& aside, int& error) {
    for (int copy = 0; copy < ASIDE_COPIES; ++copy) {
        aside = path + ".bad" + (copy == 0 ? std::string() : "." + std::to_string(copy));
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
            return true;
        }
        error = errno;
        if (error == ENOENT) {  // another host moved it first
            aside.clear();
            return true;
        }
        if (error != EEXIST) break;
    }
    aside.clear();
    return false;
}

// The lock file open for reading, never blocking (a FIFO opens at once this way) and never
// through a symlink; -1 with errno set when none could be opened.
int openLockFile(const std::string& path) {
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(path.c_str(), flags | O_CREAT, 0644);
    // A read-only folder that holds the file already.
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == ENOSPC || errno == EDQUOT)) {
        const int created = errno;
        fd = ::open(path.c_str(), flags);
        if (fd < 0 && errno == ENOENT) errno = created;
    }
    return fd;
}

}  // namespace

FolderLock::~FolderLock() { release(); }

FolderLock::Result FolderLock::acquire(const std::string& folder, long& holder, int& error) {
    release();
    holder = 0;
    error = 0;
    if (!qz::base::os::Directory::exists(folder)) qz::base::os::Directory::create(folder);
    m_setAside.clear();
    const std::string path = folder + "/" + FILE_NAME;
    int fd = -1;
    // A few rounds: another host may be moving the same odd file aside meanwhile.
    for (int round = 0; round < 4 && fd < 0; ++round) {
        fd = openLockFile(path);
        const int opened = errno;
        struct stat st {};
        if (fd >= 0) {
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) break;
            ::close(fd);
            fd = -1;
        } else if (::lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) {
            // Nothing odd there: the folder cannot hold the file, or it went meanwhile.
            if (opened == ENOENT && round + 1 < 4) continue;
            error = opened;
            return Result::NO_LOCK;
        }
        std::string aside;
        if (!moveAside(path, aside, error)) return Result::NOT_A_FILE;
        if (!aside.empty() && m_setAside.empty()) m_setAside = aside;
    }
    if (fd < 0) {
        error = EEXIST;
        return Result::NOT_A_FILE;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) {
            holder = readHolder(fd);
            ::close(fd);
            return Result::IN_USE;
        }
        error = errno;
        ::close(fd);
        return Result::NO_LOCK;
    }
    // Best effort: a full or read-only folder keeps the lock without the id.
    // Only into the file locked: whatever took its name meanwhile is left alone.
    const int out = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat held {};
    struct stat named {};
    if (out >= 0 && (::fstat(fd, &held) != 0 || ::fstat(out, &named) != 0 ||
                     held.st_dev != named.st_dev || held.st_ino != named.st_ino)) {
        ::close(out);
    } else if (out >= 0) {
        const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
        if (::ftruncate(out, 0) != 0 || ::pwrite(out, pid.data(), pid.size(), 0) < 0) error = errno;
        ::close(out);
    }
    m_fd = fd;
    return Result::HELD;
}

void FolderLock::release() {
    if (m_fd < 0) return;
    // The id stays in the file: whoever reads it next also takes the lock first.
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

}  // namespace persistency
}  // namespace mgr
}  // namespace bl
