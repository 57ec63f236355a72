// Writes and reads of one settings value through the persistency manager and the file stores,
// beside the same bytes written with a plain open-write-fsync-close-rename-fsync(directory) and
// read with a plain open-read-close, all in one run on the same directory ($TMPDIR or /tmp).
//   Write/<bytes>: BL store, digest store and plain write of a value of that size.
//   Read/<bytes>:  BL store, digest store and plain read of the file written before.
//   ManagerWrite.../<bytes>: the manager in mode WRITE_THROUGH (every write to its file) and in
//   mode NORMAL (writes held; one timer expiry, which writes the held value, per 100 writes).
//   ManagerRead.../<bytes>: the manager reading the file, and reading a held value.
//   Client.../<bytes>: a settings message as the controllers send it, through a Persistence
//   client object of the manager's own provider to the manager on its agent and back to the
//   listener: write-through, delayed (an expiry posted to the agent every 100 writes) and read.
// The manager is called on the benchmark's thread, as its agent would call it. Its DEBUG lines
// (enabled by the default mask) go to a back end that discards them.
// Time per iteration is the mean latency; p50_us and p99_us are per-call percentiles; the
// bytes rate counts value bytes.

#include "../BenchBaseline.h"
#include "blpersistency/BLPersistencyManager.h"
#include "blpersistency/FilePersistency.h"
#include "comm/LocalProxy.h"
#include "config/Configuration.h"
#include "core/Procedure.h"
#include "core/ThreadedAgentBuilder.h"
#include "idl/fcallcpp/pellium/common/PersistenceProvider.h"
#include "log/Context.h"
#include "../DroppingLogger.h"
#include "log/IMessageLogger.h"
#include "log/LogGlobals.h"
#include "os/Directory.h"
#include "persistency/FilePersistence.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// Measures what each layer adds to saving or loading one value: plain system calls, the two file
// stores, the manager called directly, and the manager behind a client object on its own agent.
// main creates a private directory and puts it into the configuration before any store or manager
// is built, then removes it at the end. Each benchmark prepares its value and its object before
// the loop and passes every call through Latencies, which reports when the benchmark function
// returns. Read benchmarks write their own value first, so they can be run singly or in any order.
std::string g_Directory;

// Fills the value with a fixed pattern that is the same in every run: bytes 0, 1 and 2 are 7, 138
// and 13 (269 modulo 256). As 131 is odd, all 256 byte values occur before the pattern repeats.
Bytes valueOf(std::size_t size) {
    Bytes value(size);
    for (std::size_t i = 0; i < size; ++i) value[i] = static_cast<std::uint8_t>(i * 131 + 7);
    return value;
}

// Records every call's duration and reports the percentiles as counters.
class Latencies {
public:
    // Keeps a reference to the state, so the object must not outlive the benchmark function it is
    // declared in.
    explicit Latencies(benchmark::State& state) : m_State(state) {}
    // Reporting happens here, after the loop, so sorting the samples costs no measured time. With
    // no samples there is no percentile to give, and the counters stay unset.
    ~Latencies() {
        if (m_Samples.empty()) return;
        std::sort(m_Samples.begin(), m_Samples.end());
        // Picks the sample at index q * n, rounded down: for 200 samples, p50 is index 100 and p99
        // is index 198. The clamp keeps the index inside the vector even for a q of 1.0.
        const auto at = [this](double q) {
            return m_Samples[std::min(m_Samples.size() - 1,
                                      static_cast<std::size_t>(q * m_Samples.size()))];
        };
        m_State.counters["p50_us"] = at(0.50);
        m_State.counters["p99_us"] = at(0.99);
    }
    // The end time is taken before push_back runs, so growth of the vector is not in the sample.
    // It is still inside the benchmark loop, as are both clock reads, so the mean per iteration
    // sits slightly above the mean of the samples.
    template <class F> void measure(F&& f) {
        const auto start = Clock::now();
        f();
        m_Samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }

private:
    benchmark::State& m_State;
    std::vector<double> m_Samples;
};

