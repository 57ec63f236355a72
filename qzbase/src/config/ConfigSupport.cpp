/*
 * Judges paths by their text alone, without file system access: a/b.cfg has the directory a/ and a
 * bare b.cfg an empty one.
 */
#include "ConfigSupport.h"

namespace qz {
namespace base {
namespace config {
namespace detail {

bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace detail
}  // namespace config
}  // namespace base
}  // namespace qz
