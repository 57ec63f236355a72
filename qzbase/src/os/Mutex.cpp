#include "os/Mutex.h"

#include <cstdint>

namespace qz {
namespace base {
namespace os {

Mutex::Mutex(const char* /*name*/) {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_Mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

Mutex::~Mutex() { pthread_mutex_destroy(&m_Mutex); }

void Mutex::lock() { pthread_mutex_lock(&m_Mutex); }

void Mutex::unlock() { pthread_mutex_unlock(&m_Mutex); }

timespec Mutex::timedLockDeadline(const timespec& now, unsigned milliseconds) {
    // 64-bit sums: milliseconds near UINT_MAX plus the current milliseconds would wrap in 32 bits.
    const std::uint64_t ms = milliseconds;
    const std::uint64_t nowNs = static_cast<std::uint64_t>(now.tv_nsec);
    timespec deadline{};
    deadline.tv_sec = now.tv_sec + static_cast<time_t>((ms + nowNs / 1000000u) / 1000u);
    deadline.tv_nsec = static_cast<long>((nowNs + (ms % 1000u) * 1000000u) % 1000000000u);
    return deadline;
}

bool Mutex::timedLock(unsigned milliseconds) {
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
    const timespec deadline = timedLockDeadline(now, milliseconds);
    return pthread_mutex_timedlock(&m_Mutex, &deadline) == 0;
}

}  // namespace os
}  // namespace base
}  // namespace qz
