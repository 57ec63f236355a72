#pragma once

// Process and thread ids carried by log records and used as keys of the thread-name registry.

#include <cstdint>

namespace qz {
namespace base {
namespace os {

// Full-width POSIX thread handle (pthread_self(), a boost thread's native_handle()). Use this
// wherever threads are told apart; a 32-bit cut of it is not unique on 64-bit systems.
using ThreadHandle = std::uint64_t;

// getpid().
std::uint32_t getProcessId();

// The calling thread's POSIX handle cut to 32 bits, for record fields that are 32-bit wide.
std::uint32_t getThreadId();

// The calling thread's full POSIX handle.
ThreadHandle currentThreadHandle();

}  // namespace os
}  // namespace base
}  // namespace qz
