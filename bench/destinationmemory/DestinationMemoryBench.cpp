// Listing the stored address book over JSON, as an HMI does it: the built libqz_bl_sh.so loaded
// as a host loads it (shipped configuration and deploy script, the stand-in engine, fake
// initialisation) with its destination storage file seeded beforehand, and one WebSocket client
// that sends RequestEntryList (sorted by name, with a free-text string) and waits for the
// EntryList signal that the request publishes. Figures: p50 and p99 from the request leaving the
// client to the signal arriving, for the full list and, interleaved in the same run as the
// baseline, for the same request asking for one entry (the same sort in the engine, one entry
// converted and sent).
//
//   ./bench/destinationmemory/bench_destinationmemory [requests per list, default 200]
//
// Two storages are measured, one host start each: one filled to the stand-in's capacity (what
// the system lets an HMI store), and one of 1,000 entries, which only a seeded file can hold.

#include "BenchBaseline.h"
#include "HostedBl.h"
#include "platformcontrol/Control.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace control = qz::platform::control;
using qzbench::arguments;
using qzbench::Clock;
using qzbench::Echo;
using qzbench::freePort;
using qzbench::HmiClient;
using qzbench::percentile;

const char* const MEMORY = "com.quellor.navigation.DestinationMemory";
// The address book is the FAVOURITE storage of the engine.
const int FAVOURITE_STORAGE = 1;
const int STORAGE_COUNT = 7;
// Entries per storage that the stand-in takes (DestinationStore::CAPACITY).
const int STORAGE_CAPACITY = 200;
const char* const FREE_TEXT = "street";

std::string hexed(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string out = "x";
    for (unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 0xF];
    }
    return out;
}

// The storage file as the stand-in writes it, the address book holding `count` entries whose
// names are in no particular order (so that sorting by name has work to do).
void seed(const std::string& path, int count) {
    static const char* const streets[] = {"Market", "station", "Garden", "mill", "Church",
                                          "harbour", "Bridge", "school", "Castle", "orchard"};
    std::ofstream out(path);
    out << "qz-deststorage 1\n";
    uint32_t random = 12345;
    for (int storage = 0; storage < STORAGE_COUNT; ++storage) {
        const int entries = storage == FAVOURITE_STORAGE ? count : 0;
        out << "N " << storage << ' ' << entries + 1 << '\n';
        for (int id = 1; id <= entries; ++id) {
            random = random * 1103515245u + 12345u;
            const std::string name = std::string(streets[(random >> 16) % 10]) + " Street " +
                                     std::to_string((random >> 8) % 997 + 1);
            out << "E " << storage << ' ' << id << ' ' << hexed(name) << ' ' << id << " 0 " << id
                << " 0 0 1700000000 1700000000 x 1\n";
            out << "L x " << 48.0 + id * 1e-4 << " 11.5 0 x " << hexed(name) << " 0\n";
        }
    }
    out << "END\n";
}

std::string registerFrame(const std::string& signal, bool forceSend) {
    return "{\"type\":\"register\",\"component\":\"PelliumBL\",\"signal\":\"" + std::string(MEMORY) +
           "." + signal + "\",\"forceSend\":" + (forceSend ? "true" : "false") + "}";
}

std::string listRequest(int count, int token) {
    return "{\"type\":\"request\",\"component\":\"PelliumBL\",\"method\":\"" + std::string(MEMORY) +
           ".RequestEntryList\",\"token\":" + std::to_string(token) +
           ",\"args\":{\"category\":\"ADDRESS_BOOK\",\"subGroup\":\"NONE\",\"subGroupValid\":false,"
           "\"startIndex\":0,\"numElements\":" +
           std::to_string(count) +
           ",\"sortingAlgorithm\":\"ALPHABETICAL_BY_NAME_ASC\",\"freeTextSearchString\":\"" +
           FREE_TEXT + "\"}}";
}

bool isSignal(const Json::Value& m, const std::string& name) {
    return m["type"].asString() == "signal" && m["signal"].asString() == std::string(MEMORY) + "." + name &&
           !m["invalid"].asBool();
}

const Json::Value& entriesOf(const Json::Value& m) {
    return m["args"]["destinationMemoryEntryList"]["entryList"];
}

bool sortedByName(const Json::Value& entries) {
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    for (Json::ArrayIndex i = 1; i < entries.size(); ++i) {
        if (lower(entries[i - 1]["destination"]["name"].asString()) >
            lower(entries[i]["destination"]["name"].asString()))
            return false;
    }
    return true;
}

