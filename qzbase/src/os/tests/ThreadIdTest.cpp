/*
 * Compares the ids with pthread_self and getpid; the thread id is the handle cut to 32 bits.
 */
#include "os/ThreadId.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <thread>

using namespace qz::base::os;

TEST(ThreadId, HandleIsFullWidthAndIdIsItsLow32Bits) {
    EXPECT_EQ(currentThreadHandle(), static_cast<ThreadHandle>(pthread_self()));
    EXPECT_EQ(getThreadId(), static_cast<std::uint32_t>(currentThreadHandle()));
    EXPECT_EQ(getProcessId(), static_cast<std::uint32_t>(getpid()));

    ThreadHandle other = currentThreadHandle();
    std::thread([&] { other = currentThreadHandle(); }).join();
    // Both threads are alive when the handles are taken, so they cannot be equal.
    EXPECT_NE(other, currentThreadHandle());
}
