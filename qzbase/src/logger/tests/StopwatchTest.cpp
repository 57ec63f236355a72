/*
 * Checks the Stopwatch class and the prettyName function. The wall-clock tests sleep for real, so
 * they mostly assert lower bounds, or leave wide slack above for a busy machine. The CPU-clock
 * tests compare a busy loop with a sleep, and also read the clock of another thread and of a
 * process that does not exist. The conversion and name tests are tables whose rows are traced by
 * value, so that a failure shows which row broke.
 */
#include "basics/PrettyName.h"
#include "os/Stopwatch.h"

#include <gtest/gtest.h>

#include <boost/type_index.hpp>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace qz {
namespace base {
namespace testing_names {
// Plain and Holder sit in a named namespace because names from an unnamed one demangle with a
// compiler-chosen marker, which the expected strings could not spell portably.
struct Plain {};
template <class T> struct Holder {};
}  // namespace testing_names
}  // namespace base
}  // namespace qz

namespace {

using qz::base::os::Stopwatch;

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

TEST(Stopwatch, StopAndStartAgainAccumulates) {
    Stopwatch watch(true);
    sleepMs(30);
    EXPECT_NE(0u, watch.stop());
    const uint32_t first = watch.elapsedMs();
    sleepMs(30);  // stopped: not counted
    EXPECT_EQ(first, watch.elapsedMs());
    watch.start();
    sleepMs(20);
    watch.stop();
    // The two running stretches, 30 ms and 20 ms, must add up; a start that began again from zero
    // would read about 20.
    EXPECT_GE(watch.elapsedMs(), 50u);
    EXPECT_LT(watch.elapsedMs(), first + 20 + 1000);  // generous upper bound for loaded machines

    // Compared in ticks, since a change of a few ticks could vanish in the rounding to
    // milliseconds.
    const uint64_t ticks = watch.elapsedTicks();
    EXPECT_EQ(0u, watch.stop());  // not running: nothing changes
    EXPECT_EQ(ticks, watch.elapsedTicks());

    watch.reset();
    EXPECT_EQ(0u, watch.elapsedTicks());
    EXPECT_FALSE(watch.isRunning());
    sleepMs(5);
    EXPECT_EQ(0u, watch.elapsedTicks());
}

TEST(Stopwatch, NeverStartedReadsZero) {
    Stopwatch watch;
    EXPECT_FALSE(watch.isRunning());
    EXPECT_EQ(0u, watch.elapsedTicks());
    EXPECT_EQ(0u, watch.elapsedMs());
    EXPECT_EQ(0.0, watch.elapsedSeconds());
}

// One millisecond is 100 ticks, and half a millisecond rounds up: 149 + 50 = 199 gives 1, while
// 150 + 50 = 200 gives 2. The sum wraps at 2^32, so 0xFFFFFFFF + 50 becomes 49 and the last row
// expects 0.
TEST(Stopwatch, MillisecondsRoundAndWrapIn32Bits) {
    struct Case {
        uint64_t ticks;
        uint32_t ms;
    } cases[] = {
        {0, 0},
        {49, 0},
        {50, 1},
        {149, 1},
        {150, 2},
        {100000, 1000},
        {0x100000000ull + 150, 2},              // the tick count is taken modulo 2^32
        {0xFFFFFFFFull, uint32_t((0xFFFFFFFFull + 50) % 0x100000000ull / 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        EXPECT_EQ(c.ms, Stopwatch::ticksToMs(c.ticks));
    }
}

TEST(Stopwatch, CpuClocksMeasureWorkNotSleep) {
    Stopwatch thread = Stopwatch::forThreadCpu(true);
    Stopwatch process = Stopwatch::forProcessCpu(true);
    EXPECT_EQ(Stopwatch::THREAD_CPU, thread.kind());
    EXPECT_EQ(Stopwatch::PROCESS_CPU, process.kind());
    sleepMs(50);
    // volatile keeps the compiler from dropping the loop, which would leave hardly any CPU time to
    // measure.
    volatile uint64_t sum = 0;
    for (uint64_t i = 0; i < 20000000; ++i) sum = sum + i;
    thread.stop();
    process.stop();
    EXPECT_GT(thread.elapsedTicks(), 0u);
    // The process clock includes this thread's work; halving leaves slack for the process watch
    // having started second.
    EXPECT_GE(process.elapsedTicks(), thread.elapsedTicks() / 2);

    // Sleeping costs no CPU time.
    Stopwatch idle = Stopwatch::forThreadCpu(true);
    sleepMs(50);
    EXPECT_LT(idle.elapsedMs(), 25u);
}

TEST(Stopwatch, CpuClockOfAnotherThreadAndOfAMissingProcess) {
    std::atomic<uint64_t> handle{0};
    std::thread worker([&] {
        handle = uint64_t(pthread_self());
        // Keeps the worker alive while the main thread looks up its clock through the handle.
        sleepMs(20);
    });
    while (handle == 0) std::this_thread::yield();
    Stopwatch other = Stopwatch::forThreadCpu(true, handle);
    EXPECT_EQ(Stopwatch::THREAD_CPU, other.kind());
    worker.join();

    // No such process: the clock lookup fails and every reading is 0.
    Stopwatch missing = Stopwatch::forProcessCpu(true, 0x7ffffff0, false);
    EXPECT_EQ(0u, missing.elapsedTicks());
    EXPECT_EQ(0u, missing.stop());
}

TEST(PrettyName, DemangledNamesKeepNamespacesAndTemplates) {
    using qz::base::basics::prettyName;
    struct Case {
        std::string name;
        std::string expected;
    } cases[] = {
        {prettyName(typeid(qz::base::testing_names::Plain)), "qz::base::testing_names::Plain"},
        {prettyName(typeid(qz::base::testing_names::Holder<int>)),
         "qz::base::testing_names::Holder<int>"},
        {prettyName(typeid(int)), "int"},
        {prettyName(typeid(std::vector<int>*)), "std::vector<int, std::allocator<int> >*"},
        // A raw name that does not demangle comes back unchanged, without its leading '*'.
        {prettyName("*not a mangled name"), "not a mangled name"},
        {prettyName("_Z"), "_Z"},
        // The cv-and-reference wrapper of boost.typeindex is cut away.
        {prettyName(boost::typeindex::type_id_with_cvr<const qz::base::testing_names::Plain>()
                        .raw_name()),
         "qz::base::testing_names::Plain const"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.expected, c.name);
    }
}

}  // namespace
