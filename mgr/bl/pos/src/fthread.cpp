#include "pos/fthread.h"

#include <pthread.h>

#include <memory>
#include <string>
#include <utility>

namespace bl {
namespace mgr {
namespace pos {

namespace {

struct Start {
    std::function<void()> body;
    std::string name;
};

}  // namespace

FThread::~FThread() { stop(); }

void* FThread::run(void* start) {
    std::unique_ptr<Start> owned(static_cast<Start*>(start));
    // Named on the thread itself before the body runs, so that the body never runs unnamed.
    if (!owned->name.empty()) ::pthread_setname_np(::pthread_self(), owned->name.c_str());
    owned->body();
    return nullptr;
}

bool FThread::start(std::function<void()> body, std::function<void()> wake, const char* name,
                    std::size_t stackSize) {
    stop();
    auto start = std::make_unique<Start>(Start{std::move(body), name != nullptr ? name : ""});
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0) return false;
    bool made = stackSize == 0 || ::pthread_attr_setstacksize(&attributes, stackSize) == 0;
    made = made && ::pthread_create(&m_thread, &attributes, &FThread::run, start.get()) == 0;
    ::pthread_attr_destroy(&attributes);
    if (!made) return false;
    start.release();  // the thread's now
    m_running = true;
    m_wake = std::move(wake);
    return true;
}

void FThread::stop() {
    if (m_running) {
        if (m_wake) m_wake();
        ::pthread_join(m_thread, nullptr);
        m_running = false;
    }
    m_wake = nullptr;
}

}  // namespace pos
}  // namespace mgr
}  // namespace bl
