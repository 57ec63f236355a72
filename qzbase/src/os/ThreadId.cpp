#include "os/ThreadId.h"

#include <pthread.h>
#include <unistd.h>

#include <type_traits>

namespace qz {
namespace base {
namespace os {

static_assert(std::is_integral<pthread_t>::value && sizeof(pthread_t) <= sizeof(ThreadHandle),
              "thread handles are kept as integers");

std::uint32_t getProcessId() { return static_cast<std::uint32_t>(getpid()); }

std::uint32_t getThreadId() { return static_cast<std::uint32_t>(pthread_self()); }

ThreadHandle currentThreadHandle() { return static_cast<ThreadHandle>(pthread_self()); }

}  // namespace os
}  // namespace base
}  // namespace qz
