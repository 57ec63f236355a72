// The host under a whole HMI's load: the shipped host (qz_host with the shipped configuration
// and the stand-in engine) in a process of its own; three JSON clients, each signed in to every
// attribute of every interface the BL serves over JSON (read from the interface descriptions),
// while a route through a via stop is calculated and guided to its end at a high demo speed,
// the map view is zoomed and dragged, a free-text search is paged, and a fourth client sends a
// fixed mix of calls at a steady rate. The same mix is timed on the quiet host first.
//
// Checked (a failure ends the program with status 1): every signal one of the three clients got
// during the drive reached the other two as often and in the same order; the remaining distance
// to the destination never rises while guidance drives; every call is answered.
//
// Figures: host CPU over the drive (share of one core, user and system, from /proc) against a
// bare websocketpp server sending the same frames and bytes to three clients at the same times
// (the floor); the fourth client's p50 / p99 during the drive against the quiet host's; signals
// per second and bytes per client; peak resident memory and threads; start to STARTED; the
// host's busiest threads over the drive.
//
//   bench_hmiload [--check] [--keep] [--speed FACTOR] [--rate CALLS_PER_S] [--host ARGUMENT]...
//
// --check is the short form (a drive of a few seconds, no figures, generous time-outs) that
// CTest runs; --keep leaves the temporary folder with the host's output; the demo speed is 20
// and the mix 20 calls per second unless given; --host adds an argument to the host's command
// line (e.g. --host --DLT.Output=0).

#include "BenchBaseline.h"
#include "HostedBl.h"

#include <websocketpp/config/asio_no_tls.hpp>
#include <websocketpp/server.hpp>

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

extern char** environ;

namespace {

using qzbench::Clock;
using qzbench::Handle;
using Ms = std::chrono::milliseconds;

const std::string COMPONENT = "PelliumBL";
const std::string NAV = "com.quellor.navigation.";
const std::string LIFECYCLE = NAV + "Lifecycle";
const std::string ROUTING = NAV + "Routing";
const std::string GUIDANCE = NAV + "Guidance";
const std::string MAP = NAV + "Map";
const std::string SEARCH = NAV + "FreeTextSearch";

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

Json::Value parse(const std::string& text) {
    Json::Value value;
    return qzbench::parseJson(text, value) ? value : Json::Value();
}

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

// The JSON names of every attribute of every interface the default deployment serves over
// JSON: the served entries with "json" and the "jsonws" adaptor, their descriptions' attributes.
std::vector<std::string> servedSignals(const std::string& idl) {
    std::vector<std::string> out;
    const Json::Value served = parse(readText(idl + "/served-interfaces.json"))["served"];
    for (const Json::Value& entry : served) {
        bool json = entry["json"].asBool(), deployed = false;
        for (const Json::Value& adaptor : entry["deploy"]) deployed = deployed || adaptor.asString() == "jsonws";
        if (!json || !deployed) continue;
        const Json::Value iface = parse(readText(idl + "/" + entry["interface"].asString() + ".json"))["interface"];
        for (const Json::Value& attribute : iface["attributes"])
            out.push_back(iface["json"]["name"].asString() + "." + attribute["name"].asString());
    }
    return out;
}

// ---------------------------------------------------------------- the host process and /proc

struct Cpu {
    double user = 0, system = 0;  // seconds
};

// utime and stime of /proc/<pid>[/task/<tid>]/stat (fields 14 and 15, after the name's ')').
Cpu statCpu(const std::string& path) {
    Cpu cpu;
    const std::string text = readText(path);
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return cpu;
    std::istringstream in(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && in >> field; ++i) {
        if (i == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
        if (i == 15) stime = std::strtoull(field.c_str(), nullptr, 10);
    }
    const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
    cpu.user = utime / tick;
    cpu.system = stime / tick;
    return cpu;
}

long statusField(pid_t pid, const char* key) {
    std::istringstream in(readText("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
    return 0;
}

// Time on a processor per thread (schedstat, ns) by thread id, with the thread's name.
struct ThreadTime {
    std::string name;
    unsigned long long ns = 0;
};
std::map<long, ThreadTime> threadTimes(pid_t pid) {
    std::map<long, ThreadTime> out;
    const std::string root = "/proc/" + std::to_string(pid) + "/task";
    DIR* tasks = ::opendir(root.c_str());
    if (tasks == nullptr) return out;
    while (dirent* entry = ::readdir(tasks)) {
        const long tid = std::atol(entry->d_name);
        if (tid <= 0) continue;
        const std::string dir = root + "/" + entry->d_name;
        ThreadTime time;
        time.ns = std::strtoull(readText(dir + "/schedstat").c_str(), nullptr, 10);
        time.name = readText(dir + "/comm");
        if (!time.name.empty() && time.name.back() == '\n') time.name.pop_back();
        out[tid] = time;
    }
    ::closedir(tasks);
    return out;
}

class HostProcess {
public:
    HostProcess(const std::vector<std::string>& arguments, const std::string& output,
                const std::string& state) {
        std::vector<std::string> args{QZ_HOST};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        // The host finds the deploy script beside the configuration and keeps its settings in
        // the temporary folder.
        std::vector<std::string> envs;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry(*e);
            if (entry.rfind("QZ_ETC_DIR=", 0) != 0 && entry.rfind("QZ_PERSISTENCY_DIR=", 0) != 0)
                envs.push_back(entry);
        }
        envs.push_back("QZ_PERSISTENCY_DIR=" + state);
        std::vector<char*> env;
        for (std::string& e : envs) env.push_back(&e[0]);
        env.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        started = Clock::now();
        if (posix_spawn(&m_Pid, QZ_HOST, &actions, nullptr, argv.data(), env.data()) != 0) m_Pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~HostProcess() {
        if (m_Pid > 0) {
            ::kill(m_Pid, SIGKILL);
            ::waitpid(m_Pid, nullptr, 0);
        }
    }
    pid_t pid() const { return m_Pid; }
    bool exited() {
        if (m_Pid <= 0) return true;
        int status = 0;
        if (::waitpid(m_Pid, &status, WNOHANG) != m_Pid) return false;
        m_Pid = -1;
        return true;
    }
    // SIGTERM and the exit status (-1 when it did not exit normally within a minute).
    int stop() {
        if (m_Pid <= 0) return -1;
        ::kill(m_Pid, SIGTERM);
        for (int i = 0; i < 600; ++i) {
            int status = 0;
            if (::waitpid(m_Pid, &status, WNOHANG) == m_Pid) {
                m_Pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(Ms(100));
        }
        return -1;
    }
    Cpu cpu() const { return statCpu("/proc/" + std::to_string(m_Pid) + "/stat"); }

    Clock::time_point started;

private:
    pid_t m_Pid = -1;
};

// ---------------------------------------------------------------- one JSON client

// A client on its own thread. Every signal it receives is kept as a fingerprint (a hash of
// the frame's text) per signal name, so that the clients' streams can be compared; the
// frames' times and sizes are kept for the floor's replay; replies are matched to their
// requests by token; the values of a few signals are kept for whoever waits for them. The
// remaining distance to the destination is checked as each value arrives.
class LoadClient {
public:
    struct Frame {
        Clock::time_point arrived;
        std::size_t bytes;
        bool signal;
    };
    struct Reply {
        Clock::time_point sent, answered;
        bool result = false;
        bool done = false;
        std::string text;
    };

    explicit LoadClient(std::string name) : m_Name(std::move(name)) {
        qzbench::prepare(m_Client);
        m_Client.set_open_handler([this](Handle) { opened(1); });
        m_Client.set_fail_handler([this](Handle) { opened(-1); });
        m_Client.set_close_handler([this](Handle) { m_Closed = true; });
        m_Client.set_message_handler(
            [this](Handle, qzbench::Client::message_ptr message) { received(message->get_payload()); });
        // The thread runs until the client goes, also between failed connection attempts.
        m_Client.start_perpetual();
        m_Thread = std::thread([this] { m_Client.run(); });
    }
    ~LoadClient() {
        m_Client.stop_perpetual();
        m_Client.stop();
        if (m_Thread.joinable()) m_Thread.join();
    }

    bool connect(uint16_t port) {
        if (!qzbench::startConnection(m_Client, port, m_Handle)) return false;
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_Open != 0; });
        const bool ok = m_Open > 0;
        m_Open = 0;
        return ok;
    }
    bool closed() const { return m_Closed; }

    Clock::time_point send(const std::string& text) { return qzbench::sendFrom(m_Client, m_Handle, text); }

    void registerSignal(const std::string& signal, bool forceSend) {
        send("{\"type\":\"register\",\"component\":\"" + COMPONENT + "\",\"signal\":\"" + signal +
             "\",\"forceSend\":" + (forceSend ? "true" : "false") + "}");
    }

    // Sends a request; its token.
    int request(const std::string& method, const std::string& args = "") {
        int token;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            token = ++m_NextToken;
            m_Replies[token];
        }
        const Clock::time_point sent = send(qzbench::requestFrame(method, token, args));
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Replies[token].sent = sent;
        return token;
    }
    // Waits for the reply to the token; false (with a line) when none came in time.
    bool answered(int token, Ms timeout, Reply* out = nullptr) {
        std::unique_lock<std::mutex> lock(m_Mutex);
        const bool done = m_Changed.wait_for(lock, timeout, [&] { return m_Replies[token].done; });
        if (out != nullptr) *out = m_Replies[token];
        return done;
    }
    // A request and its reply; false when it was not answered with a result in time.
    bool call(const std::string& method, const std::string& args, Ms timeout, bool needResult = true) {
        Reply reply;
        if (!answered(request(method, args), timeout, &reply)) {
            std::fprintf(stderr, "%s: %s not answered within %lld ms\n", m_Name.c_str(), method.c_str(),
                         static_cast<long long>(timeout.count()));
            return false;
        }
        if (needResult && !reply.result) {
            std::fprintf(stderr, "%s: %s answered %s\n", m_Name.c_str(), method.c_str(), reply.text.c_str());
            return false;
        }
        return true;
    }
    // The replies of tokens from..to (inclusive).
    std::vector<Reply> replies(int from, int to) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::vector<Reply> out;
        for (int token = from; token <= to; ++token) out.push_back(m_Replies[token]);
        return out;
    }
    int lastToken() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_NextToken;
    }

