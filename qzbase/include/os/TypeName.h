#pragma once

// Readable type names for log contexts: the demangled name with template arguments emptied
// ("std::vector<>"), parenthesised groups such as "(anonymous namespace)::" dropped, trailing
// '*' and all blanks removed, so that a pointer type names its pointee.

#include <string>

namespace qz {
namespace base {
namespace os {

// rawName is a type_info name. When it cannot be demangled the raw name is returned unchanged
// (empty for null) and one line saying why goes to standard error.
std::string demangleTypeName(const char* rawName);

}  // namespace os
}  // namespace base
}  // namespace qz
