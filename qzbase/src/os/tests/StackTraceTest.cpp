/*
 * Pins the exact text of dumpCallStack, final newline included, for three depths.
 */
#include "os/StackTrace.h"

#include <gtest/gtest.h>

TEST(StackTrace, DumpSaysItIsNotAvailableWhateverTheDepth) {
    for (unsigned depth : {0u, 1u, 64u}) {
        EXPECT_EQ(qz::base::os::dumpCallStack(depth), "Creating callstack dump not implemented\n");
    }
}