    // Keeps the values of the signal for wait() from now on.
    void watch(const std::string& signal) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Watched.insert(signal);
    }
    // The latest value of a watched signal (null before the first).
    Json::Value latest(const std::string& signal) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        const auto found = m_Latest.find(signal);
        return found == m_Latest.end() ? Json::Value() : found->second;
    }
    // Drops the values kept so far, so that a wait() after it sees only newer ones.
    void forget() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Values.clear();
    }
    // How long the oldest request still unanswered has waited (zero when none waits).
    Clock::duration oldestWait(int* token = nullptr) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (auto it = m_Replies.lower_bound(m_FirstPending); it != m_Replies.end(); ++it) {
            m_FirstPending = it->first;
            if (it->second.done) continue;
            if (it->second.sent == Clock::time_point()) break;
            if (token != nullptr) *token = it->first;
            return Clock::now() - it->second.sent;
        }
        return Clock::duration::zero();
    }
    // The first kept value of the signal that accept() likes (older ones are dropped).
    bool wait(const std::string& signal, const std::function<bool(const Json::Value&)>& accept, Ms timeout) {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Changed.wait_for(lock, timeout, [&] {
            while (!m_Values.empty()) {
                const Json::Value value = std::move(m_Values.front());
                m_Values.pop_front();
                if (value["signal"].asString() == signal && accept(value)) return true;
            }
            return false;
        });
    }

    // Waits until every signal has had a message (a value, an invalid one or an error): the
    // registrations with forceSend are all in place.
    bool registered(const std::vector<std::string>& signals, Ms timeout) {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Changed.wait_for(lock, timeout, [&] {
            for (const std::string& s : signals)
                if (m_Signals.find(s) == m_Signals.end()) return false;
            return true;
        });
    }

    // Where the compared window starts: what was received so far stays out of it.
    void mark() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (auto& entry : m_Signals) m_Marks[entry.first] = entry.second.size();
        m_Marked = true;
        m_FramesMark = m_Frames.size();
        m_SignalsMark = m_SignalCount;
        m_BytesMark = m_Bytes;
        m_SignalBytes.clear();
    }
    // The signals that took most bytes since the mark, with their bytes, most first.
    std::vector<std::pair<std::size_t, std::string>> heaviestSignals(std::size_t count) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::vector<std::pair<std::size_t, std::string>> out;
        for (const auto& entry : m_SignalBytes) out.push_back({entry.second, entry.first});
        std::sort(out.rbegin(), out.rend());
        if (out.size() > count) out.resize(count);
        return out;
    }
    // The signals' fingerprints since the mark, by name.
    std::map<std::string, std::vector<std::size_t>> window() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::map<std::string, std::vector<std::size_t>> out;
        for (auto& entry : m_Signals) {
            const auto mark = m_Marks.find(entry.first);
            const std::size_t from = mark == m_Marks.end() ? 0 : mark->second;
            if (from < entry.second.size())
                out[entry.first].assign(entry.second.begin() + static_cast<long>(from), entry.second.end());
        }
        return out;
    }
    std::vector<Frame> framesSinceMark() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return std::vector<Frame>(m_Frames.begin() + static_cast<long>(m_FramesMark), m_Frames.end());
    }
    std::size_t signalsSinceMark() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_SignalCount - m_SignalsMark;
    }
    std::size_t bytesSinceMark() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Bytes - m_BytesMark;
    }
    Clock::time_point lastSignal() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_LastSignal;
    }
    // The signals whose registration was answered with an error.
    std::set<std::string> refused() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Refused;
    }
    std::vector<std::string> problems() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Problems;
    }
    std::size_t distanceValues() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_DistanceValues;
    }
    const std::string& name() const { return m_Name; }

