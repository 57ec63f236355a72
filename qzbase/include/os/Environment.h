#pragma once

// Environment variables of the process. Changes race with other threads' reads, as in POSIX.

#include <string>

namespace qz {
namespace base {
namespace os {

class Environment {
public:
    // setenv with overwrite; true on success.
    static bool set(const std::string& name, const std::string& value);
    // unsetenv; true on success (also when the variable was not set).
    static bool unset(const std::string& name);
    // The value, or "" when the variable is not set; never null.
    static const char* get(const std::string& name);
};

}  // namespace os
}  // namespace base
}  // namespace qz
