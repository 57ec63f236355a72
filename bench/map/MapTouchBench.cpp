// Touch events of the map window through the map controller, which offers each to every map
// view (main, third and cluster view) on the stand-in engine; a one-finger drag, so every
// evaluated update becomes an engine translation request of each view it lies in. Figures per
// event, timed on the controller's agent from handleTouchEvent until the engine requests are
// issued (the engine's answers, handled later on the same agent, are not counted):
//   TouchThroughMapViews/debug:0  debug lines of every context off (as in the field);
//   TouchThroughMapViews/debug:1  debug lines on (formatted, then dropped);
//   DetectorAlone/debug:0 and 1   the baseline: one gesture detector classifying the same
//                                 events with no view behind it.
// translations_per_drag counts the engine translation requests of one drag of 20 events. Most
// of a view's figure is the stand-in engine's own request intake (its journal and the lock it
// shares with the engine thread); the difference between debug off and on is the formatting.
// The views' clock advances 60 ms per event, so every update is evaluated (the detector skips
// updates closer than 50 ms).
//
//   ./bench/map/bench_map

#include "BenchBaseline.h"
#include "DroppingLogger.h"
#include "config/Configuration.h"
#include "core/Agents.h"
#include "core/Memory.h"
#include "log/Context.h"
#include "mainmanager/CInterfaceFactory.h"
#include "map/BLMapCommandBroker.h"
#include "map/BLMapController.h"
#include "pellium/AllServices.h"
#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"
#include "qztest/Agents.h"
#include "window/WindowManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

namespace control = qz::platform::control;
namespace pellium = qz::sdk::com::quellor::pellium;
namespace MapInfos = qz::iface::mgr::com::quellor::navigation::MapInfos;
using bl::mgr::TouchEvent;
using bl::mgr::TouchPoint;
using bl::mgr::main::CInterfaceFactory;
using bl::mgr::map::BLMapCommandBroker;
using bl::mgr::map::BLMapController;

constexpr int EVENTS_PER_DRAG = 20;

// A drag across the middle of the window: press, updates to the left, release.
std::vector<TouchEvent> drag() {
    std::vector<TouchEvent> events;
    for (int i = 0; i < EVENTS_PER_DRAG; ++i) {
        TouchEvent event;
        event.type = i == 0 ? TouchEvent::TOUCH_BEGIN
                            : i + 1 == EVENTS_PER_DRAG ? TouchEvent::TOUCH_END : TouchEvent::TOUCH_UPDATE;
        TouchPoint point;
        point.x = 0.7 - 0.02 * i;
        point.y = 0.5;
        point.state = i == 0 ? 1 : i + 1 == EVENTS_PER_DRAG ? 8 : 2;
        event.points[0] = point;
        event.t = 60 * i;
        events.push_back(event);
    }
    return events;
}

// The map controller with its three views up on the stand-in engine, for the whole program.
class MapViews {
public:
    MapViews() {
        qz::base::config::Configuration::loadString("[main]\nuse_cluster=1\n");
        control::setAvailability<pellium::mapviewer::MapViewerControl>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::mapviewer::Session>(control::Availability::AVAILABLE);
        control::setAvailability<pellium::guidanceviewer::GuidanceViewer>(control::Availability::AVAILABLE);
        m_client = qz_sdk_createPelliumClient();
        m_windows = qz_sdk_createWindowManager(nullptr);
        CInterfaceFactory::setPelliumClient(CInterfaceFactory::Handle<qz::sdk::PelliumClient>(
            m_client, &qz::core::memory::control::none::shared()));
        CInterfaceFactory::setWindowManager(
            CInterfaceFactory::Handle<qz::sdk::WindowManager>(m_windows, nullptr));
        m_main = m_agents.getAgent("BLMainManager", 60000, 1);
        m_agents.startAgents();
        m_agents.releaseAgents();
        qztest::runOnAgent(m_main, [this] {
            m_controller.reset(new BLMapController(qz::core::ResourcesBinder(&m_model, m_main),
                                                   &m_factory, nullptr));
            m_controller->onStart();
        });
        const MapInfos::MapViewId ids[] = {MapInfos::MapViewId::PRIMARY, MapInfos::MapViewId::THREE,
                                           MapInfos::MapViewId::FOUR};
        m_ready = qztest::waitOnAgent(m_main, [&] {
            for (MapInfos::MapViewId id : ids) {
                auto* view = static_cast<BLMapCommandBroker*>(m_controller->broker(id));
                if (view == nullptr || view->viewerState() == 0) return false;
            }
            return true;
        });
        // Every view moves with the finger, as an HMI configures them.
        MapInfos::TouchActions actions;
        actions.touchActionMove = true;
        actions.touchActionZoom = true;
        actions.touchActionGestureTap = true;
        qztest::runOnAgent(m_main, [&] {
            for (MapInfos::MapViewId id : ids) {
                auto* view = static_cast<BLMapCommandBroker*>(m_controller->broker(id));
                if (view == nullptr) continue;
                view->setClock([this] { return m_now; });
                view->configureTouch(actions, MapInfos::PitchRange(), MapInfos::MapScaleRange());
            }
        });
    }

