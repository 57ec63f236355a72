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

// Reads and parses the file. A file that does not parse is moved to "<path>.bad" and reported;
// a missing file gives "read can't open '%s'" at WARN.
bool readContainer(const log::Context& log, const std::string& path,
                   ByteVector::DataVector& message);

// Writes the serialised message to a fresh temporary file beside the target, syncs it, renames
// it over the target and syncs the directory. The file is readable by its owner only.
bool writeContainer(const log::Context& log, const std::string& path,
                    const ByteVector::DataVector& message);

// Deletes the file when there is one and makes the deletion durable. True when no file is left.
bool removeStoreFile(const std::string& path);

// Moves a damaged file to "<path>.bad" for inspection and logs why at ERROR.
void keepAside(const log::Context& log, const std::string& path, const char* reason);

// Whether a file name is that of a write's temporary ("<file>.persistency.bin.tmp" and eight
// characters).
bool isTemporaryName(const std::string& name);

// Deletes the temporaries of interrupted writes directly in the directory, leaving those a
// write still uses; logs how many went. Returns that number.
std::size_t removeStaleTemporaries(const log::Context& log, const std::string& directory);

// Flushes every file system, as the BL store does after deleting a value.
bool syncAll();

}  // namespace detail
}  // namespace persistency
}  // namespace base
}  // namespace qz