private:
    void opened(int result) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Open = result;
        m_Changed.notify_all();
    }

    void received(const std::string& text) {
        const Clock::time_point now = Clock::now();
        const Json::Value value = parse(text);
        const std::string type = value["type"].asString();
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Bytes += text.size();
        const bool signal = value.isMember("signal") && (type == "signal" || type == "error");
        m_Frames.push_back({now, text.size(), signal});
        if (signal) {
            const std::string name = value["signal"].asString();
            m_Signals[name].push_back(std::hash<std::string>()(text));
            m_SignalBytes[name] += text.size();
            ++m_SignalCount;
            m_LastSignal = now;
            // Before the mark an error answers a registration: the framework side's interfaces
            // report that no peer serves them.
            if (type == "error") {
                if (m_Marked) m_Problems.push_back("error for a registered signal: " + text.substr(0, 300));
                else m_Refused.insert(name);
            }
            checkDistance(name, value);
            if (m_Watched.count(name) != 0) {
                m_Values.push_back(value);
                m_Latest[name] = value;
            }
        } else if ((type == "result" || type == "error") && value.isMember("token")) {
            const auto found = m_Replies.find(value["token"].asInt());
            if (found == m_Replies.end() || found->second.done) {
                m_Problems.push_back("reply to no request, or a second one: " + text.substr(0, 300));
            } else {
                found->second.answered = now;
                found->second.result = type == "result";
                found->second.done = true;
                if (type != "result") found->second.text = text.substr(0, 300);
            }
        }
        m_Changed.notify_all();
    }

    // While guidance drives, the remaining distance to the final destination (the last of the
    // arrival infos) does not rise.
    void checkDistance(const std::string& signal, const Json::Value& value) {
        if (signal == GUIDANCE + ".GuidanceActive") {
            m_Driving = value["args"]["isGuidanceActive"].asBool() && !value["invalid"].asBool();
            m_LastDistance.clear();
            return;
        }
        if (!m_Driving || value["invalid"].asBool()) return;
        if (signal != GUIDANCE + ".ArrivalInfos" && signal != GUIDANCE + ".ArrivalInfosGuidedRoute") return;
        const Json::Value& infos = value["args"]["arrivalInfos"]["arrivalInfos"];
        if (!infos.isArray() || infos.empty()) return;
        const long distance = infos[infos.size() - 1]["distanceToDest"].asInt();
        ++m_DistanceValues;
        const auto last = m_LastDistance.find(signal);
        if (last != m_LastDistance.end() && distance > last->second) {
            m_Problems.push_back(signal + ": the distance to the destination rose from " +
                                 std::to_string(last->second) + " to " + std::to_string(distance));
        }
        m_LastDistance[signal] = distance;
    }

    const std::string m_Name;
    qzbench::Client m_Client;
    std::thread m_Thread;
    Handle m_Handle;
    std::atomic<bool> m_Closed{false};
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    int m_Open = 0;
    int m_NextToken = 0;
    int m_FirstPending = 0;
    std::map<int, Reply> m_Replies;
    std::map<std::string, std::vector<std::size_t>> m_Signals;
    std::map<std::string, std::size_t> m_Marks;
    std::map<std::string, std::size_t> m_SignalBytes;  // since the mark
    std::vector<Frame> m_Frames;
    std::size_t m_FramesMark = 0, m_SignalCount = 0, m_SignalsMark = 0, m_Bytes = 0, m_BytesMark = 0;
    Clock::time_point m_LastSignal;
    std::set<std::string> m_Watched;
    std::deque<Json::Value> m_Values;
    std::map<std::string, Json::Value> m_Latest;
    bool m_Driving = false;
    std::map<std::string, long> m_LastDistance;
    std::size_t m_DistanceValues = 0;
    std::vector<std::string> m_Problems;
    bool m_Marked = false;
    std::set<std::string> m_Refused;
};

// Every signal one client got since the mark reached the others as often and in the same
// order; a line per difference.
std::vector<std::string> compareStreams(std::vector<std::unique_ptr<LoadClient>>& clients) {
    std::vector<std::map<std::string, std::vector<std::size_t>>> windows;
    std::set<std::string> names;
    for (auto& client : clients) {
        windows.push_back(client->window());
        for (const auto& entry : windows.back()) names.insert(entry.first);
    }
    std::vector<std::string> out;
    for (const std::string& name : names) {
        const std::vector<std::size_t>& first = windows[0][name];
        for (std::size_t i = 1; i < windows.size(); ++i) {
            const std::vector<std::size_t>& other = windows[i][name];
            if (other == first) continue;
            std::size_t at = 0;
            while (at < first.size() && at < other.size() && first[at] == other[at]) ++at;
            const auto twice = [](const std::vector<std::size_t>& s) {
                for (std::size_t k = 1; k < s.size(); ++k)
                    if (s[k] == s[k - 1]) return true;
                return false;
            };
            std::string what = other.size() < first.size()   ? "missed"
                               : other.size() > first.size() ? (twice(other) ? "got twice" : "got more")
                                                             : "got in another order or content";
            out.push_back(clients[i]->name() + " " + what + " " + name + ": " + std::to_string(other.size()) +
                          " values against " + clients[0]->name() + "'s " + std::to_string(first.size()) +
                          ", first difference at " + std::to_string(at));
        }
    }
    return out;
}

// ---------------------------------------------------------------- the floor

// A bare websocketpp server that sends, to three connected clients, frames of the sizes and at
// the times the host sent them; the CPU its thread spends on it.
class FloorServer {
public:
    using Server = websocketpp::server<websocketpp::config::asio>;
    struct Send {
        double at;  // seconds from the start
        std::size_t connection, bytes;
    };

    explicit FloorServer(uint16_t port) {
        qzbench::prepare(m_Server);
        m_Server.set_reuse_addr(true);
        m_Server.set_open_handler([this](Handle h) {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Connections.push_back(h);
            m_Changed.notify_all();
        });
        m_Server.listen(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
        m_Server.start_accept();
        m_Thread = std::thread([this] { m_Server.run(); });
    }
    ~FloorServer() {
        m_Server.stop();
        m_Thread.join();
    }
    bool waitForConnections(std::size_t n) {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_Connections.size() >= n; });
    }
    // Plays the sends on the server's thread; its CPU over them (user, system).
    Cpu replay(std::vector<Send> sends) {
        std::promise<Cpu> done;
        m_Server.get_io_service().post([&] {
            const Cpu before = threadCpu();
            const Clock::time_point start = Clock::now();
            playFrom(std::move(sends), 0, start, before, done);
        });
        return done.get_future().get();
    }

private:
    static Cpu threadCpu() {
        rusage usage{};
        ::getrusage(RUSAGE_THREAD, &usage);
        return {usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6,
                usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6};
    }
    // Sends what is due, then sleeps on a timer until the next send is.
    void playFrom(std::vector<Send> sends, std::size_t next, Clock::time_point start, Cpu before,
                  std::promise<Cpu>& done) {
        const double now = seconds(Clock::now() - start);
        for (; next < sends.size() && sends[next].at <= now; ++next) {
            if (m_Payload.size() < sends[next].bytes) m_Payload.resize(sends[next].bytes, 'x');
            websocketpp::lib::error_code ec;
            m_Server.send(m_Connections[sends[next].connection], m_Payload.data(), sends[next].bytes,
                          websocketpp::frame::opcode::text, ec);
        }
        if (next == sends.size()) {
            const Cpu after = threadCpu();
            done.set_value({after.user - before.user, after.system - before.system});
            return;
        }
        auto timer = std::make_shared<boost::asio::steady_timer>(m_Server.get_io_service());
        timer->expires_at(start + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(sends[next].at)));
        timer->async_wait([this, timer, sends = std::move(sends), next, start, before, &done](
                              const boost::system::error_code&) mutable {
            playFrom(std::move(sends), next, start, before, done);
        });
    }

    Server m_Server;
    std::thread m_Thread;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::vector<Handle> m_Connections;
    std::string m_Payload;
};

// A floor client counts what it receives.
class CountingClient {
public:
    CountingClient() {
        qzbench::prepare(m_Client);
        m_Client.set_message_handler([this](Handle, qzbench::Client::message_ptr message) {
            m_Frames += 1;
            m_Bytes += message->get_payload().size();
        });
    }
    ~CountingClient() {
        m_Client.stop();
        if (m_Thread.joinable()) m_Thread.join();
    }
    void connect(uint16_t port) {
        Handle handle;
        qzbench::startConnection(m_Client, port, handle);
        m_Thread = std::thread([this] { m_Client.run(); });
    }
    std::atomic<std::size_t> m_Frames{0}, m_Bytes{0};

private:
    qzbench::Client m_Client;
    std::thread m_Thread;
};

// ---------------------------------------------------------------- the run

