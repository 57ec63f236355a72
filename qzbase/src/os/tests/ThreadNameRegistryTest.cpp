/*
 * Exercises the table of thread names that IThread keeps for the whole process, keyed by thread
 * handle, and the optional writer that is told of each registration. Most tests use made-up
 * handles, since the table does not need a running thread behind a key. As table and writer
 * outlive a test, each one unregisters its handles, and those that install a writer take it out
 * again.
 */
#include "os/IThread.h"

#include "ThreadName.pb.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using qz::base::os::IThread;
using qz::base::os::ThreadHandle;

namespace {

// Handles that differ only above bit 31: a 32-bit key would mix them up.
constexpr ThreadHandle kLowHandle = 0x100000001ull;
// Cut to 32 bits, both handles become 1.
constexpr ThreadHandle kHighHandle = 0x200000001ull;

// Removes the writer even when an ASSERT leaves the test early. The writers capture locals by
// reference and must not be called after the test has ended.
struct WriterGuard {
    ~WriterGuard() { IThread::setThreadNameWriter(nullptr); }
};

}  // namespace

TEST(ThreadNameRegistry, RegisterReplaceAndUnregister) {
    std::string name = "stale";
    EXPECT_FALSE(IThread::getThreadName(kLowHandle, name));
    // A failed lookup empties the string, so an old name cannot be taken for the result.
    EXPECT_EQ(name, "");

    IThread::registerThread(kLowHandle, "first");
    IThread::registerThread(kLowHandle, "second");
    ASSERT_TRUE(IThread::getThreadName(kLowHandle, name));
    EXPECT_EQ(name, "second");

    IThread::unregisterThread(kLowHandle);
    EXPECT_FALSE(IThread::getThreadName(kLowHandle, name));
    EXPECT_EQ(name, "");
    // Unregistering a handle that is no longer in the table must do no harm.
    IThread::unregisterThread(kLowHandle);
}

TEST(ThreadNameRegistry, KeysAreFullWidthHandles) {
    IThread::registerThread(kLowHandle, "low");
    IThread::registerThread(kHighHandle, "high");
    std::string name;
    ASSERT_TRUE(IThread::getThreadName(kLowHandle, name));
    EXPECT_EQ(name, "low");
    ASSERT_TRUE(IThread::getThreadName(kHighHandle, name));
    EXPECT_EQ(name, "high");
    // The cut handle is 1, which was never registered; it would be found only if the table
    // compared the low 32 bits.
    EXPECT_FALSE(IThread::getThreadName(static_cast<std::uint32_t>(kLowHandle), name));
    IThread::unregisterThread(kLowHandle);
    IThread::unregisterThread(kHighHandle);
}

TEST(ThreadNameRegistry, WriterReceivesEachRegistrationRecord) {
    WriterGuard guard;
    std::vector<NThreadName::ThreadName> records;
    IThread::setThreadNameWriter(
        [&](const NThreadName::ThreadName& record) { records.push_back(record); });

    IThread::registerThread(kHighHandle, "worker");
    IThread::unregisterThread(kHighHandle);

    // One record for the two calls: unregistering writes none.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].pid(), qz::base::os::getProcessId());
    // The record carries the short id, so 0x200000001 is written as 1.
    EXPECT_EQ(records[0].tid(), static_cast<std::uint32_t>(kHighHandle));
    EXPECT_EQ(records[0].name(), "worker");
    EXPECT_TRUE(records[0].has_pid() && records[0].has_tid() && records[0].has_name());

    IThread::setThreadNameWriter(nullptr);
    IThread::registerThread(kHighHandle, "quiet");
    EXPECT_EQ(records.size(), 1u);
    IThread::unregisterThread(kHighHandle);
}

TEST(ThreadNameRegistry, ThrowingWriterDoesNotStopRegistration) {
    WriterGuard guard;
    IThread::setThreadNameWriter(
        [](const NThreadName::ThreadName&) { throw std::runtime_error("log down"); });
    // The writer's exception is swallowed, and the name is in the table all the same.
    EXPECT_NO_THROW(IThread::registerThread(kLowHandle, "kept"));
    std::string name;
    EXPECT_TRUE(IThread::getThreadName(kLowHandle, name));
    EXPECT_EQ(name, "kept");
    IThread::unregisterThread(kLowHandle);
}

TEST(ThreadNameRegistry, WriterMayUseTheRegistryAgain) {
    WriterGuard guard;
    std::string seen;
    IThread::setThreadNameWriter([&](const NThreadName::ThreadName& record) {
        // Runs under the registry's lock, which the writer's own thread may take again.
        IThread::getThreadName(kLowHandle, seen);
    });
    IThread::registerThread(kLowHandle, "reentrant");
    // The writer already finds the name, so the entry is stored before the writer is called.
    EXPECT_EQ(seen, "reentrant");
    IThread::unregisterThread(kLowHandle);
}

TEST(ThreadNameRegistry, ConcurrentThreadsRegisterTheirOwnHandles) {
    constexpr std::size_t kThreads = 8;
    // Sized up front so that each thread writes a slot of its own and the vector never moves.
    std::vector<ThreadHandle> handles(kThreads);
    std::atomic<std::size_t> registered{0};
    std::atomic<bool> release{false};
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            handles[i] = qz::base::os::currentThreadHandle();
            IThread::registerThread(handles[i], "t" + std::to_string(i));
            // Counted after the slot is written and the name registered, so once the count reaches
            // 8 the main thread may read all of the handles.
            ++registered;
            // Stay alive so that no later thread reuses this handle before the check.
            while (!release) std::this_thread::yield();
        });
    }
    while (registered < kThreads) std::this_thread::yield();
    for (std::size_t i = 0; i < kThreads; ++i) {
        std::string name;
        // An ASSERT would return with the threads still joinable and so end the process.
        EXPECT_TRUE(IThread::getThreadName(handles[i], name));
        EXPECT_EQ(name, "t" + std::to_string(i));
    }
    // Has to come before the joins, as the threads spin until they see it.
    release = true;
    for (std::thread& t : threads) t.join();
    for (ThreadHandle h : handles) IThread::unregisterThread(h);
}
