/*
 * Reads CLOCK_MONOTONIC directly between two Timer::now() calls and expects its value in whole
 * 10000 ns ticks to lie between them, ends included.
 */
#include "os/Timer.h"

#include <gtest/gtest.h>

#include <ctime>

using qz::base::os::Timer;

TEST(Timer, NowCountsTenMicrosecondTicksOfTheMonotonicClock) {
    const std::uint64_t before = Timer::now();
    timespec ts{};
    ASSERT_EQ(clock_gettime(CLOCK_MONOTONIC, &ts), 0);
    const std::uint64_t after = Timer::now();
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(ts.tv_sec) * 1000000000u + ts.tv_nsec) / 10000u;
    EXPECT_LE(before, ticks);
    EXPECT_LE(ticks, after);
}
