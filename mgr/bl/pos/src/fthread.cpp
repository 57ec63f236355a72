#include "pos/fthread.h"

#include <pthread.h>

#include <string>
#include <utility>

namespace bl {
namespace mgr {
namespace pos {

FThread::~FThread() { stop(); }

void FThread::start(std::function<void()> body, std::function<void()> wake, const char* name) {
    stop();
    m_wake = std::move(wake);
    // Named on the thread itself before the body runs, so that the body never runs unnamed.
    m_thread = std::thread([body = std::move(body), name = std::string(name != nullptr ? name : "")] {
        if (!name.empty()) ::pthread_setname_np(::pthread_self(), name.c_str());
        body();
    });
}

void FThread::stop() {
    if (m_thread.joinable()) {
        if (m_wake) m_wake();
        m_thread.join();
    }
    m_wake = nullptr;
}

}  // namespace pos
}  // namespace mgr
}  // namespace bl
