#pragma once

// The persistency folder belongs to one host at a time: a second host on it would write over the
// first one's files at its stop. The holder keeps an exclusive lock (flock) on "qz_bl.lock" in
// the folder, holding its process id as text. The kernel drops the lock with the process, so a
// holder that was killed leaves none behind; the file itself stays. The file is created 0600 and
// used only as a private regular file of this user with one link: whatever else stands under
// that name (a FIFO, a symlink, a directory, a socket, a hard link to a file elsewhere, a file of
// another user or one that others may open and lock) is no lock: it is moved aside to
// "qz_bl.lock.bad" (then ".bad.1", ...) and a fresh file takes its place. Nothing of the folder
// is opened in a way that could block, and nothing is written before the file passed.

#include <string>

namespace bl {
namespace mgr {
namespace persistency {

class FolderLock {
public:
    static constexpr const char* FILE_NAME = "qz_bl.lock";

    enum class Result {
        HELD,     // the lock is this object's
        IN_USE,   // another holder has it
        NO_LOCK,  // the folder cannot hold the lock file (see error)
        NOT_A_FILE,  // something that is no lock file stands in its place and cannot be moved
    };

    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the folder's lock (the folder made when missing). IN_USE gives the holder's process
    // id as the kernel's lock table names it (the id in the file only where that table cannot
    // be read, and only while that process lives), 0 when it is not known; NO_LOCK and
    // NOT_A_FILE the system's error number.
    Result acquire(const std::string& folder, long& holder, int& error);
    // Where acquire() moved what stood in the lock file's place; empty when it moved nothing.
    const std::string& setAside() const { return m_setAside; }
    // What was wrong with what stood in the lock file's place ("is not a file", "has 2 links",
    // "belongs to user 1001", "may be opened by other users (mode 0644)"); empty when nothing.
    const std::string& oddness() const { return m_oddness; }
    void release();
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    std::string m_setAside;
    std::string m_oddness;
};

}  // namespace persistency
}  // namespace mgr
}  // namespace bl
