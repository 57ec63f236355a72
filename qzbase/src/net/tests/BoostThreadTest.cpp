/*
 * Tests the life cycle of BoostThread: start, repeated calls of the work function, stop, join,
 * restart and destruction. Work that should stay busy blocks in a Gate, which the stop function
 * opens, so the tests wait for a known state instead of sleeping. The outcome is read from the
 * captured log lines, from call counters and from the registry that maps thread ids to names.
 */
#include "os/BoostThread.h"

#include "qztest/LogCapture.h"
#include "log/Context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>

namespace {

using qz::base::os::BoostThread;
using qz::base::os::IThread;
using qz::base::os::ThreadHandle;
using namespace qz::base::log;

// Compares the name as well as the id, because the system may give the id of an ended thread to a
// new one.
bool isRegistered(ThreadHandle id, const std::string& name) {
    std::string found;
    return IThread::getThreadName(id, found) && found == name;
}

// A work function that blocks until its stop function releases it.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    // A count rather than a bare signal, so that awaitWaiting() also returns when the worker
    // reached the gate before the test began to wait.
    int waits = 0;

    bool waitOnce() {
        std::unique_lock<std::mutex> lock(mutex);
        ++waits;
        // One condition variable serves both directions, the worker's arrival and the opening, so
        // both sides use notify_all() and test their own predicate.
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
        // False ends the worker's loop, so one release is enough to finish the thread.
        return false;
    }
    void release() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
    void awaitWaiting() {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return waits > 0; });
    }
};

TEST(BoostThread, WorkReturningFalseEndsTheLoopAndStaysStarted) {
    qztest::LogCapture capture;
    auto thread = BoostThread::create("qz-end-at-once");
    EXPECT_FALSE(thread->isStarted());
    std::atomic<int> calls{0};
    thread->start([&] { ++calls; return false; }, IThread::StopFunction());
    thread->join();

    EXPECT_TRUE(thread->isStarted());
    EXPECT_EQ(1, calls);
    EXPECT_EQ("qz-end-at-once", thread->getName());
    std::vector<std::string> debug = capture.texts(LEVEL_DEBUG, "qz-end-at-once");
    // "join()" is written by the joining thread, at any point of the worker's run.
    debug.erase(std::remove(debug.begin(), debug.end(), "join()"), debug.end());
    EXPECT_EQ((std::vector<std::string>{"start()", "worker()", "worker() ends"}), debug);
    // The name is gone once the worker has ended, although isStarted() still answers true.
    EXPECT_FALSE(isRegistered(thread->getNativeThreadId(), "qz-end-at-once"));
}

TEST(BoostThread, ExceptionsOfTheWorkAreLoggedAndTheWorkIsCalledAgain) {
    qztest::LogCapture capture;
    auto thread = BoostThread::create("qz-throwing");
    std::atomic<int> calls{0};
    thread->start(
        [&]() -> bool {
            // The first call throws a standard exception, whose text is logged; the second throws
            // an int, which has no text and is logged as unknown; the third returns false and ends
            // the loop. That makes three calls and two error lines.
            switch (++calls) {
            case 1: throw std::runtime_error("disk on fire");
            case 2: throw 42;
            default: return false;
            }
        },
        IThread::StopFunction());
    thread->join();

    EXPECT_EQ(3, calls);
    EXPECT_EQ((std::vector<std::string>{"m_ThreadFunction(): disk on fire",
                                        "m_ThreadFunction(): unknown exception"}),
              capture.texts(LEVEL_ERROR, "qz-throwing"));
}

