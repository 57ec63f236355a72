/*
 * Checks the deadline arithmetic of Mutex on fixed times, then its locking with real threads. The
 * mutex is recursive, so whether it is free can only be seen from a second thread; the tests start
 * one for that.
 */
#include "os/Mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>

using qz::base::os::Mutex;

namespace {

struct DeadlineCase {
    const char* label;
    time_t nowSec;
    long nowNsec;
    unsigned milliseconds;
    time_t wantSec;
    long wantNsec;
};

// First row: 800000000 + 500000000 ns is 1300000000, which leaves 300000000 and carries a second,
// so 10 + 1 + 1 = 12. Last row: UINT_MAX ms is 4294967 s and 295 ms, and .999 + .295 carries once
// more; the ull keeps the expected sum from wrapping at 32 bits.
const DeadlineCase kDeadlines[] = {
    {"10s800ms plus 1500ms", 10, 800000000, 1500, 12, 300000000},
    {"zero wait", 5, 123456789, 0, 5, 123456789},
    {"carry from nanoseconds", 7, 999999999, 1, 8, 999999},
    {"whole seconds", 3, 250000000, 2000, 5, 250000000},
    {"sub-millisecond part kept", 1, 999500000, 999, 2, 998500000},
    {"largest wait does not wrap", 100, 999000000, UINT_MAX,
     100 + static_cast<time_t>((UINT_MAX + 999ull) / 1000), 294000000},
};

}  // namespace

TEST(Mutex, TimedLockDeadlineAddsMillisecondsWithCarry) {
    for (const DeadlineCase& c : kDeadlines) {
        SCOPED_TRACE(c.label);
        const timespec now{c.nowSec, c.nowNsec};
        const timespec deadline = Mutex::timedLockDeadline(now, c.milliseconds);
        EXPECT_EQ(deadline.tv_sec, c.wantSec);
        EXPECT_EQ(deadline.tv_nsec, c.wantNsec);
    }
}

TEST(Mutex, HoldingThreadCanLockAgain) {
    Mutex mutex("test");
    mutex.lock();
    mutex.lock();
    EXPECT_TRUE(mutex.timedLock(0));
    {
        Mutex::ScopedLock again(mutex);
    }
    // One unlock for each lock and for the timedLock; the ScopedLock has already undone its own.
    mutex.unlock();
    mutex.unlock();
    mutex.unlock();

    // Fully released: another thread gets it.
    bool other = false;
    std::thread([&] {
        other = mutex.timedLock(1000);
        if (other) mutex.unlock();
    }).join();
    EXPECT_TRUE(other);
}

TEST(Mutex, TimedLockFailsWhileAnotherThreadHoldsIt) {
    Mutex mutex;
    std::atomic<bool> locked{false};
    std::atomic<bool> release{false};
    std::thread holder([&] {
        Mutex::ScopedLock lock(mutex);
        // Set only once the lock is held, so the attempts below cannot run too early.
        locked = true;
        while (!release) std::this_thread::yield();
    });
    while (!locked) std::this_thread::yield();
    // EXPECT lets the test go on after a failure: returning here would destroy a thread that is
    // still joinable, which ends the process.
    EXPECT_FALSE(mutex.timedLock(0));
    EXPECT_FALSE(mutex.timedLock(20));
    release = true;
    holder.join();
    ASSERT_TRUE(mutex.timedLock(0));
    mutex.unlock();
}

TEST(Mutex, ScopedLockReleasesAtEndOfScope) {
    Mutex mutex;
    {
        Mutex::ScopedLock lock(mutex);
        bool other = true;
        std::thread([&] { other = mutex.timedLock(0); }).join();
        EXPECT_FALSE(other);
    }
    bool other = false;
    std::thread([&] {
        other = mutex.timedLock(0);
        if (other) mutex.unlock();
    }).join();
    EXPECT_TRUE(other);
}
