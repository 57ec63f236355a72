#include "os/File.h"

#include "os/Directory.h"
#include "os/Path.h"
#include "strings/StringUtils.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace qz {
namespace base {
namespace os {

namespace {

// The directory bit alone, as File and Directory tell their kinds apart; every existing path is
// exactly one of the two.
constexpr mode_t kDirectoryBit = 0040000;

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

const std::map<std::string, std::string>& mimeTable() {
    static const std::map<std::string, std::string> table = {
        {".bin", "application/octet-stream"},
        {".txt", "text/plain"},
        {".json", "application/json"},
        {".csv", "text/csv"},
        {".bmp", "image/bmp"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".png", "image/png"},
        {".gif", "image/gif"},
        {".svg", "image/svg+xml"},
        {".ktx", "image/ktx"},
        {".tif", "image/tiff"},
        {".tiff", "image/tiff"},
    };
    return table;
}

}  // namespace

bool File::exists(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && (st.st_mode & kDirectoryBit) == 0;
}

std::int64_t File::size(const std::string& path) {
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

bool File::remove(const std::string& path) { return exists(path) && unlink(path.c_str()) == 0; }

bool File::rename(const std::string& from, const std::string& to) {
    if (!exists(from) || Directory::exists(to) || exists(to)) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool File::copy(const std::string& from, const std::string& to) {
    if (!exists(from) || Directory::exists(to)) return false;
    if (exists(to)) {
        // Removing the destination first would destroy the source when both are one file.
        if (sameFile(from, to) || !remove(to)) return false;
    }
    const std::int64_t total = size(from);
    if (total < 0) return false;

    std::vector<char> buffer(static_cast<std::size_t>(total < 65536 ? total : 65536));
    std::FILE* in = std::fopen(from.c_str(), "rb");
    if (in == nullptr) return false;
    std::FILE* out = std::fopen(to.c_str(), "wb");
    if (out == nullptr) {
        std::fclose(in);
        return false;
    }
    std::int64_t remaining = total;
    while (remaining > 0) {
        const std::size_t want =
            remaining < static_cast<std::int64_t>(buffer.size()) ? static_cast<std::size_t>(remaining)
                                                                 : buffer.size();
        const std::size_t got = std::fread(buffer.data(), 1, want, in);
        if (got == 0) break;  // the source shrank while being copied
        const std::size_t written = std::fwrite(buffer.data(), 1, got, out);
        remaining -= static_cast<std::int64_t>(written);
        if (written < got) break;
    }
    const bool inClosed = std::fclose(in) == 0;
    const bool outClosed = std::fclose(out) == 0;
    return remaining == 0 && inClosed && outClosed;
}

void File::splitPath(const std::string& path, std::string& directory, std::string& name,
                     std::string& extension) {
    directory.clear();
    name.clear();
    extension.clear();
    if (path.empty()) return;
    const std::string copy = Path::withForwardSlashes(path);
    const std::size_t slash = copy.rfind('/');
    std::string rest = copy;
    if (slash != std::string::npos) {
        directory = copy.substr(0, slash + 1);
        rest = copy.substr(slash + 1);
    }
    // Only the last component has an extension: "dir.d/file" has none.
    const std::size_t dot = rest.rfind('.');
    if (dot != std::string::npos) {
        extension = rest.substr(dot);
        rest.erase(dot);
    }
    name = rest;
}

std::string File::mimeType(const std::string& path) {
    std::string directory;
    std::string name;
    std::string extension;
    splitPath(path, directory, name, extension);
    const auto& table = mimeTable();
    const auto it = table.find(strings::toLower(extension));
    return it != table.end() ? it->second : "application/octet-stream";
}

std::string File::createUnique(const std::string& pattern) {
    const bool random = pattern.find('%') != std::string::npos;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = Path::makeUnique(pattern);
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST || !random) break;
    }
    return std::string();
}

namespace {

// The temporary of a replacement, created fresh and locked for as long as the replacement needs
// it: a cleaner only removes temporaries it can lock, so one in use is never taken away.
// -1 with errno set when none could be made.
int createLockedTemporary(const std::string& path, std::string& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = Path::makeUnique(path + ".tmp%%%%%%%%");
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        struct stat st {};
        // A cleaner may have taken the new file between its creation and the lock: then the
        // name is gone (no links left) and another one is made.
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

int File::replaceDurably(const std::string& path, const std::string& bytes, unsigned mode,
                         bool* directoryUnsynced) {
    if (directoryUnsynced) *directoryUnsynced = false;
    std::string temporary;
    const int fd = createLockedTemporary(path, temporary);
    if (fd < 0) return errno != 0 ? errno : EEXIST;
    int error = ::fchmod(fd, static_cast<mode_t>(mode)) == 0 ? 0 : errno;
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    while (error == 0 && left > 0) {
        const ssize_t put = ::write(fd, next, left);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            error = put < 0 ? errno : EIO;
            break;
        }
        next += put;
        left -= static_cast<std::size_t>(put);
    }
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    // Renamed while still locked, so that no cleaner takes the temporary before it.
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) ::unlink(temporary.c_str());
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) return error;
    if (!syncDirectoryOf(path) && directoryUnsynced) *directoryUnsynced = true;
    return 0;
}

bool File::removeUnusedTemporary(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    bool removed = false;
    struct stat held {};
    struct stat named {};
    // Only a regular file nobody holds locked, and still the one under that name (a replacement
    // that finished meanwhile has renamed it away, and its name may be in use again).
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino) {
        removed = ::unlink(path.c_str()) == 0;
    }
    ::close(fd);
    return removed;
}

