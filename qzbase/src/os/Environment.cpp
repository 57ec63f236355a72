/*
 * Wraps the process environment; get() returns "" for a missing variable, so unset and empty look
 * the same.
 */
#include "os/Environment.h"

#include <cstdlib>

namespace qz {
namespace base {
namespace os {

bool Environment::set(const std::string& name, const std::string& value) {
    return setenv(name.c_str(), value.c_str(), 1) == 0;
}

bool Environment::unset(const std::string& name) { return unsetenv(name.c_str()) == 0; }

// The pointer may lead into the environment itself, so copy the value before the variable is
// changed.
const char* Environment::get(const std::string& name) {
    const char* value = getenv(name.c_str());
    return value != nullptr ? value : "";
}

}  // namespace os
}  // namespace base
}  // namespace qz
