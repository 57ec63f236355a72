/*
 * Checks Procedure, which wraps a Job or a function taking a bool, and FIFOScheduler, the queue
 * that stores Procedures. Calling a Procedure made from a job with true executes the job, with
 * false discards it. Pushing and popping move the target, so a Procedure is left empty once its
 * target is handed on. The allocation counter shows that small targets and a warmed-up queue stay
 * off the heap.
 */
#include "core/Procedure.h"
#include "core/Scheduler.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

namespace qz {
namespace core {
namespace exec {
namespace {

// Counts the two ways a job can end separately, which shows where the bool given to the Procedure
// led.
class CountingJob : public Job {
public:
    void execute(bool) override { ++executed; }
    bool discard(bool) override {
        ++discarded;
        return false;
    }
    int executed = 0;
    int discarded = 0;
};

class DerivedJob : public CountingJob {};

TEST(Procedure, WrappingAJobOrASmallFunctionDoesNotAllocate) {
    DerivedJob job;
    int calls = 0;
    void* a = &calls;
    void* b = &job;
    void* c = nullptr;
    // Read after the locals are set up, so whatever is counted from here on comes from wrapping,
    // moving or calling.
    const long before = allocationsOfThisThread();
    {
        Procedure fromJob(&job);
        // Four captured pointers' worth of data: a target of this size must still fit inside the
        // Procedure itself.
        Procedure fromLambda([&calls, a, b, c](bool run) {
            if (run && a && b && !c) ++calls;
        });
        Procedure moved(std::move(fromLambda));
        fromJob(true);
        moved(true);
    }
    EXPECT_EQ(before, allocationsOfThisThread());
    EXPECT_EQ(1, job.executed);
    EXPECT_EQ(1, calls);
}

TEST(Procedure, LargeTargetsLiveOnTheHeapAndEndOnce) {
    auto counter = std::make_shared<int>(0);
    struct Large {
        std::shared_ptr<int> counter;
        // Makes the target too big for the Procedure's own storage, which forces it onto the heap.
        char padding[64];
        void operator()(bool run) { *counter += run ? 1 : 100; }
    };
    {
        Procedure p(Large{counter, {}});
        Procedure q(std::move(p));
        EXPECT_FALSE(p);
        q(true);
        q(false);
        EXPECT_EQ(3, counter.use_count() + 1);  // the test's and the target's
    }
    EXPECT_EQ(1, counter.use_count());
    // One call with true adds 1 and one with false adds 100, so 101 shows that both calls reached
    // the same target after the move.
    EXPECT_EQ(101, *counter);
}

TEST(Procedure, ReportsTypeThreadAndJob) {
    DerivedJob job;
    Procedure fromJob(&job);
    // The type reported is that of the actual job, not of the Job base or of the wrapper around
    // it.
    EXPECT_EQ(typeid(DerivedJob), fromJob.type());
    EXPECT_EQ(&job, fromJob.job());
    EXPECT_TRUE(pthread_equal(pthread_self(), fromJob.thread()));
    EXPECT_EQ(0u, fromJob.reserved());
    fromJob(false);
    EXPECT_EQ(1, job.discarded);
    EXPECT_EQ(0, job.executed);

    auto lambda = [](bool) {};
    Procedure fromLambda(lambda);
    EXPECT_EQ(typeid(lambda), fromLambda.type());
    EXPECT_EQ(nullptr, fromLambda.job());
    EXPECT_NE(nullptr, fromLambda.target<decltype(lambda)>());
    // Asking for a type other than the stored one gives null instead of a wrongly typed pointer.
    EXPECT_EQ(nullptr, fromLambda.target<detail::JobProcedure>());

    Procedure empty;
    EXPECT_FALSE(empty);
    EXPECT_EQ(typeid(void), empty.type());
    EXPECT_THROW(empty(true), std::bad_function_call);
}

TEST(FIFOScheduler, KeepsOrderAcrossGrowthAndWrapAround) {
    // (pushes, pops) rounds that wrap the ring and make it grow while it is wrapped.
    const std::vector<std::pair<int, int>> rounds = {{10, 7}, {20, 15}, {40, 40}, {5, 13}, {100, 0}, {0, 100}};
    FIFOScheduler queue;
    std::vector<int> popped;
    int next = 0;
    std::size_t expectedSize = 0;
    // The sizes after each round are 3, 8, 8, 0, 100 and 0, with 175 pushes and 175 pops in total.
    for (const auto& round : rounds) {
        for (int i = 0; i < round.first; ++i) {
            const int value = next++;
            Procedure p([&popped, value](bool) { popped.push_back(value); });
            queue.push(p);
            EXPECT_FALSE(p);  // taken
        }
        expectedSize += round.first;
        for (int i = 0; i < round.second; ++i) {
            Procedure p;
            ASSERT_TRUE(queue.pop(p));
            p(true);
        }
        expectedSize -= round.second;
        EXPECT_EQ(expectedSize, queue.size());
    }
    Procedure none;
    EXPECT_FALSE(queue.pop(none));
    ASSERT_EQ(static_cast<std::size_t>(next), popped.size());
    // Values were numbered in the order pushed, so a lost, doubled or swapped entry breaks the
    // match with its index.
    for (int i = 0; i < next; ++i) EXPECT_EQ(i, popped[i]);
}

TEST(FIFOScheduler, SteadyTrafficDoesNotAllocate) {
    FIFOScheduler queue;
    DerivedJob job;
    // Growing may allocate, so it is done before the count is read.
    for (int i = 0; i < 64; ++i) {  // reach the working size first
        Procedure p(&job);
        queue.push(p);
    }
    Procedure out;
    while (queue.pop(out)) {
    }
    const long before = allocationsOfThisThread();
    for (int i = 0; i < 10000; ++i) {
        Procedure p(&job);
        queue.push(p);
        // Of three rounds one pushes without popping and two pop twice, so the queue stays at two
        // entries or fewer. Some pops find it empty, which must not allocate either.
        if (i % 3 == 0) continue;
        queue.pop(out);
        queue.pop(out);
    }
    EXPECT_EQ(before, allocationsOfThisThread());
}

}  // namespace
}  // namespace exec
}  // namespace core
}  // namespace qz