std::string stop(const char* name, double latitude, double longitude) {
    return std::string("{\"location\":{\"name\":\"") + name + "\",\"coordinate\":{\"latitude\":" +
           std::to_string(latitude) + ",\"longitude\":" + std::to_string(longitude) +
           "},\"locationDetails\":{\"phoneNumber\":\"\",\"address\":\"\","
           "\"icon\":{\"size\":0,\"imageDataBlob\":[],\"imageDataPtr\":0,\"imageFilePath\":\"\","
           "\"type\":\"UNDEFINED\",\"transfer\":\"BLOB\",\"id\":0,\"idValid\":false}},"
           "\"locationDetailsValid\":false},\"routeCriterion\":\"FAST\",\"routeCriterionValid\":false}";
}

// The fourth client's mix, one call after the other in this order: getters, the map,
// destination memory and the route list.
const std::vector<std::pair<std::string, std::string>> MIX = {
    {LIFECYCLE + ".GetVersion", ""},
    {NAV + "Position.GetCurrentLocation", ""},
    {GUIDANCE + ".GetEtaToDestination", ""},
    {MAP + ".GetMapCameraInfos", "{\"MapViewId\":\"PRIMARY\"}"},
    {MAP + ".GetCurrentCameraTiltAngle", "{\"MapViewId\":\"PRIMARY\"}"},
    {NAV + "DestinationMemory.RequestEntryList",
     "{\"category\":\"ADDRESS_BOOK\",\"subGroup\":\"NONE\",\"subGroupValid\":false,\"startIndex\":0,"
     "\"numElements\":20,\"sortingAlgorithm\":\"ALPHABETICAL_BY_NAME_ASC\",\"freeTextSearchString\":\"\"}"},
    {NAV + "DestinationMemory.RequestLastDestinationList",
     "{\"startIndex\":0,\"numElements\":20,\"sortingAlgorithm\":\"BY_START_GUIDANCE_TIME_NEWEST_FIRST\","
     "\"requestFilter\":\"ENTRY_AND_ROUTE\",\"freeTextSearchString\":\"\"}"},
    {ROUTING + ".RequestRouteList", "{\"indexAlternative\":0,\"startIndex\":0,\"numOfElements\":10}"},
};

// Sends the mix at a steady rate until told to stop (or `count` calls are out); the tokens.
class Caller {
public:
    Caller(LoadClient& client, double rate) : m_Client(client), m_Period(1.0 / rate) {}
    // Returns the first and last token sent.
    std::pair<int, int> run(std::size_t count, const std::atomic<bool>& stop) {
        const Clock::time_point start = Clock::now();
        int first = 0, last = 0;
        for (std::size_t i = 0; i < count && !stop; ++i) {
            std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                      std::chrono::duration<double>(i * m_Period)));
            const auto& call = MIX[m_Next++ % MIX.size()];
            last = m_Client.request(call.first, call.second);
            if (first == 0) first = last;
        }
        return {first, last};
    }

private:
    LoadClient& m_Client;
    double m_Period;
    std::size_t m_Next = 0;
};

struct Latencies {
    std::vector<double> us;
    std::size_t unanswered = 0;
};
Latencies latencies(LoadClient& client, std::pair<int, int> tokens, Ms timeout) {
    Latencies out;
    if (tokens.first == 0) return out;
    for (int token = tokens.first; token <= tokens.second; ++token) {
        if (!client.answered(token, timeout)) ++out.unanswered;
    }
    for (const LoadClient::Reply& reply : client.replies(tokens.first, tokens.second))
        if (reply.done) out.us.push_back(micros(reply.answered - reply.sent));
    return out;
}

// The entries of a list signal's value: the first array in its args (-1 without a value).
long listLength(const Json::Value& value) {
    if (value.isNull()) return -1;
    std::vector<const Json::Value*> open{&value["args"]};
    while (!open.empty()) {
        const Json::Value* v = open.back();
        open.pop_back();
        if (v->isArray()) return static_cast<long>(v->size());
        if (v->isObject())
            for (const std::string& member : v->getMemberNames()) open.push_back(&(*v)[member]);
    }
    return 0;
}

// Waits until no client has received a signal for `quiet` (at most `limit`).
bool settle(std::vector<std::unique_ptr<LoadClient>>& clients, Ms quiet, Ms limit) {
    for (const auto end = Clock::now() + limit; Clock::now() < end;) {
        Clock::time_point last;
        for (auto& c : clients) last = std::max(last, c->lastSignal());
        if (Clock::now() - last >= quiet) return true;
        std::this_thread::sleep_for(Ms(20));
    }
    return false;
}

struct Options {
    bool check = false;
    bool keep = false;  // the temporary folder (the host's output) stays
    double speed = 20;
    double rate = 20;
    int drives = 10;          // timed drives, each against the quiet host's calls before it
    double soakMinutes = 0;   // more than 0: drives back to back for so long, memory sampled
    double stallMs = 0;       // more than 0: every host thread's stack when a call waits so long
    std::vector<std::string> hostArguments;  // more of the host's command line
};

// A line on the progress of the run.
void step(const std::string& what) {
    static const Clock::time_point start = Clock::now();
    std::fprintf(stderr, "[%7.3f s] %s\n", seconds(Clock::now() - start), what.c_str());
}

// What the output of a command says, or empty when it cannot be run.
std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// Per thread of the process: its name, state (R running, S sleeping, D in the disk's wait), the
// kernel function it waits in and its system call, one line each.
std::string threadStates(pid_t pid) {
    std::string out;
    const std::string root = "/proc/" + std::to_string(pid) + "/task";
    DIR* tasks = ::opendir(root.c_str());
    if (tasks == nullptr) return out;
    while (dirent* entry = ::readdir(tasks)) {
        if (std::atol(entry->d_name) <= 0) continue;
        const std::string dir = root + "/" + entry->d_name;
        const std::string stat = readText(dir + "/stat");
        const std::size_t close = stat.rfind(')');
        std::string syscall = readText(dir + "/syscall");
        if (!syscall.empty() && syscall.back() == '\n') syscall.pop_back();
        out += std::string(entry->d_name) + " " + stat.substr(0, close + 1).substr(stat.find('(')) + " " +
               (close + 2 < stat.size() ? stat.substr(close + 2, 1) : "?") + " wchan " + readText(dir + "/wchan") +
               " syscall " + syscall.substr(0, syscall.find(' ')) + "\n";
    }
    ::closedir(tasks);
    return out;
}

// Every thread's stack of the host, written to a file in the current folder whenever one of the
// caller's requests has waited longer than the threshold (at most a few per run, one per
// second): a sample taken inside a stall shows the thread that holds everything up.
class StallSampler {
public:
    StallSampler(LoadClient& caller, pid_t pid, double thresholdMs) : m_Caller(caller), m_Pid(pid) {
        if (thresholdMs <= 0) return;
        const auto threshold = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(thresholdMs));
        m_Thread = std::thread([this, threshold] {
            Clock::time_point last;
            while (!m_Stop && m_Samples < 5) {
                std::this_thread::sleep_for(Ms(5));
                int token = 0;
                const Clock::duration waited = m_Caller.oldestWait(&token);
                if (waited < threshold || Clock::now() - last < std::chrono::seconds(1)) continue;
                const std::string file = "hmiload-stall-" + std::to_string(m_Pid) + "-" + std::to_string(++m_Samples) + ".txt";
                // First what /proc tells at once (gdb takes a while to attach to a hundred threads).
                const std::string states = threadStates(m_Pid);
                const std::string stacks =
                    commandOutput("gdb -batch -p " + std::to_string(m_Pid) + " -ex 'thread apply all bt' 2>&1");
                std::ofstream(file) << "call " << token << " of the mix ("
                                    << MIX[static_cast<std::size_t>(token - 1) % MIX.size()].first << ") waited "
                                    << micros(waited) / 1e3 << " ms\n" << states << stacks;
                step("a call waited " + std::to_string(micros(waited) / 1e3) + " ms: the host's stacks in " + file);
                last = Clock::now();
            }
        });
    }
    ~StallSampler() {
        m_Stop = true;
        if (m_Thread.joinable()) m_Thread.join();
    }

