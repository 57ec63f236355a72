// The timer manager under the load of a whole system: 1000 periodic timers of 10 ms for two
// seconds. The jitter of a timer is how far the time between two of its expiries is from the
// period. Counters: p50_us and p99_us of the jitter, expiries, cpu_us_per_expiry (process CPU
// time of the run per expiry) and stop_ms (from finish to the manager's end, which ends its loop).
//
// AtTheLoop: the records are signed in by hand and their routine, called on the loop thread,
// takes the time: the kernel timers, epoll and the loop alone.
// Delivered: one subscriber on its own agent signs in through the proxy and takes the time in
// onStatus: the loop plus one job per expiry on the subscriber's agent, as BL controllers see it.

#include "timer/TimerManagerLinux.h"

#include "application/DeployInfo.h"
#include "comm/Callback.h"
#include "core/Procedure.h"
#include "core/ThreadedAgentBuilder.h"
#include "../DroppingLogger.h"

#include "../BenchBaseline.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using qz::iface::mgr::system::timer::TimerArgument;
using qz::iface::mgr::system::timer::TimerMgr;
using qz::iface::mgr::system::timer::TimerStatus;

constexpr int TIMERS = 1000;
constexpr std::int64_t PERIOD_US = 10000;

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

// Subscribes every timer from its own agent, so that the arrival bookkeeping is touched by that
// agent only.
class Subscriber : public qz::comm::Callback<Subscriber, qz::app::manager::Common> {
public:
    using Callback::Callback;

    void subscribeAll(const qz::comm::DynamicProxy<TimerMgr>& proxy) {
        m_Last.assign(TIMERS, Clock::time_point());
        m_Jitter.reserve(TIMERS * 300);
        for (int i = 0; i < TIMERS; ++i) {
            auto* subscription = makeSubscription<TimerMgr::TimerAttribute>(proxy, TimerArgument{0, PERIOD_US});
            m_Index[subscription] = i;
            m_Subscriptions.push_back(subscription);
        }
    }
    void signOutAll() {
        for (auto* subscription : m_Subscriptions) subscription->signOut();
        m_Subscriptions.clear();
    }

    void onStatus(Subscription<TimerMgr::TimerAttribute>& subscription, const TimerStatus&) {
        const Clock::time_point now = Clock::now();
        ++m_Expiries;
        auto it = m_Index.find(&subscription);
        if (it == m_Index.end() || !m_Measure) return;
        Clock::time_point& last = m_Last[it->second];
        if (last != Clock::time_point()) {
            const double interval = std::chrono::duration<double, std::micro>(now - last).count();
            m_Jitter.push_back(std::fabs(interval - PERIOD_US));
        }
        last = now;
    }
    void onCancel(Subscription<TimerMgr::TimerAttribute>&) {}

    std::atomic<bool> m_Measure{false};
    std::atomic<long> m_Expiries{0};
    std::vector<double> m_Jitter;

private:
    std::unordered_map<const void*, int> m_Index;
    std::vector<Clock::time_point> m_Last;
    std::vector<Subscription<TimerMgr::TimerAttribute>*> m_Subscriptions;
};

