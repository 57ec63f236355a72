// Agents against references, in one run:
//  - a minimal queue: one mutex, one condition variable, a deque of job pointers, one thread;
//  - the same queue whose thread takes every queued job per wake-up (one lock for all);
//  - the same queue waking its thread through a futex, or through an eventfd, instead of the
//    condition variable (the thread announces that it sleeps; a post wakes it only then);
//  - boost::asio::io_context::post with one thread in run().
// PostToRun: the time from posting a job until it starts on the agent's thread (the poster
// waits for it before posting the next). PingPong: one job bounced between two executors;
// items per second are bounces. Burst: 64 jobs posted at once, then waited for (items per
// second are jobs), where taking several jobs per wake-up would show. The counter allocs_per_post counts heap allocations made by
// the posting thread per post.

#include "../BenchBaseline.h"
#include "core/Agent.h"
#include "core/Job.h"
#include "core/ThreadedAgentBuilder.h"

#include <benchmark/benchmark.h>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <new>
#include <cstdint>
#include <climits>
#include <linux/futex.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <thread>

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
thread_local long t_Allocations = 0;
}

void* operator new(std::size_t size) {
    ++t_Allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;
using qz::core::Agent;
using qz::core::Job;

// ---- the minimal reference queue, and the same taking every queued job per wake-up ----

template <bool ALL_PER_WAKE_UP>
class ConditionQueue {
public:
    ConditionQueue() : m_Thread([this] { run(); }) {}
    ~ConditionQueue() {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stop = true;
        }
        m_Condition.notify_one();
        m_Thread.join();
    }
    void post(Job* job) {
        bool wasEmpty;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            wasEmpty = m_Jobs.empty();
            m_Jobs.push_back(job);
        }
        if (wasEmpty) m_Condition.notify_one();
    }

private:
    void run() {
        std::deque<Job*> batch;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_Condition.wait(lock, [this] { return m_Stop || !m_Jobs.empty(); });
                if (m_Jobs.empty()) return;
                if (ALL_PER_WAKE_UP) {
                    batch.swap(m_Jobs);
                } else {
                    batch.push_back(m_Jobs.front());
                    m_Jobs.pop_front();
                }
            }
            for (Job* job : batch) job->execute(true);
            batch.clear();
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Condition;
    std::deque<Job*> m_Jobs;
    bool m_Stop = false;
    std::thread m_Thread;
};

using MinimalQueue = ConditionQueue<false>;
using BatchQueue = ConditionQueue<true>;

// ---- the minimal queue with another wake-up ----

// The thread sets `sleeping` under the lock when it finds the queue empty, then waits outside
// it; a post that finds the flag set clears it and wakes the thread.
template <class Wake>
class FlagQueue {
public:
    FlagQueue() : m_Thread([this] { run(); }) {}
    ~FlagQueue() {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stop = true;
        }
        wake();
        m_Thread.join();
    }
    void post(Job* job) {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Jobs.push_back(job);
        }
        wake();
    }

private:
    void wake() {
        if (m_Sleeping.exchange(0) == 1) m_Wake.signal(m_Sleeping);
    }
    void run() {
        for (;;) {
            Job* job = nullptr;
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                if (!m_Jobs.empty()) {
                    job = m_Jobs.front();
                    m_Jobs.pop_front();
                } else if (m_Stop) {
                    return;
                } else {
                    m_Sleeping.store(1);
                }
            }
            if (job)
                job->execute(true);
            else
                m_Wake.wait(m_Sleeping);
        }
    }

    std::mutex m_Mutex;
    std::deque<Job*> m_Jobs;
    bool m_Stop = false;
    std::atomic<int> m_Sleeping{0};
    Wake m_Wake;
    std::thread m_Thread;
};

struct FutexWake {
    static long futex(std::atomic<int>& word, int op, int value) {
        return ::syscall(SYS_futex, reinterpret_cast<int*>(&word), op, value, nullptr, nullptr, 0);
    }
    // Returns at once when the flag was cleared already.
    void wait(std::atomic<int>& sleeping) {
        while (sleeping.load() == 1) futex(sleeping, FUTEX_WAIT_PRIVATE, 1);
    }
    void signal(std::atomic<int>& sleeping) { futex(sleeping, FUTEX_WAKE_PRIVATE, 1); }
};

struct EventfdWake {
    EventfdWake() : fd(::eventfd(0, 0)) {}
    ~EventfdWake() { ::close(fd); }
    void wait(std::atomic<int>&) {
        uint64_t value;
        while (::read(fd, &value, sizeof(value)) < 0 && errno == EINTR) {
        }
    }
    void signal(std::atomic<int>&) {
        const uint64_t one = 1;
        while (::write(fd, &one, sizeof(one)) < 0 && errno == EINTR) {
        }
    }
    int fd;
};

using FutexQueue = FlagQueue<FutexWake>;
using EventfdQueue = FlagQueue<EventfdWake>;

// ---- boost::asio reference ----

class AsioExecutor {
public:
    AsioExecutor() : m_Guard(m_Context.get_executor()), m_Thread([this] { m_Context.run(); }) {}
    ~AsioExecutor() {
        m_Guard.reset();
        m_Thread.join();
    }
    void post(Job* job) {
        boost::asio::post(m_Context, [job] { job->execute(true); });
    }

private:
    boost::asio::io_context m_Context;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_Guard;
    std::thread m_Thread;
};

// ---- the agent ----

