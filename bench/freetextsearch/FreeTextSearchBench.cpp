// A free-text search typed over JSON, as an HMI does it: the built libqz_bl_sh.so loaded as a
// host loads it (shipped configuration and deploy script, the stand-in engine with its built-in
// addresses and POIs, fake initialisation) and one WebSocket client that types "Main Street" key
// by key. Each keystroke sends SetFreeTextSearchString with the text so far and, at once,
// RequestFreeTextSearchResults for the first ten results (a new engine search, as the text
// changed). Figures: p50 and p99 from the keystroke's frame leaving the client to the first
// FreeTextSearchResultInfos page that answers it (with results, or the empty final page of a
// prefix that finds nothing); as the baseline, interleaved in the same run, the same window asked
// for again without a change (paged from the current results, no new search).
//
//   ./bench/freetextsearch/bench_freetextsearch [rounds of typing, default 20]

#include "BenchBaseline.h"
#include "HostedBl.h"
#include "platformcontrol/Control.h"

#include <cstdlib>
#include <filesystem>

namespace {

namespace control = qz::platform::control;
using qzbench::Clock;
using qzbench::HmiClient;

const char* const SEARCH = "com.quellor.navigation.FreeTextSearch";
const char* const TYPED = "Main Street";
const int PAGE = 10;

std::string request(const std::string& method, const std::string& args, int token) {
    return qzbench::requestFrame(std::string(SEARCH) + "." + method, token, args);
}

std::string quoted(const std::string& text) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, Json::Value(text));
}

const std::string START_ARGS =
    "{\"searchType\":\"COMBINED\",\"searchScope\":{\"type\":\"AROUND_CURRENT_VEHICLE_POSITION\","
    "\"waypointIndex\":0,\"searchRadius\":\"DEFAULT_AREA\"},\"searchSource\":\"OFFLINE\","
    "\"context\":{\"hmiContext\":\"GUI\",\"appId\":\"NAVTGATION\",\"inputInstanceNumber\":0}}";
const std::string WINDOW_ARGS = "{\"startIndex\":0,\"numElements\":" + std::to_string(PAGE) +
                                ",\"filterType\":\"COMBINED\"}";

// A page that answers a window: it holds results, or the search is over without any.
bool isAnswerPage(const Json::Value& m) {
    if (m["type"].asString() != "signal" ||
        m["signal"].asString() != std::string(SEARCH) + ".FreeTextSearchResultInfos" ||
        m["invalid"].asBool())
        return false;
    const Json::Value& page = m["args"]["locationInfos"];
    return !page["locationInfos"].empty() || !page["areResultsOutstanding"].asBool();
}

bool isReply(const Json::Value& m, int token, bool& ok) {
    if ((m["type"].asString() != "result" && m["type"].asString() != "error") ||
        m["token"].asInt() != token)
        return false;
    ok = m["type"].asString() == "result";
    return true;
}

// Sends the request and waits for its reply; whether it succeeded.
bool call(HmiClient& client, const std::string& frame, int token) {
    client.send(frame);
    HmiClient::Message m;
    bool ok = false;
    return client.take([&](const Json::Value& v) { return isReply(v, token, ok); }, m,
                       std::chrono::seconds(20)) &&
           ok;
}

// Waits until no page has come for a while, so that late pages of one search never answer
// the next keystroke; then forgets everything received.
void settle(HmiClient& client) {
    HmiClient::Message m;
    while (client.take(isAnswerPage, m, std::chrono::milliseconds(100))) {
    }
    client.clear();
}

// The time from sending the frames to the page that answers them, in microseconds; < 0 when
// none came.
double timed(HmiClient& client, const std::vector<std::string>& frames) {
    const Clock::time_point sent = client.send(frames.front());
    for (std::size_t i = 1; i < frames.size(); ++i) client.send(frames[i]);
    HmiClient::Message page;
    if (!client.take(isAnswerPage, page, std::chrono::seconds(20))) return -1;
    return std::chrono::duration<double, std::micro>(page.arrived - sent).count();
}

struct Figures {
    double p50 = 0, p99 = 0, pagedP50 = 0, pagedP99 = 0;
    std::size_t samples = 0;
};

bool measure(qz::sdk::PelliumBL* bl, int rounds, Figures& figures) {
    char folder[] = "/tmp/qz-ftsbench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) return false;
    const std::string state = folder;
    ::setenv("QZ_PERSISTENCY_DIR", state.c_str(), 1);

    bool ok = true;
    const uint16_t port = qzbench::freePort();
    {
        qzbench::Echo echo(state + "/console.log");
        control::reset();
        bl->setArguments(qzbench::arguments(port, state));
        ok = bl->start() == 0;
        HmiClient client;
        ok = ok && qzbench::connectWhenServed(client, port);
        if (ok) {
            client.send("{\"type\":\"register\",\"component\":\"PelliumBL\",\"signal\":\"" +
                        std::string(SEARCH) + ".FreeTextSearchResultInfos\",\"forceSend\":false}");
        }
        int token = 0;
        // The search is served once the lifecycle has brought the engine up.
        bool started = false;
        for (auto end = Clock::now() + std::chrono::seconds(60); ok && !started && Clock::now() < end;) {
            ++token;
            started = call(client, request("StartFreeTextSearchInput", START_ARGS, token), token);
            if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (ok && !started) std::fprintf(stderr, "the free-text search never started\n");
        ok = ok && started;

        std::vector<double> typed, paged;
        const std::string text = TYPED;
        for (int round = 0; ok && round <= rounds; ++round) {
            for (std::size_t length = 1; ok && length <= text.size(); ++length) {
                settle(client);
                const int setToken = ++token;
                const int windowToken = ++token;
                const double us = timed(
                    client, {request("SetFreeTextSearchString",
                                     "{\"searchString\":" + quoted(text.substr(0, length)) + "}",
                                     setToken),
                             request("RequestFreeTextSearchResults", WINDOW_ARGS, windowToken)});
                settle(client);
                const double again =
                    timed(client, {request("RequestFreeTextSearchResults", WINDOW_ARGS, ++token)});
                if (us < 0 || again < 0) {
                    std::fprintf(stderr, "no page answered \"%s\"\n", text.substr(0, length).c_str());
                    ok = false;
                    break;
                }
                // The first round warms up.
                if (round == 0) continue;
                typed.push_back(us);
                paged.push_back(again);
            }
        }
        ok = bl->stop() == 0 && ok;
        figures.samples = typed.size();
        figures.p50 = qzbench::percentile(typed, 0.5);
        figures.p99 = qzbench::percentile(typed, 0.99);
        figures.pagedP50 = qzbench::percentile(paged, 0.5);
        figures.pagedP99 = qzbench::percentile(paged, 0.99);
    }
    std::error_code ignored;
    std::filesystem::remove_all(state, ignored);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    qz::sdk::PelliumBL* bl = qzbench::loadBl();
    if (bl == nullptr) return 1;

    Figures f;
    if (!measure(bl, rounds, f)) {
        std::fprintf(stderr, "the run failed\n");
        return 1;
    }
    std::printf("\"%s\" typed key by key over JSON, %d rounds, %zu keystrokes measured\n", TYPED,
                rounds, f.samples);
    qzbench::printFigure("keystroke to first results, p50", f.p50, "us", "paged again, p50",
                         f.pagedP50);
    qzbench::printFigure("keystroke to first results, p99", f.p99, "us", "paged again, p99",
                         f.pagedP99);
    bl->release();
    return 0;
}
