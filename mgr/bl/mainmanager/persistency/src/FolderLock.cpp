#include "blpersistency/FolderLock.h"

#include "os/Directory.h"

#include <fcntl.h>
#include <sys/file.h>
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

}  // namespace

FolderLock::~FolderLock() { release(); }

FolderLock::Result FolderLock::acquire(const std::string& folder, long& holder, int& error) {
    release();
    holder = 0;
    error = 0;
    if (!qz::base::os::Directory::exists(folder)) qz::base::os::Directory::create(folder);
    const std::string path = folder + "/" + FILE_NAME;
    // Held through a descriptor that only reads: a file open for writing would keep the folder's
    // file system from being made read-only.
    int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        // A read-only folder that holds the file already.
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            error = errno;
            return Result::NO_LOCK;
        }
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
    const int out = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (out >= 0) {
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