bool File::syncDirectoryOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    const std::string directory =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

namespace {

// Opens path with flags (O_NONBLOCK among them, so that a FIFO is never waited on) and checks
// with fstat on the descriptor that it is a regular file. The descriptor, or -1 with the outcome
// of what stands there in result. With O_NOFOLLOW a symbolic link at the path is SYMLINK; with
// O_CREAT a missing file is created with mode.
int openRegular(const std::string& path, int flags, File::ReadResult& result, mode_t mode = 0) {
    using Outcome = File::ReadOutcome;
    const int fd = path.empty() ? -1 : ::open(path.c_str(), flags, mode);
    if (fd < 0) {
        const int error = path.empty() ? ENOENT : errno;
        struct stat st {};
        const bool refuseLinks = (flags & O_NOFOLLOW) != 0;
        if (error == ENOENT || error == ENOTDIR) {
            result.outcome = Outcome::MISSING;
        } else if (error == ELOOP && refuseLinks && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            result.outcome = Outcome::SYMLINK;
            result.kind = st.st_mode & S_IFMT;
        } else if ((error == ENXIO || error == EISDIR) &&
                   (refuseLinks ? ::lstat(path.c_str(), &st) : ::stat(path.c_str(), &st)) == 0 &&
                   !S_ISREG(st.st_mode)) {
            // A socket cannot be opened at all, a directory not for writing, and a FIFO not for
            // writing without waiting while nobody reads it.
            result.outcome = Outcome::NOT_REGULAR;
            result.kind = st.st_mode & S_IFMT;
        } else {
            result.outcome = Outcome::UNOPENED;
            result.error = error;
        }
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        result.outcome = Outcome::FAILED;
        result.error = errno;
        ::close(fd);
        return -1;
    }
    result.kind = st.st_mode & S_IFMT;
    result.size = static_cast<std::uint64_t>(st.st_size);
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        result.outcome = Outcome::NOT_REGULAR;
        return -1;
    }
    return fd;
}

constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

}  // namespace

