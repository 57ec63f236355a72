#pragma once

// An update medium as a folder: its mount path and the update folder "NaviUpdate" with the
// package metadata "METADATA.JSON", a JSON object whose "packages" lists the package files of
// the folder by name. Nothing outside the update folder is read: a package name that leads out
// of it (an absolute name, "..", a link elsewhere) makes the metadata invalid, and an update
// folder that is a link out of the medium is no update folder.

#include <cstddef>
#include <string>
#include <vector>

namespace bl {
namespace mgr {
namespace dbu {

// Largest metadata file read.
constexpr std::size_t MAX_METADATA_BYTES = 1024 * 1024;
// Most packages one medium lists.
constexpr std::size_t MAX_PACKAGES = 1024;

struct PackageMetadata {
    std::size_t size = 0;
    std::string version;
    // Canonical paths of the package files, inside the update folder.
    std::vector<std::string> packages;
};

// The canonical mount path of an existing directory, or empty with the reason (a path holding a
// NUL byte names nothing).
std::string checkedMountPath(const std::string& path, std::string& error);
// The canonical path of the existing directory <mountPath>/<folder> when it lies inside the
// medium (a link leading out of it does not count), else empty.
std::string updateFolderOf(const std::string& mountPath, const std::string& folder);
// The text of <mountPath>/NaviUpdate/METADATA.JSON as it stands (at most MAX_METADATA_BYTES, and
// only a file inside the update folder); false with the reason (never the file's content),
// `missing` telling a file that is not there from one that cannot be read.
bool readMetadataText(const std::string& mountPath, std::string& text, bool& missing, std::string& error);
// Reads and checks <mountPath>/NaviUpdate/METADATA.JSON; false with the reason (never the
// file's content).
bool readPackageMetadata(const std::string& mountPath, PackageMetadata& metadata, std::string& error);

}  // namespace dbu
}  // namespace mgr
}  // namespace bl