    bool ready() const { return m_ready; }

    // The events handed to the controller on its agent, one job for the whole list; the
    // seconds spent in the controller, timed on the agent (the hop there and the engine's
    // later answers are not counted).
    double touch(const std::vector<TouchEvent>& events) {
        double seconds = 0;
        qztest::runOnAgent(m_main, [&] {
            const auto start = std::chrono::steady_clock::now();
            for (const TouchEvent& event : events) {
                m_now += 60;
                m_controller->handleTouchEvent(event);
            }
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        });
        return seconds;
    }

private:
    qz::core::memory::DefaultModel m_model;
    qz::core::Agents m_agents;
    qz::core::Agent m_main;
    CInterfaceFactory m_factory;
    qz::sdk::PelliumClient* m_client = nullptr;
    qz::sdk::WindowManager* m_windows = nullptr;
    std::unique_ptr<BLMapController> m_controller;
    std::uint32_t m_now = 1000;
    bool m_ready = false;
};

MapViews& views() {
    // Left to the end of the process: the stand-in engine keeps running under it.
    static MapViews* held = new MapViews();
    return *held;
}

void setDebug(bool on) {
    using namespace qz::base::log;
    setContextMask(".*", on ? ENABLE_DEBUG | ENABLE_WARN | ENABLE_ERROR | ENABLE_FATAL
                            : ENABLE_WARN | ENABLE_ERROR | ENABLE_FATAL);
    applyContextMasks();
}

std::size_t translations() {
    return control::callCount("mapviewer::MapViewerControl", "TranslateMapRelative");
}

// Time per event: real (or manual) time, since the work runs on the controller's agent and
// not on the timing thread.
void perEvent(benchmark::State& state) {
    state.counters["per_event"] = benchmark::Counter(
        static_cast<double>(state.iterations() * EVENTS_PER_DRAG),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void TouchThroughMapViews(benchmark::State& state) {
    MapViews& map = views();
    if (!map.ready()) {
        state.SkipWithError("the map views did not come up");
        return;
    }
    setDebug(state.range(0) != 0);
    const std::vector<TouchEvent> events = drag();
    const std::size_t before = translations();
    for (auto _ : state) state.SetIterationTime(map.touch(events));
    setDebug(false);
    perEvent(state);
    state.counters["translations_per_drag"] =
        static_cast<double>(translations() - before) / static_cast<double>(state.iterations());
}

class QuietDetector : public bl::mgr::TouchGestureDetector {
public:
    std::uint32_t now = 1000;

protected:
    std::uint32_t nowMs() const override { return now; }
};

void DetectorAlone(benchmark::State& state) {
    setDebug(state.range(0) != 0);
    QuietDetector detector;
    const std::vector<TouchEvent> events = drag();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const TouchEvent& event : events) {
            detector.now += 60;
            benchmark::DoNotOptimize(detector.detectGesture(event));
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    setDebug(false);
    perEvent(state);
}

}  // namespace

BENCHMARK(TouchThroughMapViews)->ArgName("debug")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
// Manual time on both sides, so that their runs' names end alike ("/debug:0/manual_time") and
// each subject finds its baseline.
BENCHMARK(DetectorAlone)->ArgName("debug")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
QZ_BENCH_BASELINE("TouchThroughMapViews", "DetectorAlone", "per_event");

int main(int argc, char** argv) {
    qzbench::DroppingLogger::install();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(stdout);
    // The stand-in engine and the agents are not taken down: the figures are what counts.
    std::_Exit(0);
}
