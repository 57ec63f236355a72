#include "os/File.h"

#include "os/Directory.h"
#include "os/Path.h"
#include "strings/StringUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

}  // namespace os
}  // namespace base
}  // namespace qz
