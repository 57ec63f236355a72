#pragma once

// The framework's mutex: recursive, because callers throughout the system call back into code
// that takes the same lock on the same thread (adaptors, the log registry).

#include <ctime>
#include <pthread.h>

namespace qz {
namespace base {
namespace os {

class Mutex {
public:
    // The name only documents the lock at its place of construction; it is not kept.
    explicit Mutex(const char* name = nullptr);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // The holding thread may lock again and must unlock as often as it locked.
    void lock();
    void unlock();

    // Waits for the lock at most the given milliseconds, measured on the real-time clock; true
    // when locked. False as well when the clock cannot be read.
    bool timedLock(unsigned milliseconds);

    // The absolute real-time deadline that timedLock(milliseconds) waits for when started at now.
    static timespec timedLockDeadline(const timespec& now, unsigned milliseconds);

    // Holds a mutex for the lifetime of the object.
    class ScopedLock {
    public:
        explicit ScopedLock(Mutex& mutex) : m_Mutex(mutex) { m_Mutex.lock(); }
        ~ScopedLock() { m_Mutex.unlock(); }
        ScopedLock(const ScopedLock&) = delete;
        ScopedLock& operator=(const ScopedLock&) = delete;

    private:
        Mutex& m_Mutex;
    };

private:
    pthread_mutex_t m_Mutex;
};

}  // namespace os
}  // namespace base
}  // namespace qz
