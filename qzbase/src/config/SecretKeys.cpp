#include "SecretKeys.h"

#include "strings/StringUtils.h"

namespace qz {
namespace base {
namespace config {
namespace detail {

const char* const MASKED_VALUE = "***";

bool isSecretKey(const std::string& key) {
    static const char* const words[] = {"password", "passwd", "secret", "token", "credential"};
    const std::string lower = strings::toLower(key);
    for (const char* word : words) {
        if (lower.find(word) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace detail
}  // namespace config
}  // namespace base
}  // namespace qz
