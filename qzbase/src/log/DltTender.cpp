#include "log/DltTender.h"

#include "Naming.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace qz {
namespace base {
namespace log {

namespace {

// getpid is a system call; the id is cached and dropped in a forked child.
std::atomic<uint32_t> g_Pid{0};
std::atomic<uint32_t> g_ForkGeneration{0};

void forgetPidInChild() {
    g_Pid.store(0, std::memory_order_relaxed);
    g_ForkGeneration.fetch_add(1, std::memory_order_relaxed);
}

uint32_t processId() {
    uint32_t pid = g_Pid.load(std::memory_order_relaxed);
    if (pid == 0) {
        static std::once_flag once;
        std::call_once(once, [] { pthread_atfork(nullptr, nullptr, forgetPidInChild); });
        pid = uint32_t(getpid());
        g_Pid.store(pid, std::memory_order_relaxed);
    }
    return pid;
}

uint32_t threadId() { return uint32_t(pthread_self()); }

const uint32_t g_TenderTypeHash = detail::contextHash("NDltTender.DltTender", 0);

}  // namespace

NDltTender::DltTender makeDltTender() {
    NDltTender::DltTender tender;
    tender.set_pid(processId());
    tender.set_tid(threadId());
    return tender;
}

uint32_t dltTenderTypeHash() { return g_TenderTypeHash; }

namespace detail {

uint32_t forkGeneration() { return g_ForkGeneration.load(std::memory_order_relaxed); }

}  // namespace detail

}  // namespace log
}  // namespace base
}  // namespace qz