struct Figures {
    double p50 = 0, p99 = 0, oneP50 = 0, oneP99 = 0;
    std::size_t bytes = 0;
};

// One host start with the address book seeded with `count` entries; the requests alternate
// between the full list and one entry.
bool measure(qz::sdk::PelliumBL* bl, int count, int requests, Figures& figures) {
    char folder[] = "/tmp/qz-dmbench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) return false;
    const std::string state = folder;
    const std::string storageFile = state + "/deststorage.db";
    seed(storageFile, count);
    ::setenv("QZ_PERSISTENCY_DIR", state.c_str(), 1);
    ::setenv("QZ_DESTSTORAGE_FILE", storageFile.c_str(), 1);

    bool ok = true;
    const uint16_t port = freePort();
    {
        Echo echo(state + "/console.log");
        control::reset();
        bl->setArguments(arguments(port, state));
        ok = bl->start() == 0;
        HmiClient client;
        ok = ok && qzbench::connectWhenServed(client, port);
        HmiClient::Message m;
        // The controller serves lists once its scan of the storages is over, which publishes the
        // fill counts.
        if (ok) {
            client.send(registerFrame("DestinationMemoryStatus", true));
            ok = client.take(
                [&](const Json::Value& v) {
                    return isSignal(v, "DestinationMemoryStatus") &&
                           v["args"]["destinationMemoryStatus"]["numberOfAddressbookEntries"].asInt() == count;
                },
                m, std::chrono::seconds(60));
            if (!ok) std::fprintf(stderr, "the address book of %d entries was not scanned\n", count);
        }
        if (ok) client.send(registerFrame("EntryList", false));

        std::vector<double> full, one;
        int token = 0;
        const int warmup = 10;
        for (int i = 0; ok && i < 2 * (requests + warmup); ++i) {
            const int asked = i % 2 == 0 ? count : 1;
            const Clock::time_point sent = client.send(listRequest(asked, ++token));
            ok = client.take(
                [&](const Json::Value& v) {
                    return isSignal(v, "EntryList") &&
                           v["args"]["storageId"].asString() == "STORAGEID_FAVOURITE" &&
                           entriesOf(v).size() == static_cast<Json::ArrayIndex>(asked);
                },
                m, std::chrono::seconds(20));
            if (!ok) {
                std::fprintf(stderr, "no EntryList of %d entries came\n", asked);
                break;
            }
            if (asked == count && !sortedByName(entriesOf(m.value))) {
                std::fprintf(stderr, "the list of %d entries is not sorted by name\n", count);
                ok = false;
            }
            HmiClient::Message reply;
            ok = ok && client.take(
                           [&](const Json::Value& v) {
                               return v["type"].asString() == "result" && v["token"].asInt() == token;
                           },
                           reply, std::chrono::seconds(20));
            const double us = std::chrono::duration<double, std::micro>(m.arrived - sent).count();
            if (i < 2 * warmup) continue;
            (asked == count ? full : one).push_back(us);
            if (asked == count) figures.bytes = m.bytes;
        }
        ok = bl->stop() == 0 && ok;
        figures.p50 = percentile(full, 0.5);
        figures.p99 = percentile(full, 0.99);
        figures.oneP50 = percentile(one, 0.5);
        figures.oneP99 = percentile(one, 0.99);
    }
    std::error_code ignored;
    std::filesystem::remove_all(state, ignored);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const int requests = argc > 1 ? std::max(20, std::atoi(argv[1])) : 200;
    qz::sdk::PelliumBL* bl = qzbench::loadBl();
    if (bl == nullptr) return 1;

    std::printf("RequestEntryList to EntryList over JSON, sorted by name, free text \"%s\", %d "
                "requests per list\n",
                FREE_TEXT, requests);
    for (int count : {STORAGE_CAPACITY, 1000}) {
        Figures f;
        if (!measure(bl, count, requests, f)) {
            std::fprintf(stderr, "the run with %d entries failed\n", count);
            return 1;
        }
        std::printf("%d entries: %zu bytes per EntryList frame\n", count, f.bytes);
        const std::string name = std::to_string(count) + " entries" +
                                 (count > STORAGE_CAPACITY ? " (seeded beyond capacity)" : "");
        qzbench::printFigure((name + ", p50").c_str(), f.p50, "us", "one entry, p50", f.oneP50);
        qzbench::printFigure((name + ", p99").c_str(), f.p99, "us", "one entry, p99", f.oneP99);
    }
    bl->release();
    return 0;
}