File::ReadResult File::readRegular(const std::string& path, std::size_t maxBytes, std::string& bytes,
                                   Links links, Beyond beyond, Extent extent) {
    ReadResult result;
    result.limit = maxBytes;
    bytes.clear();
    const int fd = openRegular(path, kReadFlags | (links == Links::REFUSE ? O_NOFOLLOW : 0), result);
    if (fd < 0) return result;
    if (result.size > maxBytes && beyond == Beyond::REFUSE) {
        ::close(fd);
        result.outcome = ReadOutcome::TOO_LARGE;
        return result;
    }
    if (extent == Extent::AT_OPEN) {
        bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(result.size, maxBytes)));
        std::size_t filled = 0;
        while (filled < bytes.size()) {
            const ssize_t got = ::read(fd, &bytes[filled], bytes.size() - filled);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                // A read error, or an end before the size: cut short since the open.
                result.error = got < 0 ? errno : 0;
                result.endedEarly = got == 0;
                ::close(fd);
                bytes.clear();
                return result;
            }
            filled += static_cast<std::size_t>(got);
        }
        ::close(fd);
        result.outcome = ReadOutcome::READ;
        return result;
    }
    // Up to one byte beyond the bound, so that a file that grew meanwhile is still told apart.
    const std::size_t wanted = beyond == Beyond::CUT || maxBytes == SIZE_MAX ? maxBytes : maxBytes + 1;
    bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(result.size, wanted)));
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() >= wanted) break;
            // Grown since fstat: read on, in steps.
            bytes.resize(std::min<std::size_t>(wanted, bytes.size() + 65536));
        }
        const ssize_t got = ::read(fd, &bytes[filled], bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            result.error = errno;
            ::close(fd);
            bytes.clear();
            return result;
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    ::close(fd);
    bytes.resize(filled);
    if (filled > maxBytes) {
        bytes.clear();
        result.size = filled;
        result.outcome = ReadOutcome::TOO_LARGE;
        return result;
    }
    result.outcome = ReadOutcome::READ;
    return result;
}

File::ReadResult File::checkRegular(const std::string& path, Links links) {
    ReadResult result;
    const int fd = openRegular(path, kReadFlags | (links == Links::REFUSE ? O_NOFOLLOW : 0), result);
    if (fd < 0) return result;
    ::close(fd);
    result.outcome = ReadOutcome::READ;
    return result;
}

File::ReadResult File::emptyRegular(const std::string& path, unsigned mode) {
    ReadResult result;
    result.writing = true;
    // Not O_TRUNC: nothing is changed before fstat has told what was opened.
    const int fd = openRegular(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, result,
                               static_cast<mode_t>(mode));
    if (fd < 0) return result;
    result.outcome = ReadOutcome::READ;
    if (result.size != 0 && ::ftruncate(fd, 0) != 0) {
        result.outcome = ReadOutcome::FAILED;
        result.error = errno;
    }
    result.size = 0;
    if (::close(fd) != 0 && result.read()) {
        result.outcome = ReadOutcome::FAILED;
        result.error = errno;
    }
    return result;
}

std::string File::ReadResult::problem() const {
    switch (outcome) {
    case ReadOutcome::READ:
        return std::string();
    case ReadOutcome::MISSING:
        return "does not exist";
    case ReadOutcome::SYMLINK:
        return "is a symbolic link, not a regular file";
    case ReadOutcome::TOO_LARGE:
        return "is larger than " + std::to_string(limit) + " bytes (" + std::to_string(size) + ")";
    case ReadOutcome::FAILED:
        if (endedEarly) {
            return "ended before the " + std::to_string(size) + " bytes it had when opened";
        }
        return std::string(writing ? "cannot be written: " : "cannot be read: ") + std::strerror(error);
    case ReadOutcome::UNOPENED:
        return std::string(writing ? "cannot be written: " : "cannot be read: ") + std::strerror(error);
    case ReadOutcome::NOT_REGULAR:
        break;
    }
    const char* what = "is not a regular file";
    switch (kind) {
    case S_IFDIR: what = "is a directory, not a regular file"; break;
    case S_IFIFO: what = "is a FIFO, not a regular file"; break;
    case S_IFSOCK: what = "is a socket, not a regular file"; break;
    case S_IFCHR:
    case S_IFBLK: what = "is a device, not a regular file"; break;
    default: break;
    }
    return what;
}

}  // namespace os
}  // namespace base
}  // namespace qz
