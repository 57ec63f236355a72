#include "os/StackTrace.h"

namespace qz {
namespace base {
namespace os {

std::string dumpCallStack(unsigned /*depth*/) { return "Creating callstack dump not implemented\n"; }

}  // namespace os
}  // namespace base
}  // namespace qz
