#include "blpersistency/FolderLock.h"

#include "os/Directory.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace bl {
namespace mgr {
namespace persistency {

namespace {

bool alive(long pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

// The process the kernel names as holding a flock on the file: >0 its id, 0 when /proc/locks
// lists no lock on it (the holder just went), -1 when /proc/locks cannot be read or hides the
// holder (another pid namespace shows 0).
long kernelHolder(const struct stat& file) {
    std::ifstream locks("/proc/locks");
    if (!locks) return -1;
    char inode[64];
    std::snprintf(inode, sizeof inode, "%02x:%02x:%llu", major(file.st_dev), minor(file.st_dev),
                  static_cast<unsigned long long>(file.st_ino));
    std::string line;
    long found = 0;
    while (std::getline(locks, line)) {
        // "1: FLOCK  ADVISORY  WRITE 1234 fd:01:5678 0 EOF"; waiters have "->" after the number.
        std::istringstream fields(line);
        std::string number, kind, advisory, mode, where;
        long pid = 0;
        if (!(fields >> number >> kind) || kind != "FLOCK") continue;
        if (!(fields >> advisory >> mode >> pid >> where) || where != inode) continue;
        if (pid <= 0) return -1;
        found = pid;
    }
    return found;
}

// The id the holder wrote into the file, when that process is still there.
long writtenHolder(int fd) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return 0;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    return end != text && alive(pid) ? pid : 0;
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
// through a symlink, created private; -1 with errno set when none could be opened. Held through
// a read-only descriptor, so that the folder's file system can still be made read-only.
int openLockFile(const std::string& path) {
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(path.c_str(), flags | O_CREAT, 0600);
    // A read-only folder that holds the file already.
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == ENOSPC || errno == EDQUOT)) {
        const int created = errno;
        fd = ::open(path.c_str(), flags);
        if (fd < 0 && errno == ENOENT) errno = created;
    }
    return fd;
}

// What makes the file no lock of this host's: null for a regular file of this user, with one
// link, that no one else may open. A file others can open could be locked by them (a shared
// lock keeps the host out); a second link would have the host write a file outside the folder.
const char* oddnessOf(const struct stat& st, std::string& detail) {
    if (!S_ISREG(st.st_mode)) return "is not a file";
    if (st.st_uid != ::geteuid()) {
        detail = "belongs to user " + std::to_string(st.st_uid);
        return detail.c_str();
    }
    if (st.st_nlink != 1) {
        detail = "has " + std::to_string(st.st_nlink) + " links";
        return detail.c_str();
    }
    if ((st.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        detail = std::string("may be opened by other users (mode ") + mode + ")";
        return detail.c_str();
    }
    return nullptr;
}

}  // namespace

FolderLock::~FolderLock() { release(); }

FolderLock::Result FolderLock::acquire(const std::string& folder, long& holder, int& error) {
    release();
    holder = 0;
    error = 0;
    if (!qz::base::os::Directory::exists(folder)) qz::base::os::Directory::create(folder);
    m_setAside.clear();
    m_oddness.clear();
    const std::string path = folder + "/" + FILE_NAME;
    int fd = -1;
    // A few rounds: another host may be moving the same odd file aside meanwhile.
    for (int round = 0; round < 4 && fd < 0; ++round) {
        fd = openLockFile(path);
        const int opened = errno;
        struct stat st {};
        std::string detail;
        const char* odd = nullptr;
        if (fd >= 0) {
            odd = ::fstat(fd, &st) == 0 ? oddnessOf(st, detail) : "cannot be examined";
            if (odd == nullptr) break;
            ::close(fd);
            fd = -1;
        } else if (::lstat(path.c_str(), &st) != 0) {
            // It went meanwhile.
            if (opened == ENOENT && round + 1 < 4) continue;
            error = opened;
            return Result::NO_LOCK;
        } else if ((odd = oddnessOf(st, detail)) == nullptr) {
            // A private file of this user that cannot be opened: the folder cannot hold the lock.
            error = opened;
            return Result::NO_LOCK;
        }
        m_oddness = odd;
        std::string aside;
        if (!moveAside(path, aside, error)) return Result::NOT_A_FILE;
        if (!aside.empty() && m_setAside.empty()) m_setAside = aside;
    }
    if (fd < 0) {
        error = EEXIST;
        return Result::NOT_A_FILE;
    }
    struct stat held {};
    ::fstat(fd, &held);
    // A holder that goes between the refusal and the look at /proc/locks leaves the lock free.
    for (int round = 0;; ++round) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
            error = errno;
            ::close(fd);
            return Result::NO_LOCK;
        }
        // Only the kernel knows who holds the lock; the id in the file may be a host that is gone,
        // or the one before the holder that has not written its own yet.
        const long known = kernelHolder(held);
        if (known == 0 && round < 3) continue;
        holder = known > 0 ? known : known < 0 ? writtenHolder(fd) : 0;
        ::close(fd);
        return Result::IN_USE;
    }
    // Best effort: a full or read-only folder keeps the lock without the id. Only into the file
    // locked, which passed as private: whatever took its name meanwhile is left alone.
    const int out = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat named {};
    if (out >= 0 && (::fstat(out, &named) != 0 || held.st_dev != named.st_dev || held.st_ino != named.st_ino)) {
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
    // The id stays in the file: a reader that finds it trusts it only while that process lives.
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

}  // namespace persistency
}  // namespace mgr
}  // namespace bl
