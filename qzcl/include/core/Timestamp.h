#pragma once

// The agents' and recorders' clock: CLOCK_MONOTONIC in nanoseconds.

#include <cstdint>

namespace qz {
namespace core {
namespace system {

class Timestamp {
public:
    // 0 when the clock cannot be read.
    static std::uint64_t now();
    // Ticks per second: 1000000000.
    static std::uint64_t frequency() { return 1000000000ull; }
};

}  // namespace system
}  // namespace core
}  // namespace qz
