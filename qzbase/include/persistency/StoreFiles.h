#pragma once

// File handling shared by the BL store and the digest store: the path of a key in the
// persistency directory, reading a container back, and replacing a file so that a power cut
// leaves either the old or the new content on disk.

#include "log/Context.h"

#include <cstddef>
#include <string>

namespace ByteVector {
class DataVector;
}  // namespace ByteVector

namespace qz {
namespace base {
namespace persistency {
namespace detail {

// The key as one file-name component: "%", "/", "\" and NUL become "%25", "%2F", "%5C" and
// "%00", so that no key reaches outside the persistency directory and no two keys share a file.
std::string encodeKey(const std::string& key);

// The configured persistency directory ("main"/"PersistencyPath") without trailing slashes;
// false when none is configured. An empty result names the root.
bool storeDirectory(std::string& directory);

// "<PersistencyPath>/<typeName>-<encoded key>.persistency.bin". With create, the directory is
// made when missing ("create path '%s' failed" at ERROR when that fails).
bool makeStorePath(const log::Context& log, const std::string& key, const std::string& typeName,
                   bool create, std::string& path);

// 32 lowercase hexadecimal digits of the MD5 digest of the bytes; "" when it cannot be computed.
std::string digestOf(const void* data, std::size_t length);

// The largest settings file either store reads or writes: 4 MiB. No stored value of this
// system comes near it (the largest, the map's 3,000 tracking dots or 100 search texts of at
// most 1 KiB, take about 100 KB), so a larger file is damage or forgery: it is set aside
// unread, and a value that would need a larger one is refused.
constexpr std::size_t MAX_FILE_BYTES = 4 * 1024 * 1024;

enum class ReadResult {
    ABSENT,        // no file, an empty one, or one that cannot be opened: nothing to take
    DAMAGED,       // set aside: not a file, does not parse, or not in a form the stores write
    WRONG_DIGEST,  // set aside: the value does not match the digest beside it
    READ,          // the message holds what the file holds, every byte of it vouched for
};

// Reads, parses and checks the file; one larger than MAX_FILE_BYTES is set aside without a
// byte read. A file with a digest must match it (the digest of no
// bytes without field data); one without a digest must be exactly the single data field that
// earlier stores wrote, so that a damaged byte outside the value (a tag or a length) cannot
// make a checked file pass as an unchecked one. Anything else, and a directory or other
// non-file in the file's place, is set aside (keepAside) and reported at ERROR. A missing file
// gives "read can't open '%s'" at DEBUG (a value never written yet), one that cannot be opened
// for another reason at WARN.
ReadResult readContainer(const log::Context& log, const std::string& path,
                         ByteVector::DataVector& message);

// Writes the serialised message to a fresh temporary file beside the target, syncs it, renames
// it over the target and syncs the directory. The file is readable by its owner only. A
// directory or other non-file in the target's place is set aside first. A message larger than
// MAX_FILE_BYTES is refused (at ERROR): it could never be read back.
bool writeContainer(const log::Context& log, const std::string& path,
                    const ByteVector::DataVector& message);

// Deletes the file when there is one and makes the deletion durable. True when no file is left.
bool removeStoreFile(const std::string& path);

// Copies of damaged files kept beside a settings file at most: "<path>.bad", then
// "<path>.bad.1" up to "<path>.bad.99".
constexpr std::size_t ASIDE_COPIES = 100;

// The name of a set-aside copy: "<path>.bad" for the first, "<path>.bad.<copy>" after it.
std::string asideName(const std::string& path, std::size_t copy);

// Moves a damaged file (or whatever stands in its place) to the first free set-aside name for
// inspection, never replacing an earlier copy, and logs why at ERROR. With every name taken it
// is removed instead, so that the place is free for the next write in any case.
void keepAside(const log::Context& log, const std::string& path, const char* reason);

// Whether a file name is that of a write's temporary ("<file>.persistency.bin.tmp" and eight
// characters).
bool isTemporaryName(const std::string& name);

// Whether a file name is that of a settings file's copy set aside by keepAside
// ("<file>.persistency.bin.bad", "<file>.persistency.bin.bad.<n>"), in any letter case.
bool isAsideName(const std::string& name);

// Deletes the temporaries of interrupted writes directly in the directory, leaving those a
// write still uses; logs how many went. Returns that number.
std::size_t removeStaleTemporaries(const log::Context& log, const std::string& directory);

// Whether a file of one block can be written in the directory (created when missing): 0, or
// the errno of the step that failed. The probe is named like a write's temporary, so one that
// a crash leaves behind goes with the other temporaries.
int probeDirectory(const std::string& directory);

// Flushes every file system, as the BL store does after deleting a value.
bool syncAll();

}  // namespace detail
}  // namespace persistency
}  // namespace base
}  // namespace qz
