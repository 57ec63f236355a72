#pragma once

// Byte-wise case-insensitive order of names (as strcasecmp), for maps keyed by names that
// compare without regard to ASCII case, such as configuration sections and keys.

#include <string>

#include <strings.h>

namespace qz {
namespace base {
namespace strings {

struct CaseInsensitiveComparer {
    bool operator()(const std::string& a, const std::string& b) const {
        return ::strcasecmp(a.c_str(), b.c_str()) < 0;
    }
};

}  // namespace strings
}  // namespace base
}  // namespace qz