private:
    LoadClient& m_Caller;
    const pid_t m_Pid;
    std::atomic<bool> m_Stop{false};
    int m_Samples = 0;
    std::thread m_Thread;
};

// The allocator's figures of the host process (glibc's malloc_stats, called through gdb; its
// lines go to the host's standard error, which is the log file): arenas and bytes in use.
struct Heap {
    int arenas = 0;
    double inUseMb = 0, systemMb = 0;
    bool read = false;
};
Heap heapOf(pid_t pid, const std::string& log) {
    const std::size_t before = readText(log).size();
    commandOutput("gdb -batch -p " + std::to_string(pid) + " -ex 'call ((void (*)(void))malloc_stats)()' >/dev/null 2>&1");
    std::istringstream in(readText(log).substr(before));
    Heap heap;
    std::string line;
    bool total = false;
    while (std::getline(in, line)) {
        if (line.rfind("Arena ", 0) == 0) ++heap.arenas;
        if (line.rfind("Total (incl. mmap):", 0) == 0) total = true;
        const std::size_t equals = line.find('=');
        if (!total || equals == std::string::npos) continue;
        const double mb = std::atof(line.c_str() + equals + 1) / (1024.0 * 1024.0);
        if (line.find("system bytes") != std::string::npos) heap.systemMb = mb;
        if (line.find("in use bytes") != std::string::npos) {
            heap.inUseMb = mb;
            heap.read = true;
            break;
        }
    }
    return heap;
}

// The time (us) in which some task of the machine waited for memory or for the disk
// ("/proc/pressure/<what>", line "some"); 0 where the kernel does not count it. A stall of every
// process at once shows here, not as the host's.
double pressureUs(const char* what) {
    const std::string text = readText(std::string("/proc/pressure/") + what);
    const std::size_t total = text.find("total=");
    return total == std::string::npos ? 0 : std::atof(text.c_str() + total + 6);
}

// One guided drive: what the host spent, the fourth client's calls and what each client got.
struct Drive {
    double seconds = 0;
    Cpu cpu;
    Latencies calls;
    std::pair<int, int> tokens;
    Clock::time_point start, end;
    std::map<std::string, unsigned long long> threadNs;  // time on a processor by thread name
    long threadsQuiet = 0, threadsPeak = 0;
    std::vector<std::size_t> frames, bytes, signals;     // per client
    std::vector<FloorServer::Send> sends;                // the frames, for the floor
    double memoryStallMs = 0, ioStallMs = 0;             // the machine's, during the drive
};

