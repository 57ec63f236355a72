// The in-process adaptor on its whole road, with DestinationMemory, beside a bare agent
// ping-pong in the same run:
//  - CallRoundTrip: a host thread calls GetVersion on a client object; the call travels to the
//    fake server's agent, which answers at once; the answer travels back to the client's agent
//    and reaches the listener, whose default notifyPending drains it there. The host waits for
//    the callback before the next call. allocs_per_call counts blocks of the memory model.
//  - PushThroughput/N: the server side pushes values of LastGuidedRouteNumberOfWaypointsReached
//    to one subscription of a client with N listeners; items per second are pushes that reached
//    every listener. PushLatency: one push at a time, p50 from push to callback.
//  - GuidancePushThroughput/1 and GuidancePushLatency: the same with Guidance's next maneuver (a
//    record with four lanes), each beside its DestinationMemory figure: the larger record should
//    cost its conversion and no more blocks per push. GuidanceNextManeuverConversion: that
//    conversion and one copy alone.
//  - AgentPingPong: one job bounced between two bare agents; items per second are bounces.
//  - AgentRoundTrip: the bare road of CallRoundTrip: a host thread posts a job to one agent,
//    which hands it to a second agent, which wakes the host. It is CallRoundTrip's baseline.

#include "../BenchBaseline.h"
#include "fcallcpp/testing/AdaptorWorld.h"
#include "idl/fcallcpp/navigation/DestinationMemoryProvider.h"
#include "idl/testing/navigation/DestinationMemory.h"
#include "idl/fcallcpp/navigation/GuidanceProvider.h"
#include "idl/testing/navigation/Guidance.h"

#include "core/Agent.h"
#include "core/Job.h"
#include "core/ThreadedAgentBuilder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace {

namespace sdk = qz::sdk::com::quellor::navigation;
namespace mgr = qz::iface::mgr::com::quellor::navigation;
namespace fake = qz::iface::testing::com::quellor::navigation;
using Provider = qz::iface::adaptor::fcallcpp::com::quellor::navigation::DestinationMemoryProvider;
using GuidanceProvider = qz::iface::adaptor::fcallcpp::com::quellor::navigation::GuidanceProvider;
using World =
    qz::iface::adaptor::fcallcpp::testing::AdaptorWorld<Provider, fake::DestinationMemoryFakeServer,
                                                        fake::DestinationMemoryRecordingListener>;
using qz::iface::adaptor::fcallcpp::testing::startedAgent;

// Counts what arrives and lets the host wait for a count.
class Counter {
public:
    void arrived() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_Count;
        m_Changed.notify_all();
    }
    void waitFor(long count) {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [&] { return m_Count >= count; });
    }
    long count() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Count;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    long m_Count = 0;
};

class CountingListener : public sdk::DestinationMemory::IListener {
public:
    void onGetVersion(void*, const sdk::CommonTypes::Version&) override { m_Count.arrived(); }
    void onLastGuidedRouteNumberOfWaypointsReached(std::uint32_t) override { m_Count.arrived(); }
    void waitFor(long count) { m_Count.waitFor(count); }
    long count() { return m_Count.count(); }

private:
    Counter m_Count;
};

void CallRoundTrip(benchmark::State& state) {
    World world;
    world.server.setRecordEvents(false);
    world.server.setAutoAnswer(1);
    world.settleAll();
    CountingListener listener;
    world.client->addListener(&listener);
    long calls = 0;
    const long blocksBefore = world.model.allocations();
    for (auto _ : state) {
        world.client->GetVersion(&listener);
        listener.waitFor(++calls);
    }
    state.counters["allocs_per_call"] =
        static_cast<double>(world.model.allocations() - blocksBefore) / static_cast<double>(calls);
    world.client->removeListener(&listener);
}
BENCHMARK(CallRoundTrip)->UseRealTime();

