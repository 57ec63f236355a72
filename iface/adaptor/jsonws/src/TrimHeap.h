#pragma once

// Hands the pages the heap has freed back to the system. Only glibc's own allocator holds
// such pages: under a sanitizer its allocator stands in, glibc's arenas are never set up, and
// two first trims at once would race in setting them up.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#include <malloc.h>
#define QZ_JSONWS_TRIM_HEAP() malloc_trim(0)
#else
#define QZ_JSONWS_TRIM_HEAP() ((void)0)
#endif

namespace qz {
namespace iface {
namespace adaptor {
namespace jsonws {
namespace detail {

inline void trimHeap() { QZ_JSONWS_TRIM_HEAP(); }

}  // namespace detail
}  // namespace jsonws
}  // namespace adaptor
}  // namespace iface
}  // namespace qz
