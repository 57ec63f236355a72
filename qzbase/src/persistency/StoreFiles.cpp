#include "persistency/StoreFiles.h"

#include "ByteVector.pb.h"
#include "config/Configuration.h"
#include "os/Directory.h"
#include "os/File.h"
#include "os/Path.h"
#include "basics/MD5DigestProvider.h"
#include "strings/StringUtils.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <cstdint>
#include <system_error>
#include <vector>

namespace qz {
namespace base {
namespace persistency {
namespace detail {

namespace {

const char PATH_SUFFIX[] = ".persistency.bin";
const char ASIDE_SUFFIX[] = ".bad";
const char TEMPORARY_SUFFIX[] = ".persistency.bin.tmp";
const std::size_t TEMPORARY_DIGITS = 8;
const char WRONG_DIGEST[] = "does not match its digest";
const char NOT_A_FILE[] = "is not a file";
// The digest field as the stores write it: tag 0x12, length 32, the digest text.
const std::size_t DIGEST_FIELD = 2 + 32;
// One block: a folder that cannot take it cannot take a settings file.
const std::size_t PROBE_BYTES = 4096;

std::string directoryOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A rename or unlink is only durable once the directory entry itself reached the disk.
bool syncDirectory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Why a parsed container cannot be taken as it is; null when every byte of the file is
// accounted for.
const char* damageOf(const ByteVector::DataVector& message, const std::string& bytes) {
    const std::string& data = message.data();
    if (message.has_digest()) {
        return digestOf(data.data(), data.size()) == message.digest() ? nullptr : WRONG_DIGEST;
    }
    // Without a digest only the single data field that earlier stores wrote: nothing else,
    // nothing twice, nothing out of order.
    ByteVector::DataVector plain;
    plain.set_data(data);
    if (!message.has_data() || plain.SerializeAsString() != bytes) {
        return "is not in the form the store writes";
    }
    // A damaged value length can swallow the digest field that followed the value.
    if (data.size() >= DIGEST_FIELD) {
        const std::size_t value = data.size() - DIGEST_FIELD;
        if (data.compare(value, 2, "\x12\x20") == 0 &&
            data.compare(value + 2, std::string::npos, digestOf(data.data(), value)) == 0) {
            return WRONG_DIGEST;
        }
    }
    return nullptr;
}

bool isFile(const std::string& path, bool& exists) {
    struct stat st {};
    exists = ::stat(path.c_str(), &st) == 0;
    return exists && S_ISREG(st.st_mode);
}

}  // namespace

std::string encodeKey(const std::string& key) {
    std::string out;
    out.reserve(key.size());
    for (const char c : key) {
        switch (c) {
        case '%': out += "%25"; break;
        case '/': out += "%2F"; break;
        case '\\': out += "%5C"; break;
        case '\0': out += "%00"; break;
        default: out += c; break;
        }
    }
    return out;
}

bool storeDirectory(std::string& directory) {
    const config::Section main = config::Configuration::getSection("main");
    directory = main.getValue("PersistencyPath").asString(0, std::string());
    if (directory.empty()) return false;
    strings::trimRight(directory, "/\\");
    os::Path::toForwardSlashes(directory);
    return true;
}

bool makeStorePath(const log::Context& log, const std::string& key, const std::string& typeName,
                   bool create, std::string& path) {
    if (key.empty() || typeName.empty()) return false;
    std::string directory;
    if (!storeDirectory(directory)) return false;

    if (create) {
        const std::string level = directory.empty() ? std::string("/") : directory;
        if (!os::Directory::exists(level) && !os::Directory::create(level) &&
            !os::Directory::exists(level)) {
            log.error("create path '%s' failed", level.c_str());
            return false;
        }
    }
    path = directory + "/" + typeName + "-" + encodeKey(key) + PATH_SUFFIX;
    os::Path::toForwardSlashes(path);
    return true;
}

std::string digestOf(const void* data, std::size_t length) {
    basics::MD5DigestProvider provider;
    basics::MD5DigestProvider::Digest digest;
    if (!provider.create() || !provider.compute(data, length, &digest)) return std::string();
    return strings::toHex(digest.bytes(), digest.size(), false);
}

ReadResult readContainer(const log::Context& log, const std::string& path,
                         ByteVector::DataVector& message) {
    // Never waiting on a FIFO in the file's place, and a sparse file of gigabytes (which costs
    // nothing on disk but all of it in memory once read) is set aside unread.
    std::string bytes;
    const os::File::ReadResult read = os::File::readRegular(path, MAX_FILE_BYTES, bytes);
    const char* damage = nullptr;
    switch (read.outcome) {
    case os::File::ReadOutcome::READ:
        break;
    case os::File::ReadOutcome::MISSING:
        // A value never written yet (every setting of a fresh folder): no warning.
        log.debug("read can't open '%s'", path.c_str());
        return ReadResult::ABSENT;
    case os::File::ReadOutcome::UNOPENED:
        log.warn("read can't open '%s'", path.c_str());
        return ReadResult::ABSENT;
    case os::File::ReadOutcome::FAILED:
        log.warn("read of '%s' failed: %s", path.c_str(), std::strerror(read.error));
        return ReadResult::ABSENT;
    case os::File::ReadOutcome::NOT_REGULAR:
    case os::File::ReadOutcome::SYMLINK:
        damage = NOT_A_FILE;
        break;
    case os::File::ReadOutcome::TOO_LARGE:
        damage = "is too large to be a settings file";
        break;
    }
    if (damage != nullptr) {
        keepAside(log, path, damage);
        return ReadResult::DAMAGED;
    }
    if (bytes.empty()) {
        log.warn("read '%s' is empty", path.c_str());
        return ReadResult::ABSENT;
    }
    damage = message.ParseFromString(bytes) ? damageOf(message, bytes) : "does not parse";
    if (damage != nullptr) {
        message.Clear();
        keepAside(log, path, damage);
        return damage == WRONG_DIGEST ? ReadResult::WRONG_DIGEST : ReadResult::DAMAGED;
    }
    return ReadResult::READ;
}

bool writeContainer(const log::Context& log, const std::string& path,
                    const ByteVector::DataVector& message) {
    if (message.ByteSizeLong() > MAX_FILE_BYTES) {
        log.error("'%s' not written: %zu bytes, more than a settings file may hold (%zu)",
                  path.c_str(), message.ByteSizeLong(), MAX_FILE_BYTES);
        return false;
    }
    std::string bytes;
    if (!message.SerializeToString(&bytes)) return false;

    // A directory there would fail every write: it goes aside as a damaged file would.
    bool exists = false;
    if (!isFile(path, exists) && exists) keepAside(log, path, NOT_A_FILE);

    bool directoryUnsynced = false;
    const int error = os::File::replaceDurably(path, bytes, 0600, &directoryUnsynced);
    if (error != 0) {
        log.warn("write can't open '%s'", path.c_str());
        // The cause, for whoever reads on at DEBUG.
        log.debug("'%s': %s", path.c_str(), std::strerror(error));
        return false;
    }
    if (directoryUnsynced) {
        log.warn("write of '%s' done, but its directory could not be synced", path.c_str());
    }
    // What an earlier write left when it was cut short goes with the next one.
    removeStaleTemporaries(log, directoryOf(path));
    return true;
}

bool isTemporaryName(const std::string& name) {
    const std::string lower = strings::toLower(name);
    const std::string::size_type at = lower.rfind(TEMPORARY_SUFFIX);
    return at != std::string::npos && at > 0 &&
           lower.size() == at + sizeof(TEMPORARY_SUFFIX) - 1 + TEMPORARY_DIGITS;
}

bool isAsideName(const std::string& name) {
    static const std::string ASIDE = std::string(PATH_SUFFIX) + ASIDE_SUFFIX;
    if (strings::endsWith(name, ASIDE, false)) return true;
    // Later copies: "<file>.bad.<n>".
    const std::string::size_type dot = name.rfind('.');
    return dot != std::string::npos && dot + 1 < name.size() &&
           name.find_first_not_of("0123456789", dot + 1) == std::string::npos &&
           strings::endsWith(name.substr(0, dot), ASIDE, false);
}

std::size_t removeStaleTemporaries(const log::Context& log, const std::string& directory) {
    std::vector<std::string> names;
    os::Directory::listFiles(directory, names);
    std::size_t removed = 0;
    for (const std::string& name : names) {
        if (isTemporaryName(name) && os::File::removeUnusedTemporary(directory + "/" + name)) {
            ++removed;
        }
    }
    if (removed > 0) {
        syncDirectory(directory);
        log.warn("removed %zu temporary file(s) of interrupted writes in '%s'", removed,
                 directory.c_str());
    }
    return removed;
}

bool removeStoreFile(const std::string& path) {
    if (!os::File::exists(path)) return true;
    if (!os::File::remove(path)) return false;
    syncDirectory(directoryOf(path));
    return true;
}

std::string asideName(const std::string& path, std::size_t copy) {
    return copy == 0 ? path + ASIDE_SUFFIX : path + ASIDE_SUFFIX + "." + std::to_string(copy);
}

namespace {

// Renames without replacing: an earlier copy set aside is never lost, and a directory there
// never fails the move. False with errno EEXIST when the name is taken.
bool renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: look first (nothing else renames in the store's folder).
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

void keepAside(const log::Context& log, const std::string& path, const char* reason) {
    int error = 0;
    for (std::size_t copy = 0; copy < ASIDE_COPIES; ++copy) {
        const std::string aside = asideName(path, copy);
        if (renameNoReplace(path, aside)) {
            syncDirectory(directoryOf(path));
            log.error("'%s' %s; kept as '%s'", path.c_str(), reason, aside.c_str());
            return;
        }
        error = errno;
        if (error != EEXIST) break;
    }
    if (error == EEXIST) {
        // Every name is taken: the place is needed more than one more copy of a damaged file.
        std::error_code failed;
        std::filesystem::remove_all(path, failed);
        if (!failed) {
            syncDirectory(directoryOf(path));
            log.error("'%s' %s; removed, %zu copies are kept aside already", path.c_str(), reason,
                      ASIDE_COPIES);
            return;
        }
        error = failed.value();
    }
    log.error("'%s' %s; could not be kept aside: %s", path.c_str(), reason, std::strerror(error));
}

int probeDirectory(const std::string& directory) {
    const std::string level = directory.empty() ? std::string("/") : directory;
    if (!os::Directory::exists(level) && !os::Directory::create(level) &&
        !os::Directory::exists(level)) {
        return errno != 0 ? errno : EACCES;
    }
    errno = 0;
    const std::string probe =
        os::File::createUnique(directory + "/write-check" + TEMPORARY_SUFFIX + "%%%%%%%%");
    if (probe.empty()) return errno != 0 ? errno : EEXIST;
    int error = 0;
    const int fd = ::open(probe.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
    } else {
        const std::string block(PROBE_BYTES, '\0');
        const ssize_t put = ::write(fd, block.data(), block.size());
        if (put < 0) {
            error = errno;
        } else if (static_cast<std::size_t>(put) != block.size()) {
            error = ENOSPC;
        } else if (::fsync(fd) != 0) {
            error = errno;
        }
        ::close(fd);
    }
    ::unlink(probe.c_str());
    return error;
}

bool syncAll() {
    ::sync();
    return true;
}

}  // namespace detail
}  // namespace persistency
}  // namespace base
}  // namespace qz
