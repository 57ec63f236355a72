/*
 * Resolves the mount path of an update medium and reads the package metadata stored on it.
 * readPackageMetadata() gets the text from readMetadataText(), which finds the folder through
 * updateFolderOf(), and then resolves each listed package against that folder. Paths are made
 * canonical before they are compared, so a link leading out of the medium or the update folder is
 * refused. Failures come back as false or an empty string; all functions but updateFolderOf() also
 * set error.
 */
#include "dbu/UpdateMedia.h"

#include "common/BLPaths.h"
#include "strings/JsonText.h"

#include <boost/filesystem.hpp>
#include <json/json.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace bl {
namespace mgr {
namespace dbu {

namespace fs = boost::filesystem;

namespace {

const char* const UPDATE_FOLDER = "NaviUpdate";
const char* const METADATA_FILE = "METADATA.JSON";

}  // namespace

std::string checkedMountPath(const std::string& path, std::string& error) {
    boost::system::error_code code;
    // System calls end a path at its first NUL, so the folder checked would differ from the string
    // passed on.
    if (path.find('\0') != std::string::npos) {
        error = "the path holds a NUL byte";
        return std::string();
    }
    if (path.empty() || !fs::path(path).is_absolute()) {
        error = "not an absolute path";
        return std::string();
    }
    const fs::path canonical = fs::canonical(path, code);
    if (code || !fs::is_directory(canonical, code)) {
        error = "not a directory";
        return std::string();
    }
    return canonical.string();
}

std::string updateFolderOf(const std::string& mountPath, const std::string& folder) {
    boost::system::error_code code;
    const fs::path medium = fs::canonical(mountPath, code);
    if (code) return std::string();
    const fs::path path = folder.empty() ? medium : fs::canonical(medium / folder, code);
    if (code || !fs::is_directory(path, code)) return std::string();
    // The medium itself is accepted, as with the folder "."; anything else must lie below it.
    if (path != medium && !common::isBelowFolder(medium, path)) return std::string();
    return path.string();
}

// missing stays true until an entry of the metadata's name is found. The link itself is looked at,
// not its target, so a dangling link counts as present and fails with missing false.
bool readMetadataText(const std::string& mountPath, std::string& text, bool& missing, std::string& error) {
    boost::system::error_code code;
    missing = true;
    const std::string found = updateFolderOf(mountPath, UPDATE_FOLDER);
    if (found.empty()) {
        error = "no update folder";
        return false;
    }
    const fs::path folder(found);
    if (!fs::exists(fs::symlink_status(folder / METADATA_FILE, code))) {
        error = "no metadata file";
        return false;
    }
    missing = false;
    // A link may only lead to a file of the update folder itself.
    const fs::path file = fs::canonical(folder / METADATA_FILE, code);
    if (code || !common::isBelowFolder(folder, file) || !fs::is_regular_file(file, code)) {
        error = "the metadata is no file of the update folder";
        return false;
    }
    // The size is limited before the text is allocated. An empty file passes and gives an empty
    // text, which is left to the JSON check of readPackageMetadata().
    const std::uintmax_t size = fs::file_size(file, code);
    if (code || size > MAX_METADATA_BYTES) {
        error = "metadata file too large or unreadable";
        return false;
    }
    std::ifstream in(file.string(), std::ios::binary);
    text.assign(static_cast<std::size_t>(size), '\0');
    if (!in || (size > 0 && !in.read(&text[0], static_cast<std::streamsize>(text.size())))) {
        error = "metadata file unreadable";
        return false;
    }
    return true;
}

bool readPackageMetadata(const std::string& mountPath, PackageMetadata& metadata, std::string& error) {
    std::string text;
    bool missing = false;
    if (!readMetadataText(mountPath, text, missing, error)) return false;
    boost::system::error_code code;
    const fs::path folder(updateFolderOf(mountPath, UPDATE_FOLDER));
    metadata.size = text.size();

    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["stackLimit"] = 64;
    Json::Value root;
    if (!qz::base::strings::readJson(builder, text, root) || !root.isObject()) {
        error = "metadata is not a JSON object";
        return false;
    }
    const Json::Value& packages = root["packages"];
    if (!packages.isArray() || packages.empty() || packages.size() > MAX_PACKAGES) {
        error = "metadata lists no packages, or too many";
        return false;
    }
    if (root["version"].isString()) metadata.version = root["version"].asString();
    // The old list goes only once the new one has the right shape. After a bad entry the list
    // holds the packages before it, so it counts only when true is returned.
    metadata.packages.clear();
    for (const Json::Value& entry : packages) {
        if (!entry.isString() || entry.asString().empty()) {
            error = "a package name is not a text";
            return false;
        }
        const fs::path name(entry.asString());
        if (name.is_absolute()) {
            error = "a package lies outside the update folder";
            return false;
        }
        // Resolving follows links and "..", so "../x.pkg" is refused like a link to the outside.
        const fs::path package = fs::canonical(folder / name, code);
        if (code || !common::isBelowFolder(folder, package)) {
            error = code ? "a package is missing" : "a package lies outside the update folder";
            return false;
        }
        if (!fs::is_regular_file(package, code)) {
            error = "a package is not a file";
            return false;
        }
        metadata.packages.push_back(package.string());
    }
    return true;
}

}  // namespace dbu
}  // namespace mgr
}  // namespace bl
