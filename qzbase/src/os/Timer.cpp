#include "os/Timer.h"

#include <ctime>

namespace qz {
namespace base {
namespace os {

std::uint64_t Timer::now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (static_cast<std::uint64_t>(ts.tv_sec) * 1000000000u +
            static_cast<std::uint64_t>(ts.tv_nsec)) /
           10000u;
}

}  // namespace os
}  // namespace base
}  // namespace qz