// Pushes values of one attribute to one subscription of a client with `listeners` listeners,
// in batches; items per second are pushes that reached every listener.
template <class W, class Attribute, class Listener, class Subscribe>
void pushThroughput(benchmark::State& state, long listenerCount, Subscribe subscribe,
                    typename Attribute::Record::status_type value) {
    W world;
    world.server.setRecordEvents(false);
    world.settleAll();
    std::vector<std::unique_ptr<Listener>> listeners;
    for (long i = 0; i < listenerCount; ++i) {
        listeners.emplace_back(new Listener());
        world.client->addListener(listeners.back().get());
    }
    subscribe(*world.client);
    world.settleAll();
    constexpr long BATCH = 1000;
    long pushed = 0;
    const long blocksBefore = world.model.allocations();
    for (auto _ : state) {
        for (long i = 0; i < BATCH; ++i) world.server.template push<Attribute>(value);
        pushed += BATCH;
        for (auto& listener : listeners) listener->waitFor(pushed);
    }
    state.SetItemsProcessed(pushed);
    state.counters["allocs_per_push"] =
        static_cast<double>(world.model.allocations() - blocksBefore) / static_cast<double>(pushed);
    for (auto& listener : listeners) world.client->removeListener(listener.get());
}

// One value at a time from the server's agent to one listener: the p50 of the time from the
// push to the listener's callback.
template <class W, class Attribute, class Listener, class Subscribe>
void pushLatency(benchmark::State& state, Subscribe subscribe,
                 typename Attribute::Record::status_type value) {
    W world;
    world.server.setRecordEvents(false);
    world.settleAll();
    Listener listener;
    world.client->addListener(&listener);
    subscribe(*world.client);
    world.settleAll();
    std::vector<double> micros;
    long pushed = listener.count();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        world.server.template push<Attribute>(value);
        listener.waitFor(++pushed);
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    if (!micros.empty()) {
        std::nth_element(micros.begin(), micros.begin() + micros.size() / 2, micros.end());
        state.counters["p50_us"] = micros[micros.size() / 2];
    }
    world.client->removeListener(&listener);
}

using LastWaypoints = mgr::DestinationMemory::LastGuidedRouteNumberOfWaypointsReachedAttribute;
void subscribeLastWaypoints(sdk::DestinationMemory& client) {
    client.subscribeLastGuidedRouteNumberOfWaypointsReached();
}

void PushThroughput(benchmark::State& state) {
    pushThroughput<World, LastWaypoints, CountingListener>(state, state.range(0),
                                                           subscribeLastWaypoints, {7});
}
BENCHMARK(PushThroughput)->Arg(1)->Arg(2)->Arg(4)->UseRealTime();

void PushLatency(benchmark::State& state) {
    pushLatency<World, LastWaypoints, CountingListener>(state, subscribeLastWaypoints, {7});
}
BENCHMARK(PushLatency)->UseRealTime();

// The same pushes with Guidance's next maneuver: a record of texts, a symbol record and four
// lanes with their kinds, converted to the client's side once per push.
class CountingGuidanceListener : public sdk::Guidance::IListener {
public:
    void onNextManeuverInfos(const sdk::GuidanceInfos::NextManeuverInfos&) override { m_Count.arrived(); }
    void waitFor(long count) { m_Count.waitFor(count); }
    long count() { return m_Count.count(); }

private:
    Counter m_Count;
};
using GuidanceWorld =
    qz::iface::adaptor::fcallcpp::testing::AdaptorWorld<GuidanceProvider, fake::GuidanceFakeServer,
                                                        fake::GuidanceRecordingListener>;
using NextManeuver = mgr::Guidance::NextManeuverInfosAttribute;
void subscribeNextManeuver(sdk::Guidance& client) { client.subscribeNextManeuverInfos(); }
mgr::Guidance::NextManeuverInfosStatus nextManeuver() {
    mgr::Guidance::NextManeuverInfosStatus status;
    fillSample(status.nextManeuverInfos, 3);
    status.nextManeuverInfos.LaneInfos.LaneInfos.resize(4);
    for (int i = 0; i < 4; ++i) fillSample(status.nextManeuverInfos.LaneInfos.LaneInfos[i], i);
    return status;
}

