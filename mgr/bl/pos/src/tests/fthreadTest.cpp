// The thread wrapper: the body runs under its name, stop wakes it and waits for its end, and a
// second start ends the first thread before the next one runs; a thread that cannot be made
// is a failed start.

#include "pos/fthread.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

using bl::mgr::pos::FThread;

// A body that runs until woken, noting its thread's name and that it ended.
struct Body {
    std::atomic<bool> woken{false};
    std::atomic<bool> ended{false};
    std::string name;

    void run() {
        char text[16] = {};
        ::pthread_getname_np(::pthread_self(), text, sizeof text);
        name = text;
        while (!woken) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ended = true;
    }
};

TEST(FThread, StopWakesTheNamedBodyAndWaitsForItsEnd) {
    FThread thread;
    thread.stop();
    EXPECT_FALSE(thread.running());

    Body first;
    ASSERT_TRUE(thread.start([&] { first.run(); }, [&] { first.woken = true; }, "SpeedSocket"));
    EXPECT_TRUE(thread.running());
    Body second;
    ASSERT_TRUE(thread.start([&] { second.run(); }, [&] { second.woken = true; }, "Second"));
    // The first had to end before the second was started.
    EXPECT_TRUE(first.ended);
    EXPECT_EQ("SpeedSocket", first.name);
    EXPECT_FALSE(second.woken);

    thread.stop();
    EXPECT_TRUE(second.ended);
    EXPECT_EQ("Second", second.name);
    EXPECT_FALSE(thread.running());
    thread.stop();
}

TEST(FThread, AThreadThatCannotBeMadeIsAFailedStartNotAnException) {
    FThread thread;
    Body running;
    ASSERT_TRUE(thread.start([&] { running.run(); }, [&] { running.woken = true; }, "Running"));
    // No system gives a thread a stack of half the address space.
    bool ran = false;
    bool woken = false;
    EXPECT_FALSE(thread.start([&] { ran = true; }, [&] { woken = true; }, "Huge",
                              static_cast<std::size_t>(-1) / 2));
    // The thread before was stopped first, and nothing of the failed one is left to stop.
    EXPECT_TRUE(running.ended);
    EXPECT_FALSE(thread.running());
    thread.stop();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(woken);
    // The wrapper is as good as new.
    Body after;
    ASSERT_TRUE(thread.start([&] { after.run(); }, [&] { after.woken = true; }, "After"));
    thread.stop();
    EXPECT_TRUE(after.ended);
}

}  // namespace
