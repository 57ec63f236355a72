/*
 * Walks one directory with readdir, leaving out "." and ".." and whatever the two flags exclude.
 * The constructor already stands on the first match, so callers read the entry before they call
 * next(). The end of the listing closes the stream at once, after which next() does nothing and
 * the name is empty. Entry types describe the entry itself, so a link to a directory counts as a
 * file.
 */
#include "os/DirectoryIterator.h"

#include "os/Directory.h"
#include "os/Path.h"

#include <sys/stat.h>

#include <cstring>

namespace qz {
namespace base {
namespace os {

namespace {

unsigned char typeFromMode(mode_t mode) {
    if (S_ISDIR(mode)) return DT_DIR;
    if (S_ISREG(mode)) return DT_REG;
    if (S_ISLNK(mode)) return DT_LNK;
    if (S_ISCHR(mode)) return DT_CHR;
    if (S_ISBLK(mode)) return DT_BLK;
    if (S_ISSOCK(mode)) return DT_SOCK;
    if (S_ISFIFO(mode)) return DT_FIFO;
    return DT_UNKNOWN;
}

}  // namespace

DirectoryIterator::DirectoryIterator(const std::string& path, bool includeFiles,
                                     bool includeDirectories)
    : m_Path(path), m_IncludeFiles(includeFiles), m_IncludeDirectories(includeDirectories) {
    if ((includeFiles || includeDirectories) && Directory::exists(path)) {
        m_Stream = opendir(path.c_str());
        if (m_Stream != nullptr) advance();
    }
}

DirectoryIterator::~DirectoryIterator() { close(); }

void DirectoryIterator::next() {
    if (m_Stream != nullptr) advance();
}

void DirectoryIterator::advance() {
    for (;;) {
        dirent* entry = readdir(m_Stream);
        // readdir returns null at the end and on an error alike; either one ends the walk.
        if (entry == nullptr) {
            close();
            return;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            // Some file systems leave the type to the caller; lstat so that a link stays a link.
            struct stat st {};
            if (lstat(Path::combine(m_Path, entry->d_name).c_str(), &st) == 0) {
                type = typeFromMode(st.st_mode);
            }
        }
        const bool directory = type == DT_DIR;
        // Whatever is not a directory passes as a file here, including FIFOs and entries whose
        // lstat failed and left the type unknown.
        if (directory ? !m_IncludeDirectories : !m_IncludeFiles) continue;
        // The entry belongs to the stream and may be overwritten by the next readdir, which is why
        // getName() hands out a copy.
        m_Entry = entry;
        m_Type = type;
        return;
    }
}

// Can run twice, at the end of the listing and in the destructor; the null stream makes the second
// run harmless.
void DirectoryIterator::close() {
    if (m_Stream != nullptr) closedir(m_Stream);
    m_Stream = nullptr;
    m_Entry = nullptr;
    m_Type = DT_UNKNOWN;
}

std::string DirectoryIterator::getName() const {
    return m_Entry != nullptr ? std::string(m_Entry->d_name) : std::string();
}

bool DirectoryIterator::isDirectory() const { return m_Entry != nullptr && m_Type == DT_DIR; }

bool DirectoryIterator::isFileLike() const {
    if (m_Entry == nullptr) return false;
    switch (m_Type) {
    case DT_REG:
    case DT_LNK:
    case DT_CHR:
    case DT_BLK:
    case DT_SOCK:
        return true;
    // FIFOs and unknown types are neither directories nor file-like, so callers need a third case
    // for them.
    default:
        return false;
    }
}

}  // namespace os
}  // namespace base
}  // namespace qz
