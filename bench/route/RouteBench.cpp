// A route calculation over JSON as an HMI sees it: the built libqz_bl_sh.so loaded as a host
// loads it (shipped configuration and deploy script, the stand-in engine), one WebSocket client
// signed in to RouteCalculationStatus asking for a route to a place some 150 m from where it
// put the vehicle, so that the engine's calculation takes no time of its own. Each round
// times StartTourCalculation from the request frame to the COMPLETED status frame (the route
// controller's request chain: CreateRoute, waypoints, transportation means, CalculateRoute, the
// engine's success), then a Lifecycle GetVersion from request to result over the same
// connection: the baseline of the JSON road, so that the ratio is the controller's own cost.
//
//   ./bench/route/bench_route [rounds, default 300]

#include "BenchBaseline.h"
#include "HostedBl.h"
#include "platformcontrol/Control.h"

#include <cstdlib>
#include <filesystem>

namespace {

namespace control = qz::platform::control;
using qzbench::arguments;
using qzbench::Clock;
using qzbench::Echo;
using qzbench::freePort;
using qzbench::HmiClient;
using qzbench::percentile;
using qzbench::requestFrame;

const std::string ROUTING = "com.quellor.navigation.Routing";
const std::string LIFECYCLE = "com.quellor.navigation.Lifecycle";


// Where the vehicle is put, and a stop some 150 m north-east of it.
const double START_LATITUDE = 48.137154;
const double START_LONGITUDE = 11.576124;
const std::string TOUR =
    "{\"tour\":[{\"location\":{\"name\":\"near\",\"coordinate\":{\"latitude\":48.1383,"
    "\"longitude\":11.5775},\"locationDetails\":{\"phoneNumber\":\"\",\"address\":\"\","
    "\"icon\":{\"size\":0,\"imageDataBlob\":[],\"imageDataPtr\":0,\"imageFilePath\":\"\","
    "\"type\":\"UNDEFINED\",\"transfer\":\"BLOB\",\"id\":0,\"idValid\":false}},"
    "\"locationDetailsValid\":false},\"routeCriterion\":\"FAST\",\"routeCriterionValid\":false}]}";

bool isStatus(const Json::Value& m, const char* status) {
    return m["type"].asString() == "signal" && m["signal"].asString() == ROUTING + ".RouteCalculationStatus" &&
           m["args"]["routeCalculationStatus"].asString() == status;
}

bool isAnswer(const Json::Value& m, int token) {
    return (m["type"].asString() == "result" || m["type"].asString() == "error") && m["token"].asInt() == token;
}

double micros(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::micro>(to - from).count();
}

struct Figures {
    std::vector<double> route, getter;
};

// One route to COMPLETED; false when it does not get there.
bool calculate(HmiClient& client, int token, double* took) {
    client.clear();
    const Clock::time_point sent = client.send(requestFrame(ROUTING + ".StartTourCalculation", token, TOUR));
    HmiClient::Message m;
    if (!client.take([](const Json::Value& v) { return isStatus(v, "IN_PROGRESS"); }, m, std::chrono::seconds(10)) ||
        !client.take([](const Json::Value& v) { return isStatus(v, "COMPLETED"); }, m, std::chrono::seconds(10))) {
        return false;
    }
    if (took != nullptr) *took = micros(sent, m.arrived);
    return true;
}

bool getVersion(HmiClient& client, int token, double* took) {
    client.clear();
    const Clock::time_point sent = client.send(requestFrame(LIFECYCLE + ".GetVersion", token));
    HmiClient::Message m;
    if (!client.take([token](const Json::Value& v) { return isAnswer(v, token); }, m, std::chrono::seconds(10)) ||
        m.value["type"].asString() != "result") {
        return false;
    }
    if (took != nullptr) *took = micros(sent, m.arrived);
    return true;
}

bool measure(qz::sdk::PelliumBL* bl, int rounds, Figures& figures) {
    char folder[] = "/tmp/qz-routebench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) return false;
    const std::string state = folder;
    ::setenv("QZ_PERSISTENCY_DIR", state.c_str(), 1);
    bool ok = true;
    const uint16_t port = freePort();
    {
        Echo echo(state + "/console.log");
        control::reset();
        bl->setArguments(arguments(port, state));
        ok = bl->start() == 0;
        HmiClient client;
        ok = ok && qzbench::connectWhenServed(client, port);
        int token = 1;
        if (ok) {
            client.send("{\"type\":\"register\",\"component\":\"PelliumBL\",\"signal\":\"" + ROUTING +
                        ".RouteCalculationStatus\",\"forceSend\":false}");
            // Asked again while the navigation starts and refuses calls.
            bool accepted = false;
            ok = qzbench::placeVehicle(client, token, START_LATITUDE, START_LONGITUDE);
            for (const int last = token + 60; ok && !accepted && token <= last; ++token) {
                client.clear();
                client.send(requestFrame(ROUTING + ".StartTourCalculation", token, TOUR));
                HmiClient::Message reply;
                accepted = client.take([token](const Json::Value& v) { return isAnswer(v, token); }, reply,
                                       std::chrono::seconds(10)) &&
                           reply.value["type"].asString() == "result";
                if (!accepted) std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
            HmiClient::Message m;
            ok = accepted && client.take([](const Json::Value& v) { return isStatus(v, "COMPLETED"); }, m,
                                         std::chrono::seconds(30));
            if (!ok) std::fprintf(stderr, "the first route was not calculated\n");
        }
        // Warm-up, not counted.
        for (int i = 0; ok && i < 20; ++i) ok = calculate(client, ++token, nullptr) && getVersion(client, ++token, nullptr);
        for (int i = 0; ok && i < rounds; ++i) {
            double route = 0, getter = 0;
            ok = calculate(client, ++token, &route) && getVersion(client, ++token, &getter);
            figures.route.push_back(route);
            figures.getter.push_back(getter);
        }
        if (!ok) std::fprintf(stderr, "a round did not end\n");
        ok = bl->stop() == 0 && ok;
    }
    std::error_code ignored;
    std::filesystem::remove_all(state, ignored);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    qz::sdk::PelliumBL* bl = qzbench::loadBl();
    if (bl == nullptr) return 1;
    std::printf("Route calculation over JSON, request to COMPLETED, the stand-in engine answering at "
                "once, %d rounds beside a Lifecycle getter\n", rounds);
    Figures f;
    if (!measure(bl, rounds, f)) return 1;
    qzbench::printFigure("route calculation request to COMPLETED over JSON, p50", percentile(f.route, 0.5), "us",
                         "Lifecycle GetVersion over JSON, p50", percentile(f.getter, 0.5));
    qzbench::printFigure("route calculation request to COMPLETED over JSON, p99", percentile(f.route, 0.99), "us",
                         "Lifecycle GetVersion over JSON, p99", percentile(f.getter, 0.99));
    bl->release();
    return 0;
}
