#pragma once

// The readable name of a type, for log lines that name a class or a state-machine state.
// Unlike the names of log contexts, the full demangled text is kept (template arguments too).

#include <string>
#include <typeinfo>

namespace qz {
namespace base {
namespace basics {

std::string prettyName(const std::type_info& type);
// The same from a raw (mangled) name; a name that does not demangle comes back unchanged,
// without a leading '*'.
std::string prettyName(const char* rawName);

}  // namespace basics
}  // namespace base
}  // namespace qz
