#pragma once

// Thread helpers of the agents and the watchdog: POSIX threads with the framework's naming
// rule, a fixed-size pool of them, and small sleep and naming utilities.

#include <pthread.h>

#include <string>
#include <vector>

namespace qz {
namespace core {
namespace thread {

namespace pthread {
class Thread;
}
bool createThread(pthread::Thread& thread, void* (*entry)(void*), void* argument, const char* name);

namespace pthread {
// A POSIX thread handle: joinable while the thread was created and neither joined nor
// detached.
class Thread {
public:
    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    bool isJoinable() const { return m_Joinable; }
    pthread_t id() const { return m_Id; }

    // When joinable: clears the flag and joins (detaches); answers whether the call succeeded,
    // false when the thread was not joinable.
    bool join();
    bool detach();
    void swap(Thread& other);

private:
    friend bool qz::core::thread::createThread(Thread&, void* (*)(void*), void*, const char*);
    bool m_Joinable = false;
    pthread_t m_Id{};
};
}  // namespace pthread

// The name a thread gets from an agent or thread name: the part after the last ':', at most
// 15 characters, trailing blanks and '*' removed.
std::string threadNameFor(const std::string& name);

// pthread_create with default attributes; on success names the thread by the rule above (a
// null name leaves it unnamed) and marks the holder joinable.
bool createThread(pthread::Thread& thread, void* (*entry)(void*), void* argument, const char* name);

// A fixed set of threads.
class ThreadPool {
public:
    explicit ThreadPool(std::size_t count);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    std::size_t size() const { return m_Threads.size(); }
    pthread::Thread& operator[](std::size_t i) { return m_Threads[i]; }

    // True only when every join succeeded.
    bool joinAll();
    bool detachAll();
    // The joinable flag of the last thread; false for an empty pool.
    bool isRunning() const;

private:
    std::vector<pthread::Thread> m_Threads;
};

void sleepMs(unsigned milliseconds);
void yield();
// The kernel thread id (gettid).
unsigned currentThreadId();
// pthread_getname_np into a 16-byte buffer; false (and "noname") when the call fails.
bool threadName(pthread_t thread, std::string& name);
bool currentThreadName(std::string& name);

}  // namespace thread
}  // namespace core
}  // namespace qz
