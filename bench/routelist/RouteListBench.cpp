// The route list handler on a long route: 1,000 road names (10 m to 10 km each) and the
// destination, as the engine's road book reports them at once. Figures per iteration, with the
// heap blocks allocated:
//   RouteListBuild  the road book confirmed, every travel time answered, the whole list built
//                   and sent (a fresh handler each time);
//   RouteListMove   the car moves on by one element: its travel time answered, the list built
//                   again and sent;
//   PlainCopy       the baseline: a copy of the 1,000 finished list entries.
//
//   ./bench/routelist/bench_routelist

#include "BenchBaseline.h"
#include "DroppingLogger.h"
#include "common/BLRouteContainer.h"
#include "core/ResourcesBinder.h"
#include "guidance/BLRouteListHandler.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {
// Counts calls of the replaced operator new in the whole process. Relaxed order is enough, because
// the benchmarks only subtract one reading from another.
std::atomic<long> g_allocations{0};
}

// Replaces the global allocation for the whole program, so blocks taken inside the handler and the
// containers are counted too. A size of 0 asks malloc for 1 byte, because malloc(0) may return
// null and would then be taken for lack of memory.
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace bl::mgr::guidance;
namespace pellium = qz::sdk::com::quellor::pellium;
namespace roadbook = pellium::roadbook;
using Ticket = pellium::Ticket;

constexpr int ELEMENTS = 1000;
// 10,000 cm are 100 m, so the 1,000 elements make a route of 10,000,000 cm.
constexpr std::uint32_t ELEMENT_CM = 10000;

// Stands in for the engine's road book: each request returns at once without a reply, and World
// sends the replies by calling the handler itself. Only the tickets and distances needed for those
// replies are kept, and a newer request overwrites the older one.
class Roadbook : public roadbook::Roadbook {
public:
    bool addListener(IListener*) override { return true; }
    bool removeListener(IListener*) override { return true; }
    bool dispatchEvents(IListener*) override { return false; }
    pellium::RequestId getRemainingTravelTime(roadbook::RouteHandle, const roadbook::RouteUid&, int32_t,
                                              const std::vector<uint32_t>& distances, Ticket ticket) override {
        lastDistances = distances;
        lastTicket = ticket;
        return 1;
    }
    pellium::RequestId getLocation(roadbook::RouteHandle, const roadbook::RouteUid&,
                                   const std::vector<roadbook::RouteSection>&, Ticket) override {
        return 1;
    }
    pellium::RequestId subscribeVehiclePositionInformation() override { return 1; }
    pellium::RequestId unsubscribeVehiclePositionInformation() override { return 1; }
    pellium::RequestId subscribe(roadbook::RouteHandle, int32_t, const std::vector<int32_t>&,
                                 const std::pair<int32_t, int32_t>&, Ticket ticket) override {
        subscribeTicket = ticket;
        return 1;
    }
    pellium::RequestId unsubscribe(uint32_t, Ticket) override { return 1; }
    pellium::RequestId registerProgress() override { return 1; }
    pellium::RequestId unregisterProgress() override { return 1; }
    pellium::RequestId registerSubscriptionUpdate() override { return 1; }
    pellium::RequestId unregisterSubscriptionUpdate() override { return 1; }
    pellium::RequestId getGeoPosition(roadbook::RouteHandle, const roadbook::RouteUid&,
                                      const std::vector<uint32_t>&, Ticket) override {
        return 1;
    }
    pellium::RequestId searchLocationsOfTypes(roadbook::RouteHandle, int32_t, const std::vector<int32_t>&,
                                              const std::vector<int32_t>&, const roadbook::LocationSearch&,
                                              Ticket) override {
        return 1;
    }

    Ticket subscribeTicket = nullptr;
    Ticket lastTicket = nullptr;
    std::vector<uint32_t> lastDistances;
};

class Client : public IRouteListClient {
public:
    const char* getClientName() override { return "bench"; }
    // Keeps the count alone, so the client adds no allocation of its own to the figures.
    void notifyRouteList(const RouteListInfos& infos) override { entries = infos.routeListElementInfos.size(); }
    void notifyHighwayList(const HighwayListInfos&) override {}
    std::size_t entries = 0;
};

const std::vector<roadbook::ProgressInformation>& longRoadBook() {
    static const std::vector<roadbook::ProgressInformation> book = [] {
        std::vector<roadbook::ProgressInformation> progress;
        roadbook::ProgressInformation roads{roadbook::ELEMENT_ROAD_NAME, 0, {}};
        for (int i = 0; i < ELEMENTS; ++i) {
            roadbook::UpdateInformation road;
            const std::string name = "Street " + std::to_string(i + 1);
            road.locationId.assign(name.begin(), name.end());
            road.detail = uint64_t{0};
            // Positions are distances left to the destination, so they fall along the route: the
            // first road runs from 10,000,000 down to 9,990,000, the last from 10,000 to 0, and
            // each road starts where the one before it ends.
            road.StartOfEvent = (ELEMENTS - i) * ELEMENT_CM;
            road.EndOfEvent = (ELEMENTS - i - 1) * ELEMENT_CM;
            roads.m_UpdateInformation.push_back(road);
        }
        roadbook::UpdateInformation destination;
        destination.detail = uint64_t{1};
        progress.push_back({roadbook::ELEMENT_WAYPOINT, 0, {destination}});
        progress.push_back(roads);
        roadbook::UpdateInformation start;
        start.detail = uint64_t{0};
        start.StartOfEvent = start.EndOfEvent = ELEMENTS * ELEMENT_CM;
        progress.push_back({roadbook::ELEMENT_START_OF_ROUTE, 0, {start}});
        for (int32_t type : {2000, 1003, 1004, 1100, 1005}) progress.push_back({type, 0, {}});
        return progress;
    }();
    return book;
}