class AgentExecutor {
public:
    AgentExecutor() : m_Agent(new qz::core::exec::SingleThreadedAgent()) {
        m_Agent.getImplementation()->start("bench");
        m_Agent.getImplementation()->releaseStartup();
    }
    ~AgentExecutor() {
        m_Agent.getImplementation()->stop();
        m_Agent.getImplementation()->join();
    }
    void post(Job* job) {
        if (!m_Agent.post(job)) std::abort();
    }

private:
    Agent m_Agent;
};

// Records when it started and lets the poster go on.
class StampJob : public Job {
public:
    void execute(bool) override {
        started = Clock::now();
        done.store(true, std::memory_order_release);
    }
    Clock::time_point started;
    std::atomic<bool> done{false};
};

template <class Executor>
void PostToRun(benchmark::State& state) {
    Executor executor;
    StampJob job;
    long allocations = 0, posts = 0;
    for (auto _ : state) {
        job.done.store(false, std::memory_order_relaxed);
        const long before = t_Allocations;
        const auto posted = Clock::now();
        executor.post(&job);
        allocations += t_Allocations - before;
        ++posts;
        while (!job.done.load(std::memory_order_acquire)) {
        }
        state.SetIterationTime(std::chrono::duration<double>(job.started - posted).count());
    }
    state.counters["allocs_per_post"] = static_cast<double>(allocations) / static_cast<double>(posts);
}

// Bounces between two executors until told to stop; signals each completed round.
template <class Executor>
class Ball : public Job {
public:
    Ball(Executor& a, Executor& b, long bounces) : m_A(&a), m_B(&b), m_Left(bounces) {}
    void execute(bool) override {
        if (--m_Left == 0) {
            std::lock_guard<std::mutex> lock(mutex);
            finished = true;
            condition.notify_one();
            return;
        }
        std::swap(m_A, m_B);
        m_A->post(this);
    }
    void wait() {
        std::unique_lock<std::mutex> lock(mutex);
        condition.wait(lock, [this] { return finished; });
    }
    std::mutex mutex;
    std::condition_variable condition;
    bool finished = false;

private:
    Executor* m_A;
    Executor* m_B;
    long m_Left;
};

template <class Executor>
void PingPong(benchmark::State& state) {
    Executor a, b;
    const long bounces = state.range(0);
    for (auto _ : state) {
        Ball<Executor> ball(a, b, bounces);
        a.post(&ball);
        ball.wait();
    }
    state.SetItemsProcessed(state.iterations() * bounces);
}

// Counts down; the poster waits for zero.
class CountJob : public Job {
public:
    void execute(bool) override { left->fetch_sub(1, std::memory_order_acq_rel); }
    std::atomic<int>* left = nullptr;
};

template <class Executor>
void Burst(benchmark::State& state) {
    Executor executor;
    constexpr int JOBS = 64;
    std::atomic<int> left{0};
    CountJob jobs[JOBS];
    for (auto& job : jobs) job.left = &left;
    for (auto _ : state) {
        left.store(JOBS, std::memory_order_relaxed);
        for (auto& job : jobs) executor.post(&job);
        while (left.load(std::memory_order_acquire) != 0) {
        }
    }
    state.SetItemsProcessed(state.iterations() * JOBS);
}

BENCHMARK_TEMPLATE(PostToRun, AgentExecutor)->UseManualTime()->MinTime(1.0);
BENCHMARK_TEMPLATE(PostToRun, FutexQueue)->UseManualTime()->MinTime(1.0);
BENCHMARK_TEMPLATE(PostToRun, EventfdQueue)->UseManualTime()->MinTime(1.0);
BENCHMARK_TEMPLATE(PostToRun, MinimalQueue)->UseManualTime()->MinTime(1.0);
BENCHMARK_TEMPLATE(PostToRun, AsioExecutor)->UseManualTime()->MinTime(1.0);
BENCHMARK_TEMPLATE(PingPong, AgentExecutor)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(PingPong, MinimalQueue)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(PingPong, FutexQueue)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(PingPong, EventfdQueue)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(PingPong, AsioExecutor)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Burst, AgentExecutor)->UseRealTime();
BENCHMARK_TEMPLATE(Burst, MinimalQueue)->UseRealTime();
BENCHMARK_TEMPLATE(Burst, BatchQueue)->UseRealTime();
BENCHMARK_TEMPLATE(Burst, FutexQueue)->UseRealTime();
BENCHMARK_TEMPLATE(Burst, AsioExecutor)->UseRealTime();
QZ_BENCH_BASELINE("PostToRun<AgentExecutor>", "PostToRun<MinimalQueue>", "real_time");
QZ_BENCH_BASELINE("PostToRun<AgentExecutor>", "PostToRun<FutexQueue>", "real_time");
QZ_BENCH_BASELINE("PostToRun<AgentExecutor>", "PostToRun<EventfdQueue>", "real_time");
QZ_BENCH_BASELINE("PostToRun<AgentExecutor>", "PostToRun<AsioExecutor>", "real_time");
QZ_BENCH_BASELINE("PingPong<AgentExecutor>", "PingPong<MinimalQueue>", "items_per_second");
QZ_BENCH_BASELINE("PingPong<AgentExecutor>", "PingPong<AsioExecutor>", "items_per_second");
QZ_BENCH_BASELINE("PingPong<AgentExecutor>", "PingPong<FutexQueue>", "items_per_second");
QZ_BENCH_BASELINE("Burst<AgentExecutor>", "Burst<MinimalQueue>", "items_per_second");
QZ_BENCH_BASELINE("Burst<AgentExecutor>", "Burst<BatchQueue>", "items_per_second");
QZ_BENCH_BASELINE("Burst<AgentExecutor>", "Burst<FutexQueue>", "items_per_second");

}  // namespace

BENCHMARK_MAIN();
