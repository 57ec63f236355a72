#pragma once

// Walks the entries of one directory, skipping "." and "..", optionally only files or only
// subdirectories. A path that is no directory, or cannot be opened, yields no entries.

#include <dirent.h>

#include <string>

namespace qz {
namespace base {
namespace os {

class DirectoryIterator {
public:
    DirectoryIterator(const std::string& path, bool includeFiles, bool includeDirectories);
    ~DirectoryIterator();
    DirectoryIterator(const DirectoryIterator&) = delete;
    DirectoryIterator& operator=(const DirectoryIterator&) = delete;

    // False once no entry is left.
    bool hasEntry() const { return m_Entry != nullptr; }
    // Moves to the next entry of an included kind.
    void next();

    // Bare name of the current entry; "" when there is none.
    std::string getName() const;
    // The entry is a directory itself (a link to one is not).
    bool isDirectory() const;
    // Regular file, symbolic link, character or block device, or socket.
    bool isFileLike() const;

private:
    void advance();
    void close();

    std::string m_Path;
    bool m_IncludeFiles;
    bool m_IncludeDirectories;
    DIR* m_Stream = nullptr;
    dirent* m_Entry = nullptr;
    // The entry's type, from lstat when the file system does not report it.
    unsigned char m_Type = DT_UNKNOWN;
};

}  // namespace os
}  // namespace base
}  // namespace qz