int run(const Options& options) {
    const Ms patience(options.check ? 60000 : 20000);
    std::atomic<bool> ok{true};  // the map and search threads fail too
    const auto fail = [&ok](const std::string& line) {
        std::fprintf(stderr, "FAILED: %s\n", line.c_str());
        ok = false;
    };
    const std::vector<std::string> signals = servedSignals(std::string(QZ_SOURCE_DIR) + "/idl");
    std::printf("%zu attributes of the interfaces served over JSON\n", signals.size());

    // In memory where the machine has it: the stand-in engine writes and syncs its destination
    // store on its one thread, so a busy disk (an fsync of half a second was seen beside builds)
    // would stall every call the engine answers and be counted as the host's.
    std::error_code noShm;
    const std::string pattern =
        std::filesystem::is_directory("/dev/shm", noShm) && ::access("/dev/shm", W_OK) == 0
            ? "/dev/shm/qz-hmiload-XXXXXX"
            : "/tmp/qz-hmiload-XXXXXX";
    std::vector<char> folder(pattern.begin(), pattern.end());
    folder.push_back('\0');
    if (::mkdtemp(folder.data()) == nullptr) return 1;
    const std::string state = folder.data();
    const std::string hostLog = state + "/host.log";
    const uint16_t port = qzbench::freePort();
    std::vector<std::string> hostArguments{std::string("--config+=") + QZ_SOURCE_DIR + "/etc/qz_vorel.ini",
                                           "--interface.json_port=" + std::to_string(port),
                                           "--main.PersistencyPath=" + state, "--main.fake_init=true",
                                           "--pellium.demo_speed=" + std::to_string(options.speed)};
    for (std::string& argument : qzbench::servicePortArguments()) hostArguments.push_back(std::move(argument));
    hostArguments.insert(hostArguments.end(), options.hostArguments.begin(), options.hostArguments.end());
    std::unique_ptr<HostProcess> host(new HostProcess(hostArguments, hostLog, state));
    if (host->pid() <= 0) {
        std::fprintf(stderr, "cannot start %s\n", QZ_HOST);
        return 1;
    }

    step("host started");
    // Start to STARTED: the fourth client connects as soon as the host listens and asks for
    // the state of operation until it is STARTED.
    std::vector<std::unique_ptr<LoadClient>> clients;
    for (const char* name : {"main display", "cluster", "phone"}) clients.emplace_back(new LoadClient(name));
    LoadClient caller("caller");
    caller.watch(LIFECYCLE + ".StateOfOperation");
    double startToStarted = 0;
    {
        const auto end = Clock::now() + patience;
        bool connected = false;
        while (!(connected = caller.connect(port)) && Clock::now() < end && !host->exited())
            std::this_thread::sleep_for(Ms(2));
        bool started = false;
        while (connected && !started && Clock::now() < end) {
            caller.registerSignal(LIFECYCLE + ".StateOfOperation", true);
            started = caller.wait(LIFECYCLE + ".StateOfOperation", [](const Json::Value& v) {
                return v["args"]["stateOfOperation"].asString() == "STARTED";
            }, Ms(100));
        }
        startToStarted = seconds(Clock::now() - host->started);
        if (!started) {
            fail("the host did not reach STARTED; its output:\n" + readText(hostLog));
            return 1;
        }
    }

    step("STARTED");
    // The stand-in's routes start at the vehicle: where the tour below begins, in Ulm.
    if (!caller.call(NAV + "Position.SetPositionByCoordinates",
                     "{\"geoCoordinate\":{\"latitude\":48.3985,\"longitude\":9.9919},\"heading\":0}",
                     patience)) {
        fail("the vehicle was not placed");
        return 1;
    }
    // The three HMIs sign in to everything; with forceSend each registration answers at once,
    // so a message for every signal says that all of them are in place.
    for (auto& client : clients) {
        if (!client->connect(port)) {
            fail(client->name() + " cannot connect");
            return 1;
        }
        for (const std::string& s : signals) client->registerSignal(s, true);
    }
    for (auto& client : clients)
        if (!client->registered(signals, patience)) fail(client->name() + ": not every registration was answered");
    {
        std::map<std::string, int> byInterface;
        for (const std::string& s : clients[0]->refused()) ++byInterface[s.substr(0, s.rfind('.'))];
        for (const auto& entry : byInterface)
            std::printf("registrations refused (no peer serves the interface): %s, %d attributes\n",
                        entry.first.c_str(), entry.second);
    }
    LoadClient& driver = *clients[0];
    LoadClient& searcher = *clients[2];
    driver.watch(ROUTING + ".RouteCalculationStatus");
    driver.watch(GUIDANCE + ".GuidanceActive");
    step("registered");

    // A route through a via stop, from where the vehicle was put (Ulm).
    const std::string tour = options.check ? stop("via", 48.4033, 9.9988) + "," + stop("destination", 48.4083, 10.0058)
                                           : stop("via", 48.4315, 10.0359) + "," + stop("destination", 48.4615, 10.0959);
    const auto calculate = [&] {
        driver.forget();
        if (!driver.call(ROUTING + ".StartTourCalculation", "{\"tour\":[" + tour + "]}", patience) ||
            !driver.wait(ROUTING + ".RouteCalculationStatus", [](const Json::Value& v) {
                return v["args"]["routeCalculationStatus"].asString() == "COMPLETED";
            }, patience)) {
            fail("the route was not calculated");
            return false;
        }
        return true;
    };

    Caller mix(caller, options.rate);
    const StallSampler stalls(caller, host->pid(), options.stallMs);

    // The drive, and meanwhile the map, the search and the calls; the checks of delivery.
    const auto guide = [&](Drive& d) {
        // The compared window starts when nothing is on its way to any client.
        if (!settle(clients, Ms(300), Ms(10000))) std::printf("(the host was not quiet before the drive)\n");
        for (auto& client : clients) client->mark();
        d.threadsQuiet = d.threadsPeak = statusField(host->pid(), "Threads:");
        const std::map<long, ThreadTime> tasksBefore = threadTimes(host->pid());
        const Cpu cpuBefore = host->cpu();
        const double memoryBefore = pressureUs("memory"), ioBefore = pressureUs("io");
        d.start = Clock::now();
        driver.forget();
        const int startToken = driver.request(GUIDANCE + ".StartGuidance");
        std::atomic<bool> driving{true};
        std::atomic<std::size_t> actions{0}, refused{0};
        std::mutex refusals;
        std::set<std::string> refusedMethods;
        const auto act = [&](LoadClient& client, const std::string& method, const std::string& args) {
            LoadClient::Reply reply;
            if (!client.answered(client.request(method, args), patience, &reply)) {
                fail(client.name() + ": " + method + " not answered");
                driving = false;
            } else if (!reply.result) {
                ++refused;
                std::lock_guard<std::mutex> lock(refusals);
                if (refusedMethods.insert(method).second) std::printf("refused: %s\n", reply.text.c_str());
            }
            ++actions;
        };
        const auto pause = [&] { std::this_thread::sleep_for(Ms(250)); };
        std::thread mapper([&] {
            const std::string zoom = "{\"mapViewId\":\"PRIMARY\",\"stepCount\":1,\"zoomType\":\"ON_NOMINALSCALE_VALUES\","
                                     "\"cameraAnimation\":\"IMMEDIATE\"}";
            while (driving) {
                act(driver, MAP + ".ZoomInStep", zoom);
                pause();
                act(driver, MAP + ".ZoomOutStep", zoom);
                pause();
                act(driver, MAP + ".StartMapTranslation", "{\"mapViewId\":\"PRIMARY\",\"posX\":400,\"posY\":240}");
                for (int x : {480, 560})
                    act(driver, MAP + ".TranslateMapRelative", "{\"mapViewId\":\"PRIMARY\",\"posX\":" + std::to_string(x) +
                                                                   ",\"posY\":240,\"Rotation\":0.0,\"ScaleFactor\":1.0}");
                act(driver, MAP + ".FinishMapTranslation", "{\"mapViewId\":\"PRIMARY\"}");
                pause();
                act(driver, MAP + ".SwitchToLinkedMode", "{\"mapViewId\":\"PRIMARY\",\"cameraAnimation\":\"IMMEDIATE\"}");
                pause();
            }
        });
        std::thread search([&] {
            act(searcher, SEARCH + ".StartFreeTextSearchInput",
                "{\"searchType\":\"COMBINED\",\"searchScope\":{\"type\":\"AROUND_CURRENT_VEHICLE_POSITION\","
                "\"waypointIndex\":0,\"searchRadius\":\"DEFAULT_AREA\"},\"searchSource\":\"OFFLINE\",\"context\":"
                "{\"hmiContext\":\"GUI\",\"appId\":\"NAVTGATION\",\"inputInstanceNumber\":0}}");
            act(searcher, SEARCH + ".SetFreeTextSearchString", "{\"searchString\":\"Main Street\"}");
            for (int page = 0; driving; page = (page + 1) % 5) {
                act(searcher, SEARCH + ".RequestFreeTextSearchResults",
                    "{\"startIndex\":" + std::to_string(page * 5) + ",\"numElements\":5,\"filterType\":\"COMBINED\"}");
                pause();
            }
            act(searcher, SEARCH + ".LeaveFreeTextSearchInput", "");
        });
        std::atomic<bool> callsStop{false};
        std::thread calls([&] { d.tokens = mix.run(static_cast<std::size_t>(-1), callsStop); });
        std::thread sampler([&] {
            while (driving) {
                d.threadsPeak = std::max(d.threadsPeak, statusField(host->pid(), "Threads:"));
                std::this_thread::sleep_for(Ms(50));
            }
        });

        const Ms driveLimit(options.check ? 120000 : 600000);
        const bool guided = driver.wait(GUIDANCE + ".GuidanceActive", [](const Json::Value& v) {
            return v["args"]["isGuidanceActive"].asBool();
        }, patience) && driver.wait(GUIDANCE + ".GuidanceActive", [](const Json::Value& v) {
            return !v["args"]["isGuidanceActive"].asBool() && !v["invalid"].asBool();
        }, driveLimit);
        d.end = Clock::now();
        const Cpu cpuAfter = host->cpu();
        d.memoryStallMs = (pressureUs("memory") - memoryBefore) / 1e3;
        d.ioStallMs = (pressureUs("io") - ioBefore) / 1e3;
        const std::map<long, ThreadTime> tasksAfter = threadTimes(host->pid());
        callsStop = true;
        driving = false;
        calls.join();
        mapper.join();
        search.join();
        sampler.join();
        if (!guided) fail("guidance did not drive to the destination");
        if (!driver.answered(startToken, patience)) fail("StartGuidance not answered");
        d.calls = latencies(caller, d.tokens, patience);
        if (d.calls.unanswered != 0) fail(std::to_string(d.calls.unanswered) + " calls during the drive not answered");
        if (!settle(clients, Ms(500), Ms(30000))) fail("signals still arrive 30 s after the drive");
        for (const std::string& line : compareStreams(clients)) fail(line);
        for (auto* client : {clients[0].get(), clients[1].get(), clients[2].get(), &caller}) {
            for (const std::string& line : client->problems()) fail(client->name() + ": " + line);
            if (client->closed()) fail(client->name() + ": the host closed the connection");
        }
        for (auto& client : clients)
            if (client->distanceValues() == 0) fail(client->name() + " got no remaining distance while guided");

        d.seconds = seconds(d.end - d.start);
        d.cpu = {cpuAfter.user - cpuBefore.user, cpuAfter.system - cpuBefore.system};
        for (const auto& entry : tasksAfter) {
            const auto was = tasksBefore.find(entry.first);
            d.threadNs[entry.second.name] += entry.second.ns - (was == tasksBefore.end() ? 0 : was->second.ns);
        }
        for (std::size_t i = 0; i < clients.size(); ++i) {
            std::size_t frames = 0, bytes = 0, signalCount = 0;
            for (const LoadClient::Frame& f : clients[i]->framesSinceMark()) {
                if (f.arrived < d.start || f.arrived > d.end) continue;
                d.sends.push_back({seconds(f.arrived - d.start), i, f.bytes});
                ++frames;
                bytes += f.bytes;
                signalCount += f.signal ? 1 : 0;
            }
            d.frames.push_back(frames);
            d.bytes.push_back(bytes);
            d.signals.push_back(signalCount);
        }
        std::printf("drive %.1f s; %zu map and search calls (%zu refused); %zu calls of the mix\n", d.seconds,
                    actions.load(), refused.load(), d.calls.us.size());
    };

    // The slowest calls of a drive: which of the mix, and when after StartGuidance.
    const auto slowest = [&](const Drive& d) {
        std::vector<std::pair<double, int>> slow;
        const auto replies = caller.replies(d.tokens.first, d.tokens.second);
        for (std::size_t i = 0; i < replies.size(); ++i)
            if (replies[i].done) slow.push_back({micros(replies[i].answered - replies[i].sent), d.tokens.first + static_cast<int>(i)});
        std::sort(slow.rbegin(), slow.rend());
        std::string out;
        for (std::size_t i = 0; i < slow.size() && i < 5; ++i) {
            const LoadClient::Reply& r = replies[static_cast<std::size_t>(slow[i].second - d.tokens.first)];
            // Every request of the fourth client is one of the mix, in its order.
            char line[200];
            std::snprintf(line, sizeof line, "%s %s %.1f ms at %.2f s", i == 0 ? "" : ",",
                          MIX[static_cast<std::size_t>(slow[i].second - 1) % MIX.size()].first.c_str() + NAV.size(),
                          slow[i].first / 1e3, seconds(r.sent - d.start));
            out += line;
        }
        return out;
    };

    const bool soak = options.soakMinutes > 0 && !options.check;
    std::vector<Drive> drives;
    std::vector<double> quietUs;  // every quiet host's calls of the run
    std::vector<double> quietP99;  // per drive
    struct Sample {
        double minutes, rssMb, anonMb;  // resident, and of it the anonymous part
        Heap heap;
        long lastDestinations, resume;  // the history lists' entries the main display was sent last
    };
    std::vector<Sample> rss;
    const Clock::time_point soakStart = Clock::now();
    const auto soakMinutes = [&] { return seconds(Clock::now() - soakStart) / 60; };
    const std::string lastDestinations = NAV + "DestinationMemory.LastDestinationList";
    const std::string resume = NAV + "DestinationMemory.ResumeDestinationList";
    const auto sampleRss = [&] {
        rss.push_back({soakMinutes(), statusField(host->pid(), "VmRSS:") / 1024.0,
                       statusField(host->pid(), "RssAnon:") / 1024.0, heapOf(host->pid(), hostLog),
                       listLength(driver.latest(lastDestinations)), listLength(driver.latest(resume))});
    };
    if (soak) {
        // Every drive adds to the history lists until they hold what their storages keep: how
        // long they grow tells when the host's memory is to level off.
        driver.watch(lastDestinations);
        driver.watch(resume);
        sampleRss();
        std::printf("soak of %.0f minutes: drives back to back, memory sampled after each\n", options.soakMinutes);
    }
    for (int n = 0; ok && (soak ? soakMinutes() < options.soakMinutes : n < (options.check ? 1 : options.drives)); ++n) {
        if (!calculate()) break;
        if (!soak) {
            // The mix on the quiet host (the route calculated, nothing driving), before each drive
            // so that the machine's load falls on both alike.
            std::atomic<bool> never{false};
            const Latencies quiet = latencies(caller, mix.run(options.check ? 40 : 200, never), patience);
            if (quiet.unanswered != 0) fail(std::to_string(quiet.unanswered) + " calls on the quiet host not answered");
            quietUs.insert(quietUs.end(), quiet.us.begin(), quiet.us.end());
            quietP99.push_back(qzbench::percentile(quiet.us, 0.99));
        }
        step("drive " + std::to_string(n + 1));
        drives.emplace_back();
        guide(drives.back());
        const Drive& d = drives.back();
        std::printf("drive %d: p50 %.0f us, p99 %.0f us; host CPU %.2f %% of a core; the machine waited for memory "
                    "%.0f ms, for the disk %.0f ms; slowest:%s\n", n + 1, qzbench::percentile(d.calls.us, 0.5),
                    qzbench::percentile(d.calls.us, 0.99), 100 * (d.cpu.user + d.cpu.system) / d.seconds,
                    d.memoryStallMs, d.ioStallMs, slowest(d).c_str());
        std::printf("drive %d: most bytes to the main display:", n + 1);
        for (const auto& entry : driver.heaviestSignals(4))
            std::printf(" %s %.1f kB", entry.second.c_str() + NAV.size(), entry.first / 1e3);
        std::printf("\n");
        if (soak) {
            // Resident memory, and the heap in use in so many arenas (read between drives: gdb
            // stops the host for a moment).
            sampleRss();
            const Sample& now = rss.back();
            std::printf("soak %.1f min: resident %.1f MB (anonymous %.1f MB), heap in use %.1f MB of %.1f MB in %d "
                        "arenas; last destinations %ld, resume list %ld entries\n", now.minutes, now.rssMb,
                        now.anonMb, now.heap.inUseMb, now.heap.systemMb, now.heap.arenas, now.lastDestinations,
                        now.resume);
            // Only the latest drive's figures are kept.
            drives.erase(drives.begin(), drives.end() - 1);
        }
    }
    step("drives over");
    const long peakKb = statusField(host->pid(), "VmHWM:");
    const int status = host->stop();
    if (status != 0) fail("the host's stop ended with " + std::to_string(status));

    if (options.keep) std::printf("the host's output: %s\n", hostLog.c_str());
    else std::filesystem::remove_all(state);
    if (!ok || drives.empty()) return 1;
    if (options.check) {
        std::printf("every signal reached all three clients once and in order; every call was answered\n");
        return 0;
    }

    if (soak) {
        // Resident memory: where it ended, and what it grew by over the second half against the
        // first (after the first minutes it should stay where it is). The anonymous part is the
        // one to read on a busy machine: the kernel drops the library's file pages under memory
        // pressure and maps them again, whatever the process does.
        const double total = rss.back().minutes;
        const auto at = [&](double minutes) {
            for (const Sample& s : rss)
                if (s.minutes >= minutes) return s;
            return rss.back();
        };
        const Sample first = at(total / 20), half = at(total / 2), last = rss.back();
        std::printf("resident memory (anonymous): %.1f MB (%.1f) at the soak's start, %.1f MB (%.1f) at %.1f min, "
                    "%.1f MB (%.1f) at %.1f min, %.1f MB (%.1f) at the end (%.1f min)\n", rss.front().rssMb,
                    rss.front().anonMb, first.rssMb, first.anonMb, first.minutes, half.rssMb, half.anonMb,
                    half.minutes, last.rssMb, last.anonMb, last.minutes);
        qzbench::printFigure("resident memory at the soak's end", last.rssMb, "MB", "the 64 MB target", 64);
        qzbench::printFigure("anonymous resident memory's growth over the soak's second half", last.anonMb - half.anonMb,
                             "MB", "its growth from the first twentieth to the half", half.anonMb - first.anonMb);
        qzbench::printFigure("resident memory's growth over the soak's second half", last.rssMb - half.rssMb, "MB",
                             "its growth from the first twentieth to the half", half.rssMb - first.rssMb);
        qzbench::printFigure("resident memory's growth per minute, second half", (last.rssMb - half.rssMb) /
                             std::max(last.minutes - half.minutes, 1e-9), "MB", "the first twentieth's",
                             (first.rssMb - rss.front().rssMb) / std::max(first.minutes, 1e-9));
        if (last.heap.read && half.heap.read)
            qzbench::printFigure("heap in use at the soak's end", last.heap.inUseMb, "MB", "at its half",
                                 half.heap.inUseMb);
        // From the drive after which neither history list changed its length again: what is
        // left to grow there is not the lists.
        std::size_t full = rss.size() - 1;
        while (full > 0 && rss[full - 1].lastDestinations == last.lastDestinations &&
               rss[full - 1].resume == last.resume)
            --full;
        const Sample& bounded = rss[full];
        std::printf("history lists at their length from %.1f min (last destinations %ld, resume list %ld "
                    "entries)%s\n", bounded.minutes, last.lastDestinations, last.resume,
                    full + 1 == rss.size() ? ": still growing at the end, the soak too short to show the level" : "");
        if (full + 1 < rss.size() && bounded.minutes > first.minutes) {
            const double span = std::max(last.minutes - bounded.minutes, 1e-9);
            const double before = std::max(bounded.minutes - first.minutes, 1e-9);
            qzbench::printFigure("anonymous resident memory's growth per minute once the lists are full",
                                 (last.anonMb - bounded.anonMb) / span, "MB", "while they filled",
                                 (bounded.anonMb - first.anonMb) / before);
            qzbench::printFigure("resident memory's growth per minute once the lists are full",
                                 (last.rssMb - bounded.rssMb) / span, "MB", "while they filled",
                                 (bounded.rssMb - first.rssMb) / before);
            if (last.heap.read && bounded.heap.read)
                qzbench::printFigure("heap in use at the soak's end", last.heap.inUseMb, "MB",
                                     "when the lists were full", bounded.heap.inUseMb);
        }
        qzbench::printFigure("peak resident memory", peakKb / 1024.0, "MB", "the 64 MB target", 64);
        return 0;
    }

    // Each drive's p99 against the quiet host's calls of the whole run.
    const double quiet50 = qzbench::percentile(quietUs, 0.5), quiet99 = qzbench::percentile(quietUs, 0.99);
    std::vector<double> ratios;
    for (std::size_t i = 0; i < drives.size(); ++i) {
        ratios.push_back(qzbench::percentile(drives[i].calls.us, 0.99) / quiet99);
        std::printf("drive %zu: p99 %.2f ms, %.2f times the quiet host's (%.2f ms; before this drive %.2f ms)\n", i + 1,
                    qzbench::percentile(drives[i].calls.us, 0.99) / 1e3, ratios.back(), quiet99 / 1e3,
                    quietP99[i] / 1e3);
    }
    const std::size_t worst = static_cast<std::size_t>(std::max_element(ratios.begin(), ratios.end()) - ratios.begin());
    std::vector<double> sorted = ratios;
    std::sort(sorted.begin(), sorted.end());

    step("the floor");
    // The floor: the first drive's frames at the same times from a bare server. The first drive
    // is the one comparable from run to run: later ones meet what the earlier left (the last
    // destinations stored, the car's track on the map), each drive's line shows its CPU.
    const Drive& fresh = drives.front();
    std::vector<FloorServer::Send> sends = fresh.sends;
    std::sort(sends.begin(), sends.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
    Cpu floor;
    {
        const uint16_t floorPort = qzbench::freePort();
        FloorServer server(floorPort);
        std::vector<std::unique_ptr<CountingClient>> receivers;
        for (int i = 0; i < 3; ++i) {
            receivers.emplace_back(new CountingClient);
            receivers.back()->connect(floorPort);
            // One at a time, so that connection i is client i.
            if (!server.waitForConnections(static_cast<std::size_t>(i + 1))) return 1;
        }
        floor = server.replay(sends);
        for (int i = 0; i < 3; ++i) {
            const auto end = Clock::now() + std::chrono::seconds(10);
            while (receivers[i]->m_Frames < fresh.frames[static_cast<std::size_t>(i)] && Clock::now() < end)
                std::this_thread::sleep_for(Ms(10));
            if (receivers[i]->m_Bytes < fresh.bytes[static_cast<std::size_t>(i)]) std::printf("(the floor's client %d got less)\n", i);
        }
    }

    const double driveS = fresh.seconds;
    const double hostUser = fresh.cpu.user / driveS, hostSystem = fresh.cpu.system / driveS;
    const double floorUser = floor.user / driveS, floorSystem = floor.system / driveS;
    qzbench::printFigure("host CPU over the first drive, share of one core", hostUser + hostSystem, "core",
                         "bare websocketpp server, same frames", floorUser + floorSystem);
    qzbench::printFigure("host CPU over the first drive, user", hostUser, "core", "bare server, user", floorUser);
    qzbench::printFigure("host CPU over the first drive, system", hostSystem, "core", "bare server, system", floorSystem);
    std::vector<double> driveUs;
    for (const Drive& d : drives) driveUs.insert(driveUs.end(), d.calls.us.begin(), d.calls.us.end());
    qzbench::printFigure("fourth client's calls during the drives, p50", qzbench::percentile(driveUs, 0.5), "us",
                         "quiet host p50", quiet50);
    qzbench::printFigure("fourth client's calls during the drives, p99", qzbench::percentile(driveUs, 0.99), "us",
                         "quiet host p99", quiet99);
    qzbench::printFigure(("p99 of the worst drive (" + std::to_string(worst + 1) + " of " +
                          std::to_string(drives.size()) + ")").c_str(),
                         qzbench::percentile(drives[worst].calls.us, 0.99), "us", "quiet host p99", quiet99);
    qzbench::printFigure("p99 of the median drive", sorted[sorted.size() / 2] * quiet99, "us", "quiet host p99", quiet99);
    const auto fewest = std::min_element(fresh.signals.begin(), fresh.signals.end());
    const auto most = std::max_element(fresh.signals.begin(), fresh.signals.end());
    qzbench::printFigure("signals per second, the client with fewest", *fewest / driveS, "1/s", "the one with most",
                         *most / driveS, qzbench::Better::NEAR_BASELINE);
    for (std::size_t i = 0; i < clients.size(); ++i)
        qzbench::printFigure(("bytes sent to " + clients[i]->name() + " per second").c_str(),
                             fresh.bytes[i] / driveS, "B/s", "the main display", fresh.bytes[0] / driveS,
                             qzbench::Better::NEAR_BASELINE);
    qzbench::printFigure("peak resident memory", peakKb / 1024.0, "MB", "the 64 MB target", 64);
    qzbench::printFigure("peak threads during the drive", static_cast<double>(fresh.threadsPeak), "", "quiet host",
                         static_cast<double>(fresh.threadsQuiet));
    qzbench::printFigure("start to STARTED, fake_init", startToStarted, "s", "the 0.5 s target", 0.5);

    // Where the host's time went, by thread name (agents are named after their managers).
    std::vector<std::pair<unsigned long long, std::string>> busiest;
    for (const auto& entry : fresh.threadNs) busiest.push_back({entry.second, entry.first});
    std::sort(busiest.rbegin(), busiest.rend());
    std::printf("host threads over the first drive, share of one core:");
    for (std::size_t i = 0; i < busiest.size() && i < 12; ++i)
        std::printf("%s %s %.3f", i == 0 ? "" : ",", busiest[i].second.c_str(), busiest[i].first / 1e9 / driveS);
    std::printf("\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--check") options.check = true;
        else if (a == "--keep") options.keep = true;
        else if (a == "--host" && i + 1 < argc) options.hostArguments.push_back(argv[++i]);
        else if (a == "--speed" && i + 1 < argc) options.speed = std::atof(argv[++i]);
        else if (a == "--rate" && i + 1 < argc) options.rate = std::atof(argv[++i]);
        else if (a == "--drives" && i + 1 < argc) options.drives = std::max(1, std::atoi(argv[++i]));
        else if (a == "--soak" && i + 1 < argc) options.soakMinutes = std::atof(argv[++i]);
        else if (a == "--stall-sample" && i + 1 < argc) options.stallMs = std::atof(argv[++i]);
        else {
            std::fprintf(stderr, "usage: %s [--check] [--keep] [--speed FACTOR] [--rate CALLS_PER_S] [--drives N] "
                         "[--soak MINUTES] [--stall-sample MS] [--host ARGUMENT]...\n", argv[0]);
            return 2;
        }
    }
    std::signal(SIGPIPE, SIG_IGN);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    return run(options);
}
