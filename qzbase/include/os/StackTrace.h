#pragma once

// Call-stack text that the assertion handler appends to its report when asked to.

#include <string>

namespace qz {
namespace base {
namespace os {

// This platform produces no call-stack dump; the text says so whatever the depth.
std::string dumpCallStack(unsigned depth);

}  // namespace os
}  // namespace base
}  // namespace qz
