#include "os/Stopwatch.h"

#include "os/Timer.h"

#include <pthread.h>
#include <unistd.h>

namespace qz {
namespace base {
namespace os {

namespace {
constexpr clockid_t NO_CLOCK = clockid_t(-1);
}  // namespace

Stopwatch::Stopwatch(bool startNow) {
    if (startNow) start();
}

Stopwatch Stopwatch::forThreadCpu(bool startNow, ThreadHandle thread) {
    Stopwatch watch(false);
    watch.m_Kind = THREAD_CPU;
    watch.m_Process = getpid();
    watch.m_Thread = thread;
    if (thread == 0) {
        watch.m_ClockId = CLOCK_THREAD_CPUTIME_ID;
    } else {
        clockid_t id;
        if (pthread_getcpuclockid(pthread_t(thread), &id) == 0) watch.m_ClockId = id;
    }
    if (startNow) watch.start();
    return watch;
}

Stopwatch Stopwatch::forProcessCpu(bool startNow, pid_t process, bool ownProcess) {
    Stopwatch watch(false);
    watch.m_Kind = PROCESS_CPU;
    if (ownProcess) {
        watch.m_Process = getpid();
        watch.m_ClockId = CLOCK_PROCESS_CPUTIME_ID;
    } else {
        watch.m_Process = process;
        clockid_t id;
        if (clock_getcpuclockid(process, &id) == 0) watch.m_ClockId = id;
    }
    if (startNow) watch.start();
    return watch;
}

uint64_t Stopwatch::now() const {
    if (m_Kind == MONOTONIC) return Timer::now();
    if (m_ClockId == NO_CLOCK) return 0;
    timespec value{};
    if (clock_gettime(m_ClockId, &value) != 0) return 0;
    const int64_t ticks = (int64_t(value.tv_sec) * 1000000000 + int64_t(value.tv_nsec)) / 10000;
    return uint64_t(ticks);
}

void Stopwatch::start() {
    m_Start = now();
    m_Stop = 0;
}

uint64_t Stopwatch::stop() {
    if (!isRunning()) return 0;
    m_Stop = now();
    // A clock that failed mid-run reads 0; never let that subtract into a huge value.
    if (m_Stop > m_Start) m_Accumulated += m_Stop - m_Start;
    if (m_Stop == 0) m_Stop = m_Start;
    return m_Stop;
}

void Stopwatch::reset() {
    stop();
    m_Accumulated = 0;
}

void Stopwatch::restart() {
    reset();
    start();
}

uint64_t Stopwatch::elapsedTicks() const {
    uint64_t ticks = m_Accumulated;
    if (isRunning()) {
        const uint64_t current = now();
        if (current > m_Start) ticks += current - m_Start;
    }
    return ticks;
}

uint32_t Stopwatch::ticksToMs(uint64_t ticks) { return (uint32_t(ticks) + 50u) / 100u; }

uint32_t Stopwatch::elapsedMs() const { return ticksToMs(elapsedTicks()); }

double Stopwatch::elapsedSeconds() const { return double(elapsedTicks()) / 100000.0; }

}  // namespace os
}  // namespace base
}  // namespace qz
