// The BL as a host runs it: libqz_bl_sh.so loaded, started with the shipped deploy script and
// fake initialisation until the lifecycle broadcasts Ready, and stopped until the deployment
// has drained; several cycles in one process, medians printed. Baselines of the same run: the
// return of start (the deployment alone), the stop of a system that never got past waiting for
// Initialize, and the peak memory before the library was loaded. Both stops are measured once
// the deployment's start-up delays are over.

#include "BenchBaseline.h"
#include "LoopbackPorts.h"
#include "qz_bl/PelliumBL.h"
#include "platformcontrol/Control.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace control = qz::platform::control;
using Clock = std::chrono::steady_clock;

const char* const READY = "clients; state: 3";
// Until the deployment's start-up delays are over, a stop waits for them (1 s for the
// system-information server): both stops are measured after that.
const char* const DELAYS_OVER = "StartupDelay 1000 over";

// The BL's console echo goes to a file while the object lives; the figures go to the real
// standard output.
class Echo {
public:
    Echo() {
        char name[] = "/tmp/qz-bringup-bench-XXXXXX";
        const int fd = ::mkstemp(name);
        m_Path = name;
        std::fflush(stdout);
        m_Saved = ::dup(1);
        ::dup2(fd, 1);
        ::close(fd);
    }
    ~Echo() {
        std::fflush(stdout);
        ::dup2(m_Saved, 1);
        ::close(m_Saved);
        ::unlink(m_Path.c_str());
    }
    std::size_t count(const std::string& part) const {
        std::fflush(stdout);
        std::ifstream in(m_Path);
        std::stringstream text;
        text << in.rdbuf();
        const std::string all = text.str();
        std::size_t n = 0;
        for (std::size_t at = all.find(part); at != std::string::npos; at = all.find(part, at + 1)) ++n;
        return n;
    }
    bool waitFor(const std::string& part, std::size_t times) const {
        const auto end = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < end) {
            if (count(part) >= times) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }

private:
    std::string m_Path;
    int m_Saved = -1;
};

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

long peakKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The settings go to a folder of the run's own, never a user's.
std::vector<std::string> arguments(bool fakeInit, const std::string& state) {
    std::vector<std::string> out{std::string("--config+=") + QZ_SOURCE_DIR + "/etc/qz_vorel.ini",
                                 std::string("--bl.deploy=") + QZ_SOURCE_DIR + "/etc/qz_deploy.json",
                                 "--interface.json_port=0", "--DLT.Output=D0F", "--DLT.Context=.* D0F",
                                 std::string("--main.fake_init=") + (fakeInit ? "true" : "false"),
                                 "--main.PersistencyPath=" + state};
    for (std::string& argument : qzbench::servicePortArguments()) out.push_back(std::move(argument));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const int cycles = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const long peakBefore = peakKilobytes();

    void* handle = dlopen(QZ_BL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", QZ_BL_LIBRARY, dlerror());
        return 1;
    }
    auto factory = reinterpret_cast<qz::sdk::PelliumBL* (*)()>(
        dlvsym(handle, "qz_sdk_createPelliumBL", "QZ_BL_SH_1.0"));
    qz::sdk::PelliumBL* bl = factory ? factory() : nullptr;
    if (bl == nullptr) return 1;

    char folder[] = "/tmp/qz-bringupbench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) return 1;
    const std::string state = folder;
    std::vector<double> started, ready, stopped, stoppedWaiting;
    long peakReady = 0;
    bool failed = false;
    {
        Echo echo;
        for (int i = 0; i < cycles && !failed; ++i) {
            control::reset();
            bl->setArguments(arguments(true, state));
            const std::size_t readyBefore = echo.count(READY);
            const auto start = Clock::now();
            failed = bl->start() != 0;
            started.push_back(msSince(start));
            failed = failed || !echo.waitFor(READY, readyBefore + 1);
            ready.push_back(msSince(start));
            peakReady = std::max(peakReady, peakKilobytes());
            failed = failed || !echo.waitFor(DELAYS_OVER, 2 * i + 1);
            const auto stop = Clock::now();
            failed = failed || bl->stop() != 0;
            stopped.push_back(msSince(stop));

            // The same stop from the state that waits for the HMI's Initialize.
            control::reset();
            bl->setArguments(arguments(false, state));
            failed = failed || bl->start() != 0;
            failed = failed ||
                     !control::waitForCall("PelliumClient", "qz_pellium_start", 1, std::chrono::seconds(60));
            failed = failed || !echo.waitFor(DELAYS_OVER, 2 * i + 2);
            const auto stopWaiting = Clock::now();
            failed = failed || bl->stop() != 0;
            stoppedWaiting.push_back(msSince(stopWaiting));
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(state, ignored);
    if (failed) {
        std::fprintf(stderr, "a cycle did not reach Ready or did not stop cleanly\n");
        return 1;
    }
    qzbench::printFigure("start to Ready, fake_init", median(ready), "ms", "start returned",
                         median(started));
    qzbench::printFigure("stop from Ready to drained", median(stopped), "ms",
                         "stop while waiting for Initialize", median(stoppedWaiting));
    qzbench::printFigure("peak memory at Ready", static_cast<double>(peakReady), "kB",
                         "peak memory before loading", static_cast<double>(peakBefore));
    bl->release();
    return 0;
}
