#pragma once

// Path texts: joining parts, separators, splitting, the temporary directory and unique names.
// Paths are byte strings with "/" as separator; nothing here resolves "." or "..".

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qz {
namespace base {
namespace os {

class Path {
public:
    static bool isAbsolute(const std::string& path);

    // a and b joined by exactly one "/" (b alone when a is empty, a when b is empty). A part
    // that starts with "." is a name of its own, never glued onto a.
    static std::string combine(const std::string& a, const std::string& b);

    // first and second joined by exactly one "/"; either alone when the other is empty.
    static std::string append(const std::string& first, const std::string& second);

    // In place: a "/" unless the path is empty or ends with one, then the part without one
    // leading "/".
    static void appendPart(std::string& path, const std::string& part);
    static void appendParts(std::string& path, const std::vector<std::string>& parts);
    // The first part followed by appendPart of each further one; "" for no parts.
    static std::string join(const std::vector<std::string>& parts);

    static void toForwardSlashes(std::string& path);
    static std::string withForwardSlashes(const std::string& path);

    // The non-empty parts between "/"; an absolute path gets "/" as its first part.
    static void split(const std::string& path, std::vector<std::string>& parts);

    // The configured "path_temp" of section "main" when set, else the first non-empty of TMPDIR,
    // TMP and TEMP, else "/tmp".
    static std::string tempDirectory();

    // Reads "path_temp" of section "main" from the merged configuration. The configuration
    // library, which builds on this one, connects it; unconnected, the key counts as empty.
    using ConfigurationReader = std::function<std::string()>;
    static void setTempDirectoryReader(ConfigurationReader reader);

    // The pattern with every "%" replaced by a random hexadecimal digit. Only a name: to create
    // a file under such a name use File::createUnique.
    static std::string makeUnique(const std::string& pattern);

    // The load-time seed of the random generator: time and addresses mixed.
    static std::uint32_t randomSeed(const void* address, std::uint32_t value);
};

}  // namespace os
}  // namespace base
}  // namespace qz
