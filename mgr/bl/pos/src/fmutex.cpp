#include "pos/fmutex.h"

#include <cerrno>
#include <system_error>

namespace bl {
namespace mgr {
namespace pos {

FMutex::FMutex() { ::pthread_mutex_init(&m_mutex, nullptr); }

FMutex::~FMutex() { ::pthread_mutex_destroy(&m_mutex); }

void FMutex::lock() {
    const int failure = ::pthread_mutex_lock(&m_mutex);
    // As std::mutex: a lock that cannot be taken is no lock held.
    if (failure != 0) throw std::system_error(failure, std::system_category(), "FMutex::lock");
}

void FMutex::unlock() { ::pthread_mutex_unlock(&m_mutex); }

}  // namespace pos
}  // namespace mgr
}  // namespace bl
