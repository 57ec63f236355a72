#pragma once

// Directory operations of the OS layer. Every helper works only on entries inside the
// directory it is given: entry names are always joined with "/", "." and ".." are never
// followed, and symbolic links are removed, not descended into.

#include <cstdint>
#include <string>
#include <vector>

namespace qz {
namespace base {
namespace os {

class Directory {
public:
    // The working directory; "" on failure.
    static std::string getCurrentDirectory();
    static bool changeDirectory(const std::string& path);

    static bool exists(const std::string& path);
    // Sum of the file sizes of every entry below the directory, recursively.
    static std::uint64_t size(const std::string& path);
    // True when there is no entry (also when the path is no directory).
    static bool isEmpty(const std::string& path);
    // Only from a directory onto a name that is neither a directory nor a file.
    static bool rename(const std::string& from, const std::string& to);

    // File-system figures of the path; all 0 and false on an error.
    static bool getSpaceInfo(const std::string& path, std::uint64_t& free, std::uint64_t& capacity,
                             std::uint64_t& available);

    // The last part after dropping one trailing "/"; "" for the root alone.
    static std::string lastComponent(const std::string& path);

    // Makes every missing level with mode 0755. False for an empty path, when the directory
    // exists already, or when a level cannot be made.
    static bool create(const std::string& path);

    // Removes everything inside the directory, and the directory itself when removeSelf. Goes on
    // after failures; true only when everything was removed.
    static bool removeContents(const std::string& path, bool removeSelf);
    // removeContents(path, false) of an existing directory.
    static bool clear(const std::string& path);
    // Removes an existing directory with its contents, leaving it first when it is or contains
    // the working directory.
    static bool remove(const std::string& path);

    // Bare names of non-directory entries that begin with prefix (case-blind unless exact), in
    // the order of the directory.
    static void findByPrefix(const std::string& path, const std::string& prefix, bool exact,
                             std::vector<std::string>& out);
    static void listFiles(const std::string& path, std::vector<std::string>& out);
    static void listDirectories(const std::string& path, std::vector<std::string>& out);
};

}  // namespace os
}  // namespace base
}  // namespace qz