bool runOn(const qz::core::Agent& agent, std::function<void()> work) {
    std::atomic<bool> done{false};
    qz::core::exec::Procedure job([&](bool run) {
        if (run) work();
        done = true;
    });
    if (!agent.post(job)) return false;
    while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

qz::core::Agent startedAgent(const std::string& name) {
    qz::core::Agent agent(new qz::core::exec::SingleThreadedAgent());
    agent.getImplementation()->start(name);
    agent.getImplementation()->releaseStartup();
    return agent;
}

// A record signed in by hand; its routine runs on the loop thread only.
struct LoopRecord : TimerMgr::TimerRecord {
    Clock::time_point last;
    std::vector<double>* jitter = nullptr;
    std::atomic<bool>* measure = nullptr;
    std::atomic<long>* expiries = nullptr;
    bool closed = false;
};

void fillPercentiles(benchmark::State& state, std::vector<double>& jitter, long expiries, double cpu,
                     double stopMs) {
    std::sort(jitter.begin(), jitter.end());
    auto percentile = [&](double p) {
        return jitter.empty() ? 0.0 : jitter[static_cast<std::size_t>(p * (jitter.size() - 1))];
    };
    state.counters["p50_us"] = percentile(0.50);
    state.counters["p99_us"] = percentile(0.99);
    state.counters["expiries"] = static_cast<double>(expiries);
    state.counters["cpu_us_per_expiry"] = expiries ? cpu * 1e6 / expiries : 0.0;
    state.counters["stop_ms"] = stopMs;
}

void PeriodicTimersDelivered(benchmark::State& state) {
    qz::core::memory::DefaultModel model;
    const qz::core::Agent timerAgent = startedAgent("timers");
    const qz::core::Agent subscriberAgent = startedAgent("subscriber");
    for (auto _ : state) {
        auto manager = std::make_shared<qz::app::manager::TimerManagerInstance>(
            qz::core::ResourcesBinder(&model, timerAgent));
        qz::app::deploy::DeployInfo info;
        manager->connectResources(info);
        qz::app::manager::ConjunctionList resources;
        manager->provideResources(resources);
        const auto& proxy =
            static_cast<qz::app::manager::ProxyConjunction<TimerMgr>*>(resources[0].second.get())->getProxy();
        Subscriber subscriber(&model, subscriberAgent);
        runOn(subscriberAgent, [&] { subscriber.subscribeAll(proxy); });

        // Let every timer settle into its period before measuring.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const long expiriesBefore = subscriber.m_Expiries;
        const double cpuBefore = processCpuSeconds();
        subscriber.m_Measure = true;
        std::this_thread::sleep_for(std::chrono::seconds(2));
        subscriber.m_Measure = false;
        const double cpu = processCpuSeconds() - cpuBefore;
        const long expiries = subscriber.m_Expiries - expiriesBefore;

        runOn(subscriberAgent, [&] { subscriber.signOutAll(); });
        runOn(timerAgent, [] {});
        const auto stopBegin = Clock::now();
        manager->finish();
        while (!manager->isDrained()) std::this_thread::sleep_for(std::chrono::microseconds(100));
        runOn(subscriberAgent, [] {});
        manager.reset();
        const double stopMs = std::chrono::duration<double, std::milli>(Clock::now() - stopBegin).count();
        runOn(subscriberAgent, [] {});

        std::vector<double> jitter;
        runOn(subscriberAgent, [&] { jitter.swap(subscriber.m_Jitter); });
        fillPercentiles(state, jitter, expiries, cpu, stopMs);
    }
    for (const qz::core::Agent* agent : {&subscriberAgent, &timerAgent}) {
        agent->getImplementation()->stop();
        agent->getImplementation()->join();
    }
}
BENCHMARK(PeriodicTimersDelivered)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void PeriodicTimersAtTheLoop(benchmark::State& state) {
    qz::core::memory::DefaultModel model;
    for (auto _ : state) {
        auto manager = std::make_shared<qz::app::manager::TimerManagerInstance>(
            qz::core::ResourcesBinder(&model, qz::core::Agent()));
        qz::app::deploy::DeployInfo info;
        manager->connectResources(info);
        std::vector<double> jitter;
        jitter.reserve(TIMERS * 300);
        std::atomic<bool> measure{false};
        std::atomic<long> expiries{0};
        std::vector<LoopRecord> records(TIMERS);
        for (LoopRecord& record : records) {
            record.m_Argument = TimerArgument{0, PERIOD_US};
            record.jitter = &jitter;
            record.measure = &measure;
            record.expiries = &expiries;
            record.m_Routine = [](TimerMgr::TimerRecord& base, const TimerStatus* value) {
                LoopRecord& self = static_cast<LoopRecord&>(base);
                if (!value) {
                    self.closed = true;
                    return;
                }
                const Clock::time_point now = Clock::now();
                ++*self.expiries;
                if (self.measure->load() && self.last != Clock::time_point()) {
                    const double interval = std::chrono::duration<double, std::micro>(now - self.last).count();
                    self.jitter->push_back(std::fabs(interval - PERIOD_US));
                }
                self.last = now;
            };
            manager->signIn(TimerMgr::Registration<TimerMgr::TimerRecord>(&record));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const long before = expiries;
        const double cpuBefore = processCpuSeconds();
        measure = true;
        std::this_thread::sleep_for(std::chrono::seconds(2));
        measure = false;
        const double cpu = processCpuSeconds() - cpuBefore;
        const long count = expiries - before;
        for (LoopRecord& record : records) manager->signOut(&record);
        const auto stopBegin = Clock::now();
        manager->finish();
        while (!manager->isDrained()) std::this_thread::sleep_for(std::chrono::microseconds(100));
        manager.reset();
        const double stopMs = std::chrono::duration<double, std::milli>(Clock::now() - stopBegin).count();
        fillPercentiles(state, jitter, count, cpu, stopMs);
    }
}
BENCHMARK(PeriodicTimersAtTheLoop)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
// Delivery through the proxy and the subscriber's agent against the timer loop's own callback.
QZ_BENCH_BASELINE("PeriodicTimersDelivered", "PeriodicTimersAtTheLoop", "p50_us,cpu_us_per_expiry");

}  // namespace

int main(int argc, char** argv) {
    qzbench::DroppingLogger::install();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
