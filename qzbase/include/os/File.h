#pragma once

// Single-file operations of the OS layer: tests, sizes, removal, renaming, copying, splitting a
// path into directory, name and extension, and MIME types by extension. Failures are reported
// by the result; nothing throws or logs.

#include <cstddef>
#include <cstdint>
#include <string>

namespace qz {
namespace base {
namespace os {

class File {
public:
    // The path names something that is not a directory.
    static bool exists(const std::string& path);
    // Size from stat; -1 for an empty path or when stat fails.
    static std::int64_t size(const std::string& path);
    // Unlinks an existing file; false for directories and missing files.
    static bool remove(const std::string& path);
    // Only onto a name that is neither a directory nor an existing file.
    static bool rename(const std::string& from, const std::string& to);
    // Replaces an existing destination file. False when the source is missing, the destination
    // is a directory or the same file as the source, or the source ends early.
    static bool copy(const std::string& from, const std::string& to);

    // directory: up to and including the last "/" ("\\" counts as "/"); extension: from the
    // last "." of the last component on, dot included; name: what lies between.
    static void splitPath(const std::string& path, std::string& directory, std::string& name,
                          std::string& extension);

    // By lower-cased extension; "application/octet-stream" for unknown or no extension.
    static std::string mimeType(const std::string& path);

    // Creates a new empty file (mode 0600) named by Path::makeUnique(pattern), never opening
    // one that is already there, so that a name planted by another process is not used. Returns
    // the name, or "" when no fresh name could be created.
    static std::string createUnique(const std::string& pattern);

    // Replaces the file at path with bytes so that a power cut leaves the old or the new
    // content, never a torn one: a unique temporary beside it (mode as given), written,
    // flushed, renamed over the path, then the directory synced. Returns 0, or the errno of
    // the step that failed (the temporary is then gone and the old file untouched). The
    // temporary, "<path>.tmp" and eight hexadecimal digits, is locked (flock) while in use; one
    // left by a process that died meanwhile is no longer locked.
    // *directoryUnsynced, when given, tells that all but the directory sync succeeded.
    static int replaceDurably(const std::string& path, const std::string& bytes,
                              unsigned mode = 0600, bool* directoryUnsynced = nullptr);
    // Deletes a temporary of replaceDurably left behind by an interrupted replacement: only a
    // regular file that no replacement holds locked. True when it was deleted.
    static bool removeUnusedTemporary(const std::string& path);
    // fsync of the directory holding path; a rename or unlink is durable only after it.
    static bool syncDirectoryOf(const std::string& path);

    // What readRegular found at a path.
    enum class ReadOutcome {
        READ,         // the file's bytes (with Beyond::CUT, at most the first maxBytes)
        MISSING,      // nothing at the path (or a part of it is no directory)
        UNOPENED,     // there, but not to be opened for reading (error holds errno)
        NOT_REGULAR,  // a FIFO, socket, device or directory: opened without waiting, not read
        SYMLINK,      // a symbolic link, with Links::REFUSE
        TOO_LARGE,    // larger than maxBytes, with Beyond::REFUSE: not read
        FAILED,       // fstat or a read failed (error holds errno)
    };
    struct ReadResult {
        ReadOutcome outcome = ReadOutcome::FAILED;
        int error = 0;            // errno of UNOPENED and FAILED
        unsigned kind = 0;        // the st_mode file type bits of what was found
        std::uint64_t size = 0;   // the size fstat gave
        std::size_t limit = 0;    // the maxBytes asked for
        bool writing = false;     // the outcome of a write: UNOPENED and FAILED say "written"
        bool endedEarly = false;  // FAILED: the file ended before size (Extent::AT_OPEN)
        bool read() const { return outcome == ReadOutcome::READ; }
        // What is wrong with the file, to follow its name in a log line: "is a FIFO, not a
        // regular file", "is larger than 1048576 bytes (1073741824)", "cannot be read:
        // Permission denied" ("cannot be written: ..." for a write), "ended before the 4096
        // bytes it had when opened"; empty for READ.
        std::string problem() const;
    };
    enum class Links { FOLLOW, REFUSE };
    enum class Beyond { REFUSE, CUT };
    enum class Extent { TO_END, AT_OPEN };

    // Reads a whole file, only when it is a regular one, without ever waiting on what stands in
    // its place: opened non-blocking (opening a FIFO would otherwise wait for a writer) and
    // checked with fstat on the very descriptor that is read, so that nothing swapped in after a
    // check is read. A file larger than maxBytes is refused unread (Beyond::REFUSE: a sparse file
    // of gigabytes costs nothing on disk and all of it in memory) or read up to maxBytes
    // (Beyond::CUT). With Links::REFUSE a symbolic link at the path is not followed. With
    // Extent::AT_OPEN only the size fstat gave is read: a file that grew since gives its first
    // bytes, one that ends before that size is FAILED with endedEarly.
    static ReadResult readRegular(const std::string& path, std::size_t maxBytes, std::string& bytes,
                                  Links links = Links::FOLLOW, Beyond beyond = Beyond::REFUSE,
                                  Extent extent = Extent::TO_END);

    // What readRegular would find at the path, without reading it: READ when a regular file
    // stands there that can be opened for reading (opened non-blocking, fstat on that
    // descriptor, closed). For a reader that opens the file by its name itself (a database
    // library), so that nothing else is handed to it.
    static ReadResult checkRegular(const std::string& path, Links links = Links::FOLLOW);

    // Leaves an empty regular file at the path: the one there emptied, or a new one created
    // with mode (less the umask). Only a regular file is opened, never through a symbolic
    // link in its place, and never waited on (a FIFO is opened non-blocking, checked with fstat
    // on the descriptor before anything is truncated): READ when done, else what stands there
    // (NOT_REGULAR, SYMLINK, MISSING for a missing directory, UNOPENED, FAILED), untouched.
    static ReadResult emptyRegular(const std::string& path, unsigned mode = 0600);
};

}  // namespace os
}  // namespace base
}  // namespace qz