TEST(BoostThread, StopWakesTheWorkJoinsAndUnregisters) {
    Gate gate;
    std::atomic<int> stopCalls{0};
    auto thread = BoostThread::create("qz-gated");
    thread->start([&] { return gate.waitOnce(); },
                  [&] {
                      ++stopCalls;
                      gate.release();
                  });
    gate.awaitWaiting();
    // Taken while the worker is blocked in the gate, because the id is needed again after stop()
    // to look for the name.
    const ThreadHandle id = thread->getNativeThreadId();
    EXPECT_NE(0u, id);
    EXPECT_TRUE(isRegistered(id, "qz-gated"));
    EXPECT_FALSE(thread->isStopRequested());

    thread->stop();
    EXPECT_TRUE(thread->isStopRequested());
    EXPECT_FALSE(isRegistered(id, "qz-gated"));
    // A second stop() must not run the stop function again, so the counter stays at 1.
    thread->stop();
    EXPECT_EQ(1, stopCalls);
}

TEST(BoostThread, StopOfANeverStartedThreadDoesNothing) {
    qztest::LogCapture capture;
    auto thread = BoostThread::create("qz-idle");
    thread->stop();
    EXPECT_FALSE(thread->isStarted());
    // Without a run there is nothing to stop, so not even the request is remembered.
    EXPECT_FALSE(thread->isStopRequested());
    EXPECT_TRUE(capture.texts(LEVEL_DEBUG, "qz-idle").empty());
}

TEST(BoostThread, FailingStopFunctionIsLoggedAndTheThreadStillEnds) {
    qztest::LogCapture capture;
    Gate gate;
    auto thread = BoostThread::create("qz-bad-stop");
    thread->start([&] { return gate.waitOnce(); },
                  [&] {
                      // The gate opens before the throw; otherwise the worker would stay blocked
                      // and stop() would wait for it without end.
                      gate.release();
                      throw std::logic_error("cannot wake");
                  });
    gate.awaitWaiting();
    thread->stop();
    EXPECT_EQ(std::vector<std::string>{"m_StopFunction(): cannot wake"},
              capture.texts(LEVEL_ERROR, "qz-bad-stop"));
}

TEST(BoostThread, StartWhileRunningIsRefusedAndRestartAfterTheEndRunsAgain) {
    qztest::LogCapture capture;
    Gate gate;
    auto thread = BoostThread::create("qz-restart");
    thread->start([&] { return gate.waitOnce(); }, [&] { gate.release(); });
    gate.awaitWaiting();

    std::atomic<int> secondCalls{0};
    // The first worker still sits in the gate, so this start is refused with a fatal log line and
    // its work function is dropped: secondCalls is still 0 after the stop.
    thread->start([&] { ++secondCalls; return false; }, IThread::StopFunction());
    EXPECT_TRUE(capture.contains(LEVEL_FATAL, "m_NativeThread == 0"));
    thread->stop();
    EXPECT_EQ(0, secondCalls);

    // After stop() has joined the first run, the same object accepts a new start.
    thread->start([&] { ++secondCalls; return false; }, IThread::StopFunction());
    thread->join();
    EXPECT_EQ(1, secondCalls);
}

TEST(BoostThread, StartWithoutWorkReportsAndEnds) {
    qztest::LogCapture capture;
    auto thread = BoostThread::create("qz-no-work");
    // The thread does start; the worker itself reports the empty function and ends, so join()
    // returns.
    thread->start(IThread::WorkFunction(), IThread::StopFunction());
    thread->join();
    EXPECT_TRUE(capture.contains(LEVEL_FATAL, "expression: func"));
    EXPECT_EQ(1u, capture.count(LEVEL_DEBUG, "worker() ends"));
}

TEST(BoostThread, DestructionStopsARunningThread) {
    Gate gate;
    // Declared outside the block so that the id can still be checked once the thread object is
    // gone. The gate stands outside too, because the destructor's stop uses it.
    ThreadHandle id = 0;
    {
        auto thread = BoostThread::create("qz-scoped");
        thread->start([&] { return gate.waitOnce(); }, [&] { gate.release(); });
        gate.awaitWaiting();
        id = thread->getNativeThreadId();
    }
    EXPECT_FALSE(isRegistered(id, "qz-scoped"));
}

}  // namespace
