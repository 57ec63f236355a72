#pragma once

// Runs a check in a process of its own, for a test of what is made once per process (the
// start-up log queue, the tag list a destroyed tag discards, contexts a released registry
// switched off): the executable is started again for this test alone, as CTest runs it, so that
// the tests that ran before it in the same process change nothing. A failed check ends that
// process with exit status 1; run the test by itself (--gtest_filter) to see its messages.
//
//   qztest::inOwnProcess([&] { ...EXPECT_..., ASSERT_... });

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace qztest {

inline void inOwnProcess(const std::function<void()>& check) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            check();
            const bool failed = ::testing::Test::HasFailure();
            if (failed) std::fprintf(stderr, "the check failed in its own process\n");
            std::fflush(nullptr);
            std::_Exit(failed ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace qztest
