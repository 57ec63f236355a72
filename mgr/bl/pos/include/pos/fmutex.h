#pragma once

// A plain mutex with the system's default attributes: not recursive, so a thread that locks it
// twice deadlocks. Lockable as std::lock_guard<FMutex> expects.

#include <pthread.h>

namespace bl {
namespace mgr {
namespace pos {

class FMutex {
public:
    FMutex();
    ~FMutex();
    FMutex(const FMutex&) = delete;
    FMutex& operator=(const FMutex&) = delete;

    void lock();
    void unlock();

private:
    pthread_mutex_t m_mutex;
};

}  // namespace pos
}  // namespace mgr
}  // namespace bl
