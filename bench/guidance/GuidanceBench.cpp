// Demo guidance over JSON as HMIs see it: the built libqz_bl_sh.so loaded as a host loads it
// (shipped configuration and deploy script, the stand-in engine driving at 20 times real
// speed), N WebSocket clients signed in to NextManeuverInfos, LaneInfos and ArrivalInfos, one
// of them calculating a route through a waypoint and starting guidance; the drive to the
// destination. Figures for 1 and 16 subscribers:
//   signals per second each subscriber received while the drive lasted (the slowest one);
//   p99 of the spread: how much later than the first subscriber another one received the same
//   signal (0 with one subscriber), the baseline being the p50. The same signal is the same
//   text of the same signal name, the n-th time it came, so a subscriber that missed a value or
//   got one twice is counted as such and not compared with its neighbour's next value;
//   CPU of the process (the BL and the clients) per second of the drive.
// Every figure is measured from a quiet moment after the route's calculation, when no frame is
// on its way to any subscriber.
//
//   ./bench/guidance/bench_guidance

#include "BenchBaseline.h"
#include "HostedBl.h"
#include "platformcontrol/Control.h"

#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <map>

namespace {

namespace control = qz::platform::control;
using qzbench::arguments;
using qzbench::Clock;
using qzbench::Echo;
using qzbench::freePort;
using qzbench::HmiClient;
using qzbench::percentile;

const std::string ROUTING = "com.quellor.navigation.Routing";
const std::string GUIDANCE = "com.quellor.navigation.Guidance";
const char* const SIGNALS[] = {"NextManeuverInfos", "LaneInfos", "ArrivalInfos"};

std::string registerFrame(const std::string& signal) {
    return "{\"type\":\"register\",\"component\":\"PelliumBL\",\"signal\":\"" + signal +
           "\",\"forceSend\":false}";
}

std::string stop(const char* name, double latitude) {
    return std::string("{\"location\":{\"name\":\"") + name +
           "\",\"coordinate\":{\"latitude\":" + std::to_string(latitude) +
           ",\"longitude\":11.65},\"locationDetails\":{\"phoneNumber\":\"\",\"address\":\"\","
           "\"icon\":{\"size\":0,\"imageDataBlob\":[],\"imageDataPtr\":0,\"imageFilePath\":\"\","
           "\"type\":\"UNDEFINED\",\"transfer\":\"BLOB\",\"id\":0,\"idValid\":false}},"
           "\"locationDetailsValid\":false},\"routeCriterion\":\"FAST\",\"routeCriterionValid\":false}";
}

bool isSignal(const Json::Value& m, const std::string& name) {
    return m["type"].asString() == "signal" && m["signal"].asString() == name;
}

double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Figures {
    double slowestRate = 0, spreadP50 = 0, spreadP99 = 0, cpuPerSecond = 0;
    std::size_t signals = 0;
    std::size_t unmatched = 0;  // values not received by every subscriber as often
};

// Waits until no client has received a frame for `quiet` (at most `limit`).
bool settle(std::vector<std::unique_ptr<HmiClient>>& clients, std::chrono::milliseconds quiet,
            std::chrono::milliseconds limit) {
    for (const auto end = Clock::now() + limit; Clock::now() < end;) {
        Clock::time_point last;
        for (auto& c : clients) last = std::max(last, c->lastArrival());
        if (Clock::now() - last >= quiet) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// A signal as every subscriber gets it: its name and text, and which time it came with that
// text (the drive sends the same value more than once).
using SignalKey = std::pair<std::string, std::size_t>;

bool measure(qz::sdk::PelliumBL* bl, int subscribers, Figures& figures) {
    char folder[] = "/tmp/qz-guidebench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) return false;
    const std::string state = folder;
    ::setenv("QZ_PERSISTENCY_DIR", state.c_str(), 1);
    bool ok = true;
    const uint16_t port = freePort();
    {
        Echo echo(state + "/console.log");
        control::reset();
        std::vector<std::string> args = arguments(port, state);
        args.push_back("--pellium.demo_speed=20");
        bl->setArguments(args);
        ok = bl->start() == 0;
        std::vector<std::unique_ptr<HmiClient>> clients;
        for (int i = 0; ok && i < subscribers; ++i) {
            clients.emplace_back(new HmiClient);
            ok = qzbench::connectWhenServed(*clients.back(), port);
            for (const char* signal : SIGNALS) clients.back()->send(registerFrame(GUIDANCE + "." + signal));
        }
        HmiClient::Message m;
        HmiClient& driver = *clients.front();
        if (ok) {
            driver.send(registerFrame(ROUTING + ".RouteCalculationStatus"));
            driver.send(registerFrame(GUIDANCE + ".GuidanceActive"));
            // From Munich, some twenty kilometres through both stops.
            int token = 1;
            ok = qzbench::placeVehicle(driver, token, 48.137154, 11.576124);
            // Asked again while the navigation starts and refuses calls.
            bool accepted = false;
            for (const int last = token + 60; ok && !accepted && token <= last; ++token) {
                driver.send("{\"type\":\"request\",\"component\":\"PelliumBL\",\"method\":\"" + ROUTING +
                            ".StartTourCalculation\",\"token\":" + std::to_string(token) +
                            ",\"args\":{\"tour\":[" + stop("waypoint", 48.2) + "," +
                            stop("destination", 48.3) + "]}}");
                HmiClient::Message reply;
                accepted = driver.take(
                               [token](const Json::Value& v) {
                                   return (v["type"].asString() == "result" || v["type"].asString() == "error") &&
                                          v["token"].asInt() == token;
                               },
                               reply, std::chrono::seconds(10)) &&
                           reply.value["type"].asString() == "result";
                if (!accepted) std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
            ok = accepted && driver.take(
                [](const Json::Value& v) {
                    return isSignal(v, ROUTING + ".RouteCalculationStatus") &&
                           v["args"]["routeCalculationStatus"].asString() == "COMPLETED";
                },
                m, std::chrono::seconds(60));
            if (!ok) std::fprintf(stderr, "the route was not calculated\n");
        }
        // Nothing on its way to any subscriber when the window starts, so that none of them
        // holds a value that another one has not got yet.
        if (ok && !settle(clients, std::chrono::milliseconds(300), std::chrono::seconds(10)))
            std::printf("(the subscribers did not fall quiet before the drive)\n");
        for (auto& client : clients) client->clear();
        const double cpuBefore = cpuSeconds();
        const Clock::time_point started = Clock::now();
        if (ok) {
            driver.send("{\"type\":\"request\",\"component\":\"PelliumBL\",\"method\":\"" + GUIDANCE +
                        ".StartGuidance\",\"token\":100}");
            for (bool active : {true, false}) {
                ok = ok && driver.take(
                               [active](const Json::Value& v) {
                                   return isSignal(v, GUIDANCE + ".GuidanceActive") &&
                                          v["args"]["isGuidanceActive"].asBool() == active;
                               },
                               m, std::chrono::seconds(120));
            }
            if (!ok) std::fprintf(stderr, "guidance did not drive to its end\n");
        }
        const double driveS = std::chrono::duration<double>(Clock::now() - started).count();
        figures.cpuPerSecond = (cpuSeconds() - cpuBefore) / driveS;
        // Every subscriber's guidance signals by value and the time each came.
        std::vector<std::map<SignalKey, Clock::time_point>> arrivals(clients.size());
        std::vector<std::size_t> counts(clients.size(), 0);
        for (std::size_t i = 0; ok && i < clients.size(); ++i) {
            std::map<std::size_t, std::size_t> seen;  // by text: how often so far
            while (clients[i]->take(
                [](const Json::Value& v) {
                    for (const char* signal : SIGNALS)
                        if (isSignal(v, GUIDANCE + "." + signal)) return true;
                    return false;
                },
                m, std::chrono::milliseconds(200))) {
                const std::size_t text = std::hash<std::string>()(m.text);
                arrivals[i][{m.value["signal"].asString() + "#" + std::to_string(text), seen[text]++}] = m.arrived;
                ++counts[i];
            }
        }
        figures.signals = counts.empty() ? 0 : counts.front();
        figures.slowestRate = 1e300;
        for (std::size_t count : counts) figures.slowestRate = std::min(figures.slowestRate, count / driveS);
        // The spread of each signal that every subscriber got; the others are counted.
        std::vector<double> spread;
        std::map<SignalKey, std::size_t> holders;
        for (const auto& a : arrivals)
            for (const auto& entry : a) ++holders[entry.first];
        for (const auto& entry : holders) {
            if (entry.second != arrivals.size()) {
                ++figures.unmatched;
                continue;
            }
            Clock::time_point first = Clock::time_point::max();
            for (const auto& a : arrivals) first = std::min(first, a.at(entry.first));
            for (const auto& a : arrivals)
                spread.push_back(std::chrono::duration<double, std::micro>(a.at(entry.first) - first).count());
        }
        figures.spreadP50 = percentile(spread, 0.5);
        figures.spreadP99 = percentile(spread, 0.99);
        ok = ok && figures.signals > 0;
        clients.clear();
        ok = bl->stop() == 0 && ok;
    }
    std::error_code ignored;
    std::filesystem::remove_all(state, ignored);
    return ok;
}

}  // namespace

int main() {
    qz::sdk::PelliumBL* bl = qzbench::loadBl();
    if (bl == nullptr) return 1;
    std::printf("Demo guidance over JSON: NextManeuverInfos, LaneInfos and ArrivalInfos to every "
                "subscriber while the stand-in drives some twenty kilometres\n");
    std::map<int, Figures> all;
    for (int subscribers : {1, 16}) {
        Figures f;
        if (!measure(bl, subscribers, f)) {
            std::fprintf(stderr, "the run with %d subscribers failed\n", subscribers);
            return 1;
        }
        std::printf("%d subscribers: %zu signals to the first, %zu values not received by every one as "
                    "often\n", subscribers, f.signals, f.unmatched);
        all[subscribers] = f;
    }
    qzbench::printFigure("signals/s of the slowest of 16 subscribers", all[16].slowestRate, "1/s",
                         "one subscriber", all[1].slowestRate, qzbench::Better::HIGHER);
    qzbench::printFigure("spread between 16 subscribers, p99", all[16].spreadP99, "us", "p50",
                         all[16].spreadP50);
    qzbench::printFigure("CPU per second of the drive, 16 subscribers", all[16].cpuPerSecond, "s/s",
                         "one subscriber", all[1].cpuPerSecond);
    bl->release();
    return 0;
}