// Writes beside the target and renames over it, so a reader finds either the old content or the
// new, not a half-written file. The path must lie in g_Directory, because that is the directory
// synced at the end.
bool plainWrite(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // A short write counts as a failure and is not continued. The fsync comes before the rename,
    // so that the new name does not reach the disk ahead of its data.
    bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
              ::fsync(fd) == 0;
    // close stands first in the expression so that the descriptor is released even when the write
    // has failed; the other order would skip it.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    // The rename changes the directory, not the file, so it needs a sync of its own to survive a
    // power loss.
    const int dir = ::open(g_Directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ok = ::fsync(dir) == 0 && ok;
        ::close(dir);
    }
    return ok;
}

// Reads the whole file with one call and fails if fewer bytes arrive than fstat announced. An
// empty file succeeds with an empty string.
bool plainRead(const std::string& path, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    ::fstat(fd, &st);
    // Callers that pass the same string again reuse its memory, so repeated reads of one size
    // allocate only the first time.
    out.resize(static_cast<std::size_t>(st.st_size));
    const bool ok = ::read(fd, &out[0], out.size()) == static_cast<ssize_t>(out.size());
    ::close(fd);
    return ok;
}

void BM_WriteBLStore(benchmark::State& state) {
    const Bytes value = valueOf(static_cast<std::size_t>(state.range(0)));
    Latencies latencies(state);
    for (auto _ : state) {
        latencies.measure([&] {
            // The store object is built and destroyed inside the sample, so its construction
            // counts towards each write. The name stays the same, so later iterations replace the
            // value of the first.
            if (!bl::mgr::persistency::FilePersistency("bench_bl.User_0").write(value)) {
                state.SkipWithError("write failed");
            }
        });
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_WriteDigestStore(benchmark::State& state) {
    const Bytes value = valueOf(static_cast<std::size_t>(state.range(0)));
    Latencies latencies(state);
    for (auto _ : state) {
        latencies.measure([&] {
            // Built anew for each write, as in BM_WriteBLStore, to keep the two stores comparable.
            if (!qz::mgr::system::persistence::FilePersistence("bench_digest").write(value)) {
                state.SkipWithError("write failed");
            }
        });
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_WritePlain(benchmark::State& state) {
    const Bytes value = valueOf(static_cast<std::size_t>(state.range(0)));
    // Converted before the loop, since plainWrite takes a string and the copy would otherwise be
    // timed.
    const std::string bytes(value.begin(), value.end());
    const std::string path = g_Directory + "/plain.bin";
    Latencies latencies(state);
    for (auto _ : state) {
        latencies.measure([&] {
            if (!plainWrite(path, bytes)) state.SkipWithError("write failed");
        });
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_ReadBLStore(benchmark::State& state) {
    // Written at the size under test before timing starts, so the loop does not depend on a write
    // benchmark having run.
    bl::mgr::persistency::FilePersistency("bench_bl.User_0")
        .write(valueOf(static_cast<std::size_t>(state.range(0))));
    Latencies latencies(state);
    // Declared outside the loop so that the reads can reuse its memory.
    Bytes out;
    for (auto _ : state) {
        latencies.measure([&] {
            if (!bl::mgr::persistency::FilePersistency("bench_bl.User_0").read(out)) {
                state.SkipWithError("read failed");
            }
        });
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_ReadDigestStore(benchmark::State& state) {
    qz::mgr::system::persistence::FilePersistence("bench_digest")
        .write(valueOf(static_cast<std::size_t>(state.range(0))));
    Latencies latencies(state);
    Bytes out;
    for (auto _ : state) {
        latencies.measure([&] {
            if (!qz::mgr::system::persistence::FilePersistence("bench_digest").read(out)) {
                state.SkipWithError("read failed");
            }
        });
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_ReadPlain(benchmark::State& state) {
    const Bytes value = valueOf(static_cast<std::size_t>(state.range(0)));
    const std::string path = g_Directory + "/plain.bin";
    // The file has just been written, so the reads are normally served from the page cache; the
    // figure is mainly system call and copy cost, not device speed.
    plainWrite(path, std::string(value.begin(), value.end()));
    Latencies latencies(state);
    std::string out;
    for (auto _ : state) {
        latencies.measure([&] {
            if (!plainRead(path, out)) state.SkipWithError("read failed");
        });
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// A timer that never fires by itself: the benchmark expires it.
class ManualTimer : public bl::mgr::persistency::BLPersistencyManager::WriteDelayTimer {
public:
    // Accepts the request and forgets the delay. Expiry comes only from a direct call of the
    // manager's onTimerExpiry.
    bool start(std::uint64_t) override { return true; }
    void cancel() override {}
};

using Manager = bl::mgr::persistency::BLPersistencyManager;

void BM_ManagerWriteThrough(benchmark::State& state) {
    const Bytes value = valueOf(static_cast<std::size_t>(state.range(0)));
    // Declared before the manager and so destroyed after it, which keeps the manager's timer
    // pointer valid for its whole life.
    ManualTimer timer;
    Manager manager(qz::core::ResourcesBinder::getDefault());
    manager.setWriteDelayTimer(&timer);
    manager.setMode(Manager::Mode::WRITE_THROUGH);
    Latencies latencies(state);
    for (auto _ : state) {
        latencies.measure([&] {
            if (!manager.write("bl_mgr_route_settings", value)) state.SkipWithError("write failed");
        });
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_ManagerWriteDelayed(benchmark::State& state) {
    const Bytes value = valueOf(static_cast<std::size_t>(state.range(0)));
    ManualTimer timer;
    Manager manager(qz::core::ResourcesBinder::getDefault());
    manager.setWriteDelayTimer(&timer);
    manager.setMode(Manager::Mode::NORMAL);
    Latencies latencies(state);
    std::int64_t writes = 0;
    for (auto _ : state) {
        latencies.measure([&] {
            if (!manager.write("bl_mgr_route_settings", value)) state.SkipWithError("write failed");
            // The expiry is timed within every 100th sample. If those are the slowest, p99 lies
            // right at their edge: of 1000 samples 10 carry an expiry and index 990 is the fastest
            // of them, while of 1050 samples index 1039 is still an ordinary write.
            if (++writes % 100 == 0) manager.onTimerExpiry();
        });
    }
    manager.setWriteDelayTimer(nullptr);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_ManagerReadFile(benchmark::State& state) {
    // No timer is attached, unlike in BM_ManagerReadHeld, because this benchmark needs the value
    // in its file and not held back.
    Manager manager(qz::core::ResourcesBinder::getDefault());
    manager.write("bl_mgr_route_settings", valueOf(static_cast<std::size_t>(state.range(0))));
    Latencies latencies(state);
    Bytes out;
    for (auto _ : state) {
        latencies.measure([&] {
            if (!manager.read("bl_mgr_route_settings", out)) state.SkipWithError("read failed");
        });
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_ManagerReadHeld(benchmark::State& state) {
    ManualTimer timer;
    Manager manager(qz::core::ResourcesBinder::getDefault());
    manager.setWriteDelayTimer(&timer);
    manager.write("bl_mgr_route_settings", valueOf(8));
    // The second write sets the value that the loop reads, at the size under test. Nothing here
    // calls onTimerExpiry, so the timer never prompts the manager to write it out.
    manager.write("bl_mgr_route_settings", valueOf(static_cast<std::size_t>(state.range(0))));
    Latencies latencies(state);
    Bytes out;
    for (auto _ : state) {
        latencies.measure([&] {
            if (!manager.read("bl_mgr_route_settings", out)) state.SkipWithError("read failed");
        });
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The manager on an agent of its own, reached through a client object of its published
// provider, as a controller reaches it; each call waits for its answer.
class InProcess : public qz::sdk::com::quellor::pellium::common::Persistence::IListener {
public:
    // The agent is running before the manager is bound to it, and the timer and mode are set
    // before a client exists that could send a request. The listener is added last but still
    // before the first request, so no answer can be missed.
    explicit InProcess(Manager::Mode mode)
        : m_Agent(new qz::core::exec::SingleThreadedAgent()) {
        m_Agent.getImplementation()->start("persistency");
        m_Agent.getImplementation()->releaseStartup();
        m_Manager.reset(new Manager(qz::core::ResourcesBinder(&m_Model, m_Agent)));
        m_Manager->setWriteDelayTimer(&m_Timer);
        m_Manager->setMode(mode);
        qz::app::manager::ConjunctionList resources;
        m_Manager->provideResources(resources);
        m_Client = m_Manager->getPersistenceProvider()->createClient();
        m_Client->addListener(this);
    }
    // The client goes first so that it brings no further requests. The empty job then acts as a
    // barrier on the agent's single thread, and the join ensures that no callback is still using
    // the mutex or the condition, which are destroyed before the agent member.
    ~InProcess() {
        if (m_Client) m_Client->reset();
        m_Client = Manager::PersistenceProvider::ClientPtr();
        runOnAgent([] {});
        m_Agent.getImplementation()->stop();
        m_Agent.getImplementation()->join();
    }

    // begin has to come before the request: the answer may arrive on another thread before
    // awaitAnswer is reached, and clearing the flag later would erase it. There is one flag for
    // all requests, so only one may be under way at a time.
    bool write(const std::string& key, const Bytes& value) {
        begin();
        m_Client->Write(key, value, nullptr);
        return awaitAnswer();
    }
    // Reports only whether the read succeeded; the bytes are dropped in onRead.
    bool read(const std::string& key) {
        begin();
        m_Client->Read(key, nullptr);
        return awaitAnswer();
    }
    // Waits until the expiry has run on the agent, so a caller that times this call also times the
    // writing it causes.
    void expire() {
        Manager* manager = m_Manager.get();
        runOnAgent([manager] { manager->onTimerExpiry(); });
    }

    // The four callbacks reduce to success or failure. The first argument is ignored, since with a
    // single request under way there is nothing to tell apart.
    void onWrite(void*) override { answer(true); }
    void onWriteError(void*) override { answer(false); }
    void onRead(void*, const Bytes&) override { answer(true); }
    void onReadError(void*) override { answer(false); }

private:
    void begin() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Answered = false;
    }
    // Notifies while still holding the lock, so the waiting thread cannot return and destroy the
    // condition before the notification is finished.
    void answer(bool ok) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Ok = ok;
        m_Answered = true;
        m_Done.notify_one();
    }
    // Returns at once if the answer is already there. False means either an error answer or 20
    // seconds without any; after a timeout the old m_Ok is not looked at.
    bool awaitAnswer() {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Done.wait_for(lock, std::chrono::seconds(20), [this] { return m_Answered; }) && m_Ok;
    }
    // Shares the answer flag with the client requests, so it must not be called while one of them
    // is pending. The job holds its own copy of f and stays valid even if the wait times out.
    template <class F>
    void runOnAgent(F&& f) {
        begin();
        // The job answers even when it is told not to run, so the waiting thread does not sit out
        // the full timeout.
        qz::core::exec::Procedure job([this, f](bool run) {
            if (run) f();
            answer(true);
        });
        // A job that was not accepted will never answer, so there is nothing to wait for.
        if (m_Agent.post(job)) awaitAnswer();
    }

    // The manager is bound to the model and the agent and points to the timer. All three are
    // declared ahead of it and therefore outlive it.
    qz::core::memory::DefaultModel m_Model;
    qz::core::Agent m_Agent;
    ManualTimer m_Timer;
    std::unique_ptr<Manager> m_Manager;
    Manager::PersistenceProvider::ClientPtr m_Client;
    std::mutex m_Mutex;
    std::condition_variable m_Done;
    // Both flags are written on the answering thread and read on the waiting one, always under
    // m_Mutex.
    bool m_Answered = false;
    bool m_Ok = false;
};

void BM_ClientWriteThrough(benchmark::State& state) {
    const Bytes value = valueOf(static_cast<std::size_t>(state.range(0)));
    // Starting the agent and building the client happen outside the loop. Compared with
    // BM_ManagerWriteThrough, each sample adds the message to the agent and the answer back.
    InProcess manager(Manager::Mode::WRITE_THROUGH);
    Latencies latencies(state);
    for (auto _ : state) {
        latencies.measure([&] {
            if (!manager.write("bl_mgr_route_settings", value)) state.SkipWithError("write failed");
        });
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_ClientWriteDelayed(benchmark::State& state) {
    const Bytes value = valueOf(static_cast<std::size_t>(state.range(0)));
    InProcess manager(Manager::Mode::NORMAL);
    Latencies latencies(state);
    std::int64_t writes = 0;
    for (auto _ : state) {
        latencies.measure([&] {
            if (!manager.write("bl_mgr_route_settings", value)) state.SkipWithError("write failed");
            // Every 100th sample holds a second round trip to the agent on top of the expiry
            // itself.
            if (++writes % 100 == 0) manager.expire();
        });
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_ClientRead(benchmark::State& state) {
    InProcess manager(Manager::Mode::WRITE_THROUGH);
    // Waits for the answer, so the value has been written before the first timed read.
    manager.write("bl_mgr_route_settings", valueOf(static_cast<std::size_t>(state.range(0))));
    Latencies latencies(state);
    for (auto _ : state) {
        latencies.measure([&] {
            if (!manager.read("bl_mgr_route_settings")) state.SkipWithError("read failed");
        });
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Settings messages are a few hundred bytes; engine blobs reach tens of kilobytes.
#define SIZES Arg(256)->Arg(4096)->Arg(65536)
// Real time is needed because a thread blocked in fsync uses no CPU time, and the client
// benchmarks do their work on the agent's thread.
BENCHMARK(BM_WriteBLStore)->SIZES->UseRealTime();
BENCHMARK(BM_WriteDigestStore)->SIZES->UseRealTime();
BENCHMARK(BM_WritePlain)->SIZES->UseRealTime();
BENCHMARK(BM_ReadBLStore)->SIZES->UseRealTime();
BENCHMARK(BM_ReadDigestStore)->SIZES->UseRealTime();
BENCHMARK(BM_ReadPlain)->SIZES->UseRealTime();
BENCHMARK(BM_ManagerWriteThrough)->SIZES->UseRealTime();
BENCHMARK(BM_ManagerWriteDelayed)->SIZES->UseRealTime();
BENCHMARK(BM_ManagerReadFile)->SIZES->UseRealTime();
BENCHMARK(BM_ManagerReadHeld)->SIZES->UseRealTime();
BENCHMARK(BM_ClientWriteThrough)->SIZES->UseRealTime();
BENCHMARK(BM_ClientWriteDelayed)->SIZES->UseRealTime();
BENCHMARK(BM_ClientRead)->SIZES->UseRealTime();
// The names must match the registered functions. The delayed writes and the held read have no
// baseline, since most of their calls are not meant to touch a file and a plain file operation
// would be no counterpart.
QZ_BENCH_BASELINE("BM_WriteBLStore", "BM_WritePlain", "real_time");
QZ_BENCH_BASELINE("BM_WriteDigestStore", "BM_WritePlain", "real_time");
QZ_BENCH_BASELINE("BM_ManagerWriteThrough", "BM_WritePlain", "real_time");
QZ_BENCH_BASELINE("BM_ReadBLStore", "BM_ReadPlain", "real_time");
QZ_BENCH_BASELINE("BM_ReadDigestStore", "BM_ReadPlain", "real_time");
QZ_BENCH_BASELINE("BM_ManagerReadFile", "BM_ReadPlain", "real_time");
QZ_BENCH_BASELINE("BM_ClientWriteThrough", "BM_WritePlain", "real_time");
QZ_BENCH_BASELINE("BM_ClientRead", "BM_ReadPlain", "real_time");

}  // namespace

int main(int argc, char** argv) {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR is treated like an unset one. mkdtemp replaces the six X characters in
    // place, so it needs the string's own writable buffer, and pattern then holds the real path.
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                          "/bench_persistence.XXXXXX";
    if (::mkdtemp(&pattern[0]) == nullptr) return 1;
    g_Directory = pattern;
    qz::base::config::Configuration::loadString("[main]\nPersistencyPath = " + g_Directory + "\n");

    // Echo is taken out of the mask so that the manager's log lines do not add terminal output to
    // the timings.
    qz::base::log::setOutputMask(qz::base::log::DEFAULT_MASK &
                                 ~uint32_t(qz::base::log::OUTPUT_ECHO));
    qz::base::log::ensureGlobalContextLogging();
    qz::base::log::setMessageLogger(std::make_shared<qzbench::DroppingLogger>());

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Lets go of the logger while main is still running, not during the destruction of static
    // objects.
    qz::base::log::setMessageLogger(nullptr);

    // A directory that cannot be removed makes the program exit with 1, even though the figures
    // have already been printed.
    return qz::base::os::Directory::remove(g_Directory) ? 0 : 1;
}
