#pragma once

// The path helpers the loader needs from the OS layer, in one place so that they can be
// pointed at that layer's File and Path functions once those are built.

#include <string>

namespace qz {
namespace base {
namespace config {
namespace detail {

bool isAbsolutePath(const std::string& path);
// The text up to and including the last "/", empty when there is none.
std::string directoryOf(const std::string& path);

}  // namespace detail
}  // namespace config
}  // namespace base
}  // namespace qz