void GuidancePushThroughput(benchmark::State& state) {
    pushThroughput<GuidanceWorld, NextManeuver, CountingGuidanceListener>(
        state, state.range(0), subscribeNextManeuver, nextManeuver());
}
BENCHMARK(GuidancePushThroughput)->Arg(1)->UseRealTime();
QZ_BENCH_BASELINE("GuidancePushThroughput", "PushThroughput", "items_per_second,allocs_per_push");

void GuidancePushLatency(benchmark::State& state) {
    pushLatency<GuidanceWorld, NextManeuver, CountingGuidanceListener>(state, subscribeNextManeuver,
                                                                       nextManeuver());
}
BENCHMARK(GuidancePushLatency)->UseRealTime();
QZ_BENCH_BASELINE("GuidancePushLatency", "PushLatency", "p50_us");

// What the larger record adds by itself: its conversion to the client's side and the copy that
// a listener's queue keeps.
void GuidanceNextManeuverConversion(benchmark::State& state) {
    const mgr::Guidance::NextManeuverInfosStatus status = nextManeuver();
    for (auto _ : state) {
        sdk::GuidanceInfos::NextManeuverInfos converted = toSdk(status.nextManeuverInfos);
        sdk::GuidanceInfos::NextManeuverInfos queued = converted;
        benchmark::DoNotOptimize(queued);
    }
}
BENCHMARK(GuidanceNextManeuverConversion);

// One job bounced between two agents until told to stop.
class Bouncer : public qz::core::Job {
public:
    Bouncer(qz::core::Agent a, qz::core::Agent b) : m_Agents{a, b} {}
    void execute(bool) override {
        const long n = ++m_Bounces;
        if (n >= m_Target) {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Done = true;
            m_Changed.notify_all();
            return;
        }
        m_Agents[n % 2].post(this);
    }
    void run(long bounces) {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Done = false;
        }
        m_Target = m_Bounces + bounces;
        m_Agents[0].post(this);
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [&] { return m_Done; });
    }

private:
    qz::core::Agent m_Agents[2];
    std::atomic<long> m_Bounces{0};
    std::atomic<long> m_Target{0};
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_Done = false;
};

void AgentPingPong(benchmark::State& state) {
    qz::core::Agent a = startedAgent("ping");
    qz::core::Agent b = startedAgent("pong");
    {
        Bouncer bouncer(a, b);
        constexpr long BATCH = 1000;
        for (auto _ : state) bouncer.run(BATCH);
        state.SetItemsProcessed(state.iterations() * BATCH);
    }
    for (qz::core::Agent* agent : {&a, &b}) agent->getImplementation()->stop();
    for (qz::core::Agent* agent : {&a, &b}) agent->getImplementation()->join();
}
BENCHMARK(AgentPingPong)->UseRealTime();

// Host -> agent a -> agent b -> host, the hops of one in-process call without the adaptor.
class RoundTrip : public qz::core::Job {
public:
    RoundTrip(qz::core::Agent a, qz::core::Agent b) : m_Agents{a, b} {}
    void execute(bool) override {
        if (!m_OnSecond) {
            m_OnSecond = true;
            m_Agents[1].post(this);
            return;
        }
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Done = true;
        m_Changed.notify_all();
    }
    void run() {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Done = false;
        }
        m_OnSecond = false;
        m_Agents[0].post(this);
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [&] { return m_Done; });
    }

private:
    qz::core::Agent m_Agents[2];
    std::atomic<bool> m_OnSecond{false};
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_Done = false;
};

void AgentRoundTrip(benchmark::State& state) {
    qz::core::Agent a = startedAgent("server");
    qz::core::Agent b = startedAgent("client");
    {
        RoundTrip trip(a, b);
        for (auto _ : state) trip.run();
    }
    for (qz::core::Agent* agent : {&a, &b}) agent->getImplementation()->stop();
    for (qz::core::Agent* agent : {&a, &b}) agent->getImplementation()->join();
}
BENCHMARK(AgentRoundTrip)->UseRealTime();
QZ_BENCH_BASELINE("CallRoundTrip", "AgentRoundTrip", "real_time");

}  // namespace

BENCHMARK_MAIN();