// A handler with the long route's list built, the car at the route's start.
struct World {
    // The handler's clock adds 1,000 to this on each reading, so its time does not depend on the
    // real time. That function holds the address of this World, so a World must stay where it was
    // created.
    std::uint64_t nowMs = 0;
    // Declared before the handler, which gets the addresses of both in build(), so that they
    // outlive it when the World is destroyed.
    Roadbook roadBook;
    Client client;
    std::shared_ptr<bl::mgr::common::BLRouteContainer> route =
        std::make_shared<bl::mgr::common::BLRouteContainer>(nullptr, 3);
    BLRouteListHandler handler{qz::core::ResourcesBinder(), nullptr, nullptr,
                               [](std::uint64_t, std::string& name) {
                                   name = "destination";
                                   return true;
                               },
                               [this] { return nowMs += 1000; }, [] { return std::uint64_t{0}; }};

    // Answers the last travel time request with its own ticket, giving each distance d the time d
    // / 1000 in whole numbers: 10,000 gives 10, and less than 1,000 gives 0. The times are
    // collected first, so a new request made by the handler during the reply cannot disturb the
    // loop.
    void answer() {
        std::vector<roadbook::TravelTime> times;
        for (uint32_t d : roadBook.lastDistances) times.push_back({d, d / 1000});
        handler.onGetRemainingTravelTime(roadBook.lastTicket, 3, {7, 0}, times);
    }
    // The order matters: the subscribe ticket is null until the handler has subscribed, so
    // onSubscribe comes after the calls that set up the route, and answer() comes last because it
    // needs the distances asked for by then.
    void build() {
        handler.start(&roadBook);
        handler.registerRouteListClient(&client);
        handler.startRouteListInfo(0, 0);
        handler.isSendRouteInfo(true);
        handler.requestRouteList(0, 0, 0);
        handler.guidedRouteChanged(route);
        handler.onSubscribe(roadBook.subscribeTicket, 11, 3, {7, 0}, 1, longRoadBook());
        answer();
    }
    // carCm is the distance left, on the same scale as the road book, so a smaller value means
    // further along. Handle and uid must be those given in build().
    void moveTo(std::uint32_t carCm) {
        roadbook::VehiclePosition position;
        position.m_RouteHandle = 3;
        position.uid = {7, 0};
        position.carPositionCm = carCm;
        handler.setVehiclePositionInformation({position});
        answer();
    }
};

void RouteListBuild(benchmark::State& state) {
    long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The World is made and destroyed with the timer stopped and outside the two counter
        // readings, so the allocation figure holds build() alone.
        auto world = std::make_unique<World>();
        state.ResumeTiming();
        const long before = g_allocations.load();
        world->build();
        allocations += g_allocations.load() - before;
        // 1,002 entries are expected: the 1,000 roads, the destination and the start. A shorter
        // list would make the run look cheaper than it is.
        if (world->client.entries != ELEMENTS + 2) state.SkipWithError("the list is incomplete");
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["allocs_per_iteration"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void RouteListMove(benchmark::State& state) {
    World world;
    world.build();
    long allocations = 0;
    // Counts down from 10,000,000 in steps of 10,000; after 10,000 it goes back to the start, so
    // the car takes 1,000 positions in turn and never reaches 0.
    std::uint32_t car = ELEMENTS * ELEMENT_CM;
    for (auto _ : state) {
        // One element on; back to the start once the route is done.
        car = car > ELEMENT_CM ? car - ELEMENT_CM : ELEMENTS * ELEMENT_CM;
        const long before = g_allocations.load();
        world.moveTo(car);
        allocations += g_allocations.load() - before;
    }
    state.counters["allocs_per_iteration"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void PlainCopy(benchmark::State& state) {
    World world;
    world.build();
    // Taken once before the loop, so the loop measures copying the finished entries and not
    // building them.
    const auto entries = world.handler.completeRouteList().routeListElementInfos;
    long allocations = 0;
    for (auto _ : state) {
        const long before = g_allocations.load();
        auto copy = entries;
        benchmark::DoNotOptimize(copy.data());
        allocations += g_allocations.load() - before;
    }
    state.counters["allocs_per_iteration"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(RouteListBuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(RouteListMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainCopy)->Unit(benchmark::kMicrosecond);
// The names repeat the functions above, and allocs_per_iteration is the counter key each of them
// sets, so a rename has to be made in both places.
QZ_BENCH_BASELINE("RouteListBuild", "PlainCopy", "real_time,allocs_per_iteration");
QZ_BENCH_BASELINE("RouteListMove", "PlainCopy", "real_time,allocs_per_iteration");

int main(int argc, char** argv) {
    // The lines are formatted as in the product, then dropped.
    qzbench::DroppingLogger::install();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
