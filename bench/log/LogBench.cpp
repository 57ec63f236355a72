// Logging hot paths: a disabled line, and enabled lines into the DLT library logger compared
// with the DLT library's own DLT_LOG on a context of its own, in the same run and against the
// same dlt-daemon (started by this program on a temporary directory and port).

#include "../BenchBaseline.h"
#include "DltDaemonFixture.h"
#include "log/Context.h"
#include "log/DltLibraryLogger.h"
#include "log/LogGlobals.h"

#include <benchmark/benchmark.h>
#include <dlt/dlt.h>

#include <cstdio>
#include <memory>

namespace {

using namespace qz::base::log;

// Times the two ways a debug line can end: turned away by its context's gate, or carried on into
// the DLT library. main sets the shared pointers and the ready flag before any benchmark starts,
// and the benchmark threads only read them. Without a daemon the two DLT benchmarks skip
// themselves, while the disabled-line ones still run.
ContextStandard* g_Disabled = nullptr;
ContextStandard* g_Enabled = nullptr;
DltContext g_Bare;
bool g_DltReady = false;

void DisabledDebugLine(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        // The arguments are evaluated even for a rejected line, so the increment is part of the
        // figure.
        g_Disabled->debug("disabled line %d of %s", ++i, "bench");
    }
}
BENCHMARK(DisabledDebugLine);

void DisabledGate(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(g_Disabled->isDebugEnabled());
}
BENCHMARK(DisabledGate);

void ContextLineIntoDltLibrary(benchmark::State& state) {
    if (!g_DltReady) {
        state.SkipWithError("no dlt-daemon");
        return;
    }
    int i = 0;
    for (auto _ : state) g_Enabled->debug("enabled line %d of %s", ++i, "bench");
    // Counters add up over the threads and the rate uses wall time: 4 threads with 1000 lines each
    // in 0.5 s give 8000 lines/s.
    state.counters["lines/s"] = benchmark::Counter(double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(ContextLineIntoDltLibrary)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();

void BareDltLog(benchmark::State& state) {
    if (!g_DltReady) {
        state.SkipWithError("no dlt-daemon");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        // The counter goes in as a typed argument, so no printf-style formatting is done here.
        DLT_LOG(g_Bare, DLT_LOG_DEBUG, DLT_STRING("enabled line"), DLT_INT(++i),
                DLT_STRING("of bench"));
    }
    state.counters["lines/s"] = benchmark::Counter(double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BareDltLog)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();
QZ_BENCH_BASELINE("ContextLineIntoDltLibrary", "BareDltLog", "lines/s");

}  // namespace

int main(int argc, char** argv) {
    setOutputMask(0xD0F & ~uint32_t(OUTPUT_ECHO));
    ensureGlobalContextLogging();
    g_Disabled = new ContextStandard("bench.Disabled", 0x8 | 0x400);
    g_Enabled = new ContextStandard("bench.Enabled", 0x1F | 0x400);

    qztest::DltDaemonFixture daemon;
    std::string error;
    if (qztest::DltDaemonFixture::available() && daemon.start(error, false)) {
        setMessageLogger(std::make_shared<DltLibraryLogger>("QZB", "logging benchmark"));
        // The level has to admit DLT_LOG_DEBUG; otherwise DLT_LOG would stop at its level check
        // and the baseline would time a rejected line.
        dlt_register_context_ll_ts(&g_Bare, "BARE", "bare library context", DLT_LOG_VERBOSE,
                                   DLT_TRACE_STATUS_ON);
        // Sent outside the timed loops, so that the cost of a first line stays out of the figures.
        g_Enabled->debug("warm-up");
        g_DltReady = true;
    } else {
        std::fprintf(stderr, "DLT benchmarks skipped: %s\n",
                     error.empty() ? "dlt-daemon is not installed" : error.c_str());
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
