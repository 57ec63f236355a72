// Enabled log lines through the whole write path (gate, formatting, registry, message logger,
// output) into the back ends of the logger implementation, with 1, 4 and 8 threads:
// - FileStream: DLT stream logger, content queue, one write per frame into a log file;
// - DaemonFifo: DLT daemon logger into the FIFO of a real dlt-daemon (started here);
// - DrainedFifo: the same logger into a FIFO that a thread of this program empties, which shows
//   the writer's own cost without the daemon's;
// - DltLibrary: the DLT library logger into the same daemon, for comparison.
// Records the FIFO refuses (daemon behind) are counted as "dropped".

#include "../BenchBaseline.h"
#include "DltDaemonProcess.h"
#include "log/Context.h"
#include "log/DltDaemonLogger.h"
#include "log/DltLibraryLogger.h"
#include "log/LogGlobals.h"
#include "log/LoggerImplementation.h"
#include "qztest/TempDir.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace qz::base::log;

ContextStandard* g_Context = nullptr;
LoggerImplementation* g_Logger = nullptr;
qztest::TempDir* g_Dir = nullptr;
qztest::DltDaemonProcess* g_Daemon = nullptr;
std::shared_ptr<IMessageLogger> g_Library;
std::string g_DrainDir;

uint32_t droppedByDaemonLogger() {
    auto daemon = std::dynamic_pointer_cast<DltDaemonLogger>(g_Logger->messageLogger());
    return daemon ? daemon->droppedCount() : 0;
}

void lines(benchmark::State& state) {
    const uint32_t droppedBefore = droppedByDaemonLogger();
    int i = 0;
    for (auto _ : state) g_Context->debug("enabled line %d of %s", ++i, "bench");
    state.counters["lines/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    if (state.thread_index() == 0) {
        state.counters["dropped"] = double(droppedByDaemonLogger() - droppedBefore);
    }
}

void useFile(const benchmark::State&) { g_Logger->addFileStream(g_Dir->file("bench.dlt"), true); }
void useDaemon(const benchmark::State&) { g_Logger->useDltDaemon(""); }
void useDrained(const benchmark::State&) {
    // The environment wins over a given path: point it at the drained FIFO for this logger.
    const std::string daemonDir = std::getenv("DLT_PIPE_DIR") ? std::getenv("DLT_PIPE_DIR") : "";
    setenv("DLT_PIPE_DIR", g_DrainDir.c_str(), 1);
    g_Logger->useDltDaemon("");
    setenv("DLT_PIPE_DIR", daemonDir.c_str(), 1);
}
void useLibrary(const benchmark::State&) { g_Logger->useMessageLogger(g_Library); }

void FileStream(benchmark::State& state) { lines(state); }
BENCHMARK(FileStream)->Setup(useFile)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();

void DaemonFifo(benchmark::State& state) {
    if (g_Daemon == nullptr) {
        state.SkipWithError("no dlt-daemon");
        return;
    }
    lines(state);
}
BENCHMARK(DaemonFifo)->Setup(useDaemon)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();

void DrainedFifo(benchmark::State& state) { lines(state); }
BENCHMARK(DrainedFifo)->Setup(useDrained)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();

void DltLibrary(benchmark::State& state) {
    if (!g_Library) {
        state.SkipWithError("no dlt-daemon");
        return;
    }
    lines(state);
}
BENCHMARK(DltLibrary)->Setup(useLibrary)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();
QZ_BENCH_BASELINE("FileStream", "DltLibrary", "lines/s");
QZ_BENCH_BASELINE("DaemonFifo", "DltLibrary", "lines/s");
QZ_BENCH_BASELINE("DrainedFifo", "DltLibrary", "lines/s");

}  // namespace

int main(int argc, char** argv) {
    setOutputMask(0xD0F & ~uint32_t(OUTPUT_ECHO));
    qztest::TempDir dir;
    g_Dir = &dir;

    // A FIFO that a thread of this program keeps empty.
    g_DrainDir = dir.file("drain");
    mkdir(g_DrainDir.c_str(), 0700);
    const std::string drainFifo = g_DrainDir + "/dlt";
    mkfifo(drainFifo.c_str(), 0600);
    const int drainFd = open(drainFifo.c_str(), O_RDONLY | O_NONBLOCK);
    std::atomic<bool> draining{true};
    std::thread drainer([&] {
        char buffer[65536];
        pollfd wait{drainFd, POLLIN, 0};
        while (draining) {
            if (poll(&wait, 1, 100) > 0) {
                while (read(drainFd, buffer, sizeof(buffer)) > 0) {
                }
            }
        }
    });

    qztest::DltDaemonProcess daemon;
    std::string error;
    if (qztest::DltDaemonProcess::available() && daemon.start(error, false)) {
        setenv("DLT_PIPE_DIR", daemon.directory().c_str(), 1);
        g_Daemon = &daemon;
    } else {
        std::fprintf(stderr, "daemon benchmarks skipped: %s\n",
                     error.empty() ? "dlt-daemon is not installed" : error.c_str());
    }

    // Output 0x400 (announce) makes both DLT back ends write; no echo.
    LoggerImplementation logger("QZB", "logger benchmark", "ECU1", {}, 0xD0F & ~0x100u, 10024,
                                10000, true, false);
    g_Logger = &logger;
    if (g_Daemon != nullptr) g_Library = std::make_shared<DltLibraryLogger>("QZL", "library bench");
    g_Context = new ContextStandard("bench.Logger", 0x1F | 0x400);
    g_Context->debug("warm-up");

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    setMessageLogger(nullptr);
    draining = false;
    drainer.join();
    close(drainFd);
    return 0;
}
