#pragma once

#include <string>

namespace qz {
namespace base {
namespace config {
namespace detail {

// What log lines show in place of a secret value.
extern const char* const MASKED_VALUE;

// Keys whose values are never logged in the clear: names containing "password",
// "passwd", "secret", "token" or "credential", in any letter case.
bool isSecretKey(const std::string& key);

}  // namespace detail
}  // namespace config
}  // namespace base
}  // namespace qz
