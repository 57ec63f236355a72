#pragma once

// Measures elapsed time in 10-microsecond ticks: on the monotonic clock, or the CPU time of one
// thread or of a process. Start, stop (pause), start again (resume), reset. Not thread-safe: a
// stopwatch belongs to the code that times with it.

#include "os/ThreadId.h"

#include <cstdint>
#include <ctime>
#include <sys/types.h>

namespace qz {
namespace base {
namespace os {

class Stopwatch {
public:
    enum Kind : int32_t { MONOTONIC = 0, THREAD_CPU = 1, PROCESS_CPU = 2 };

    explicit Stopwatch(bool startNow = false);
    // CPU time of the thread (0: the calling thread).
    static Stopwatch forThreadCpu(bool startNow, ThreadHandle thread = 0);
    // CPU time of the calling process (ownProcess) or of the given process. When the process's
    // clock cannot be found every reading is 0.
    static Stopwatch forProcessCpu(bool startNow, pid_t process = 0, bool ownProcess = true);

    // Keeps the accumulated time, so start after stop resumes.
    void start();
    // The reading at the stop while running; otherwise changes nothing and returns 0.
    uint64_t stop();
    // Stops and forgets the accumulated time.
    void reset();
    void restart();

    bool isRunning() const { return m_Start != 0 && m_Stop == 0; }
    Kind kind() const { return m_Kind; }

    uint64_t elapsedTicks() const;
    // Rounded to the nearest millisecond in 32-bit arithmetic: wraps after about 11.9 hours.
    uint32_t elapsedMs() const;
    double elapsedSeconds() const;

    // (ticks + 50) / 100 of the tick count taken modulo 2^32.
    static uint32_t ticksToMs(uint64_t ticks);

private:
    uint64_t now() const;

    uint64_t m_Start = 0;
    uint64_t m_Stop = 0;
    uint64_t m_Accumulated = 0;
    Kind m_Kind = MONOTONIC;
    ThreadHandle m_Thread = 0;
    pid_t m_Process = -1;
    clockid_t m_ClockId = clockid_t(-1);
};

}  // namespace os
}  // namespace base
}  // namespace qz
