#pragma once

// The monotonic clock behind every time measurement of the framework (log timestamps, storage
// headers, KPI monitors, stopwatches).

#include <cstdint>

namespace qz {
namespace base {
namespace os {

class Timer {
public:
    // 10-microsecond ticks since an arbitrary start (system boot): milliseconds are ticks / 100,
    // microseconds ticks * 10.
    static std::uint64_t now();
};

}  // namespace os
}  // namespace base
}  // namespace qz
