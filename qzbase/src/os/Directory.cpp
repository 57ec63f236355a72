/*
 * Directory operations over POSIX calls, with DirectoryIterator doing the walking. Measuring and
 * deleting recurse only into entries the iterator reports as directories, so a symbolic link
 * inside a tree is handled like a file and never descended into. The listing functions replace the
 * content of their output vector, and a path that cannot be walked gives an empty list, not an
 * error. Deletion first collects a level, then works through it, and removes the directory itself
 * last.
 */
#include "os/Directory.h"

#include "os/DirectoryIterator.h"
#include "os/File.h"
#include "os/Path.h"
#include "strings/StringUtils.h"

#include <boost/filesystem/operations.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace qz {
namespace base {
namespace os {

namespace {

constexpr mode_t kDirectoryBit = 0040000;

// Entries are always joined with "/", so that ".x" inside dir is dir/.x and never dir.x.
std::string entryPath(const std::string& directory, const std::string& name) {
    return Path::combine(directory, name);
}

void listEntries(const std::string& path, bool files, bool directories,
                 std::vector<std::string>& out) {
    out.clear();
    for (DirectoryIterator it(path, files, directories); it.hasEntry(); it.next()) {
        // Bare names in the order the file system delivers them, not sorted.
        out.push_back(it.getName());
    }
}

}  // namespace

std::string Directory::getCurrentDirectory() {
    char buffer[4096];
    // getcwd fails when the path does not fit the buffer or the directory has been deleted; both
    // give an empty string.
    return getcwd(buffer, sizeof(buffer)) != nullptr ? std::string(buffer) : std::string();
}

bool Directory::changeDirectory(const std::string& path) { return chdir(path.c_str()) == 0; }

bool Directory::exists(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link to a directory counts as existing, while a dangling one does
    // not.
    return !path.empty() && stat(path.c_str(), &st) == 0 && (st.st_mode & kDirectoryBit) != 0;
}

std::uint64_t Directory::size(const std::string& path) {
    std::uint64_t total = 0;
    for (DirectoryIterator it(path, true, true); it.hasEntry(); it.next()) {
        const std::string entry = entryPath(path, it.getName());
        if (it.isDirectory()) {
            // Only the contents of subdirectories count, not the directory entries themselves: a
            // 10-byte file beside a subdirectory holding a 5-byte file gives 15.
            total += size(entry);
        } else {
            const std::int64_t bytes = File::size(entry);
            // File::size returns -1 for an entry that vanished or a dangling link. Cast to
            // unsigned, that would add an enormous number.
            if (bytes > 0) total += static_cast<std::uint64_t>(bytes);
        }
    }
    return total;
}

bool Directory::isEmpty(const std::string& path) {
    // A path that does not exist or cannot be opened also has no entry and so counts as empty.
    return !DirectoryIterator(path, true, true).hasEntry();
}

bool Directory::rename(const std::string& from, const std::string& to) {
    // POSIX rename would silently replace an empty directory at the target, so an existing target
    // is turned down first.
    if (!exists(from) || exists(to) || File::exists(to)) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool Directory::getSpaceInfo(const std::string& path, std::uint64_t& free, std::uint64_t& capacity,
                             std::uint64_t& available) {
    boost::system::error_code error;
    // The overload with an error code reports failure through it instead of throwing.
    const boost::filesystem::space_info info = boost::filesystem::space(path, error);
    if (error) {
        free = capacity = available = 0;
        return false;
    }
    free = info.free;
    capacity = info.capacity;
    // What an unprivileged process may use, which can be less than free when the file system
    // reserves blocks.
    available = info.available;
    return true;
}

std::string Directory::lastComponent(const std::string& path) {
    if (path == "/") return std::string();
    std::string text = path;
    // Drops a single trailing slash, so "/a/b/" and "/a/b" both give "b". A name without any slash
    // is returned whole.
    if (!text.empty() && text.back() == '/') text.pop_back();
    const std::size_t slash = text.rfind('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

bool Directory::create(const std::string& path) {
    // An existing directory is reported as false, so true means that the path was missing when the
    // call began.
    if (path.empty() || exists(path)) return false;
    std::vector<std::string> parts;
    Path::split(path, parts);
    std::string current;
    for (const std::string& part : parts) {
        // Grows the path by one part per pass and makes the level if it is missing. Levels already
        // made stay when a later one fails.
        current = Path::combine(current, part);
        // Another process may make the same level meanwhile; that is no failure.
        if (!exists(current) && mkdir(current.c_str(), 0755) != 0 && !exists(current)) return false;
    }
    return true;
}

bool Directory::removeContents(const std::string& path, bool removeSelf) {
    std::vector<std::string> directories;
    std::vector<std::string> files;
    std::vector<std::string> others;
    // All names are gathered before anything is deleted, because readdir need not give a
    // consistent listing while entries disappear. The stream is also closed by then, so deep trees
    // do not hold one descriptor per level.
    for (DirectoryIterator it(path, true, true); it.hasEntry(); it.next()) {
        std::string entry = entryPath(path, it.getName());
        if (it.isDirectory()) {
            directories.push_back(std::move(entry));
        } else if (it.isFileLike()) {
            files.push_back(std::move(entry));
        } else {
            // FIFOs and entries whose type could not be determined end up here.
            others.push_back(std::move(entry));
        }
    }
    bool ok = true;
    for (const std::string& entry : others) {
        // A failure is remembered but does not stop the work, so as much as possible is removed.
        if (!File::remove(entry)) ok = false;
    }
    // Subdirectory entries are real directories, never links to one: links are unlinked below.
    for (const std::string& entry : directories) {
        if (!removeContents(entry, true)) ok = false;
    }
    for (const std::string& entry : files) {
        if (unlink(entry.c_str()) != 0) ok = false;
    }
    // After a failure something is still inside, and rmdir only removes empty directories.
    if (removeSelf && ok) return rmdir(path.c_str()) == 0;
    return ok;
}

bool Directory::clear(const std::string& path) { return exists(path) && removeContents(path, false); }

bool Directory::remove(const std::string& path) {
    if (!exists(path)) return false;
    // The slash on both sides makes whole components match: with path "/tmp/a", a current
    // directory of "/tmp/a" or "/tmp/a/x" matches, "/tmp/ab" does not. On a match the process
    // moves to "/" so as not to stand in a deleted directory.
    const std::string cwd = getCurrentDirectory() + "/";
    const std::string prefix = path + "/";
    if (cwd.compare(0, prefix.size(), prefix) == 0 && !changeDirectory("/")) return false;
    return removeContents(path, true);
}

void Directory::findByPrefix(const std::string& path, const std::string& prefix, bool exact,
                             std::vector<std::string>& out) {
    out.clear();
    for (DirectoryIterator it(path, true, false); it.hasEntry(); it.next()) {
        std::string name = it.getName();
        // Stores the bare name, without the directory in front.
        if (strings::startsWith(name, prefix, exact)) out.push_back(std::move(name));
    }
}

void Directory::listFiles(const std::string& path, std::vector<std::string>& out) {
    listEntries(path, true, false, out);
}

void Directory::listDirectories(const std::string& path, std::vector<std::string>& out) {
    listEntries(path, false, true, out);
}

}  // namespace os
}  // namespace base
}  // namespace qz
