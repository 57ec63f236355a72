/*
 * Reads the monotonic clock in nanoseconds, 2 s and 5 ns giving 2000000005, or 0 on failure.
 */
#include "core/Timestamp.h"

#include <time.h>

namespace qz {
namespace core {
namespace system {

std::uint64_t Timestamp::now() {
    timespec ts;
    if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return 0;
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(ts.tv_nsec);
}

}  // namespace system
}  // namespace core
}  // namespace qz
